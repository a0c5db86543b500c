melotar_add_test(test_notedesk_hand_off
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HandOffFileTest.cpp
  LIBS melotar_notedesk)

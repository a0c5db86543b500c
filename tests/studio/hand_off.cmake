melotar_add_test(studio_hand_off_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HandOffFileTest.cpp
  LIBS melotar_studio)

melotar_add_test(test_notedesk_vmu_strike
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VmuStrikeTest.cpp
  LIBS melotar_notedesk)

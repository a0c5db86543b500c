melotar_add_test(test_studio_line_player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LinePlayerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VmuStrikeTest.cpp
  LIBS melotar_notedesk)

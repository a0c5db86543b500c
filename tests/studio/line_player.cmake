melotar_add_test(studio_line_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LinePlayerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VmuStrikeTest.cpp
  LIBS melotar_studio)

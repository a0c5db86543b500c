# The player's own pieces: widgets and level meters.
melotar_add_test(test_player_widgets LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_meters LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetersTest.cpp LIBS melotar_jukebox)

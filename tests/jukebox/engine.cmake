# The player's own pieces: widgets and level meters.
melotar_add_test(test_jukebox_widgets LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_jukebox_meters LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetersTest.cpp LIBS melotar_jukebox)

melotar_add_test(test_jukebox_browser LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JukeboxBrowserTest.cpp
  LIBS melotar_jukebox)

melotar_add_test(test_browser_worlds LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowserWorldsTest.cpp
  LIBS melotar_jukebox)

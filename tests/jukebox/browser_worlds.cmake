melotar_add_test(test_browser_worlds LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowserWorldsTest.cpp
  LIBS melotar_jukebox)
# The browser on archives made field by field.
melotar_add_test(test_browser_crafted_archives LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowserCraftedArchivesTest.cpp
  LIBS melotar_jukebox)

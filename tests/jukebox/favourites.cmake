melotar_add_test(test_jukebox_favourites LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FavouritesTest.cpp
  LIBS melotar_jukebox)

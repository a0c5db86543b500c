melotar_add_test(test_song_grid LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongGridTest.cpp
  LIBS melotar_jukebox)

# The TUN collection reader, on small files and on bytes in memory.
melotar_add_test(test_jukebox_song_library LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongLibraryTest.cpp LIBS melotar_music melotar_platform)

melotar_add_test(studio_song_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongDataTest.cpp
  LIBS melotar_studio)
target_compile_definitions(studio_song_data_test PRIVATE
  STUDIO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")

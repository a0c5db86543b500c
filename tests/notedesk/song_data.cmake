melotar_add_test(test_studio_song_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongDataTest.cpp
  LIBS melotar_notedesk)
target_compile_definitions(test_studio_song_data PRIVATE
  STUDIO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")

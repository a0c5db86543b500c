# notedesk's song data and line player; the collections are notedesk's fixtures.
melotar_add_test(test_notedesk_line_player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LinePlayerTest.cpp
  LIBS melotar_notedesk)
melotar_add_test(test_notedesk_song_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongDataTest.cpp
  LIBS melotar_notedesk)
target_compile_definitions(test_notedesk_song_data PRIVATE
  NOTEDESK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/notedesk/fixtures")

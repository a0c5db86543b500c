melotar_add_fuzzer(fuzz_song_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_song_library.cpp LIBS melotar_player)

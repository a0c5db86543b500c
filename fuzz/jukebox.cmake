melotar_add_fuzzer(fuzz_song_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_song_library.cpp LIBS melotar_jukebox)
melotar_add_fuzzer(fuzz_play_symbol SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_play_symbol.cpp LIBS melotar_jukebox)
melotar_add_fuzzer(fuzz_tone_output SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tone_output.cpp LIBS melotar_sound)
melotar_add_fuzzer(fuzz_extractor SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_extractor.cpp LIBS melotar_tunemine melotar_jukebox)

melotar_add_fuzzer(fuzz_key_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_key_decoder.cpp LIBS melotar_terminal)

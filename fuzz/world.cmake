melotar_add_fuzzer(fuzz_world_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_world_reader.cpp LIBS melotar_world)

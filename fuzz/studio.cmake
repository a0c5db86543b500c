melotar_add_fuzzer(fuzz_studio_collection SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_studio_collection.cpp LIBS melotar_studio)
melotar_add_fuzzer(fuzz_studio_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_studio_line.cpp LIBS melotar_studio)

# Loading a large collection and seeking in it: remembered line offsets
# against re-reading from the first line.
add_executable(bench_library ${CMAKE_CURRENT_LIST_DIR}/LibraryBench.cpp)
target_link_libraries(bench_library PRIVATE melotar_jukebox benchmark::benchmark)
set_target_properties(bench_library PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

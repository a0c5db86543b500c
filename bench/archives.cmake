# Archives with many damaged members, and a 1 MB world made a collection.
add_executable(bench_archives ${CMAKE_CURRENT_LIST_DIR}/ArchiveBench.cpp)
target_link_libraries(bench_archives PRIVATE melotar_world benchmark::benchmark)
set_target_properties(bench_archives PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Song lines of megabytes read in pieces: info, notedesk's render, and the
# piece reader on pieces of one byte.
add_executable(bench_long_lines ${CMAKE_CURRENT_LIST_DIR}/LongLinesBench.cpp)
target_link_libraries(bench_long_lines PRIVATE melotar_melotar benchmark::benchmark)
set_target_properties(bench_long_lines PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The forms engine's cost of a caption change (redraw and present).
add_executable(bench_forms ${CMAKE_CURRENT_LIST_DIR}/FormsBench.cpp)
target_link_libraries(bench_forms PRIVATE melotar_forms benchmark::benchmark)
set_target_properties(bench_forms PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

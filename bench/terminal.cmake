# Bytes sent to a pseudo-terminal by the ncurses backend per second of a
# player-like load (a plain program: it prints its figures).
add_executable(bench_terminal_bytes ${CMAKE_CURRENT_LIST_DIR}/terminal_bytes.cpp)
target_link_libraries(bench_terminal_bytes PRIVATE melotar_terminal util)
set_target_properties(bench_terminal_bytes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

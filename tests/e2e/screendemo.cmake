# The screen demo proves the terminal backend through tmux.
add_executable(screendemo ${CMAKE_CURRENT_LIST_DIR}/screendemo.cpp)
target_link_libraries(screendemo PRIVATE melotar_terminal)
set_target_properties(screendemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME e2e_terminal_backend
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screendemo_test.sh $<TARGET_FILE:screendemo>)
set_tests_properties(e2e_terminal_backend PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180)

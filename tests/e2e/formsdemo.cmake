# The forms demo drives the forms engine on a real terminal through tmux.
add_executable(formsdemo ${CMAKE_CURRENT_LIST_DIR}/formsdemo.cpp)
target_link_libraries(formsdemo PRIVATE melotar_forms)
set_target_properties(formsdemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME e2e_forms_demo
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/formsdemo_test.sh $<TARGET_FILE:formsdemo>)
set_tests_properties(e2e_forms_demo PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)

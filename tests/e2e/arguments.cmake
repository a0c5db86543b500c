# The programs' command lines: --help, --version, unknown options and
# tunemine's answers as arguments (no terminal needed), then the start
# arguments of jukebox and notedesk in tmux.
if(TARGET jukebox AND TARGET notedesk AND TARGET tunemine AND TARGET melotar)
  add_test(NAME e2e_arguments COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/arguments_test.sh ${CMAKE_SOURCE_DIR}
                                      ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(e2e_arguments PROPERTIES LABELS e2e TIMEOUT 60)
  add_test(NAME e2e_arguments_screen
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/arguments_screen_test.sh $<TARGET_FILE:jukebox>
                   $<TARGET_FILE:notedesk> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_arguments_screen PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

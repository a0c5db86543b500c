# jukebox's browser on the real worlds of ../shared/worlds (tmux).
if(TARGET jukebox)
  add_test(NAME e2e_browser_real_worlds
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/browser_real_worlds_test.sh $<TARGET_FILE:jukebox>
                   ${CMAKE_SOURCE_DIR}/../shared)
  set_tests_properties(e2e_browser_real_worlds PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

# notedesk through tmux: menus, Open, Play, Test and Exit, with the sound
# checked in a WAV file.
if(TARGET notedesk)
  add_test(NAME e2e_notedesk
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/notedesk_test.sh $<TARGET_FILE:notedesk>
                   ${CMAKE_SOURCE_DIR}/tests/studio/fixtures)
  set_tests_properties(e2e_notedesk PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

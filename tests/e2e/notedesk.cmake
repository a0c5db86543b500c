# notedesk through tmux: menus, Open, Play, Test and Exit, with the sound
# checked in a WAV file.
if(TARGET notedesk)
  add_test(NAME e2e_notedesk
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/notedesk_test.sh $<TARGET_FILE:notedesk>
                   ${CMAKE_SOURCE_DIR}/tests/studio/fixtures)
  set_tests_properties(e2e_notedesk PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# The hand-off file in a folder that cannot be written and with a FIFO in its place.
if(TARGET notedesk)
  add_test(NAME e2e_notedesk_handoff
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/handoff_test.sh $<TARGET_FILE:notedesk>
                   ${CMAKE_SOURCE_DIR}/tests/studio/fixtures)
  set_tests_properties(e2e_notedesk_handoff PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

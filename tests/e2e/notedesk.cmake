# notedesk through tmux: menus, Open, Play, Test and Exit, with the sound
# checked in a WAV file; and the hand-off file in a folder that cannot be
# written and with a FIFO in its place.
if(TARGET notedesk)
  foreach(test notedesk:notedesk_test notedesk_handoff:handoff_test)
    string(REPLACE ":" ";" parts ${test})
    list(GET parts 0 name)
    list(GET parts 1 script)
    add_test(NAME e2e_${name}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh $<TARGET_FILE:notedesk>
                     ${CMAKE_SOURCE_DIR}/tests/notedesk/fixtures)
    set_tests_properties(e2e_${name} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
  endforeach()
endif()

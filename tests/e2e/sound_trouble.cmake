# Sound that cannot be heard, said on the players' screens (tmux).
if(TARGET notedesk AND TARGET jukebox)
  add_test(NAME e2e_sound_trouble
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sound_trouble_test.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e_sound_trouble PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

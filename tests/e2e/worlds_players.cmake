# Worlds and ZIP archives in jukebox's browser and notedesk (tmux).
if(TARGET notedesk AND TARGET jukebox)
  add_test(NAME e2e_worlds_players
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/worlds_players_test.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>
                   ${CMAKE_SOURCE_DIR}/../shared ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e_worlds_players PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

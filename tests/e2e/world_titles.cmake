# melotar extract --titles, then notedesk lists the songs by name and jukebox
# shows them (tmux).
if(TARGET notedesk AND TARGET melotar AND TARGET jukebox)
  add_test(NAME e2e_world_titles
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/world_titles_test.sh $<TARGET_FILE:melotar> $<TARGET_FILE:notedesk>
                   $<TARGET_FILE:jukebox> ${CMAKE_SOURCE_DIR}/../shared)
  set_tests_properties(e2e_world_titles PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

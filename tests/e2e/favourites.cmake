# Favourites across worlds in jukebox (tmux).
if(TARGET jukebox)
  add_test(NAME e2e_favourites
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/favourites_test.sh $<TARGET_FILE:jukebox> ${CMAKE_SOURCE_DIR}/../shared)
  set_tests_properties(e2e_favourites PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

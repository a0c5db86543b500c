# jukebox through tmux: browser, main screen, keys, naming, Escape, with the
# sound checked in a WAV file.
if(TARGET jukebox)
  add_test(NAME e2e_jukebox
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/jukebox_test.sh $<TARGET_FILE:jukebox>)
  set_tests_properties(e2e_jukebox PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

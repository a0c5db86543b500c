# MELOTAR_AUDIO refused, the fall-back to silence said once, and a WAV
# recording that fails while jukebox and notedesk play on.
if(TARGET jukebox AND TARGET notedesk AND TARGET melotar)
  add_test(NAME e2e_audio_setting
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/audio_setting_test.sh $<TARGET_FILE:jukebox>
                   $<TARGET_FILE:notedesk> $<TARGET_FILE:melotar>)
  set_tests_properties(e2e_audio_setting PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# A sound device lost while playing: told after the end, with when.
if(TARGET melotar)
  add_test(NAME e2e_lost_device COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lost_device_test.sh $<TARGET_FILE:melotar>)
  # Alone, like the other PulseAudio test: the server needs a quiet machine.
  set_tests_properties(e2e_lost_device PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 60 RUN_SERIAL TRUE)
endif()

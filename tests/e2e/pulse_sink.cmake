# The real sound path through a PulseAudio server that the test starts itself.
if(TARGET melotar)
  add_test(NAME e2e_pulse_sink COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pulse_sink_test.sh $<TARGET_FILE:melotar>)
  # Alone: the sound server underruns when the machine is busy with other tests.
  set_tests_properties(e2e_pulse_sink PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
endif()

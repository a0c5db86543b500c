melotar_add_test(test_queued_tone_output LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QueuedToneOutputTest.cpp LIBS melotar_sound)
melotar_add_test(test_tone_output_threads LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToneOutputThreadsTest.cpp LIBS melotar_sound)

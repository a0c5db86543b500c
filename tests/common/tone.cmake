melotar_add_test(test_music_macro LABEL common
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MusicMacroTest.cpp LIBS melotar_common)
melotar_add_test(test_queued_tone_output LABEL common
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QueuedToneOutputTest.cpp LIBS melotar_common melotar_platform)
melotar_add_test(test_tone_output_threads LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToneOutputThreadsTest.cpp LIBS melotar_common melotar_platform)

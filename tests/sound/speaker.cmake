melotar_add_test(test_speaker_synthesis LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpeakerSynthesisTest.cpp LIBS melotar_sound)
melotar_add_test(test_speaker_sinks LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpeakerSinksTest.cpp LIBS melotar_sound)

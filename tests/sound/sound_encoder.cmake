melotar_add_test(test_sound_encoder LABEL sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundEncoderTest.cpp LIBS melotar_sound)
melotar_add_test(test_flac_encoder LABEL sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlacEncoderTest.cpp LIBS melotar_sound)

melotar_add_test(test_sound_encoder LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundEncoderTest.cpp LIBS melotar_platform)

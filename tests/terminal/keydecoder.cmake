melotar_add_test(test_key_decoder LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyDecoderTest.cpp LIBS melotar_terminal)

melotar_add_test(test_ascii_text LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/AsciiTextTest.cpp LIBS melotar_common)

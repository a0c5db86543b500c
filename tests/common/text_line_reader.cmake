melotar_add_test(test_text_line_reader LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextLineReaderTest.cpp LIBS melotar_common)

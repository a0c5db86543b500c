melotar_add_test(test_text_file LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextFileTest.cpp LIBS melotar_common)

melotar_add_test(test_number_text LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/NumberTextTest.cpp LIBS melotar_common)

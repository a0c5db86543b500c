melotar_add_test(test_line_input LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/LineInputTest.cpp LIBS melotar_terminal)

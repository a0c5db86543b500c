melotar_add_test(test_visible_text LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/VisibleTextTest.cpp LIBS melotar_common)

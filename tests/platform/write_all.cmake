melotar_add_test(test_write_all LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/WriteAllTest.cpp LIBS melotar_platform)

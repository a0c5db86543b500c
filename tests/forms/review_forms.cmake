melotar_add_test(test_forms_load_lists LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormLoadListsTest.cpp LIBS melotar_forms)

melotar_add_test(test_forms_drawing LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormsDrawingTest.cpp LIBS melotar_forms)
melotar_add_test(test_forms_input LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormsInputTest.cpp LIBS melotar_forms)

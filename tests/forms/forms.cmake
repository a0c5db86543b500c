melotar_add_test(test_forms_drawing LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormsDrawingTest.cpp LIBS melotar_forms)
melotar_add_test(test_forms_input LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormsInputTest.cpp LIBS melotar_forms)
melotar_add_test(test_forms_events LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormsEventsTest.cpp LIBS melotar_forms)
melotar_add_test(test_forms_file_lists LABEL forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileListsTest.cpp LIBS melotar_forms)

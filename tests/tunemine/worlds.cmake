melotar_add_test(test_tunemine_worlds LABEL tunemine SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldsTest.cpp LIBS melotar_tunemine)

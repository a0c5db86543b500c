melotar_add_test(test_tunemine_progress LABEL tunemine SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgressLineTest.cpp LIBS melotar_tunemine)

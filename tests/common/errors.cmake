melotar_add_test(test_run_time_error LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunTimeErrorTest.cpp LIBS melotar_common)

melotar_add_test(test_program_arguments LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramArgumentsTest.cpp LIBS melotar_common)

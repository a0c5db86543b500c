melotar_add_test(test_cp437 LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/Cp437Test.cpp LIBS melotar_common)

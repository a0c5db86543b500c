melotar_add_test(test_portable_file_name LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortableFileNameTest.cpp LIBS melotar_common)

melotar_add_test(test_text_file LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextFileTest.cpp LIBS melotar_platform)

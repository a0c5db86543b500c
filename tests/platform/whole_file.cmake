# Forks children that end by signals.
melotar_add_test(test_whole_file LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/WholeFileTest.cpp LIBS melotar_platform)

# Forks children that end by signals.
melotar_add_test(test_temporary_files LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemporaryFilesTest.cpp LIBS melotar_platform)

melotar_add_test(test_file_access LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileAccessTest.cpp LIBS melotar_platform)
# Forks children that end by signals.
melotar_add_test(test_ending_signals LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndingSignalsTest.cpp LIBS melotar_platform)

# Runs under ThreadSanitizer in `make test` (label threads).
melotar_add_test(test_faults_threads LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultsThreadsTest.cpp
  LIBS melotar_jukebox melotar_platform)

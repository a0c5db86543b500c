melotar_add_test(test_faults_browser LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultsBrowserTest.cpp
  LIBS melotar_jukebox)

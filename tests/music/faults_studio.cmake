melotar_add_test(test_faults_studio LABEL studio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultsStudioTest.cpp
  LIBS melotar_notedesk melotar_platform)

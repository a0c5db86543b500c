melotar_add_test(test_faults_notedesk LABEL notedesk
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultsNotedeskTest.cpp
  LIBS melotar_notedesk melotar_platform)

melotar_add_test(test_notedesk_forms
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotedeskFormsTest.cpp
  LIBS melotar_notedesk)
target_compile_definitions(test_notedesk_forms PRIVATE
  NOTEDESK_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")

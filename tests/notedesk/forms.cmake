melotar_add_test(test_studio_forms
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotedeskFormsTest.cpp
  LIBS melotar_notedesk)
target_compile_definitions(test_studio_forms PRIVATE
  STUDIO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")

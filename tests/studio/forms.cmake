melotar_add_test(studio_forms_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotedeskFormsTest.cpp
  LIBS melotar_studio)
target_compile_definitions(studio_forms_test PRIVATE
  STUDIO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")

melotar_add_test(test_title_fit LABEL common
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TitleFitTest.cpp
  LIBS melotar_common)

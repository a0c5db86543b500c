melotar_add_test(test_stop_request LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StopRequestTest.cpp LIBS melotar_sound melotar_platform)

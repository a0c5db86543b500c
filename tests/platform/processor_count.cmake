melotar_add_test(test_processor_count LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorCountTest.cpp LIBS melotar_platform)

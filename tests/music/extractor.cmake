melotar_add_test(test_extractor LABEL tunemine SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExtractorTest.cpp LIBS melotar_tunemine)

melotar_add_test(test_directory_listing LABEL platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DirectoryListingTest.cpp LIBS melotar_platform)

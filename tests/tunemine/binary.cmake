melotar_add_test(test_tunemine_binary LABEL tunemine SOURCES ${CMAKE_CURRENT_LIST_DIR}/BinaryTest.cpp)
add_dependencies(test_tunemine_binary tunemine)

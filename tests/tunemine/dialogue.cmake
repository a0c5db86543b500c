melotar_add_test(test_tunemine_dialogue LABEL tunemine SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogueTest.cpp LIBS melotar_tunemine)

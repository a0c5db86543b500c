melotar_add_test(test_text_screen LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextScreenTest.cpp LIBS melotar_platform)
melotar_add_test(test_keys LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeysTest.cpp LIBS melotar_platform)
melotar_add_test(test_memory_terminal LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/MemoryTerminalTest.cpp LIBS melotar_platform)

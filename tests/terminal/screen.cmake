melotar_add_test(test_text_screen LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextScreenTest.cpp LIBS melotar_terminal)
melotar_add_test(test_keys LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeysTest.cpp LIBS melotar_terminal)
melotar_add_test(test_memory_terminal LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/MemoryTerminalTest.cpp LIBS melotar_terminal)

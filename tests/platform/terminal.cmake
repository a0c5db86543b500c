melotar_add_test(test_ncurses_terminal LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/NcursesTerminalTest.cpp LIBS melotar_platform util)
melotar_add_test(test_terminal_colours LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminalColoursTest.cpp LIBS melotar_platform)
melotar_add_test(test_double_click LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/DoubleClickTest.cpp LIBS melotar_platform)
melotar_add_test(test_terminal_type LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminalTypeTest.cpp LIBS melotar_platform)

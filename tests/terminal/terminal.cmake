melotar_add_test(test_ncurses_terminal LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/NcursesTerminalTest.cpp LIBS melotar_terminal util)
melotar_add_test(test_terminal_colours LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminalColoursTest.cpp LIBS melotar_terminal)
melotar_add_test(test_double_click LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/DoubleClickTest.cpp LIBS melotar_terminal)
melotar_add_test(test_terminal_type LABEL terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminalTypeTest.cpp LIBS melotar_terminal)

melotar_add_test(test_ncurses_terminal LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/NcursesTerminalTest.cpp LIBS melotar_platform util)

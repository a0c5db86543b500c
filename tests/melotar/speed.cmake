# Playing times computed from the queued notes against the virtual clock.
melotar_add_test(test_melotar_playing_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayingTimeTest.cpp LIBS melotar_melotar)

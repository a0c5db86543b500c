melotar_add_test(test_tun_markers LABEL common SOURCES ${CMAKE_CURRENT_LIST_DIR}/TunMarkersTest.cpp LIBS melotar_common)

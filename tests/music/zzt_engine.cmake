melotar_add_test(test_melotar_zzt_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/ZztEngineTest.cpp LIBS melotar_melotar)

melotar_add_test(cli_zzt_engine_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ZztEngineTest.cpp LIBS melotar_cli)

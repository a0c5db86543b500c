# extract --titles, info and archives on hand-made and shared worlds.
melotar_add_test(cli_world_commands_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WorldCommandsTest.cpp LIBS melotar_cli)
add_dependencies(cli_world_commands_test tunemine)

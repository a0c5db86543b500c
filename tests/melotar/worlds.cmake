# extract --titles, info and archives on hand-made and shared worlds.
melotar_add_test(test_melotar_world_commands SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WorldCommandsTest.cpp LIBS melotar_melotar)
add_dependencies(test_melotar_world_commands tunemine)
# Archives made field by field: what info and extract list, report and end with.
melotar_add_test(test_melotar_crafted_archives LABEL threads SOURCES ${CMAKE_CURRENT_LIST_DIR}/CraftedArchivesTest.cpp LIBS melotar_melotar)
# What info calls each file: collection, world, archive member, board, or none.
melotar_add_test(test_melotar_info_kinds SOURCES ${CMAKE_CURRENT_LIST_DIR}/InfoKindsTest.cpp LIBS melotar_melotar)

melotar_add_test(test_jukebox_commands LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JukeboxCommandsTest.cpp
  LIBS melotar_jukebox)

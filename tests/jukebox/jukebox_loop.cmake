melotar_add_test(test_jukebox_loop LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JukeboxLoopTest.cpp
  LIBS melotar_jukebox)

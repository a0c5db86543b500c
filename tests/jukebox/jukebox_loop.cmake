melotar_add_test(test_jukebox_loop LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JukeboxLoopTest.cpp
  LIBS melotar_jukebox)

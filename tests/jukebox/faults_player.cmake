# Hostile input for the player: empty and changing collection files, a
# megabyte music line, a whole scripted session on the real tone output.
melotar_add_test(test_faults_player LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultsPlayerTest.cpp
  LIBS melotar_jukebox melotar_platform)

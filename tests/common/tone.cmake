melotar_add_test(test_music_macro LABEL common
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MusicMacroTest.cpp LIBS melotar_common)

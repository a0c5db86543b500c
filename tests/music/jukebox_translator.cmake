# jukebox's notation translator and drums, driven through the player's state
# as jukebox drives them.
melotar_add_test(test_jukebox_notation LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotationTranslatorTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_jukebox_drums LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrumsTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_jukebox_translator_playback LABEL jukebox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslatorPlaybackTest.cpp LIBS melotar_jukebox)

# The player's engine pieces: notation translator, drums, song library,
# widgets and level meters.
melotar_add_test(test_player_notation LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotationTranslatorTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_drums LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrumsTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_song_library LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongLibraryTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_widgets LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_meters LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetersTest.cpp LIBS melotar_jukebox)
melotar_add_test(test_player_translator_playback LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslatorPlaybackTest.cpp LIBS melotar_jukebox)

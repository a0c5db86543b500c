# The player's engine pieces: notation translator, drums, song library,
# widgets and level meters.
melotar_add_test(player_notation_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotationTranslatorTest.cpp LIBS melotar_player)
melotar_add_test(player_drums_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrumsTest.cpp LIBS melotar_player)
melotar_add_test(player_song_library_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SongLibraryTest.cpp LIBS melotar_player)
melotar_add_test(player_widgets_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsTest.cpp LIBS melotar_player)
melotar_add_test(player_meters_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetersTest.cpp LIBS melotar_player)
melotar_add_test(player_translator_playback_test LABEL player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TranslatorPlaybackTest.cpp LIBS melotar_player)

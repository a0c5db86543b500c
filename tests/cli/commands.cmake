melotar_add_test(cli_command_line_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliCommandLineTest.cpp LIBS melotar_cli)
# Renders songs side by side on worker threads.
melotar_add_test(cli_info_render_test LABEL threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InfoRenderTest.cpp LIBS melotar_cli)
# Runs the worlds over worker threads, and compares with the tunemine program.
melotar_add_test(cli_extract_test LABEL threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExtractTest.cpp LIBS melotar_cli)
add_dependencies(cli_extract_test tunemine)
melotar_add_test(cli_song_playback_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SongPlaybackTest.cpp LIBS melotar_cli)
# Plays lines in real time through the WAV writer and compares with the offline render.
melotar_add_test(cli_real_time_playback_test LABEL threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RealTimePlaybackTest.cpp LIBS melotar_cli)

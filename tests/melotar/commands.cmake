melotar_add_test(test_melotar_command_line SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliCommandLineTest.cpp LIBS melotar_melotar)
# Renders songs side by side on worker threads.
melotar_add_test(test_melotar_info_render LABEL threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InfoRenderTest.cpp LIBS melotar_melotar)
# Runs the worlds over worker threads, and compares with the tunemine program.
melotar_add_test(test_melotar_extract LABEL threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExtractTest.cpp LIBS melotar_melotar)
add_dependencies(test_melotar_extract tunemine)
melotar_add_test(test_melotar_song_playback SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SongPlaybackTest.cpp LIBS melotar_melotar)
# Plays lines through speakers that render ahead in blocks, on virtual time,
# and compares with the offline render.
melotar_add_test(test_melotar_real_time_playback
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RealTimePlaybackTest.cpp LIBS melotar_melotar)
# The same lines through the WAV writer and the silent clock in real time.
melotar_add_test(test_melotar_real_time_smoke REALTIME
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RealTimeSmokeTest.cpp LIBS melotar_melotar)
# Runs the melotar program itself and stops it with signals.
melotar_add_test(test_melotar_faults SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliFaultsTest.cpp LIBS melotar_melotar)
add_dependencies(test_melotar_faults melotar)
# Pipes the melotar program's standard input and output.
melotar_add_test(test_melotar_streams SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliStreamsTest.cpp LIBS melotar_melotar)
add_dependencies(test_melotar_streams melotar)
melotar_add_test(test_melotar_messages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliMessagesTest.cpp LIBS melotar_melotar)
# Runs every program with its standard output full or closed.
melotar_add_test(test_melotar_standard_output SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StandardOutputTest.cpp LIBS melotar_melotar)
add_dependencies(test_melotar_standard_output melotar tunemine jukebox notedesk)
# The command line's messages and the exporter's small cases.
melotar_add_test(test_melotar_exporter SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliExporterTest.cpp LIBS melotar_melotar)
# Every reader of TUN files on collections made to exhaust memory, each in a
# child process whose peak memory it measures. Only where the programs are
# built as users get them: a sanitizer's shadow memory and quarantine would be
# measured instead of the readers.
if(NOT MELOTAR_SANITIZE AND NOT MELOTAR_TSAN)
  melotar_add_test(test_hostile_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HostileFilesTest.cpp
    LIBS melotar_melotar melotar_jukebox melotar_notedesk)
endif()
# Usage errors of every command, and the rule for numbers.
melotar_add_test(test_melotar_usage SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CliUsageTest.cpp LIBS melotar_melotar)
# render over TUN files, worlds, archives and folders, with --split templates.
melotar_add_test(test_melotar_render_inputs LABEL threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RenderInputsTest.cpp LIBS melotar_melotar)
melotar_add_test(test_error_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/ErrorTextTest.cpp LIBS melotar_melotar)
# join: one collection of songs copied from several files.
melotar_add_test(test_melotar_join SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/JoinTest.cpp LIBS melotar_melotar)

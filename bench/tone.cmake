# Offline rendering speed of the tone output (Google Benchmark), and a
# real-time run through the silent clock for CPU share and tick drift.
add_executable(bench_tone_render ${CMAKE_CURRENT_LIST_DIR}/ToneRenderBench.cpp)
target_link_libraries(bench_tone_render PRIVATE melotar_sound benchmark::benchmark)
set_target_properties(bench_tone_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

add_executable(bench_tone_realtime ${CMAKE_CURRENT_LIST_DIR}/ToneRealtimeBench.cpp)
target_link_libraries(bench_tone_realtime PRIVATE melotar_sound)
set_target_properties(bench_tone_realtime PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Real-time playback per speaker against the virtual clock, and the latency
# to the sound server (bench/sound.sh).
add_executable(bench_sound_drift ${CMAKE_CURRENT_LIST_DIR}/SoundDriftBench.cpp)
target_link_libraries(bench_sound_drift PRIVATE melotar_melotar)
set_target_properties(bench_sound_drift PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

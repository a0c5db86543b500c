# Empty renders and tags of every sound type, read back by other programs
# (ffprobe, sox, flac, oggdec, opusdec, mpg123).
if(TARGET melotar)
  add_test(NAME cli_exports COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/exports_test.py $<TARGET_FILE:melotar>)
  set_tests_properties(cli_exports PROPERTIES LABELS tools SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# Outputs that are not files: /dev/null, a FIFO, a pipe, /dev/stdout.
if(TARGET melotar)
  add_test(NAME cli_stream_outputs COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/stream_outputs_test.sh $<TARGET_FILE:melotar>)
  set_tests_properties(cli_stream_outputs PROPERTIES LABELS tools SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()

# Every output type to a file and to a pipe, read back by other programs
# (sox, flac, oggdec, opusdec, mpg123), tags included, and render --split.
if(TARGET melotar)
  add_test(NAME cli_sound_formats COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/sound_formats_test.py
                                          $<TARGET_FILE:melotar> ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(cli_sound_formats PROPERTIES LABELS tools SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

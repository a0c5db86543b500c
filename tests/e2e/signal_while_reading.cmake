# melotar and notedesk answer SIGTERM while they read a large ZIP archive
# (tmux for notedesk).
if(TARGET notedesk AND TARGET melotar)
  add_test(NAME e2e_signal_while_reading
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/signal_while_reading_test.sh $<TARGET_FILE:notedesk> $<TARGET_FILE:melotar> ${CMAKE_SOURCE_DIR}/tests/world)
  set_tests_properties(e2e_signal_while_reading PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL ON)
endif()

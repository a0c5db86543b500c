# The players under a quick hand: long names inside jukebox's box, notedesk
# repainting and stopping at once while a line plays, MELOTAR_VOLUME and the
# - key in what is recorded.
if(TARGET jukebox AND TARGET notedesk AND TARGET melotar)
  add_test(NAME e2e_quick_hand
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/quick_hand_test.sh $<TARGET_FILE:jukebox>
                   $<TARGET_FILE:notedesk> $<TARGET_FILE:melotar>)
  set_tests_properties(e2e_quick_hand PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

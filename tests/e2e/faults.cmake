# Faults and bad input against the real programs: file systems that refuse
# writes, unreadable and odd directories, collections changed under the
# player, signals, resizes. Each script skips (77) where tmux cannot start and
# says which parts need root when it is not root.
function(melotar_add_fault_test name script)
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS "e2e;faults" SKIP_RETURN_CODE 77 TIMEOUT 180)
endfunction()

if(TARGET tunemine)
  melotar_add_fault_test(e2e_faults_tunemine_writes faults_tunemine.sh $<TARGET_FILE:tunemine>)
endif()
if(TARGET melotar)
  melotar_add_fault_test(e2e_faults_render_full_disk faults_render.sh $<TARGET_FILE:melotar>)
endif()
if(TARGET melotar AND TARGET tunemine AND TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_outputs faults_outputs.sh $<TARGET_FILE:melotar> $<TARGET_FILE:tunemine>
                         $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
endif()
if(TARGET jukebox)
  melotar_add_fault_test(e2e_faults_jukebox_naming faults_naming.sh $<TARGET_FILE:jukebox>)
endif()
if(TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_directories faults_browser.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
endif()
if(TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_while_playing faults_playing.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
endif()
if(TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_cut_while_playing faults_cut.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
endif()
# Both programs under Valgrind's memcheck, a scripted session each: no memory
# errors, nothing definitely or indirectly lost. Skips without valgrind.
if(TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_valgrind faults_valgrind.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
  # Valgrind takes a whole core or more; alone, it does not starve the timing
  # of the other end-to-end tests on a small machine.
  set_tests_properties(e2e_faults_valgrind PROPERTIES LABELS "e2e;faults;valgrind" TIMEOUT 300 RUN_SERIAL TRUE)
endif()
if(TARGET jukebox AND TARGET notedesk)
  melotar_add_fault_test(e2e_faults_odd_collections faults_collections.sh $<TARGET_FILE:jukebox> $<TARGET_FILE:notedesk>)
endif()
if(TARGET jukebox AND TARGET notedesk AND TARGET tunemine)
  # One entry per group of cases, so that they run side by side.
  foreach(part sizes small types signals line_end_keys tunemine)
    melotar_add_fault_test(e2e_terminals_${part} terminals_test.sh ${part} $<TARGET_FILE:jukebox>
                           $<TARGET_FILE:notedesk> $<TARGET_FILE:tunemine>)
  endforeach()
endif()

# The web page in headless Chromium: `make web` builds it into build/web/ and
# `make test` builds it before the tests run. Its screenshots are kept in
# build/web-screenshots/. What plays on the audio clock runs serially.
set(MELOTAR_WEB_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The built web page that the page's tests load")
if(TARGET melotar)
  foreach(test e2e_web_page:WebPage:e2e e2e_web_page_on_the_clock:WebPageOnTheClock:realtime)
    string(REPLACE ":" ";" parts ${test})
    list(GET parts 0 name)
    list(GET parts 1 tests)
    list(GET parts 2 label)
    add_test(NAME ${name}
             COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/web/web_page_test.py ${MELOTAR_WEB_DIR} $<TARGET_FILE:melotar>
                     ${CMAKE_SOURCE_DIR}/../shared ${CMAKE_BINARY_DIR}/web-screenshots ${tests})
    set_tests_properties(${name} PROPERTIES LABELS "${label};web" SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
  set_tests_properties(e2e_web_page_on_the_clock PROPERTIES RUN_SERIAL TRUE)
endif()

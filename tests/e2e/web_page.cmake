# The web page in headless Chromium: `make web` builds it into build/web/ and
# `make test` builds it before the tests run. Its screenshots are kept in
# build/web-screenshots/.
set(MELOTAR_WEB_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The built web page that the page's tests load")
if(TARGET melotar)
  add_test(NAME e2e_web_page
           COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/web/web_page_test.py ${MELOTAR_WEB_DIR} $<TARGET_FILE:melotar>
                   ${CMAKE_SOURCE_DIR}/../shared ${CMAKE_BINARY_DIR}/web-screenshots)
  set_tests_properties(e2e_web_page PROPERTIES LABELS "e2e;web" SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

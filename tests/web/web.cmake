# The browser tests (ctest -L web, in the web build's tree): headless chromium opens the
# page through its DevTools on 127.0.0.1, replays the golden demos and plays at the keys.
find_program(WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH) # Debian's, with websocket
find_program(WEB_CHROMIUM NAMES chromium REQUIRED)
# The native game of the build the data came from, for the pictures to compare with.
set(BOPFRAY_WEB_NATIVE ${BOPFRAY_WEB_DATA}/../bopfray CACHE FILEPATH "The native game binary")
set(WEB_TEST_demos web.golden_demos_replay_in_the_browser_to_their_checksums)
set(WEB_TEST_keys web.a_key_the_menu_and_an_arrow_run_slot_one_in_the_browser)
set(WEB_TEST_mouse web.the_mouse_runs_slot_four_in_the_browser)
set(WEB_TEST_pad web.a_pad_of_the_browser_starts_and_runs_slot_one)
set(WEB_TEST_picture web.the_page_draws_the_native_games_pictures)
set(WEB_TEST_remember web.remember_keeps_the_settings_in_the_browsers_storage)
foreach(case demos keys mouse pad picture remember)
  set(name ${WEB_TEST_${case}})
  add_test(NAME ${name}
           COMMAND ${WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/webtest.py ${CMAKE_BINARY_DIR}
                   ${BOPFRAY_WEB_DATA} ${CMAKE_SOURCE_DIR}/tests/demos ${case})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS web
                                           ENVIRONMENT WEB_NATIVE=${BOPFRAY_WEB_NATIVE})
endforeach()

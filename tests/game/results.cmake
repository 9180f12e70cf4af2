# The end of a match: the hint, the results screen, the match played again.
set(RESULTS_CASES
    a_decided_match_shows_its_results_and_plays_again
)
foreach(case ${RESULTS_CASES})
  add_test(NAME game.${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/results.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.${case} PROPERTIES TIMEOUT 180 RESOURCE_LOCK game_window LABELS game
                                               SKIP_RETURN_CODE 77)
endforeach()

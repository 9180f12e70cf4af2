# Leaving a match the same way however it is played: a pad's Back, a demo's held frame.
set(MATCHLOOP_CASES
    a_pads_back_leaves_the_match_running_or_paused
    a_demos_held_last_frame_ends_on_a_close_or_a_quit_signal
)
foreach(case ${MATCHLOOP_CASES})
  add_test(NAME game.${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/matchloop.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK game_window LABELS game
                                               SKIP_RETURN_CODE 77)
endforeach()

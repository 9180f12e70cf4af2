# Whole-game tests: the real binary in a private X server, driven by xdotool.
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(GAME_CASES
    empty_directory
    complete_start_waits_on_splash
    missing_sound_ends_after_key
    menu_choices_carry_into_the_match_and_back
    f1_shows_the_frame_rate_and_the_option_follows
    closing_the_window_in_a_match_quits
    closing_the_window_in_the_menu_quits
    the_mouse_drives_slot_four
    a_gamepad_runs_the_menu_and_slot_one
    a_gamepad_alone_passes_the_loading_wait_and_back_leaves_the_pages
    remembered_settings_come_back_after_a_restart
    remember_keeps_a_linked_file_a_link_and_says_when_it_has_nowhere
    p_and_focus_loss_pause_the_match
    music_sounds_in_the_menu_only_when_switched_on
)
foreach(case ${GAME_CASES})
  add_test(NAME game.${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/game/run.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  # A match busy-waits on the clock and takes a whole core: one game at a time.
  set_tests_properties(game.${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK game_window LABELS game
                                               SKIP_RETURN_CODE 77)
endforeach()

# The four player colours stay apart under simulated colour blindness.
add_test(NAME data.player_colours_stay_apart_for_colour_blind_players
         COMMAND ${DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/cvdcheck.py ${BOPFRAY_DATA_DIR})
set_tests_properties(data.player_colours_stay_apart_for_colour_blind_players
                     PROPERTIES LABELS legibility)

# The broken-data sweep: every data file missing, empty, garbage and halved.
foreach(group fonts players pictures sounds levels)
  add_test(NAME game.sweep_${group}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/game/sweep.py ${group}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.sweep_${group} PROPERTIES TIMEOUT 900 LABELS sweep)
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/launch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/hostile.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/online.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/close.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/matchloop.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sound.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/results.cmake)

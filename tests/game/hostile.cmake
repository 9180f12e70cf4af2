# A hostile machine around the real game: the X server dies, signals arrive in every
# state, no display, special files, closed descriptors, an unread log pipe, a giant
# image header, a video mode that cannot be had, demo paths that are no files or are taken.
add_library(videofail MODULE ${CMAKE_CURRENT_LIST_DIR}/videofail.c)
target_link_libraries(videofail PRIVATE PkgConfig::SDL ${CMAKE_DL_LIBS})
set(HOSTILE_CASES
    x_server_lost_in_the_menu
    x_server_lost_in_a_match
    quit_signals_in_every_state
    no_display_without_a_driver_asked_for
    special_files_are_refused
    closed_standard_descriptors
    a_stalled_log_pipe
    a_full_stderr_pipe
    a_giant_image_header
    both_video_modes_fail
    a_missing_sprite_says_why
    demo_paths_that_are_no_files
    quit_signals_during_demos
    recorded_demos_are_never_replaced
)
foreach(case ${HOSTILE_CASES})
  add_test(NAME game.hostile_${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/hostile.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR} $<TARGET_FILE:videofail>)
  set_tests_properties(game.hostile_${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK game_window
                       LABELS game)
endforeach()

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

# Many starts at once on two busy cores, each a whole start-up and end with the threads
# that load the mixer and decode the sounds: no crash, no hang, no sanitizer report, and
# no change of the environment while the mixer loads (envrace makes that overlap).
add_library(envrace MODULE ${CMAKE_CURRENT_LIST_DIR}/envrace.c)
target_link_libraries(envrace PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
# Preloaded before the game's own sanitizer runtime, so built without one.
target_compile_options(envrace PRIVATE -fno-sanitize=all)
target_link_options(envrace PRIVATE -fno-sanitize=all)
add_test(NAME game.hostile_many_starts_on_two_busy_cores
         COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/startstress.py $<TARGET_FILE:bopfray>
                 ${BOPFRAY_DATA_DIR} ${CMAKE_SOURCE_DIR}/tests/demos/frag.bfd --starts 160
                 --parallel 4 --seconds 240 --envrace $<TARGET_FILE:envrace>)
set_tests_properties(game.hostile_many_starts_on_two_busy_cores PROPERTIES TIMEOUT 300 LABELS game)

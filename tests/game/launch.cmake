# Starting the game as a player does: the command line, the data search, the window
# options, the installed tree and the Debian package (skipped, status 77, without root
# or apt-get).
set(LAUNCH_CASES
    command_line
    scale_two_opens_a_sharp_double_window_with_its_icon
    scale_beyond_the_desktop_is_lowered_to_fit
    fullscreen_option_is_the_options_line_switched_on
    data_folder_named_by_option_or_environment
    no_data_found_says_so_and_runs_as_designed
    installed_tree_plays_from_root_and_home
    debian_package_installs_plays_and_removes
)
foreach(case ${LAUNCH_CASES})
  add_test(NAME game.launch_${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/launch.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(game.launch_${case} PROPERTIES TIMEOUT 180 RESOURCE_LOCK game_window
                       SKIP_RETURN_CODE 77 LABELS game
                       ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}")
endforeach()

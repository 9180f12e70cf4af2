# Online play: two real game windows in one X server, hosting and joining over 127.0.0.1.
set(ONLINE_CASES
    two_windows_play_one_online_match
    a_joiner_with_another_level_is_refused_on_both_sides
    the_host_leaving_ends_the_match_for_the_joiner
    a_match_out_of_step_stops_everywhere_and_leaves_a_demo
    a_joiner_is_welcomed_while_the_host_plays_alone
    the_online_page_lists_a_host_found_and_return_joins_it
    a_machine_joining_a_match_under_way_watches_it
    a_name_typed_in_place_is_remembered_and_listed_everywhere
    a_silent_joiner_is_waited_for_and_the_match_goes_on
    the_hosts_results_open_everywhere_and_its_return_plays_again
)
foreach(case ${ONLINE_CASES})
  add_test(NAME game.online_${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/online.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.online_${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK game_window
                       SKIP_RETURN_CODE 77 LABELS game)
endforeach()

# The game without a sound device, and with one that goes away in a match.
foreach(case no_sound_device_is_said_once a_sound_device_lost_in_a_match_comes_back_at_the_next)
  add_test(NAME game.${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/sound.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK game_window LABELS game)
endforeach()

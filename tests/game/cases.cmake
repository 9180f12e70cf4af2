# Whole-game tests: the real binary in a private X server, driven by xdotool.
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(GAME_CASES
    empty_directory
    complete_start_waits_on_splash
    missing_sound_ends_after_key
)
foreach(case ${GAME_CASES})
  add_test(NAME game.${case}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/game/run.py ${case}
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
  set_tests_properties(game.${case} PROPERTIES TIMEOUT 120)
endforeach()

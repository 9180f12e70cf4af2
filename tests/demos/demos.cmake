# The golden demos: each replayed with --timedemo must reach its expected checksum.
# They run the real binary (headless), so they are game tests: the sanitizer pass of
# tools/test.sh leaves them out, the fuzz target covers the reader there.
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
file(GLOB GOLDEN_DEMOS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/demos CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/demos/*.bfd)
foreach(demo ${GOLDEN_DEMOS})
  get_filename_component(name ${demo} NAME_WE)
  add_test(NAME game.timedemo_${name}
           COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/demos/check.py
                   $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/demos
                   ${demo})
  set_tests_properties(game.timedemo_${name} PROPERTIES TIMEOUT 300 LABELS game)
endforeach()

# A match played at the keys in a private X server, recorded, then played back.
add_test(NAME game.demo_recorded_at_the_keys_plays_back_the_same
         COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/game/demoplay.py
                 $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
set_tests_properties(game.demo_recorded_at_the_keys_plays_back_the_same
                     PROPERTIES TIMEOUT 180 RESOURCE_LOCK game_window LABELS game)

# Broken demos are refused with one line each.
add_test(NAME game.broken_demos_are_refused
         COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/demos/broken.py
                 $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/demos/frag.bfd)
set_tests_properties(game.broken_demos_are_refused PROPERTIES TIMEOUT 120 LABELS game)

# Closing the window from every screen, five times each in fresh games: several games
# at once, each in an X server of its own; online screens pair two games on 127.0.0.1.
add_test(NAME game.close_ends_the_game_from_every_screen
         COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/close.py
                 $<TARGET_FILE:bopfray> ${BOPFRAY_DATA_DIR})
set_tests_properties(game.close_ends_the_game_from_every_screen PROPERTIES TIMEOUT 300
                     RESOURCE_LOCK game_window LABELS game)

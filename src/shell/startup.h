#pragma once
// The whole game: start-up, the loop between menu and match, shutdown.

// Runs the game; the arguments are ignored. Returns the exit status: 0 after a normal
// quit, 1 after a loading failure or a lost video mode, 128 + the signal after a quit
// signal.
int bopfraymain(int argc, char** argv);

// Creates the five game modes in menu order and selects the first.
void creategamemodes();
// Deletes the five game modes.
void deletegamemodes();

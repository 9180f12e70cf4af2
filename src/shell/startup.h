#pragma once
// The whole game: start-up, the loop between menu and match, shutdown.

// Runs the game with its command line. Returns the exit status: 0 after a normal
// quit or --help/--version, 2 on a usage error, 1 after a loading failure or a lost
// video mode, 128 + the signal after a quit signal.
int bopfraymain(int argc, char** argv);

// The start-up before loading, shared by the game and the benchmarks: opens the window
// and sound, takes the key table, sets the defaults and creates the game modes, logging
// each stage. False when no window could be opened (nothing may then draw).
bool startgame();
// Undoes startgame: deletes the game modes, closes sound and shuts the video down.
void stopgame();

// Creates the five game modes in menu order and selects the first.
void creategamemodes();
// Deletes the five game modes.
void deletegamemodes();

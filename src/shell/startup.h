#pragma once
// The whole game: start-up, the loop between menu and match, shutdown.

// Runs the game with its command line; returns the process's exit status.
int bopfraymain(int argc, char** argv);

// Creates the five game modes in menu order and selects the first.
void creategamemodes();
// Deletes the five game modes.
void deletegamemodes();

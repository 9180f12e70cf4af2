#pragma once
// Starts the game inside the benchmark process with the game's own start-up sequence, up
// to the end of loading, so that frames run on the real screen with the real resources.

// Runs startgame on the dummy drivers (unless other drivers are set) and loads every
// resource; the loading screen's key
// wait is answered by a queued key press. Must run with the data directory as the
// working directory from process start (the level ring scans it before main).
// False, with a message on standard error, when the game could not be started.
bool benchstartgame();
// Deletes the game modes and closes sound.
void benchstopgame();
// A busy match for the snapshot and rollback measurements: chicken mode, four computer
// players, a few hundred frames in, topped up to 40 effects.
void busymatch();

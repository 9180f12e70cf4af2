#pragma once
// A lost X server (a dropped ssh -X link, an X crash, a logout) ends the game at once.

// Installs Xlib's I/O error handler once SDL has opened its X display; does nothing when
// SDL runs without X. Xlib's own handler calls exit() from inside SDL: the exit-time
// teardown then runs under SDL's still running threads, unloads SDL beneath them or
// spins on the dead connection. Ours logs the loss and ends the process with status 1.
void catchxconnectionloss();

#pragma once
// SIGINT, SIGTERM and SIGHUP ask the game to end; every wait and loop of the game
// looks at the request and leaves through the normal shutdown.

#include <atomic>
#include <csignal>

// The signal that asked the game to end, 0 until one came; set only by the handler.
// Atomic, since the handler may run on any thread that takes the signal (SDL's audio
// thread among them) while the main thread reads it.
extern std::atomic<int> quitsignal;
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

// Installs the handler for the three signals. Called before SDL starts, which then
// leaves them to us instead of turning them into a window close request. A second
// signal of the same kind ends the process at once, should shutting down hang.
// SIGPIPE is ignored: a write to a dead connection fails instead of killing the game.
void catchquitsignals();
// The game's exit status: 128 plus the quit signal when one came, as a shell reports
// a process the signal ended; otherwise normal.
int exitstatus(int normal);

// While one lives, the quit signals are held back on the calling thread; a thread
// started meanwhile keeps them held back for good, so they reach the main thread
// (as SDL does with its own threads).
class CQuitSignalsHeld {
  public:
    CQuitSignalsHeld();
    ~CQuitSignalsHeld();

  private:
    sigset_t before; // the calling thread's mask to go back to
};

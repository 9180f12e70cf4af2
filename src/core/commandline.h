#pragma once
// The game's command line, as parsed (shell/cmdline.h). Started with no arguments, every
// field keeps its default and the game runs exactly as it always has. A leaf: the
// match, demos and online play read it.

#include "net/hostport.h"

#include <cstdint>

// What the command line asked for; set once by parsecommandline before start-up.
struct CCommandLine {
    const char* datadir = nullptr;  // --datadir DIR: the data folder to use, or null
    bool fullscreen = false;        // -f/--fullscreen: start in full-screen mode
    int scale = 0;                  // --scale N: window scaled N times (1..4), 0 when not given
    bool remember = false;          // --remember: create the settings file if it is missing
    const char* record = nullptr;   // --record FILE: the matches played go to demo files
    const char* play = nullptr;     // --play FILE: a demo played back in the window
    const char* timedemo = nullptr; // --timedemo FILE: a demo played as fast as possible
    int checksumevery = 0;          // --checksum-every N: print the match checksum every N frames
    bool busywait = false;      // --busy-wait: a match waits out its frames spinning on the clock
    bool host = false;          // --host [PORT]: host an online game from the first menu on
    uint16_t hostport = 0;      // the port to host on; 0 for the default
    const char* join = nullptr; // --join HOST[:PORT]: join an online game, as typed
    char joinhost[HOSTPORT_HOSTSIZE] = ""; // its host part
    uint16_t joinport = 0;                 // its port, the default when none was given
    // --find-hosts-at HOST[:PORT]: the online page looks for hosts at this address alone
    // instead of the local network's broadcast addresses; null when not given
    const char* findat = nullptr;
    char findhost[HOSTPORT_HOSTSIZE] = ""; // its host part
    uint16_t findport = 0;                 // its port, the default when none was given
    int inputdelay = -1;       // --input-delay N: frames (0..3) when hosting; -1 the default
    bool droppedleave = false; // --dropped leave: a dropped machine's players leave the match
};

extern CCommandLine commandline; // the parsed command line of this run

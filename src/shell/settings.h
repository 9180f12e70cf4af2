#pragma once
// Global settings and top-level state. The defaults are set at every start by
// setdefaults(); the menu and the match change them, nothing stores them.

#include "version.h"

#include <SDL.h>

class CMode;

#define BOPFRAY_TITLE "Bopfray " BOPFRAY_VERSION // the banner and window title

enum { GS_MENU = 0, GS_GAME = 1, GS_QUIT = 2 };

#define NUM_GAMEMODES 5

extern int numplayers;    // player slots in a match, 2..4
extern int numcpus;       // computer-driven slots, counted from the last slot backwards, 0..4
extern bool showfps;      // the match shows its frame-rate line; F1 toggles it
extern bool soundon;      // sound effects are played
extern bool mousecontrol; // the mouse buttons drive player slot 4
extern bool fullscreen;   // the video mode is full-screen
extern int volume;        // loudness of the sound effects, percent, 0..100 in steps of 10
extern bool showmarkers;  // the slot number is shown above each player in a match
extern int gamestate;     // GS_MENU, GS_GAME or GS_QUIT
extern Uint8* keystates;  // the media library's per-key state, indexed by key code

extern CMode* gamemodes[NUM_GAMEMODES]; // the game modes in menu order, owned by the shell
extern CMode* currentmode;              // the mode the next match uses
extern int currentmodeindex;            // index of currentmode in gamemodes

// Puts every setting above (except keystates and the modes) to its start value.
void setdefaults();

#pragma once
// The end of a local match: the hint under a decided match, and the results screen that
// follows it: the ranking with each player's figures, who killed whom and a picture of
// every score over the match's time. The screen stands still until the players choose.

#include <SDL.h>

// The line at the bottom of a decided match that says how to go on.
#define RESULTS_HINT "Return: results   Esc: menu"
// The line at the bottom of the results screen.
#define RESULTS_CHOICE "Return: play again   Esc: menu"

// Draws the hint over a decided match's frame, above the frame-rate line.
void drawresultshint();

// The results of the match just played (the statistics, the scores and the mode), drawn
// over the whole screen, with the line choice at its bottom.
void drawresults(const char* choice = RESULTS_CHOICE);

// Where the players go from the results screen.
enum {
    RESULTS_REMATCH, // Return or a pad's button 0: the same match again
    RESULTS_MENU,    // ESC or a pad's Back button
    RESULTS_QUIT,    // the window's close request or a quit signal
};

// What an event on the results screen chooses, or -1 for an event that chooses nothing.
int resultschoice(const SDL_Event& event);

// Shows the results until the players choose; returns the choice. idle, when given, runs
// once every frame of the wait (a host answers the machines that join it).
int runresults(void (*idle)() = nullptr);

// How a results screen waits: the line at its bottom, whether Return and a pad's button 0
// play again there (not on a machine that waits for another's choice), and what runs
// every frame of the wait: -1 goes on, a choice ends the wait with it.
struct CResultsWait {
    const char* choice = RESULTS_CHOICE;
    bool rematch = true;
    int (*idle)() = nullptr;
};
int runresults(const CResultsWait& wait);

// The lines the log gets when the results screen opens: the ranking with every figure.
void logresults();

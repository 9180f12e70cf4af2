#pragma once
// Playing a demo back: in the window at the match's pace with sound (--play), or as
// fast as the frames can be made, silently, to time them (--timedemo).

#include "match/demo.h"

struct CMapListEntry;

// The entry of the level ring with that path, or null.
CMapListEntry* findlevel(const char* filename);
// Makes the level the selected one, loaded and drawn, as the menu's level line does.
void uselevel(CMapListEntry* level);

// Puts the game into the demo's settings and level and seeds the generator; false with
// the refusal line in error when this game cannot replay it.
bool applydemo(const CDemo& demo, const char* path, char* error, size_t errorsize);
// The header's settings alone (players, computers, steering, mode, limit, winner
// countdown), already checked to be in range.
void usedemosettings(const CDemo& demo);

// What a played-back match reached.
struct CDemoResult {
    uint32_t frames = 0;   // frames played
    bool left = false;     // ESC or a close request ended it early
    uint64_t checksum = 0; // after the last frame played
    int firstbadblock =
        0; // the first DEMO_BLOCK_FRAMES block whose checksum differs, 1-based; 0 for none
    double seconds = 0.0; // wall-clock time of the frames
};

// Plays an applied demo from setupmatch to its last frame. paced waits out each frame
// as a match does; otherwise frames follow each other at once, and the replay stops at
// the first block whose checksum differs.
CDemoResult replaydemo(const CDemo& demo, bool paced);

// Before any thread starts (see FSOUND_Preload): a timed demo picks the dummy video and
// sound drivers, unless others are set.
void quiettimedemo();
// After the video has started: queues the key press the loading screen waits for.
void answerloadingwait();

// --play and --timedemo from start-up, after loading: plays the file and returns the
// exit status: 0 when it was replayed exactly, 1 when it was refused or differed.
int playdemofile(const char* path, bool timed);

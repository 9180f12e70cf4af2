#pragma once
// What a match did, counted while it is played, for the results screen: kills, deaths,
// best streaks, who killed whom, the mode's own figure and every slot's score over time.
// Counting stops with the frame that decided the match. The record is a part of the match
// state, saved and restored with it (a rolled-back frame is counted once), but it is left
// out of the checksum: what the match did is counted from it and never changes it.

#include "core/settings.h"

#include <cstdint>

class CPlayer;

#define STATS_SAMPLES 120   // score samples kept per slot; when full, every other one goes
#define STATS_FIRSTEVERY 16 // frames between two samples until the first halving (0.256 s)

struct CMatchStats {
    int32_t kills[PLAYER_SLOTS];
    int32_t deaths[PLAYER_SLOTS];
    int32_t beststreak[PLAYER_SLOTS];            // most kills between two deaths
    int32_t killsof[PLAYER_SLOTS][PLAYER_SLOTS]; // [killer][victim]
    int32_t figures[PLAYER_SLOTS];               // the mode's own figure (CMode::countfigures)
    int32_t frames;                              // frames counted: up to the deciding one
    bool decided;                                // the deciding frame was counted
    int32_t sampleevery;                         // frames between two score samples
    int32_t samplecount; // sample i holds the scores after frame i * sampleevery
    int32_t samples[STATS_SAMPLES][PLAYER_SLOTS];
    int32_t lastscores[PLAYER_SLOTS]; // the scores after the last frame counted
    bool cpu[PLAYER_SLOTS];           // the slot was driven by the computer
};

extern CMatchStats matchstats; // reset with the match, counted by the frame and the stomp

// Empties the record and hooks the count of kills into the stomp; the match state's reset.
void resetstats();
// The scores a match starts with, as its first sample: after setupmatch made the players
// and started the mode.
void startstats();
// Counts one simulated frame after the mode's update: the mode's figures, a score sample
// when one is due, and the end of counting once gameover is set.
void countstatsframe();
// Counts a stomp of an undecided match; the killer's streak already counts it.
void countkill(const CPlayer* killer, const CPlayer* victim);

// The score of a slot at frame f of the counted time (0..frames), read from the nearest
// sample at or before it, or the last scores at the end.
int32_t sampledscore(int slot, int32_t frame);

// A slot's name as the score board and the results show it.
const char* slotname(int slot);
// A name shown for a slot in place of its own (in a match across machines, the name of
// the machine that plays it); null or "" gives the slot its own back. Not part of the
// match state: a snapshot or checksum never sees it.
void setslotname(int slot, const char* name);

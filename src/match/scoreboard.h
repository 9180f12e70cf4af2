#pragma once
// The text over the playfield: score lines, the result list and the frame-rate line.

#include <SDL.h>
#include <cstdint>

extern int topscore; // highest score seen this match; reset to 1 at match start

void drawscoreboard(Uint32 t0, float realfps, float flipfps);

// One score line of a player still in the match.
struct CScoreLine {
    int32_t score;
    const char* name;
    bool highlight; // drawn in font1: the score is at least the highest seen so far
    int slot;       // 0..3, for the colour swatch with the markers on
    bool cpu;       // driven by the computer: marked with the markers on
};

// The score lines of players in list order, raising topscore as drawscoreboard does;
// lines must hold 4 entries. Returns the number of lines.
int scoreboardlines(CScoreLine* lines);
// The result list: indices into scores of the first count slots (clamped to 0..4),
// best first, equal scores going to the higher slot; order must hold 4 entries.
// Returns the number of entries.
int resultorder(int count, int* order);
// The rate of the current frame's work so far; a frame still within its first
// millisecond counts as 1 ms.
double frameonlyfps(Uint32 t0, Uint32 now);

// The colour of a slot's players: the most common colour of its standing image, as the
// screen's format maps it. A slot without an image is grey.
Uint32 slotcolour(SDL_Surface* surface, int slot);
// A colour swatch of the slot, size pixels square with its top left at (x, y): the colour
// inside a light frame and a dark rim, so that it stands out on any ground as the small
// font does.
void drawswatch(SDL_Surface* surface, int x, int y, int size, int slot);
// What marks a computer player beside its name.
#define CPU_MARK "cpu"

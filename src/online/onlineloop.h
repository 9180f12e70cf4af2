#pragma once
// The online match in the game: the host's start, the frames played with their drawing,
// and the line that ended the match shown over its last frame.

// Plays the online match until ESC, a window close or the end of the session, then
// sets gamestate to GS_MENU or GS_QUIT.
void runonlinematch();
// Draws a line of online play centred in the menu's font, its bottom at row bottom; one
// too wide for the screen is broken at a space into two lines.
void drawonlineline(const char* line, int bottom);
// The top row of that line as drawonlineline draws it (bottom for an empty line).
int onlinelinetop(const char* line, int bottom);

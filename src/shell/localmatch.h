#pragma once
// A match played on this machine's keyboard, mouse and pads, from the menu's "start".

// Plays one match until ESC or a pad's Back (gamestate GS_MENU), or a window close or a
// quit signal (GS_QUIT); records it when demos are recorded, and a host answers the
// machines that join it meanwhile. Return on a decided match shows its results, which
// leave for the menu (GS_MENU), the game's end (GS_QUIT) or the same match again
// (GS_GAME, as the menu's start leaves it).
void runmatch();

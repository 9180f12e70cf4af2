#pragma once
// A match played on this machine's keyboard, mouse and pads, from the menu's "start".

// Plays one match until ESC or a pad's Back (gamestate GS_MENU), or a window close or a
// quit signal (GS_QUIT); records it when demos are recorded, and a host answers the
// machines that join it meanwhile.
void runmatch();

#pragma once
// What the page's SDL calls share between their files (src/platform/web only).

// Looks for the browser's gamepads; SDL_InitSubSystem(SDL_INIT_JOYSTICK) calls it.
void webstartpads();

#include "gfx/font.h"
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "menu/menu.h"
#include "platform/fsound.h"
#include "shell/settings.h"

static const char* onoff(bool value) {
    return value ? "on" : "off";
}

bool CMenuItemBack::activate() {
    setmenu(mainmenu);
    return false;
}

int CMenuItemBack::draw(int x, int y) {
    font2.draw(x, y, "back");
    return y + 2 * font2.height();
}

// Switches the window mode. When the requested mode cannot be had the video layer
// reopens the previous one, and the setting follows what the screen really is.
bool CMenuItemFullscreen::activate() {
    fullscreen = !fullscreen;
    setvideomode(SCREEN_WIDTH, SCREEN_HEIGHT, fullscreen);
    if (!screen) return quitgame(); // neither mode opened: nothing left to draw on
    forceflip();                    // a reopened window shows nothing until the next flip
    bool granted = screen && (screen->flags & SDL_FULLSCREEN) != 0;
    if (granted != fullscreen) fullscreen = granted;
    return false;
}

int CMenuItemFullscreen::draw(int x, int y) {
    font2.drawf(x, y, "fullscreen %s", onoff(fullscreen));
    return y + font2.height();
}

bool CMenuItemToggle::left() {
    *value = !*value;
    return false;
}

bool CMenuItemToggle::right() {
    *value = !*value;
    return false;
}

bool CMenuItemToggle::activate() {
    *value = !*value;
    return false;
}

int CMenuItemToggle::draw(int x, int y) {
    font2.drawf(x, y, "%s %s", label, onoff(*value));
    return y + font2.height();
}

int CMenuItemSound::draw(int x, int y) {
    if (!FSOUND_NoDevice()) return CMenuItemToggle::draw(x, y);
    font2.drawf(x, y, "%s: off (no device)", label);
    return y + font2.height();
}

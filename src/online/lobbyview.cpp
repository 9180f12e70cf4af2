#include "online/lobbyview.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/video.h"

#include <algorithm>
#include <cstdio>

// Pixels between two columns of the roster, and kept free at the screen's right edge.
static const int LOBBY_GAP = 16;

static bool listed(const CRoster& r, int index) {
    return index >= 0 && index < r.machines && index < PACKET_MACHINES;
}

void rostername(const CRoster& r, int index, char* out, size_t size) {
    if (!listed(r, index))
        snprintf(out, size, "%s", "");
    else if (index == 0)
        snprintf(out, size, "%s (host)", r.names[0]);
    else
        snprintf(out, size, "%s", r.names[index]);
}

void rosterslots(const CRoster& r, int index, char* out, size_t size) {
    int count = 0;
    char digits[2 * PLAYER_SLOTS + 1] = "";
    for (int slot = 0; listed(r, index) && slot < PLAYER_SLOTS; slot++) {
        if (!(r.slots[index] & (1 << slot))) continue;
        digits[2 * count] = ' ';
        digits[2 * count + 1] = static_cast<char>('1' + slot);
        digits[2 * count + 2] = '\0';
        count++;
    }
    if (count == 0)
        snprintf(out, size, "no slot");
    else
        snprintf(out, size, "slot%s%s", count > 1 ? "s" : "", digits);
}

void rosterping(const CRoster& r, int index, char* out, size_t size) {
    if (!listed(r, index) || r.pings[index] == PACKET_NOPING)
        snprintf(out, size, "gone");
    else if (index == 0)
        snprintf(out, size, "host");
    else
        snprintf(out, size, "%u ms", static_cast<unsigned>(r.pings[index]));
}

void rosterchoice(const CRoster& r, char* out, size_t size) {
    const char* mode = settingword(SET_MODE, r.mode);
    if (!mode) mode = "?";
    if (r.limit > 0)
        snprintf(out, size, "level %s, mode %s, limit %d", r.level, mode,
                 static_cast<int>(r.limit));
    else
        snprintf(out, size, "level %s, mode %s", r.level, mode);
}

int drawroster(const CRoster& r, int me, CFont& font, CFont& choicefont, int x, int top) {
    char name[LOBBY_TEXTSIZE], slots[LOBBY_TEXTSIZE], ping[LOBBY_TEXTSIZE];
    // The columns start past the widest name and the widest slots.
    int namewidth = 0, slotswidth = 0;
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++) {
        rostername(r, i, name, sizeof name);
        rosterslots(r, i, slots, sizeof slots);
        namewidth = std::max(namewidth, font.width(name));
        slotswidth = std::max(slotswidth, font.width(slots));
    }
    int y = top;
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++) {
        CFont& f = i == me && &font == &font0 ? font1 : font;
        rostername(r, i, name, sizeof name);
        rosterslots(r, i, slots, sizeof slots);
        rosterping(r, i, ping, sizeof ping);
        f.draw(x, y, name);
        f.draw(x + namewidth + LOBBY_GAP, y, slots);
        f.draw(x + namewidth + slotswidth + 2 * LOBBY_GAP, y, ping);
        y += font.height();
    }
    char choice[2 * LOBBY_TEXTSIZE];
    rosterchoice(r, choice, sizeof choice);
    choicefont.draw(x, y, choice);
    return y + choicefont.height();
}

bool machinesviewshown() {
    return showfps || (keystates && keystates[SDLK_TAB]);
}

void drawmachinesview(const CRoster& r, int me) {
    char name[LOBBY_TEXTSIZE], ping[LOBBY_TEXTSIZE], line[2 * LOBBY_TEXTSIZE + 4];
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++) {
        CFont& f = i == me ? font1 : font0;
        snprintf(name, sizeof name, "%s", r.names[i]);
        rosterping(r, i, ping, sizeof ping);
        snprintf(line, sizeof line, "%s  %s", name, ping);
        // Below the top line, where the time mode shows the time left.
        f.draw(SCREEN_WIDTH - LOBBY_GAP - f.width(line), (i + 1) * f.height(), line);
    }
}

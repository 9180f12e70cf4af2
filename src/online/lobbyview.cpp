/*
 * Turns a CRoster into text and draws it in two forms: a table with the host's choice beneath it,
 * and right-aligned lines over the screen. The roster functions each format one piece into the
 * caller's buffer, and both drawing paths build their rows from them. Peers come first and
 * watchers after them, both bounded by the array sizes as well as by the roster's own counts. The
 * roster is only read, so a caller can draw the same one again each frame.
 */
#include "online/lobbyview.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/video.h"

#include <algorithm>
#include <cstdio>

// Pixels between two columns of the roster, and kept free at the screen's right edge.
static const int LOBBY_GAP = 16;

// Tests the array size besides the machine count, so a count above PACKET_MACHINES can't lead to a
// read past the arrays.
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

// Each slot adds a space and a digit, so the digits bring their own gap after the word: bits 0 and
// 2 (0x05) give " 1 3" and thus "slots 1 3". Two characters per slot and the NUL fill the buffer
// exactly when all slots are set.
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

// The check for a missing round trip comes before the one for the host, so even peer 0 reads
// "gone" when its entry is PACKET_NOPING.
void rosterping(const CRoster& r, int index, char* out, size_t size) {
    if (!listed(r, index) || r.pings[index] == PACKET_NOPING)
        snprintf(out, size, "gone");
    else if (index == 0)
        snprintf(out, size, "host");
    else
        snprintf(out, size, "%u ms", static_cast<unsigned>(r.pings[index]));
}

// The one size holds for both buffers, so name and ping must each have room for it.
void rosterwatcher(const CRoster& r, int w, char* name, char* ping, size_t size) {
    const bool shown = w >= 0 && w < r.watchers && w < PACKET_WATCHERS;
    snprintf(name, size, "%s", shown ? r.watchernames[w] : "");
    if (!shown || r.watcherpings[w] == PACKET_NOPING)
        snprintf(ping, size, "gone");
    else
        snprintf(ping, size, "%u ms", static_cast<unsigned>(r.watcherpings[w]));
}

// The number of watcher lines a roster has.
static int watcherlines(const CRoster& r) {
    return std::max(0, std::min<int>(r.watchers, PACKET_WATCHERS));
}

// This machine's peer line, or -1 when it watches.
static int mypeerline(const CRoster& r, int me) {
    // -1 equals no row index, so a watcher highlights no peer line whatever me holds.
    return r.mywatcher == PACKET_NOWATCHER ? me : -1;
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

// What a watcher's line says in the slots' column.
static const char* const LOBBY_WATCHING = "watching";

// Measures every row first, then draws, since the columns must line up across peers and watchers.
// With a name width of 80 and a slots width of 50, slots start at x + 96 and round trips at x +
// 162. Returns the y just below the choice line.
static int drawlines(const CRoster& r, int me, CFont& font, CFont& choicefont, int x, int top) {
    char name[LOBBY_TEXTSIZE], slots[LOBBY_TEXTSIZE], ping[LOBBY_TEXTSIZE];
    // The columns start past the widest name and the widest slots.
    int namewidth = 0, slotswidth = 0;
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++) {
        rostername(r, i, name, sizeof name);
        rosterslots(r, i, slots, sizeof slots);
        namewidth = std::max(namewidth, font.width(name));
        slotswidth = std::max(slotswidth, font.width(slots));
    }
    for (int w = 0; w < watcherlines(r); w++) {
        rosterwatcher(r, w, name, ping, sizeof name);
        namewidth = std::max(namewidth, font.width(name));
        slotswidth = std::max(slotswidth, font.width(LOBBY_WATCHING));
    }
    // The own line changes to font1 only when the table is in font0; widths and row steps still
    // come from font.
    const bool highlight = &font == &font0;
    const int mine = mypeerline(r, me);
    int y = top;
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++) {
        CFont& f = i == mine && highlight ? font1 : font;
        rostername(r, i, name, sizeof name);
        rosterslots(r, i, slots, sizeof slots);
        rosterping(r, i, ping, sizeof ping);
        f.draw(x, y, name);
        f.draw(x + namewidth + LOBBY_GAP, y, slots);
        f.draw(x + namewidth + slotswidth + 2 * LOBBY_GAP, y, ping);
        y += font.height();
    }
    for (int w = 0; w < watcherlines(r); w++) {
        CFont& f = w == r.mywatcher && highlight ? font1 : font;
        rosterwatcher(r, w, name, ping, sizeof name);
        f.draw(x, y, name);
        f.draw(x + namewidth + LOBBY_GAP, y, LOBBY_WATCHING);
        f.draw(x + namewidth + slotswidth + 2 * LOBBY_GAP, y, ping);
        y += font.height();
    }
    char choice[2 * LOBBY_TEXTSIZE];
    rosterchoice(r, choice, sizeof choice);
    choicefont.draw(x, y, choice);
    return y + choicefont.height();
}

int drawroster(const CRoster& r, int me, CFont& font, CFont& choicefont, int x, int top,
               int bottom) {
    // Counts rows as drawlines draws them; the choice line's height is added apart, as it may use
    // another font.
    const int lines = std::max(0, std::min<int>(r.machines, PACKET_MACHINES)) + watcherlines(r);
    // Only a roster with watchers falls back to font0; without them the caller's fonts stay, even
    // past bottom.
    if (watcherlines(r) > 0 && top + lines * font.height() + choicefont.height() > bottom)
        return drawlines(r, me, font0, font0, x, top);
    return drawlines(r, me, font, choicefont, x, top);
}

bool machinesviewshown() {
    // The null test must come first, as keystates is indexed right after it.
    return showfps || (keystates && keystates[SDLK_TAB]);
}

void drawmachinesview(const CRoster& r, int me) {
    char name[LOBBY_TEXTSIZE], ping[LOBBY_TEXTSIZE], line[3 * LOBBY_TEXTSIZE];
    const int mine = mypeerline(r, me);
    int row = 1; // below the top line, where the time mode shows the time left
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++, row++) {
        CFont& f = i == mine ? font1 : font0;
        // Takes the bare name, since rosterping already says "host" for peer 0.
        snprintf(name, sizeof name, "%s", r.names[i]);
        rosterping(r, i, ping, sizeof ping);
        snprintf(line, sizeof line, "%s  %s", name, ping);
        f.draw(SCREEN_WIDTH - LOBBY_GAP - f.width(line), row * f.height(), line);
    }
    // row runs on from the peers: after three of them on rows 1 to 3, the first watcher gets row
    // 4.
    for (int w = 0; w < watcherlines(r); w++, row++) {
        CFont& f = w == r.mywatcher ? font1 : font0;
        rosterwatcher(r, w, name, ping, sizeof name);
        snprintf(line, sizeof line, "%s  %s  %s", name, LOBBY_WATCHING, ping);
        f.draw(SCREEN_WIDTH - LOBBY_GAP - f.width(line), row * f.height(), line);
    }
}

/*
 * Edits a text setting in a buffer of the line's own. Return or a first letter or digit starts it;
 * taketyped then appends to the buffer, and takekey shortens it or ends the typing. Only Return
 * hands the buffer to the setting, so ESC just drops it. begin switches SDL's Unicode translation
 * on and stop switches it off.
 */
#include "menu/textentry.h"

#include "core/settings.h"
#include "gfx/font.h"

#include <cstdio>
#include <cstring>

// A translated character past ASCII gives 0 rather than falling back to the key. Untranslated,
// shift and b give 'A' + 1, which is 'B'.
unsigned typedchar(const SDL_keysym& key) {
    if (key.unicode) return key.unicode < 128 ? key.unicode : 0;
    if (key.sym == SDLK_SEMICOLON && (key.mod & KMOD_SHIFT)) return ':';
    if (key.sym >= SDLK_KP0 && key.sym <= SDLK_KP9) return '0' + (key.sym - SDLK_KP0);
    if (key.sym == SDLK_KP_PERIOD) return '.';
    if (key.sym >= SDLK_a && key.sym <= SDLK_z && (key.mod & (KMOD_SHIFT | KMOD_CAPS)))
        return 'A' + (key.sym - SDLK_a);
    if (key.sym < 128) return key.sym;
    return 0;
}

CMenuItemText::~CMenuItemText() {
    // The translation is global SDL state, so a line destroyed while typing must switch it off
    // itself.
    if (typing) SDL_EnableUNICODE(0);
}

void CMenuItemText::begin(const char* text) {
    typing = true;
    snprintf(typed, sizeof typed, "%s", text);
    // Translated characters, with their capitals and marks, while the text is typed.
    SDL_EnableUNICODE(1);
}

void CMenuItemText::stop() {
    typing = false;
    SDL_EnableUNICODE(0);
}

bool CMenuItemText::activate() {
    if (!typing) begin(settingtable[id].text);
    return false;
}

bool CMenuItemText::takekey(SDLKey key) {
    if (!typing) return false;
    const size_t length = strlen(typed);
    if (key == SDLK_ESCAPE) {
        stop();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        settext(id, typed); // nothing left of it: the text stays as it was
        stop();
    } else if (key == SDLK_BACKSPACE && length > 0) {
        typed[length - 1] = '\0';
    }
    return true; // nothing else acts while the text is typed
}

// Return, Backspace and ESC are refused here because takekey handles them.
bool CMenuItemText::taketyped(const SDL_keysym& key) {
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.sym == SDLK_BACKSPACE ||
        key.sym == SDLK_ESCAPE)
        return false;
    const unsigned c = typedchar(key);
    if (!typing) {
        // A letter or a digit on the line begins a new text with it.
        const bool starts =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!starts) return false;
        begin("");
    }
    if (c == 0 || c > 127 || !namechar(static_cast<char>(c))) return false;
    const size_t length = strlen(typed);
    // typed has one byte more than PLAYERNAME_SIZE, for the terminator; a character beyond that is
    // dropped but still counts as taken.
    if (length < PLAYERNAME_SIZE) {
        typed[length] = static_cast<char>(c);
        typed[length + 1] = '\0';
    }
    return true;
}

int CMenuItemText::draw(int x, int y) {
    const CSetting& row = settingtable[id];
    if (typing)
        font2.drawf(x, y, "%s %s_", row.label, typed);
    else
        font2.drawf(x, y, "%s %s", row.label, row.text);
    return y + font2.height();
}

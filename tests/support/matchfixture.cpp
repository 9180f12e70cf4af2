/*
 * Builds a small, predictable match out of the game's own globals and records the sounds it plays.
 * SetUp() opens the screen before loading the fonts, empties the map and redirects the sound
 * player; tests then add players and look at the played samples, the effects or the colours on the
 * screen. TearDown() ends the match and takes back the pointers into the test object that it had
 * put in the sound globals.
 */
#include "support/matchfixture.h"

#include "core/settings.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "match/match.h"
#include "player/player.h"
#include "support/testsupport.h"

#include <cstring>

CMatchFixture* CMatchFixture::current = nullptr; // the running test, for countsound

namespace {

// A font image whose 95 glyphs (codes 33..127) are solid blocks of one colour.
void makefont(CFont& font, const CTempDir& dir, const char* name, int height, Uint8 r, Uint8 g,
              Uint8 b) {
    const int glyphs = 95, body = 2;
    // 95 * 3 + 1 = 286 columns: markers stand at x = 0, 3, ... 285, so 96 of them enclose the 95
    // glyphs.
    const int w = glyphs * (body + 1) + 1; // one-pixel separators around every body
    SDL_Surface* s = makesurface(w, height, 32, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    const Uint32 marker = SDL_MapRGB(s->format, 255, 0, 255);
    const Uint32 ink = SDL_MapRGB(s->format, r, g, b);
    for (int x = 0; x < w; x += body + 1) {
        SDL_Rect m = {static_cast<Sint16>(x), 0, 1, 1};
        SDL_FillRect(s, &m, marker);
        // The marker at x = 285 closes the last glyph and has no body after it.
        if (x + 1 < w) {
            // Row 0 belongs to the markers, so glyphs start at row 1 and an image 8 high gives 7
            // rows of ink.
            SDL_Rect glyph = {static_cast<Sint16>(x + 1), 1, static_cast<Uint16>(body),
                              static_cast<Uint16>(height - 1)};
            SDL_FillRect(s, &glyph, ink);
        }
    }
    const std::string path = dir.file(name);
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    bool ok = false;
    capturelog([&] { ok = font.load(path.c_str()); });
    ASSERT_TRUE(ok) << path;
}

} // namespace

void loadfixturefonts() {
    // The fonts are globals that outlive a single test, so one load serves the whole process. The
    // folder with the images goes when this function returns.
    static bool loaded = false;
    if (loaded) return;
    CTempDir dir;
    makefont(font0, dir, "font0.bmp", 8, 0, 255, 0);
    makefont(font1, dir, "font1.bmp", 8, 255, 0, 0);
    makefont(font2, dir, "font2.bmp", 12, 0, 0, 255);
    loaded = true;
}

char screencolour(int x, int y) {
    Uint8 r, g, b;
    readrgb(screen, x, y, r, g, b);
    // Full-strength colours survive the rounding of a 16-bit screen well above 128. Black, white,
    // magenta and cyan all come out as '.'.
    const bool R = r > 128, G = g > 128, B = b > 128;
    if (R && G && !B) return 'y';
    if (R && !G && !B) return 'r';
    if (G && !R && !B) return 'g';
    if (B && !R && !G) return 'b';
    return '.';
}

bool screenhas(int x0, int y0, int x1, int y1, char colour) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (screencolour(x, y) == colour) return true;
    return false;
}

void clearscreen() {
    SDL_FillRect(screen, nullptr, 0);
}

void CMatchFixture::SetUp() {
    testvideo();
    loadfixturefonts();
    memset(keys, 0, sizeof keys);
    keystates = keys;
    for (int32_t& t : map.tiles)
        t = TILE_EMPTY;
    for (int32_t& t : map.tiletypes)
        t = TILE_PASSABLE;
    resetmatch();
    currentmode = &nolimit;
    showfps = false;
    // Each sample is the address of a different byte in samples, enough to tell the sounds apart
    // in played. Indexes 0 to 3 go to the named sounds and the kill streaks follow from 4, so
    // KILLSTREAK_COUNT may be at most 12.
    sfx_mip = sample(0);
    sfx_excellent = sample(1);
    sfx_perfect = sample(2);
    sfx_jump = sample(3);
    for (int i = 0; i < KILLSTREAK_COUNT; i++)
        killstreaks[i].sound = sample(4 + i);
    // countsound() is static because soundplayer is a plain function pointer; it finds the running
    // test through current.
    current = this;
    oldplayer = soundplayer;
    soundplayer = countsound;
    soundon = true;
}

void CMatchFixture::TearDown() {
    cleanupmatch();
    currentmode = nullptr;
    soundplayer = oldplayer;
    soundon = false;
    current = nullptr;
    // These point into samples, which goes away with the test object.
    sfx_mip = sfx_excellent = sfx_perfect = sfx_jump = nullptr;
    for (CKillStreak& k : killstreaks)
        k.sound = nullptr;
}

void CMatchFixture::countsound(FSOUND_SAMPLE* s, int /*maker*/) {
    if (current) current->played.push_back(s);
}

CPlayer* CMatchFixture::addplayer(float x, float y) {
    static const int32_t KEYS[4][3] = {
        {SDLK_LEFT, SDLK_RIGHT, SDLK_UP},
        {SDLK_a, SDLK_d, SDLK_w},
        {SDLK_h, SDLK_k, SDLK_u},
        {SDLK_KP1, SDLK_KP3, SDLK_KP5},
    };
    // The slot selects the keys, the block of POSE_COUNT sprites and the score together; slot 2
    // gets H, K and U and the sprites from 2 * POSE_COUNT on.
    const int slot = players.count;
    if (slot < 0 || slot >= 4) {
        ADD_FAILURE() << "a match holds at most four players";
        return nullptr;
    }
    CPlayer* p = new CPlayer(KEYS[slot][0], KEYS[slot][1], KEYS[slot][2],
                             &spr_player[slot * POSE_COUNT], &scores[slot], false);
    p->x = x;
    p->y = y;
    p->oldy = static_cast<int32_t>(y);
    p->inair = false;
    players.list[players.count++] = p;
    return p;
}

void CMatchFixture::abovevictim(CPlayer* killer, CPlayer* victim) {
    // The killer's feet were 5 pixels above the victim's head and are now 2 pixels into it.
    killer->x = victim->x;
    // With the victim at y = 100 the killer gets oldy 70 and y 77. Feet 25 below y thus move from
    // 95 to 102, across the head at 100.
    killer->oldy = static_cast<int32_t>(victim->y) - 30;
    killer->y = victim->y - 23.0f;
}

std::vector<CEyecandyText*> CMatchFixture::texts() {
    std::vector<CEyecandyText*> out;
    for (int i = 0; i < eyecandy.count; i++)
        if (CEyecandyText* t = dynamic_cast<CEyecandyText*>(eyecandy.list[i])) out.push_back(t);
    return out;
}

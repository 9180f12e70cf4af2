#include "match/scoreboard.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/matchstats.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/poses.h"

int topscore = 1; // set to 1 by the match set-up, raised by scoreboardlines

// Top left corner of the result list, pixels; its title sits one line above.
static const int RESULT_X = 230;
static const int RESULT_Y = 200;
// The frame rate the match loop aims at, as the frame-rate line has always shown it.
static const double TARGET_FPS = 62.0;

int scoreboardlines(CScoreLine* lines) {
    int n = players.count;
    if (n > 4) n = 4;
    for (int i = 0; i < n; i++) {
        const CScore* record = players.list[i]->score;
        lines[i].score = record->score;
        const int slot = playerslot(players.list[i]);
        lines[i].name = slot >= 0 ? slotname(slot) : record->name;
        lines[i].slot = slot;
        lines[i].cpu = players.list[i]->cpu;
        lines[i].highlight = record->score >= topscore;
        if (lines[i].highlight) topscore = record->score;
    }
    return n < 0 ? 0 : n;
}

int resultorder(int count, int* order) {
    if (count < 0) count = 0;
    if (count > PLAYER_SLOTS) count = PLAYER_SLOTS;
    bool listed[PLAYER_SLOTS] = {false, false, false, false};
    for (int r = 0; r < count; r++) {
        int pick = -1;
        for (int i = 0; i < count; i++) {
            if (listed[i]) continue;
            if (pick < 0 || scores[i].score >= scores[pick].score) pick = i;
        }
        order[r] = pick;
        listed[pick] = true;
    }
    return count;
}

double frameonlyfps(Uint32 t0, Uint32 now) {
    Uint32 elapsed = now - t0;
    if (elapsed == 0) elapsed = 1;
    return 1000.0 / elapsed;
}

// The swatch's rim and frame: the small font's outline and fill, so a swatch stands out
// wherever its text does.
static const Uint8 SWATCH_RIM[3] = {0x14, 0x16, 0x28};
static const Uint8 SWATCH_FRAME[3] = {0xF8, 0xF8, 0xF4};
// Room between a swatch and the text after it, pixels.
static const int SWATCH_GAP = 3;

Uint32 slotcolour(SDL_Surface* surface, int slot) {
    // The image is only read again when it is another one.
    static SDL_Surface* seen[PLAYER_SLOTS] = {};
    static Uint8 rgb[PLAYER_SLOTS][3] = {};
    if (slot < 0 || slot >= PLAYER_SLOTS) return SDL_MapRGB(surface->format, 128, 128, 128);
    SDL_Surface* image = spr_player[slot * POSE_COUNT + POSE_STANDING_R].surface;
    if (!image) return SDL_MapRGB(surface->format, 128, 128, 128);
    if (seen[slot] != image) {
        struct CCount {
            Uint32 pixel;
            int count;
        };
        CCount counts[64];
        int kinds = 0;
        const bool keyed = (image->flags & SDL_SRCCOLORKEY) != 0;
        SDL_LockSurface(image);
        for (int y = 0; y < image->h; y++)
            for (int x = 0; x < image->w; x++) {
                const Uint32 p = getpixel(image, x, y);
                if (keyed && p == image->format->colorkey) continue;
                int k = 0;
                while (k < kinds && counts[k].pixel != p)
                    k++;
                if (k == kinds) {
                    if (kinds == 64) continue; // a picture of more colours: its first 64
                    counts[kinds++] = {p, 0};
                }
                counts[k].count++;
            }
        SDL_UnlockSurface(image);
        int best = -1;
        for (int k = 0; k < kinds; k++)
            if (best < 0 || counts[k].count > counts[best].count) best = k;
        if (best < 0) return SDL_MapRGB(surface->format, 128, 128, 128);
        SDL_GetRGB(counts[best].pixel, image->format, &rgb[slot][0], &rgb[slot][1], &rgb[slot][2]);
        seen[slot] = image;
    }
    return SDL_MapRGB(surface->format, rgb[slot][0], rgb[slot][1], rgb[slot][2]);
}

void drawswatch(SDL_Surface* surface, int x, int y, int size, int slot) {
    SDL_Rect rim = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(size),
                    static_cast<Uint16>(size)};
    SDL_FillRect(surface, &rim,
                 SDL_MapRGB(surface->format, SWATCH_RIM[0], SWATCH_RIM[1], SWATCH_RIM[2]));
    SDL_Rect frame = {static_cast<Sint16>(x + 1), static_cast<Sint16>(y + 1),
                      static_cast<Uint16>(size - 2), static_cast<Uint16>(size - 2)};
    SDL_FillRect(surface, &frame,
                 SDL_MapRGB(surface->format, SWATCH_FRAME[0], SWATCH_FRAME[1], SWATCH_FRAME[2]));
    SDL_Rect inside = {static_cast<Sint16>(x + 2), static_cast<Sint16>(y + 2),
                       static_cast<Uint16>(size - 4), static_cast<Uint16>(size - 4)};
    SDL_FillRect(surface, &inside, slotcolour(surface, slot));
}

// The score lines with the markers on: a swatch before each, a mark after a computer
// player's name, and what the match is played to at the top of the screen.
static void drawmarkedlines(const CScoreLine* lines, int n) {
    for (int i = 0; i < n; i++) {
        CFont& font = lines[i].highlight ? font1 : font0;
        const int y = i * font.height() + yoffset;
        const int size = font.height();
        drawswatch(screen, 0, y, size, lines[i].slot);
        font.drawf(size + SWATCH_GAP, y, "%3d %s%s", static_cast<int>(lines[i].score),
                   lines[i].name, lines[i].cpu ? " " CPU_MARK : "");
    }
    char target[MODE_TEXTSIZE];
    const char* text = currentmode ? currentmode->targettext(target) : nullptr;
    if (text) font0.draw((SCREEN_WIDTH - font0.width(text)) / 2, yoffset, text);
}

void drawscoreboard(Uint32 t0, float realrate, float fliprate) {
    CScoreLine lines[PLAYER_SLOTS];
    const int n = scoreboardlines(lines);
    if (showmarkers) {
        drawmarkedlines(lines, n);
    } else {
        for (int i = 0; i < n; i++) {
            CFont& font = lines[i].highlight ? font1 : font0;
            font.drawf(0, i * font.height() + yoffset, "%3d %s", static_cast<int>(lines[i].score),
                       lines[i].name);
        }
    }

    if (gameover) {
        // Every slot that started the match, removed players too; not shifted by the bounce.
        font2.drawf(RESULT_X, RESULT_Y - font2.height(), "game over");
        int order[PLAYER_SLOTS];
        const int count = resultorder(startplayercount, order);
        for (int r = 0; r < count; r++) {
            const CScore& record = scores[order[r]];
            font2.drawf(RESULT_X, RESULT_Y + r * font2.height(), "%3d %s",
                        static_cast<int>(record.score), slotname(order[r]));
        }
    }

    if (showfps) {
        const double frameonly = frameonlyfps(t0, SDL_GetTicks());
        font0.drawf(0, SCREEN_HEIGHT - font0.height(),
                    "fps: real:%.1f/%.1f, flip:%.1f, frameonly:%.1f", realrate, TARGET_FPS,
                    fliprate, frameonly);
    }
}

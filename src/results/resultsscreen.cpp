#include "results/resultsscreen.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "match/match.h"
#include "match/matchstats.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "player/player.h"

#include <cstdio>
#include <initializer_list>

namespace {

// The screen's ground: the small font's outline colour, so every text and line on it has
// its light fill against the dark it is made for.
const Uint8 GROUND[3] = {0x14, 0x16, 0x28};
// The axes and ticks of the picture: the small font's fill.
const Uint8 AXIS[3] = {0xF8, 0xF8, 0xF4};
// A score line of the picture: a core of the player's colour inside a light casing, so
// the darker colours stand out from the ground too (pixels).
const int LINE_CORE = 2;
const int LINE_CASING = 1;
// Lines of equal scores lie side by side: each slot's is this much lower than the one
// before, the middle of them on the score (pixels).
const int LINE_SPREAD = LINE_CORE + 2 * LINE_CASING;

const int MARGIN = 16;     // left and right edge of everything, pixels
const int TOP = 8;         // the title's top, pixels
const int COLUMN_GAP = 12; // between two columns of figures, pixels
// The picture's frame: from below the tables to above the choice line; room on the left
// for the points and below for the seconds.
const int GRAPH_LEFT = 52;
const int GRAPH_RIGHT = SCREEN_WIDTH - 24;
const int GRAPH_MAXTICKS_X = 10;
const int GRAPH_MAXTICKS_Y = 6;
const int TICK = 4; // tick length, pixels

Uint32 mapped(const Uint8* rgb) {
    return SDL_MapRGB(screen->format, rgb[0], rgb[1], rgb[2]);
}

void fill(int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
    SDL_FillRect(screen, &r, colour);
}

// A line of square brushes of size pixels from (x0, y0) to (x1, y1), each brush's top
// left on the line.
void brushline(int x0, int y0, int x1, int y1, int size, Uint32 colour) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0; // negative
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        fill(x0, y0, size, size, colour);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The smallest of 1, 2, 5, 10, 20, 50, ... that splits range into at most maxticks steps.
int tickstep(int range, int maxticks) {
    int step = 1;
    for (;;) {
        for (int m : {1, 2, 5}) {
            if (range / (step * m) <= maxticks) return step * m;
        }
        step *= 10;
    }
}

// Frames of the match as whole seconds.
int framesseconds(int32_t frames) {
    return static_cast<int>(static_cast<int64_t>(frames) * FRAME_MS / 1000);
}

int slotsplayed() {
    return startplayercount < PLAYER_SLOTS ? startplayercount : PLAYER_SLOTS;
}

// Text drawn with its right end at x.
void drawright(CFont& font, int x, int y, const char* text) {
    font.draw(x - font.width(text), y, text);
}

// The ranking: place, colour, name, computer mark and the figures; returns the bottom.
int drawranking(int top) {
    const int h = font0.height();
    const char* figuretitle = currentmode ? currentmode->figuretitle() : nullptr;
    const char* titles[] = {"score", "kills", "deaths", "streak", figuretitle};
    const int columns = figuretitle ? 5 : 4;
    // Each figure's right end: after the longest name and its mark.
    int x = MARGIN + font0.width("4.") + h + 4 + font0.width("mouse/NUM " CPU_MARK);
    int rights[5];
    for (int c = 0; c < columns; c++) {
        const int w = font0.width(titles[c]) > font0.width("00.0 s") ? font0.width(titles[c])
                                                                     : font0.width("00.0 s");
        x += COLUMN_GAP + w;
        rights[c] = x;
        drawright(font0, x, top, titles[c]);
    }
    int order[PLAYER_SLOTS];
    const int count = resultorder(slotsplayed(), order);
    for (int r = 0; r < count; r++) {
        const int slot = order[r];
        const int y = top + (r + 1) * (h + 2);
        CFont& font = r == 0 ? font1 : font0; // the winner's line stands out
        font.drawf(MARGIN, y, "%d.", r + 1);
        const int swatchx = MARGIN + font0.width("4.") + 2;
        drawswatch(screen, swatchx, y, h, slot);
        font.drawf(swatchx + h + 3, y, "%s%s", slotname(slot),
                   matchstats.cpu[slot] ? " " CPU_MARK : "");
        char text[MODE_TEXTSIZE];
        const int32_t figures[] = {scores[slot].score, matchstats.kills[slot],
                                   matchstats.deaths[slot], matchstats.beststreak[slot]};
        for (int c = 0; c < 4; c++) {
            snprintf(text, sizeof text, "%d", static_cast<int>(figures[c]));
            drawright(font, rights[c], y, text);
        }
        if (figuretitle)
            drawright(font, rights[4], y,
                      currentmode->figuretext(matchstats.figures[slot], FRAME_MS, text));
    }
    return top + (count + 1) * (h + 2);
}

// Who killed whom: a row for each killer, a column for each victim; returns the bottom.
int drawkilltable(int top) {
    const int h = font0.height();
    const int n = slotsplayed();
    const int cell = font0.width("000") + 6;
    const int right = SCREEN_WIDTH - MARGIN;
    const int first = right - n * cell; // left edge of the first victim's column
    const int namex = first - font0.width("mouse/NUM") - h - 8;
    font0.draw(namex, top, "killed");
    for (int v = 0; v < n; v++)
        drawswatch(screen, first + v * cell + (cell - h) / 2, top, h, v);
    for (int k = 0; k < n; k++) {
        const int y = top + (k + 1) * (h + 2);
        drawswatch(screen, namex, y, h, k);
        font0.draw(namex + h + 3, y, slotname(k));
        for (int v = 0; v < n; v++) {
            char text[16];
            if (v == k)
                snprintf(text, sizeof text, "-");
            else
                snprintf(text, sizeof text, "%d", static_cast<int>(matchstats.killsof[k][v]));
            drawright(font0, first + (v + 1) * cell - 3, y, text);
        }
    }
    return top + (n + 1) * (h + 2);
}

// Every slot's score over the counted frames, in its colour, on axes in seconds and
// points, inside the box from (left, top) to (right, bottom).
void drawpicture(int top, int bottom) {
    const CMatchStats& s = matchstats;
    const int n = slotsplayed();
    const int h = font0.height();
    const int left = GRAPH_LEFT, right = GRAPH_RIGHT;
    const int axisy = bottom - 2 * h - 2; // the seconds and their title below it
    const int plottop = top + h + 4;      // the points' title above it
    int32_t lo = 0, hi = 1;
    for (int i = 0; i < s.samplecount; i++)
        for (int slot = 0; slot < n; slot++) {
            if (s.samples[i][slot] < lo) lo = s.samples[i][slot];
            if (s.samples[i][slot] > hi) hi = s.samples[i][slot];
        }
    for (int slot = 0; slot < n; slot++) {
        if (s.lastscores[slot] < lo) lo = s.lastscores[slot];
        if (s.lastscores[slot] > hi) hi = s.lastscores[slot];
    }
    const int32_t frames = s.frames > 0 ? s.frames : 1;
    auto px = [&](int64_t frame) {
        return left + static_cast<int>(frame * (right - left) / frames);
    };
    // Room above and below for the lines spread side by side.
    const int pad = n * LINE_SPREAD / 2 + 2;
    auto py = [&](int64_t score) {
        return axisy - pad -
               static_cast<int>((score - lo) * (axisy - plottop - 2 * pad) / (hi - lo));
    };

    const Uint32 axis = mapped(AXIS);
    fill(left, plottop, 1, axisy - plottop + 1, axis);
    fill(left, axisy, right - left + 1, 1, axis);
    font0.draw(MARGIN, top, "points");
    const int ystep = tickstep(hi - lo, GRAPH_MAXTICKS_Y);
    char text[32];
    for (int32_t v = lo - lo % ystep; v <= hi; v += ystep) {
        if (v < lo) continue;
        fill(left - TICK, py(v), TICK, 1, axis);
        snprintf(text, sizeof text, "%d", static_cast<int>(v));
        drawright(font0, left - TICK - 3, py(v) - h / 2, text);
    }
    const int seconds = framesseconds(frames);
    const int xstep = tickstep(seconds > 0 ? seconds : 1, GRAPH_MAXTICKS_X);
    for (int sec = 0; sec <= seconds; sec += xstep) {
        const int x = px(static_cast<int64_t>(sec) * 1000 / FRAME_MS);
        fill(x, axisy + 1, 1, TICK, axis);
        snprintf(text, sizeof text, "%d", sec);
        font0.draw(x - font0.width(text) / 2, axisy + TICK + 2, text);
    }
    const char* unit = "seconds";
    font0.draw(right - font0.width(unit), axisy + TICK + 2 + h, unit);

    // Each slot's line: its samples, then the scores after the last frame counted. The
    // casing and the core are drawn slot by slot, so a later line lies over an earlier one.
    for (int slot = 0; slot < n; slot++) {
        const Uint32 colour = slotcolour(screen, slot);
        const int spread = slot * LINE_SPREAD - (n - 1) * LINE_SPREAD / 2;
        for (int pass = 0; pass < 2; pass++) {
            const int size = pass == 0 ? LINE_CORE + 2 * LINE_CASING : LINE_CORE;
            const int shift = pass == 0 ? -LINE_CASING : 0;
            const int yshift = shift + spread;
            int x0 = px(0), y0 = py(s.samples[0][slot]);
            for (int i = 1; i <= s.samplecount; i++) {
                const int64_t frame =
                    i < s.samplecount ? static_cast<int64_t>(i) * s.sampleevery : s.frames;
                if (frame > s.frames) break;
                const int32_t score = i < s.samplecount ? s.samples[i][slot] : s.lastscores[slot];
                const int x1 = px(frame), y1 = py(score);
                brushline(x0 + shift, y0 + yshift, x1 + shift, y1 + yshift, size,
                          pass == 0 ? axis : colour);
                x0 = x1;
                y0 = y1;
            }
        }
    }
}

} // namespace

void drawresultshint() {
    const int y = SCREEN_HEIGHT - 2 * font0.height() - 4; // above the frame-rate line
    font1.draw((SCREEN_WIDTH - font1.width(RESULTS_HINT)) / 2, y, RESULTS_HINT);
}

void drawresults(const char* choice) {
    fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, mapped(GROUND));
    char mode[MODE_TEXTSIZE] = "";
    const char* modetext = currentmode ? currentmode->menutext(mode) : "";
    const int32_t tenths =
        static_cast<int32_t>(static_cast<int64_t>(matchstats.frames) * FRAME_MS / 100);
    font2.draw(MARGIN, TOP, "results");
    font0.drawf(MARGIN + font2.width("results") + 12, TOP + font2.height() - font0.height() - 2,
                "%s - played %d.%d seconds", modetext, static_cast<int>(tenths / 10),
                static_cast<int>(tenths % 10));
    const int tablestop = TOP + font2.height() + 8;
    const int rankbottom = drawranking(tablestop);
    const int killbottom = drawkilltable(tablestop);
    const int picturetop = (rankbottom > killbottom ? rankbottom : killbottom) + 10;
    const int choicey = SCREEN_HEIGHT - font0.height() - 6;
    drawpicture(picturetop, choicey - 4);
    const int width = font1.width(choice);
    font1.draw(width < SCREEN_WIDTH ? (SCREEN_WIDTH - width) / 2 : 0, choicey, choice);
}

int resultschoice(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return RESULTS_QUIT;
    if (event.type == SDL_KEYDOWN) {
        const SDLKey key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return RESULTS_REMATCH;
        if (key == SDLK_ESCAPE) return RESULTS_MENU;
    }
    if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == GAMEPAD_MENUOK)
        return RESULTS_REMATCH;
    if (gamepadbackpress(event)) return RESULTS_MENU;
    return -1;
}

void logresults() {
    int order[PLAYER_SLOTS];
    const int count = resultorder(slotsplayed(), order);
    const char* figuretitle = currentmode ? currentmode->figuretitle() : nullptr;
    printf("results after %d frames:\n", static_cast<int>(matchstats.frames));
    for (int r = 0; r < count; r++) {
        const int slot = order[r];
        char figure[2 * MODE_TEXTSIZE] = "";
        if (figuretitle) {
            char text[MODE_TEXTSIZE];
            snprintf(figure, sizeof figure, ", %s %s", figuretitle,
                     currentmode->figuretext(matchstats.figures[slot], FRAME_MS, text));
        }
        // Whom it killed, in slot order.
        char victims[PLAYER_SLOTS * 24] = "";
        size_t used = 0;
        for (int v = 0; v < count && used < sizeof victims; v++) {
            if (v == slot) continue;
            used += snprintf(victims + used, sizeof victims - used, " %s %d", slotname(v),
                             static_cast<int>(matchstats.killsof[slot][v]));
        }
        printf("%d. %s%s: score %d, kills %d, deaths %d, best streak %d%s, killed%s\n", r + 1,
               slotname(slot), matchstats.cpu[slot] ? " (" CPU_MARK ")" : "",
               static_cast<int>(scores[slot].score), static_cast<int>(matchstats.kills[slot]),
               static_cast<int>(matchstats.deaths[slot]),
               static_cast<int>(matchstats.beststreak[slot]), figure, victims);
    }
}

// The idle of a wait that only runs the caller's idle.
static void (*plainidle)() = nullptr; // set by runresults(idle) for its wait alone
static int runplainidle() {
    if (plainidle) plainidle();
    return -1;
}

int runresults(void (*idle)()) {
    CResultsWait wait;
    plainidle = idle;
    wait.idle = runplainidle;
    const int choice = runresults(wait);
    plainidle = nullptr;
    return choice;
}

int runresults(const CResultsWait& wait) {
    logresults();
    drawresults(wait.choice);
    forceflip(); // the window still shows the match
    for (;;) {
        if (quitsignal) return RESULTS_QUIT;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const int choice = resultschoice(event);
            if (choice >= 0 && (choice != RESULTS_REMATCH || wait.rematch)) return choice;
            if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_ACTIVEEVENT) forceflip();
        }
        if (wait.idle) {
            const int choice = wait.idle();
            if (choice >= 0) return choice;
        }
        // The picture stands still: it is only sent again when the window lost it.
        if (flipdue()) flipifchanged(screen);
        SDL_Delay(FRAME_MS);
    }
}

// hudshots: draws the match screen of every level with its text over sky, clouds, tiles
// and the black bounce strip, saves each picture and measures how well the small fonts
// stand out: for every fill pixel of a glyph edge, the contrast ratio (as WCAG defines
// it) between it and the pixels right around it. Run it in the data folder:
//
//   hudshots OUTDIR [maps...]
//
// Prints per level the lowest contrast and the share of edge pixels under 4.5:1 over
// each kind of ground, with the markers off and on, then the same for the results screen
// after a four-player frag match (results.bmp, which the colour-blind check reads too),
// and exits 1 when any is under 4.5:1.

#include "../../bench/gamesetup.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "match/match.h"
#include "match/matchstats.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "platform/dirsearch.h"
#include "player/player.h"
#include "results/resultsscreen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double HUD_MIN_CONTRAST = 4.5;
// How far the playfield is down in the bounce picture (pixels): the strip above it.
const Uint16 HUD_STRIP = 48;

enum { GROUND_SKY, GROUND_CLOUD, GROUND_TILE, GROUND_STRIP, GROUND_KINDS };
const char* GROUND_NAMES[GROUND_KINDS] = {"sky", "cloud", "tiles", "strip"};

struct CGround {
    double lowest = 1e9;
    long edges = 0, under = 0;
};

Uint32 pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

double luminance(SDL_Surface* s, Uint32 p) {
    Uint8 rgb[3];
    SDL_GetRGB(p, s->format, &rgb[0], &rgb[1], &rgb[2]);
    double l[3];
    for (int i = 0; i < 3; i++) {
        const double c = rgb[i] / 255.0;
        l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

SDL_Surface* copyscreen() {
    return SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
}

// The scene under the text: the level shifted down by yoffset below a black strip, and
// both clouds over it.
void drawscene(Uint16 offset) {
    SDL_FillRect(screen, nullptr, 0);
    spr_levelbg.draw(0, offset);
    spr_cloud[0].draw(20, 8 + offset);
    spr_cloud[1].draw(330, 40 + offset);
    spr_cloud[0].draw(470, 2 + offset);
}

// The text of a match: its score lines and frame-rate line, and streak texts in both
// small fonts over the whole field.
// With the markers on the score board is drawn last, over the texts, as a match draws
// it: a swatch's frame then keeps the texts off its colour.
void drawtexts(Uint16 offset) {
    yoffset = offset;
    if (!showmarkers) drawscoreboard(SDL_GetTicks(), 62.0f, 62.0f);
    int n = 0;
    // Texts tossed up by a stomp pass over the strip while the playfield bounces.
    for (int y = 6; y + font0.height() < offset; y += 20)
        for (int x = 200; x < SCREEN_WIDTH - 100; x += 150, n++)
            (n % 2 ? font1 : font0).draw(x, y, "EXCELLENT 4 - rampage");
    for (int y = 52; y < SCREEN_HEIGHT - 30; y += 23)
        for (int x = 4 + (y % 2) * 60; x < SCREEN_WIDTH - 100; x += 150, n++)
            (n % 2 ? font1 : font0).draw(x, y, n % 3 ? "3 - killingspree" : "time left 0:42");
    if (showmarkers) drawscoreboard(SDL_GetTicks(), 62.0f, 62.0f);
}

// Measures the text of one picture and adds it to the totals by ground.
void measure(Uint16 offset, const char* path, CGround grounds[GROUND_KINDS]) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
    drawtexts(offset);
    SDL_Surface* ink = copyscreen();
    drawscene(offset);
    SDL_Surface* scene = copyscreen();
    drawtexts(offset);
    SDL_Surface* shot = copyscreen();
    SDL_SaveBMP(shot, path);

    const Uint32 magenta = SDL_MapRGB(ink->format, 255, 0, 255);
    const Uint32 outlines[] = {SDL_MapRGB(ink->format, 0x14, 0x16, 0x28),
                               SDL_MapRGB(ink->format, 0x2c, 0x1c, 0x08)};
    auto isfill = [&](int x, int y) {
        const Uint32 p = pixel(ink, x, y);
        return p != magenta && p != outlines[0] && p != outlines[1];
    };
    for (int y = 1; y + 1 < SCREEN_HEIGHT; y++)
        for (int x = 1; x + 1 < SCREEN_WIDTH; x++) {
            if (!isfill(x, y)) continue;
            double around = 0;
            int count = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (!isfill(x + dx, y + dy)) {
                        around += luminance(shot, pixel(shot, x + dx, y + dy));
                        count++;
                    }
            if (!count) continue; // inside a stroke: no edge here
            const double l = luminance(shot, pixel(shot, x, y));
            const double a = around / count;
            const double contrast = (std::max(l, a) + 0.05) / (std::min(l, a) + 0.05);
            int kind = GROUND_SKY;
            if (y < offset) {
                kind = GROUND_STRIP;
            } else {
                const Uint32 under = pixel(scene, x, y);
                const Uint32 level = pixel(spr_levelbg.surface, x, y - offset);
                if (under != level)
                    kind = GROUND_CLOUD;
                else if (level != pixel(spr_background.surface, x, y - offset))
                    kind = GROUND_TILE;
            }
            CGround& g = grounds[kind];
            g.lowest = std::min(g.lowest, contrast);
            g.edges++;
            g.under += contrast < HUD_MIN_CONTRAST;
        }
    SDL_FreeSurface(ink);
    SDL_FreeSurface(scene);
    SDL_FreeSurface(shot);
}

// The results screen of a four-player frag match of computer players, saved to path,
// measured as the text of a match is: every pixel that is neither the screen's dark
// ground nor a font's own dark edge is ink, and its edge must stand out from the dark.
bool measureresults(const char* path, CGround& g) {
    CMode* kept = currentmode;
    currentmode = gamemodes[0];
    numplayers = 4;
    numcpus = 4;
    setupmatch();
    for (int f = 0; f < 20000 && !gameover; f++)
        matchupdate();
    const bool decided = gameover;
    cleanupmatch();
    drawresults();
    SDL_Surface* shot = copyscreen();
    SDL_SaveBMP(shot, path);
    currentmode = kept;
    const Uint32 darks[] = {
        SDL_MapRGB(shot->format, 0x14, 0x16, 0x28), // the ground and the small font's edge
        SDL_MapRGB(shot->format, 0x2c, 0x1c, 0x08), // the highlight font's edge
        SDL_MapRGB(shot->format, 0x2a, 0x14, 0x34), // the large font's edge
        SDL_MapRGB(shot->format, 0x12, 0x0a, 0x1a), // and its shadow
    };
    auto isink = [&](int x, int y) {
        const Uint32 p = pixel(shot, x, y);
        for (Uint32 d : darks)
            if (p == d) return false;
        return true;
    };
    for (int y = 1; y + 1 < SCREEN_HEIGHT; y++)
        for (int x = 1; x + 1 < SCREEN_WIDTH; x++) {
            if (!isink(x, y)) continue;
            double around = 0;
            int count = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (!isink(x + dx, y + dy)) {
                        around += luminance(shot, pixel(shot, x + dx, y + dy));
                        count++;
                    }
            if (!count) continue;
            const double l = luminance(shot, pixel(shot, x, y));
            const double a = around / count;
            const double contrast = (std::max(l, a) + 0.05) / (std::min(l, a) + 0.05);
            g.lowest = std::min(g.lowest, contrast);
            g.edges++;
            g.under += contrast < HUD_MIN_CONTRAST;
        }
    SDL_FreeSurface(shot);
    return decided;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: hudshots OUTDIR [maps...]\n");
        return 2;
    }
    fflush(stdout);
    FILE* report = fdopen(dup(1), "w");
    if (!report || !freopen("/dev/null", "w", stdout)) return 2;
    std::vector<std::string> maps(argv + 2, argv + argc);
    if (maps.empty())
        for (const std::string& n : findfiles("maps", ".map"))
            maps.push_back("maps/" + n);
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "hudshots: cannot make %s\n", argv[1]);
        return 2;
    }
    if (!benchstartgame()) return 2;
    if (screen->format->BytesPerPixel != 2) {
        fprintf(stderr, "hudshots: needs the game's 16-bit screen\n");
        return 2;
    }
    soundon = false;
    showfps = true;
    numplayers = 4;
    numcpus = 4;
    currentmode = gamemodes[4];
    setupmatch(); // score lines for four players

    bool ok = true;
    fprintf(report, "| level |");
    for (const char* g : GROUND_NAMES)
        fprintf(report, " %s: lowest contrast, edge pixels under 4.5:1 |", g);
    fprintf(report, "\n|---|---|---|---|---|\n");
    for (const std::string& m : maps) {
        map.loadmap(m.c_str());
        map.predraw(spr_background, spr_levelbg);
        std::string name = m.substr(m.find_last_of('/') + 1);
        name = name.substr(0, name.find('.'));
        CGround grounds[GROUND_KINDS];
        measure(0, (std::string(argv[1]) + "/" + name + ".bmp").c_str(), grounds);
        measure(HUD_STRIP, (std::string(argv[1]) + "/" + name + "-bounce.bmp").c_str(), grounds);
        // With the markers on: a swatch and a computer mark on every line, and the target
        // of a mode that has one in the top line.
        CMode* kept = currentmode;
        currentmode = gamemodes[0];
        showmarkers = true;
        measure(0, (std::string(argv[1]) + "/" + name + "-markers.bmp").c_str(), grounds);
        measure(HUD_STRIP, (std::string(argv[1]) + "/" + name + "-markers-bounce.bmp").c_str(),
                grounds);
        showmarkers = false;
        currentmode = kept;
        fprintf(report, "| %s |", name.c_str());
        for (const CGround& g : grounds) {
            if (!g.edges) {
                fprintf(report, " - |");
                continue;
            }
            fprintf(report, " %.2f:1, %.1f%% |", g.lowest, 100.0 * g.under / g.edges);
            ok = ok && g.lowest >= HUD_MIN_CONTRAST;
        }
        fprintf(report, "\n");
    }
    cleanupmatch();

    CGround results;
    const bool decided = measureresults((std::string(argv[1]) + "/results.bmp").c_str(), results);
    fprintf(report,
            "\n| results screen | lowest contrast | edge pixels under 4.5:1 |\n|---|---|---|\n");
    fprintf(report, "| after a frag match of four%s | %.2f:1 | %.1f%% |\n",
            decided ? "" : " (undecided)", results.lowest,
            results.edges ? 100.0 * results.under / results.edges : 0.0);
    ok = ok && results.edges > 0 && results.lowest >= HUD_MIN_CONTRAST;
    benchstopgame();
    fclose(report);
    return ok ? 0 : 1;
}

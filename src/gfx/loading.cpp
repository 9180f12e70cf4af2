#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "level/maplist.h"
#include "platform/quitsignal.h"

#include <cstdio>
#include <cstring>

char lastloadingline[LOADING_LINESIZE]; // what showloadingline showed last

#define LOADING_KEYPOLL 10 // milliseconds between looks at an empty event queue

void showloadingline(const char* text) {
    snprintf(lastloadingline, sizeof lastloadingline, "%s", text ? text : "");
    if (!font0.data) {
        // No font to draw with: the caption is the one place left to say why we wait.
        // A title bar shows one line, so the text ends at its first line break.
        char caption[LOADING_LINESIZE];
        snprintf(caption, sizeof caption, "%.*s", static_cast<int>(strcspn(lastloadingline, "\n")),
                 lastloadingline);
        SDL_WM_SetCaption(caption, caption);
        return;
    }
    if (!screen) return;
    Uint16 strip = static_cast<Uint16>(font0.height()); // pixels
    SDL_Rect r = {0, 0, SCREEN_WIDTH, strip};
    SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, 208, 216, 248));
    font0.draw(0, 0, lastloadingline);
    SDL_UpdateRect(screen, 0, 0, SCREEN_WIDTH, strip);
}

bool waitforkey() {
    while (!quitsignal) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_JOYBUTTONDOWN) return true;
            if (event.type == SDL_QUIT) return false;
        }
        SDL_Delay(LOADING_KEYPOLL);
    }
    return false;
}

// Names a loaded file in the loading line, or formats the failure with its path.
static bool reportload(bool ok, const char* failure, const char* path) {
    if (ok) {
        showloadingline(path);
        return true;
    }
    char text[LOADING_LINESIZE];
    snprintf(text, sizeof text, "%s %s", failure, path);
    showloadingline(text);
    return false;
}

bool loadcolorykeysprite(CSprite& sprite, const char* path) {
    return reportload(sprite.loadcolorkeyed(path, 255, 0, 255), "error loading colorykeysprite",
                      path);
}

bool loadsprite(CSprite& sprite, const char* path) {
    return reportload(sprite.load(path), "error loading sprite", path);
}

bool loadsound(FSOUND_SAMPLE*& out, const char* path) {
    out = FSOUND_Sample_Load(FSOUND_FREE, path, 0, 0, 0);
    return reportload(out != nullptr, "error loading sound", path);
}

// The pose files of one slot's directory, in pose order.
static const char* const POSE_FILES[] = {
    "p_standing_r.bmp", "p_standing_l.bmp", "p_running_r.bmp",  "p_running_l.bmp",
    "p_jumping_r.bmp",  "p_jumping_l.bmp",  "p_stopping_r.bmp", "p_stopping_l.bmp",
    "p_deadflying.bmp", "p_dead.bmp",
};
static_assert(sizeof POSE_FILES / sizeof POSE_FILES[0] == POSE_COUNT, "one file per pose");

struct CSoundFile {
    const char* path;
    FSOUND_SAMPLE** out;
};

// Every sound in loading order: the streaks first, then the single effects.
static const CSoundFile SOUND_FILES[] = {
    {"sfx/doublekill.mp3", &killstreaks[0].sound},
    {"sfx/multikill.mp3", &killstreaks[1].sound},
    {"sfx/killingspree.mp3", &killstreaks[2].sound},
    {"sfx/ultrakill.mp3", &killstreaks[3].sound},
    {"sfx/rampage.mp3", &killstreaks[4].sound},
    {"sfx/monsterkill.mp3", &killstreaks[5].sound},
    {"sfx/dominating.mp3", &killstreaks[6].sound},
    {"sfx/godlike.mp3", &killstreaks[7].sound},
    {"sfx/unstoppable.mp3", &killstreaks[8].sound},
    {"sfx/perfect.mp3", &sfx_perfect},
    {"sfx/mip.mp3", &sfx_mip},
    {"sfx/jump.mp3", &sfx_jump},
    {"sfx/excellent.mp3", &sfx_excellent},
    {"sfx/prepare.mp3", &sfx_prepare},
};

struct CCreditLine {
    int line; // in font0 lines below the top of the credits
    const char* text;
};

// The credits of the title splash; the lines not listed stay empty.
static const CCreditLine CREDITS[] = {
    {0, BOPFRAY_TITLE},
    {1, "bopfray - a couch arena game"},
    {3, "graphics: made by the game's own data tools"},
    {4, "sounds: synthesized by the game's own data tools"},
    {5, "idea: a classic jump-on-heads arena game"},
    {7, "code:"},
    {8, "  the Bopfray developers"},
    {9, "  game modes: the Bopfray developers"},
    {11, "thanks to all who supported me and to you for playing."},
    {13, "have a lot of fun!"},
};

#define SPLASH_LOGO_Y 30     // pixels from the top
#define SPLASH_CREDITS_X 130 // pixels from the left
#define SPLASH_CREDITS_Y 180 // pixels from the top to credit line 0

static void drawsplash(CSprite& splash) {
    splash.draw(0, 0);
    spr_logo.draw(SCREEN_WIDTH / 2 - spr_logo.surface->w / 2, SPLASH_LOGO_Y);
    int h = font0.height();
    for (const CCreditLine& credit : CREDITS)
        font0.draw(SPLASH_CREDITS_X, SPLASH_CREDITS_Y + credit.line * h, credit.text);
    SDL_Flip(screen);
}

// Every file loader of the loading screen, up to the first failure.
static bool loadfiles(CSprite& splash) {
    // The sounds decode in the background while the pictures load; each is still
    // taken, shown and checked at its own place below.
    const char* soundpaths[sizeof SOUND_FILES / sizeof SOUND_FILES[0]];
    for (size_t i = 0; i < sizeof SOUND_FILES / sizeof SOUND_FILES[0]; ++i)
        soundpaths[i] = SOUND_FILES[i].path;
    FSOUND_Sample_Prefetch(soundpaths, static_cast<int>(sizeof soundpaths / sizeof soundpaths[0]));
    bool fontsok = font0.load("gfx/fonts/font0.bmp");
    fontsok = font1.load("gfx/fonts/font1.bmp") && fontsok;
    fontsok = font2.load("gfx/fonts/font2.bmp") && fontsok;
    if (!fontsok) {
        showloadingline("ERROR: error loading the fonts!\n");
        return false;
    }
    if (!loadcolorykeysprite(spr_logo, "gfx/menu_bfy.bmp")) return false;
    if (!loadsprite(splash, "gfx/splash.bmp")) return false;
    drawsplash(splash);

    for (int set = 0; set < PLAYER_SLOTS; set++) {
        for (int pose = 0; pose < POSE_COUNT; pose++) {
            char path[64]; // "gfx/m4/p_deadflying.bmp" is the longest
            snprintf(path, sizeof path, "gfx/m%d/%s", set + 1, POSE_FILES[pose]);
            if (!loadcolorykeysprite(spr_player[set * POSE_COUNT + pose], path)) return false;
        }
    }
    if (!loadcolorykeysprite(spr_cloud[0], "gfx/cloud1.bmp")) return false;
    if (!loadcolorykeysprite(spr_cloud[1], "gfx/cloud2.bmp")) return false;
    if (!loadcolorykeysprite(spr_chicken, "gfx/chicken.bmp")) return false;
    for (const CSoundFile& sound : SOUND_FILES)
        if (!loadsound(*sound.out, sound.path)) return false;
    if (!loadsprite(spr_background, "gfx/bg.bmp")) return false;
    if (!loadsprite(spr_levelbg, "gfx/bg.bmp")) return false;
    if (!loadcolorykeysprite(spr_emptyslot, "gfx/menu_bopfray.bmp")) return false;
    if (!loadcolorykeysprite(spr_cpuslot, "gfx/menu_cpu.bmp")) return false;
    return true;
}

bool loadresources() {
    CSprite splash; // the title picture, only needed while loading
    if (!loadfiles(splash)) {
        waitforkey();
        splash.free();
        return false;
    }

    // The level part reports its own failures; loading goes on whatever it gives.
    showloadingline("loading tileset gfx/tileset.bmp & maps/tileset.tls - does it work?");
    map.loadtileset("maps/tileset.tls", "gfx/tileset.bmp");
    if (maplist.current) {
        showloadingline(maplist.current->filename);
        map.loadmap(maplist.current->filename);
    }
    map.predraw(spr_background, spr_levelbg);

    showloadingline("done - press any key to continue");
    if (!waitforkey()) gamestate = GS_QUIT; // the window was closed: no menu follows
    splash.free();
    return true;
}

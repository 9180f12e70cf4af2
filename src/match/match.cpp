#include "match/match.h"

#include "effects/cloud.h"
#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/framepace.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "player/contact.h"
#include "player/player.h"
#include "shell/cmdline.h"
#include "shell/settings.h"

#include <cstdlib>

int startplayercount = 0;  // set by setupmatch
bool gameover = false;     // set by the game mode, cleared by setupmatch
Uint16 yoffset = 0;        // advanced by the bounce step each frame
bool bouncing = false;     // set by startbounce, cleared when the bounce lands
float bouncespeed = 0.0f;  // renewed by startbounce, slowed each frame
float bounceheight = 0.0f; // follows bouncespeed
float realfps = 0.0f;      // written after each frame's wait
float flipfps = 0.0f;      // written after each frame's flip

// A stomp no longer lifts the playfield once it is this far down (pixels).
static const Uint16 BOUNCE_CEILING = 220;

// The keys and images of the four player slots, in slot order.
struct CSlot {
    int32_t keyleft, keyright, keyjump;
};
static const CSlot SLOTS[PLAYER_SLOTS] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP},
    {SDLK_a, SDLK_d, SDLK_w},
    {SDLK_h, SDLK_k, SDLK_u},
    {SDLK_KP1, SDLK_KP3, SDLK_KP5},
};

// Frames per second of a frame that lasted elapsed milliseconds; a frame that ended
// within the millisecond it began counts as 1 ms.
static float framerate(Uint32 elapsed) {
    return static_cast<float>(1000u / (elapsed ? elapsed : 1u));
}

static void addcloud() {
    int kind = rand() % 2;
    int v = kind == 0 ? rand() % 60 - 30 : rand() % 40 - 20;
    int speed = v / 10;
    if (speed == 0) speed = 1;
    int y = rand() % 100;
    int x = rand() % 640;
    eyecandy.add(new CEyecandyCloud(&spr_cloud[kind], static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(speed)));
}

void setupmatch() {
    realfps = 0.0f;
    flipfps = 0.0f;
    for (int slot = 0; slot < PLAYER_SLOTS && players.count < PLAYER_SLOTS; slot++) {
        if (numplayers < slot + 1) continue;
        const CSlot& s = SLOTS[slot];
        bool cpu = numcpus >= PLAYER_SLOTS - slot;
        players.list[players.count] = new CPlayer(
            s.keyleft, s.keyright, s.keyjump, &spr_player[slot * POSE_COUNT], &scores[slot], cpu);
        players.count++;
    }
    startplayercount = players.count;
    currentmode->init();
    gameover = false;
    for (int i = 0; i < 4; i++)
        addcloud();
    yoffset = 0;
    bounceheight = 0.0f;
    bouncespeed = 0.0f;
    bouncing = false;
    topscore = 1;
}

void cleanupmatch() {
    for (int i = 0; i < players.count; i++) {
        delete players.list[i];
        players.list[i] = nullptr;
    }
    players.count = 0;
    eyecandy.clear();
}

void startbounce() {
    if (yoffset < BOUNCE_CEILING) {
        bouncing = true;
        bouncespeed = 10.0f;
    }
}

// ESC, F1 and the window's close button. False when the match was left.
static bool matchevents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            cleanupmatch();
            gamestate = GS_MENU;
            return false;
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) showfps = !showfps;
        if (event.type == SDL_QUIT) {
            cleanupmatch();
            gamestate = GS_QUIT;
            return false;
        }
    }
    return true;
}

// The mouse buttons stand in for the keypad keys of slot 4: left runs left, right
// runs right, both together jump (and keep whatever run was held).
void mousetokeypad(Uint8 buttons) {
    bool left = buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
    bool right = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
    if (left && right) {
        keystates[SDLK_KP5] = 1;
        return;
    }
    keystates[SDLK_KP5] = 0;
    keystates[SDLK_KP1] = left ? 1 : 0;
    keystates[SDLK_KP3] = right ? 1 : 0;
}

static void advancebounce() {
    if (!bouncing) return;
    bouncespeed -= 2.0f;
    bounceheight += bouncespeed;
    yoffset = static_cast<Uint16>(static_cast<int>(bounceheight));
    if (bounceheight < 0.0f) {
        bounceheight = 0.0f;
        yoffset = 0;
        bouncespeed = 0.0f;
        bouncing = false;
    }
}

void moveplayers() {
    for (int i = 0; i < players.count; i++)
        players.list[i]->move();
}

void settleframe() {
    // A stomp can take players out of the list: the count and entries are read afresh.
    for (int i = 0; i < players.count; i++)
        for (int j = i + 1; j < players.count; j++)
            if (playersoverlap(players.list[i], players.list[j]))
                collideplayers(players.list[i], players.list[j]);
    advancebounce();
    eyecandy.updateall();
    currentmode->update();
}

void matchupdate() {
    moveplayers();
    settleframe();
}

void matchdraw(Uint32 t0) {
    if (bouncing) {
        SDL_Rect strip = {0, 0, SCREEN_WIDTH, yoffset};
        SDL_FillRect(screen, &strip, 0);
    }
    spr_levelbg.draw(0, yoffset);
    for (int i = 0; i < players.count; i++)
        players.list[i]->draw();
    eyecandy.drawall();
    currentmode->draw();
    drawscoreboard(t0, realfps, flipfps);
}

bool matchframe(Uint32 t0) {
    if (!matchevents()) return false;
    if (mousecontrol) mousetokeypad(SDL_GetMouseState(nullptr, nullptr));
    matchupdate();
    matchdraw(t0);
    SDL_Flip(screen);
    flipfps = framerate(SDL_GetTicks() - t0);
    return true;
}

Uint32 waitframeend(Uint32 t0, Uint32 (*clock)()) {
    Uint32 now = clock();
    while (now - t0 < FRAME_MS)
        now = clock();
    return now;
}

void runmatch() {
    setupmatch();
    // Both waits end at the same reading; the sleeping one leaves the core idle meanwhile.
    CFramePacer pacer(SYSTEM_PACECLOCKS);
    for (;;) {
        Uint32 t0 = SDL_GetTicks();
        if (!matchframe(t0)) return;
        Uint32 end = commandline.busywait ? waitframeend(t0, SDL_GetTicks) : pacer.wait(t0);
        realfps = framerate(end - t0);
    }
}

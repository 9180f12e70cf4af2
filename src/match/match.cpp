#include "match/match.h"

#include "core/keybindings.h"
#include "core/rng.h"
#include "core/settings.h"
#include "effects/cloud.h"
#include "effects/eyecandy.h"
#include "gfx/present.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/controls.h"
#include "match/matchstate.h"
#include "match/matchstats.h"
#include "match/pause.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "player/contact.h"
#include "player/gamepad.h"
#include "player/player.h"

float realfps = 0.0f; // written after each frame's wait
float flipfps = 0.0f; // written after each frame's flip

static_assert(KEYBIND_SLOTS == PLAYER_SLOTS, "every player slot has its keys");

float framerate(Uint32 elapsed) {
    return static_cast<float>(1000u / (elapsed ? elapsed : 1u));
}

// The clouds of a match: their number, and for each kind the span of its drift in tenths of
// a pixel per frame, centred on 0. The drift is whole pixels: -3 to 2 for kind 0 and -2 to 1
// for kind 1, where 0 drifts right by 1. Their tops lie in the first CLOUD_BAND rows.
static const int CLOUD_COUNT = 4;
static const int CLOUD_SPAN[CLOUD_KINDS] = {60, 40};
static const int CLOUD_TENTHS = 10;
static const int CLOUD_BAND = 100; // pixels

static void addcloud() {
    int kind = randomnumber() % CLOUD_KINDS;
    int v = randomnumber() % CLOUD_SPAN[kind] - CLOUD_SPAN[kind] / 2;
    int speed = v / CLOUD_TENTHS;
    if (speed == 0) speed = 1;
    int y = randomnumber() % CLOUD_BAND;
    int x = randomnumber() % SCREEN_WIDTH;
    eyecandy.add(new CEyecandyCloud(&spr_cloud[kind], static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(speed)));
}

void setupmatch() {
    resetmatch();
    for (int slot = 0; slot < PLAYER_SLOTS && players.count < PLAYER_SLOTS; slot++) {
        if (numplayers < slot + 1) continue;
        const int32_t* keys = keybindings[slot];
        bool cpu = numcpus >= PLAYER_SLOTS - slot;
        CPlayer* p = new CPlayer(keys[ACTION_LEFT], keys[ACTION_RIGHT], keys[ACTION_JUMP],
                                 &spr_player[slot * POSE_COUNT], &scores[slot], cpu);
        // The computer drives the last slots, so pad k goes to the k-th human slot.
        p->padindex = cpu ? -1 : slot;
        p->slotnumber = slot + 1;
        players.list[players.count] = p;
        players.count++;
    }
    startplayercount = players.count;
    currentmode->init();
    startstats();
    for (int i = 0; i < CLOUD_COUNT; i++)
        addcloud();
}

void cleanupmatch() {
    clearplayers();
    eyecandy.clear();
}

void resetmatch() {
    resetmatchparts();
    // What the screen shows of a match, not part of it.
    realfps = 0.0f;
    flipfps = 0.0f;
    paused = false;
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
    countstatsframe();
}

void simulateframe(CFrameControls controls) {
    framecontrols = &controls;
    moveplayers();
    settleframe();
    framecontrols = nullptr;
}

void matchupdate() {
    simulateframe(countcontrols(readcontrols()));
}

// The picture of a frame; choose advances the players' images as the frame is drawn.
static void drawmatch(Uint32 t0, bool choose) {
    if (bouncing) {
        SDL_Rect strip = {0, 0, SCREEN_WIDTH, yoffset};
        SDL_FillRect(screen, &strip, 0);
    }
    spr_levelbg.draw(0, yoffset);
    for (int i = 0; i < players.count; i++) {
        if (choose)
            players.list[i]->draw();
        else
            players.list[i]->drawpose();
    }
    eyecandy.drawall();
    currentmode->draw();
    drawscoreboard(t0, realfps, flipfps);
}

void matchdraw(Uint32 t0) {
    drawmatch(t0, true);
}

void drawmatchstate(Uint32 t0) {
    drawmatch(t0, false);
}

Uint32 waitframeend(Uint32 t0, Uint32 (*clock)()) {
    Uint32 now = clock();
    while (now - t0 < FRAME_MS)
        now = clock();
    return now;
}

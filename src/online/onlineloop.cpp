// The online match loop: the host's start, the frames played with their drawing, and
// the line that ended the match shown over its last frame.
#include "online/onlineloop.h"

#include "online/onlinematch.h"

#include "core/rng.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/present.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "match/matchstats.h"
#include "online/lobbyview.h"
#include "online/onlinedesync.h"
#include "online/onlinelines.h"
#include "online/onlinesettings.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "player/player.h"
#include "results/resultsscreen.h"

#include <cstdio>
#include <cstring>

// How long the host's start waits for every joiner to take the terms, milliseconds.
static const Uint32 ONLINE_STARTMS = 5000;
// Frames a machine told of the host's results plays on at most until its own match is
// decided on a confirmed frame too (the host's last controls are on their way): then
// its results are the host's.
static const int ONLINE_RESULTSCATCHUP = 120;
// How long the line that ended a match stays over its last frame, and a line written
// during the match over the frames after it, milliseconds.
static const Uint32 ONLINE_ENDSHOWMS = 2500;

// The slots of this match that people play: the computer's are never sent keys.
static CFrameControls humanslots() {
    CFrameControls mask = 0;
    for (int slot = 0; slot < numplayers && slot < PLAYER_SLOTS; slot++)
        if (numcpus < PLAYER_SLOTS - slot)
            mask = static_cast<CFrameControls>(mask | CONTROL_ALL << (CONTROL_BITS * slot));
    return mask;
}

// The host's start: sends the terms and waits (the menu's last picture stays on the
// screen) until every machine has taken them. False when the match did not begin;
// gamestate is then set and the menu shows why.
static bool beginashost() {
    COnlineTerms terms;
    char error[DEMO_ERRORSIZE];
    if (!makeonlineterms(&terms, error, sizeof error)) {
        online->leave();
        finishsession(error);
        gamestate = GS_MENU;
        return false;
    }
    if (!online->start(terms)) {
        logline();
        snprintf(lastline, sizeof lastline, "%s", online->line());
        gamestate = GS_MENU; // still hosting: the joiners stay
        return false;
    }
    // Every joiner answers; one that refuses leaves and the rest are asked again. When
    // nobody is left the host is still hosting, with the refusal on its line.
    const Uint32 begun = SDL_GetTicks();
    bool quit = false;
    while (online->state() == ONLINE_WAITING && online->machines() > 1 &&
           SDL_GetTicks() - begun < ONLINE_STARTMS && !quit) {
        online->service(5);
        logline();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        if (quitsignal) quit = true;
    }
    logline();
    lognewmachines();
    if (online->state() == ONLINE_WAITING && online->machines() <= 1 && !quit) {
        gamestate = GS_MENU;
        return false;
    }
    // A close wins over a start that the last answer completed in the same look.
    if (online->state() != ONLINE_PLAYING || quit) {
        if (online->state() != ONLINE_ENDED) online->leave();
        finishsession(quit ? "left the online game" : "the joiners did not take the start");
        gamestate = quit ? GS_QUIT : GS_MENU;
        return false;
    }
    return true;
}

// The line broken for the screen: its first part into first, the rest (maybe nothing)
// into rest.
static void breakonlineline(const char* line, char* first, char* rest) {
    const int margin = 8; // pixels kept free at each side
    const int room = SCREEN_WIDTH - 2 * margin;
    snprintf(first, ONLINE_LINESIZE, "%s", line);
    const char* second = "";
    // The last space that leaves a first part narrow enough.
    for (char* space = strrchr(first, ' '); font2.width(first) > room && space;
         space = strrchr(first, ' ')) {
        *space = '\0';
        second = line + (space - first) + 1;
    }
    snprintf(rest, ONLINE_LINESIZE, "%s", second);
}

int onlinelinetop(const char* line, int bottom) {
    if (!line[0]) return bottom;
    char first[ONLINE_LINESIZE], rest[ONLINE_LINESIZE];
    breakonlineline(line, first, rest);
    return bottom - (rest[0] ? 2 : 1) * font2.height();
}

void drawonlineline(const char* line, int bottom) {
    char first[ONLINE_LINESIZE], rest[ONLINE_LINESIZE];
    breakonlineline(line, first, rest);
    int y = bottom - (rest[0] ? 2 : 1) * font2.height();
    for (const char* part : {static_cast<const char*>(first), static_cast<const char*>(rest)}) {
        if (!part[0]) continue;
        const int width = font2.width(part);
        font2.draw(width < SCREEN_WIDTH ? (SCREEN_WIDTH - width) / 2 : 0, y, part);
        y += font2.height();
    }
}

// Keeps the last frame on the screen with the line that ended the match across it,
// until the time is up or a key is pressed.
static void showendline(const char* line) {
    const Uint32 begun = SDL_GetTicks();
    drawmatchstate(begun);
    drawonlineline(line, SCREEN_HEIGHT / 2 + font2.height());
    showscreen(screen);
    while (SDL_GetTicks() - begun < ONLINE_ENDSHOWMS && !quitsignal) {
        SDL_Event event;
        bool done = false;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) gamestate = GS_QUIT;
            if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) done = true;
        }
        if (done) break;
        SDL_Delay(FRAME_MS);
    }
}

// The frames of an online match: the session's rollback core simulates them from this
// machine's controls of its own slots and the others' as they arrive. A match played
// across machines cannot pause. A line the session writes during the match (a machine
// dropped) shows over the frames for a while; while the match waits for a machine not
// heard from, whom and how long shows over them, and the log says when it began and
// how long it lasted.
class COnlineFrames : public CFrameSource {
  public:
    explicit COnlineFrames(CFrameControls mine) : mine(mine) {
        snprintf(shown, sizeof shown, "%s", online->line());
    }
    bool pauses() const override { return false; }
    // The host's Return opens the results for every machine once the match is decided
    // on a confirmed frame; a joiner's loop ends when they have opened.
    bool offersresults() const override { return online->hosting() && online->decided(); }
    bool step() override {
        online->step(readcontrols(&mine));
        logline();
        uint32_t ms = 0;
        const int peer = online->waitingfor(&ms);
        if (peer != waited && waited >= 0)
            printf("online: waited %.1f s for %s\n", waitedms / 1000.0,
                   online->machinename(waited));
        if (peer != waited && peer >= 0)
            printf("online: waiting for %s\n", online->machinename(peer));
        waited = peer;
        waitedms = ms;
        if (online->resultsopened() && (online->decided() || ++catchup > ONLINE_RESULTSCATCHUP))
            return false;
        return online->state() != ONLINE_ENDED;
    }
    void draw(Uint32 t0) override {
        drawmatchstate(t0);
        if (machinesviewshown()) drawmachinesview(online->roster(), online->me());
        if (strcmp(shown, online->line()) != 0) {
            snprintf(shown, sizeof shown, "%s", online->line());
            shownsince = t0;
            showing = shown[0] != '\0';
        }
        if (showing && t0 - shownsince < ONLINE_ENDSHOWMS)
            drawonlineline(shown, SCREEN_HEIGHT / 2 + font2.height());
        if (!mine) drawonlineline("watching", SCREEN_HEIGHT - font2.height());
        if (online->decided()) drawresultshint();
        if (waited >= 0) {
            // Whole seconds, rounded, so the count starts at 1 when the line appears.
            char text[ONLINE_LINESIZE];
            snprintf(text, sizeof text, "waiting for %s - %u s", online->machinename(waited),
                     static_cast<unsigned>((waitedms + 500) / 1000));
            drawonlineline(text, SCREEN_HEIGHT / 2 - font2.height());
        }
    }

  private:
    CFrameControls mine;         // the slots this machine plays
    char shown[ONLINE_LINESIZE]; // the session's line last seen
    Uint32 shownsince = 0;       // when it changed, milliseconds
    bool showing = false;        // it changed during the match and is not empty
    int waited = -1;             // the machine the match waits for, -1 for none
    uint32_t waitedms = 0;       // and how long it has waited, milliseconds
    int catchup = 0;             // frames played since the host's results opened
};

// The results of an online match show each human slot under the name of the machine
// that plays it; the computer's slots keep their own.
static void nameslots(bool machines) {
    const COnlineTerms& terms = online->terms();
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        const char* name = nullptr;
        for (int p = 0; machines && p < terms.peers && p < PACKET_PEERS; p++)
            if (slotcontrols(terms.owned[p], slot) && !matchstats.cpu[slot])
                name = online->machinename(p);
        setslotname(slot, name);
    }
}

// Every frame of the host's results: the joiners are answered; nothing ends the wait.
static int hostresultsidle() {
    online->service(0);
    logline();
    return -1;
}

// Every frame of a joiner's results: the host's start of the next match ends the wait
// (it has begun here), as does the end of the session.
static int joinerresultsidle() {
    online->service(0);
    logline();
    if (online->state() == ONLINE_ENDED) return RESULTS_MENU;
    if (online->state() == ONLINE_PLAYING && !online->resultsopened()) return RESULTS_REMATCH;
    return -1;
}

// The results screen of an online match, the host's choice deciding for every machine:
// its Return plays again with the same machines, its Esc ends the match for all. A
// joiner waits for it; its own Esc leaves the online game. Sets gamestate.
static void runonlineresults() {
    const bool host = online->hosting();
    if (host) online->openresults();
    printf("online: the results open\n");
    nameslots(true);
    CResultsWait wait;
    char waiting[ONLINE_LINESIZE];
    if (!host) {
        snprintf(waiting, sizeof waiting, "waiting for %s (the host)   Esc: leave",
                 online->machinename(0));
        wait.choice = waiting;
        wait.rematch = false;
    }
    wait.idle = host ? hostresultsidle : joinerresultsidle;
    const int choice = runresults(wait);
    nameslots(false);
    if (choice == RESULTS_REMATCH && host && online->again()) {
        printf("online: the host plays again\n");
        gamestate = onlinematchdue() ? GS_GAME : GS_MENU;
        return;
    }
    if (choice == RESULTS_REMATCH && !host && online->state() == ONLINE_PLAYING) {
        printf("online: the host plays again\n");
        gamestate = GS_GAME;
        return;
    }
    if (online->state() == ONLINE_ENDED) {
        snprintf(lastline, sizeof lastline, "%s", online->line());
        finishsession(lastline);
    } else {
        online->leave();
        finishsession("left the online game");
    }
    gamestate = choice == RESULTS_QUIT || quitsignal ? GS_QUIT : GS_MENU;
}

void runonlinematch() {
    if (!onlinematchdue()) {
        gamestate = GS_MENU;
        return;
    }
    if (online->hosting() && !beginashost()) return;
    const COnlineTerms& terms = online->terms();
    const CFrameControls mine = online->watching() ? 0 : terms.owned[online->me()] & humanslots();
    printf("online: the match begins, %d machines, this one ", terms.peers);
    if (mine) {
        printf("plays slots");
        for (int slot = 0; slot < PLAYER_SLOTS; slot++)
            if (slotcontrols(mine, slot)) printf(" %d", slot + 1);
        printf("\n");
    } else {
        // A machine dealt no slot plays none: it watches, and is told why.
        printf("watches: %s\n", online->watching() ? online->watchreason() : "every slot is taken");
    }
    opengamepads();
    seedrandom(terms.header.seed);
    setupmatch();
    COnlineFrames frames(mine);
    const int end = playframes(frames);
    const bool results =
        end == FRAMES_RESULTS ||
        (end == FRAMES_ENDED && online->state() != ONLINE_ENDED && online->resultsopened());
    const bool left = end != FRAMES_ENDED && !results;
    const CRollbackStats& stats = online->rollback().stats;
    printf("online: the match ends after %u frames, %u rollbacks, %u stalls\n",
           static_cast<unsigned>(online->rollback().frame()),
           static_cast<unsigned>(stats.rollbacks), static_cast<unsigned>(stats.stalls));
    if (results) {
        runonlineresults();
    } else if (left) {
        online->leave();
        finishsession("left the online game");
    } else {
        snprintf(lastline, sizeof lastline, "%s", online->line());
        showendline(lastline);
        if (online->desyncframe() >= 0) writedesyncdemo();
        finishsession(lastline);
        // A quit signal during the end line ends the game as a close request there does.
        if (gamestate != GS_QUIT) gamestate = quitsignal ? GS_QUIT : GS_MENU;
    }
    cleanupmatch();
}

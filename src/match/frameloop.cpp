/*
 * Plays a match one frame at a time for whatever CFrameSource supplies its controls. playframes
 * notes each frame's start, hands it to playframe, lets the source do its work after the frame and
 * then waits out the remaining time. playframe reads the events first, so a frame in which the
 * match is left is neither simulated nor drawn. Both rates count from that same start: flipfps up
 * to the flip, realfps up to the end of the wait.
 */
#include "match/frameloop.h"

#include "core/bounce.h"
#include "core/commandline.h"
#include "core/settings.h"
#include "gfx/present.h"
#include "gfx/video.h"
#include "match/framepace.h"
#include "match/match.h"
#include "match/pause.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"

bool CFrameSource::step() {
    simulateframe(countcontrols(controls()));
    return true;
}

void CFrameSource::draw(Uint32 t0) {
    matchdraw(t0);
}

int frameevents(bool canpause, bool results) {
    if (quitsignal) return FRAMES_QUIT;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return FRAMES_QUIT;
        if ((event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) ||
            gamepadbackpress(event))
            return FRAMES_MENU;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) showfps = !showfps;
        // While paused, or before the match is decided, these presses go on to pauseevent like
        // other events.
        if (results && gameover && !paused &&
            ((event.type == SDL_KEYDOWN &&
              (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) ||
             (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == GAMEPAD_MENUOK)))
            return FRAMES_RESULTS;
        if (canpause) pauseevent(event);
    }
    return FRAMES_PLAY;
}

int playframe(CFrameSource& source, Uint32 t0) {
    const int events = frameevents(source.pauses(), source.offersresults());
    if (events != FRAMES_PLAY) {
        cleanupmatch();
        gamestate = events == FRAMES_QUIT ? GS_QUIT : GS_MENU;
        return events;
    }
    if (paused) {
        // The last frame stays on the screen; nothing moves and the rates stay as they were.
        drawpaused();
        showscreen(screen);
        return FRAMES_PLAY;
    }
    // Unlike leaving, running out of frames keeps the players and gamestate, so the caller still
    // finds the final state.
    if (!source.step()) return FRAMES_ENDED;
    source.draw(t0);
    showscreen(screen);
    flipfps = framerate(SDL_GetTicks() - t0);
    return FRAMES_PLAY;
}

int playframes(CFrameSource& source) {
    // Both waits end at the same reading; the sleeping one leaves the core idle meanwhile.
    CFramePacer pacer(SYSTEM_PACECLOCKS);
    for (;;) {
        const Uint32 t0 = SDL_GetTicks();
        const int played = playframe(source, t0);
        if (played != FRAMES_PLAY) return played;
        const bool more = source.afterframe();
        if (source.paced()) {
            const Uint32 end =
                commandline.busywait ? waitframeend(t0, SDL_GetTicks) : pacer.wait(t0);
            // framerate divides whole numbers, so a frame of 16 ms reads as 62.
            realfps = framerate(end - t0);
        }
        if (!more) return FRAMES_ENDED;
    }
}

bool matchframe(Uint32 t0) {
    CFrameSource local; // the frame alone, without what follows it in a local match
    return playframe(local, t0) == FRAMES_PLAY;
}

// The one frame loop: what each frame source hands out, and how every way of playing a
// match is paused and left on the events pushed to the dummy video driver.

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demoplay.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "match/pause.h"
#include "modes/timemode.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "player/player.h"
#include "shell/cmdline.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class FrameLoopTest : public CHeadlessMatchTest {
  protected:
    void SetUp() override {
        CHeadlessMatchTest::SetUp();
        usestandinpictures();
        loadfixturefonts();
        currentmode = &timemode;
        numplayers = 4;
        numcpus = 4; // computer players move in every frame that is simulated
        gamestate = GS_GAME;
        flushevents();
        told().clear();
        controlrecorder = [](CFrameControls c) { told().push_back(c); };
    }
    void TearDown() override {
        controlrecorder = nullptr;
        quitsignal = 0;
        paused = false;
        commandline.busywait = false;
        flushevents();
        CHeadlessMatchTest::TearDown();
    }
    static void flushevents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    CModeTime timemode;
    // Every record the frames simulated, in order.
    static std::vector<CFrameControls>& told() {
        static std::vector<CFrameControls> records;
        return records;
    }
};

void pushkey(SDLKey key) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void pushpadbutton(Uint8 button) {
    SDL_Event e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = 0;
    e.jbutton.button = button;
    e.jbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

void pushclose() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void pushfocusloss() {
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = 0;
    e.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&e);
}

// A demo of made-up controls for the four slots, with no checksums of its own.
CDemo madeupdemo(uint32_t frames) {
    CDemo demo = {};
    for (uint32_t f = 0; f < frames; f++)
        demo.frames.push_back(static_cast<CFrameControls>((f * 2654435761u >> 7) & 0x0fff));
    return demo;
}

// A source that plays frames of the match and ends after a number of them.
class CCountedFrames : public CFrameSource {
  public:
    CCountedFrames(int frames, bool pace) : left(frames), pace(pace) {}
    bool paced() const override { return pace; }
    bool afterframe() override { return --left > 0; }

  private:
    int left;
    bool pace;
};

// Another source's frames, ended after a number of them: a way out that does not work
// shows as FRAMES_ENDED instead of a test that never ends.
class CBounded : public CFrameSource {
  public:
    CBounded(CFrameSource& inner, int frames) : inner(inner), left(frames) {}
    bool pauses() const override { return inner.pauses(); }
    bool offersresults() const override { return inner.offersresults(); }
    bool paced() const override { return inner.paced(); }
    bool step() override { return inner.step(); }
    void draw(Uint32 t0) override { inner.draw(t0); }
    bool afterframe() override { return inner.afterframe() && --left > 0; }

  private:
    CFrameSource& inner;
    int left;
};

// A source standing for the online match's: frames go on, but nothing pauses it.
class CUnpausable : public CFrameSource {
  public:
    bool pauses() const override { return false; }
};

TEST_F(FrameLoopTest, ADemoHandsOutItsFramesInOrderThenEnds) {
    const CDemo demo = madeupdemo(25);
    seedrandom(7);
    setupmatch();
    CDemoResult result;
    CDemoFrames frames(demo, false, &result);
    EXPECT_EQ(playframes(frames), FRAMES_ENDED);
    EXPECT_EQ(told(), demo.frames) << "every frame's controls once, in the recorded order";
    EXPECT_EQ(result.frames, 25u);
    EXPECT_EQ(result.checksum, matchchecksum()) << "the checksum after the last frame";
    EXPECT_EQ(result.firstbadblock, 0);
    EXPECT_EQ(gamestate, GS_GAME) << "a demo that ran out was not left";
    EXPECT_GT(players.count, 0) << "its last frame is still there to be held";
    EXPECT_EQ(realfps, 0.0f) << "an unpaced source never waits";
}

TEST_F(FrameLoopTest, ATimedDemoStopsAtItsFirstBlockThatDiffers) {
    CDemo demo = madeupdemo(DEMO_BLOCK_FRAMES + 100);
    demo.blocks.push_back(0); // no match reaches this checksum
    seedrandom(11);
    setupmatch();
    CDemoResult wrong;
    {
        CDemoFrames frames(demo, false, &wrong);
        EXPECT_EQ(playframes(frames), FRAMES_ENDED);
    }
    EXPECT_EQ(wrong.firstbadblock, 1);
    EXPECT_EQ(wrong.frames, static_cast<uint32_t>(DEMO_BLOCK_FRAMES)) << "stopped at the block";

    // With the checksum the match does reach at the block, it plays to the end.
    demo.blocks[0] = wrong.checksum;
    cleanupmatch();
    seedrandom(11);
    setupmatch();
    CDemoResult right;
    CDemoFrames frames(demo, false, &right);
    EXPECT_EQ(playframes(frames), FRAMES_ENDED);
    EXPECT_EQ(right.firstbadblock, 0);
    EXPECT_EQ(right.frames, demo.frames.size());
}

TEST_F(FrameLoopTest, APausedDemoHandsOutNothingUntilItResumes) {
    const CDemo demo = madeupdemo(5);
    setupmatch();
    CDemoResult result;
    CDemoFrames frames(demo, false, &result);
    ASSERT_EQ(playframe(frames, SDL_GetTicks()), FRAMES_PLAY);
    pushkey(SDLK_p);
    for (int f = 0; f < 10; f++)
        ASSERT_EQ(playframe(frames, SDL_GetTicks()), FRAMES_PLAY);
    EXPECT_TRUE(paused);
    EXPECT_EQ(told().size(), 1u) << "paused frames simulate nothing";
    pushkey(SDLK_p);
    ASSERT_EQ(playframe(frames, SDL_GetTicks()), FRAMES_PLAY);
    EXPECT_EQ(told(), std::vector<CFrameControls>(demo.frames.begin(), demo.frames.begin() + 2));
}

// The same ways out of every source, running and paused: ESC and a pad's Back go to the
// menu, a close request and a quit signal end the game, and the match is cleared.
TEST_F(FrameLoopTest, EveryWayOfPlayingIsLeftTheSameWay) {
    const CDemo demo = madeupdemo(100000); // more frames than the test plays
    struct Source {
        const char* what;
        std::function<std::unique_ptr<CFrameSource>(CDemoResult*)> make;
    } sources[] = {
        {"a local match", [](CDemoResult*) { return std::make_unique<CFrameSource>(); }},
        {"a demo played back",
         [&demo](CDemoResult* r) { return std::make_unique<CDemoFrames>(demo, true, r); }},
        {"a timed demo",
         [&demo](CDemoResult* r) { return std::make_unique<CDemoFrames>(demo, false, r); }},
        {"a demo's held last frame", [](CDemoResult*) { return std::make_unique<CHeldFrame>(); }},
        {"an online match (no pause)",
         [](CDemoResult*) { return std::make_unique<CUnpausable>(); }},
    };
    struct Way {
        const char* what;
        std::function<void()> push;
        int end, state;
    } ways[] = {
        {"ESC", [] { pushkey(SDLK_ESCAPE); }, FRAMES_MENU, GS_MENU},
        {"a pad's Back", [] { pushpadbutton(GAMEPAD_BACKBUTTON); }, FRAMES_MENU, GS_MENU},
        {"the window's close", pushclose, FRAMES_QUIT, GS_QUIT},
        {"a quit signal", [] { quitsignal = SIGTERM; }, FRAMES_QUIT, GS_QUIT},
    };
    for (const Source& source : sources) {
        for (const Way& way : ways) {
            for (bool pause : {false, true}) {
                SCOPED_TRACE(std::string(source.what) + ", " + way.what +
                             (pause ? ", after a pause was asked for" : ""));
                setupmatch();
                gamestate = GS_GAME;
                CDemoResult result;
                std::unique_ptr<CFrameSource> s = source.make(&result);
                ASSERT_EQ(playframe(*s, SDL_GetTicks()), FRAMES_PLAY);
                if (pause) {
                    pushfocusloss();
                    ASSERT_EQ(playframe(*s, SDL_GetTicks()), FRAMES_PLAY);
                    EXPECT_EQ(paused, s->pauses());
                }
                way.push();
                // The loop, not a single frame: whatever waits it has, it comes out.
                CBounded bounded(*s, 60);
                EXPECT_EQ(playframes(bounded), way.end);
                EXPECT_EQ(gamestate, way.state);
                EXPECT_EQ(players.count, 0);
                quitsignal = 0;
                paused = false;
            }
        }
    }
}

TEST_F(FrameLoopTest, TheEventsOfAFrame) {
    struct Row {
        const char* what;
        std::function<void()> push;
        bool canpause;
        int result;
        bool pauses, togglesfps;
    } rows[] = {
        {"nothing", [] {}, true, FRAMES_PLAY, false, false},
        {"P pauses", [] { pushkey(SDLK_p); }, true, FRAMES_PLAY, true, false},
        {"P does not pause online", [] { pushkey(SDLK_p); }, false, FRAMES_PLAY, false, false},
        {"a pad's Start pauses", [] { pushpadbutton(GAMEPAD_PAUSEBUTTON); }, true, FRAMES_PLAY,
         true, false},
        {"losing the focus does not pause online", pushfocusloss, false, FRAMES_PLAY, false, false},
        {"F1 shows the rates", [] { pushkey(SDLK_F1); }, true, FRAMES_PLAY, false, true},
        {"F1 shows the rates online", [] { pushkey(SDLK_F1); }, false, FRAMES_PLAY, false, true},
        {"a pad's jump button is no way out", [] { pushpadbutton(0); }, true, FRAMES_PLAY, false,
         false},
        {"a pad's menu back button is no way out", [] { pushpadbutton(GAMEPAD_MENUBACK); }, true,
         FRAMES_PLAY, false, false},
        {"a pad's Back leaves online too", [] { pushpadbutton(GAMEPAD_BACKBUTTON); }, false,
         FRAMES_MENU, false, false},
        {"a close request before ESC wins",
         [] {
             pushclose();
             pushkey(SDLK_ESCAPE);
         },
         true, FRAMES_QUIT, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        paused = false;
        showfps = false;
        row.push();
        EXPECT_EQ(frameevents(row.canpause), row.result);
        EXPECT_EQ(paused, row.pauses);
        EXPECT_EQ(showfps, row.togglesfps);
        flushevents();
    }
}

TEST_F(FrameLoopTest, ACloseAfterTheEscapeThatLeftStaysForTheNextScreen) {
    pushkey(SDLK_ESCAPE);
    pushclose();
    EXPECT_EQ(frameevents(true), FRAMES_MENU);
    SDL_Event e;
    ASSERT_TRUE(SDL_PollEvent(&e)) << "the close request was lost";
    EXPECT_EQ(e.type, SDL_QUIT);
}

TEST_F(FrameLoopTest, PacedFramesLastAFrameEachAsleepOrSpinning) {
    for (bool spin : {false, true}) {
        SCOPED_TRACE(spin ? "--busy-wait" : "asleep");
        commandline.busywait = spin;
        setupmatch();
        CCountedFrames frames(5, true);
        const Uint32 begun = SDL_GetTicks();
        EXPECT_EQ(playframes(frames), FRAMES_ENDED);
        EXPECT_GE(SDL_GetTicks() - begun, 5u * FRAME_MS);
        // The rate of a frame that lasted FRAME_MS or a little more, as a match counts it.
        EXPECT_LE(realfps, framerate(FRAME_MS));
        EXPECT_GE(realfps, framerate(4 * FRAME_MS));
        EXPECT_EQ(told().size(), 5u);
        cleanupmatch();
        told().clear();
        realfps = 0.0f;
    }
    setupmatch();
    CCountedFrames unpaced(5, false);
    EXPECT_EQ(playframes(unpaced), FRAMES_ENDED);
    EXPECT_EQ(realfps, 0.0f) << "an unpaced source never waits";
}

} // namespace

namespace {

// A local match as the shell plays it: it offers the results of a decided match.
class COffersResults : public CFrameSource {
  public:
    bool offersresults() const override { return true; }
};

} // namespace

// Return and a pad's button 0 leave only a decided match, only where the way of playing
// offers its results, and not while it is paused; anywhere else they change nothing.
TEST_F(FrameLoopTest, ReturnLeavesADecidedMatchForItsResults) {
    struct Row {
        const char* what;
        std::function<void()> push;
        bool decided, offers, pausedbefore;
        int result;
    } rows[] = {
        {"Return after the result", [] { pushkey(SDLK_RETURN); }, true, true, false,
         FRAMES_RESULTS},
        {"the keypad's Enter after the result", [] { pushkey(SDLK_KP_ENTER); }, true, true, false,
         FRAMES_RESULTS},
        {"a pad's button 0 after the result", [] { pushpadbutton(GAMEPAD_MENUOK); }, true, true,
         false, FRAMES_RESULTS},
        {"Return before the result", [] { pushkey(SDLK_RETURN); }, false, true, false, FRAMES_PLAY},
        {"a pad's button 0 before the result: a jump", [] { pushpadbutton(GAMEPAD_MENUOK); }, false,
         true, false, FRAMES_PLAY},
        {"Return in a demo or online", [] { pushkey(SDLK_RETURN); }, true, false, false,
         FRAMES_PLAY},
        {"Return while paused", [] { pushkey(SDLK_RETURN); }, true, true, true, FRAMES_PLAY},
        {"ESC after the result still leaves for the menu", [] { pushkey(SDLK_ESCAPE); }, true, true,
         false, FRAMES_MENU},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setupmatch();
        gamestate = GS_GAME;
        gameover = row.decided;
        paused = row.pausedbefore;
        row.push();
        EXPECT_EQ(frameevents(true, row.offers), row.result);
        flushevents();
        cleanupmatch();
        paused = false;
    }
    // Leaving for the results ends the match as leaving for the menu does; the shell then
    // shows them and sets where the game goes.
    setupmatch();
    gamestate = GS_GAME;
    gameover = true;
    COffersResults local;
    ASSERT_EQ(playframe(local, SDL_GetTicks()), FRAMES_PLAY);
    pushkey(SDLK_RETURN);
    CBounded bounded(local, 60);
    EXPECT_EQ(playframes(bounded), FRAMES_RESULTS);
    EXPECT_EQ(gamestate, GS_MENU);
    EXPECT_EQ(players.count, 0);
}

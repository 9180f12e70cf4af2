#pragma once
// Playing a demo back: in the window at the match's pace with sound (--play), or as
// fast as the frames can be made, silently, to time them (--timedemo).

#include "demo/demo.h"
#include "match/frameloop.h"

struct CMapListEntry;

// The entry of the level ring with that path, or null.
CMapListEntry* findlevel(const char* filename);
// Makes the level the selected one, loaded and drawn, as the menu's level line does.
void uselevel(CMapListEntry* level);

// Puts the game into a demo's settings and level and seeds the generator; false with
// the refusal line, naming the demo path, in error when this game cannot replay it.
bool applydemo(const CMatchSettings& settings, const char* path, char* error, size_t errorsize);

// What a played-back match reached.
struct CDemoResult {
    uint32_t frames = 0;   // frames played
    bool left = false;     // ESC or a close request ended it early
    uint64_t checksum = 0; // after the last frame played
    int firstbadblock =
        0; // the first DEMO_BLOCK_FRAMES block whose checksum differs, 1-based; 0 for none
    double seconds = 0.0; // wall-clock time of the frames
};

// A demo's frames handed out in order as a frame source: after each simulated frame
// the checksums due are taken into result, and the source ends after the last frame,
// or, unpaced, at the first block whose checksum differs.
class CDemoFrames : public CFrameSource {
  public:
    CDemoFrames(const CDemo& demo, bool paced, CDemoResult* result);
    bool paced() const override { return pace; }
    CFrameControls controls() override;
    bool step() override;
    bool afterframe() override;

  private:
    void checkframe();

    const CDemo& demo;
    bool pace;
    CDemoResult* result;
    uint32_t handedout = 0; // frames whose controls were handed out
};

// The last frame of a played demo, standing on the screen until the match is left as any
// match is: nothing moves, and the picture is drawn again so that a pause can lift.
class CHeldFrame : public CFrameSource {
  public:
    bool step() override;
    void draw(Uint32 t0) override;
};

// Plays an applied demo from setupmatch to its last frame. paced waits out each frame
// as a match does; otherwise frames follow each other at once, and the replay stops at
// the first block whose checksum differs.
CDemoResult replaydemo(const CDemo& demo, bool paced);

// Before any thread starts (see FSOUND_Preload): a timed demo picks the dummy video and
// sound drivers, unless others are set.
void quiettimedemo();
// After the video has started: queues the key press the loading screen waits for.
void answerloadingwait();

// --play and --timedemo from start-up, after loading: plays the file and returns the
// exit status: 0 when it was replayed exactly, 1 when it was refused or differed.
int playdemofile(const char* path, bool timed);

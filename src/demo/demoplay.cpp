/*
 * Puts the game into a recorded demo's state, feeds the recorded controls to the frame loop and
 * compares match checksums with those stored in the demo. playdemofile runs loaddemo, applydemo
 * and replaydemo in that order, because the replay relies on the level, settings and seed applied
 * before it. replaydemo hands a CDemoFrames to playframes; the two share one CDemoResult, which
 * decides the report and exit status.
 */
#include "demo/demoplay.h"

#include "player/steermemory.h"

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demorecord.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "modes/mode.h"
#include "platform/quitsignal.h"
#include "player/player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CMapListEntry* findlevel(const char* filename) {
    CMapListEntry* level = maplist.root;
    while (level && strcmp(level->filename, filename) != 0) {
        level = level->next;
        // The list is a ring, so coming back to the root means no entry matched; without this test
        // an unknown name would loop forever.
        if (level == maplist.root) level = nullptr;
    }
    return level;
}

void uselevel(CMapListEntry* level) {
    if (maplist.current == level) return;
    maplist.current = level;
    map.loadmap(level->filename);
    map.predraw(spr_background, spr_levelbg);
}

// A refusal over the level leaves the selection alone. One over tile types comes after uselevel,
// so the demo's level stays selected, but settings and seed are still untouched.
bool applydemo(const CMatchSettings& settings, const char* path, char* error, size_t errorsize) {
    CMapListEntry* level = findlevel(settings.levelname);
    if (!level) {
        snprintf(error, errorsize, "demo %s was recorded on level %s, which is not here", path,
                 settings.levelname);
        return false;
    }
    uint64_t hash = 0;
    // A level file that cannot be hashed is refused with the same message as one whose contents
    // differ.
    if (!hashfile(level->filename, &hash) || hash != settings.levelhash) {
        snprintf(error, errorsize, "demo %s was recorded on level %s with other contents", path,
                 settings.levelname);
        return false;
    }
    uselevel(level);
    if (tiletypehash() != settings.tilesethash) {
        snprintf(error, errorsize, "demo %s was recorded with other tile types", path);
        return false;
    }
    applymatchsettings(settings);
    seedrandom(settings.seed);
    return true;
}

// Keeps a reference and a pointer, so demo and result must outlive this object.
CDemoFrames::CDemoFrames(const CDemo& demo, bool paced, CDemoResult* result)
    : demo(demo), pace(paced), result(result) {}

bool CDemoFrames::step() {
    // Stopping here keeps handedout a valid index for controls, which has no check of its own.
    if (handedout >= demo.frames.size()) return false;
    return CFrameSource::step();
}

CFrameControls CDemoFrames::controls() {
    return demo.frames[handedout++];
}

bool CDemoFrames::afterframe() {
    // checkframe sets frames equal to handedout, so a pass that took no controls is not checked
    // twice.
    if (handedout != result->frames) checkframe();    // else nothing moved
    if (!pace && result->firstbadblock) return false; // the rest is not the recorded match
    return result->frames < demo.frames.size();
}

// Counts the frames simulated so far and checks the checksums due.
void CDemoFrames::checkframe() {
    CDemoResult* r = result;
    r->frames = handedout;
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    const bool block = r->frames % DEMO_BLOCK_FRAMES == 0;
    const bool print = checksumevery > 0 && r->frames % checksumevery == 0;
    // The last frame is included even inside a part block, because replaydemo compares its
    // checksum with the demo's final one.
    if (block || print || r->frames == total) {
        r->checksum = matchchecksum();
        if (print)
            printf("frame %u checksum %016llx\n", r->frames, (unsigned long long)r->checksum);
        // Blocks count from 1: were a block 100 frames, frame 200 would give n = 2 and be compared
        // with blocks[1].
        const uint32_t n = r->frames / DEMO_BLOCK_FRAMES;
        if (block && !r->firstbadblock && demo.blocks[n - 1] != r->checksum)
            r->firstbadblock = static_cast<int>(n);
    }
}

CDemoResult replaydemo(const CDemo& demo, bool paced) {
    CDemoResult result;
    const auto start = std::chrono::steady_clock::now();
    setupmatch();
    // Taken before any frame, so a demo without frames still has a checksum to compare.
    result.checksum = matchchecksum();
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    if (total > 0) {
        CDemoFrames frames(demo, paced, &result);
        const int end = playframes(frames);
        result.left = end == FRAMES_MENU || end == FRAMES_QUIT;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last block may be a part block: the final checksum covers it.
    if (!result.left && !result.firstbadblock && result.checksum != demo.finalchecksum)
        result.firstbadblock = static_cast<int>(total / DEMO_BLOCK_FRAMES) + 1;
    return result;
}

bool CHeldFrame::step() {
    return true;
}

void CHeldFrame::draw(Uint32 t0) {
    drawmatchstate(t0);
}

static void printscores() {
    printf("final scores:");
    for (int i = 0; i < startplayercount && i < PLAYER_SLOTS; i++)
        printf(" %s %d", scores[i].name, static_cast<int>(scores[i].score));
    printf("\n");
}

void quiettimedemo() {
    // The last argument 0 makes setenv keep a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void answerloadingwait() {
    SDL_Event key;
    memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
}

int playdemofile(const char* path, bool timed) {
    gamestate = GS_QUIT; // whatever happens, the run ends after the demo
    CDemo demo;
    char error[DEMO_ERRORSIZE];
    // applydemo runs only once loaddemo has filled the settings; whichever fails leaves its reason
    // in error.
    if (!loaddemo(path, &demo, error, sizeof error) ||
        !applydemo(demo.settings, path, error, sizeof error)) {
        printf("%s\n", error);
        return 1;
    }
    const CDemoResult r = replaydemo(demo, !timed);
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    if (!r.left) {
        printscores();
        if (!timed) {
            printf("demo %s: played %u frames; ESC to leave\n", path, r.frames);
            CHeldFrame held;
            playframes(held);
        }
    }
    // Comes after the held frame, which still draws the match state.
    cleanupmatch();
    if (timed) {
        const double fps = r.seconds > 0.0 ? r.frames / r.seconds : 0.0;
        printf("timedemo %s: %u frames, %.3f seconds, %.1f fps, checksum %016llx\n", path, r.frames,
               r.seconds, fps, (unsigned long long)r.checksum);
    }
    if (r.left) {
        printf("demo %s: left after %u of %u frames\n", path, r.frames, total);
        return timed ? 1 : 0;
    }
    if (r.firstbadblock) {
        // With 100-frame blocks and 250 frames, block 3 starts at 2 * 100 + 1 = 201, and its end
        // is cut from 300 to 250.
        const uint32_t first = (r.firstbadblock - 1) * DEMO_BLOCK_FRAMES + 1;
        const uint32_t last = std::min<uint32_t>(first + DEMO_BLOCK_FRAMES - 1, total);
        printf("demo %s: differs from its recording from block %d (frames %u-%u) on\n", path,
               r.firstbadblock, first, last);
        return 1;
    }
    printf("demo %s: replayed exactly, final checksum %016llx\n", path,
           (unsigned long long)r.checksum);
    return 0;
}

/*
 * Replays a recorded demo through the normal match code and checks that it unfolds as it did when
 * recorded. Control passes from loading to applydemo, which refuses a demo whose level or tile
 * types differ, and then to replaydemo, which feeds the recorded controls to matchframe through
 * controlsource. The position in the demo is the shared playedframes, which checkframe compares
 * against the recorded checksums. Level, settings and seed must be in place before replaydemo
 * calls setupmatch.
 */
#include "match/demoplay.h"

#include "player/smartsteer.h"

#include "gfx/resources.h"
#include "level/map.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/demorecord.h"
#include "match/match.h"
#include "match/rng.h"
#include "modes/mode.h"
#include "platform/quitsignal.h"
#include "player/player.h"
#include "shell/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const CDemo* playing = nullptr; // the demo whose frames controlsource hands out
static uint32_t playedframes = 0;      // records handed out so far

// Past the last record, or with no demo, this returns 0 (nothing held) and leaves the count alone,
// so playedframes never exceeds the demo's length.
static CFrameControls nextdemocontrols() {
    if (!playing || playedframes >= playing->frames.size()) return 0;
    return playing->frames[playedframes++];
}

// Walks the ring once from root and gives null when it comes round again; a ring of one entry,
// linked to itself, ends after one comparison. The name must match exactly, folder prefix
// included.
CMapListEntry* findlevel(const char* filename) {
    CMapListEntry* level = maplist.root;
    while (level && strcmp(level->filename, filename) != 0) {
        level = level->next;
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

bool applydemo(const CDemo& demo, const char* path, char* error, size_t errorsize) {
    CMapListEntry* level = findlevel(demo.levelname);
    if (!level) {
        snprintf(error, errorsize, "demo %s was recorded on level %s, which is not here", path,
                 demo.levelname);
        return false;
    }
    uint64_t hash = 0;
    // An unreadable level file is refused like a changed one. This runs before uselevel, so a
    // refusal here leaves the current level as it was.
    if (!hashfile(level->filename, &hash) || hash != demo.levelhash) {
        snprintf(error, errorsize, "demo %s was recorded on level %s with other contents", path,
                 demo.levelname);
        return false;
    }
    uselevel(level);
    if (tiletypehash() != demo.tilesethash) {
        snprintf(error, errorsize, "demo %s was recorded with other tile types", path);
        return false;
    }
    // Settings and seed change only once every check has passed.
    usedemosettings(demo);
    seedrandom(demo.seed);
    return true;
}

void usedemosettings(const CDemo& demo) {
    numplayers = demo.numplayers;
    numcpus = demo.numcpus;
    smartcpu = demo.smartcpu;
    currentmodeindex = demo.modeindex;
    currentmode = gamemodes[demo.modeindex];
    // The limit lives in the chosen mode, so currentmode must be set first; a mode that returns
    // null has no limit to restore.
    if (int32_t* limit = currentmode->limitfield()) *limit = demo.limit;
    winnertimer = demo.winnertimer;
}

// Counts the frames the last matchframe simulated and checks the checksums due.
static void checkframe(const CDemo& demo, CDemoResult* r) {
    r->frames = playedframes;
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    const bool block = r->frames % DEMO_BLOCK_FRAMES == 0;
    const bool print = checksumevery > 0 && r->frames % checksumevery == 0;
    // The state is hashed only when a result is due. The last frame is always included, so a
    // completed replay ends with its final checksum.
    if (block || print || r->frames == total) {
        r->checksum = matchchecksum();
        if (print)
            printf("frame %u checksum %016llx\n", r->frames, (unsigned long long)r->checksum);
        const uint32_t n = r->frames / DEMO_BLOCK_FRAMES;
        // Blocks count from 1, leaving 0 to mean no difference: the check after DEMO_BLOCK_FRAMES
        // frames has n = 1 and reads blocks[0]. Only the first mismatch is kept.
        if (block && !r->firstbadblock && demo.blocks[n - 1] != r->checksum)
            r->firstbadblock = static_cast<int>(n);
    }
}

CDemoResult replaydemo(const CDemo& demo, bool paced) {
    CDemoResult result;
    playing = &demo;
    playedframes = 0;
    controlsource = nextdemocontrols;
    // The measured time includes setupmatch.
    const auto start = std::chrono::steady_clock::now();
    setupmatch();
    // Gives a demo without frames a checksum to compare, as the loop below then never runs.
    result.checksum = matchchecksum();
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    while (result.frames < total) {
        const Uint32 t0 = SDL_GetTicks();
        if (!matchframe(t0)) {
            result.left = true;
            break;
        }
        if (playedframes != result.frames) checkframe(demo, &result); // else nothing moved
        if (!paced && result.firstbadblock) break; // the rest is not the recorded match
        // A frame that ends 20 ms after t0 gives 1000 / 20 = 50 fps.
        if (paced) realfps = 1000.0f / static_cast<float>(waitframeend(t0, SDL_GetTicks) - t0);
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last block may be a part block: the final checksum covers it.
    if (!result.left && !result.firstbadblock && result.checksum != demo.finalchecksum)
        result.firstbadblock = static_cast<int>(total / DEMO_BLOCK_FRAMES) + 1;
    // The demo belongs to the caller, so no pointer to it may outlast this call.
    controlsource = nullptr;
    playing = nullptr;
    return result;
}

// The last frame stays on screen until ESC, a close request or a quit signal.
static void holdlastframe() {
    while (!quitsignal) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return;
        }
        SDL_Delay(FRAME_MS);
    }
}

static void printscores() {
    printf("final scores:");
    for (int i = 0; i < startplayercount && i < PLAYER_SLOTS; i++)
        printf(" %s %d", scores[i].name, static_cast<int>(scores[i].score));
    printf("\n");
}

void quiettimedemo() {
    // The final 0 keeps values the player has set. Naming the driver also matters to initvideo,
    // which refuses a windowless one nobody asked for.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Queues a made-up press of the space bar for whichever loop next reads SDL's events. The key
// state array stays unchanged and no release follows.
void answerloadingwait() {
    SDL_Event key;
    memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
}

// Returns 0 for an exact replay and 1 for a refused or differing one. Leaving early counts as
// failure only when timed, since the measurement is then incomplete.
int playdemofile(const char* path, bool timed) {
    gamestate = GS_QUIT; // whatever happens, the run ends after the demo
    CDemo demo;
    char error[DEMO_ERRORSIZE];
    if (!loaddemo(path, &demo, error, sizeof error) ||
        !applydemo(demo, path, error, sizeof error)) {
        printf("%s\n", error);
        return 1;
    }
    const CDemoResult r = replaydemo(demo, !timed);
    const uint32_t total = static_cast<uint32_t>(demo.frames.size());
    if (!r.left) {
        printscores();
        if (!timed) {
            printf("demo %s: played %u frames; ESC to leave\n", path, r.frames);
            holdlastframe();
        }
    }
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
        // Block 2 starts at frame DEMO_BLOCK_FRAMES + 1. Checksums are compared at a block's end,
        // so the first difference may lie anywhere inside it.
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

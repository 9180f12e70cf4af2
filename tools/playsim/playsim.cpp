// playsim: plays matches of computer players on the game's own frame logic, without
// drawing or pacing, and tells how well each level plays. Run it in the data folder:
//
//   playsim [--seeds N] [--firstseed N] [--seconds S] [--players N] [--check] [--runs] [--endgame]
//   [--smart]
//           [maps...]
//
// For every level (default: every maps/*.map) it plays one no-limit match per seed and
// reports kills per minute, the longest stretch without a kill, the share of frames a
// computer player holds a direction into a wall without moving, and whether frag 20,
// lives 10 and chicken 4000 are decided within ten minutes; and, played with the game's
// own motion code, whether a human can get onto every tile top and back from it.
// --check exits 1 when a level misses the bar; --endgame measures matches that start
// with 2 and 3 players instead; --smart lets the computer players steer the smart way.

#include "../../bench/gamesetup.h"
#include "reach.h"

#include "core/rng.h"
#include "core/settings.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "match/match.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/mode.h"
#include "platform/dirsearch.h"
#include "player/player.h"
#include "player/steermemory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Frames of one simulated second: a match frame lasts 16 ms.
const double SIM_FPS = 1000.0 / FRAME_MS;
// A match not decided after this many seconds counts as never decided.
const int SIM_DECIDE_SECONDS = 600;
// A stretch without a kill this long (seconds) is a stall.
const double SIM_STALL_SECONDS = 30.0;

// The bar every shipped level has to reach with four computer players.
const double BAR_KILLS_PER_MIN = 20.0;
// One run in 20 may stall and one in 20 may leave frag 20 undecided; a shorter sweep
// still allows one of each.
const int BAR_RUNS_PER_MISS = 20;
const double BAR_WALL_SHARE = 0.02;

// Where the report goes; standard output carries the game's loading log.
FILE* report = stdout;

// Forwards to a real mode and counts the kills it is told about.
class CKillCounter : public CMode {
  public:
    explicit CKillCounter(CMode* inner) : inner(inner) {}
    void init() override { inner->init(); }
    void update() override { inner->update(); }
    void draw() override { inner->draw(); }
    bool onkill(CPlayer* killer, CPlayer* victim) override {
        kills++;
        return inner->onkill(killer, victim);
    }
    const char* menutext(char* buffer) override { return inner->menutext(buffer); }
    void cyclelimit() override { inner->cyclelimit(); }

    CMode* inner;
    long kills = 0;
};

// Whether a blocking tile touches the side of the player's box it is pushing toward.
bool walltouch(const CPlayer* p) {
    const int x = static_cast<int>(p->x);
    const int side = p->inputdir > 0 ? x + PLAYER_WIDTH : x - 1;
    const int c = ((side + SCREEN_WIDTH) % SCREEN_WIDTH) / TILE_SIZE;
    const int top = static_cast<int>(p->y), bottom = top + PLAYER_HEIGHT - 1;
    if (bottom < 0) return false;
    for (int y : {std::max(top, 0), bottom})
        if (y < SCREEN_HEIGHT && map.tiletype(c, y / TILE_SIZE) == TILE_BLOCKING) return true;
    return false;
}

struct CRun {
    long frames = 0;
    long kills = 0;
    long longestgap = 0; // frames
    long pushframes = 0; // computer-player frames holding a direction into a wall
    long playerframes = 0;
    bool decided = false;
    long decidedat = -1; // frame
};

// Plays one match of the mode on the loaded level for at most the given frames and
// stops when the mode has decided it (unless it runs until the end).
CRun playmatch(CMode* mode, int players_, int seed, long frames, bool stopwhendecided) {
    CKillCounter counter(mode);
    // Computer players exist only in four-player matches: fewer are four with the
    // rest taken out at once, as if the match had come down to them.
    numplayers = PLAYER_SLOTS;
    numcpus = PLAYER_SLOTS;
    currentmode = &counter;
    seedrandom(static_cast<unsigned>(seed));
    setupmatch();
    while (players.count > players_)
        removeplayer(players.list[players.count - 1]);
    CRun run;
    long lastkill = 0;
    for (long f = 0; f < frames; f++) {
        float px[PLAYER_SLOTS];
        const int n = players.count;
        for (int i = 0; i < n; i++)
            px[i] = players.list[i]->x;
        moveplayers();
        for (int i = 0; i < n; i++) {
            const CPlayer* p = players.list[i];
            run.playerframes++;
            // Holding a direction without getting anywhere sideways: a wall is in the way.
            if (p->inputdir != 0 && p->x == px[i] && walltouch(p)) run.pushframes++;
        }
        long before = counter.kills;
        settleframe();
        run.frames = f + 1;
        if (counter.kills != before) {
            run.longestgap = std::max(run.longestgap, f - lastkill);
            lastkill = f;
        }
        if (gameover && !run.decided) {
            run.decided = true;
            run.decidedat = f;
            if (stopwhendecided) break;
        }
    }
    if (!run.decided) run.longestgap = std::max(run.longestgap, run.frames - lastkill);
    run.kills = counter.kills;
    cleanupmatch();
    currentmode = mode;
    return run;
}

struct CLevelResult {
    std::string name;
    double killspermin = 0;
    double longestgap = 0; // seconds, worst run
    int stalled = 0;
    double wallshare = 0;
    int frag = 0, lives = 0, chicken = 0, runs = 0;
    CReach reach;
    bool pass = false;
};

std::string levelname(const std::string& path) {
    std::string n = path.substr(path.find_last_of('/') + 1);
    return n.size() > 4 && n.compare(n.size() - 4, 4, ".map") == 0 ? n.substr(0, n.size() - 4) : n;
}

struct COptions {
    int seeds = 20;
    int firstseed = 1;
    int seconds = 180;
    int players = 4;
    bool check = false;
    bool runs = false;
    bool endgame = false;
    bool smart = false;
    std::vector<std::string> maps;
};

CLevelResult measurelevel(const std::string& path, const COptions& o, CModeFrag* frag,
                          CModeLives* lives, CModeChicken* chicken, CMode* nolimit) {
    map.loadmap(path.c_str());
    CLevelResult r;
    r.name = levelname(path);
    const long decideframes = static_cast<long>(SIM_DECIDE_SECONDS * SIM_FPS);
    long kills = 0, frames = 0, push = 0, pframes = 0;
    frag->limit = 20;
    lives->limit = 10;
    chicken->limit = 4000;
    for (int s = o.firstseed; s < o.firstseed + o.seeds; s++) {
        CRun run = playmatch(nolimit, o.players, s, static_cast<long>(o.seconds * SIM_FPS), false);
        CRun f = playmatch(frag, o.players, s, decideframes, true);
        CRun l = playmatch(lives, o.players, s, decideframes, true);
        CRun c = playmatch(chicken, o.players, s, decideframes, true);
        kills += run.kills;
        frames += run.frames;
        push += run.pushframes;
        pframes += run.playerframes;
        const double gap = run.longestgap / SIM_FPS;
        r.longestgap = std::max(r.longestgap, gap);
        r.stalled += gap >= SIM_STALL_SECONDS;
        r.frag += f.decided;
        r.lives += l.decided;
        r.chicken += c.decided;
        r.runs++;
        if (o.runs)
            fprintf(
                report,
                "run %-10s seed %2d  kills/min %5.1f  longest gap %5.1f s  wall %5.2f%%  "
                "frag %s  lives %s  chicken %s\n",
                r.name.c_str(), s, run.kills * 60.0 * SIM_FPS / run.frames, gap,
                100.0 * run.pushframes / std::max(1L, run.playerframes),
                f.decided ? std::to_string(static_cast<int>(f.decidedat / SIM_FPS)).c_str() : "-",
                l.decided ? std::to_string(static_cast<int>(l.decidedat / SIM_FPS)).c_str() : "-",
                c.decided ? std::to_string(static_cast<int>(c.decidedat / SIM_FPS)).c_str() : "-");
    }
    r.reach = measurereach();
    r.killspermin = kills * 60.0 * SIM_FPS / std::max(1L, frames);
    r.wallshare = static_cast<double>(push) / std::max(1L, pframes);
    const int misses = std::max(1, r.runs / BAR_RUNS_PER_MISS);
    r.pass = r.killspermin >= BAR_KILLS_PER_MIN && r.stalled <= misses &&
             r.wallshare <= BAR_WALL_SHARE && r.runs - r.frag <= misses && r.reach.unreached == 0 &&
             r.reach.oneway == 0;
    return r;
}

// Matches that start with only 2 or 3 computer players: how long they go without a kill
// and whether they are decided, for the modes that end by kills or by the chicken.
void measureendgame(const std::string& path, const COptions& o, CMode* modes[3],
                    const char* names[3]) {
    map.loadmap(path.c_str());
    const long decideframes = static_cast<long>(SIM_DECIDE_SECONDS * SIM_FPS);
    for (int m = 0; m < 3; m++)
        for (int n = 2; n <= 3; n++) {
            int decided = 0, stalled = 0;
            double worst = 0, total = 0;
            for (int s = o.firstseed; s < o.firstseed + o.seeds; s++) {
                CRun run = playmatch(modes[m], n, s, decideframes, true);
                const double gap = run.longestgap / SIM_FPS;
                worst = std::max(worst, gap);
                stalled += gap >= SIM_STALL_SECONDS;
                decided += run.decided;
                total += run.decided ? run.decidedat / SIM_FPS : SIM_DECIDE_SECONDS;
            }
            fprintf(report, "| %s | %s | %d | %d/%d | %.0f s | %.1f s | %d/%d |\n",
                    levelname(path).c_str(), names[m], n, decided, o.seeds, total / o.seeds, worst,
                    stalled, o.seeds);
        }
}

bool parse(int argc, char** argv, COptions& o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto number = [&](int& v, int lo) {
            if (i + 1 >= argc) return false;
            v = atoi(argv[++i]);
            return v >= lo;
        };
        if (a == "--seeds") {
            if (!number(o.seeds, 1)) return false;
        } else if (a == "--firstseed") {
            if (!number(o.firstseed, 0)) return false;
        } else if (a == "--seconds") {
            if (!number(o.seconds, 1)) return false;
        } else if (a == "--players") {
            if (!number(o.players, 2) || o.players > PLAYER_SLOTS) return false;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--runs") {
            o.runs = true;
        } else if (a == "--endgame") {
            o.endgame = true;
        } else if (a == "--smart") {
            o.smart = true;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            o.maps.push_back(a);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    COptions o;
    if (!parse(argc, argv, o)) {
        fprintf(
            stderr,
            "usage: playsim [--seeds N] [--firstseed N] [--seconds S] [--players 2..4] [--check] "
            "[--runs] [--endgame] [--smart] [maps...]\n");
        return 2;
    }
    // The report keeps the real standard output; the game's loading log goes nowhere.
    fflush(stdout);
    report = fdopen(dup(1), "w");
    if (!report || !freopen("/dev/null", "w", stdout)) return 2;
    if (o.maps.empty())
        for (const std::string& n : findfiles("maps", ".map"))
            o.maps.push_back("maps/" + n);
    if (o.maps.empty()) {
        fprintf(stderr, "playsim: no level; run in the data folder or name the maps\n");
        return 2;
    }
    if (!benchstartgame()) return 2;
    soundon = false;
    smartcpu = o.smart;
    CModeFrag* frag = static_cast<CModeFrag*>(gamemodes[0]);
    CModeLives* lives = static_cast<CModeLives*>(gamemodes[2]);
    CModeChicken* chicken = static_cast<CModeChicken*>(gamemodes[3]);
    CMode* nolimit = gamemodes[4];

    int failed = 0;
    if (o.endgame) {
        frag->limit = 20;
        lives->limit = 10;
        chicken->limit = 4000;
        CMode* modes[3] = {frag, lives, chicken};
        const char* names[3] = {"frag 20", "lives 10", "chicken 4000"};
        fprintf(report, "| level | mode | players | decided in 10 min | mean time | longest "
                        "gap | runs with a 30 s gap |\n|---|---|---|---|---|---|---|\n");
        for (const std::string& m : o.maps)
            measureendgame(m, o, modes, names);
    } else {
        fprintf(report,
                "%d computer players, %d seeds x %d s, no limit; frag 20 / lives 10 / chicken "
                "4000 within %d s\n",
                o.players, o.seeds, o.seconds, SIM_DECIDE_SECONDS);
        fprintf(report, "| level | kills/min | longest gap | runs with a 30 s stall | pushing "
                        "into a wall | frag 20 | lives 10 | chicken 4000 | tops out of reach | "
                        "one-way floors | bar |\n"
                        "|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (const std::string& m : o.maps) {
            CLevelResult r = measurelevel(m, o, frag, lives, chicken, nolimit);
            fprintf(report,
                    "| %s | %.1f | %.0f s | %d/%d | %.2f%% | %d/%d | %d/%d | %d/%d | %d/%d | %d | "
                    "%s |\n",
                    r.name.c_str(), r.killspermin, r.longestgap, r.stalled, r.runs,
                    100.0 * r.wallshare, r.frag, r.runs, r.lives, r.runs, r.chicken, r.runs,
                    r.reach.unreached, r.reach.standable, r.reach.oneway, r.pass ? "PASS" : "MISS");
            if (r.reach.firstmiss >= 0)
                fprintf(report, "  %s: no way onto the tile at column %d, row %d\n", r.name.c_str(),
                        r.reach.firstmiss / 100, r.reach.firstmiss % 100);
            fflush(report);
            failed += !r.pass;
        }
    }
    benchstopgame();
    fclose(report);
    return o.check && failed ? 1 : 0;
}

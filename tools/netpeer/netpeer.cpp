// bopfray_netpeer: one machine of an online match with no window, for the loopback test
// bed. All four slots are played; each machine owns one of them (the host deals only
// human slots, so the rest are computer slots unless --cpus says otherwise) and feeds
// seeded, changing controls for the slots it owns, at the match's real pace. Run it in
// the data folder:
//
//   bopfray_netpeer --host PORT --machines N [match options] [--json FILE]
//   bopfray_netpeer --join HOST:PORT [--json FILE]
//
// The host listens on 127.0.0.1 (PORT 0: the system picks one and "netpeer: hosting on
// port P" says which), waits for N-1 joiners and starts; a joiner plays by the host's
// terms. The host plays until F frames are confirmed and --linger seconds more, so the
// others get there too, then leaves; a joiner plays until the host has left (or a few
// seconds after the host should have). The checksum of every confirmed frame and the figures go to
// the JSON file, one summary line to standard output. Every wait is bounded: no host,
// too few joiners or a match that ends early make it exit non-zero within seconds.
//
// --nudge-at FRAME is the bed's check of itself: from that frame on this machine moves a
// player of its own match, so it must be found out of step.
//
// --misbehave KIND plays a broken machine from frame --misbehave-at on (300 unless said):
// every input message it sends carries an acknowledgement of frames never sent (ack; only
// those to the host: hostack), an advantage no machine could see (advantage), a sequence
// number far ahead (sequence) or no controls at all (empty). The others must drop it and
// play on.
//
// --say-frame FRAME prints "netpeer: frame FRAME" once this machine's match gets there,
// for the test bed to cut its link then.
//
// The sounds the match let this machine hear (their frame and sample) are counted and
// compared with those a replay of the confirmed controls makes: played, confirmed,
// missing and extra go to the JSON file.
//
// Exit status: 0 the frames were confirmed and a replay of them agreed; 1 bad usage or
// no game; 2 no match came about; 3 the match ended early or the time ran out; 4 the
// replay of the confirmed frames differed.

#include "peerreport.h"
#include "restlesskeys.h"

#include "../../bench/gamesetup.h"

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "gfx/resources.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/framepace.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "modes/mode.h"
#include "online/onlinesession.h"
#include "player/player.h"
#include "player/steermemory.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct COptions {
    bool host = false;
    std::string address = "127.0.0.1";
    long port = -1;
    int machines = 2;
    long frames = 900;
    std::string level = "maps/arena.map";
    int mode = 4; // no limit: the match is not decided before the frames run out
    long seed = 1;
    int delay = 1;
    int cpus = -1; // -1: all but one slot per machine
    bool smart = false;
    long inputseed = -1;          // -1: from the peer index
    double seconds = -1;          // time limit of the whole run; -1: from the frames
    double connectseconds = 10.0; // a joiner's wait for the host's welcome
    double waitseconds = 30.0;    // the wait for every machine and the start
    double linger = 2.0;          // the host plays on after the target, seconds
    std::string json;
    bool log = false;
    long nudgeat = -1;     // the bed's check of itself: this machine alone leaves the match
    std::string misbehave; // "", "ack", "hostack", "advantage", "sequence" or "empty"
    long misbehaveat = 300;
    long sayframe = -1; // prints a line once the match gets to this frame
};

const char* const USAGE =
    "usage: bopfray_netpeer (--host PORT --machines 2..4 | --join HOST:PORT)\n"
    "       [--frames F] [--level maps/NAME.map] [--mode 0..4] [--seed S] [--delay 0..3]\n"
    "       [--cpus 0..4] [--smart] [--input-seed S] [--seconds S] [--connect-seconds S]\n"
    "       [--wait-seconds S] [--linger S] [--json FILE] [--log] [--nudge-at FRAME]\n"
    "       [--misbehave ack|hostack|advantage|sequence|empty] [--misbehave-at FRAME]\n"
    "       [--say-frame FRAME]\n";

bool number(const char* text, double low, double high, double* out) {
    char* end = nullptr;
    const double v = strtod(text, &end);
    if (!end || *end || end == text || v < low || v > high) return false;
    *out = v;
    return true;
}

bool whole(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (!end || *end || end == text || v < low || v > high) return false;
    *out = v;
    return true;
}

bool parse(int argc, char** argv, COptions& o) {
    bool joined = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--smart") {
            o.smart = true;
            continue;
        }
        if (a == "--log") {
            o.log = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        long n = 0;
        if (a == "--host") {
            if (!whole(v, 0, 65535, &o.port)) return false;
            o.host = true;
        } else if (a == "--join") {
            const char* colon = strrchr(v, ':');
            if (!colon || colon == v || !whole(colon + 1, 1, 65535, &o.port)) return false;
            o.address.assign(v, colon);
            joined = true;
        } else if (a == "--machines" && whole(v, 2, ROLLBACK_PEERS, &n)) {
            o.machines = static_cast<int>(n);
        } else if (a == "--frames" && whole(v, 1, DEMO_MAX_FRAMES, &o.frames)) {
        } else if (a == "--level") {
            o.level = v;
        } else if (a == "--mode" && whole(v, 0, NUM_GAMEMODES - 1, &n)) {
            o.mode = static_cast<int>(n);
        } else if (a == "--seed" && whole(v, 0, 0xffffffffL, &o.seed)) {
        } else if (a == "--delay" && whole(v, 0, 3, &n)) {
            o.delay = static_cast<int>(n);
        } else if (a == "--cpus" && whole(v, 0, PLAYER_SLOTS, &n)) {
            o.cpus = static_cast<int>(n);
        } else if (a == "--input-seed" && whole(v, 0, 0xffffffffL, &o.inputseed)) {
        } else if (a == "--seconds" && number(v, 1, 86400, &o.seconds)) {
        } else if (a == "--connect-seconds" && number(v, 0.1, 600, &o.connectseconds)) {
        } else if (a == "--wait-seconds" && number(v, 0.1, 600, &o.waitseconds)) {
        } else if (a == "--linger" && number(v, 0, 60, &o.linger)) {
        } else if (a == "--nudge-at" && whole(v, 0, DEMO_MAX_FRAMES, &o.nudgeat)) {
        } else if (a == "--misbehave" &&
                   (!strcmp(v, "ack") || !strcmp(v, "hostack") || !strcmp(v, "advantage") ||
                    !strcmp(v, "sequence") || !strcmp(v, "empty"))) {
            o.misbehave = v;
        } else if (a == "--misbehave-at" && whole(v, 0, DEMO_MAX_FRAMES, &o.misbehaveat)) {
        } else if (a == "--say-frame" && whole(v, 0, DEMO_MAX_FRAMES, &o.sayframe)) {
        } else if (a == "--json") {
            o.json = v;
        } else {
            return false;
        }
    }
    if (o.host == joined) return false; // one of the two
    // A whole match's pace with room to spare for stalls, plus the setting up.
    if (o.seconds < 0) o.seconds = o.frames * FRAME_MS / 1000.0 * 1.5 + o.waitseconds + 10;
    return true;
}

using Clock = std::chrono::steady_clock;

const int NUDGE_FRAMES = 60; // frames --nudge-at moves a player for
// How much longer than the host a joiner plays on after the target before it leaves by
// itself, seconds: joiners that leave first would be dropped on the others.
const double JOINER_GRACE = 5.0;

// The sounds heard: each one's frame, sample and maker, in turn. While the match runs they are
// the ones the rollback core let through, from the frame it was simulating; in the
// replay, every sound the confirmed frames make.
std::vector<CSoundHeard>* heardsounds = nullptr;
const CRollback* soundcore = nullptr; // the match's core; null in the replay
int64_t replayframe = -1;             // the frame the replay is stepping

void countsound(FSOUND_SAMPLE* sample, int maker) {
    if (!heardsounds) return;
    const int64_t f = soundcore ? soundcore->simulating() : replayframe;
    if (f >= 0) heardsounds->push_back({static_cast<uint32_t>(f), sample, maker});
}

// Frames apart that a sound heard and the confirmed one of its sample and maker may be to
// count as the same sound heard at another frame: as far as the match moves one.
const int64_t SOUND_SHIFT = ROLLBACK_SOUNDNEAR;

// Compares the sounds played with those of the confirmed timeline, frames below n: each
// (frame, sample, maker) as often as it was made, so that one player landing on two heads at once
// counts twice.
void comparesounds(std::vector<CSoundHeard> played, std::vector<CSoundHeard> confirmed, uint32_t n,
                   CPeerReport& r) {
    auto order = [](const CSoundHeard& a, const CSoundHeard& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.sample != b.sample ? a.sample < b.sample : a.maker < b.maker;
    };
    auto early = [n](const CSoundHeard& e) { return e.frame >= n; };
    played.erase(std::remove_if(played.begin(), played.end(), early), played.end());
    confirmed.erase(std::remove_if(confirmed.begin(), confirmed.end(), early), confirmed.end());
    std::sort(played.begin(), played.end(), order);
    std::sort(confirmed.begin(), confirmed.end(), order);
    std::vector<CSoundHeard> missing, extra;
    std::set_difference(confirmed.begin(), confirmed.end(), played.begin(), played.end(),
                        std::back_inserter(missing), order);
    std::set_difference(played.begin(), played.end(), confirmed.begin(), confirmed.end(),
                        std::back_inserter(extra), order);
    r.soundsmissing = missing.size();
    r.soundsextra = extra.size();
    // An extra one with a missing one of the same sample and maker a few frames away was
    // heard once, at the guessed frame, the true one being the same sound moved.
    std::vector<bool> paired(missing.size(), false);
    r.soundsshifted = 0;
    for (const CSoundHeard& e : extra) {
        for (size_t i = 0; i < missing.size(); i++) {
            const int64_t apart = static_cast<int64_t>(missing[i].frame) - e.frame;
            if (paired[i] || missing[i].sample != e.sample || missing[i].maker != e.maker ||
                apart < -SOUND_SHIFT || apart > SOUND_SHIFT)
                continue;
            paired[i] = true;
            r.soundsshifted++;
            break;
        }
    }
    r.soundsplayed = played.size();
    r.soundsconfirmed = confirmed.size();
    r.soundframes = n;
}

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double threadcpums() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The host's terms: the level, mode, players and seed asked for.
bool hostterms(const COptions& o, COnlineTerms* terms) {
    CMapListEntry* level = findlevel(o.level.c_str());
    if (!level) {
        fprintf(stderr, "netpeer: no level %s in the data folder\n", o.level.c_str());
        return false;
    }
    uselevel(level);
    numplayers = PLAYER_SLOTS;
    // Only human slots are dealt to machines, and a machine with no slot feeds nothing
    // that could be guessed wrong: each machine gets one, the computer plays the rest.
    numcpus = o.cpus >= 0 ? o.cpus : PLAYER_SLOTS - o.machines;
    smartcpu = o.smart;
    currentmodeindex = o.mode;
    currentmode = gamemodes[o.mode];
    seedrandom(static_cast<unsigned>(o.seed));
    char error[DEMO_ERRORSIZE];
    if (!makematchsettings(&terms->header, error, sizeof error)) {
        fprintf(stderr, "netpeer: %s\n", error);
        return false;
    }
    terms->delay = o.delay;
    return true;
}

// A joiner takes the host's terms when it holds the same level and tile types; they are
// put in place now and again when the match begins.
bool acceptlevel(const COnlineTerms& terms, char* why, size_t whysize) {
    char error[DEMO_ERRORSIZE];
    if (applydemo(terms.header, "of the host", error, sizeof error)) return true;
    snprintf(why, whysize, "its level %s is not the same here", terms.header.levelname);
    return false;
}

// The match of the terms on this machine, as the session wants it before the first step.
bool setupterms(const COnlineTerms& terms) {
    char error[DEMO_ERRORSIZE];
    if (!applydemo(terms.header, "of the host", error, sizeof error)) {
        fprintf(stderr, "netpeer: %s\n", error);
        return false;
    }
    setupmatch();
    return true;
}

// Services the session until the match runs, ends or the time is up.
bool awaitmatch(COnlineSession& s, const COptions& o, const COnlineTerms& terms) {
    const Clock::time_point begun = Clock::now();
    bool started = false;
    for (;;) {
        // Nobody answering is known soon; waiting for the others may take longer.
        s.service(10);
        const COnlineState st = s.state();
        if (st == ONLINE_PLAYING) return true;
        if (st == ONLINE_ENDED || st == ONLINE_IDLE) {
            fprintf(stderr, "netpeer: no match: %s\n", s.line());
            return false;
        }
        if (o.host && !started && s.machines() >= o.machines) {
            if (!s.start(terms)) {
                fprintf(stderr, "netpeer: the match did not start: %s\n", s.line());
                return false;
            }
            started = true;
        }
        const double limit = s.state() == ONLINE_CONNECTING ? o.connectseconds : o.waitseconds;
        if (since(begun) > limit) {
            if (o.host)
                fprintf(stderr, "netpeer: %d of %d machines after %.1f s\n", s.machines(),
                        o.machines, limit);
            else if (s.state() == ONLINE_WAITING)
                fprintf(stderr, "netpeer: welcomed, but no start after %.1f s\n", limit);
            else
                fprintf(stderr, "netpeer: no match from %s:%ld after %.1f s%s%s\n",
                        o.address.c_str(), o.port, limit, *s.line() ? ": " : "", s.line());
            return false;
        }
    }
}

// Plays the match at its pace until the target is confirmed and the linger is over, the
// match ends or the time runs out; the report gets the figures.
void play(COnlineSession& s, const COptions& o, const Clock::time_point& runbegun, CPeerReport& r,
          FILE* out) {
    const long inputseed = o.inputseed >= 0 ? o.inputseed : 1000 + s.me();
    CRestlessKeys keys(static_cast<uint32_t>(inputseed), s.terms().owned[s.me()]);
    CFramePacer pacer(SYSTEM_PACECLOCKS);
    const Clock::time_point begun = Clock::now();
    Clock::time_point reached;
    bool hasreached = false;
    double cputotal = 0;
    std::vector<float> cpus; // every step's CPU time, ms
    int nudges = 0;
    int waitedfor = -1; // the machine the match waited for at the last step
    bool said = false;  // --say-frame's line is out
    r.end = "done";
    for (;;) {
        if (s.state() != ONLINE_PLAYING) {
            r.end = hasreached ? "done" : "ended";
            break;
        }
        // The figures are those of the match up to the target: after it, machines wait
        // for each other to leave, and a joiner whose host has gone stalls until it knows.
        if (!hasreached && r.sums.size() >= static_cast<size_t>(o.frames)) {
            hasreached = true;
            reached = Clock::now();
            r.seconds = since(begun);
            r.stats = s.rollback().stats;
        }
        // The host ends the match; a joiner waits for that, as long as it is not gone.
        if (hasreached && since(reached) >= (o.host ? o.linger : o.linger + JOINER_GRACE)) {
            s.leave();
            break;
        }
        if (since(runbegun) > o.seconds) {
            r.end = "timeout";
            s.leave();
            break;
        }
        if (*s.line() && (r.lines.empty() || r.lines.back() != s.line()))
            r.lines.push_back(s.line());
        const Uint32 t0 = SDL_GetTicks();
        const Clock::time_point w0 = Clock::now();
        const double c0 = threadcpums();
        const int simulated = s.step(keys.next());
        const double cpu = threadcpums() - c0;
        const double wall = since(w0) * 1e3;
        if (o.sayframe >= 0 && !said && s.rollback().frame() >= o.sayframe) {
            said = true;
            fprintf(out, "netpeer: frame %ld\n", o.sayframe);
        }
        if (hasreached) {
            pacer.wait(t0);
            continue;
        }
        r.steps++;
        r.simulated += static_cast<uint64_t>(simulated);
        uint32_t waitms = 0;
        const int waiting = s.waitingfor(&waitms);
        if (waiting >= 0 && waiting != waitedfor) r.waits.push_back({waiting, 0});
        if (waiting >= 0) r.waits.back().ms = std::max(r.waits.back().ms, waitms);
        waitedfor = waiting;
        cputotal += cpu;
        cpus.push_back(static_cast<float>(cpu));
        if (cpu > r.worstcpums) r.worstcpums = cpu;
        if (wall > r.worstwallms) r.worstwallms = wall;
        if (wall > FRAME_MS) r.latesteps++;
        // Moves a player of this machine's match alone, a pixel a frame for a second, so
        // that it is out of step with the others even after going back.
        if (o.nudgeat >= 0 && s.rollback().frame() >= o.nudgeat && nudges < NUDGE_FRAMES &&
            players.count > 0) {
            players.list[0]->x += 1.0f;
            nudges++;
        }
        pacer.wait(t0);
    }
    if (!hasreached) {
        r.seconds = since(begun);
        r.stats = s.rollback().stats;
    }
    r.meancpums = r.steps ? cputotal / r.steps : 0;
    if (!cpus.empty()) {
        const size_t k = cpus.size() * 99 / 100;
        std::nth_element(cpus.begin(), cpus.begin() + k, cpus.end());
        r.p99cpums = cpus[k];
    }
    r.line = s.line();
    if (*s.line() && (r.lines.empty() || r.lines.back() != s.line())) r.lines.push_back(s.line());
    r.desyncframe = s.desyncframe();
    r.counts = s.counts();
    // Messages refused count to the end.
    r.stats.dropped = s.rollback().stats.dropped;
    r.latesounds = s.rollback().stats.latesounds;
}

// Plays the confirmed controls again from the match's first frame in this process and
// counts the frames whose checksum differs from the confirmed one.
void replay(const CMatchSnapshot& start, const std::vector<CFrameControls>& controls,
            CPeerReport& r, std::vector<CSoundHeard>& sounds) {
    start.restore();
    const size_t n = std::min(controls.size(), r.sums.size());
    r.replaydiffers = 0;
    heardsounds = &sounds;
    soundcore = nullptr;
    for (size_t f = 0; f < n; f++) {
        replayframe = static_cast<int64_t>(f);
        stepframe(controls[f]);
        if (matchchecksum() != r.sums[f]) r.replaydiffers++;
    }
    heardsounds = nullptr;
    replayframe = -1;
    r.replayed = static_cast<uint32_t>(n);
}

} // namespace

int main(int argc, char** argv) {
    COptions o;
    if (!parse(argc, argv, o)) {
        fprintf(stderr, "%s", USAGE);
        return 1;
    }
    // The figures keep the real standard output; the game's loading log goes away.
    fflush(stdout);
    FILE* out = fdopen(dup(1), "w");
    if (!out || (!o.log && !freopen("/dev/null", "w", stdout))) return 1;
    setvbuf(out, nullptr, _IOLBF, 0);
    const Clock::time_point runbegun = Clock::now();
    if (!benchstartgame()) return 1;
    // Sounds are counted, never heard.
    soundon = true;
    soundplayer = countsound;

    CPeerReport r;
    r.role = o.host ? "host" : "join";
    r.target = static_cast<uint32_t>(o.frames);
    int status = 0;
    {
        COnlineSession s;
        s.onconfirmed = [&r](uint32_t frame, uint64_t checksum) {
            if (frame == r.sums.size())
                r.sums.push_back(checksum);
            else
                r.outoforder++;
        };
        if (!o.misbehave.empty()) {
            const std::string kind = o.misbehave;
            const long from = o.misbehaveat;
            s.spoilinput = [&s, kind, from](CPacket& p) {
                if (s.rollback().frame() < static_cast<uint32_t>(from)) return;
                CPacketInput& m = p.input;
                if (kind == "ack" || (kind == "hostack" && m.to == 0))
                    m.ack = static_cast<int32_t>(m.frame + 1000);
                if (kind == "advantage") m.advantage = 100000;
                if (kind == "sequence") m.sequence += 1000000;
                if (kind == "empty") m.count = 0;
            };
        }
        COnlineTerms terms;
        bool ok = true;
        if (o.host) {
            ok = hostterms(o, &terms) && s.host(o.address.c_str(), static_cast<uint16_t>(o.port));
            if (ok) fprintf(out, "netpeer: hosting on port %u\n", s.port());
        } else {
            s.acceptterms = acceptlevel;
            ok = s.join(o.address.c_str(), static_cast<uint16_t>(o.port));
        }
        if (!ok && *s.line()) fprintf(stderr, "netpeer: %s\n", s.line());
        if (ok) ok = awaitmatch(s, o, terms) && setupterms(s.terms());
        if (!ok) {
            r.end = "connect";
            r.line = s.line();
            status = 2;
        } else {
            r.before = s.counts();
            r.me = s.me();
            r.machines = s.terms().peers;
            CMatchSnapshot start;
            start.save();
            std::vector<CSoundHeard> played;
            heardsounds = &played;
            soundcore = &s.rollback();
            play(s, o, runbegun, r, out);
            heardsounds = nullptr;
            soundcore = nullptr;
            if (r.end != "done" || r.sums.size() < static_cast<size_t>(o.frames) || r.outoforder)
                status = 3;
            for (int p = 0; p < r.machines; p++)
                if (s.rollback().dropped(p)) r.drops.push_back(p);
            r.controls = s.confirmedcontrols();
            // A dropped machine's players changed hands at a frame the controls do not
            // show, so only a match without drops can be replayed from them.
            if (r.drops.empty()) {
                std::vector<CSoundHeard> confirmed;
                replay(start, r.controls, r, confirmed);
                comparesounds(played, confirmed, r.replayed, r);
                if (r.replaydiffers && !status) status = 4;
            } else if (!status) {
                status = 3;
            }
        }
    }
    if (!o.json.empty() && !writepeerreport(r, o.json.c_str())) {
        fprintf(stderr, "netpeer: %s cannot be written\n", o.json.c_str());
        if (!status) status = 1;
    }
    fprintf(out, "%s\n", peersummary(r).c_str());
    cleanupmatch();
    benchstopgame();
    return status;
}

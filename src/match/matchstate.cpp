#include "match/matchstate.h"

#include "core/bounce.h"
#include "core/rng.h"
#include "core/settings.h"
#include "core/statehash.h"
#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "match/matchstats.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/steermemory.h"

#include <cstring>
#include <type_traits>

namespace {

// A plain global copied as its bytes.
template <typename T, T* global> void saveplain(void* copy) {
    memcpy(copy, global, sizeof(T));
}
template <typename T, T* global> void restoreplain(const void* copy) {
    memcpy(global, copy, sizeof(T));
}
template <typename T, T* global>
constexpr CStatePart plainpart(const char* name, void (*hash)(CStateHash&), void (*reset)()) {
    return {name, sizeof(T), saveplain<T, global>, restoreplain<T, global>, nullptr, hash, reset};
}

// Players are copied whole, in list order; a copy never holds more than the slots.
static_assert(std::is_trivially_copyable<CPlayer>::value, "a player is copied as its bytes");
struct CPlayersCopy {
    int32_t count;
    alignas(CPlayer) unsigned char players[PLAYER_SLOTS][sizeof(CPlayer)];
};

void saveplayers(void* copy) {
    CPlayersCopy* c = static_cast<CPlayersCopy*>(copy);
    c->count = players.count;
    for (int i = 0; i < players.count; i++)
        memcpy(c->players[i], players.list[i], sizeof(CPlayer));
}

void restoreplayers(const void* copy) {
    const CPlayersCopy* c = static_cast<const CPlayersCopy*>(copy);
    // Players still in the list are overwritten in place; the rest are made or deleted.
    for (int i = c->count; i < players.count; i++) {
        delete players.list[i];
        players.list[i] = nullptr;
    }
    for (int i = 0; i < c->count; i++) {
        const CPlayer* saved = reinterpret_cast<const CPlayer*>(c->players[i]);
        if (i < players.count)
            *players.list[i] = *saved;
        else
            players.list[i] = new CPlayer(*saved);
    }
    players.count = c->count;
}

// The keys a player reads are this machine's own (rebound on the key page, numbered by
// the platform) and say nothing about the match, whose players read only the frame's
// controls. In their place a player counts with the classic bindings of its slot as
// numbered when checksums were first recorded, so recorded checksums stay valid and
// machines with other bindings still agree.
static const int32_t CLASSIC_KEYNUMBERS[PLAYER_SLOTS][3] = {
    {276, 275, 273}, // left, right and up arrows
    {97, 100, 119},  // a, d, w
    {104, 107, 117}, // h, k, u
    {257, 259, 261}, // keypad 1, 3, 5
};

static void hashplayer(CStateHash& h, const CPlayer& p) {
    hashplayerslot(h, &p);
    const int slot = playerslot(&p);
    for (int action = 0; action < 3; action++)
        h.add(slot >= 0 ? CLASSIC_KEYNUMBERS[slot][action] : -1);
    h.add(p.streak);
    h.add(p.airstreak);
    h.add(p.x);
    h.add(p.y);
    h.add(p.velx);
    h.add(p.vely);
    h.add(p.inputdir);
    h.add(p.inair);
    h.add(p.jumplatch);
    h.add(p.cpuleft);
    h.add(p.cpuright);
    h.add(p.cpujump);
    h.add(p.cpu);
    h.add(p.oldy);
    hashsprite(h, p.sprites[0]);
    h.add(p.spriteindex);
    h.add(p.animtimer);
}

void hashplayers(CStateHash& h) {
    h.add(players.count);
    for (int i = 0; i < players.count; i++)
        if (players.list[i]) hashplayer(h, *players.list[i]);
}

// Effects are copied into fixed slots of the copy itself, in list order, so every index
// comes back on a restore.
struct CEffectsCopy {
    int32_t count;
    CEffectSlot slots[EYECANDY_MAX];
};

CEyecandy* copiedeffect(const CEffectsCopy* c, int i) {
    return reinterpret_cast<CEyecandy*>(const_cast<CEffectSlot*>(&c->slots[i]));
}

void dropeffects(void* copy) {
    CEffectsCopy* c = static_cast<CEffectsCopy*>(copy);
    for (int32_t i = 0; i < c->count; i++)
        copiedeffect(c, i)->~CEyecandy();
    c->count = 0;
}

void saveeffects(void* copy) {
    dropeffects(copy);
    CEffectsCopy* c = static_cast<CEffectsCopy*>(copy);
    for (int32_t i = 0; i < eyecandy.count; i++)
        eyecandy.list[i]->cloneinto(&c->slots[i]);
    c->count = eyecandy.count;
}

void restoreeffects(const void* copy) {
    const CEffectsCopy* c = static_cast<const CEffectsCopy*>(copy);
    eyecandy.clear();
    for (int32_t i = 0; i < c->count; i++)
        eyecandy.add(copiedeffect(c, i)->clone());
}

void hasheffects(CStateHash& h) {
    h.add(eyecandy.count);
    for (int i = 0; i < eyecandy.count; i++)
        if (eyecandy.list[i]) eyecandy.list[i]->hashstate(h);
}

void reseteffects() {
    eyecandy.clear();
}

// The mode the match plays and what it holds; its players are found by slot, so the
// mode comes after the players.
struct CModeCopy {
    CMode* mode;
    int32_t index;
    CModeState state;
};

void savemode(void* copy) {
    CModeCopy* c = static_cast<CModeCopy*>(copy);
    c->mode = currentmode;
    c->index = currentmodeindex;
    c->state = CModeState{{-1, -1}, {0, 0, 0}};
    if (currentmode) currentmode->savestate(c->state);
}

void restoremode(const void* copy) {
    const CModeCopy* c = static_cast<const CModeCopy*>(copy);
    currentmode = c->mode;
    currentmodeindex = c->index;
    if (currentmode) currentmode->loadstate(c->state);
}

void hashmode(CStateHash& h) {
    h.add(static_cast<int32_t>(currentmodeindex));
    if (currentmode) currentmode->hashstate(h);
}

struct CBounceCopy {
    Uint16 offset;
    bool bounce;
    float speed;
    float height;
};

void savebounce(void* copy) {
    *static_cast<CBounceCopy*>(copy) = {yoffset, bouncing, bouncespeed, bounceheight};
}

void restorebounce(const void* copy) {
    const CBounceCopy* c = static_cast<const CBounceCopy*>(copy);
    yoffset = c->offset;
    bouncing = c->bounce;
    bouncespeed = c->speed;
    bounceheight = c->height;
}

void hashbounce(CStateHash& h) {
    h.add(static_cast<uint32_t>(yoffset));
    h.add(bouncing);
    h.add(bouncespeed);
    h.add(bounceheight);
}

void saverandom(void* copy) {
    rngsave(static_cast<CRandomState*>(copy));
}

void restorerandom(const void* copy) {
    rngrestore(*static_cast<const CRandomState*>(copy));
}

void hashrandom(CStateHash& h) {
    CRandomState random;
    rngsave(&random);
    for (int32_t w : random.words)
        h.add(w);
}

void savescores(void* copy) {
    int32_t* points = static_cast<int32_t*>(copy);
    for (int i = 0; i < PLAYER_SLOTS; i++)
        points[i] = scores[i].score;
}

void restorescores(const void* copy) {
    const int32_t* points = static_cast<const int32_t*>(copy);
    for (int i = 0; i < PLAYER_SLOTS; i++)
        scores[i].score = points[i];
}

void hashscores(CStateHash& h) {
    for (const CScore& s : scores)
        h.add(s.score);
}

void savesteering(void* copy) {
    savesmartsteer(static_cast<CSmartState*>(copy));
}

void restoresteering(const void* copy) {
    restoresmartsteer(static_cast<const CSmartState*>(copy));
}

} // namespace

// The parts of a match. A part without a start says why beside it.
constexpr CStatePart matchparts[] = {
    {"players", sizeof(CPlayersCopy), saveplayers, restoreplayers, nullptr, hashplayers,
     clearplayers},
    {"effects", sizeof(CEffectsCopy), saveeffects, restoreeffects, dropeffects, hasheffects,
     reseteffects},
    // Chosen in the menu; the mode's own state starts in its init at the match's set-up.
    {"mode", sizeof(CModeCopy), savemode, restoremode, nullptr, hashmode, nullptr},
    // The pause between "winner" texts runs on from match to match.
    plainpart<int32_t, &winnertimer>(
        "winner countdown", [](CStateHash& h) { h.add(winnertimer); }, nullptr),
    plainpart<bool, &gameover>(
        "result", [](CStateHash& h) { h.add(gameover); }, [] { gameover = false; }),
    plainpart<int, &startplayercount>(
        "players at the start",
        [](CStateHash& h) { h.add(static_cast<int32_t>(startplayercount)); },
        [] { startplayercount = 0; }),
    {"bounce", sizeof(CBounceCopy), savebounce, restorebounce, nullptr, hashbounce, resetbounce},
    // Seeded at the start of every match (a demo's or the host's seed, or the menu's).
    {"random", sizeof(CRandomState), saverandom, restorerandom, nullptr, hashrandom, nullptr},
    // Every player made at the start zeroes its slot's points.
    {"scores", sizeof(int32_t) * PLAYER_SLOTS, savescores, restorescores, nullptr, hashscores,
     nullptr},
    plainpart<int, &topscore>(
        "top score", [](CStateHash& h) { h.add(static_cast<int32_t>(topscore)); },
        [] { topscore = 1; }),
    // The options page's choice of steering.
    plainpart<bool, &smartcpu>(
        "steering", [](CStateHash& h) { h.add(smartcpu); }, nullptr),
    // A new player forgets its slot's memory.
    {"steering memory", sizeof(CSmartState) * PLAYER_SLOTS, savesteering, restoresteering, nullptr,
     hashsmartsteer, nullptr},
    // What the match did so far, for its results: restored with it, never hashed.
    plainpart<CMatchStats, &matchstats>("statistics", nullptr, resetstats),
};
const int MATCHPART_COUNT = static_cast<int>(sizeof matchparts / sizeof matchparts[0]);

static constexpr size_t alignup(size_t n) {
    return (n + MATCHSTATE_ALIGN - 1) / MATCHSTATE_ALIGN * MATCHSTATE_ALIGN;
}

static constexpr size_t partoffset(int part) {
    size_t offset = 0;
    for (int i = 0; i < part; i++)
        offset += alignup(matchparts[i].size);
    return offset;
}
static_assert(partoffset(sizeof matchparts / sizeof matchparts[0]) <= MATCHSTATE_BYTES,
              "a snapshot holds every part");

size_t matchpartoffset(int part) {
    return partoffset(part);
}

void resetmatchparts() {
    for (int i = 0; i < MATCHPART_COUNT; i++)
        if (matchparts[i].reset) matchparts[i].reset();
}

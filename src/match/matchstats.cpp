/*
 * Keeps the running match's record: kills arrive through the killcounter hook, scores once per
 * counted frame. The hook and the sampling step are set by resetstats, which must run before
 * startstats takes sample 0 and countstatsframe carries on from there. sampledscore reads the
 * score curve back by frame. The names set by setslotname live outside the record, so a reset
 * leaves them alone.
 */
#include "match/matchstats.h"

#include "core/bounce.h"
#include "core/playername.h"
#include "modes/mode.h"
#include "player/contact.h"
#include "player/player.h"

#include <cstdio>
#include <cstring>

CMatchStats matchstats; // see resetstats, countstatsframe and countkill

static void takesample() {
    CMatchStats& s = matchstats;
    if (s.samplecount == STATS_SAMPLES) {
        // Full: keep every other sample, which leaves sample i at frame i * sampleevery.
        for (int i = 0; i < STATS_SAMPLES / 2; i++)
            memcpy(s.samples[i], s.samples[2 * i], sizeof s.samples[i]);
        s.samplecount = STATS_SAMPLES / 2;
        // Frame 1920 is the first to find 120 samples at step 16: 60 stay, the step becomes 32,
        // and the new sample lands at index 60, as 60 * 32 = 1920.
        s.sampleevery *= 2;
    }
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        s.samples[s.samplecount][slot] = scores[slot].score;
    s.samplecount++;
}

void resetstats() {
    memset(&matchstats, 0, sizeof matchstats);
    matchstats.sampleevery = STATS_FIRSTEVERY;
    killcounter = countkill;
}

void startstats() {
    matchstats.samplecount = 0;
    takesample();
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        matchstats.lastscores[slot] = scores[slot].score;
    // Slots without a listed player keep the false that resetstats gave them.
    for (int i = 0; i < players.count; i++) {
        const int slot = playerslot(players.list[i]);
        if (slot >= 0) matchstats.cpu[slot] = players.list[i]->cpu;
    }
}

void countstatsframe() {
    CMatchStats& s = matchstats;
    if (s.decided) return;
    s.frames++;
    if (currentmode) currentmode->countfigures(s.figures);
    if (s.frames % s.sampleevery == 0) takesample();
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        s.lastscores[slot] = scores[slot].score;
    // Set last, so the deciding frame's figures and scores still count; later calls return at the
    // top.
    if (gameover) s.decided = true;
}

void countkill(const CPlayer* killer, const CPlayer* victim) {
    // Kills after the result (the time mode's, which score nothing) are not the match's.
    if (gameover || matchstats.decided) return;
    const int k = playerslot(killer);
    const int v = playerslot(victim);
    if (k < 0 || v < 0) return;
    matchstats.kills[k]++;
    matchstats.deaths[v]++;
    matchstats.killsof[k][v]++;
    if (killer->streak > matchstats.beststreak[k]) matchstats.beststreak[k] = killer->streak;
}

int32_t sampledscore(int slot, int32_t frame) {
    const CMatchStats& s = matchstats;
    if (slot < 0 || slot >= PLAYER_SLOTS) return 0;
    if (frame >= s.frames || s.samplecount == 0) return s.lastscores[slot];
    // Rounds down: at step 16, frame 40 gives sample 2, taken at frame 32; negative frames read
    // sample 0.
    int i = frame < 0 ? 0 : frame / s.sampleevery;
    if (i >= s.samplecount) i = s.samplecount - 1;
    return s.samples[i][slot];
}

// Names shown in place of the slots' own, "" for none; set by a match across machines.
static char shownnames[PLAYER_SLOTS][PLAYERNAME_SIZE + 1];

const char* slotname(int slot) {
    if (slot < 0 || slot >= PLAYER_SLOTS) return "";
    return shownnames[slot][0] ? shownnames[slot] : scores[slot].name;
}

void setslotname(int slot, const char* name) {
    if (slot < 0 || slot >= PLAYER_SLOTS) return;
    snprintf(shownnames[slot], sizeof shownnames[slot], "%s", name ? name : "");
}

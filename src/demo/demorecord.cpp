/*
 * Records a match as its starting settings, the controls of each frame and checksums to test a
 * replay against. demomatchstart fills the header and installs recordcontrols, which appends
 * controls to the shared recording; demoframeend counts frames and adds checksums; demomatchend
 * removes the recorder and saves. recordingon ties the three together: it is set only when the
 * header was captured. Frame counting and checksum printing also work without a recording.
 */
#include "demo/demorecord.h"

#include "player/steermemory.h"

#include "core/rng.h"
#include "core/settings.h"
#include "level/map.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "modes/mode.h"

#include <cstdio>
#include <cstring>

const char* recordpath = nullptr; // set from the command line
uint32_t matchframes = 0;         // counted by demoframeend, reset by demomatchstart

static CDemo recording;                 // the match being recorded
static bool recordingon = false;        // recording holds a match in progress
static uint32_t countedframes = 0;      // gatheredrecords when demoframeend last looked
static int recordedmatches = 0;         // the number of recordpath's name last written to
static char numberedfor[DEMO_PATHSIZE]; // the recordpath recordedmatches counts for

static void recordcontrols(CFrameControls controls) {
    if (recording.frames.size() < DEMO_MAX_FRAMES) recording.frames.push_back(controls);
}

// Hashes the table's raw bytes, so a change to its values, size or layout makes applydemo refuse
// demos recorded before it.
uint64_t tiletypehash() {
    uint8_t bytes[sizeof map.tiletypes];
    memcpy(bytes, map.tiletypes, sizeof bytes);
    return hashbytes(bytes, sizeof bytes);
}

bool makematchsettings(CMatchSettings* s, char* error, size_t errorsize) {
    snprintf(s->gameversion, sizeof s->gameversion, "%s", DEMO_GAMEVERSION);
    s->numplayers = numplayers;
    s->numcpus = numcpus;
    s->smartcpu = smartcpu;
    s->modeindex = currentmodeindex;
    // The limit belongs to the current mode; with no mode, or a mode without a limit field, 0 is
    // stored.
    int32_t* limit = currentmode ? currentmode->limitfield() : nullptr;
    s->limit = limit ? *limit : 0;
    s->winnertimer = winnertimer;
    // Only the seed is noted, not how many numbers were drawn since.
    s->seed = lastseed();
    const char* level = maplist.current ? maplist.current->filename : "";
    snprintf(s->levelname, sizeof s->levelname, "%s", level);
    s->tilesethash = tiletypehash();
    s->levelhash = 0;
    if (!hashfile(level, &s->levelhash)) {
        snprintf(error, errorsize, "the level file %s cannot be read", level);
        return false;
    }
    return true;
}

bool capturedemoheader(CDemo* demo, char* error, size_t errorsize) {
    // The same recording object serves match after match, so the previous one's frames and blocks
    // must go first.
    demo->frames.clear();
    demo->blocks.clear();
    demo->finalchecksum = 0;
    return makematchsettings(&demo->settings, error, errorsize);
}

void demomatchstart() {
    matchframes = 0;
    // Starting from the present count keeps controls gathered before this match from counting as
    // its first frame.
    countedframes = gatheredrecords;
    if (!recordpath) return;
    char error[DEMO_ERRORSIZE];
    recordingon = capturedemoheader(&recording, error, sizeof error);
    if (!recordingon) {
        printf("demo not recorded: %s\n", error);
        return;
    }
    controlrecorder = recordcontrols;
}

void demoframeend() {
    // A frame that only drew (nothing gathered) is not a frame of the match.
    if (gatheredrecords == countedframes) return;
    countedframes = gatheredrecords;
    // Tested before counting: once matchframes reaches the cap, finalchecksum stays that of the
    // last frame stored.
    if (recordingon && matchframes >= DEMO_MAX_FRAMES) return; // the demo holds no more
    matchframes++;
    const bool print = checksumevery > 0 && matchframes % checksumevery == 0;
    const bool block = recordingon && matchframes % DEMO_BLOCK_FRAMES == 0;
    if (!print && !block && !recordingon) return;
    // While recording this runs for every counted frame, since the match may be left after any of
    // them and finalchecksum must belong to the last.
    const uint64_t sum = matchchecksum();
    if (print) printf("frame %u checksum %016llx\n", matchframes, (unsigned long long)sum);
    if (block) recording.blocks.push_back(sum);
    if (recordingon) recording.finalchecksum = sum;
}

void demomatchend() {
    if (!recordingon) return;
    recordingon = false;
    // Removed ahead of the early returns below, so no later controls reach a finished recording.
    controlrecorder = nullptr;
    if (recording.frames.empty()) {
        printf("demo not recorded: the match was left before its first frame\n");
        return;
    }
    if (strcmp(numberedfor, recordpath) != 0) {
        snprintf(numberedfor, sizeof numberedfor, "%s", recordpath);
        recordedmatches = 0;
    }
    // A name another run (or anything else) holds is passed over for the next one.
    char path[DEMO_PATHSIZE];
    char error[DEMO_ERRORSIZE];
    const int number = savenewdemo(recordpath, recordedmatches + 1, recording, path, sizeof path,
                                   error, sizeof error);
    if (!number) {
        printf("%s\n", error);
        return;
    }
    // If number 3 was tried but 4 was used, the next match starts at 5; a failed save leaves the
    // count unchanged.
    recordedmatches = number;
    printf("demo %s: recorded %u frames, final checksum %016llx\n", path,
           static_cast<unsigned>(recording.frames.size()),
           (unsigned long long)recording.finalchecksum);
}

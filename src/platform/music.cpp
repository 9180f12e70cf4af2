#include "platform/music.h"

#include "platform/mixerlib.h"

#include <cstdio>
#include <string>

// While paused the music steps back a quarter of its level (-12 dB): still there, out
// of the way of a conversation over the pause.
#define MUSIC_LOWEREDPARTS 4

static std::string wanted;     // the track the menu or the match asks for; "" for none
static bool allowed;           // the sound and music switches are both on
static bool lowered;           // a paused match
static int percent = 100;      // the volume setting
static const CMixerLib* mixer; // SDL_mixer, once music was first allowed and wanted
static Mix_Music* track;       // the loaded track, playing; null when silent
static std::string playing;    // path of track
static std::string refused;    // the last path that would not load, said once

static void setlevel() {
    int level = MIX_MAX_VOLUME * percent / 100;
    if (lowered) level /= MUSIC_LOWEREDPARTS;
    mixer->volumemusic(level);
}

static void stop() {
    if (!track) return;
    mixer->haltmusic();
    mixer->freemusic(track);
    track = nullptr;
    playing.clear();
}

// Brings what plays in line with what is wanted and allowed.
static void follow() {
    const bool heard = allowed && !wanted.empty();
    if (!heard) {
        stop();
        return;
    }
    if (track && playing == wanted) return;
    if (!mixer) mixer = mixerlib();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!mixer || !mixer->queryspec(&rate, &format, &channels)) return; // no device: silence
    stop();
    track = mixer->loadmus(wanted.c_str());
    if (!track) {
        if (refused != wanted)
            printf("music: cannot play %s (%s)\n", wanted.c_str(), SDL_GetError());
        refused = wanted;
        return;
    }
    setlevel();
    if (mixer->playmusic(track, -1) < 0) { // -1: loops until stopped
        mixer->freemusic(track);
        track = nullptr;
        return;
    }
    playing = wanted;
}

void setmusictrack(const char* path) {
    wanted = path ? path : "";
    follow();
}

void allowmusic(bool on) {
    if (on == allowed) return;
    allowed = on;
    follow();
}

void lowermusic(bool on) {
    lowered = on;
    if (track) setlevel();
}

void setmusicvolume(int p) {
    percent = p < 0 ? 0 : p > 100 ? 100 : p;
    if (track) setlevel();
}

const char* musicplaying() {
    return track ? playing.c_str() : nullptr;
}

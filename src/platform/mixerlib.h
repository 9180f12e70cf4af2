#pragma once
// SDL_mixer, loaded while the game runs instead of when it starts: the library and the
// seventy others it needs take a fifth of the start-up to map, and on a thread of their
// own that happens while the window opens.

#include <SDL_mixer.h>

// The SDL_mixer calls the sound layer makes.
struct CMixerLib {
    int (*openaudio)(int frequency, Uint16 format, int channels, int chunksize);
    int (*allocatechannels)(int numchans);
    int (*volume)(int channel, int volume);
    int (*queryspec)(int* frequency, Uint16* format, int* channels);
    int (*playchanneltimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*haltchannel)(int channel);
    void (*closeaudio)();
    void (*setpostmix)(void (*mixed)(void* udata, Uint8* stream, int len), void* arg);
    // The music channel: one streamed track at a time, mixed under the effects.
    Mix_Music* (*loadmus)(const char* file);
    void (*freemusic)(Mix_Music* music);
    int (*playmusic)(Mix_Music* music, int loops);
    int (*haltmusic)();
    int (*volumemusic)(int volume);
};

// Starts loading SDL_mixer on a thread of its own; at most once.
void startloadingmixer();
// SDL_mixer, waited for (or loaded now when nothing started it); null when the library
// or one of its calls is missing, and then the game plays without sound.
const CMixerLib* mixerlib();

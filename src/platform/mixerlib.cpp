#include "platform/mixerlib.h"

#include "platform/quitsignal.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>

namespace {

#define MIXERLIB_SONAME "libSDL_mixer-1.2.so.0" // the library built against

template <typename F> bool lookup(void* library, const char* name, F& call) {
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

bool loadmixer(CMixerLib& lib) {
    // Every symbol now, on the loading thread, rather than at each first call.
    void* library = dlopen(MIXERLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    return lookup(library, "Mix_OpenAudio", lib.openaudio) &&
           lookup(library, "Mix_AllocateChannels", lib.allocatechannels) &&
           lookup(library, "Mix_Volume", lib.volume) &&
           lookup(library, "Mix_QuerySpec", lib.queryspec) &&
           lookup(library, "Mix_PlayChannelTimed", lib.playchanneltimed) &&
           lookup(library, "Mix_HaltChannel", lib.haltchannel) &&
           lookup(library, "Mix_CloseAudio", lib.closeaudio) &&
           lookup(library, "Mix_SetPostMix", lib.setpostmix) &&
           lookup(library, "Mix_LoadMUS", lib.loadmus) &&
           lookup(library, "Mix_FreeMusic", lib.freemusic) &&
           lookup(library, "Mix_PlayMusic", lib.playmusic) &&
           lookup(library, "Mix_HaltMusic", lib.haltmusic) &&
           lookup(library, "Mix_VolumeMusic", lib.volumemusic);
}

// The library stays loaded for the whole run; the thread is waited for at the latest
// when the program ends.
struct CMixerLoader {
    CMixerLib lib = {};
    bool started = false, loaded = false;
    std::thread loading;
    ~CMixerLoader() {
        if (loading.joinable()) loading.join();
    }
};

CMixerLoader loader;

} // namespace

void startloadingmixer() {
    if (loader.started) return;
    loader.started = true;
    try {
        CQuitSignalsHeld held; // the quit signals go to the main thread
        loader.loading = std::thread([] { loader.loaded = loadmixer(loader.lib); });
    } catch (const std::system_error&) {
        loader.loaded = loadmixer(loader.lib); // no thread to be had: load it here
    }
}

const CMixerLib* mixerlib() {
    if (!loader.started) {
        loader.started = true;
        loader.loaded = loadmixer(loader.lib);
    }
    if (loader.loading.joinable()) loader.loading.join();
    return loader.loaded ? &loader.lib : nullptr;
}

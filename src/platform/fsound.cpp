#include "platform/fsound.h"

#include "platform/mixerlib.h"
#include "platform/quitsignal.h"
#include "platform/sounddecode.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A sample owns its converted audio; the chunk only points into it, so SDL_mixer
// never frees it.
struct FSOUND_SAMPLE {
    std::vector<Uint8> audio; // whole frames in the mixer's format
    Mix_Chunk chunk;
};

#define FSOUND_CHUNKFRAMES 1024 // mixer buffer, about 23 ms at 44100 Hz
// SDL never runs a device below this rate (Hz); samples are also made for it when no
// device opened.
#define FSOUND_DEVICERATE 44100

static bool audiosubsystem;                // SDL audio started by FSOUND_Init
static bool mixeropen;                     // SDL_mixer opened by FSOUND_Init
static const CMixerLib* mixer;             // its calls, while open
static std::vector<FSOUND_SAMPLE*> loaded; // every sample since start; freed by FSOUND_Close
// What FSOUND_Init was asked for, kept for FSOUND_Reopen; tried says it was called.
static bool tried;
static int askedrate, askedchannels;
// Why the last try to open a device failed (SDL's words); empty while one is open.
static char nodevice[256];
// The buffers mixed since the device opened; counted on SDL's audio thread.
static std::atomic<unsigned> buffersmixed{0};

// Longest wait for a reopened device's first buffer (milliseconds, some forty buffers).
#define FSOUND_FIRSTBUFFERMS 1000

#define SDL2_SONAME "libSDL2-2.0.so.0" // the SDL that sdl12-compat runs on

typedef SDL_audiostatus (*CAudioStatus)();

// SDL 1.2 has no word for a device that went away, and keeps calling the mixer as if
// it played; the SDL 2 under sdl12-compat stops its device then. Its status call for
// the device the 1.2 calls open, found by name (SDL 2 is sdl12-compat's, never loaded
// by us); SDL 1.2's own call, which never says stopped, where there is no SDL 2.
static CAudioStatus audiostatus() {
    static const CAudioStatus call = [] {
        CAudioStatus found = nullptr;
        if (void* sdl2 = dlopen(SDL2_SONAME, RTLD_NOW | RTLD_NOLOAD)) {
            found = reinterpret_cast<CAudioStatus>(dlsym(sdl2, "SDL_GetAudioStatus"));
            dlclose(sdl2);
        }
        return found ? found : SDL_GetAudioStatus;
    }();
    return call;
}

// Called by SDL_mixer after each buffer it mixes, on the audio thread.
static void onmixed(void* /*udata*/, Uint8* /*stream*/, int /*len*/) {
    ++buffersmixed;
}

static bool devicelost() {
    return mixeropen && audiostatus()() == SDL_AUDIO_STOPPED;
}

void FSOUND_Preload() {
    startloadingmixer();
}

void FSOUND_SetVolumePercent(int percent) {
    if (mixeropen) mixer->volume(-1, MIX_MAX_VOLUME * percent / 100);
}

// Stops the mixer and SDL's audio; the samples stay.
static void closedevice() {
    if (mixeropen) {
        mixer->haltchannel(-1);
        mixer->closeaudio(); // the mixing thread has stopped: the audio may go
        mixeropen = false;
    }
    if (audiosubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audiosubsystem = false;
    }
}

// Notes SDL's reason for the failed step in nodevice and undoes what was started.
static bool notopened(const char* why) {
    snprintf(nodevice, sizeof nodevice, "%s", why && *why ? why : "no reason given");
    closedevice();
    return false;
}

static bool matchesloaded(); // the samples are in the open mixer's format

static bool opendevice() {
    mixer = mixerlib();
    if (!mixer) return notopened("SDL_mixer cannot be loaded");
    // The game only starts video, so audio is started here.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return notopened(SDL_GetError());
    audiosubsystem = true;
    // Asked for less, SDL runs the device at its lowest rate anyway and resamples the
    // whole mix to it while the game plays; mixing at the device's rate instead leaves
    // that to the one conversion of each sample at load.
    int devicerate = askedrate < FSOUND_DEVICERATE ? FSOUND_DEVICERATE : askedrate;
    if (mixer->openaudio(devicerate, AUDIO_S16SYS, 2, FSOUND_CHUNKFRAMES) < 0)
        return notopened(SDL_GetError());
    mixeropen = true;
    if (!matchesloaded()) return notopened("it runs another format than the loaded sounds");
    nodevice[0] = '\0';
    buffersmixed = 0;
    mixer->setpostmix(onmixed, nullptr);
    mixer->allocatechannels(askedchannels > 0 ? askedchannels : 1);
    return true;
}

static void saysilent() {
    printf("sound: no device (%s), playing silent\n", nodevice);
}

signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int /*flags*/) {
    if (mixeropen) return 1;
    tried = true;
    askedrate = mixrate;
    askedchannels = maxchannels;
    if (opendevice()) return 1;
    saysilent();
    return 0;
}

bool FSOUND_Reopen() {
    if (!tried) return false;
    if (mixeropen && !devicelost()) return true;
    const bool lost = mixeropen;
    if (lost) {
        printf("sound: the device stopped, opening it again\n");
        closedevice();
    }
    char before[sizeof nodevice];
    snprintf(before, sizeof before, "%s", nodevice);
    if (opendevice()) {
        // SDL's audio thread reads SDL's settings list without a lock as it starts,
        // and the match start that follows changes it (opening the pads): wait for its
        // first buffer, which comes after that reading.
        Uint32 opened = SDL_GetTicks();
        while (buffersmixed.load() == 0 && SDL_GetTicks() - opened < FSOUND_FIRSTBUFFERMS)
            SDL_Delay(1);
        printf("sound: device open\n");
        return true;
    }
    if (lost || strcmp(before, nodevice) != 0) saysilent(); // the same again goes unsaid
    return false;
}

const char* FSOUND_NoDevice() {
    if (devicelost()) return "the device stopped";
    return tried && !mixeropen ? nodevice : nullptr;
}

namespace {

// What every sample is converted to: the mixer's format, or the device rate's when no
// mixer opened.
struct CMixSpec {
    int rate = FSOUND_DEVICERATE, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    bool operator==(const CMixSpec& o) const {
        return rate == o.rate && channels == o.channels && format == o.format;
    }
};

bool mixspec(CMixSpec& spec) {
    spec = CMixSpec();
    return !mixeropen || mixer->queryspec(&spec.rate, &spec.format, &spec.channels);
}

CMixSpec loadedspec; // what the loaded samples were converted to, while there are any

bool decodefile(const char* path, const CMixSpec& spec, std::vector<Uint8>& audio) {
    CSoundPcm pcm;
    return decodemp3(path, pcm) && convertpcm(pcm, spec.rate, spec.format, spec.channels, audio);
}

// Sound files decoded ahead on worker threads, in the order given, while the game
// loads its pictures; FSOUND_Sample_Load takes each one's result when it comes to it.
struct CPrefetch {
    struct CFile {
        std::string path;
        bool done = false, ok = false, taken = false;
        std::vector<Uint8> audio;
    };
    CMixSpec spec;
    std::vector<CFile> files; // fixed while the workers run
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::thread> workers;

    void work() {
        for (size_t i; (i = next++) < files.size();) {
            std::vector<Uint8> audio;
            bool ok = decodefile(files[i].path.c_str(), spec, audio);
            std::lock_guard<std::mutex> hold(lock);
            files[i].audio.swap(audio);
            files[i].ok = ok;
            files[i].done = true;
            finished.notify_all();
        }
    }
    // Stops handing out files and waits for the ones being decoded.
    ~CPrefetch() {
        next = files.size();
        for (std::thread& worker : workers)
            worker.join();
    }
};

// At most this many sounds are decoded at once, leaving a core to the loading itself.
#define FSOUND_PREFETCHTHREADS 4

CPrefetch* prefetch = nullptr; // set by FSOUND_Sample_Prefetch until every file is taken

void endprefetch() {
    delete prefetch;
    prefetch = nullptr;
}

// The prefetched result for path, waited for; false when path was not prefetched for
// this mixer format (or was taken already).
bool takeprefetched(const char* path, const CMixSpec& spec, bool& ok, std::vector<Uint8>& audio) {
    if (!prefetch || !path || !(prefetch->spec == spec)) return false;
    bool found = false, alltaken = true;
    {
        std::unique_lock<std::mutex> hold(prefetch->lock);
        for (CPrefetch::CFile& file : prefetch->files) {
            if (!found && !file.taken && file.path == path) {
                prefetch->finished.wait(hold, [&] { return file.done; });
                file.taken = true;
                ok = file.ok;
                audio.swap(file.audio);
                found = true;
            }
            alltaken = alltaken && file.taken;
        }
    }
    if (alltaken) endprefetch();
    return found;
}

} // namespace

static bool matchesloaded() {
    CMixSpec spec;
    return loaded.empty() || (mixspec(spec) && spec == loadedspec);
}

void FSOUND_Sample_Prefetch(const char* const* paths, int count) {
    endprefetch();
    CMixSpec spec;
    if (!paths || count <= 0 || !mixspec(spec)) return;
    prefetch = new CPrefetch;
    prefetch->spec = spec;
    for (int i = 0; i < count; ++i)
        if (paths[i]) prefetch->files.push_back({paths[i], false, false, false, {}});
    unsigned cores = std::thread::hardware_concurrency();
    size_t threads = cores > 1 ? cores - 1 : 1;
    if (threads > FSOUND_PREFETCHTHREADS) threads = FSOUND_PREFETCHTHREADS;
    if (threads > prefetch->files.size()) threads = prefetch->files.size();
    CPrefetch* started = prefetch;
    CQuitSignalsHeld held; // the quit signals go to the main thread
    for (size_t i = 0; i < threads; ++i)
        started->workers.emplace_back([started] { started->work(); });
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* path, unsigned int /*mode*/,
                                  int /*offset*/, int /*length*/) {
    // Every sample is converted to what the mixer runs at.
    CMixSpec spec;
    if (!mixspec(spec)) return nullptr;

    FSOUND_SAMPLE* sample = new FSOUND_SAMPLE;
    bool ok = false;
    if (!takeprefetched(path, spec, ok, sample->audio)) ok = decodefile(path, spec, sample->audio);
    if (!ok) {
        delete sample;
        return nullptr;
    }
    sample->chunk.allocated = 0;
    sample->chunk.abuf = sample->audio.data();
    sample->chunk.alen = static_cast<Uint32>(sample->audio.size());
    sample->chunk.volume = MIX_MAX_VOLUME;
    loadedspec = spec;
    loaded.push_back(sample);
    return sample;
}

int FSOUND_PlaySound(int /*channel*/, FSOUND_SAMPLE* sample) {
    // Without a device every sound is silent; only "any free channel" is offered.
    if (!sample || !mixeropen) return -1;
    return mixer->playchanneltimed(-1, &sample->chunk, 0, -1);
}

void FSOUND_Close() {
    endprefetch();
    closedevice();
    for (FSOUND_SAMPLE* sample : loaded)
        delete sample;
    loaded.clear();
    tried = false;
    nodevice[0] = '\0';
}

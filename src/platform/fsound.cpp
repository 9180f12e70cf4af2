#include "platform/fsound.h"

#include "platform/mixerlib.h"
#include "platform/quitsignal.h"
#include "platform/sounddecode.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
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
static int volumepercent = 100;            // set by FSOUND_SetVolumePercent

static void applyvolume() {
    if (mixeropen) mixer->volume(-1, MIX_MAX_VOLUME * volumepercent / 100);
}

void FSOUND_Preload() {
    startloadingmixer();
}

void FSOUND_SetVolumePercent(int percent) {
    volumepercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    applyvolume();
}

signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int /*flags*/) {
    if (mixeropen) return 1;
    mixer = mixerlib();
    // The game only starts video, so audio is started here.
    if (!mixer || SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return 0;
    audiosubsystem = true;
    // Asked for less, SDL runs the device at its lowest rate anyway and resamples the
    // whole mix to it while the game plays; mixing at the device's rate instead leaves
    // that to the one conversion of each sample at load.
    int devicerate = mixrate < FSOUND_DEVICERATE ? FSOUND_DEVICERATE : mixrate;
    if (mixer->openaudio(devicerate, AUDIO_S16SYS, 2, FSOUND_CHUNKFRAMES) < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audiosubsystem = false;
        return 0;
    }
    mixeropen = true;
    mixer->allocatechannels(maxchannels > 0 ? maxchannels : 1);
    applyvolume();
    return 1;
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
    if (mixeropen) {
        mixer->haltchannel(-1);
        mixer->closeaudio(); // the mixing thread has stopped: the audio may go
        mixeropen = false;
    }
    for (FSOUND_SAMPLE* sample : loaded)
        delete sample;
    loaded.clear();
    if (audiosubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audiosubsystem = false;
    }
}

#include "platform/fsound.h"

#include "platform/sounddecode.h"

#include <SDL.h>
#include <SDL_mixer.h>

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
static std::vector<FSOUND_SAMPLE*> loaded; // every sample since start; freed by FSOUND_Close
static int volumepercent = 100;            // set by FSOUND_SetVolumePercent

static void applyvolume() {
    if (mixeropen) Mix_Volume(-1, MIX_MAX_VOLUME * volumepercent / 100);
}

void FSOUND_SetVolumePercent(int percent) {
    volumepercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    applyvolume();
}

signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int /*flags*/) {
    if (mixeropen) return 1;
    // The game only starts video, so audio is started here.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return 0;
    audiosubsystem = true;
    // Asked for less, SDL runs the device at its lowest rate anyway and resamples the
    // whole mix to it while the game plays; mixing at the device's rate instead leaves
    // that to the one conversion of each sample at load.
    int devicerate = mixrate < FSOUND_DEVICERATE ? FSOUND_DEVICERATE : mixrate;
    if (Mix_OpenAudio(devicerate, AUDIO_S16SYS, 2, FSOUND_CHUNKFRAMES) < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audiosubsystem = false;
        return 0;
    }
    mixeropen = true;
    Mix_AllocateChannels(maxchannels > 0 ? maxchannels : 1);
    applyvolume();
    return 1;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* path, unsigned int /*mode*/,
                                  int /*offset*/, int /*length*/) {
    // Every sample is converted to what the mixer runs at.
    int rate = FSOUND_DEVICERATE, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (mixeropen && !Mix_QuerySpec(&rate, &format, &channels)) return nullptr;

    CSoundPcm pcm;
    if (!decodemp3(path, pcm)) return nullptr;
    FSOUND_SAMPLE* sample = new FSOUND_SAMPLE;
    if (!convertpcm(pcm, rate, format, channels, sample->audio)) {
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
    return Mix_PlayChannel(-1, &sample->chunk, 0);
}

void FSOUND_Close() {
    if (mixeropen) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio(); // the mixing thread has stopped: the audio may go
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

// The sound seam of the page: the same calls as the native sound layer, played by the
// browser's Web Audio. Each MP3 file is decoded by the browser's own decoder when it
// loads (the game waits for it, as natively), and each sound plays on a channel of its
// own through one volume control. Browsers start sound only after the player has
// pressed a key or clicked (page.js wakes it then).

#include "platform/fsound.h"

#include "platform/datafile.h"
#include "platform/sounddecode.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <vector>

struct FSOUND_SAMPLE {
    int id; // the browser's decoded buffer: Module.bopfraySounds[id]
};

namespace {

bool tried;                         // FSOUND_Init was called
bool opened;                        // the page's audio runs
int channels;                       // most sounds at once
char nodevice[256];                 // why there is no sound, while there is none
std::vector<FSOUND_SAMPLE*> loaded; // every sample since start; freed by FSOUND_Close

// The page's audio, or the browser's reason for having none ("" when it opened).
EM_JS(int, webaudio_open, (char* why, int whysize), {
    var Context = window.AudioContext || window.webkitAudioContext;
    var reason = String();
    if (!Context) {
        reason = 'the browser has no Web Audio';
    } else {
        try {
            var audio = Module.bopfrayAudio;
            if (!audio || audio.state == 'closed') {
                audio = Module.bopfrayAudio = new Context();
                Module.bopfrayVolume = audio.createGain();
                Module.bopfrayVolume.connect(audio.destination);
                Module.bopfrayPlaying = [];
                Module.bopfraySounds = Module.bopfraySounds || [null];
            }
            return 1;
        } catch (error) {
            reason = String(error);
        }
    }
    stringToUTF8(reason, why, whysize);
    return 0;
});

EM_JS(void, webaudio_close, (), {
    var audio = Module.bopfrayAudio;
    if (!audio) return;
    (Module.bopfrayPlaying || []).forEach(function(source) {
        if (source) try {
                source.stop();
            } catch (error) {
            }
    });
    Module.bopfrayPlaying = [];
    audio.close();
    Module.bopfrayAudio = null;
});

EM_JS(int, webaudio_running, (),
      { return Module.bopfrayAudio && Module.bopfrayAudio.state != 'closed' ? 1 : 0; });

EM_JS(void, webaudio_volume, (double gain), {
    if (Module.bopfrayVolume) Module.bopfrayVolume.gain.value = gain;
});

// Decodes the file's bytes with the browser's decoder; the buffer's id, or 0 when the
// browser cannot decode them. At most the first maxseconds are kept.
EM_ASYNC_JS(int, webaudio_decode, (const void* bytes, int size, double maxseconds), {
    var audio = Module.bopfrayAudio;
    if (!audio) return 0;
    var copy = HEAPU8.slice(bytes, bytes + size).buffer; // the decoder takes the array over
    try {
        var buffer = await audio.decodeAudioData(copy);
        if (!buffer || !buffer.length) return 0;
        var keep = Math.min(buffer.length, Math.floor(maxseconds * buffer.sampleRate));
        if (keep < buffer.length) {
            var cut = audio.createBuffer(buffer.numberOfChannels, keep, buffer.sampleRate);
            for (var c = 0; c < buffer.numberOfChannels; c++)
                cut.copyToChannel(buffer.getChannelData(c).subarray(0, keep), c);
            buffer = cut;
        }
        Module.bopfraySounds.push(buffer);
        return Module.bopfraySounds.length - 1;
    } catch (error) {
        return 0;
    }
});

// Plays buffer id on a free channel of the first count; the channel, or -1 when all are busy.
EM_JS(int, webaudio_play, (int id, int count), {
    var audio = Module.bopfrayAudio;
    var buffer = Module.bopfraySounds[id];
    if (!audio || !buffer) return -1;
    var playing = Module.bopfrayPlaying;
    var channel = 0;
    while (channel < count && playing[channel])
        channel++;
    if (channel >= count) return -1;
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(Module.bopfrayVolume);
    source.onended = function() {
        if (playing[channel] == source) playing[channel] = null;
    };
    playing[channel] = source;
    source.start();
    Module.bopfraySoundsPlayed = (Module.bopfraySoundsPlayed || 0) + 1; // for the tests
    return channel;
});

EM_JS(void, webaudio_forget, (int id), {
    if (Module.bopfraySounds && id > 0) Module.bopfraySounds[id] = null;
});

// The whole file, or false when it cannot be read.
bool readfile(const char* path, std::vector<unsigned char>& bytes) {
    char why[DATAFILE_WHYSIZE];
    FILE* file = path ? opendatafile(path, why, sizeof why) : nullptr;
    if (!file) return false;
    unsigned char chunk[16384];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = !ferror(file);
    fclose(file);
    return ok && !bytes.empty();
}

// A layer III frame header at the start (after an ID3 tag): the native layer decodes
// nothing else, and neither does this one, whatever the browser's decoder would take.
bool looksmp3(const std::vector<unsigned char>& b) {
    size_t at = 0;
    if (b.size() >= 10 && memcmp(b.data(), "ID3", 3) == 0)
        at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    return at + 4 <= b.size() && b[at] == 0xFF && (b[at + 1] & 0xE0) == 0xE0 &&
           ((b[at + 1] >> 1) & 3) == 1;
}

} // namespace

void FSOUND_Preload() {}

signed char FSOUND_Init(int /*mixrate*/, int maxchannels, unsigned int /*flags*/) {
    if (opened) return 1;
    tried = true;
    channels = maxchannels > 0 ? maxchannels : 1;
    opened = webaudio_open(nodevice, sizeof nodevice) != 0;
    if (opened) {
        nodevice[0] = '\0';
        return 1;
    }
    printf("sound: no device (%s), playing silent\n", nodevice);
    return 0;
}

bool FSOUND_Reopen() {
    if (!tried) return false;
    if (opened && webaudio_running()) return true;
    opened = webaudio_open(nodevice, sizeof nodevice) != 0;
    if (opened) printf("sound: device open\n");
    return opened;
}

const char* FSOUND_NoDevice() {
    return tried && !opened ? nodevice : nullptr;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* path, unsigned int /*mode*/,
                                  int /*offset*/, int /*length*/) {
    std::vector<unsigned char> bytes;
    if (!opened || !readfile(path, bytes) || !looksmp3(bytes)) return nullptr;
    const int id = webaudio_decode(bytes.data(), static_cast<int>(bytes.size()), SOUND_MAXSECONDS);
    if (!id) return nullptr;
    FSOUND_SAMPLE* sample = new FSOUND_SAMPLE{id};
    loaded.push_back(sample);
    return sample;
}

void FSOUND_Sample_Prefetch(const char* const* /*paths*/, int /*count*/) {
    // The browser decodes each file as it loads; there is nothing to start ahead.
}

int FSOUND_PlaySound(int /*channel*/, FSOUND_SAMPLE* sample) {
    if (!sample || !opened) return -1;
    return webaudio_play(sample->id, channels);
}

void FSOUND_SetVolumePercent(int percent) {
    if (opened) webaudio_volume(percent / 100.0);
}

void FSOUND_Close() {
    for (FSOUND_SAMPLE* sample : loaded) {
        webaudio_forget(sample->id);
        delete sample;
    }
    loaded.clear();
    if (opened) webaudio_close();
    opened = tried = false;
    nodevice[0] = '\0';
}

#pragma once
// Our own small sound layer with the call-site names the game uses for its sound
// library: samples are decoded MP3 files mixed by SDL_mixer on 64 channels.

struct FSOUND_SAMPLE; // a loaded sample; opaque to the game

#define FSOUND_FREE (-1) // "any free slot or channel"

// Starts loading the mixing library in the background, so that FSOUND_Init finds it
// loaded; FSOUND_Init loads it itself when this was not called. The environment must
// not change from here on: the constructors of the libraries it loads read it on that
// thread, and a setenv that moves the array under them crashes the game.
void FSOUND_Preload();
// Opens audio at mixrate Hz, or at the lowest rate SDL runs a device at when that is
// more (44100 Hz), 16-bit stereo, with maxchannels mixing channels.
// Without an audio device samples still load and playing is silent, and the log says
// so in one line with SDL's reason. True when audio opened.
signed char FSOUND_Init(int mixrate, int maxchannels, unsigned int flags);
// At a match start: when no device plays (none opened, or the open one stopped, as
// when its sound server dies), opens one again as FSOUND_Init did; loaded
// samples stay valid. Logs a change in one line. True when a device plays; false also
// before FSOUND_Init.
bool FSOUND_Reopen();
// Why no sound is heard: SDL's reason when no device opened, or that the open one
// stopped; null while a device plays and before FSOUND_Init.
const char* FSOUND_NoDevice();
// Decodes the whole MP3 file (at most its first 30 s) and resamples it to the
// mixer's format; null when it is missing, unreadable, not MP3 or holds no audio.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* path, unsigned int mode, int offset,
                                  int length);
// Starts decoding these MP3 files for the mixer on background threads, so that the
// FSOUND_Sample_Load of each (with the same path, once) waits for that result instead
// of decoding it then. Call after FSOUND_Init; a later call or FSOUND_Close drops what
// was not taken.
void FSOUND_Sample_Prefetch(const char* const* paths, int count);
// Plays the whole sample once on a free channel, mixed over what plays. Returns the
// channel, or -1 when the sample is null, every channel is busy or no device opened.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
// Sets the loudness of every channel of the open mixer to percent (0..100, the caller's
// volume setting, which holds it in range). A mixer opens at full loudness, so the
// setting is applied again after FSOUND_Init (setdefaults does) and FSOUND_Reopen.
void FSOUND_SetVolumePercent(int percent);
// Stops audio and frees every loaded sample; every handle is invalid afterwards.
// Safe when FSOUND_Init failed or was never called, and when called twice.
void FSOUND_Close();

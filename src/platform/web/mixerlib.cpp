// The page mixes its sound in the browser (src/platform/web/fsound.cpp): there is no
// SDL_mixer to load, and nothing waits for one.

#include "platform/mixerlib.h"

void startloadingmixer() {}

const CMixerLib* mixerlib() {
    return nullptr;
}

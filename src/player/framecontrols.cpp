#include "player/framecontrols.h"

#include "core/settings.h"

const CFrameControls* framecontrols = nullptr; // set by simulateframe for its duration

bool keyheld(int32_t code) {
    return keystates && code >= 0 && code < SDLK_LAST && keystates[code] != 0;
}

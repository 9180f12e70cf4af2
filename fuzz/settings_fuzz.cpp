// The settings file: parsesettings and applysettings on arbitrary bytes. Whatever the
// file says, no key may end up on two controls, every setting stays in its range, and
// the file the game would write next reads back without a single ignored line.

#include "fuzzsupport.h"

#include "core/keybindings.h"
#include "core/settings.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"
#include "shell/storedsettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setdefaults();
    creategamemodes();
    CStoredSettings stored;
    parsesettings(reinterpret_cast<const char*>(data), size, stored);
    applysettings(stored);

    if (numplayers < 2 || numplayers > 4 || numcpus < 0 || numcpus > 4) abort();
    if (numcpus > 0 && numplayers != 4) abort();
    if (volume < 0 || volume > 100 || volume % 10 != 0) abort();
    for (int s = 0; s < KEYBIND_SLOTS; s++)
        for (int a = 0; a < ACTION_COUNT; a++) {
            const int32_t key = keybindings[s][a];
            if (key <= SDLK_FIRST || key >= SDLK_LAST || keyreserved(key)) abort();
            if (keyinuse(key, s, a, nullptr, nullptr)) abort();
        }

    const std::string text = settingstext();
    CStoredSettings again;
    parsesettings(text.data(), text.size(), again);
    applysettings(again);
    if (again.badlines != 0 || settingstext() != text) abort();
    deletegamemodes();
    return 0;
}

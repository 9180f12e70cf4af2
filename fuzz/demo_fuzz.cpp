// Demo files: the reader on arbitrary bytes, from memory and through a file. Whatever
// it accepts must come back the same when written and read again.

#include "fuzzsupport.h"

#include "demo/demo.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDemo demo;
    char why[DEMO_ERRORSIZE];
    const bool accepted = decodedemo(data, size, &demo, why, sizeof why);
    if (!accepted && (!why[0] || strlen(why) >= sizeof why)) abort(); // a refusal says why

    CDemo fromfile;
    char line[DEMO_ERRORSIZE];
    const std::string path = fuzzfile("input.bfd", data, size);
    if (loaddemo(path.c_str(), &fromfile, line, sizeof line) != accepted) abort();
    if (!accepted) return 0;

    const std::vector<uint8_t> again = encodedemo(demo);
    CDemo back;
    if (!decodedemo(again.data(), again.size(), &back, why, sizeof why)) abort();
    const CMatchSettings& a = demo.settings;
    const CMatchSettings& b = back.settings;
    if (back.frames != demo.frames || back.blocks != demo.blocks ||
        back.finalchecksum != demo.finalchecksum || b.seed != a.seed ||
        strcmp(b.levelname, a.levelname) != 0 || b.levelhash != a.levelhash || b.limit != a.limit ||
        b.numplayers != a.numplayers)
        abort();
    return 0;
}

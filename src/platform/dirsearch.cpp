#include "platform/dirsearch.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Matching is case-sensitive, and a name that is only the suffix (".map") counts:
// it does end in ".map". stat follows symbolic links, so a link to a regular file
// is listed and a dangling one is not.
std::vector<std::string> findfiles(const char* folder, const char* suffix) {
    std::vector<std::string> names;
    if (!folder || !suffix) return names;
    DIR* dir = opendir(folder);
    if (!dir) return names;

    const size_t suffixlen = strlen(suffix);
    const std::string base = std::string(folder) + "/";
    while (const dirent* entry = readdir(dir)) {
        const size_t len = strlen(entry->d_name);
        if (len < suffixlen || memcmp(entry->d_name + len - suffixlen, suffix, suffixlen) != 0)
            continue;
        struct stat info;
        if (stat((base + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);

    // readdir gives the names in no useful order; byte order makes the ring repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

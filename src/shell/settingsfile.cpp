#include "shell/settingsfile.h"

#include "core/settings.h"
#include "shell/storedsettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string activepath; // the file in use this run, "" for none; set by loadsettingsfile
static std::string savedtext;  // the settings text the file holds; savesettingsifchanged updates it

std::string settingspath() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/bopfray/bopfray.conf";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/bopfray/bopfray.conf";
    return "";
}

// The file a write replaces: a symbolic link's target when the link leads to a plain
// file (a player who keeps the file elsewhere keeps the link), otherwise path itself.
static std::string writtenpath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* target = realpath(path.c_str(), nullptr);
    if (!target) return path;
    std::string resolved = target;
    free(target);
    if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return path;
    return resolved;
}

bool writesettingsatomically(const std::string& path, const std::string& text) {
    // Written beside the file it replaces, so the rename stays on one file system. The
    // temporary name carries the process id, so two games never share one.
    const std::string target = writtenpath(path);
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".tmp.%ld", static_cast<long>(getpid()));
    const std::string temp = target + suffix;
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == text.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Makes the folders of path that are missing.
static void makefolders(const std::string& path) {
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

static bool readfile(const std::string& path, std::string& out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    while (out.size() < SETTINGS_FILEMAX && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    fclose(f);
    if (out.size() > SETTINGS_FILEMAX) out.resize(SETTINGS_FILEMAX);
    return true;
}

void loadsettingsfile(bool create) {
    activepath.clear();
    const std::string path = settingspath();
    if (path.empty()) {
        if (create)
            printf("settings: nowhere to keep them (no HOME or XDG_CONFIG_HOME), not remembered\n");
        return;
    }
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && create) {
        makefolders(path);
        exists = writesettingsatomically(path, settingstext());
        if (!exists) fprintf(stderr, "bopfray: could not create %s\n", path.c_str());
    }
    if (!exists) return;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "bopfray: %s is not a file; settings are not remembered\n", path.c_str());
        return;
    }
    std::string text;
    if (!readfile(path, text)) {
        fprintf(stderr, "bopfray: could not read %s; settings are not remembered\n", path.c_str());
        return;
    }
    CStoredSettings stored;
    parsesettings(text.data(), text.size(), stored);
    applysettings(stored);
    if (stored.firstbad)
        fprintf(stderr, "bopfray: ignored %d setting%s of %s, the first on line %d\n",
                stored.badlines, stored.badlines == 1 ? "" : "s", path.c_str(), stored.firstbad);
    else if (stored.badlines)
        fprintf(stderr, "bopfray: ignored %d setting%s of %s that did not fit together\n",
                stored.badlines, stored.badlines == 1 ? "" : "s", path.c_str());
    activepath = path;
    // Written again only when something changes, so a file the player edited stays as it is.
    savedtext = settingstext();
}

void savesettingsifchanged() {
    if (activepath.empty()) return;
    std::string text = settingstext();
    if (text == savedtext) return;
    if (!writesettingsatomically(activepath, text))
        fprintf(stderr, "bopfray: could not write %s\n", activepath.c_str());
    // A failed write is not tried again until the settings change once more.
    savedtext = text;
}

bool rememberingsettings() {
    return !activepath.empty();
}

/*
 * Finds the folder the game should run in and makes it the working directory. enterdatadir gathers
 * the candidates, choosedatadir picks one by looking at the file system only, and the change of
 * directory comes last. A folder the player named is final: if it is bad the run stops, and no
 * other candidate is tried.
 */
#include "shell/datadir.h"

#include "version.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static bool isfolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty name is refused first, since adding "/gfx" to it would test a folder at the root of the
// file system.
bool holdsgamedata(const std::string& folder) {
    if (folder.empty()) return false;
    for (const char* part : {"/gfx", "/sfx", "/maps"})
        if (!isfolder(folder + part)) return false;
    return true;
}

// A folder the player named: it must exist and be a folder, else the run is a usage error.
static CDataDirChoice named(const char* what, const char* dir) {
    CDataDirChoice choice;
    choice.folder = dir;
    struct stat st;
    if (stat(dir, &st) != 0) {
        choice.result = DATADIR_BAD;
        choice.message = std::string("bopfray: ") + what + " '" + dir + "': " + strerror(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        choice.result = DATADIR_BAD;
        choice.message = std::string("bopfray: ") + what + " '" + dir + "' is not a folder";
    } else {
        // A named folder is not tested for gfx, sfx and maps, so one without game data is still
        // chosen.
        choice.result = DATADIR_CHOSEN;
    }
    return choice;
}

CDataDirChoice choosedatadir(const char* optiondir, const char* envdir, const std::string& workdir,
                             const std::string& installeddir) {
    if (optiondir) return named("--datadir", optiondir);
    if (envdir && *envdir) return named("BOPFRAY_DATA", envdir);
    CDataDirChoice choice;
    choice.result = DATADIR_CHOSEN;
    if (holdsgamedata(workdir)) {
        choice.folder = workdir;
        return choice;
    }
    if (holdsgamedata(installeddir)) {
        choice.folder = installeddir;
        return choice;
    }
    // The design's behaviour: run where we are and let loading name the missing file.
    choice.result = DATADIR_NONE;
    // The working directory is returned even without data, so enterdatadir prints the message but
    // stays where it is and returns 0.
    choice.folder = workdir;
    choice.message = "bopfray: no game data found (looked in: " + workdir;
    if (!installeddir.empty()) choice.message += ", " + installeddir;
    choice.message += "); use --datadir";
    return choice;
}

std::string installeddatadir() {
    char exe[PATH_MAX];
    // readlink does not terminate the text, so one byte is held back for the zero written below.
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return "";
    exe[len] = '\0';
    char* slash = strrchr(exe, '/');
    if (!slash) return "";
    *slash = '\0';
    // Each leading "../" of the relative place goes one folder up from the binary's, so
    // that messages show a plain path even when the folder is missing.
    std::string dir = exe;
    const char* rest = BOPFRAY_INSTALLED_DATA;
    // With a binary in /opt/game/bin and a relative place of "../share/data", one round cuts dir
    // to /opt/game and leaves "share/data", giving /opt/game/share/data.
    while (strncmp(rest, "../", 3) == 0 && dir.rfind('/') != std::string::npos) {
        dir.erase(dir.rfind('/'));
        rest += 3;
    }
    return dir + "/" + rest;
}

static std::string workingdir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

int enterdatadir(const char* optiondir, bool* moved) {
    *moved = false;
    const std::string workdir = workingdir();
    CDataDirChoice choice =
        choosedatadir(optiondir, getenv("BOPFRAY_DATA"), workdir, installeddatadir());
    if (!choice.message.empty()) fprintf(stderr, "%s\n", choice.message.c_str());
    if (choice.result == DATADIR_BAD) return 2;
    // The paths are compared as text, so "--datadir ." still goes through chdir and sets *moved.
    if (choice.folder == workdir) return 0;
    // This can fail even for an existing folder, for example when the player lacks permission to
    // enter it.
    if (chdir(choice.folder.c_str()) != 0) {
        fprintf(stderr, "bopfray: cannot enter the data folder '%s': %s\n", choice.folder.c_str(),
                strerror(errno));
        return 2;
    }
    *moved = true;
    return 0;
}

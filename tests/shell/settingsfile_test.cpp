// Remembered settings: the file's round trip, broken and hostile files, the opt-in,
// links to the file, nowhere to keep it, and writes that a kill cannot leave half done.

#include "core/keybindings.h"
#include "core/settings.h"
#include "modes/fragmode.h"
#include "modes/timemode.h"
#include "player/steermemory.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"
#include "shell/storedsettings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        setdefaults();
        creategamemodes();
        const char* old = getenv("XDG_CONFIG_HOME");
        savedxdg = old ? old : "";
        hadxdg = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        path = dir.file("bopfray/bopfray.conf");
    }
    void TearDown() override {
        remove(path.c_str());
        loadsettingsfile(false); // no file: this test's file is forgotten
        deletegamemodes();
        setdefaults();
        if (hadxdg)
            setenv("XDG_CONFIG_HOME", savedxdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    static bool exists(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0;
    }
    // Reads text as a file would be read and applies it; returns the lines left out.
    static int apply(const std::string& text) {
        CStoredSettings s;
        parsesettings(text.data(), text.size(), s);
        applysettings(s);
        return s.badlines;
    }
    CTempDir dir;
    std::string path, savedxdg;
    bool hadxdg = false;
};

// Everything the file keeps, as one comparable text.
std::string everything() {
    return settingstext();
}

TEST_F(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    numplayers = 4;
    numcpus = 2;
    currentmodeindex = 1;
    currentmode = gamemodes[1];
    currentmode->cyclelimit(); // time: 60 seconds
    soundon = false;
    volume = 30;
    showmarkers = true;
    mousecontrol = false;
    showfps = true;
    smartcpu = true;
    keybindings[0][ACTION_LEFT] = SDLK_LSHIFT; // a name with a space: "left shift"
    keybindings[1][ACTION_LEFT] = SDLK_LEFT;   // swapped with slot 1's old key...
    keybindings[0][ACTION_RIGHT] = SDLK_a;     // ...and this one
    keybindings[3][ACTION_JUMP] = SDLK_KP_ENTER;
    const std::string written = everything();
    EXPECT_NE(written.find("slot1.left = left shift\n"), std::string::npos) << written;

    setdefaults();
    deletegamemodes();
    creategamemodes();
    ASSERT_NE(everything(), written);
    EXPECT_EQ(apply(written), 0);
    EXPECT_EQ(everything(), written);
    EXPECT_EQ(static_cast<CModeTime*>(gamemodes[1])->limit, 60);
}

// A name the player chose is kept, blanks inside it too; the login's own name is not
// written, so a file from before names were kept comes back the same.
TEST_F(SettingsFile, TheChosenNameIsKeptAndTheLoginsIsNot) {
    char login[PLAYERNAME_SIZE + 1];
    defaultplayername(login);
    EXPECT_EQ(everything().find("\nname ="), std::string::npos) << everything();
    ASSERT_TRUE(settext(SET_NAME, "Anna & Bo"));
    const std::string written = everything();
    EXPECT_NE(written.find("\nname = Anna & Bo\n"), std::string::npos) << written;
    setdefaults();
    EXPECT_STREQ(playername, login);
    EXPECT_EQ(apply(written), 0);
    EXPECT_STREQ(playername, "Anna & Bo");
    EXPECT_EQ(everything(), written);
}

// The lines this game has always written, in their order: read without a complaint,
// and written back the same, so files go both ways between this game and older ones.
TEST_F(SettingsFile, TheLinesOfEarlierGamesReadAndWriteTheSame) {
    const std::string earlier =
        "# Bopfray's remembered settings; delete this file to forget them.\n"
        "players = 4\n"
        "computers = 2\n"
        "mode = time\n"
        "limit = 60\n"
        "sound = off\n"
        "volume = 30\n"
        "markers = on\n"
        "mousecontrol = off\n"
        "fullscreen = off\n"
        "showfps = on\n"
        "computer = smart\n";
    EXPECT_EQ(apply(earlier), 0);
    EXPECT_EQ(numplayers, 4);
    EXPECT_EQ(numcpus, 2);
    EXPECT_EQ(currentmodeindex, 1);
    EXPECT_FALSE(soundon);
    EXPECT_EQ(volume, 30);
    EXPECT_TRUE(showmarkers);
    EXPECT_FALSE(mousecontrol);
    EXPECT_TRUE(showfps);
    EXPECT_TRUE(smartcpu);
    // The level (when a level ring was found) and the keys follow as they always did.
    std::string written;
    const std::string text = settingstext();
    for (size_t pos = 0, nl; pos < text.size(); pos = nl + 1) {
        nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl - pos + 1);
        if (line.compare(0, 8, "level = ") != 0 && line.compare(0, 4, "slot") != 0) written += line;
    }
    EXPECT_EQ(written, earlier);
}

// The music came later than the other settings: a file says nothing of it until the
// player switches it on, so the files of players who never did stay as they were.
TEST_F(SettingsFile, TheMusicLineIsWrittenOnceSwitchedOnAndReadBack) {
    setdefaults();
    EXPECT_EQ(settingstext().find("music"), std::string::npos) << settingstext();
    setsetting(SET_MUSIC, 1);
    const std::string on = settingstext();
    EXPECT_NE(on.find("volume = 100\nmusic = on\nmarkers = off\n"), std::string::npos)
        << "not after the volume:\n"
        << on;
    setdefaults();
    EXPECT_FALSE(musicon);
    EXPECT_EQ(apply(on), 0);
    EXPECT_TRUE(musicon);
    EXPECT_EQ(settingstext(), on);
    struct Row {
        const char* text;
        int bad;
        bool music; // after reading, from music on
    } rows[] = {
        {"music = off\n", 0, false}, {"music = on\n", 0, true}, {"music = loud\n", 1, true},
        {"music = 1\n", 1, true},    {"music =\n", 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        setsetting(SET_MUSIC, 1);
        EXPECT_EQ(apply(r.text), r.bad);
        EXPECT_EQ(musicon, r.music);
    }
    setdefaults();
}

TEST_F(SettingsFile, BrokenLinesAreIgnoredOneByOne) {
    const std::string longline = "players = " + std::string(1 << 20, '3') + "\n";
    struct Row {
        const char* what;
        std::string text;
        int bad;
        int players, volume; // after reading; the good lines around still count
        int32_t slot1left;
    } rows[] = {
        {"a good file", "players = 3\nvolume = 40\n", 0, 3, 40, SDLK_LEFT},
        {"comments, blanks, CRLF and no last newline", "# hi\n\n  players=4 \r\nvolume = 40", 0, 4,
         40, SDLK_LEFT},
        {"garbage", "players = 3\n\x01\x02garbage\xff\nvolume = 40\n", 1, 3, 40, SDLK_LEFT},
        {"a line without =", "players 3\nvolume = 40\n", 1, 2, 40, SDLK_LEFT},
        {"an unknown key", "colour = red\nplayers = 3\n", 1, 3, 100, SDLK_LEFT},
        {"players out of range", "players = 9\nvolume = 40\n", 1, 2, 40, SDLK_LEFT},
        {"a negative number", "players = -3\n", 1, 2, 100, SDLK_LEFT},
        {"a huge number", "volume = 99999999999999999999\n", 1, 2, 100, SDLK_LEFT},
        {"volume off the steps", "volume = 55\n", 1, 2, 100, SDLK_LEFT},
        {"an empty value", "players =\n", 1, 2, 100, SDLK_LEFT},
        {"a 1 MB line", "volume = 40\n" + longline + "players = 3\n", 1, 3, 40, SDLK_LEFT},
        {"not UTF-8 nor ASCII", "players = 3\nslot1.left = \xe9\n", 1, 3, 100, SDLK_LEFT},
        {"a NUL inside a line", std::string("players = 3\0 4\n", 15), 1, 2, 100, SDLK_LEFT},
        {"an unknown key name", "slot1.left = megakey\n", 1, 2, 100, SDLK_LEFT},
        {"a key the game keeps for itself", "slot1.left = escape\n", 1, 2, 100, SDLK_LEFT},
        {"a key bound twice: the later line goes", "slot1.left = z\nslot2.jump = z\n", 1, 2, 100,
         SDLK_z},
        {"a key another slot keeps", "slot1.left = a\n", 1, 2, 100, SDLK_LEFT},
        {"slot 5 does not exist", "slot5.left = z\n", 1, 2, 100, SDLK_LEFT},
        {"computers without four players", "players = 3\ncomputers = 2\n", 1, 3, 100, SDLK_LEFT},
        {"a limit the mode does not offer", "mode = frag\nlimit = 33\n", 1, 2, 100, SDLK_LEFT},
        {"an unknown mode", "mode = tag\n", 1, 2, 100, SDLK_LEFT},
        {"a level with a path", "level = ../../etc/passwd\n", 1, 2, 100, SDLK_LEFT},
        {"a level that is not there", "level = nowhere.map\n", 1, 2, 100, SDLK_LEFT},
        {"on/off spelt otherwise", "sound = yes\n", 1, 2, 100, SDLK_LEFT},
        {"a steering that does not exist", "computer = clever\n", 1, 2, 100, SDLK_LEFT},
        {"only garbage", std::string(5000, '\xff'), 1, 2, 100, SDLK_LEFT},
        {"an empty file", "", 0, 2, 100, SDLK_LEFT},
        {"a name of 13 characters", "name = Christabellas\nplayers = 3\n", 1, 3, 100, SDLK_LEFT},
        {"an empty name", "name =\n", 1, 2, 100, SDLK_LEFT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setdefaults();
        EXPECT_EQ(apply(r.text), r.bad);
        EXPECT_EQ(numplayers, r.players);
        EXPECT_EQ(volume, r.volume);
        EXPECT_EQ(keybindings[0][ACTION_LEFT], r.slot1left);
        EXPECT_EQ(static_cast<CModeFrag*>(gamemodes[0])->limit, 20) << "the limit is untouched";
        char login[PLAYERNAME_SIZE + 1];
        defaultplayername(login);
        EXPECT_STREQ(playername, login) << "no bad line names the player";
        // Whatever was read, no key ever ends up on two controls.
        for (int i = 0; i < KEYBIND_SLOTS * ACTION_COUNT; i++)
            EXPECT_FALSE(keyinuse(keybindings[i / 3][i % 3], i / 3, i % 3, nullptr, nullptr));
    }
}

TEST_F(SettingsFile, NoFileMeansNothingReadOrWritten) {
    loadsettingsfile(false);
    EXPECT_FALSE(rememberingsettings());
    numplayers = 3;
    savesettingsifchanged();
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(dir.file("bopfray")));
}

TEST_F(SettingsFile, RememberCreatesTheFileAndChangesAreWritten) {
    loadsettingsfile(true);
    ASSERT_TRUE(rememberingsettings());
    ASSERT_TRUE(exists(path));
    EXPECT_EQ(readfile(path), settingstext());
    numplayers = 4;
    numcpus = 1;
    savesettingsifchanged();
    const std::string text = readfile(path);
    EXPECT_NE(text.find("players = 4\ncomputers = 1\n"), std::string::npos) << text;

    // The next start reads it back.
    setdefaults();
    loadsettingsfile(false);
    EXPECT_EQ(numplayers, 4);
    EXPECT_EQ(numcpus, 1);
}

TEST_F(SettingsFile, AFileThatWasEditedIsNotRewrittenUntilSomethingChanges) {
    dir.write("bopfray/bopfray.conf", "# mine\nplayers = 3\nnonsense\n");
    testing::internal::CaptureStderr();
    loadsettingsfile(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(numplayers, 3);
    // One warning, naming the file and the first bad line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("bopfray.conf, the first on line 3"), std::string::npos) << err;
    savesettingsifchanged();
    EXPECT_EQ(readfile(path), "# mine\nplayers = 3\nnonsense\n");
    volume = 50;
    savesettingsifchanged();
    EXPECT_NE(readfile(path).find("volume = 50\n"), std::string::npos);
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsLeftAlone) {
    mkdir(dir.file("bopfray").c_str(), 0755);
    mkdir(path.c_str(), 0755);
    testing::internal::CaptureStderr();
    loadsettingsfile(true);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rememberingsettings());
}

// The temporary files of writes left in a folder.
int temporaryfiles(const std::string& folder) {
    int count = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            count += strstr(e->d_name, ".tmp.") != nullptr;
        closedir(d);
    }
    return count;
}

// A player who keeps the file elsewhere and links to it keeps the link: the game writes
// the file it leads to, atomically, beside that file.
TEST_F(SettingsFile, ALinkToTheFileIsWrittenThrough) {
    struct Row {
        const char* shows;
        const char* link; // what the link says
    } rows[] = {
        {"a link to a whole path", nullptr},
        {"a link relative to its folder", "../kept/mine.conf"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shows);
        setdefaults();
        const std::string target = dir.file("kept/mine.conf");
        dir.write("kept/mine.conf", "# mine\nplayers = 3\n");
        mkdir(dir.file("bopfray").c_str(), 0755);
        remove(path.c_str());
        ASSERT_EQ(symlink(r.link ? r.link : target.c_str(), path.c_str()), 0);

        loadsettingsfile(false);
        ASSERT_TRUE(rememberingsettings());
        EXPECT_EQ(numplayers, 3);
        numplayers = 4;
        savesettingsifchanged();

        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
        EXPECT_EQ(readfile(target), settingstext());
        EXPECT_NE(readfile(target).find("players = 4\n"), std::string::npos);
        EXPECT_EQ(temporaryfiles(dir.file("kept")), 0);
        EXPECT_EQ(temporaryfiles(dir.file("bopfray")), 0);
    }
}

// Without a folder to keep the file in, --remember says so once; without the flag the
// game says nothing, as ever.
TEST_F(SettingsFile, NowhereToKeepTheFileIsSaidOnceAndOnlyWhenAsked) {
    const char* oldhome = getenv("HOME");
    const std::string savedhome = oldhome ? oldhome : "";
    struct Row {
        const char* shows;
        const char* xdg;  // XDG_CONFIG_HOME, or null for none
        const char* home; // HOME, or null for none
    } rows[] = {
        {"neither variable", nullptr, nullptr},
        {"both empty", "", ""},
        {"both relative folders", "config", "home"},
    };
    const std::string said =
        "settings: nowhere to keep them (no HOME or XDG_CONFIG_HOME), not remembered\n";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shows);
        if (r.xdg)
            setenv("XDG_CONFIG_HOME", r.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (r.home)
            setenv("HOME", r.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(settingspath(), "");
        EXPECT_EQ(capturelog([] { loadsettingsfile(true); }), said);
        EXPECT_FALSE(rememberingsettings());
        EXPECT_EQ(capturelog([] { loadsettingsfile(false); }), "");
        EXPECT_FALSE(rememberingsettings());
    }
    if (oldhome)
        setenv("HOME", savedhome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(SettingsFile, AKillDuringAWriteLeavesTheOldFileOrTheNewOne) {
    mkdir(dir.file("bopfray").c_str(), 0755);
    // Two whole files of about 200 KB each, so that a write takes a while.
    std::string versions[2];
    for (int v = 0; v < 2; v++) {
        versions[v] = "players = " + std::to_string(v + 2) + "\n";
        while (versions[v].size() < 200000)
            versions[v] += "# padding of version " + std::to_string(v) + "\n";
    }
    ASSERT_TRUE(writesettingsatomically(path, versions[0]));
    int kills = 0;
    for (int round = 0; round < 20; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 1;; i++)
                writesettingsatomically(path, versions[i % 2]);
        }
        usleep(2000 + 1500 * round);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status);
        const std::string now = readfile(path);
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "round " << round << ": a file of " << now.size() << " bytes";
    }
    EXPECT_EQ(kills, 20);
    // Temporary files left by kills in mid-write show that the kills hit writes.
    const int leftovers = temporaryfiles(dir.file("bopfray"));
    std::cout << "kills that left a temporary file behind: " << leftovers << "\n";
}

} // namespace

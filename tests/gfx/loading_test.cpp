// The loading screen: the order of everything loaded, where a missing file stops it,
// and what the strip shows. Each test builds a small complete data folder.
#include "bmpwriter.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "level/maplist.h"
#include "platform/quitsignal.h"
#include "support/bytes.h"
#include "support/soundfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// These tests run the game's resource loading inside a small made-up data folder and check the
// log, the last strip line and the global sprites, fonts and sounds it leaves. The fixture writes
// the folder and empties the globals; a test then removes files, calls run with a key press
// already queued, and compares. Other tests queue events by hand to see how the wait for a key
// answers them, and swap the sound player to see when a sample is passed on. Globals outlive a
// test, so each change to one is undone before the next test relies on it.
const char* const POSES[] = {
    "p_standing_r.bmp", "p_standing_l.bmp", "p_running_r.bmp",  "p_running_l.bmp",
    "p_jumping_r.bmp",  "p_jumping_l.bmp",  "p_stopping_r.bmp", "p_stopping_l.bmp",
    "p_deadflying.bmp", "p_dead.bmp",
};
// Index n of a pose list is also the sprite's place within its set, so a pose added without a file
// name here stops the build.
static_assert(sizeof POSES / sizeof POSES[0] == POSE_COUNT, "one file per pose");

const char* const SOUNDS[] = {
    "doublekill",  "multikill",  "killingspree", "ultrakill",   "rampage",
    "monsterkill", "dominating", "godlike",      "unstoppable", "perfect",
    "mip",         "jump",       "excellent",    "prepare",
};

// Bytes of a short mono MP3 tone, shared by every sound of the fixture folders.
const std::string& tonemp3() {
    // A function-local static: the tone is encoded on the first call only, and later calls return
    // the same bytes.
    static std::string bytes = readfile(sinemp3(44100, 1, 0.1));
    return bytes;
}

// A font with every glyph '!'..'~', each 3 pixels wide, 9 pixels high (8-pixel lines).
CFontImage fixturefont() {
    CFontImage font = {{}, 0, 9};
    // Runs start 4 columns apart, so run 94 is {376, 377} and still lies inside the width of 4 *
    // 95 = 380 set below.
    for (int n = 0; n < 95; n++)
        font.runs.push_back({4 * n, 4 * n + 1});
    font.width = 4 * 95;
    return font;
}

// Writes an 8 x 8 image of one colour, first making the folders its path needs.
void writeimage(const CTempDir& dir, const std::string& path, CRgb colour) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
    writebmp(dir.file(path), 8, 8, 24, [&](int, int) { return colour; });
}

// Every file the game loads, plus the tileset and one level "maps/arena.map".
void writedatadir(const CTempDir& dir) {
    for (int f = 0; f < 3; f++) {
        std::string path = "gfx/fonts/font" + std::to_string(f) + ".bmp";
        std::filesystem::create_directories(dir.file("gfx/fonts"));
        writefontbmp(dir.file(path), fixturefont(), 24);
    }
    // The splash is the only red image, so a red pixel on the screen can come from nothing else in
    // this folder.
    const CRgb red = {255, 0, 0}, green = {0, 255, 0};
    writeimage(dir, "gfx/menu_bfy.bmp", green);
    std::filesystem::create_directories(dir.file("gfx"));
    writebmp(dir.file("gfx/splash.bmp"), 64, 64, 24, [&](int, int) { return red; });
    // Folders count from 1 while the sprite array counts from 0: the files of m3 end up from index
    // 2 * POSE_COUNT on.
    for (int set = 1; set <= PLAYER_SLOTS; set++)
        for (const char* pose : POSES)
            writeimage(dir, "gfx/m" + std::to_string(set) + "/" + pose, green);
    for (const char* name : {"gfx/cloud1.bmp", "gfx/cloud2.bmp", "gfx/chicken.bmp", "gfx/bg.bmp",
                             "gfx/menu_bopfray.bmp", "gfx/menu_cpu.bmp", "gfx/tileset.bmp"})
        writeimage(dir, name, green);
    for (const char* sound : SOUNDS)
        dir.write(std::string("sfx/") + sound + ".mp3", tonemp3());
    // Four zero bytes per tile, so each of the types reads as 0.
    dir.write("maps/tileset.tls", std::string(4 * TILE_COUNT, '\0'));
    std::string level;
    // Cells are written row by row, so the first MAP_COLUMNS values are the top row: it gets tile
    // 0 and the rest of the level is empty.
    for (int i = 0; i < MAP_COLUMNS * MAP_ROWS; i++)
        putle32(level, i < MAP_COLUMNS ? 0 : TILE_EMPTY);
    dir.write("maps/arena.map", level);
}

// Empties every global the loading fills, so each test starts from a fresh game.
void clearresources() {
    for (CFont& font : fonts)
        font.free();
    for (CSprite& s : spr_player)
        s.free();
    for (CSprite* s : {&spr_cloud[0], &spr_cloud[1], &spr_chicken, &spr_background, &spr_levelbg,
                       &spr_logo, &spr_emptyslot, &spr_cpuslot})
        s->free();
    // Sounds are only set to null, not released. A test that later finds a pointer set knows that
    // its own run loaded that sound.
    for (CKillStreak& streak : killstreaks)
        streak.sound = nullptr;
    for (FSOUND_SAMPLE** s : {&sfx_jump, &sfx_mip, &sfx_excellent, &sfx_perfect, &sfx_prepare})
        *s = nullptr;
}

// Queues one space key press. Loading ends in a wait for a key, so without a queued event a test
// would sit there for good.
void pushkey() {
    SDL_Event key;
    memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
}

// A fresh video with an empty queue, then a window close request in it.
void startwithclose() {
    testvideo();
    SDL_Event drop;
    // Empties the queue first: a key left over from before would answer the wait ahead of the
    // close request.
    while (SDL_PollEvent(&drop)) {
    }
    SDL_Event quit;
    memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

class LoadingTest : public testing::Test {
  protected:
    // Video and sound are opened before anything is loaded, and the globals are cleared so that
    // leftovers of an earlier test cannot pass for loaded resources.
    void SetUp() override {
        testvideo();
        FSOUND_Init(44000, 64, 0);
        clearresources();
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
        // Checked before the folder is written: with no tone the sound files would be empty, and
        // the tests would fail far from the cause.
        ASSERT_FALSE(tonemp3().empty()) << "lame could not make the MP3 fixture";
        writedatadir(dir);
    }
    void TearDown() override {
        clearresources();
        FSOUND_Close();
    }
    // Runs loadresources in the fixture folder with a key press waiting; returns the log.
    std::string run(bool& ok) {
        // The game loads by relative paths such as "gfx/splash.bmp", so the working directory has
        // to be the fixture folder, and it must be so before the level list is built from it.
        CWorkDir work(dir.path());
        CMapList levels; // the ring of this folder stands in for the game's
        CMapListEntry* saved = maplist.current;
        maplist.current = levels.current;
        pushkey();
        std::string log = capturelog([&] { ok = loadresources(); });
        // The local list ends with this function, so the global must stop pointing into it before
        // the return.
        maplist.current = saved;
        return log;
    }
    // Deletes one file of the folder, named as the game names it. A file that is already gone is
    // no error.
    void remove(const std::string& path) { std::filesystem::remove(dir.file(path)); }
    CTempDir dir;
};

// The log lines of every image up to and including the last one.
std::string spritelines() {
    // Builds the text from the same pose list that wrote the files. gfx/bg.bmp stands in the list
    // twice because the log shows it loaded twice in a row.
    std::string log;
    auto line = [&](const std::string& path) { log += "loading sprite " + path + " ... done\n"; };
    line("gfx/menu_bfy.bmp");
    line("gfx/splash.bmp");
    for (int set = 1; set <= PLAYER_SLOTS; set++)
        for (const char* pose : POSES)
            line("gfx/m" + std::to_string(set) + "/" + pose);
    for (const char* path : {"gfx/cloud1.bmp", "gfx/cloud2.bmp", "gfx/chicken.bmp", "gfx/bg.bmp",
                             "gfx/bg.bmp", "gfx/menu_bopfray.bmp", "gfx/menu_cpu.bmp"})
        line(path);
    return log;
}

// Compares the whole log, not parts of it, so an extra line, a missing one or a changed order
// fails. The sounds are loaded too but leave no line in it.
TEST_F(LoadingTest, CompleteFolderLoadsEverythingInOrder) {
    bool ok = false;
    std::string log = run(ok);
    EXPECT_TRUE(ok);
    std::string expected = "loading font gfx/fonts/font0.bmp ... done\n"
                           "loading font gfx/fonts/font1.bmp ... done\n"
                           "loading font gfx/fonts/font2.bmp ... done\n" +
                           spritelines() +
                           "loading tile set from maps/tileset.tls ... done\n"
                           "loading tile set suface from gfx/tileset.bmp ... done\n"
                           "loading map maps/arena.map ... done\n"
                           "predrawing map... done!\n";
    EXPECT_EQ(log, expected);
    EXPECT_STREQ(lastloadingline, "done - press any key to continue");
    for (const CKillStreak& streak : killstreaks)
        EXPECT_NE(streak.sound, nullptr) << streak.name;
    EXPECT_NE(sfx_prepare, nullptr);
    ASSERT_NE(spr_cpuslot.surface, nullptr);

    // The strip, 8 rows high, lies over the splash, which shows below it.
    Uint8 r, g, b, er, eg, eb;
    readrgb(screen, 639, 7, r, g, b);
    // The expected colour goes through the screen's own format and back, so it loses the same low
    // bits as the pixel read from the screen.
    SDL_GetRGB(SDL_MapRGB(screen->format, 208, 216, 248), screen->format, &er, &eg, &eb);
    EXPECT_EQ(r, er);
    EXPECT_EQ(g, eg);
    EXPECT_EQ(b, eb);
    EXPECT_EQ(screenrow(40, 40, 8), "R");
}

// A close at the key wait after a full load ends the game: no menu follows. A key
// there leaves the menu to come.
TEST_F(LoadingTest, ACloseAtTheKeyWaitEndsTheGame) {
    for (bool closed : {false, true}) {
        // Set anew on each pass, so GS_QUIT can only come from the load that follows.
        gamestate = GS_MENU;
        // The same steps as run, written out because here the waiting event is sometimes a close
        // instead of a key.
        CWorkDir work(dir.path());
        CMapList levels;
        CMapListEntry* saved = maplist.current;
        maplist.current = levels.current;
        if (closed)
            startwithclose();
        else
            pushkey();
        bool ok = false;
        capturelog([&] { ok = loadresources(); });
        maplist.current = saved;
        // A close still counts as a successful load: the result tells only whether the files were
        // there, and a caller learns of the close from gamestate.
        EXPECT_TRUE(ok) << "closed " << closed;
        EXPECT_EQ(gamestate, closed ? GS_QUIT : GS_MENU);
        clearresources();
    }
    gamestate = GS_MENU;
}

TEST_F(LoadingTest, MissingPoseStopsTheLoading) {
    remove("gfx/m3/p_jumping_l.bmp");
    // Starts as the opposite of the expected answer, so the check cannot pass on a value that was
    // never set.
    bool ok = true;
    std::string log = run(ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(lastloadingline, "error loading colorykeysprite gfx/m3/p_jumping_l.bmp");
    std::string failed = "loading sprite gfx/m3/p_jumping_l.bmp ... \n ERROR: Couldn't load "
                         "gfx/m3/p_jumping_l.bmp: ";
    size_t at = log.find(failed);
    ASSERT_NE(at, std::string::npos) << log;
    // The reason after the file name is left open, but the first line break behind it must be the
    // last character of the log.
    EXPECT_EQ(log.find('\n', at + failed.size()), log.size() - 1) << "something after the error";
    // Set 3 begins at index 2 * 10 = 20. The pose before the missing one is loaded, the missing
    // one and its successor are not, and neither the clouds nor the sounds are reached.
    EXPECT_NE(spr_player[2 * POSE_COUNT + POSE_JUMPING_R].surface, nullptr);
    EXPECT_EQ(spr_player[2 * POSE_COUNT + POSE_JUMPING_L].surface, nullptr);
    EXPECT_EQ(spr_player[2 * POSE_COUNT + POSE_STOPPING_R].surface, nullptr);
    EXPECT_EQ(spr_cloud[0].surface, nullptr);
    EXPECT_EQ(killstreaks[0].sound, nullptr);
}

TEST_F(LoadingTest, MissingSoundIsNamedOnlyInTheStrip) {
    remove("sfx/mip.mp3");
    bool ok = true;
    std::string log = run(ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(lastloadingline, "error loading sound sfx/mip.mp3");
    // A failed sound leaves no trace in the log, so the strip's last line is the only place that
    // names it.
    EXPECT_EQ(log.find("sfx"), std::string::npos) << log;
    EXPECT_EQ(log.find("gfx/bg.bmp"), std::string::npos) << "loaded past the failed sound";
    // Pins the order around the gap: perfect is loaded before mip, and jump would come after it.
    EXPECT_NE(sfx_perfect, nullptr);
    EXPECT_EQ(sfx_mip, nullptr);
    EXPECT_EQ(sfx_jump, nullptr);
}

// A missing tile type file or level does not fail the load. In the first row the map line follows
// the error directly, so the tileset image is not tried without its types; in the second the empty
// list's own text takes the place of a file name.
TEST_F(LoadingTest, MissingLevelPartsStillComplete) {
    struct Row {
        const char* name;
        std::vector<const char*> removed;
        const char* logged;
    } rows[] = {
        {"no tileset",
         {"maps/tileset.tls"},
         "loading tile set from maps/tileset.tls ... \n ERROR: couldn't open tileset file.\n"
         "loading map maps/arena.map ... done\npredrawing map... done!\n"},
        {"empty maps folder",
         {"maps/tileset.tls", "maps/arena.map"},
         "loading map maps/directory is empty ... \n ERROR: couldn't open map\n"
         "predrawing map... done!\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearresources();
        for (const char* path : row.removed)
            remove(path);
        bool ok = false;
        std::string log = run(ok);
        EXPECT_TRUE(ok);
        EXPECT_STREQ(lastloadingline, "done - press any key to continue");
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        // Puts the removed files back, so the next row starts from a complete folder.
        writedatadir(dir);
    }
}

// One bad font does not stop the other fonts from being tried, but no sprite is loaded after them.
TEST_F(LoadingTest, FailedFontsAreAllTriedAndReported) {
    struct Row {
        const char* name;
        const char* removed;
    } rows[] = {
        {"font1 missing: the strip says so", "gfx/fonts/font1.bmp"},
        {"font0 missing: the caption says so", "gfx/fonts/font0.bmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearresources();
        // Cleared on each pass, or a caption set by an earlier row could be taken for this one's.
        SDL_WM_SetCaption("", "");
        remove(row.removed);
        bool ok = true;
        std::string log = run(ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(log.find("loading font gfx/fonts/font2.bmp ... done\n"), std::string::npos);
        EXPECT_EQ(log.find("loading sprite"), std::string::npos);
        EXPECT_STREQ(lastloadingline, "ERROR: error loading the fonts!\n");
        char* title = nullptr;
        char* icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        bool captioned = title && std::string(title) == "ERROR: error loading the fonts!";
        // The caption is used exactly when font 0 is missing. In the first row font 0 has data and
        // the caption stays as it was; in the second it has none and the caption carries the
        // message.
        EXPECT_EQ(captioned, fonts[0].data == nullptr);
        writedatadir(dir);
    }
}

// What the loading screen's wait makes of the events before it: each row queues its
// events after a fresh start and tells what the wait answers and what it leaves queued.
struct CWaitCase {
    const char* shows;
    std::vector<Uint8> queued;
    bool key;   // the wait's answer: a key (or pad button) rather than a close
    Uint8 left; // the first event still queued, SDL_NOEVENT for none
};

void pushevent(Uint8 type) {
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) event.key.keysym.sym = SDLK_SPACE;
    if (type == SDL_JOYBUTTONDOWN) event.jbutton.button = 5;
    SDL_PushEvent(&event);
}

// The wait takes events from the queue up to and including the one that answers it. With a key and
// then a close queued, it returns true and the close is still there for the next reader.
TEST(WaitForKey, AKeyOrPadButtonGoesOnAndACloseEndsTheGame) {
    const CWaitCase cases[] = {
        {"a key goes on; the next key waits", {SDL_KEYDOWN, SDL_KEYDOWN}, true, SDL_KEYDOWN},
        {"any pad button goes on", {SDL_JOYBUTTONDOWN, SDL_KEYDOWN}, true, SDL_KEYDOWN},
        {"a close request ends the wait", {SDL_QUIT, SDL_KEYDOWN}, false, SDL_KEYDOWN},
        {"a close after a key is left for later", {SDL_KEYDOWN, SDL_QUIT}, true, SDL_QUIT},
        {"let-go keys and buttons and the mouse are passed over",
         {SDL_KEYUP, SDL_JOYBUTTONUP, SDL_MOUSEMOTION, SDL_QUIT},
         false,
         SDL_NOEVENT},
    };
    for (const CWaitCase& c : cases) {
        testvideo();
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
        for (Uint8 type : c.queued)
            pushevent(type);
        EXPECT_EQ(waitforkey(), c.key) << c.shows;
        SDL_Event left;
        // An empty queue leaves the event unwritten, so its type is set here to the value the
        // table uses for "none".
        if (!SDL_PollEvent(&left)) left.type = SDL_NOEVENT;
        EXPECT_EQ(left.type, c.left) << c.shows;
    }
}

// A quit signal ends the wait at once, with nothing queued.
TEST(WaitForKey, AQuitSignalEndsTheWait) {
    testvideo();
    SDL_Event drop;
    while (SDL_PollEvent(&drop)) {
    }
    // Set by hand in place of a real signal. It has to go back to 0 below, or each later wait in
    // this process would end at once.
    quitsignal = SIGTERM;
    EXPECT_FALSE(waitforkey());
    quitsignal = 0;
}

int plays = 0; // samples handed to the sound player by playsound
void countplay(FSOUND_SAMPLE*, int) {
    plays++;
}

TEST(PlaySound, SilentUnlessSoundIsOn) {
    CSoundPlayer saved = soundplayer;
    bool savedon = soundon;
    soundplayer = countplay;
    char token;
    // Only an address is needed: countplay never looks at the sample, so any non-null pointer will
    // do, but it must not reach a real player.
    FSOUND_SAMPLE* sample = reinterpret_cast<FSOUND_SAMPLE*>(&token);
    plays = 0;
    soundon = false;
    playsound(sample);
    EXPECT_EQ(plays, 0);
    soundon = true;
    playsound(sample);
    EXPECT_EQ(plays, 1);
    // Both globals are put back, so later tests find the player and the switch as they were.
    soundplayer = saved;
    soundon = savedon;
}

} // namespace

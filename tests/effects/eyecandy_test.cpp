// The 64-slot effect container: adding when full, removal filling the gap with the last
// effect, the match's update and draw passes, clear, and a kind that forgets an override.

#include "effectfixture.h"
#include "effects/cloud.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string events; // what the probes did, in order: "uA" update, "dA" draw, "~A" destroyed

// An effect that records its calls and can remove itself from its update.
class CProbe : public CEyecandy {
  public:
    explicit CProbe(char name, bool removeself = false) : name(name), removeself(removeself) {}
    ~CProbe() override { events += std::string("~") + name; }
    void update() override {
        events += std::string("u") + name;
        if (removeself) eyecandy.remove(index); // nothing of this probe is touched after
    }
    void draw() override { events += std::string("d") + name; }

    char name;
    bool removeself;
};

class Eyecandy : public ::testing::Test {
  protected:
    void SetUp() override {
        eyecandy.clear();
        events.clear();
    }
    void TearDown() override { eyecandy.clear(); }

    // The names of slots 0..count-1; a slot whose index field is wrong shows as '?'.
    static std::string slots() {
        std::string s;
        for (int i = 0; i < eyecandy.count; i++)
            s += eyecandy.list[i]->index == i ? static_cast<CProbe*>(eyecandy.list[i])->name : '?';
        return s;
    }

    static void addabc(bool aremoves = false) {
        eyecandy.add(new CProbe('A', aremoves));
        eyecandy.add(new CProbe('B'));
        eyecandy.add(new CProbe('C'));
    }
};

TEST_F(Eyecandy, FullContainerDestroysTheNewEffect) {
    CEyecandy* live[EYECANDY_MAX];
    for (int i = 0; i < EYECANDY_MAX; i++)
        eyecandy.add(live[i] = new CProbe('a'));
    eyecandy.add(new CProbe('X'));
    EXPECT_EQ(events, "~X");
    ASSERT_EQ(eyecandy.count, EYECANDY_MAX);
    for (int i = 0; i < EYECANDY_MAX; i++) {
        ASSERT_EQ(eyecandy.list[i], live[i]) << i;
        ASSERT_EQ(live[i]->index, i);
    }
}

TEST_F(Eyecandy, RemovalMovesOnlyTheLastEffect) {
    struct Case {
        const char* what;
        int32_t slot;
        const char* destroyed;
        const char* after;
    };
    const Case cases[] = {
        {"first slot: C fills it", 0, "~A", "CB"},
        {"middle slot", 1, "~B", "AC"},
        {"last slot: only the count shrinks", 2, "~C", "AB"},
        {"below the live slots: nothing", -1, "", "ABC"},
        {"at the count: nothing", 3, "", "ABC"},
        {"past the array: nothing", EYECANDY_MAX, "", "ABC"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        eyecandy.clear();
        addabc();
        events.clear();
        eyecandy.remove(k.slot);
        EXPECT_EQ(events, k.destroyed);
        EXPECT_EQ(slots(), k.after);
    }
}

TEST_F(Eyecandy, SelfRemovalLetsTheMovedEffectWait) {
    addabc(true);
    eyecandy.updateall();
    EXPECT_EQ(events, "uA~AuB") << "C moved into slot 0 and waits for the next frame";
    EXPECT_EQ(slots(), "CB");

    events.clear();
    eyecandy.updateall();
    eyecandy.drawall();
    EXPECT_EQ(events, "uCuBdCdB");
}

TEST_F(Eyecandy, EveryEffectRemovingItself) {
    for (char name : {'A', 'B', 'C', 'D'})
        eyecandy.add(new CProbe(name, true));
    eyecandy.updateall();
    // A goes and D takes slot 0; B goes and C takes slot 1; the pass ends at the count.
    EXPECT_EQ(events, "uA~AuB~B");
    EXPECT_EQ(slots(), "DC");
}

TEST_F(Eyecandy, ClearDestroysEveryLiveEffect) {
    eyecandy.clear();
    EXPECT_EQ(eyecandy.count, 0);
    addabc();
    eyecandy.clear();
    EXPECT_EQ(events, "~A~B~C");
    EXPECT_EQ(eyecandy.count, 0);
    CProbe* next = new CProbe('N');
    eyecandy.add(next);
    EXPECT_EQ(eyecandy.list[0], next);
    EXPECT_EQ(next->index, 0);
}

// Kinds that forgot one override; what they do override records like a probe.
class CNoUpdate : public CEyecandy {
  public:
    void draw() override { events += "dN"; }
};
class CNoDraw : public CEyecandy {
  public:
    void update() override { events += "uN"; }
};

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

std::vector<Uint32> screenpixels() {
    std::vector<Uint32> out;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            Uint8 r, g, b;
            readrgb(screen, x, y, r, g, b);
            out.push_back(static_cast<Uint32>(r << 16 | g << 8 | b));
        }
    return out;
}

// The passes go on past a forgetful kind, whose missing operation names itself in the log
// once per pass and otherwise changes nothing: no slot moves, nothing is drawn.
TEST_F(Eyecandy, AForgottenOverrideIsNamedInTheLogAndDoesNothing) {
    testvideo();
    eyecandy.add(new CProbe('A'));
    eyecandy.add(new CNoUpdate);
    eyecandy.add(new CNoDraw);
    eyecandy.add(new CProbe('B'));

    const std::string updates = capturelog([] { eyecandy.updateall(); });
    EXPECT_EQ(events, "uAuNuB");
    EXPECT_EQ(occurrences(updates, "CEyecandy::update()"), 1) << updates;
    EXPECT_EQ(occurrences(updates, "CEyecandy::draw()"), 0) << updates;
    EXPECT_EQ(eyecandy.count, 4);

    clearscreen();
    const std::vector<Uint32> black = screenpixels();
    events.clear();
    const std::string draws = capturelog([] { eyecandy.drawall(); });
    EXPECT_EQ(events, "dAdNdB");
    EXPECT_EQ(occurrences(draws, "CEyecandy::draw()"), 1) << draws;
    EXPECT_EQ(occurrences(draws, "CEyecandy::update()"), 0) << draws;
    EXPECT_TRUE(screenpixels() == black) << "the base's draw draws nothing";
    EXPECT_EQ(eyecandy.count, 4);
}

// Every kind of the game overrides both operations: a match's worth of passes over one of
// each logs nothing.
TEST_F(Eyecandy, EveryKindOverridesBothOperations) {
    CSprite image;
    makesprite(image, 32, 32);
    eyecandy.add(new CEyecandyCloud(&image, 100.0f, 10.0f, 2.0f));
    eyecandy.add(new CEyecandyCorpse(&image, 200.0f, 100.0f));
    eyecandy.add(new CEyecandyFlyingCorpse(&image, 300, 100, -9.9f));
    eyecandy.add(new CEyecandyText(nullptr, 400, 300, "EXCELLENT", -13.5f));
    ASSERT_EQ(eyecandy.count, 4);
    const std::string log = capturelog([] {
        for (int frame = 0; frame < 3; frame++) {
            eyecandy.updateall();
            eyecandy.drawall();
        }
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(eyecandy.count, 4) << "all four still live, so every one ran every pass";
    eyecandy.clear();
}

} // namespace

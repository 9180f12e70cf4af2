// The 64-slot effect container: adding when full, removal filling the gap with the last
// effect, the match's update and draw passes, clear, and the base class's warnings.

#include "effects/eyecandy.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(EyecandyBase, WarnsWhenAKindForgetsAnOverride) {
    CEyecandy bare;
    EXPECT_EQ(capturelog([&] { bare.draw(); }), "CEyecandy::draw() - NO!\n");
    EXPECT_EQ(capturelog([&] { bare.update(); }), "CEyecandy::update() - NO!\n");
}

} // namespace

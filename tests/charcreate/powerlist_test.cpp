// The classic set and power lists and the pool and epic set screen over the level-up tests'
// invented class: which sets get rows (owned pools and refused epics left out, refused pools
// disabled with their refusal), the lists' heights, choosing a set, a lone open power choosing
// itself, a remembered power row past a newly chosen set, and the screen judging one level up
// for an in-game character without writing the level.
#include "../economy/levelfixture.h"

#include <string>
#include <vector>

namespace {

using namespace leveltest;

class PowerList : public LevelFixture {
protected:
    static int setRows(int category, const Character* ch, int level, std::vector<std::string>* names,
                       std::vector<bool>* enabled = nullptr, std::vector<std::string>* refusals = nullptr) {
        PowerSetRowInfo rows[16];
        const int n = powerSetRows(category, ch, level, rows, 16);
        for (int i = 0; i < n; ++i) {
            names->push_back(rows[i].set->pchName);
            if (enabled) enabled->push_back(rows[i].available);
            if (refusals) refusals->push_back(rows[i].refusal ? rows[i].refusal : "");
        }
        return n;
    }
    // One frame of both lists of a category at the pool screen's first-row places.
    int setListFrame(int category, int x = 0, int y = 0, bool click = false) {
        pointer(x, y, click);
        PowerListState& l = powerList();
        return powerSetSelectMenu(151, category, c, c->level, l.powerSetChoice, l.powerChoice, 1, 1, &l.setScroll, 10);
    }
    int powerListFrame(int category, int level, int x = 0, int y = 0, bool click = false) {
        pointer(x, y, click);
        PowerListState& l = powerList();
        return powerSelectMenu(category, 133, c, level, l.powerSetChoice, l.powerChoice, 1, 1, &l.powerScroll);
    }
};

TEST_F(PowerList, OwnedPoolsAndRefusedEpicsGetNoRowsRefusedPoolsAreDisabled) {
    at(10, 10);
    own("Vera_Pool.Flight");
    std::vector<std::string> names, refusals;
    std::vector<bool> enabled;
    setRows(kListPool, c, c->level, &names, &enabled, &refusals);
    EXPECT_EQ(names, (std::vector<std::string>{"Leap", "Sealed"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(refusals, (std::vector<std::string>{"", "SealedPoolText"}));
    names.clear();
    setRows(kListEpic, c, c->level, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"Tempest"}));
    // The heights the scroll bars read: 61 a row and one more for the set list, 61 a row for
    // the powers.
    EXPECT_EQ(setListFrame(kListPool), 61 * 2 + 61);
    powerList().powerSetChoice[kListPool] = 0;  // Flight: three powers
    EXPECT_EQ(powerListFrame(kListPool, c->level), 61 * 3);
    // A pool whose every set is owned shows none, and the screen's Finish stays locked.
    own("Vera_Pool.Leap");
    own("Vera_Pool.Sealed");
    EXPECT_EQ(setListFrame(kListPool), 61);
}

TEST_F(PowerList, ChoosingAnotherSetClearsThePowerTheSameSetChangesNothing) {
    at(10, 10);
    PowerListState& l = powerList();
    l.powerSetChoice[kListPool] = 0;
    l.powerChoice[kListPool] = 2;
    // Rows: Flight at 151, Leap at 212; the bars start at x 135.
    setListFrame(kListPool, 200, 151, true);
    EXPECT_EQ(l.powerChoice[kListPool], 2) << "the chosen set again";
    EXPECT_FALSE(played("powerselect2"));
    setListFrame(kListPool, 200, 212, true);
    EXPECT_EQ(l.powerSetChoice[kListPool], 1);
    EXPECT_EQ(l.powerChoice[kListPool], -1);
    EXPECT_TRUE(played("powerselect2"));
    // The refused pool's row takes no click.
    setListFrame(kListPool, 200, 273, true);
    EXPECT_EQ(l.powerSetChoice[kListPool], 1);
}

TEST_F(PowerList, ASetWithOneOpenPowerChoosesItAtTheJudgedLevel) {
    PowerListState& l = powerList();
    l.powerSetChoice[kListPool] = 1;  // Leap: Hop opens at 6, Bound at 40
    struct Case {
        int level, chosen;
    } cases[] = {{5, -1}, {6, 0}};
    for (const Case& k : cases) {
        l.powerChoice[kListPool] = -1;
        at(5, 5);
        powerListFrame(kListPool, k.level);
        EXPECT_EQ(l.powerChoice[kListPool], k.chosen) << k.level;
    }
    // The screen judges an in-game character one level up: level index 5 sees Hop.
    l.powerChoice[kListPool] = -1;
    me->dbId = 42;
    l.poolEpicCategory = kListPool;
    at(5, 5);
    pointer(0, 0);
    levelPoolEpicMenu();
    EXPECT_EQ(l.powerChoice[kListPool], 0);
    EXPECT_EQ(c->level, 5) << "judged, never written";
}

TEST_F(PowerList, ARememberedPowerPastTheNewSetIsDropped) {
    at(10, 10);
    PowerListState& l = powerList();
    l.powerSetChoice[kListPool] = 0;  // Flight
    powerChoiceShowInfo(2, c, false, kListPool, l.powerSetChoice);
    EXPECT_EQ(l.infoPowerIndex, 2);
    l.powerSetChoice[kListPool] = 1;  // Leap has two powers
    powerChoiceShowInfo(-1, c, false, kListPool, l.powerSetChoice);
    EXPECT_EQ(l.infoPowerIndex, -1);
    // Inside the set it is described again.
    powerChoiceShowInfo(1, c, false, kListPool, l.powerSetChoice);
    powerChoiceShowInfo(-1, c, false, kListPool, l.powerSetChoice);
    EXPECT_EQ(l.infoPowerIndex, 1);
}

TEST_F(PowerList, BackKeepsTheChoiceAndFinishWaitsForAPower) {
    at(10, 10);
    PowerListState& l = powerList();
    l.poolEpicCategory = kListPool;
    l.powerSetChoice[kListPool] = 0;
    pointer(0, 0);
    levelPoolEpicMenu();
    ASSERT_TRUE(l.poolEpicStarted);
    // Finish is locked without a power.
    pointer(980, 740, true);
    levelPoolEpicMenu();
    EXPECT_NE(menuRequested(), MENU_LEVEL_POWER);
    l.powerChoice[kListPool] = 1;
    pointer(980, 740, true);
    levelPoolEpicMenu();
    EXPECT_EQ(menuRequested(), MENU_LEVEL_POWER);
    EXPECT_FALSE(l.poolEpicStarted);
    EXPECT_EQ(l.powerSetChoice[kListPool], 0);
    EXPECT_EQ(l.powerChoice[kListPool], 1);
    // Back keeps whatever was chosen.
    menuSetGame();
    l.powerChoice[kListPool] = 2;
    pointer(40, 740, true);
    levelPoolEpicMenu();
    EXPECT_EQ(menuRequested(), MENU_LEVEL_POWER);
    EXPECT_EQ(l.powerChoice[kListPool], 2);
}

}  // namespace

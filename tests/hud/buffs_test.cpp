// Buff lists as the entity update drives them, the stacking layouts, the settings bits, the blink
// and the cancel entry.
#include "hud/buffs.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "../ui/artfixture.h"
#include "frontend/useroptions.h"
#include "hud/statuswindow.h"
#include "hudfixture.h"
#include "widgets/uimouse.h"
#include "widgets/uicontextmenu.h"
#include "hud/hudhooks.h"
#include "movement/player.h"

namespace {

using hudtest::HudTest;

class BuffsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        optionsResetForTests();
        optionsInit();
        optionSet(kOptionBuffSettings, 0, false);
        buffsResetForTests();
        statusWindowResetForTests();
        playerSetEnt(me);
    }
    void TearDown() override {
        for (int slot = 1; slot < entitiesMax; ++slot)
            if (entities[slot]) buffFreeAll(entities[slot]);
        buffSetPetTest(nullptr);
        buffsResetForTests();
        playerSetEnt(nullptr);
        optionsResetForTests();
        HudTest::TearDown();
    }
    BasePower* power(const char* name, const char* set, PowerType type = kPowerType_Click) {
        auto s = std::make_unique<BasePowerSet>();
        s->pchName = set;
        auto p = std::make_unique<BasePower>();
        p->pchName = name;
        p->pchDisplayName = name;
        p->pchFullName = "Veraviri.Sets.Bolt";
        p->eType = type;
        p->psetParent = s.get();
        BasePower* out = p.get();
        defs.push_back(std::move(p));
        sets.push_back(std::move(s));
        return out;
    }
    void add(int uid, const BasePower* p, Entity* e = nullptr) {
        buffAddOrUpdate(uid, e ? e : me, p, 0, nullptr, nullptr, 0);
    }
    std::vector<BuffPlacement> status(float scale = 1) {
        std::vector<BuffPlacement> out(kBuffsDrawn * 2);
        int n = 0;
        buffStatusLayout(me, 0, 0, 300, 100, scale, false, out.data(), int(out.size()), &n);
        out.resize(size_t(std::min(n, int(out.size()))));
        return out;
    }
    std::vector<std::unique_ptr<BasePower>> defs;
    std::vector<std::unique_ptr<BasePowerSet>> sets;
};

TEST_F(BuffsTest, AnUpdateKeepsWhatTheServerResendsAndDropsTheRestInOrder) {
    const BasePower* a = power("Veraviri_A", "Set1");
    const BasePower* b = power("Veraviri_B", "Set1");
    const int effects[2] = {4, 8};
    const float values[2] = {1.5f, -2};
    buffAddOrUpdate(11, me, a, kBuffFlagBlink | kBuffFlagBlinkSent, effects, values, 2);
    add(12, b);
    add(13, a);
    ASSERT_EQ(eaSize(&me->buffs), 3);
    me->buffs[0]->blinkPhase = 1.25f;
    // A full list follows: everything ends, then 11 and 13 come again.
    buffEndAll(me);
    buffAddOrUpdate(11, me, a, 0, nullptr, nullptr, 0);  // no effects given: the old ones stay
    add(13, a);
    buffRemoveEnded(me);
    ASSERT_EQ(eaSize(&me->buffs), 2);
    EXPECT_EQ(me->buffs[0]->effectUid, 11);
    EXPECT_EQ(me->buffs[0]->blinkPhase, 1.25f);
    EXPECT_EQ(me->buffs[0]->effects.size(), 2u);
    EXPECT_EQ(me->buffs[0]->flags, 0u);
    EXPECT_EQ(me->buffs[1]->effectUid, 13);
    // A removal of an unknown uid changes nothing; a known one goes at the end of the update.
    buffEnd(me, 99);
    buffRemoveEnded(me);
    EXPECT_EQ(eaSize(&me->buffs), 2);
    buffEnd(me, 13);
    buffRemoveEnded(me);
    EXPECT_EQ(eaSize(&me->buffs), 1);
    // Without uid a buff is found by its power, the last one first.
    add(0, b);
    EXPECT_EQ(buffFind(me, b, 0), me->buffs[1]);
    EXPECT_EQ(buffFind(nullptr, b, 0), nullptr);
    // Without a controlled player nothing is added.
    playerSetEnt(nullptr);
    add(20, a);
    EXPECT_EQ(eaSize(&me->buffs), 2);
}

TEST_F(BuffsTest, ThreeBuffsOfOnePowerFanCountOrStandApart) {
    const BasePower* p = power("Veraviri_Bolt", "Set1");
    for (int uid = 1; uid <= 3; ++uid) add(uid, p);
    const float first = 300 - 30;
    // Default: a fan, each 7 further left.
    std::vector<BuffPlacement> fan = status();
    ASSERT_EQ(fan.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(fan[size_t(i)].x, first - 7 * float(i));
        EXPECT_EQ(fan[size_t(i)].count, 0);
    }
    // "CMNumStack": one icon with 3 on it.
    buffOptionToggle(0, kBuffNumStack);
    std::vector<BuffPlacement> counted = status();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].count, 3);
    // "CMNoStack" unchecks "CMNumStack": three icons 22.4 apart.
    buffOptionToggle(0, kBuffNoStack);
    EXPECT_FALSE(buffOptionIsSet(0, kBuffNumStack));
    std::vector<BuffPlacement> apart = status();
    ASSERT_EQ(apart.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(apart[size_t(i)].x, first - 22.4f * float(i));
    // "CMStack" clears both.
    buffOptionStack(0);
    EXPECT_FALSE(buffOptionIsSet(0, kBuffNoStack));
    EXPECT_EQ(status().size(), 3u);
    EXPECT_EQ(optionGet(kOptionBuffSettings), 0);
}

TEST_F(BuffsTest, SettingsAreBitsOfTheirWindowAndAutoBuffsHideOnlyThere) {
    const BasePower* aura = power("Veraviri_Aura", "Set1", kPowerType_Auto);
    add(1, aura);
    buffOptionToggle(0, kBuffHideAuto);
    EXPECT_EQ(optionGet(kOptionBuffSettings), 1);
    buffOptionToggle(2, kBuffNoBlink);
    EXPECT_EQ(optionGet(kOptionBuffSettings), 1 | 1 << (2 + 16));
    EXPECT_TRUE(status().empty());
    BuffPlacement row[4];
    EXPECT_EQ(buffRowLayout(1, me, 0, 0, 100, 1, 0, row, 4), 1);
    EXPECT_EQ(buffRowLayout(2, me, 0, 0, 100, 1, 0, row, 4), 1);
}

TEST_F(BuffsTest, OnlyTheFirstFiftyAreLookedAtAndRowsWrap) {
    for (int uid = 1; uid <= 60; ++uid) add(uid, power("Veraviri_Each", uid % 2 ? "SetOdd" : "SetEven"));
    buffOptionToggle(0, kBuffNoStack);
    std::vector<BuffPlacement> all = status();
    ASSERT_EQ(all.size(), size_t(kBuffsDrawn));
    EXPECT_EQ(all.back().buff, me->buffs[kBuffsDrawn - 1]);
    EXPECT_GT(all.back().y, all.front().y);  // 300 wide holds 12 icons a row
}

TEST_F(BuffsTest, SameNameInTwoSetsStandsApartInTheStatusRowAndFansInTheSmallRows) {
    add(1, power("Veraviri_Shield", "SetA"));
    add(2, power("Veraviri_Shield", "SetB"));
    EXPECT_EQ(status().size(), 2u);
    EXPECT_FLOAT_EQ(status()[1].x, 300 - 30 - 22.4f);
    BuffPlacement row[8];
    const int n = buffRowLayout(1, me, 0, 10, 100, 1, 0, row, 8);
    ASSERT_EQ(n, 3);  // the first fan holds both; the second is its own group again
    EXPECT_FLOAT_EQ(row[0].x, 103);
    EXPECT_FLOAT_EQ(row[1].x, 103 + 3.5f);
    EXPECT_FLOAT_EQ(row[2].x, 103 + 3.5f + 18);
    EXPECT_FLOAT_EQ(row[0].y, 12);
    EXPECT_FLOAT_EQ(buffRowLayout(2, me, 50, 0, 100, 1, 1, row, 8) > 0 ? row[0].x : 0, 50 - 32);
}

// Kinds are the names without regard to case, among buffs far apart in the list: in a row of
// many kinds, the two of one name in other cases count as one icon, and a power with no set
// stands apart from one of the same name in a set.
TEST_F(BuffsTest, KindsMatchNamesWithoutRegardToCaseAcrossTheRow) {
    add(1, power("Veraviri_Ward", "SetA"));
    std::vector<std::string> names;
    names.reserve(40);
    for (int uid = 2; uid < 40; ++uid) {
        names.push_back("Veraviri_Other_" + std::to_string(uid));
        add(uid, power(names.back().c_str(), "SetA"));
    }
    add(40, power("VERAVIRI_ward", "seta"));
    add(41, power("Veraviri_Ward", nullptr));
    buffOptionToggle(0, kBuffNumStack);
    buffOptionToggle(1, kBuffNumStack);
    const std::vector<BuffPlacement> counted = status();
    ASSERT_EQ(counted.size(), 40u) << "38 others, the ward twice and the ward of no set";
    EXPECT_EQ(counted[0].buff, me->buffs[0]);
    EXPECT_EQ(counted[0].count, 2);
    EXPECT_EQ(counted.back().buff, me->buffs[40]);
    EXPECT_EQ(counted.back().count, 1);
    BuffPlacement row[64];
    ASSERT_EQ(buffRowLayout(1, me, 0, 0, 100, 1, 0, row, 64), 40);
    EXPECT_EQ(row[0].count, 2);
    // The small rows fan by the power's name alone: all three wards from the first on.
    buffOptionToggle(1, kBuffNumStack);
    ASSERT_EQ(buffRowLayout(1, me, 0, 0, 100, 1, 0, row, 64), 42);
    EXPECT_EQ(row[1].buff, me->buffs[39]);
    EXPECT_EQ(row[2].buff, me->buffs[40]);
    EXPECT_FLOAT_EQ(row[2].x, row[0].x + 7);
}

TEST_F(BuffsTest, BlinkAlphaFollowsTheCosine) {
    EXPECT_EQ(buffBlinkAlpha(0), 255);
    EXPECT_EQ(buffBlinkAlpha(std::numbers::pi_v<float>), 0);
    EXPECT_EQ(buffBlinkAlpha(std::numbers::pi_v<float> / 2), 127);
}

TEST_F(BuffsTest, CancelIsOfferedForOwnAndPetBuffsOfCancelablePowersOrToDevelopers) {
    BasePower* p = power("Veraviri_Bolt", "Set1");
    p->bCancelable = 1;
    Entity* other = place(5, 0, 0, 42, kEntKindPlayer);
    add(7, p);
    add(8, p, other);
    buffMenuSet(0, me, p, 7);
    EXPECT_EQ(buffMenuCancelVisible(), 3);
    buffMenuSet(0, other, p, 8);
    EXPECT_EQ(buffMenuCancelVisible(), 0);
    buffSetPetTest([](Entity* e) { return e && e->serverId == 42; });
    EXPECT_EQ(buffMenuCancelVisible(), 3);
    EXPECT_STREQ(buffMenuCancelCommand(), "powers_cancel 42 Veraviri.Sets.Bolt");
    buffSetPetTest(nullptr);
    me->accessLevel = 9;
    EXPECT_EQ(buffMenuCancelVisible(), 3);
    p->bCancelable = 0;
    me->accessLevel = 0;
    buffMenuSet(0, me, p, 7);
    EXPECT_EQ(buffMenuCancelVisible(), 0);
    // The buff ended while the menu was open: the entry goes.
    p->bCancelable = 1;
    buffEnd(me, 7);
    buffRemoveEnded(me);
    EXPECT_EQ(buffMenuCancelVisible(), 0);
}

// A right click on the icon opens the buff's menu; its info entry opens the info window on the
// power, with the target help unless the power is a toggle, and its setting rows flip their own
// setting (the first one's row data is not taken for the menu's power).
TEST_F(BuffsTest, TheMenusInfoEntryShowsThePowerInTheInfoWindow) {
    static const BasePower* shown;
    static bool targetHelp;
    shown = nullptr;
    const HudHooks saved = hudHooks();
    HudHooks hooks = saved;
    hooks.infoPower = [](const BasePower* p, bool target) {
        shown = p;
        targetHelp = target;
    };
    hudSetHooks(hooks);
    uiArtSetLookup(&uitest::fakeArt);
    for (PowerType type : {kPowerType_Click, kPowerType_Toggle}) {
        BasePower* p = power("Veraviri_Bolt", "Set1", type);
        add(7, p);
        Buff* b = me->buffs[0];
        MouseEvent click{};
        click.x = 105;
        click.y = 105;
        click.right = kMouseClick;
        mouseSetFrameForTests(&click, 1, 105, 105);
        drawBuffIcon(me, b, 100, 100, 10, 1, 1, nullptr, 1, false);
        mouseResetForTests();
        ASSERT_TRUE(contextMenu_isOpen());
        contextMenu_activateSlot(33);  // two titles and 31 effect lines before it
        EXPECT_EQ(shown, p);
        EXPECT_EQ(targetHelp, type != kPowerType_Toggle);
        buffFreeAll(me);
    }
    // The setting rows of the same menu act on their own setting of the status window's buffs.
    add(7, power("Veraviri_Bolt", "Set1"));
    MouseEvent click{};
    click.x = click.y = 105;
    click.right = kMouseClick;
    mouseSetFrameForTests(&click, 1, 105, 105);
    drawBuffIcon(me, me->buffs[0], 100, 100, 10, 1, 1, nullptr, 1, false);
    mouseResetForTests();
    ASSERT_TRUE(contextMenu_isOpen());
    EXPECT_FALSE(buffOptionIsSet(0, kBuffHideAuto));
    contextMenu_activateSlot(37);  // "CMAuto", after the info entry, the cancel pair and a divider
    EXPECT_TRUE(buffOptionIsSet(0, kBuffHideAuto));
    EXPECT_FALSE(buffOptionIsSet(0, kBuffNoBlink));
    uiArtSetLookup(nullptr);
    hudSetHooks(saved);
}

}  // namespace

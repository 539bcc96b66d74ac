// The target window's con colours and arrows, bars, talk range, the touch command's bits and the
// actions window's height.
#include "hud/targetwindow.h"

#include <numbers>

#include "hud/contextmenus.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "hudfixture.h"

namespace {

using hudtest::cmdId;
using hudtest::HudTest;
using hudtest::packed;
using hudtest::takeSent;

class TargetWindow : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        targetWindowResetForTests();
        me->pchar->combatLevel = 20;
    }
    Entity* atLevel(int level, int shift = 0) {
        Entity* e = foe(10, 40 + level);
        e->pchar->combatLevel = level;
        e->pchar->levelShift = shift;
        return e;
    }
};

TEST_F(TargetWindow, ConColourAndArrowsFollowTheLevelDifference) {
    struct Case {
        int level, shift;
        uint32_t colour;
        int arrows;
        bool down;
    } cases[] = {
        {25, 0, 0xFF00FFFFu, 0, false},  // five above: purple, no arrows
        {24, 0, 0xFF00FFFFu, 0, false},  // four above: purple, no arrows
        {23, 0, 0xFF0000FFu, 3, false},  // three above: red, three up
        {22, 0, 0xFF8844FFu, 2, false},
        {20, 1, 0xFFFF00FFu, 1, false},  // the level shift counts
        {20, 0, 0xFFFFFFFFu, 0, false},
        {19, 0, 0x0077DDFFu, 1, true},   // one below: blue, one down
        {18, 0, 0x66CC66FFu, 2, true},
        {17, 0, 0xAAAAAAFFu, 3, true},
        {10, 0, 0x888888FFu, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + c.shift);
        Entity* t = atLevel(c.level, c.shift);
        EXPECT_EQ(conColor(t, me), c.colour);
        float centres[3];
        bool down = false;
        EXPECT_EQ(conArrowLayout(conArrowDifference(t, me), 100, 10, centres, &down), c.arrows);
        if (c.arrows) {
            EXPECT_EQ(down, c.down);
        }
    }
    Entity* plain = place(5, 0, 0, 90);
    EXPECT_EQ(conColor(plain, me), 0xFFFFFFFFu);
}

TEST_F(TargetWindow, ArrowsSitSideBySideAboutTheCentre) {
    float c[3];
    ASSERT_EQ(conArrowLayout(1, 100, 10, c, nullptr), 1);
    EXPECT_FLOAT_EQ(c[0], 100);
    ASSERT_EQ(conArrowLayout(-2, 100, 10, c, nullptr), 2);
    EXPECT_FLOAT_EQ(c[0], 95);
    EXPECT_FLOAT_EQ(c[1], 105);
    ASSERT_EQ(conArrowLayout(3, 100, 10, c, nullptr), 3);
    EXPECT_FLOAT_EQ(c[0], 90);
    EXPECT_FLOAT_EQ(c[2], 110);
    EXPECT_EQ(conArrowLayout(0, 100, 10, c, nullptr), 0);
}

TEST_F(TargetWindow, BarsCountTheAbsorbOverTheHitPoints) {
    Entity* t = atLevel(20);
    Character* c = t->pchar;
    c->attrCur.fHitPoints = 100;
    c->attrMax.fHitPoints = 100;
    c->attrMax.fAbsorb = 50;
    c->attrCur.fEndurance = 25;
    c->attrMax.fEndurance = 100;
    TargetBars b = targetBarsFor(t);
    EXPECT_TRUE(b.active);
    EXPECT_FLOAT_EQ(b.health, 1);
    EXPECT_FLOAT_EQ(b.absorb, 1.0f / 3);
    EXPECT_TRUE(b.showAbsorb);
    EXPECT_FLOAT_EQ(b.endurance, 0.25f);

    c->attrMax.fAbsorb = 0.004f;
    EXPECT_FALSE(targetBarsFor(t).showAbsorb);

    // Zero maxima show empty bars, never a division's NaN.
    c->attrMax = CharacterAttributes{};
    c->attrCur = CharacterAttributes{};
    b = targetBarsFor(t);
    EXPECT_EQ(b.health, 0);
    EXPECT_EQ(b.absorb, 0);
    EXPECT_EQ(b.endurance, 0);

    EXPECT_FALSE(targetBarsFor(place(1, 0, 0, 91)).active);
}

TEST_F(TargetWindow, TalkIsOfferedWithinFifteenFeet) {
    struct Case {
        float x;
        int kind;
        bool talkable, foe;
        int want;
    } cases[] = {
        {15, kEntKindNpc, false, false, 3},
        {15.01f, kEntKindNpc, false, false, 0},
        {10, kEntKindCritter, true, false, 3},
        {10, kEntKindCritter, true, true, 0},
        {10, kEntKindCritter, false, false, 0},
        {10, kEntKindPlayer, false, false, 0},
    };
    int id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Entity* t = place(c.x, 0, 0, ++id, c.kind);
        give(t, c.foe ? kAllegianceVillain : kAllegianceHero);
        if (c.talkable) t->entFlags |= kEntFlagPseudoNpc;
        targetSetEntity(t);
        EXPECT_EQ(targetTalkVisible(nullptr), c.want);
    }
    targetClear();
    EXPECT_EQ(targetTalkVisible(nullptr), 0);
}

TEST_F(TargetWindow, TouchSendsTheTargetUnlessAnEventStartIsAwaited) {
    Entity* npc = place(3, 0, 0, 77, kEntKindNpc);
    targetSetEntity(npc);
    takeSent();
    targetTouchNpc(nullptr);
    EXPECT_EQ(takeSent(), cmdId(5) + packed(77, 12));

    UiHudHooks h = uiHudHooks();
    h.eventQueueWaiting = [] { return true; };
    uiSetHudHooks(h);
    targetTouchNpc(nullptr);
    EXPECT_EQ(takeSent(), "");
    h.eventQueueWaiting = nullptr;
    uiSetHudHooks(h);
}

TEST_F(TargetWindow, ActionsWindowHeightFollowsTheShownRows) {
    ActionList list;
    static int greyed = 1, hidden = 0, usable = 3;
    auto answer = [](void* d) { return *static_cast<int*>(d); };
    actionListAdd(&list, answer, &usable, nullptr, nullptr, "FollowString");
    actionListAdd(&list, answer, &hidden, nullptr, nullptr, "ChatString");
    actionListAdd(&list, answer, &greyed, nullptr, nullptr, "TradeString");
    EXPECT_EQ(actionListShownRows(&list), 2);
    EXPECT_FLOAT_EQ(actionListHeight(2, 1), 70);
    EXPECT_FLOAT_EQ(actionListHeight(2, 1.5f), 105);
    // 20 units a tick toward the wanted height, never past it.
    EXPECT_FLOAT_EQ(actionsWindowHeightStep(35, 70, 1), 55);
    EXPECT_FLOAT_EQ(actionsWindowHeightStep(55, 70, 1), 70);
    EXPECT_FLOAT_EQ(actionsWindowHeightStep(90, 70, 0.5f), 80);
}

// The two windows drawn: no target, a player known only by id, a critter one level above with
// its level line; the actions window without any target is 35 high; the menus are built on the
// first draw.
TEST_F(TargetWindow, TheWindowsShowTheTargetOrWhyNot) {
    targetWindowSetLists(&entContextMenusBuild, &entActionListFor);  // as the HUD installs them
    hudtest::PrintedTexts printed;
    windowSetMode(kWdwTarget, kWdwOpen);
    windowSetDims(kWdwTarget, 100, 100, 236, 66);
    windowSetMode(kWdwActions, kWdwOpen);
    windowSetDims(kWdwActions, 100, 200, 180, 66);
    auto draw = [&](int (*fn)()) {
        printed.lines.clear();
        fn();
        spriteListReset();
        return printed.lines;
    };
    targetClear();
    EXPECT_FALSE(targetWindowSetUp());
    EXPECT_EQ(draw(&targetWindowDraw), std::vector<std::string>{"NoTargetString"});
    EXPECT_TRUE(targetWindowSetUp());
    EXPECT_EQ(draw(&targetActionsWindowDraw), std::vector<std::string>{"NoActions"});
    float x, y, z, w, h, sc;
    uint32_t c, b;
    ASSERT_TRUE(windowGetDims(kWdwActions, &x, &y, &z, &w, &h, &sc, &c, &b));
    EXPECT_FLOAT_EQ(h, 35);

    targetSetById("Roreduzaro", 900);
    EXPECT_EQ(draw(&targetWindowDraw), (std::vector<std::string>{"Roreduzaro", "NotInCity"}));

    Entity* t = atLevel(21);
    std::snprintf(t->name, sizeof t->name, "%s", "Umbaresi");
    targetSetEntity(t);
    EXPECT_EQ(draw(&targetWindowDraw), (std::vector<std::string>{"Umbaresi", "LevelLevel"}));
    // The critter's list: follow and info.
    EXPECT_EQ(draw(&targetActionsWindowDraw), (std::vector<std::string>{"FollowString", "InfoString"}));
}

TEST_F(TargetWindow, PulseRunsBetweenItsTwoColours) {
    EXPECT_EQ(targetPulseColor(float(-std::numbers::pi / 2)), 0x88222222u);
    EXPECT_EQ(targetPulseColor(float(std::numbers::pi / 2)), 0xFF4444FFu);
}

TEST_F(TargetWindow, BrightConAddsThirtyAChannel) {
    EXPECT_EQ(conColorBright(0x0077DDFFu), 0x1E95FBFFu);
    EXPECT_EQ(conColorBright(0xFFFF00FFu), 0xFFFF1EFFu);
}

}  // namespace

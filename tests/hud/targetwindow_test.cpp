// The target window's con colours and arrows, bars, talk range, the touch command's bits and the
// actions window's height.
#include "hud/targetwindow.h"

#include <cstring>
#include <numbers>
#include <string>

#include "character/classes.h"
#include "character/origins.h"
#include "entity/enttext.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/plates.h"
#include "widgets/uitooltip.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "graphics/atlas.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "entity/entref.h"
#include "frontend/useroptions.h"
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
        int offset = 0;  // the entity's level offset (a boss's rank)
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
        {20, 0, 0xFF8844FFu, 2, false, 2},  // the same level, a rank two above: orange, two up
        {21, 0, 0xFFFFFFFFu, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + c.shift);
        Entity* t = atLevel(c.level, c.shift);
        t->rankBonus = c.offset;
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

class TargetWindowDrawn : public TargetWindow {
protected:
    void SetUp() override {
        TargetWindow::SetUp();
        toolTipsResetForTests();
        targetWindowSetLists(&entContextMenusBuild, &entActionListFor);
        windowSetMode(kWdwTarget, kWdwOpen);
        windowSetDims(kWdwTarget, 100, 100, 236, 66);
    }
    void TearDown() override {
        targetWindowResetForTests();
        toolTipsResetForTests();
        TargetWindow::TearDown();
    }
    std::vector<std::string> draw() {
        texts.lines.clear();
        targetWindowDraw();
        spriteListReset();
        return texts.lines;
    }
    // The tip's area when it is set this frame (empty otherwise).
    static bool tipShown(int which) {
        const ToolTip* t = targetWindowTip(which);
        return t && (t->area[2] > t->area[0] && t->area[3] > t->area[1]);
    }
    hudtest::PrintedTexts texts{true};
};

// A critter: its rank in brackets, its description at the right or wrapped under it, none for
// "NONE", its level lines unless its level offset is 50 or more.
TEST_F(TargetWindowDrawn, ACrittersRankDescriptionAndLevelLines) {
    Entity* t = atLevel(20);
    std::snprintf(t->name, sizeof t->name, "%s", "Umbaresi");
    targetSetEntity(t);
    struct Case {
        const char* rank;
        const char* description;
        int offset;
        std::vector<std::string> lines;
    } cases[] = {
        {"", "", 0, {"Umbaresi", "LevelLevel"}},
        {"Lieutenant", "Thug", 1, {"Umbaresi", "Brackets", "Thug", "LevelLevel"}},
        {"Lieutenant", "NONE", 0, {"Umbaresi", "Brackets", "LevelLevel"}},
        {"", "Thug", 50, {"Umbaresi", "Thug"}},
        // 59 wide: wrapped at 110 units, broken at blanks.
        {"", "A brute of the Veraviri docks who guards the warehouses", 0,
         {"Umbaresi", "A brute of the", "Veraviri docks who", "guards the", "warehouses", "LevelLevel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        entTextSet(&t->rankName, c.rank);
        entTextSet(&t->classDisplayName, c.description);
        t->rankBonus = c.offset;
        EXPECT_EQ(draw(), c.lines);
    }
    // Without a description of its own, the class's display name.
    CharacterClass cls{};
    cls.pchName = "Class_Vekkori";
    cls.pchDisplayName = "Vekkori";
    t->pchar->characterClass = &cls;
    entTextSet(&t->classDisplayName, "");
    entTextSet(&t->rankName, "");
    t->rankBonus = 0;
    EXPECT_EQ(draw(), (std::vector<std::string>{"Umbaresi", "Vekkori", "LevelLevel"}));
    t->pchar->characterClass = nullptr;
    entTextSet(&t->classDisplayName, nullptr);
    entTextSet(&t->rankName, nullptr);
}

// A player: origin and archetype names beside their icons (two classes spelled the window's own
// way), their tooltips, and the health and endurance tips; without a target only the window's.
TEST_F(TargetWindowDrawn, APlayersIconsNamesAndTooltips) {
    auto classNamed = [](const char* name, const char* shown) {
        CharacterClass c{};
        c.pchName = name;
        c.pchDisplayName = shown;
        return c;
    };
    const CharacterClass widow = classNamed("Class_Veraviri_Widow", "Veraviri Widow");
    const CharacterClass soldier = classNamed("Class_Veraviri_Soldier", "Veraviri Soldier");
    const CharacterClass umbral = classNamed("Class_Umbral", "Umbral");
    CharacterOrigin tekvari{};
    tekvari.pchName = "Tekvari";
    tekvari.pchDisplayName = "TekvariOrigin";
    // Icons 32 units square, so their tips have room.
    uiArtSetLookup([](const char*) {
        static AtlasTex icon{0, 32, 32, "icon", 0, nullptr};
        return &icon;
    });
    windowSetDims(kWdwTarget, 100, 100, 236, 160);  // room for every line and both bars
    Entity* t = place(3, 0, 0, 60, kEntKindPlayer);
    entInitPlayerVars(kEntKindPlayer, t);
    give(t, kAllegianceHero);
    std::snprintf(t->name, sizeof t->name, "%s", "Roreduzaro");
    t->pchar->origin = &tekvari;
    t->pchar->attrMax.fHitPoints = 100;
    t->pchar->attrMax.fEndurance = 100;
    targetSetEntity(t);
    struct Case {
        const CharacterClass* cls;
        const char* shown;
    } cases[] = {{&widow, "VeraviriWidow"}, {&soldier, "VeraviriSpider"}, {&umbral, "Umbral"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        t->pchar->characterClass = c.cls;
        EXPECT_EQ(draw(), (std::vector<std::string>{"Roreduzaro", "LevelLevel", "TekvariOrigin", c.shown}));
        for (int tip : {kTargetTipHealth, kTargetTipEndurance, kTargetTipOrigin, kTargetTipClass})
            EXPECT_TRUE(tipShown(tip)) << tip;
        EXPECT_FALSE(tipShown(kTargetTipWindow));
    }
    // The icons' names: the atlas's own archetype icon when it has one.
    EXPECT_EQ(entArchetypeIcon(place(4, 0, 0, 61)), uiArtWhite());  // not a player: plain white

    // A target without a character: no bars and none of their tips.
    Entity* thing = place(5, 0, 0, 62, kEntKindByTypeName);
    targetSetEntity(thing);
    draw();
    for (int tip = 0; tip < kTargetTipCount; ++tip) EXPECT_FALSE(tipShown(tip)) << tip;

    targetClear();
    EXPECT_EQ(draw(), std::vector<std::string>{"NoTargetString"});
    EXPECT_TRUE(tipShown(kTargetTipWindow));
    for (int tip : {kTargetTipHealth, kTargetTipEndurance, kTargetTipOrigin, kTargetTipClass})
        EXPECT_FALSE(tipShown(tip)) << tip;
    // The five tips are registered with the menus' build.
    EXPECT_GE(toolTipCount(), kTargetTipCount);
    uiArtSetLookup(nullptr);
}

// The name shown: a pet's given name (another player's only while "HidePetNames" is off), else
// the entity's, else its NPC definition's display name.
TEST_F(TargetWindowDrawn, ThePetsGivenNameOrTheNpcDefinitionsName) {
    optionsResetForTests();
    optionsInit();
    Entity* owner = place(6, 0, 0, 63, kEntKindPlayer);
    Entity* pet = place(7, 0, 0, 64);
    pet->erCreator = erGetRef(owner);
    pet->erOwner = erGetRef(owner);
    entTextSet(&pet->petName, "Rex");
    std::snprintf(pet->name, sizeof pet->name, "%s", "Guard Dog");
    EXPECT_STREQ(entShownName(pet), "Rex");
    optionSet(kOptionHidePetNames, 1, false);
    EXPECT_STREQ(entShownName(pet), "Guard Dog");
    optionSet(kOptionHidePetNames, 0, false);
    pet->erCreator = 0;  // a critter's given name shows only for players' pets
    EXPECT_STREQ(entShownName(pet), "Guard Dog");
    pet->name[0] = 0;
    EXPECT_STREQ(entShownName(pet), "");
    PlateHooks h;
    h.npcDisplayName = [](int index) { return index == 1 ? "VeraviriGuardName" : nullptr; };
    plateSetHooks(h);
    pet->npcIndex = 1;
    EXPECT_STREQ(entShownName(pet), "VeraviriGuardName");
    pet->npcIndex = 0;
    plateSetHooks(PlateHooks{});
    entTextSet(&pet->petName, nullptr);
    optionsResetForTests();
}

TEST_F(TargetWindow, PulseRunsBetweenItsTwoColours) {
    EXPECT_EQ(targetPulseColor(float(-std::numbers::pi / 2)), 0x88222222u);
    EXPECT_EQ(targetPulseColor(float(std::numbers::pi / 2)), 0xFF4444FFu);
}

TEST_F(TargetWindow, BrightConAddsThirtyAChannel) {
    EXPECT_EQ(conColorBright(0x0077DDFFu), 0x1E95FBFFu);
    EXPECT_EQ(conColorBright(0xFFFF00FFu), 0xFFFF1EFFu);
}


// A base item short of power or control: its endurance bar's tip says what it lacks and the
// missing supply's icon pulses; anything else has the plain endurance tip.
AtlasTex g_supplyArt[2] = {{0, 16, 16, "base_icon_power.tga", 0, nullptr},
                           {0, 16, 16, "base_icon_control.tga", 0, nullptr}};
struct Supply {
    bool item, powered, controlled;
};
Supply g_supply;

TEST_F(TargetWindowDrawn, ABaseItemShortOfSupplySaysWhatItLacks) {
    Entity* t = atLevel(20);
    targetSetEntity(t);
    uiArtSetLookup([](const char* name) -> AtlasTex* {
        for (AtlasTex& a : g_supplyArt)
            if (std::strcmp(a.name, name) == 0) return &a;
        static AtlasTex plain{0, 8, 8, "white", 0, nullptr};
        return &plain;
    });
    HudHooks hooks = hudHooks();
    hooks.baseItemSupply = [](const Entity*, bool* powered, bool* controlled) {
        *powered = g_supply.powered;
        *controlled = g_supply.controlled;
        return g_supply.item;
    };
    hudSetHooks(hooks);
    const struct {
        Supply supply;
        const char* tip;
        bool powerPulses, controlPulses;
    } cases[] = {
        {{true, false, true}, "DetailNoPower", true, false},
        {{true, true, false}, "DetailNoControl", false, true},
        {{true, false, false}, "DetailNoPowerControl", true, true},
        {{true, true, true}, "EnduranceTip", false, false},
        {{false, false, false}, "EnduranceTip", false, false},
    };
    for (const auto& c : cases) {
        g_supply = c.supply;
        SCOPED_TRACE(c.tip);
        spriteListReset();
        targetWindowDraw();
        int icons = 0;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(i);
            const int which = int(r->atlasTexture - g_supplyArt);
            if (which < 0 || which > 1) continue;
            ++icons;
            EXPECT_EQ(r->rgba[0] != 0xffffffffu, which == 0 ? c.powerPulses : c.controlPulses) << which;
        }
        spriteListReset();
        const bool short_ = c.supply.item && (!c.supply.powered || !c.supply.controlled);
        EXPECT_EQ(icons, short_ ? 2 : 0);
        const ToolTip* tip = targetWindowTip(kTargetTipEndurance);
        ASSERT_NE(tip, nullptr);
        const std::string said = std::string(tip->text ? tip->text : "") + " " + (tip->key ? tip->key : "");
        EXPECT_NE(said.find(c.tip), std::string::npos) << said;
    }
    hooks.baseItemSupply = nullptr;
    hudSetHooks(hooks);
    uiArtSetLookup(nullptr);
}

}  // namespace

// Enhancement icons drawn headless over the art fixture: the frame each kind of enhancement
// gets, the level text and its colour at the player's level, the sprites of one icon (a sprite
// golden), the number frame left out for enhancements of the player's level, the five ring
// states, and the display record drawing through the installed hook.
#include "economy/enhicon.h"

#include "../widgets/widgetfixture.h"
#include "ownplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "ui/uimenu.h"

namespace {

using namespace uitest;

class EnhancementIcons : public widgettest::GameWindowsFixture {
protected:
    CharacterOrigin origins[5]{};
    AttribName types[2]{};
    BasePowerSet crafted{};
    econtest::OwnPlayer player;
    Entity* me = nullptr;
    Character c{};
    BoostTables savedTables;
    std::vector<BasePower*> made;

    void SetUp() override {
        GameWindowsFixture::SetUp();
        const char* names[] = {"Magic", "Science", "Mutation", "Technology", "Natural"};
        for (int i = 0; i < 5; ++i) {
            origins[i].pchName = names[i];
            eaPush(&g_CharacterOrigins.ppOrigins, &origins[i]);
        }
        types[0] = {"Accuracy_Boost", "AccuracyName", "E_Icon_Accuracy.tga"};
        types[1] = {"Damage_Boost", "DamageName", "E_Icon_Damage.tga"};
        for (AttribName& t : types) eaPush(&g_AttribNames.ppBoost, &t);
        crafted.pchName = "Crafted_Veraviri";
        savedTables = boostTables();
        boostTables().effectAbove = {1.0f, 1.05f, 1.1f};
        boostTables().effectBelow = {1.0f, 0.9f, 0.7f};
        boostTables().effectBoosters = {1.0f, 1.05f, 1.1f};
        EconomyHooks h;
        h.atlasTexture = &fakeArt;
        h.drawEnhancement = &drawEnhancement;
        economySetHooks(h);
        art("E_orgin_scientific_L.tga", 32, 64);
        art("E_orgin_tech_R.tga", 32, 64);
        art("E_Icon_Damage.tga", 48, 48);
        art("Veraviri_Spark.tga", 48, 48);
        art("E_Number_Frame_2digit.tga", 24, 12);
        c.level = 24;  // no entity: the level is the experience level
        entResetForTests();
        me = player.take(&c);
    }
    void TearDown() override {
        for (BasePower* p : made) {
            eaiDestroy(&p->pBoostsAllowed);
            delete p;
        }
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        eaDestroy(&g_AttribNames.ppBoost);
        boostTables() = savedTables;
        economySetHooks(EconomyHooks{});
        player.giveBack();
        entResetForTests();
        GameWindowsFixture::TearDown();
    }
    BasePower* def(const char* name, std::vector<int> allowed, const BasePowerSet* set = nullptr) {
        auto* p = new BasePower{};
        p->pchName = p->pchFullName = name;
        p->pchIconName = "Veraviri_Spark.tga";
        p->psetParent = set;
        p->iMaxSlotLevel = 49;
        for (int a : allowed) eaiPush(&p->pBoostsAllowed, a);
        made.push_back(p);
        return p;
    }
};

TEST_F(EnhancementIcons, EachKindGetsItsFrameAndTheFirstTypeItsIcon) {
    struct Case {
        const char* name;
        std::vector<int> allowed;
        bool crafted, recipe;
        EnhFrameKind kind;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"Veraviri_Dmg", {1, 3, 6}, false, false, EnhFrameKind::Origin, "E_orgin_scientific_L.tga", "E_orgin_tech_R.tga"},
        {"Veraviri_Dmg", {2, 6}, false, false, EnhFrameKind::Origin, "E_orgin_mutant_L.tga", "E_orgin_mutant_R.tga"},
        {"Veraviri_Dmg", {0, 4, 6}, false, false, EnhFrameKind::Origin, "E_orgin_magic_L.tga", "E_orgin_natural_R.tga"},
        {"GENERIC_Dmg", {1, 3, 6}, false, false, EnhFrameKind::Generic, "E_orgin_generic_L.tga", "E_orgin_generic_R.tga"},
        {"Veraviri_Dmg", {1, 6}, true, false, EnhFrameKind::Invention, "E_orgin_invention_L.tga",
         "E_orgin_invention_R.tga"},
        {"Veraviri_superior_attuned_Dmg", {6}, false, false, EnhFrameKind::SuperiorAttuned,
         "E_origin_superiorattune_L.tga", "E_origin_superiorattune_R.tga"},
        {"Veraviri_attuned_Dmg", {6}, false, false, EnhFrameKind::Attuned, "E_origin_attune_L.tga",
         "E_origin_attune_R.tga"},
        {"Veraviri_hydra_Dmg", {6}, false, false, EnhFrameKind::Special, "E_orgin_uber_L.tga", "E_orgin_uber_R.tga"},
        {"Veraviri_Dmg", {1, 3, 6}, false, true, EnhFrameKind::Recipe, "E_origin_recipe_schematic.tga", ""},
    };
    for (const Case& k : cases) {
        const EnhFrame f = enhIconFrame(def(k.name, k.allowed, k.crafted ? &crafted : nullptr), k.recipe);
        EXPECT_EQ(f.kind, k.kind) << k.name;
        EXPECT_EQ(f.left, k.left) << k.name;
        EXPECT_EQ(f.right, k.right) << k.name;
        ASSERT_NE(f.type, nullptr) << k.name;
        EXPECT_STREQ(f.type->pchName, "Damage_Boost");
    }
}

TEST_F(EnhancementIcons, TheLevelTextShowsCombinesAsPlusesOrACount) {
    BasePower* plain = def("Veraviri_Dmg", {1, 6});
    BasePower* boostable = def("Veraviri_Boostable", {1, 6});
    boostable->bBoostBoostable = 1;
    BasePower* ownLevel = def("Veraviri_Own", {1, 6});
    ownLevel->bBoostUsePlayerLevel = 1;
    struct Case {
        const BasePower* def;
        int combines;
        const char* text;
    };
    const Case cases[] = {{plain, 0, "25"},     {plain, 1, "25+"},     {plain, 2, "25++"}, {plain, 3, "25+3"},
                          {boostable, 1, "25+1"}, {boostable, 0, "25"}, {ownLevel, 2, ""}};
    for (const Case& k : cases) EXPECT_EQ(enhNumberText(k.def, 25, k.combines), k.text) << k.combines;
}

TEST_F(EnhancementIcons, TheNumberColourTellsHowWellItWorksAtThePlayersLevel) {
    BasePower* plain = def("Veraviri_Dmg", {1, 6});
    BasePower* ignores = def("Veraviri_Fixed", {1, 6});
    ignores->bBoostIgnoreEffectiveness = 1;
    struct Case {
        const BasePower* def;
        int displayLevel;
        uint32_t colour;
    };
    // The player's level index is 24.
    const Case cases[] = {
        {plain, 25, kEnhNumberWhite},  {plain, 26, kEnhNumberGreen}, {plain, 24, kEnhNumberYellow},
        {plain, 20, kEnhNumberRed},    {ignores, 25, kEnhNumberCyan}, {ignores, 30, kEnhNumberRed},
    };
    for (const Case& k : cases) {
        uint32_t top = 0, bottom = 0;
        enhNumberColours(k.def, k.displayLevel, 0, 24, &top, &bottom);
        EXPECT_EQ(top, k.colour) << k.displayLevel;
        EXPECT_EQ(bottom, k.colour == kEnhNumberWhite ? kEnhNumberWhiteBottom : k.colour);
    }
}

TEST_F(EnhancementIcons, AnIconIsItsTwoHalvesTypeOwnIconAndNumber) {
    BasePower* d = def("Veraviri_Dmg", {1, 3, 6});
    widgettest::mouseFrame(0, 0);
    EXPECT_EQ(drawEnhancement(d, 26, 0, 200, 200, 10, 1, 1, 0xFFFFFFFFu, false, false)->name,
              std::string("E_Icon_Damage.tga"));
    const auto list = drawn();
    const Drawn* left = findDrawn(list, "E_orgin_scientific_L.tga");
    const Drawn* right = findDrawn(list, "E_orgin_tech_R.tga");
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->x + left->w, 200);  // the halves meet at x
    EXPECT_FLOAT_EQ(right->x, 200);
    ASSERT_FALSE(artBook().printed.empty());
    EXPECT_EQ(artBook().printed.back().text, "26");
    EXPECT_EQ(artBook().printed.back().top, kEnhNumberGreen);
    expectSpriteGolden("economy_enhancement_icon.txt");
}

TEST_F(EnhancementIcons, AnEnhancementOfThePlayersLevelHasNoNumberOrNumberFrame) {
    BasePower* d = def("Veraviri_Own", {1, 3, 6});
    d->bBoostUsePlayerLevel = 1;
    widgettest::mouseFrame(0, 0);
    drawEnhancement(d, 26, 0, 200, 200, 10, 1, 1, 0xFFFFFFFFu, false, false);
    EXPECT_EQ(findDrawn(drawn(), "E_Number_Frame_2digit.tga"), nullptr);
    EXPECT_TRUE(artBook().printed.empty());
    EXPECT_NE(findDrawn(drawn(), "Veraviri_Spark.tga"), nullptr);
}

TEST_F(EnhancementIcons, RingsDrawEachStateAndAnEnhancementInsteadOfTheRing) {
    menu(MENU_COMBINE_SPEC);
    struct Case {
        int state;
        const char* top;
        const char* hole;
        uint32_t ring, holeColour;
    };
    const Case cases[] = {
        {kEnhRingNormal, "EnhncTray_Ring.tga", "EnhncTray_RingHole.tga", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {kEnhRingUnavailable, "EnhncTray_Ring.tga", "EnhncTray_RingHole.tga", 0x888888FFu, 0x888888FFu},
        {kEnhRingHighlighted, "EnhncTray_Ring_highlight.tga", "EnhncTray_RingHole_highlight.tga", 0xFFFFFFFFu,
         0xFFFFFFFFu},
        {kEnhRingShownElsewhere, "EnhncTray_Ring.tga", "EnhncTray_RingHole.tga", 0x888888FFu, 0x888888FFu},
        {kEnhRingLocked, "EnhncTray_Ring.tga", "EnhncTray_RingHole.tga", 0x888888FFu, 0x88888800u},
    };
    Boost* b = boost_Create(def("Veraviri_Dmg", {1, 3, 6}), 0, nullptr, 24, 0, nullptr, 0, nullptr, 0);
    CharServices saved = charServices();
    CharServices services = saved;
    services.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;
    charSetServices(services);
    for (const Case& k : cases) {
        widgettest::mouseFrame(0, 0);
        EXPECT_EQ(drawEnhancementRing(nullptr, 100, 100, 5, 1, k.state, MENU_COMBINE_SPEC, false), nullptr);
        const auto list = drawn();
        // In depth order: the hole at z, the highlight ring at z + 1, the top ring at z + 2.
        ASSERT_EQ(list.size(), 3u) << k.state;
        EXPECT_EQ(list[2].name, k.top);
        EXPECT_EQ(list[2].rgba[0], k.ring);
        EXPECT_EQ(list[1].name, "EnhncTray_Ring_highlight.tga");
        EXPECT_EQ(list[0].name, k.hole);
        EXPECT_EQ(list[0].rgba[0], k.holeColour) << k.state;
        // Shown elsewhere, the slot stays an empty ring; otherwise only the enhancement shows.
        widgettest::mouseFrame(0, 0);
        drawEnhancementRing(b, 100, 100, 5, 1, k.state, MENU_COMBINE_SPEC, false);
        const auto with = drawn();
        EXPECT_EQ(findDrawn(with, "Veraviri_Spark.tga") != nullptr, k.state != kEnhRingShownElsewhere) << k.state;
        if (k.state != kEnhRingShownElsewhere) {
            EXPECT_EQ(findDrawn(with, "EnhncTray_RingHole.tga"), nullptr);
            EXPECT_EQ(findDrawn(with, "Veraviri_Spark.tga")->rgba[0], enhRingColour(k.state));
        }
    }
    boost_Destroy(b);
    charSetServices(saved);
    // Over the running game one ring at double size takes the place of both.
    menu(MENU_GAME);
    widgettest::mouseFrame(0, 0);
    drawEnhancementRing(nullptr, 100, 100, 5, 1, kEnhRingNormal, MENU_GAME, false);
    const auto game = drawn();
    ASSERT_EQ(game.size(), 2u);
    EXPECT_EQ(game[1].name, "tray_ring_power.tga");
    EXPECT_FLOAT_EQ(game[1].w, 2 * game[0].w) << "8 x 8 art at double scale";
}

}  // namespace

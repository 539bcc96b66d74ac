// The power customisation model over invented themed powers: common themes of a set (original,
// custom, a theme agreed through alternative tokens), the theme lists built before the common
// themes, a set theme given to its powers, snapping, palettes by name, unset colours, the colour
// panel's match modes, the tailor's start, revert and reset.
#include "powercustfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace powercusttest;

class PowerCustModel : public PowerCustFixture {};

const char kBolt[] = "Ember_Blast.Glow.Glow_Bolt";
const char kWave[] = "Ember_Blast.Glow.Glow_Wave";
const char kBurst[] = "Ember_Blast.Glow.Glow_Burst";
const char kWard[] = "Ember_Guard.Shell.Shell_Ward";

TEST_F(PowerCustModel, TheListHoldsThemedPowersOfOwnedSetsOnly) {
    powerCust_FillDefaults(me);
    EXPECT_NE(entry(kBolt), nullptr);
    EXPECT_NE(entry(kWave), nullptr);
    EXPECT_NE(entry(kWard), nullptr);
    EXPECT_EQ(entry(kBurst), nullptr);                      // no theme
    EXPECT_EQ(entry("Pool.Drift.Drift_Hover"), nullptr);  // not owned
    EXPECT_NE(entry("Ember_Guard.Shell.Shell_Swarm"), nullptr);
    EXPECT_EQ(eaSize(&me->powerCust->ppPowerCust), 4);
}

TEST_F(PowerCustModel, CommonThemeOfTheSetFromItsPowersTokens) {
    const struct {
        const char* bolt;
        const char* wave;
        int common;
        const char* boltAfter;  // an unknown token is cleared
        const char* wave2After;
    } cases[] = {
        {nullptr, nullptr, kPowerCustThemeOriginal, "", ""},
        {"None", "", kPowerCustThemeOriginal, "None", ""},
        {"Cinder", nullptr, kPowerCustThemeMixed, "Cinder", ""},
        // Frost is Glow_Bolt's token and Glow_Wave's alternative: the set agrees on Frost (1).
        {"Frost", "Rime", 1, "Frost", "Rime"},
        {"Frost", nullptr, kPowerCustThemeMixed, "Frost", ""},
        // Glow_Wave has no Cinder: its token goes and the set is mixed.
        {"Cinder", "Cinder", kPowerCustThemeMixed, "Cinder", ""},
        {"Nowhere", nullptr, kPowerCustThemeOriginal, "", ""},
        // A token from a shared file only ever selects a theme: anything else goes.
        {"fx/cinder/bolt_attack.fx", "../Rime", kPowerCustThemeOriginal, "", ""},
    };
    for (const auto& c : cases) {
        give(kBolt, c.bolt);
        give(kWave, c.wave);
        powerCust_RefreshSetThemes(me);
        const PowerCustSetThemes* glow = powerCust_SetThemes(set("Ember_Blast.Glow"));
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->common, c.common) << (c.bolt ? c.bolt : "-") << " / " << (c.wave ? c.wave : "-");
        EXPECT_EQ(tokenOf(entry(kBolt)), c.boltAfter);
        EXPECT_EQ(tokenOf(entry(kWave)), c.wave2After);
    }
    // The guard set, all original, is a set of its own.
    EXPECT_EQ(powerCust_SetThemes(set("Ember_Guard.Shell"))->common, kPowerCustThemeOriginal);
    const PowerCustSetThemes* glow = powerCust_SetThemes(set("Ember_Blast.Glow"));
    ASSERT_EQ(glow->tokens.size(), 3u);
    EXPECT_STREQ(glow->tokens[0], "Cinder");
    EXPECT_STREQ(glow->tokens[1], "Frost");
    EXPECT_STREQ(glow->tokens[2], "Rime");
}

// The common themes read the theme lists; computed before the lists exist every themed set reads
// as mixed, so an entry builds the lists first.
TEST_F(PowerCustModel, TheFirstEntryBuildsTheListsBeforeTheCommonThemes) {
    give(kBolt, "Frost");
    give(kWave, "Rime");
    powerCust_ComputeSetThemes(me);
    EXPECT_EQ(powerCust_SetThemes(set("Ember_Blast.Glow"))->common, kPowerCustThemeMixed);
    powerCustModelResetForTests();
    powerCustEnter(me);
    EXPECT_EQ(powerCust_SetThemes(set("Ember_Blast.Glow"))->common, 1);
    EXPECT_TRUE(powerCustEdit().started);
}

TEST_F(PowerCustModel, ASetThemeGoesToEveryPowerThatKnowsItUnderAnyToken) {
    give(kBolt, nullptr, rgba(250, 10, 10), rgba(10, 10, 240));
    give(kWave, nullptr, rgba(250, 10, 10), rgba(10, 10, 240));
    powerCust_RefreshSetThemes(me);
    PowerCustSetThemes* glow = powerCust_SetThemes(set("Ember_Blast.Glow"));
    const struct {
        int common;
        const char* bolt;
        const char* wave;
    } cases[] = {
        {1, "Frost", "Rime"},  // Glow_Wave matches Frost through its alternative: its own token
        {2, "Frost", "Rime"},  // Rime is Glow_Bolt's alternative
        {0, "Cinder", ""},     // Glow_Wave has no Cinder: its original look
        {kPowerCustThemeOriginal, "", ""},
    };
    for (const auto& c : cases) {
        glow->common = c.common;
        powerCust_ApplySetTheme(me, set("Ember_Blast.Glow"));
        EXPECT_EQ(tokenOf(entry(kBolt)), c.bolt) << c.common;
        EXPECT_EQ(tokenOf(entry(kWave)), c.wave) << c.common;
    }
    // Mixed changes nothing.
    give(kBolt, "Cinder");
    glow->common = kPowerCustThemeMixed;
    powerCust_ApplySetTheme(me, set("Ember_Blast.Glow"));
    EXPECT_EQ(tokenOf(entry(kBolt)), "Cinder");
}

// A theme's colours come out of its palette, so the entries stay valid.
TEST_F(PowerCustModel, ApplyingASetThemeSnapsColoursIntoEachPowersPalette) {
    give(kBolt, nullptr, rgba(250, 10, 10), rgba(10, 10, 240));
    give(kWave, nullptr, rgba(250, 10, 10), rgba(10, 10, 240));
    powerCust_RefreshSetThemes(me);
    PowerCustSetThemes* glow = powerCust_SetThemes(set("Ember_Blast.Glow"));
    glow->common = 0;  // Cinder: its own palette
    powerCust_ApplySetTheme(me, set("Ember_Blast.Glow"));
    EXPECT_EQ(colorText(entry(kBolt)->color1), "255 0 0 255");
    EXPECT_EQ(colorText(entry(kBolt)->color2), "0 0 255 255");
    EXPECT_TRUE(powerCust_IsValid(entry(kBolt), me));
    glow->common = 1;  // Frost: no palette of its own, the first ("CustomPowerDefault")
    powerCust_ApplySetTheme(me, set("Ember_Blast.Glow"));
    EXPECT_EQ(colorText(entry(kBolt)->color1), "200 40 0 255");
    EXPECT_EQ(colorText(entry(kBolt)->color2), "0 0 0 255");
    EXPECT_TRUE(powerCust_IsValid(entry(kBolt), me));
    EXPECT_TRUE(powerCust_IsValid(entry(kWave), me));
}

TEST_F(PowerCustModel, SnapTakesTheNearestOfFourBytesAndTheFirstOfEquals) {
    PowerCustColors palette;
    palette.colors = {{10, 10, 10, 255}, {30, 10, 10, 255}, {20, 200, 20, 255}};
    const struct {
        Color in;
        const char* out;
    } cases[] = {
        {rgba(30, 10, 10), "30 10 10 255"},     // a palette colour stays
        {rgba(20, 10, 10), "10 10 10 255"},     // equally near: the earlier
        {rgba(21, 10, 10), "30 10 10 255"},
        {rgba(20, 200, 20, 0), "20 200 20 255"},  // alpha counts like the others
        {rgba(0, 0, 0, 0), "10 10 10 255"},
    };
    for (const auto& c : cases) {
        Color color = c.in;
        powerCust_SnapColor(&palette, color.c);
        EXPECT_EQ(colorText(color.c), c.out) << colorText(c.in.c);
    }
    Color kept = rgba(1, 2, 3, 4);
    PowerCustColors empty;
    powerCust_SnapColor(&empty, kept.c);
    powerCust_SnapColor(nullptr, kept.c);
    EXPECT_EQ(colorText(kept.c), "1 2 3 4");
}

TEST_F(PowerCustModel, APalettesIsFoundByTheThemesNameInAnyCase) {
    PowerCustColors found;
    give(kBolt, "cinder");
    ASSERT_TRUE(powerCust_Palette(me, power(kBolt), &found));
    EXPECT_EQ(found.colors.size(), 3u);
    EXPECT_EQ(found.colors[2][0], 128);
    EXPECT_NE(powerCust_Theme(me, power(kBolt)), nullptr);
    give(kBolt, "Rime");  // an alternative token selects no theme here
    EXPECT_EQ(powerCust_Theme(me, power(kBolt)), nullptr);
    EXPECT_FALSE(powerCust_Palette(me, power(kBolt), &found));
    give(kBolt, nullptr);
    EXPECT_FALSE(powerCust_Palette(me, power(kBolt), &found));
    // Without palettes of that name nothing is snapped.
    editortest::EditorFixture::origin()->powerColors[1]->name = "Smoke";
    give(kBolt, "Cinder", rgba(9, 9, 9));
    select(kBolt);
    EXPECT_FALSE(powerCust_Palette(me, power(kBolt), &found));
    EXPECT_TRUE(powerCust_IsValid(entry(kBolt), me));  // a palette not found counts as valid
    powerCust_SnapSelected(me);
    EXPECT_EQ(colorText(entry(kBolt)->color1), "9 9 9 255");
}

TEST_F(PowerCustModel, UnsetColoursTakeTwoColoursOfTheFirstPalette) {
    powerCust_FillDefaults(me);
    std::memcpy(entry(kWard)->color1, rgba(5, 6, 7).c, 4);
    powerCust_RandomizeUnsetColors(me);
    const auto inFirst = [](const uint8_t c[4]) {
        for (const auto& rgb : palettes()[0].colors)
            if (c[0] == rgb[0] && c[1] == rgb[1] && c[2] == rgb[2] && c[3] == 255) return true;
        return false;
    };
    EXPECT_TRUE(inFirst(entry(kBolt)->color1));
    EXPECT_TRUE(inFirst(entry(kBolt)->color2));
    EXPECT_EQ(colorText(entry(kWave)->color1), colorText(entry(kBolt)->color1));
    EXPECT_EQ(colorText(entry(kWard)->color2), colorText(entry(kBolt)->color2));
    EXPECT_EQ(colorText(entry(kWard)->color1), "5 6 7 255");
}

TEST_F(PowerCustModel, MatchModesSpreadAPickedColourAcrossTheSetOrEveryPower) {
    const struct {
        int mode;
        const char* bolt;  // matched entries are snapped, the picked one included
        const char* wave;  // the same set, no palette of its own: the first
        const char* ward;  // the guard set, Cinder's palette
    } cases[] = {
        {0, "250 30 30 255", "0 0 0 255", "128 0 128 255"},
        {1, "200 40 0 255", "200 40 0 255", "128 0 128 255"},
        {2, "200 40 0 255", "200 40 0 255", "255 0 0 255"},
    };
    for (const auto& c : cases) {
        give(kBolt, "Frost", rgba(0, 0, 0), rgba(0, 0, 0));
        give(kWave, "Rime", rgba(0, 0, 0), rgba(0, 0, 0));
        give(kWard, "Cinder", rgba(128, 0, 128), rgba(128, 0, 128));
        select(kBolt);
        powerCustEdit().matchMode = c.mode;
        powerCustEdit().colorSlot = 1;
        powerCustEdit().priceDirty = false;
        ASSERT_TRUE(powerCust_SetColor(me, rgba(250, 30, 30).c));
        EXPECT_EQ(colorText(entry(kBolt)->color1), c.bolt) << c.mode;
        EXPECT_EQ(colorText(entry(kWave)->color1), c.wave) << c.mode;
        EXPECT_EQ(colorText(entry(kWard)->color1), c.ward) << c.mode;
        EXPECT_EQ(colorText(entry(kWard)->color2), "128 0 128 255") << c.mode;
        EXPECT_TRUE(powerCustEdit().priceDirty);
        // Every frame the selected power's colours settle on its palette.
        powerCust_SnapSelected(me);
        EXPECT_EQ(colorText(entry(kBolt)->color1), "200 40 0 255");
    }
    // The second colour slot; no power selected and match off: no target.
    powerCustEdit().matchMode = 0;
    powerCustEdit().colorSlot = 2;
    ASSERT_TRUE(powerCust_SetColor(me, rgba(1, 1, 1).c));
    EXPECT_EQ(colorText(entry(kBolt)->color2), "1 1 1 255");
    select(nullptr);
    EXPECT_FALSE(powerCust_SetColor(me, rgba(2, 2, 2).c));
    // Match on with nothing selected: the list's first entry takes the pick.
    powerCustEdit().matchMode = 1;
    PowerCustomization* first = me->powerCust->ppPowerCust[0];
    powerCust_SetToken(first, nullptr);
    EXPECT_TRUE(powerCust_SetColor(me, rgba(3, 3, 3).c));
    EXPECT_EQ(colorText(first->color2), "3 3 3 255");
}

TEST_F(PowerCustModel, SwitchingAMatchButtonOnMatchesTheSelectedPowersColours) {
    give(kBolt, "Cinder", rgba(0, 0, 255), rgba(255, 0, 0));
    give(kWard, "Cinder", rgba(128, 0, 128), rgba(128, 0, 128));
    select(kBolt);
    powerCustEdit().matchMode = 2;
    powerCust_MatchColors(me);
    EXPECT_EQ(colorText(entry(kWard)->color1), "0 0 255 255");
    EXPECT_EQ(colorText(entry(kWard)->color2), "255 0 0 255");
    // A target without a theme spreads nothing.
    give(kBolt, nullptr, rgba(9, 9, 9), rgba(9, 9, 9));
    powerCust_MatchColors(me);
    EXPECT_EQ(colorText(entry(kWard)->color1), "0 0 255 255");
}

TEST_F(PowerCustModel, TheTailorEditsACopyAndRevertsOnlyWhatBecameInvalid) {
    own("Pool.Drift");
    give(kBolt, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    give(kWave, "Rime", rgba(200, 40, 0), rgba(0, 0, 0));
    PowerCustList* kept = me->powerCust;
    powerCustBeginEdit(me);
    PowerCustEditState& edit = powerCustEdit();
    EXPECT_EQ(edit.preEdit, kept);
    ASSERT_NE(me->powerCust, kept);
    EXPECT_EQ(me->powerCust, edit.editCopy);
    EXPECT_TRUE(edit.priceDirty);
    EXPECT_TRUE(edit.ownsPoolSet);
    EXPECT_FALSE(edit.ownsIncarnateSet);
    EXPECT_NE(entry("Pool.Drift.Drift_Hover"), nullptr);
    // A second start keeps the copy being edited.
    powerCustBeginEdit(me);
    EXPECT_EQ(edit.preEdit, kept);

    // A valid edit stays; one the palette refuses returns to its pre-edit form.
    powerCust_SetToken(entry(kBolt), "Frost");
    std::memcpy(entry(kBolt)->color1, rgba(200, 40, 0).c, 4);
    std::memcpy(entry(kBolt)->color2, rgba(0, 0, 0).c, 4);
    std::memcpy(entry(kWave)->color1, rgba(1, 2, 3).c, 4);
    powerCust_RefreshSetThemes(me);
    EXPECT_EQ(tokenOf(entry(kBolt)), "Frost");
    EXPECT_EQ(colorText(entry(kWave)->color1), "200 40 0 255");
    EXPECT_EQ(tokenOf(powerCustList_Find(kept, power(kBolt))), "Cinder");
    // The revert of one power.
    powerCust_RevertPower(me, power(kBolt));
    EXPECT_EQ(tokenOf(entry(kBolt)), "Cinder");
    EXPECT_EQ(colorText(entry(kBolt)->color1), "255 0 0 255");
}

TEST_F(PowerCustModel, TheIncarnatePageRowFollowsTheMenusSets) {
    auto* page = static_cast<PowerCustMenu*>(calloc(1, sizeof(PowerCustMenu)));
    page->pchCategory = strdup("ember_guard");
    eaPush(&page->ppchSets, static_cast<const char*>(strdup("SHELL")));
    eaPush(&g_PowerCustMenus.ppMenus, page);
    powerCustBeginEdit(me);
    EXPECT_TRUE(powerCustEdit().ownsIncarnateSet);
    EXPECT_FALSE(powerCustEdit().ownsPoolSet);
    // The edit table's rows answer through the creation spine.
    int count = 0;
    CreationStep* rows = creationSteps(1, &count);
    creationSetStepActions(1, MENU_POWER_CUST_POWERPOOL, &powerCustPoolRowMayEnter, nullptr, nullptr);
    creationSetStepActions(1, MENU_POWER_CUST_INCARNATE, &powerCustIncarnateRowMayEnter, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        if (rows[i].menu == MENU_POWER_CUST_POWERPOOL) {
            EXPECT_EQ(rows[i].canEnter(0), 0);
        }
        if (rows[i].menu == MENU_POWER_CUST_INCARNATE) {
            EXPECT_EQ(rows[i].canEnter(0), 1);
        }
    }
}

TEST_F(PowerCustModel, ThePriceIsWorkedOutWhenDirtyForASavedCharacter) {
    powerCustBeginEdit(me);
    PowerCustEditState& edit = powerCustEdit();
    edit.price = 77;
    me->dbId = 0;
    EXPECT_EQ(powerCustTotalCost(me), 77);  // not saved yet: the last price
    EXPECT_TRUE(edit.priceDirty);
    me->dbId = 12;
    EXPECT_EQ(powerCustTotalCost(me), 0);  // no cost rows: nothing to pay
    EXPECT_FALSE(edit.priceDirty);
    edit.price = 5;
    EXPECT_EQ(powerCustTotalCost(me), 5);
}

TEST_F(PowerCustModel, TheResetClearsSelectionsSlotAndStart) {
    PowerCustEditState& edit = powerCustEdit();
    for (int i = 0; i < kPowerCustMenuCount; ++i) {
        edit.selected[i] = power(kBolt);
        edit.openSet[i] = set("Ember_Blast.Glow");
    }
    edit.colorSlot = 2;
    edit.started = true;
    edit.matchMode = 1;
    powerCustReset();
    for (int i = 0; i < kPowerCustMenuCount; ++i) {
        EXPECT_EQ(edit.selected[i], nullptr);
        EXPECT_EQ(edit.openSet[i], nullptr);
    }
    EXPECT_EQ(edit.colorSlot, 1);
    EXPECT_FALSE(edit.started);
    EXPECT_EQ(edit.matchMode, 1);
}

}  // namespace

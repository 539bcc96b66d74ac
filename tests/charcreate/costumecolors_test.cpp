// Costume colours: the slot a pick writes (part by part, linked, the skin, the linked body part,
// the recolouring screens), palette look-ups from the last entry back, the 10-column palette grid
// and the panel's tabs moving the edited slot.
#include "editorfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace editortest;

const uint32_t kRed = costumeColor(200, 0, 0), kBlue = costumeColor(0, 0, 200);

class CostumeColors : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        costumeMenuValidateAll(true, true);
        costumeMenuRefreshParts(true);
    }
    // The gloves (four colours, linked to the collar) open in the upper body.
    void openGloves() {
        costumeEditor().openRegion = kUpper;
        geoSet(kUpper, 0, 2)->isOpen = 1;
    }
};

TEST_F(CostumeColors, APickGoesToTheEditedSlot) {
    struct Case {
        const char* what;
        bool linked, openPart;
        int slot;
        uint32_t gloves[4];
        uint32_t skin;
        uint32_t linkedColours[2];
    };
    const uint32_t g1 = costumeDefaultLinkedColor(0), g2 = costumeDefaultLinkedColor(1);
    const uint32_t skin = costumeColor(130, 90, 60);
    const Case cases[] = {
        {"linked, slot 0: every part", true, false, 0, {kRed, g2, kRed, g2}, skin, {kRed, g2}},
        {"linked, slot 1", true, false, 1, {g1, kRed, g1, kRed}, skin, {g1, kRed}},
        {"the skin", true, false, 4, {g1, g2, g1, g2}, kRed, {g1, g2}},
        {"one part, slot 3", false, true, 3, {g1, g2, g1, kRed}, skin, {g1, g2}},
        {"no part and not linked: nothing", false, false, 0, {g1, g2, g1, g2}, skin, {g1, g2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        costumeReset(false);
        costumeColors().colorsLinked = c.linked;
        costumeEditor().openRegion = kOpenRegionCostumeSets;
        geoSet(kUpper, 0, 2)->isOpen = 0;
        if (c.openPart) openGloves();
        costumeColors().colorSlot = c.slot;
        costumeColorSet(kRed, kCostumeModeScreen);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(part("Gloves")->color[i], c.gloves[i]) << i;
        EXPECT_EQ(costume->skinColor, c.skin);
        EXPECT_EQ(costumeColors().linkedColor1, c.linkedColours[0]);
        EXPECT_EQ(costumeColors().linkedColor2, c.linkedColours[1]);
        EXPECT_EQ(costumeColorGet(c.slot, kCostumeModeScreen), c.slot == 4 || c.openPart || c.linked ? kRed : 0);
    }
}

TEST_F(CostumeColors, TheLinkedBodyPartAndTheRecolouringScreens) {
    costumeColors().colorsLinked = false;
    openGloves();
    costumeColors().colorSlot = 0;
    costumeColorSet(kBlue, kCostumeModeScreen);
    EXPECT_EQ(part("Gloves")->color[0], kBlue);
    EXPECT_EQ(part("Collar")->color[0], kBlue);  // ColorLink
    EXPECT_NE(part("Collar")->color[2], kBlue);
    // The recolouring screens edit the picked geo set and give the first pair to the second.
    costumeEditor().pickedGeoSet = geoSet(kLower, 0, 0);
    for (int slot : {0, 1}) {
        costumeColors().colorSlot = slot;
        costumeColorSet(slot ? kBlue : kRed, kCostumeModeRecolour);
    }
    EXPECT_EQ(part("Pants")->color[0], kRed);
    EXPECT_EQ(part("Pants")->color[2], kRed);
    EXPECT_EQ(part("Pants")->color[1], kBlue);
    EXPECT_EQ(part("Pants")->color[3], kBlue);
}

TEST_F(CostumeColors, PaletteIndexesAreSearchedFromTheLastEntry) {
    struct Case {
        uint32_t colour;
        int body, skin;
    } cases[] = {
        {costumeColor(31, 31, 31), 11, 0},       // the palette holds it twice: the last wins
        {costumeColor(200, 0, 0, 17), 2, 0},     // alpha is not compared
        {costumeColor(1, 2, 3), 0, 0},           // not in the palette
        {costumeColor(130, 90, 60), 0, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(costumeBodyPaletteIndex(c.colour), c.body) << std::hex << c.colour;
        EXPECT_EQ(costumeSkinPaletteIndex(c.colour), c.skin) << std::hex << c.colour;
    }
    EXPECT_EQ(costumePaletteColor(2, 0), kRed);
    EXPECT_EQ(costumePaletteColor(7, kCostumeColorSlotSkin), costumeColor(130, 90, 60));
    EXPECT_EQ(costumePaletteColor(99, 0), 0u);
    EXPECT_TRUE(costumePalettesEqual(costumeBodyPalette(), costumeBodyPalette()));
    EXPECT_FALSE(costumePalettesEqual(costumeBodyPalette(), costumeSkinPalette()));
}

TEST_F(CostumeColors, TheGridLaysTenColumnsAndPicksOnceSettled) {
    const float x = 500, y = 300;
    const ColorPalette* palette = costumeBodyPalette();
    // Entry 11 is row 1, column 1.
    const int sx = int(x - (112.5f - 25 * 0.92f * 1)), sy = int(y + 25 * 0.92f * 1);
    pointer(sx, sy, true);
    EXPECT_EQ(costumePaletteGrid(x, y, 1, palette, 0, true), 0u);  // still fading in
    for (int frame = 0; frame < 2; ++frame) {
        pointer(sx, sy);
        costumePaletteGrid(x, y, 1, palette, 0, true);
    }
    pointer(sx, sy, true);
    EXPECT_EQ(costumePaletteGrid(x, y, 1, palette, 0, true), costumePaletteEntry(palette, 11));
    EXPECT_TRUE(played("N_SelectSmall"));
    pointer(sx, sy, true);
    EXPECT_EQ(costumePaletteGrid(x, y, 1, palette, 0, false), 0u);  // disabled swatches pick nothing
}

// A reload of the costume menus frees the palettes; the grid, still fading out the palette it
// showed, keeps its own copy of the colours.
TEST_F(CostumeColors, TheGridOutlivesThePaletteItShowed) {
    const float x = 500, y = 300;
    PaletteColor red{{200, 0, 0}}, blue{{0, 0, 200}};
    auto* old = new ColorPalette{};
    eaPush(&old->colors, &red);
    for (int frame = 0; frame < 4; ++frame) costumePaletteGrid(x, y, 1, old, 0, true);
    eaDestroy(&old->colors);
    delete old;
    ColorPalette next{};
    eaPush(&next.colors, &blue);
    const int sx = int(x - 112.5f), sy = int(y);
    for (int frame = 0; frame < 8; ++frame) {
        pointer(sx, sy);
        costumePaletteGrid(x, y, 1, &next, 0, true);
    }
    pointer(sx, sy, true);
    EXPECT_EQ(costumePaletteGrid(x, y, 1, &next, 0, true), costumeColor(0, 0, 200)) << "the new palette settled";
    eaDestroy(&next.colors);
}

TEST_F(CostumeColors, ThePanelMovesTheSlotBetweenFourColoursAndTheSkin) {
    costumeColors().colorsLinked = false;
    openGloves();
    costumeColors().colorSlot = kCostumeColorSlotSkin;
    costumeColorPanel(kCostumeModeScreen, 600, 200, 1);
    EXPECT_EQ(costumeColors().colorSlot, 2);  // the four-colour tab takes the skin's place
    // To a part without four colours: colour 3 or 4 becomes the skin.
    geoSet(kUpper, 0, 2)->isOpen = 0;
    geoSet(kUpper, 0, 0)->isOpen = 1;
    costumeColors().colorSlot = 3;
    costumeColorPanel(kCostumeModeScreen, 600, 200, 1);
    EXPECT_EQ(costumeColors().colorSlot, kCostumeColorSlotSkin);
    // A skin texture offers one colour only.
    geoSet(kUpper, 0, 0)->currentInfo = 2;
    costumeColors().colorSlot = 1;
    costumeColorPanel(kCostumeModeScreen, 600, 200, 1);
    EXPECT_EQ(costumeColors().colorSlot, 0);
    // Linking takes the open part's pair and colours every part with it.
    part("Chest")->color[0] = kRed;
    part("Chest")->color[1] = kBlue;
    costumeToggleLinked();
    EXPECT_TRUE(costumeColors().colorsLinked);
    EXPECT_EQ(part("Pants")->color[0], kRed);
    EXPECT_EQ(part("Pants")->color[3], kBlue);
}

}  // namespace

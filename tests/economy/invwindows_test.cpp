// Windows 52 and 55 drawn as the window manager draws them: the inventory window's column of
// buttons and its size with and without an invention, a button toggling its window, and the
// recipe list's rows with their icons and amounts under the tab strip.
#include "../widgets/widgetfixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "character/charfixtures.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "entity/entclient.h"
#include "ui/uifont.h"

namespace {

using namespace uitest;
using widgettest::leftEvent;
using widgettest::mouseFrame;

class InventoryWindows : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        entSetOwnPlayer(me);
        EconomyHooks h;
        h.atlasTexture = &fakeArt;
        economySetHooks(h);
    }
    void TearDown() override {
        inventoryListDestroy(&recipeInventoryList());
        recipeHoverFree();
        eaDestroy(&hero.c.recipeInv);
        if (hero.c.invention) invention_Destroy(hero.c.invention);
        hero.c.invention = nullptr;
        economySetHooks(EconomyHooks{});
        entSetOwnPlayer(nullptr);
        GameWindowsFixture::TearDown();
    }
    static void open(int id, float x, float y, float w, float h) {
        windowSetMode(id, kWdwOpen);
        windowSetDims(id, x, y, w, h);
    }
    static void size(int id, float* w, float* h) {
        float x = 0, y = 0, z = 0, s = 0;
        windowGetDims(id, &x, &y, &z, w, h, &s, nullptr, nullptr);
    }
    static int count(const std::vector<Drawn>& list, const std::string& name) {
        int n = 0;
        for (const Drawn& d : list) n += d.name == name;
        return n;
    }

    chartest::TestWorld world;
    Entity* me = world.add();
    chartest::HeldCharacter hero{me};
};

TEST_F(InventoryWindows, TheInventoryWindowFitsThreeButtonsOrFourWhileInventing) {
    // The window sizes itself after drawing: the next frame shows the whole column.
    const auto frame = [] {
        mouseFrame(0, 0);
        inventoryWindow();
    };
    open(kWindowInventory, 100, 100, 40, 40);
    frame();
    float w = 0, h = 0;
    size(kWindowInventory, &w, &h);
    EXPECT_FLOAT_EQ(w, 106);
    EXPECT_FLOAT_EQ(h, 66);
    frame();
    EXPECT_EQ(count(drawn(), "GenericButton_rest_MID_meat.tga"), 3);

    hero.c.invention = invention_Create();
    hero.c.invention->state = kInventionState_Starting;
    frame();
    size(kWindowInventory, &w, &h);
    EXPECT_FLOAT_EQ(h, 86);
    frame();
    EXPECT_EQ(count(drawn(), "GenericButton_rest_MID_meat.tga"), 4);

    windowSetMode(kWindowInventory, kWdwClosed);
    mouseFrame(0, 0);
    EXPECT_EQ(inventoryWindow(), 0);
    EXPECT_TRUE(drawn().empty());  // not shown: nothing drawn
}

TEST_F(InventoryWindows, AButtonOpensItsWindowAndASecondClickClosesIt) {
    open(kWindowInventory, 100, 100, 106, 66);
    windowSetMode(kWindowRecipeInv, kWdwClosed);
    const int salvage = windowGetMode(kWindowSalvage);
    // The third button ("UiInventoryTypeRecipe") is centred 50 units in and 50 down.
    const auto click = [] {
        mouseFrame(150, 150, {leftEvent(150, 150, kMouseClick)});
        inventoryWindow();
    };
    click();
    EXPECT_EQ(windowGetMode(kWindowRecipeInv), kWdwGrowing);
    windowSetMode(kWindowRecipeInv, kWdwOpen);
    click();
    EXPECT_EQ(windowGetMode(kWindowRecipeInv), kWdwShrinking);
    EXPECT_EQ(windowGetMode(kWindowSalvage), salvage);  // the others stay as they were
}

TEST_F(InventoryWindows, RecipeRowsSitSeventyEightUnitsApartWithTheirAmounts) {
    DetailRecipe ori{}, ada{};
    ori.pchName = "Var_Heal";
    ori.pchDisplayName = "Ori";
    ori.pchIcon = "Veravi_Schematic.tga";
    ada = ori;
    ada.pchDisplayName = "Ada";
    GenericInvItem first{&ori, 3}, second{&ada, 12};
    eaPush(&hero.c.recipeInv, &first);
    eaPush(&hero.c.recipeInv, &second);
    open(kWindowRecipeInv, 100, 100, 300, 300);
    mouseFrame(0, 0);
    recipeInventoryWindow();

    EXPECT_EQ(uiTabControlCount(recipeInventoryList().tabControl), 2);  // "AllTab" and the heal group
    // Name order puts "Ada" first; the 48-unit icons sit 6 units into their 78-unit rows under
    // the 20-unit strip inside the frame.
    EXPECT_EQ(inventoryListItem(&recipeInventoryList(), &hero.c, 0), &second);
    const std::vector<Drawn> sprites = drawn();
    ASSERT_EQ(count(sprites, "Veravi_Schematic.tga"), 2);
    const Drawn* top = findDrawn(sprites, "Veravi_Schematic.tga", 0);
    const Drawn* next = findDrawn(sprites, "Veravi_Schematic.tga", 1);
    EXPECT_FLOAT_EQ(top->x, 103 + 6 + 8 * 0.8f);
    EXPECT_FLOAT_EQ(top->w, 8 * 0.8f);
    EXPECT_FLOAT_EQ(std::fabs(next->y - top->y), 78);
    EXPECT_EQ(fontColorTop(), 0x00DEFFFFu);  // the amounts' light blue
}

}  // namespace

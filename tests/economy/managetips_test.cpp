// The management screen's tooltip, registered when the screen is entered and shared by the
// power rows, the slot comparisons and the booster and catalyst cells; the cells' icons grow
// under the mouse as the salvage window's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../widgets/widgetfixture.h"
#include "character/characcrual.h"
#include "charcreate/uiutilmenu.h"
#include "economy/enhcombine.h"
#include "economy/enhmanage.h"
#include "economy/enhtables.h"
#include "economy/invtypes.h"
#include "economy/salvagewin.h"
#include "managefixture.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uitooltip.h"

namespace {

// Puts the real screen under test: frame() places the pointer and runs combineSpecMenu once, and
// the checks then read the global tooltip state, the zoom record in combineState() or the sprites
// drawn in that frame.
class ManageTips : public widgettest::GameWindowsFixture, public managetest::ManagePlayer {
public:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        utilMenuResetForTests();  // its background points into the last test's art
        make();
        // The hooks are copied from the current ones, so only the atlas lookup changes and the
        // rest stay as they were installed.
        EconomyHooks hooks = economyHooks();
        hooks.atlasTexture = &uiArt;
        economySetHooks(hooks);
        toolTipsResetForTests();
        menu(MENU_COMBINE_SPEC);
        art("S_Booster_Icon.tga", 40, 40);
        booster.pchIcon = "S_Booster_Icon.tga";
        booster.pchDisplayShortHelp = "VeraviriBoosterHelp";
        managetest::g_options[kOptionUseToolTips] = 1;
        // A global switch outlives the test, so its old value is kept here and put back first
        // thing in TearDown.
        savedDiminish = g_boostDiminishOn;
        g_boostDiminishOn = 1;
        calcScreenScale(&xs, &ys);
    }
    void TearDown() override {
        g_boostDiminishOn = savedDiminish;
        unmake();
        toolTipsResetForTests();
        utilMenuResetForTests();
        GameWindowsFixture::TearDown();
    }
    void frame(float mx, float my) {
        widgettest::mouseFrame(int(mx), int(my));
        combineSpecMenu();
    }
    // The panel in state 3 with a boostable first and a booster held: the booster cell offered.
    void offerBooster() {
        // The ASSERT below leaves only this helper when it fails; the calling test carries on
        // without an offered booster. The two boosters and the boost in slot 0 have to exist
        // before combineEvaluate looks at the character.
        hold(&booster, 2);
        Boost* first = slot(0, 20, &boosterBase);
        combineSpecEnterCombineMode(power, 16, 85);
        combineEvaluate(&c);
        ASSERT_TRUE(combineChooseFirst(&c, first, 100, 100, 0.5f));
        combineState().fade = 240;
    }
    // The widest sprite drawn with the booster's icon this frame.
    float boosterIconWidth() {
        // Stays 0 when the icon was not drawn at all, which is why the zoom test first asserts a
        // width above 0 before using it as a factor.
        float widest = 0;
        AtlasTex* icon = uiArt("S_Booster_Icon.tga");
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* s = spriteListGet(i);
            if (s && s->atlasTexture == icon) widest = std::max(widest, s->x1 - s->x0);
        }
        return widest;
    }
    // The 40 is added after scaling. With xs and ys at 1 the pointer lands on (207 + 40, 140 - 28
    // + 40) = (247, 152).
    float cellX() const { return 207 * xs + 40; }
    float cellY() const { return (140 - 28 * std::min(xs, ys)) * ys + 40; }
    int savedDiminish = 0;
    float xs = 1, ys = 1;
};

TEST_F(ManageTips, TheScreensTooltipIsRegisteredOnEntryAndShowsWhatIsUnderTheMouse) {
    struct Case {
        const char* what;
        void (*setUp)(ManageTips* t);
        float mx, my;
        int registered;  // the screen's, and the slotted enhancement's own under the mouse
        std::string (*expected)(ManageTips* t);
    } cases[] = {
        {"nothing under the mouse", [](ManageTips*) {}, 1, 1, 1, nullptr},
        {"a power row", [](ManageTips*) {}, 16 + 50 + 20, 85, 1,
         [](ManageTips* t) { return combineSpecPowerTooltip(t->power); }},
        {"a slot under a dragged enhancement",
         [](ManageTips* t) {
             t->slot(0, 24);
             t->stock(3, 22);
             dragInventory(3);
         },
         16 + 50 - 2 + 36, 85 + 20, 2,
         [](ManageTips* t) {
             return std::string(enhancementInfoTable(t->power, t->power->ppSlots[0], t->c.boosts[3], 0));
         }},
        {"the booster cell", [](ManageTips* t) { t->offerBooster(); }, -1, -1, 1,
         [](ManageTips* t) { return salvageTooltip(&t->booster); }},
    };
    // The framework has already run SetUp and will run the last TearDown, so each pass tears down
    // first and sets up again; the calls stay paired and no tooltip or drag leaks into the next
    // case.
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        k.setUp(this);
        // A negative coordinate stands for the booster cell, whose place depends on the scale; the
        // others are written unscaled and multiplied here.
        const float mx = k.mx < 0 ? cellX() : k.mx * xs, my = k.my < 0 ? cellY() : k.my * ys;
        frame(mx, my);
        frame(mx, my);
        ToolTip* tip = manageToolTip();
        EXPECT_EQ(toolTipCount(), k.registered) << k.what;
        if (!k.expected) {
            EXPECT_FALSE(toolTipShowing()) << k.what;
            continue;
        }
        EXPECT_EQ(toolTipCurrent(), tip) << k.what;
        EXPECT_TRUE(toolTipShowing()) << k.what;
        // Fatal on purpose: building a std::string from a null key in the next check would be
        // undefined.
        ASSERT_NE(tip->key, nullptr) << k.what;
        EXPECT_EQ(std::string(tip->key), k.expected(this)) << k.what;
        EXPECT_EQ(tip->menu, kManageMenu) << k.what;
        EXPECT_LE(tip->area[0], mx) << k.what;
        EXPECT_GE(tip->area[2], mx) << k.what;
    }
}

TEST_F(ManageTips, TheBoosterCellsIconGrowsUnderTheMouseAndShrinksBackAfter) {
    offerBooster();
    frame(1, 1);
    // The width with the pointer far from the cell is the base that the grown width is measured
    // against.
    const float rest = boosterIconWidth();
    ASSERT_GT(rest, 0);
    const GenericInvItem* item = character_FindInventoryItemByName(&c, kInventoryType_Salvage, kBoosterSalvage);
    // After one frame the zoom record already holds the maximum; the drawn width is compared only
    // after a second frame at the same place.
    frame(cellX(), cellY());
    EXPECT_FLOAT_EQ(salvageHoverZoom(&combineState().cellZoom, item), kInventoryHoverMax);
    frame(cellX(), cellY());
    EXPECT_FLOAT_EQ(boosterIconWidth(), rest * kInventoryHoverMax);
    frame(1, 1);
    EXPECT_FLOAT_EQ(salvageHoverZoom(&combineState().cellZoom, item), 1);
    // Entering the screen again starts from rest.
    frame(cellX(), cellY());
    // Clearing the flag makes the next frame count as a fresh entry, which has to forget the item
    // hovered just before.
    manageState().entered = false;
    frame(1, 1);
    EXPECT_EQ(combineState().cellZoom.hovered[0], nullptr);
}

}  // namespace

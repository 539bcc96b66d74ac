// The level-up screens drawn on the driver: the power choice with the owned primary and
// secondary sets in their columns, the chosen secondary power lit and Finish open; and the slot
// placement with one new slot placed beside the power's own slot and the allocation frame
// green; each matched against its golden.
#include "../../ui/gl/uigl.h"
#include "../levelfixture.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "economy/econhooks.h"
#include "charcreate/uiutilmenu.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uimouse.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace uitest;

constexpr uint32_t kClear = 0x182030;

class LevelUpGl : public economygl::ChromeGl, public leveltest::LevelPlayer {
protected:
    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        levelScreenArt();
        paintArtWith(&colourOf);
        utilMenuResetForTests();  // the background keeps the art of the test before
        make();
        // The economy's art through the test's painted book, as the drawn screens ask for it.
        EconomyHooks h = economyHooks();
        h.atlasTexture = [](const char* name) { return uiArt(name); };
        economySetHooks(h);
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
            economySetHooks(EconomyHooks{});
            unmake();
            utilMenuResetForTests();
        }
        ChromeGl::TearDown();
    }
    static uint32_t colourOf(const std::string& name) {
        static const std::map<std::string, uint32_t> colours = {
            {"EnhncTray_Ring_highlight.tga", 0x40ff40ffu}, {"EnhncTray_RingHole.tga", 0x404040ffu},
            {"next_button_R.tga", 0xffd040ffu},                {"next_locked_button_R.tga", 0x606060ffu},
            {"next_button_L.tga", 0xffd040ffu}};
        const auto found = colours.find(name);
        return found != colours.end() ? found->second : 0xffffffffu;
    }
    template <class Screen>
    std::vector<uint8_t> frame(Screen screen) {
        mouseSetFrameForTests(nullptr, 0, 1, 1);
        spriteListReset();
        screen();
        return uigl::drawFrame(gl_, kClear);
    }
};

TEST_F(LevelUpGl, ThePowerChoiceDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    useChrome(MENU_LEVEL_POWER);
    buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    at(3, 3);
    frame(&levelPowerMenu);
    levelPower().choice = LevelUpChoice{secondary, nullptr, power("Vera_Ward.Shell.Shell_Wall")};
    const std::vector<uint8_t> rgba = frame(&levelPowerMenu);
    // Finish is open: the lit right arrow, not the locked one.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 980, 740), 0xffd040)) << std::hex << uigl::pixelAt(rgba, 980, 740);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_level_power", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(LevelUpGl, TheSlotPlacementDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    useChrome(MENU_LEVEL_SPEC);
    TIMESTEP = 1;  // the new slot fades in over ten frames
    Power* bolt = buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    eaiPush(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed, 1);
    eaPush(&bolt->ppSlots, static_cast<Boost*>(nullptr));
    at(2, 2);
    bolt->iExtraSlots = 1;  // one of the two slots granted is left
    frame(&levelSpecMenu);
    ASSERT_EQ(levelSpec().slotsLeft, 1);
    ASSERT_EQ(levelSpecAddSlot(bolt), 1);
    for (int i = 0; i < 10; ++i) frame(&levelSpecMenu);
    const std::vector<uint8_t> rgba = frame(&levelSpecMenu);
    // The new slot's highlighted ring, 36 right of x + 48 and 20 below the row; the power's own
    // slot moved one slot further right.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 16 + 48 + 36, 142 + 20), 0x40ff40))
        << std::hex << uigl::pixelAt(rgba, 16 + 48 + 36, 142 + 20);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 16 + 48 + 72, 142 + 20), 0xffffff))
        << std::hex << uigl::pixelAt(rgba, 16 + 48 + 72, 142 + 20);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_level_slots", rgba, uigl::kWidth, uigl::kHeight));
    eaiDestroy(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed);
}

}  // namespace

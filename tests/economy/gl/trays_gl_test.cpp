// The enhancement window and the inspiration tray drawn on the driver: a row of ten slots with
// two enhancements and the locked slots' grey rings, and a tray of three cells with two
// inspirations, the middle one greyed by a task force, matched against their golden.
#include "../../ui/gl/uigl.h"
#include "economygl.h"
#include "../ownplayer.h"

#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "economy/econhooks.h"
#include "economy/enhwindow.h"
#include "economy/insptray.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

#include <string>
#include <vector>

namespace {

using namespace uitest;

constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;
constexpr uint32_t kIcon = 0xe08020ffu;

class TraysGl : public economygl::ChromeGl {
protected:
    static TraysGl* current;
    Entity* me = nullptr;
    econtest::OwnPlayer player;
    Character c{};
    WindowState savedEnh_{}, savedTray_{};
    BasePower spark{}, luck{};
    TaskForce tf{};

    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        current = this;
        useChrome(MENU_GAME);
        art("tray_ring_power.tga", 16, 16);
        art("EnhncTray_RingHole.tga", 24, 24);
        art("Insp_ring_back.tga", 32, 32);
        art("Insp_ring.tga", 32, 32);
        art("Luck.tga", 32, 32);
        uiArtSetLookup(&paintedArt);
        uiTabControlSetClock([] { return 1000u; });
        EconomyHooks h;
        h.atlasTexture = &paintedArt;
        economySetHooks(h);

        entResetForTests();
        me = player.take(&c);
        spark.pchName = spark.pchDisplayName = spark.pchFullName = "Veraviri_Spark";
        luck.pchName = luck.pchDisplayName = luck.pchFullName = "Luck";
        luck.pchIconName = "Luck.tga";
        c.boostInventorySize = 7;
        c.inspirationCols = 3;
        c.inspirationRows = 1;
        c.inspirations[0] = &luck;
        c.inspirations[8] = &luck;
        inspTrayResetForTests();
        inspTrayDrawResetForTests();
        enhWindowResetForTests();
        savedEnh_ = *windowState(kEnhWindow);
        savedTray_ = *windowState(kInspTrayWindow);
        economygl::openWindow(kEnhWindow, kFrameColour, kBackColour, 100, 100, 440, 73);
        economygl::openWindow(kInspTrayWindow, kFrameColour, kBackColour, 100, 300, 124, 52);
    }
    void TearDown() override {
        if (ready()) {
            me->taskforce = nullptr;
            for (Boost*& b : c.boosts) {
                if (b) uiEnhancementFreeBoostDisplay(b);
                boost_Destroy(b);
                b = nullptr;
            }
            enhWindowResetForTests();
            inspTrayResetForTests();
            inspTrayDrawResetForTests();
            uiTabControlResetForTests();
            economySetHooks(EconomyHooks{});
            player.giveBack();
            entResetForTests();
            // Both windows as found: the enhancement window's place and colours stayed for the
            // next screen that draws it.
            *windowState(kEnhWindow) = savedEnh_;
            *windowState(kInspTrayWindow) = savedTray_;
        }
        current = nullptr;
        ChromeGl::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        // The front ring is open in the middle, as the real art is: here it is left clear.
        const std::string n = name;
        current->paint(tex, n == "Luck.tga" ? kIcon : n == "Insp_ring.tga" ? 0x00000000u : 0xffffffffu);
        return tex;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        windowSetCurrent(kEnhWindow);
        enhancementWindow();
        windowSetCurrent(kInspTrayWindow);
        inspirationWindow();
        return uigl::drawFrame(gl_, kClear);
    }
};
TraysGl* TraysGl::current = nullptr;

TEST_F(TraysGl, ARowOfSlotsAndATrayWithAGreyedCellDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    c.boosts[1] = boost_Create(&spark, 1, nullptr, 10, 0, nullptr, 0, nullptr, 0);
    c.boosts[4] = boost_Create(&spark, 4, nullptr, 20, 0, nullptr, 0, nullptr, 0);
    tf.challengeMask = 1u << 7;  // inspirations off
    me->taskforce = &tf;
    me->pl->taskforceMode = 1;
    frame();
    const std::vector<uint8_t> rgba = frame();
    // Slot 0 (usable, empty): its ring in the frame colour; slot 9 (locked): grey.
    const int ringY = 100 + 9 + 36;
    const int slot0 = int(100 + 15 + 16), slot9 = int(100 + 15 + 41 * 9 + 16);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, slot0, ringY - 7), kFrameColour >> 8))
        << std::hex << uigl::pixelAt(rgba, slot0, ringY - 7);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, slot9, ringY - 7), 0x888888))
        << std::hex << uigl::pixelAt(rgba, slot9, ringY - 7);
    // The tray's first cell: the inspiration greyed (0xA0A0A0 of its orange).
    const int cellX = 100 + 10 - 2 + 18, cellY = 300 - 10 + 52 - 16;
    const uint32_t grey = ((0xe0 * 0xa0 / 255) << 16) | ((0x80 * 0xa0 / 255) << 8) | (0x20 * 0xa0 / 255);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, cellX, cellY), grey)) << std::hex << uigl::pixelAt(rgba, cellX, cellY);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 20, 20), kClear));
    EXPECT_TRUE(vtrtest::matchesGolden("economy_trays", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

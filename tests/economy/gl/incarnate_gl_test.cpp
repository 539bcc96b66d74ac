// The incarnate window's powers page drawn on the driver: ten slot boxes in their six rows, the
// selected one lighter, each with its progress bar and name, beside the empty ability list,
// matched against its golden.
#include "../../ui/gl/uigl.h"
#include "../ownplayer.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/incarnatewin.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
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

// Gives the window a player and one recipe, selects a slot, draws two frames and checks the
// second. The selection is tested by comparing one pixel in the selected box with the matching
// pixel in another box, and the stored picture covers the rest. Pixel positions are computed from
// the window's own box layout, so they move with it.
constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;

// A static object, built on first use, so the pointer handed out by the recipe hook stays valid
// after the hook returns.
DetailRecipe& veraviriRecipe() {
    static DetailRecipe r = [] {
        DetailRecipe x{};
        x.pchName = "Veraviri_Core";
        x.pchDisplayName = "Veraviri_Core";
        x.pchDisplayTabName = "Alpha|Veraviri";
        x.level = 1;
        return x;
    }();
    return r;
}

class IncarnateGl : public economygl::ChromeGl {
protected:
    // The art lookup is a static function without access to the fixture, so it finds the running
    // one here. It is null between tests, and art is then returned unpainted.
    static IncarnateGl* current;
    Entity* me = nullptr;
    econtest::OwnPlayer player;
    Character c{};

    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        current = this;
        useChrome(MENU_GAME);
        uiArtSetLookup(&paintedArt);
        uiTabControlSetClock([] { return 1000u; });
        EconomyHooks h;
        h.atlasTexture = &paintedArt;
        // Each call builds a new array with one element, while the recipe it points to is shared.
        h.workshopRecipes = [](const char*) {
            const DetailRecipe** list = nullptr;
            eaPush(&list, &veraviriRecipe());
            return list;
        };
        economySetHooks(h);
        entResetForTests();
        me = player.take(&c);
        incarnateWindowResetForTests();
        economygl::openWindow(kIncarnateWindow, kFrameColour, kBackColour, 20, 40, 700, 345);
    }
    void TearDown() override {
        if (ready()) {
            incarnateWindowResetForTests();
            uiTabControlResetForTests();
            economySetHooks(EconomyHooks{});
            // The player is given back before the entities are reset, the reverse of the order in
            // SetUp.
            player.giveBack();
            entResetForTests();
            windowSetMode(kIncarnateWindow, kWdwModeNone);
        }
        current = nullptr;
        ChromeGl::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        // Paints a texture only while it has no data, so each is filled white once, at its first
        // use, and later frames find it ready.
        if (tex && !tex->data && current) current->paint(tex, 0xffffffffu);
        return tex;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        windowSetCurrent(kIncarnateWindow);
        incarnateWindow();
        return uigl::drawFrame(gl_, kClear);
    }
};
IncarnateGl* IncarnateGl::current = nullptr;

TEST_F(IncarnateGl, TheSlotBoxesAndTheSelectedOneDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    incarnateSelectSlot(9);  // Omega, the centred box on top
    frame();
    const std::vector<uint8_t> rgba = frame();
    // Page at (30, 70), 680 x 305; boxes (680 - 300) / 2 = 190 wide.
    float bx = 0, by = 0, bw = 0, bh = 0;
    // The box comes back relative to the page, so the page's origin (30, 70) is added. The sample
    // then lies 30 right of the box's left edge and 6 above its bottom edge.
    incarnateSlotBox(9, 680, 305, 1, &bx, &by, &bw, &bh);
    const int selX = int(30 + bx + 30), selY = int(70 + by + bh - 6);
    // Slot 7 is sampled at the same spot within its box, so the two pixels can be compared
    // directly.
    incarnateSlotBox(7, 680, 305, 1, &bx, &by, &bw, &bh);
    const int otherX = int(30 + bx + 30), otherY = int(70 + by + bh - 6);
    const uint32_t sel = uigl::pixelAt(rgba, selX, selY),
                   other = uigl::pixelAt(rgba, otherX, otherY);
    // A locked box below 1 percent: 0x00000066 over the window; selected 0x55555555, lighter.
    EXPECT_GT(sel & 0xff, other & 0xff) << std::hex << sel << " " << other;
    // The window starts at (20, 40), so this corner must still show the clear colour.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 5, 5), kClear));
    EXPECT_TRUE(vtrtest::matchesGolden("economy_incarnate", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

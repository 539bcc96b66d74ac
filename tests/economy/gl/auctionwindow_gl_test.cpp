// The auction house window drawn on the driver in the invented monospaced face: the search panel,
// the browsing tree, three result rows (the middle one opened) and a stored holding being priced,
// matched against its golden.
#include "../../ui/gl/uigl.h"
#include "../auctionfixture.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "character/character.h"
#include "character/invnet.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/recipedef.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

#include <string>
#include <vector>

namespace {

using namespace uitest;

// Runs the window function over an invented catalogue and player, then checks single pixels and
// the whole picture. Hooks supply the items, their places in the tree and the character. The test
// sets a search, draws once, opens a row, adds a holding with a price and draws again. Clock,
// mouse and time step are fixed so that runs give the same picture. Without a display SetUp stops
// early, and TearDown then skips the cleanup that belongs to the skipped part.
constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;

class AuctionWindowGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        startScreen(MENU_GAME);
        faces_.use(mono_);
        // The call to faces_.use has just saved the current seam, so this replacement has to come
        // after it; restore puts the saved one back.
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        // The last argument never falls below 2: size 1 passes 2, size 3 passes 3.
        for (int r : {1, 3, 4, 5, 6, 10}) frameArt(kFrameModeNormal, 1, r, std::max(r, 2));
        uiArtSetLookup(&fakeArt);

        AuctionHooks h;
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            auctiontest::Defs& d = auctiontest::defs();
            out->push_back(auctiontest::catalogItem(kAuctionKindSalvage, "Veraviri_Shard", "Veraviri Shard", &d.shard));
            out->push_back(auctiontest::catalogItem(kAuctionKindSalvage, "Quillan_Dust", "Quillan Dust", &d.dust));
            out->push_back(auctiontest::catalogItem(kAuctionKindRecipe, "Ovaren_Plan", "Ovaren Plan", &d.plan, 20));
        };
        // Gives the tree two branches, with both salvage items under one and the recipe under the
        // other.
        h.pathParts = [](const AuctionCatalogItem* i) -> std::vector<std::string> {
            return {i->kind == kAuctionKindSalvage ? "Components" : "Plans"};
        };
        h.playerCharacter = []() -> const Character* { return &auctiontest::player(); };
        // The hooks have to be in place before the catalogue is initialised, because buildCatalog
        // is where its items come from.
        auctionSetHooks(h);
        auctionInitCatalog();
        auctionHouseResetForTests();
        auctionSetClockForTests([] { return 1000.0; });
        auctiontest::player() = Character{};
        auctiontest::player().influence = 40000;
        auctiontest::player().auctionSlots = 10;
        inventory_ = AuctionInventory{};
        holding_ = AucInvItem{7, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0};
        eaPush(&inventory_.items, &holding_);
        inventory_.present = true;
        auctiontest::player().aucInv = &inventory_;

        economygl::openWindow(kAuctionWindow, kFrameColour, kBackColour, 20, 20, 760, 560);
    }
    void TearDown() override {
        if (ready()) {
            auctionHouseResetForTests();
            auctionCatalogClear();
            auctionSetHooks(AuctionHooks{});
            eaDestroy(&inventory_.items);
            // The player is shared between tests and holds only a pointer to this fixture's
            // inventory, so it must not keep it after the fixture is gone.
            auctiontest::player().aucInv = nullptr;
            windowSetMode(kAuctionWindow, kWdwModeNone);
            faces_.restore();
        }
        GlUi::TearDown();
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        // Drops the sprites of the previous frame, which would otherwise be drawn together with
        // the new ones.
        spriteListReset();
        windowSetCurrent(kAuctionWindow);
        auctionWindow();
        return uigl::drawFrame(gl_, kClear);
    }
    AuctionInventory inventory_{};
    AucInvItem holding_{};
    economygl::MonoFaces faces_;
};

TEST_F(AuctionWindowGl, ResultsAndAPricedHoldingDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    auctionSearch().completion = false;
    // All three display names contain an "a", so the search finds the whole catalogue.
    auctionSetSearch("a", 0);
    frame();  // the first frame makes the fields and runs the search
    auctionSelectRow(&auctionCatalog()[1]);
    // The 7 is the id of the stored holding set up in the inventory, and the same id is expected
    // from the entry being edited.
    auctionOwnAddEntry("11 Veraviri_Shard 0", 7, 1, 0, 3, 0, 0, 0, 0, true);
    auctionOwn().priceText = "250";
    const std::vector<uint8_t> rgba = frame();
    EXPECT_EQ(auctionResults().shown.size(), 3u);
    ASSERT_NE(auctionOwnEditing(), nullptr);
    EXPECT_EQ(auctionOwnEditing()->id, 7);
    // The window spans 20 to 780 across and 20 to 580 down, so (10, 10) lies outside it and (400,
    // 300) inside.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 10, 10), kClear)) << "outside the window";
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 400, 300), kClear)) << "inside it";
    // The opened row's name in its rarity's orange (the dust is rare).
    int orange = 0;
    // Counts along a single line of 120 pixels through the name. Letters leave gaps, so more than
    // 20 matches are enough.
    for (int x = 390; x < 510; ++x) orange += uigl::nearRgb(uigl::pixelAt(rgba, x, 183), 0xFF5500);
    EXPECT_GT(orange, 20);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_auction_window", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

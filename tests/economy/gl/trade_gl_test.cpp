// The trade window drawn on the driver: my pane with a salvage stack and an inspiration under
// the influence line, the partner's pane with a power, the partner's green accepted area, my
// offer button, the tabs and Cancel; matched against its golden.
#include "../../ui/gl/uigl.h"
#include "economygl.h"
#include "../ownplayer.h"

#include "app/mainloop.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/trade.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Draws the trade window for a trade in progress with OpenGL and compares it with a stored
// picture. SetUp builds the whole scene: the player with salvage and an inspiration, a second
// entity as partner, and a trade begun between them. My side is filled through the trade's own
// calls, the partner's side by writing to the trade state. The test itself only draws two frames
// and checks the second.
constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;
constexpr uint32_t kSalvageIcon = 0x40c060ffu;
constexpr uint32_t kSparkIcon = 0xe08020ffu;
constexpr uint32_t kPowerIcon = 0xc040c0ffu;

class TradeGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    econtest::OwnPlayer player;
    Entity* me = nullptr;
    Entity* partner = nullptr;
    Character c{};
    Salvage gear{};
    BasePower spark{}, lamp{};

    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        startScreen(MENU_GAME);
        faces_.use(mono_);
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        frameArt(kFrameModeNormal, 3, 10, 10);
        frameArt(kFrameModeNormal, 2, 10, 10);
        // Three pieces in four layers make twelve textures; the middle piece is 4 wide and the
        // ends 10.
        for (const char* piece : {"L", "MID", "R"})
            for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"})
                art(std::string("GenericButton_rest_") + piece + "_" + layer + ".tga", piece[0] == 'M' ? 4 : 10, 20);
        for (const char* side : {"L", "MID", "R"}) art(std::string("Contact_fadebar_") + side + ".tga", 8, 20);
        art("Veraviri_Salvage.tga", 32, 32);
        art("Veraviri_Spark.tga", 20, 20);
        art("Veraviri_Lamp.tga", 20, 20);
        art("trade_readyarrow_R.tga", 16, 24);  // white
        art("white.tga", 8, 8);
        paintArtWith(&colourOf);
        EconomyHooks h;
        h.atlasTexture = [](const char* name) { return uiArt(name); };
        economySetHooks(h);
        entResetForTests();
        me = player.take(&c);
        partner = entCreate();
        // The kind is kept in a table beside the entity, indexed by its slot, so it is set apart
        // from the fields of partner.
        entTypes[partner->slot].kind = kEntKindPlayer;
        partner->serverId = 77;
        // The id and the lookup table have to agree, and both must be set before tradeBegin(77),
        // which is given only the number.
        entFromServerId[77] = partner;
        entCopyField(partner->name, kEntNameSize, "Ixatrel");
        gear.pchName = gear.pchDisplayName = "Gear";
        gear.pchIcon = "Veraviri_Salvage.tga";
        eaPush(&g_SalvageDefs.ppSalvage, &gear);
        spark.pchName = spark.pchDisplayName = "Spark";
        spark.pchIconName = "Veraviri_Spark.tga";
        spark.bBoostTradeable = 1;
        lamp.pchName = lamp.pchDisplayName = "Lamp";
        lamp.pchIconName = "Veraviri_Lamp.tga";
        c.salvageCapacity = 20;
        c.influence = 12345;
        c.inspirationCols = c.inspirationRows = 2;
        c.inspirations[0] = &spark;
        genericinv_SetItem(0, &c.salvageInv, &c, kInventoryType_Salvage, &gear, 3, "test");
        // Both resets come before tradeBegin, so the trade starts with nothing left from an
        // earlier test.
        tradeResetForTests();
        tradeResetWindowForTests();
        tradeBegin(77);
        // Offers all three pieces of the stack at inventory index 0, and the next line the
        // inspiration in cell 0, 0; both were given to c above.
        tradeAddSalvage(me, 0, 3);
        tradeAddInspiration(0, 0, me);
        // No partner is there to answer, so the other side's influence, acceptance and power are
        // written in directly. The count has to match the entries filled: 1 for partnerPowers[0].
        TradeState& t = tradeState();
        t.myInfluence = 500;
        t.partnerInfluence = 2000;
        t.partnerAccepted = 1;
        t.partnerPowerCount = 1;
        t.partnerPowers[0].pDefinition = &lamp;
        economygl::openWindow(kTradeWindow, kFrameColour, kBackColour, 40, 40, 630, 480);
    }
    void TearDown() override {
        if (ready()) {
            // The trade state points at lamp and the window draws from it, so both are reset
            // before the inventory, the definitions and the entities go.
            tradeResetWindowForTests();
            tradeResetForTests();
            character_InventoryFree(&c);
            eaDestroy(&g_SalvageDefs.ppSalvage);
            // The entry was made by hand in SetUp, so it is taken out by hand before the entities
            // are reset.
            entFromServerId[77] = nullptr;
            economySetHooks(EconomyHooks{});
            player.giveBack();
            entResetForTests();
            windowSetMode(kTradeWindow, kWdwModeNone);
            faces_.restore();
        }
        GlUi::TearDown();
    }
    // Flat art: the icons in their colours, the button's body light blue and its other layers
    // clear, everything else white (tinted by the window's colours).
    static uint32_t colourOf(const std::string& name) {
        static const std::map<std::string, uint32_t> colours = {{"Veraviri_Salvage.tga", kSalvageIcon},
                                                                {"Veraviri_Spark.tga", kSparkIcon},
                                                                {"Veraviri_Lamp.tga", kPowerIcon}};
        const auto found = colours.find(name);
        if (found != colours.end()) return found->second;
        // Tested by prefix, so the twelve button textures need no entries in the map:
        // GenericButton_rest_MID_meat.tga comes out light blue, GenericButton_rest_L_shadow.tga
        // fully transparent.
        if (name.find("GenericButton_rest_") == 0) return name.find("meat") != std::string::npos ? 0xa0c0ffffu : 0;
        return 0xffffffffu;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        // Empties the sprite list, so a frame holds only what this call of tradeWindow() adds.
        spriteListReset();
        windowSetCurrent(kTradeWindow);
        tradeWindow();
        return uigl::drawFrame(gl_, kClear);
    }
    // Put in use by SetUp and restored by TearDown, so the invented faces do not stay on for the
    // next test.
    economygl::MonoFaces faces_;
};

TEST_F(TradeGl, TheTradeWindowDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    frame();
    const std::vector<uint8_t> rgba = frame();
    // The window starts at 40, 40, so this pixel lies outside it and must still show the clear
    // colour.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 10, 10), kClear));
    EXPECT_TRUE(vtrtest::matchesGolden("economy_trade_window", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

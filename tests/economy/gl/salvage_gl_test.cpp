// The salvage window and enhancement icons drawn on the driver: the window's tabs, two cells
// with their counts, icons and coloured names; beside it an icon of two origins (its two
// halves in their colours), one of a single origin, and a locked ring; matched against their
// golden.
#include "../../ui/gl/uigl.h"
#include "economygl.h"
#include "../ownplayer.h"

#include "app/mainloop.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/salvagewin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Draws the salvage window, two enhancement icons and a locked ring in one OpenGL frame and
// compares it with a stored picture. SetUp fills the global origin, boost and salvage tables with
// fixture members, gives the player two stacks of salvage and opens the window; frame() then
// queues the window and the icons into one sprite list and reads the pixels back. Textures are
// painted in flat colours on first lookup, which lets single pixels show which art was drawn.
// TearDown empties the tables again, as they hold pointers into the fixture.
constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;
constexpr uint32_t kScience = 0x3070e0ffu;
constexpr uint32_t kTech = 0xe0a030ffu;
constexpr uint32_t kSalvageIcon = 0x40c060ffu;

class SalvageGl : public economygl::ChromeGl {
protected:
    // paintedArt is installed as a plain function pointer and gets no fixture, so it reaches the
    // running one through this; null means no painting.
    static SalvageGl* current;
    econtest::OwnPlayer player;
    Entity* me = nullptr;
    Character c{};
    Salvage gear{}, crate{};
    CharacterOrigin origins[4]{};
    AttribName damage{"Damage_Boost", "DamageName", "E_Icon_Damage.tga"};
    BasePower twoOrigins{}, oneOrigin{};
    BoostTables savedTables;

    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        current = this;
        useChrome(MENU_GAME);
        art("Veraviri_Salvage.tga", 48, 48);
        // Just the halves the two icons need: the first takes its left half from Science and its
        // right from Technology, the second both halves from Mutation.
        for (const char* half : {"E_orgin_scientific_L.tga", "E_orgin_tech_R.tga", "E_orgin_mutant_L.tga",
                                 "E_orgin_mutant_R.tga"})
            art(half, 20, 40);
        art("E_Icon_Damage.tga", 24, 24);
        art("E_Number_Frame_2digit.tga", 20, 10);
        art("EnhncTray_Ring.tga", 36, 36);
        art("EnhncTray_Ring_highlight.tga", 36, 36);
        art("EnhncTray_RingHole.tga", 30, 30);
        uiArtSetLookup(&paintedArt);
        // A fixed time, so nothing the tab control derives from its clock can differ between runs.
        uiTabControlSetClock([] { return 1000u; });
        EconomyHooks h;
        h.atlasTexture = &paintedArt;
        h.drawEnhancement = &drawEnhancement;
        economySetHooks(h);
        const char* names[] = {"Magic", "Science", "Mutation", "Technology"};
        // The order matters, because pBoostsAllowed refers to origins by their position in this
        // table.
        for (int i = 0; i < 4; ++i) {
            origins[i].pchName = names[i];
            eaPush(&g_CharacterOrigins.ppOrigins, &origins[i]);
        }
        eaPush(&g_AttribNames.ppBoost, &damage);
        for (BasePower* p : {&twoOrigins, &oneOrigin}) {
            p->pchName = p->pchFullName = "Veraviri_Dmg";
            p->iMaxSlotLevel = 49;
        }
        // With four origins, 0 to 3 are origins and 4 is the first boost type. So 1, 3, 4 reads
        // Science, Technology, damage, and 2, 4 below reads Mutation, damage.
        for (int e : {1, 3, 4}) eaiPush(&twoOrigins.pBoostsAllowed, e);
        for (int e : {2, 4}) eaiPush(&oneOrigin.pBoostsAllowed, e);

        entResetForTests();
        me = player.take(&c);
        for (Salvage* s : {&gear, &crate}) {
            s->pchName = s->pchDisplayName = s == &gear ? "Gear" : "Crate";
            // The two kinds get different tab names, so the window has more than one tab to show.
            s->pchDisplayTabName = s == &gear ? kLimitedSalvageTab : "PackTab";
            s->pchIcon = "Veraviri_Salvage.tga";
            eaPush(&g_SalvageDefs.ppSalvage, s);
        }
        gear.rarity = 3;
        c.salvageCapacity = 20;
        c.level = 24;  // the two-origin icon's 26 works better: green; the other's 10++ is red
        // A copy of the shared tables, taken before they are changed, so that TearDown can put
        // them back for later tests.
        savedTables = boostTables();
        boostTables().effectAbove = {1.0f, 1.05f, 1.1f};
        boostTables().effectBelow = {1.0f, 0.9f, 0.7f};
        genericinv_SetItem(0, &c.salvageInv, &c, kInventoryType_Salvage, &gear, 12, "test");
        genericinv_SetItem(1, &c.salvageInv, &c, kInventoryType_Salvage, &crate, 3, "test");
        salvageWindowResetForTests();
        economygl::openWindow(kSalvageWindow, kFrameColour, kBackColour, 60, 60, 260, 220);
    }
    void TearDown() override {
        if (ready()) {
            boostTables() = savedTables;
            // The inventory refers to gear and crate, so it is freed before the salvage table is
            // emptied.
            character_InventoryFree(&c);
            salvageWindowResetForTests();
            eaDestroy(&g_SalvageDefs.ppSalvage);
            eaDestroy(&g_CharacterOrigins.ppOrigins);
            eaDestroy(&g_AttribNames.ppBoost);
            eaiDestroy(&twoOrigins.pBoostsAllowed);
            eaiDestroy(&oneOrigin.pBoostsAllowed);
            uiTabControlResetForTests();
            economySetHooks(EconomyHooks{});
            player.giveBack();
            entResetForTests();
            windowSetMode(kSalvageWindow, kWdwModeNone);
        }
        // Outside the ready() check, so it is cleared on skipped runs too and cannot point at a
        // destroyed fixture.
        current = nullptr;
        ChromeGl::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        // Unregistered art stays null, and a texture that already has data is returned as it is,
        // so each one is painted once.
        if (!tex || tex->data || !current) return tex;
        static const std::map<std::string, uint32_t> colours = {
            {"E_orgin_scientific_L.tga", kScience}, {"E_orgin_tech_R.tga", kTech},
            {"E_orgin_mutant_L.tga", 0xc04040ffu},  {"E_orgin_mutant_R.tga", 0xc04040ffu},
            {"E_Icon_Damage.tga", 0xf0f0f0ffu},     {"Veraviri_Salvage.tga", kSalvageIcon},
            {"E_Number_Frame_2digit.tga", 0x202020ffu}};
        const auto found = colours.find(name);
        current->paint(tex, found != colours.end() ? found->second : 0xffffffffu);
        return tex;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        windowSetCurrent(kSalvageWindow);
        salvageWindow();
        // The icon is centred on 420, 120 and clear of the window, which ends at x = 60 + 260 =
        // 320. Its halves are 20 by 40 and the damage icon 24 by 24, so the test's probes, 15 to
        // either side and 15 up, meet a half and not the icon.
        drawEnhancement(&twoOrigins, 26, 0, 420, 120, 50, 1, 1, 0xffffffffu, false, false);
        drawEnhancement(&oneOrigin, 10, 2, 520, 120, 50, 1, 1, 0xffffffffu, false, false);
        drawEnhancementRing(nullptr, 470, 220, 50, 1, kEnhRingLocked, MENU_COMBINE_SPEC, false);
        return uigl::drawFrame(gl_, kClear);
    }
};
SalvageGl* SalvageGl::current = nullptr;

TEST_F(SalvageGl, TheSalvageWindowAndEnhancementIconsDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // The first frame only lets the window settle; its pixels are dropped and the second frame is
    // the one compared.
    frame();
    const std::vector<uint8_t> rgba = frame();
    // The two-origin icon: its science half left of x, its tech half right of it.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 405, 105), kScience >> 8)) << std::hex << uigl::pixelAt(rgba, 405, 105);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 435, 105), kTech >> 8)) << std::hex << uigl::pixelAt(rgba, 435, 105);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 10, 10), kClear));
    EXPECT_TRUE(vtrtest::matchesGolden("economy_salvage_icons", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

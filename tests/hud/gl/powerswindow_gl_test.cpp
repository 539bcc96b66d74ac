// The powers window drawn on the driver with the box-glyph face: a Mastermind's primary set in
// the first column, the secondary set in the second, the inherent set with the pet-command block
// after it and a pool set in the third; owned powers in white, a power not owned faded, each
// block framed with its name on top.
#include "../../ui/gl/uigl.h"
#include "../ownedsets.h"
#include "../ownplayer.h"

#include <memory>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "font/smffixture.h"
#include "hud/powerswindow.h"
#include "hud/traywindow.h"
#include "protocol/clientcomm.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// The window's top left corner. SetUp places the window here and the test works out its sample
// points from it, so both move together.
constexpr float kX = 200, kY = 150;

// Sets up a character with four sets and replaces several globals for the test: the default font,
// the text seam and the art lookup. cls and the categories are members because they are handed
// over by address and must outlive the set-up.
class PowersWindowGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    // paintedArt is a plain static function for the lookup and has no this, so it finds the
    // fixture through this pointer. Null means no test is running, and art is then left unpainted.
    static PowersWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        // The font and the seam are globals shared with other tests; TearDown puts these copies
        // back.
        saved_ = defaultFont;
        savedSeam_ = uiTextSeam();
        defaultFont = mono_;
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        useWhiteDefault();
        // Two frame styles get art, the pairs (2, 4) and (1, 2). Of the ten names each gives, the
        // first eight are square pieces and the last two are one-pixel strips, 1 x 8 and 8 x 1.
        for (int radius : {4, 2}) {
            char names[10][64];
            frameTextureNames(kFrameModeNormal, radius == 4 ? 2 : 1, radius, names);
            for (int i = 0; i < 8; ++i) art(names[i], 8, 8);
            art(names[8], 1, 8);
            art(names[9], 8, 1);
        }
        for (const char* icon : {"Veraviri_Bolt.tga", "Veraviri_Ward.tga", "Veraviri_Leap.tga", "Veraviri_Rest.tga",
                                 "PetCommand_Action_Attack.tga", "PetCommand_Action_Follow.tga",
                                 "PetCommand_Stance_Passive.tga"})
            art(icon, 16, 16);
        uiArtSetLookup(&paintedArt);

        entResetForTests();
        entInstall();
        commFreeInputPacket();
        powersWindowResetForTests();
        me = hudTestOwnPlayer();
        if (!me->pl->tray) me->pl->tray = tray_Create();
        me->pl->tray->received = 1;
        me->pchar = character_Alloc();
        me->pchar->entity = me;
        hudtest::giveClass(me->pchar, &cls, "Class_Mastermind", &primary, &secondary);
        primary.pchName = "Veraviri_Thugs";
        secondary.pchName = "Veraviri_Guard";
        inherent.pchName = "Inherent";
        pool.pchName = "Pool";
        Character* c = me->pchar;
        owned = std::make_unique<hudtest::OwnedSets>();
        // false marks Veraviri_Surge as not owned. It shares its icon with Veraviri_Bolt, so at
        // full strength both rows would show the same colour and the test can tell them apart by
        // fading alone.
        owned->add(c, "Veraviri_Thugs", &primary,
                   {{"Veraviri_Bolt", "Veraviri_Bolt.tga"}, {"Veraviri_Surge", "Veraviri_Bolt.tga", false}});
        owned->add(c, "Veraviri_Guard", &secondary, {{"Veraviri_Ward", "Veraviri_Ward.tga"}});
        owned->add(c, "Inherent", &inherent, {{"Veraviri_Rest", "Veraviri_Rest.tga"}});
        owned->add(c, "Pool_Leap", &pool, {{"Veraviri_Leap", "Veraviri_Leap.tga"}});
        windowSetMode(kWdwPowerList, kWdwOpen);
        WindowState* w = windowState(kWdwPowerList);
        w->base.scale = 1;
        w->base.colour = 0x4060a0ffu;
        w->base.backColour = 0x102040ffu;
        w->saved = w->ownColour = 1;
        windowSetDims(kWdwPowerList, kX, kY, 440, 227);
    }
    void TearDown() override {
        if (ready()) {
            // The array goes first so that character_Free no longer finds the sets, which owned
            // holds and releases itself.
            eaDestroy(&me->pchar->powerSets);
            owned.reset();
            character_Free(me->pchar);
            me->pchar = nullptr;
            commFreeInputPacket();
            powersWindowResetForTests();
            entResetForTests();
            toolTipsResetForTests();
            uiTextSetSeam(savedSeam_);
            defaultFont = saved_;
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: each icon its own colour, the pet commands green, frames white (tinted).
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = uitest::fakeArt(name);
        // Art that already has pixels is left alone, so a texture is painted once however often it
        // is looked up.
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "Veraviri_Bolt.tga") current->paint(tex, 0xff9020ffu);
        else if (n == "Veraviri_Ward.tga") current->paint(tex, 0x30c0ffffu);
        else if (n == "Veraviri_Leap.tga") current->paint(tex, 0xc040ffffu);
        else if (n == "Veraviri_Rest.tga") current->paint(tex, 0xffff40ffu);
        else if (n.find("PetCommand_") == 0) current->paint(tex, 0x40e040ffu);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }

    Entity* me = nullptr;
    CharacterClass cls{};
    PowerCategory primary{}, secondary{}, inherent{}, pool{};
    std::unique_ptr<hudtest::OwnedSets> owned;
    TTDrawContext saved_{};
    UiTextSeam savedSeam_{};
};
PowersWindowGl* PowersWindowGl::current = nullptr;

TEST_F(PowersWindowGl, AMastermindsSetsInThreeColumnsWithThePetCommands) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // No events and the mouse at (0, 0), outside the window at (200, 150), so no hover or click
    // alters the picture.
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    spriteListReset();
    powersWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    mouseResetForTests();
    // Columns 140 wide from x + 10, x + 440 / 3 + 5 and x + 290; icons 12 in from the row's left.
    const auto icon = [&](float columnX, int block, int row) {
        // A block is a heading 20 high and rows of 22, so 42 per block holds just where the blocks
        // above have one row. Column kX + 290, block 1, row 0 gives x = 200 + 290 + 17 = 507 and y
        // = 150 + 42 + 20 + 10 = 222.
        return uigl::pixelAt(rgba, int(columnX + 5 + 12), int(kY + 42 * block + 20 + 22 * row + 10));
    };
    EXPECT_TRUE(uigl::nearRgb(icon(kX + 10, 0, 0), 0xff9020)) << "the primary set's owned power";
    // This row is sampled at y = 202 and has the same icon as the row above; the exact faded shade
    // is left to the golden.
    EXPECT_FALSE(uigl::nearRgb(icon(kX + 10, 0, 1), 0xff9020)) << "a power not owned is faded";
    EXPECT_TRUE(uigl::nearRgb(icon(kX + 440.0f / 3 + 5, 0, 0), 0x30c0ff)) << "the secondary set";
    EXPECT_TRUE(uigl::nearRgb(icon(kX + 290, 0, 0), 0xffff40)) << "the inherent set first in the third column";
    EXPECT_TRUE(uigl::nearRgb(icon(kX + 290, 1, 0), 0x40e040)) << "the pet commands right after it";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(kX) - 10, int(kY) + 50), 0x182030)) << "nothing left of it";
    EXPECT_TRUE(vtrtest::matchesGolden("hud_powers_window", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

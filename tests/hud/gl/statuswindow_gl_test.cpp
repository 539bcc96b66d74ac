// The status window drawn on the driver: a Brute at 30 % health with an absorb shield, 80 %
// endurance and half its rage, six experience dots, three buffs of one power in a fan under the
// window and two red status texts.
#include "../../ui/gl/uigl.h"
#include "../ownplayer.h"

#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "frontend/useroptions.h"
#include "hud/buffs.h"
#include "hud/statuswindow.h"
#include "hud/xpbar.h"
#include "movement/player.h"
#include "ui/uibars.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

using namespace uitest;

// SetUp gives values to what the window reads: the player's entity and character, the options, the
// experience table and the buffs. Much of this is global, so TearDown clears it again for the
// tests that follow.
class StatusWindowGl : public uigl::GlUi<ArtFixture> {
protected:
    static StatusWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        frameArt();
        art("healthbar_slider.tga", 8, 4);
        art("healthbar_sliderhighlight.tga", 8, 4);
        art("healthbar_glow.tga", 4, 4);
        art("healthbar_framemain_L.tga", 4, 12);
        art("healthbar_framemain_R.tga", 4, 12);
        art("healthbar_framemain_horiz.tga", 8, 2);
        art("healthbar_exp_ring.tga", 64, 64);
        art("healthbar_exp_black.tga", 64, 64);
        art("Veraviri_Ward.tga", 32, 32);
        for (int n = 1; n <= 10; ++n) {
            char name[48];
            std::snprintf(name, sizeof name, "healthbar_exp_dot_%02d.tga", n);
            art(name, 64, 64);
            std::snprintf(name, sizeof name, "healthbar_exp_dot_empty_%02d.tga", n);
            art(name, 64, 64);
        }
        uiArtSetLookup(&paintedArt);
        // The bars are told to forget their art once the new lookup is in place, so they fetch the
        // painted textures and not those of an earlier test.
        barsResetArtForTests();

        entResetForTests();
        entInstall();
        optionsResetForTests();
        optionsInit();
        statusWindowResetForTests();
        xpBarResetForTests();
        buffsResetForTests();
        statusSetBuffRows(&drawStatusBuffs);
        me = hudTestOwnPlayer();
        playerSetEnt(me);
        me->pchar = character_Alloc();
        me->pchar->entity = me;
        // In this fixture the name alone marks the class; the test expects the rage meter from it.
        cls.pchName = "Class_Brute";
        me->pchar->characterClass = &cls;
        me->pchar->attrMax.fHitPoints = 100;
        me->pchar->attrCur.fHitPoints = 30;
        // The shield's amount is put in attrMax, unlike health and endurance, whose present values
        // are in attrCur.
        me->pchar->attrMax.fAbsorb = 25;
        me->pchar->attrMax.fEndurance = 100;
        me->pchar->attrCur.fEndurance = 80;
        me->pchar->attrMax.fMeter = 1;
        me->pchar->attrCur.fMeter = 0.5f;
        // Entry i needs i * 1000 points, so entry 4 is 4000 and entry 5 is 5000. The 4650 set
        // below lies 650 / 1000 = 0.65 of the way between, six full tenths of the level.
        for (int i = 0; i < kExperienceLevels; ++i) eaiPush(&g_ExperienceTables.powers.piRequired, i * 1000);
        me->pchar->level = 4;
        me->pchar->combatLevel = 4;
        me->pchar->experience = 4650;
        me->statusValue = (1 << 1) | (1 << 7);  // stunned, taunted
        ward.pchName = ward.pchDisplayName = "Veraviri_Ward";
        ward.pchIconName = "Veraviri_Ward.tga";
        wardSet.pchName = "Veraviri_Wards";
        ward.psetParent = &wardSet;
        // The ids 1 to 3 must differ: with one id the later calls would update the first buff and
        // there would be no fan.
        for (int uid = 1; uid <= 3; ++uid) buffAddOrUpdate(uid, me, &ward, 0, nullptr, nullptr, 0);

        windowSetMode(kWdwStatus, kWdwOpen);
        WindowState* w = windowState(kWdwStatus);
        w->base.scale = 1;
        w->base.colour = 0x4060a0ffu;
        w->base.backColour = 0x102040ffu;
        w->saved = w->ownColour = 1;
        windowSetDims(kWdwStatus, 300, 200, 320, 68);
    }
    void TearDown() override {
        if (ready()) {
            buffFreeAll(me);
            character_Free(me->pchar);
            me->pchar = nullptr;
            // The table is global and SetUp appends to it; left as it is, the next SetUp would add
            // its thresholds after the old ones.
            eaiDestroy(&g_ExperienceTables.powers.piRequired);
            statusWindowResetForTests();
            xpBarResetForTests();
            buffsResetForTests();
            // The player pointer is cleared before the entities are reset, so it does not point at
            // one that is gone.
            playerSetEnt(nullptr);
            entResetForTests();
            optionsResetForTests();
            toolTipsResetForTests();
            windowsResetForTests();  // the status window's own colours tinted later windows' parts
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: the buff icon violet, the empty dots dark, the highlight clear, the rest white.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "Veraviri_Ward.tga") current->paint(tex, 0xa040ffffu);
        else if (n == "healthbar_sliderhighlight.tga" || n == "healthbar_glow.tga") current->paint(tex, 0x00000000u);
        else if (n.find("healthbar_exp_") == 0) current->paint(tex, 0x00000000u);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }

    Entity* me = nullptr;
    CharacterClass cls{};
    BasePower ward{};
    BasePowerSet wardSet{};
};
StatusWindowGl* StatusWindowGl::current = nullptr;

TEST_F(StatusWindowGl, ABruteAtAThirdOfItsHealthWithShieldMeterDotsBuffsAndStatusTexts) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    // Let the bars and the dot sweep settle, then one ordinary frame.
    for (int i = 0; i < 40; ++i) {
        // Big steps let the animations run out in few passes: 40 * 10 = 400 time units.
        TIMESTEP = 10;
        ++g_frame.frameCount;
        spriteListReset();
        statusWindow();
    }
    TIMESTEP = 1;
    ++g_frame.frameCount;
    spriteListReset();
    statusWindow();
    EXPECT_EQ(statusClassMeterMode(), kClassMeterRage);
    EXPECT_FALSE(statusFlipped());
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);

    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(kWdwStatus, &x, &y, &z, &w, &h, &s, &colour, &back));
    const int barX = int(x + 34 + 75);  // past the labels and the shield's grey
    // The health bar (with a class meter: top at 17, bars 8 apart) in the colour of 30 % health,
    // filled to (30 + 25) / (100 + 25), the shield's grey over its first fifth.
    const uint32_t health = healthBarColor(0.3f) >> 8;
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, barX, int(y + 17 + 5)), health))
        << std::hex << uigl::pixelAt(rgba, barX, int(y + 17 + 5));
    // The endurance bar's top is at 17 + 8 = 25, and its fill is 80 / 100 = 0.8. The shift by 8
    // drops alpha, since the pixels are compared as red, green, blue.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, barX, int(y + 25 + 5)), enduranceBarColor(0.8f) >> 8))
        << std::hex << uigl::pixelAt(rgba, barX, int(y + 25 + 5));
    // The fan of three buffs under the window, the first at the right end.
    const int buffY = int(y + h + 11);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x + 34 + 4 + 20), int(y + 17 + 5)), 0x888888)) << "shield";
    // Counted from x + 38, the bar is sampled at 20, 71 (barX) and 110. The shield ends at 25 /
    // 125 = 0.2 of the bar and the fill at 55 / 125 = 0.44, so the three points fall in the
    // shield, the health and the empty part.
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, int(x + 34 + 4 + 110), int(y + 17 + 5)), health)) << "end of fill";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x + w - 30 + 11), buffY), 0xa040ff));
    // The third buff's left edge is at 620 - 30 - 14 = 576 and the sample at 579. With even steps
    // of 7 the second begins at 583, so this pixel belongs to the third alone.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x + w - 30 - 14 + 3), buffY), 0xa040ff)) << "the third, 14 left";
    EXPECT_TRUE(vtrtest::matchesGolden("hud_status_window", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

// The power information panel drawn on the driver in the interface's free fonts: an invented
// blast power with its title, caption, check box, slider, divider and text (summary and type
// tables, a damage sentence over time and a collapsed granted power), matched against its golden.
#include "../../ui/gl/uigl.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "character/attribdesc.h"
#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "hud/powerinfo.h"
#include "hud/powerinfopanel.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "../hudpackets.h"
#include "../powerkit.h"

namespace {

using powerkit::kDmg;

// SetUp and TearDown both reset the panel, because it keeps what it built from one draw to the
// next and would otherwise carry it into another test. The faces go in before the panel is drawn
// and come out before the base class's own TearDown.
class PowerPanelGl : public uigl::GlUi<uitest::ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        // Without a display the set-up stops here. TearDown asks the same ready(), so it undoes
        // just what was done.
        if (!ready()) return;
        faces_.install();
        attribdesc_InitNames();
        powerInfoPanelResetForTests();
    }
    void TearDown() override {
        if (ready()) {
            powerInfoPanelResetForTests();
            faces_.remove();
        }
        GlUi::TearDown();
    }
    uigl::StandInFaces faces_;
};

TEST_F(PowerPanelGl, AnInventedBlastPowerWithItsTablesAndSentences) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // Other glyphs would change line breaks and pixels, so the test is skipped when the faces are
    // not there instead of failing against its golden.
    if (!faces_.installed) GTEST_SKIP() << "a font package is missing";
    menu(MENU_GAME);
    useWhiteDefault();
    hudtest::ScopedMessages messages(
        "\"PowerInfoTitle\", \"{Power} (level {Level}, {Class})\"\r\n"
        "\"TicksOf_Value_Type_OverTime_Target\", \"{Ticks} {Value}{Label} {Over} {Target}\"\r\n"
        "\"Value_Type_Target\", \"{Value}{Label} {Target}\"\r\n"
        "\"TicksOf\", \"{N} ticks of\"\r\n\"OverTime\", \"over {T}\"\r\n\"DamageDirect\", \"{A} damage\"\r\n"
        "\"OnTarget\", \"on the target\"\r\n\"PowerGrant\", \"Grants {P}\"\r\n"
        "\"PowerInfoTotalDamage\", \"Total damage\"\r\n\"PowerInfoRechargeTime\", \"Recharge\"\r\n"
        "\"PowerInfoActivationTime\", \"Activation\"\r\n\"PowerInfoDamagePerAct\", \"Per second\"\r\n"
        "\"PowerInfoDamagePerCast\", \"Per cast\"\r\n\"ShowingUnenhanced\", \"Unenhanced\"\r\n",
        "\"PowerInfoTitle\" {Power, %s}{Level, %d}{Class, %s}\n"
        "\"TicksOf_Value_Type_OverTime_Target\" {Ticks, %s}{Value, %s}{Label, %s}{Over, %s}{Target, %s}\n"
        "\"Value_Type_Target\" {Value, %s}{Label, %s}{Target, %s}\n"
        "\"TicksOf\" {N, %d}\n\"OverTime\" {T, %s}\n\"DamageDirect\" {A, %s}\n\"PowerGrant\" {P, %s}\n");
    powerkit::PowerKit kit;
    BasePowerSet* set = kit.set(kit.category("Veraviri_Blast"), "Spark");
    CharacterClass* blaster = kit.playerClass("Veraviri_Blaster", {12.0f});
    BasePower* bolt = kit.power(set, "Veraviri_Bolt");
    bolt->fRechargeTime = 6.0f;
    bolt->fTimeToActivate = 1.5f;
    bolt->fRange = 80.0f;
    kit.mod(bolt, kDmg(0));
    // Duration 4 with period 1 makes this a repeating modifier, the case the TicksOf and OverTime
    // messages above are for; the plain one before it sets neither field here.
    AttribModTemplate* burn = kit.mod(bolt, kDmg(2), kModAspect_Absolute, -0.25f);
    burn->fDuration = 4.0f;
    burn->fPeriod = 1.0f;
    AttribModTemplate* grant = kit.mod(bolt, kSpecialAttrib_GrantPower);
    // The grant names its power by the path category, set, power, so the three parts must match
    // the names given to the kit. Veraviri_Spark itself is added on the next line, before
    // finish().
    grant->pchReward = "Veraviri_Blast.Spark.Veraviri_Spark";
    kit.mod(kit.power(set, "Veraviri_Spark"), kDmg(1));
    kit.finish();
    powerInfoSetClassDef(blaster);
    // The second pass is there for the builds check below: same power, same place, so the text
    // built in the first must be used again. Resetting the list in each pass leaves one frame's
    // sprites for drawFrame.
    for (int frame = 0; frame < 2; ++frame) {
        spriteListReset();
        drawPowerInfoPanel(bolt, 100, 60, 10, 460, 520, nullptr, 0);
    }
    EXPECT_EQ(powerInfoPanelState().builds, 1);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    EXPECT_TRUE(vtrtest::matchesGolden("hud_power_panel", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace

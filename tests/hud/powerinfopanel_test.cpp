// The power information panel: the level slider, the rebuild decision, the section and class
// commands through the console, and the PvP box's rebuild.
#include "hud/powerinfopanel.h"

#include <gtest/gtest.h>

#include <string>

#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "character/attribdesc.h"
#include "hud/powerinfo.h"
#include "hudpackets.h"
#include "powerkit.h"

namespace {

using powerkit::kDmg;

// Checks when the power information panel rebuilds its text and what that text then holds,
// counting rebuilds through the panel's own state. The fixture makes a few powers and two classes,
// installs the console commands and selects a class. The tests then draw a power, change one input
// such as level, class, open section or PvP flag, and draw again. The panel's state outlives a
// single test, so the tests reset it.
TEST(PowerInfoPanelLevel, SliderEndsAndSetLevel) {
    // The rows agree with (slider + 1) * 24.5 rounded to the nearest level: 0.0 gives 24.5 and so
    // 25, -0.98 gives 0.49 and so 0, -0.96 gives 0.98 and so 1.
    struct Case {
        float slider;
        int level;
    } cases[] = {{-1.0f, 0}, {1.0f, 49}, {0.0f, 25}, {-0.98f, 0}, {-0.96f, 1}};
    for (const Case& c : cases) EXPECT_EQ(powerInfoPanelLevel(c.slider), c.level) << c.slider;
    // Round trip: the slider position that a set level leaves behind must read back as the same
    // level, both ends included.
    for (int level : {0, 10, 49}) {
        powerInfoSetLevel(level);
        EXPECT_EQ(powerInfoPanelLevel(powerInfoPanelState().levelSlider), level);
    }
    powerInfoPanelResetForTests();
}

class PowerInfoPanel : public ::testing::Test {
protected:
    void SetUp() override {
        attribdesc_InitNames();
        powerInfoPanelResetForTests();
        cmdGameResetForTests();
        cmdGameInit();
        cmdDebugResetForTests();
        cmdDebugInstall();
        powerInfoPanelInstall();
        PowerCategory* cat = kit.category("Veraviri_Blast");
        BasePowerSet* set = kit.set(cat, "Spark");
        blaster = kit.playerClass("Veraviri_Blaster", {10.0f, 20.0f});
        tank = kit.playerClass("Tolomir_Tank", {5.0f});
        zap = kit.power(set, "Zap");
        kit.mod(zap, kDmg(0));
        AttribModTemplate* gift = kit.mod(zap, kSpecialAttrib_GrantPower);
        // The reward is the full name the kit builds, category.set.power, so it must change
        // together with those names.
        gift->pchReward = "Veraviri_Blast.Spark.Gift";
        kit.mod(kit.power(set, "Gift"), kDmg(1));
        shroud = kit.power(set, "Shroud", kPowerType_Toggle);
        // Shroud carries both stealth attributes, so the PvP test can see one sentence replace the
        // other on the same power.
        kit.mod(shroud, offsetof(CharacterAttributes, fStealthRadius), kModAspect_Current, 1.0f);
        kit.mod(shroud, offsetof(CharacterAttributes, fStealthRadiusPlayer), kModAspect_Current, 1.0f);
        kit.finish();
        powerInfoSetClassDef(blaster);
    }
    // Runs before the members are destroyed, so the panel is reset while the kit's powers and
    // classes still exist.
    void TearDown() override {
        powerInfoPanelResetForTests();
        devCmdSetServices(DevCmdServices{});
        cmdDebugResetForTests();
        cmdGameResetForTests();
    }
    void draw(const BasePower* p) { powerInfoBuildText(0, 0, 10, 400, 300, p, nullptr, 0, 0, false); }
    std::string text() const { return powerInfoPanelState().text ? powerInfoPanelState().text : ""; }
    int builds() const { return powerInfoPanelState().builds; }

    // With these templates a value line reads [value|label], which is why the stealth test can
    // search for a label between a bar and a bracket.
    hudtest::ScopedMessages messages{"\"Value_Type_Target\", \"[{V}|{L}]\"\r\n\"GenericCur\", \"{A}\"\r\n",
                                     "\"Value_Type_Target\" {V, %s}{L, %s}\n\"GenericCur\" {A, %s}\n"};
    powerkit::PowerKit kit;
    CharacterClass* blaster = nullptr;
    CharacterClass* tank = nullptr;
    BasePower* zap = nullptr;
    BasePower* shroud = nullptr;
};

TEST_F(PowerInfoPanel, RebuildsOnlyWhenSomethingChanged) {
    draw(zap);
    draw(zap);
    EXPECT_EQ(builds(), 1);
    powerInfoSetLevel(1);
    draw(zap);
    EXPECT_EQ(builds(), 2);
    // Level index 1 picks the blaster table's second entry, 20.
    EXPECT_NE(text().find("20.00"), std::string::npos);
    powerInfoSetClassDef(blaster);  // the same class: nothing to rebuild
    draw(zap);
    EXPECT_EQ(builds(), 2);
    powerInfoSetClassDef(tank);
    draw(zap);
    EXPECT_EQ(builds(), 3);
    // The tank's table has one entry, so level index 1 still reads 5.
    EXPECT_NE(text().find("5.00"), std::string::npos);
}

TEST_F(PowerInfoPanel, SectionCommandsThroughTheConsoleAndPowerChangeCollapses) {
    draw(zap);
    // A collapsed section offers the open command and an open one offers the close command, so the
    // link text tells the state.
    EXPECT_NE(text().find("cmd:markPowOpen 0'"), std::string::npos) << text();
    cmdParse("markPowOpen 32", 0, 0);  // 32 acts on section 0
    EXPECT_EQ(powerInfoSectionOpenMask(), 1u);
    draw(zap);
    EXPECT_EQ(builds(), 2);
    EXPECT_NE(text().find("cmd:markPowClosed 0'"), std::string::npos);
    // Unlike 32, section 40 changes nothing: the mask keeps only bit 0.
    cmdParse("markPowOpen 40", 0, 0);
    EXPECT_EQ(powerInfoSectionOpenMask(), 1u);
    // Another power, then back: every section starts collapsed again.
    draw(shroud);
    EXPECT_EQ(powerInfoSectionOpenMask(), 0u);
    draw(zap);
    EXPECT_NE(text().find("cmd:markPowOpen 0'"), std::string::npos);
    cmdParse("markPowOpen 0", 0, 0);
    cmdParse("markPowClosed 0", 0, 0);
    EXPECT_EQ(powerInfoSectionOpenMask(), 0u);
}

TEST_F(PowerInfoPanel, PvpBoxSwapsStealthSentences) {
    draw(shroud);
    EXPECT_NE(text().find("|AttrStealthRadius]"), std::string::npos);
    // The plain name is the start of the player one, so only the closing bracket in the other
    // search tells the two apart.
    EXPECT_EQ(text().find("AttrStealthRadiusPlayer"), std::string::npos);
    powerInfoPanelState().showPvp = 1;
    powerInfoPanelState().dirty = true;  // what the box's change does
    draw(shroud);
    EXPECT_NE(text().find("AttrStealthRadiusPlayer"), std::string::npos);
    EXPECT_EQ(text().find("|AttrStealthRadius]"), std::string::npos);
}

TEST_F(PowerInfoPanel, NoPowerDrawsNothingAndBuildsNothing) {
    powerInfoBuildText(0, 0, 10, 400, 300, nullptr, nullptr, 0, 0, false);
    drawPowerInfoPanel(nullptr, 0, 0, 10, 400, 300, nullptr, 0);
    EXPECT_EQ(builds(), 0);
}

}  // namespace

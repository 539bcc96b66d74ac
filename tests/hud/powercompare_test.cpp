// Enhancement comparison rows over invented powers: which rows are written, the change cell's
// choice and colour, per-second endurance, inverse time rows, folded damage and pseudo-pets.
#include "hud/powercompare.h"

#include <gtest/gtest.h>

#include <string>

#include "character/attribdesc.h"
#include "core/estring.h"
#include "powerkit.h"

namespace {

using powerkit::kDmg;

// Byte offsets of the attributes, passed to the table as the filter that picks which row to write.
constexpr int kRecharge = offsetof(CharacterAttributes, fRechargeTime);
constexpr int kEndurance = offsetof(CharacterAttributes, fEnduranceDiscount);

// Builds one small world of powers per test. A test adds its powers and modifiers first and then
// calls kit.finish(), before any table is asked for. The class's modifier table holds 10, so a
// plain damage modifier is worth 10.00.
class PowerCompare : public ::testing::Test {
protected:
    void SetUp() override {
        attribdesc_InitNames();
        cat = kit.category("Veraviri_Blast");
        set = kit.set(cat, "Spark");
        blaster = kit.playerClass("Veraviri_Blaster", {10.0f});
    }
    void TearDown() override { estrDestroy(&text); }
    // Writes the rows for strength s and the two possible changes c1 and c2, and returns whether
    // there was a row. Appending an empty string gives text a buffer even on the first call, so a
    // call without rows can still be compared with an empty string.
    bool table(const BasePower* p, float s, float c1, float c2, int filter, bool unsignedStrength = false) {
        estrClear(&text);
        estrAppendCString(&text, "");
        return powerInfoStatsTableFor(p, s, c1, c2, &text, unsignedStrength, filter, nullptr, nullptr, blaster, 0);
    }
    powerkit::PowerKit kit;
    PowerCategory* cat = nullptr;
    BasePowerSet* set = nullptr;
    CharacterClass* blaster = nullptr;
    char* text = nullptr;
};

TEST_F(PowerCompare, DamageRowsAndTheOneChangeCell) {
    BasePower* calm = kit.power(set, "Calm");
    BasePower* zap = kit.power(set, "Zap");
    kit.mod(zap, kDmg(0));
    kit.finish();
    // A power without modifiers has no damage to compare, so it writes nothing and returns false.
    EXPECT_FALSE(table(calm, 0.5f, 0.2f, 0.1f, 0));
    EXPECT_STREQ(text, "");
    // The base is 10. Strength 0.5 gives 15, and the change is added to the strength: 10 * (1 +
    // 0.5 + 0.2) = 17. Only 0.2 is shown, not 0.1 as well. The doubled percent signs are part of
    // the text itself.
    EXPECT_TRUE(table(zap, 0.5f, 0.2f, 0.1f, 0));
    EXPECT_STREQ(text,
                 "<tr border=0><td>PowerInfoTotalDamage:</td><td>10.00</td>"
                 "<td>15.00 (<color vestral>+50.0%%</color>)</td>"
                 "<td>17.00 (<color #00ff00>+20.0%%</color>)</td></tr>");
    // With the first change at zero the second one is used: 10 * (1 + 0.5 - 0.1) = 14, in red. The
    // last argument takes the plus sign off the strength cell only.
    EXPECT_TRUE(table(zap, 0.5f, 0.0f, -0.1f, 0, true));
    EXPECT_STREQ(text,
                 "<tr border=0><td>PowerInfoTotalDamage:</td><td>10.00</td>"
                 "<td>15.00 (<color vestral>50.0%%</color>)</td>"
                 "<td>14.00 (<color #ff0000>-10.0%%</color>)</td></tr>");
    // Without any change the third cell is left out.
    EXPECT_TRUE(table(zap, 0.5f, 0.0f, 0.0f, 0));
    EXPECT_EQ(std::string(text).find("#00ff00"), std::string::npos);
}

TEST_F(PowerCompare, EnduranceAndRechargeAreInverse) {
    BasePower* toggle = kit.power(set, "Aura", kPowerType_Toggle);
    toggle->fEnduranceCost = 1.0f;
    toggle->fActivatePeriod = 0.5f;
    BasePower* click = kit.power(set, "Zap");
    click->fEnduranceCost = 8.0f;
    click->fRechargeTime = 16.0f;
    kit.finish();
    // A toggle's cost is per second: 1 every 0.5 s is 2.00/s. Strength divides a cost, so 1.0
    // halves it.
    EXPECT_TRUE(table(toggle, 1.0f, 0.0f, 0.0f, kEndurance));
    EXPECT_STREQ(text,
                 "<tr border=0><td>PowerInfoEnduranceCost:</td><td>2.00/s</td>"
                 "<td>1.00/s (<color vestral>+100.0%%</color>)</td></tr>");
    EXPECT_TRUE(table(click, 1.0f, 0.0f, 0.0f, kEndurance));
    EXPECT_NE(std::string(text).find("<td>8.00</td><td>4.00 ("), std::string::npos) << text;
    // Recharge is divided too: 16 / (1 + 1) = 8, and with the change 16 / (1 + 1 + 1) = 5.33.
    EXPECT_TRUE(table(click, 1.0f, 1.0f, 0.0f, kRecharge));
    EXPECT_STREQ(text,
                 "<tr border=0><td>PowerInfoRechargeTime:</td><td>16.00s</td>"
                 "<td>8.00s (<color vestral>+100.0%%</color>)</td>"
                 "<td>5.33s (<color #00ff00>+100.0%%</color>)</td></tr>");
    // This power has no interrupt time, so the filter finds nothing to write.
    EXPECT_FALSE(table(click, 1.0f, 0.0f, 0.0f, offsetof(CharacterAttributes, fInterruptTime)));
}

TEST_F(PowerCompare, FoldedResistanceAndUnstrengthenedModifiers) {
    BasePower* nova = kit.power(set, "Nova");
    // These eight damage types make up the full set; with equal values they fold into one row.
    // Each is 0.3 * 10 = 3, shown as 300%.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 9}) kit.mod(nova, kDmg(t), kModAspect_Resistance, 0.3f);
    AttribModTemplate* fixed = kit.mod(nova, kDmg(11), kModAspect_Resistance, 0.2f);
    // A modifier that strength cannot change gets no row of its own and does not disturb the
    // folding.
    fixed->bAllowStrength = 0;
    kit.finish();
    EXPECT_TRUE(table(nova, 0.0f, 0.1f, 0.0f, 0));
    const std::string out = text;
    EXPECT_EQ(out.find("<tr"), out.rfind("<tr")) << out;  // one row
    EXPECT_EQ(out.find("<tr border=0><td>AllDamage ResistanceString:</td><td>300.00%%</td>"), 0u) << out;
}

TEST_F(PowerCompare, PseudoPetRowsAndSelfSummonEnds) {
    PowerCategory* pets = kit.category("Pets");
    BasePowerSet* wisp = kit.set(pets, "Wisp_Powers");
    kit.playerClass("Class_Wisp", {4.0f}, true);
    BasePower* summon = kit.power(set, "Summon");
    AttribModTemplate* create = kit.mod(summon, kSpecialAttrib_EntCreate);
    create->pchEntityDef = "Veraviri_Wisp";
    BasePower* ward = kit.power(wisp, "Ward", kPowerType_Auto);
    kit.mod(ward, kDmg(3), kModAspect_Resistance, 0.25f);
    // The ward summons its own owner again. Following that without an end would never return, and
    // counting it twice would add a second row.
    AttribModTemplate* again = kit.mod(ward, kSpecialAttrib_EntCreate);
    again->pchEntityDef = "Veraviri_Wisp";
    VillainDef* w = kit.villain("Veraviri_Wisp", "Class_Wisp");
    kit.villainPower(w, "Pets", "Wisp_Powers", "Ward");
    kit.finish();
    EXPECT_TRUE(table(summon, 0.0f, 0.5f, 0.0f, 0));
    const std::string out = text;
    // The pet's own class table counts, not the blaster's: 0.25 * 4 = 1, so 100%, and 150% with
    // the change of 0.5.
    EXPECT_NE(out.find("AttrDamageType[3] ResistanceString:</td><td>100.00%%</td><td>100.00%% (<color vestral>+0.0%%</color>)</td><td>150.00%% (<color #00ff00>+50.0%%</color>)</td></tr>"), std::string::npos) << out;
    EXPECT_EQ(out.find("<tr"), out.rfind("<tr")) << out;
}

}  // namespace

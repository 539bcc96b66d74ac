// The definition defines: the build's ten steps, the first value winning every clash, and the
// shared attribute-name list that reads the current context.
#include "character/powerdefines.h"

#include <gtest/gtest.h>

#include <string>

#include "chartestdata.h"
#include "core/stashtable.h"

namespace {

using chartest::NamesAndOrigins;
using chartest::StandInSequencer;

// Five hero origins, "HitPoints" among the damage names and "Accuracy" among the boosts, so
// that both clash with attribute keywords; a group named like a boost and a mode named like a
// stacking key clash with each other.
NamesAndOrigins::Lists invented() {
    NamesAndOrigins::Lists lists;
    lists.damage = {"Scorch", "Rend", "HitPoints", "Heal"};
    lists.defense = {"Scorch_Def", "Rend_Def"};
    lists.elusivity = {"Scorch_Elu"};
    lists.origins = {"Vorali", "Quenti", "Marovi", "Tazzu", "Pelenor"};
    lists.boost = {"Damage_Boost", "Range_Boost", "Accuracy"};
    lists.group = {"Blasts", "Range_Boost"};
    lists.mode = {"Raid_Attacker_Mode", "CoOpTeam"};
    lists.stackKey = {"Flame_Key", "Raid_Attacker_Mode"};
    return lists;
}

class PowerDefinesTest : public ::testing::Test {
protected:
    void TearDown() override { powerDefines_Destroy(); }

    static std::string value(const char* name) {
        const char* text = defineContextLookup(g_PowerDefines, name);
        return text ? text : "(none)";
    }
};

TEST_F(PowerDefinesTest, EachStepAddsItsNamesAndTheFirstValueWins) {
    NamesAndOrigins data(invented());
    StandInSequencer sequencer;
    powerDefines_Build();
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        // Special codes, the two shared pairs included; kEvade keeps its code although the
        // attribute record has an Evade keyword too.
        {"kTranslucency", "460"}, {"kEntCreate", "461"}, {"kNull", "468"}, {"kEvade", "468"},
        {"kGrantBoostedPower", "478"}, {"kPhase", "483"}, {"kCombatPhase", "483"},
        {"kHoverBoard", "493"}, {"kExclusiveVisionPhase", "492"}, {"kParkourRun", "503"},
        // Sequencer bits and the SEQBITS_ words the sequencer knows (or not).
        {"ANIM_COMBAT", "3"}, {"ANIM_FLY", "40"}, {"SEQBITS_GUN", "17"}, {"SEQBITS_CLAW", "9"},
        {"SEQBITS_BLADE", "-1"},
        // Attribute keywords, both of a pair.
        {"kDamageType00", "0"}, {"kHitPoints", "80"}, {"kIdea", "92"}, {"kInsight", "92"},
        {"kRunSpeed", "188"}, {"kStun", "276"}, {"kElusivityBase", "456"},
        // Damage names: the keyword, and with "k" the offset; a name equal to an attribute
        // keyword keeps the keyword's offset.
        {"Scorch", "DamageType00"}, {"kScorch", "0"}, {"kRend", "4"}, {"HitPoints", "DamageType02"},
        {"kHeal", "12"},
        {"Scorch_Elu", "Elusivity00"}, {"kScorch_Elu", "376"},
        {"Scorch_Def", "DefenseType00"}, {"kRend_Def", "108"},
        // Origin enhancements first, then the other boosts; Accuracy keeps its offset.
        {"kVorali_Boost", "0"}, {"kPelenor_Boost", "4"}, {"kDamage_Boost", "5"},
        {"kRange_Boost", "6"}, {"kAccuracy", "336"},
        // Groups, modes and stacking keys each count from 0; a repeat keeps the earlier list's.
        {"kBlasts", "0"}, {"kRaid_Attacker_Mode", "0"}, {"kCoOpTeam", "1"}, {"kFlame_Key", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(value(c.name), c.value) << c.name;

    // Names compare without regard to case, also through the parser's list.
    EXPECT_STREQ(StaticDefineLookup(ParsePowerDefines, "KHITPOINTS"), "80");
    EXPECT_STREQ(StaticDefineLookup(ParsePowerDefines, "scorch"), "DamageType00");
}

TEST_F(PowerDefinesTest, NumberedNamesPastTheRecordGetNoOffset) {
    NamesAndOrigins::Lists lists;
    for (int i = 0; i < 21; ++i) lists.damage.push_back("Dmg" + std::to_string(i));
    NamesAndOrigins data(lists);
    powerDefines_Build();
    EXPECT_EQ(value("kDmg19"), "76");
    EXPECT_EQ(value("Dmg20"), "DamageType20");
    EXPECT_EQ(value("kDmg20"), "(none)");
}

TEST_F(PowerDefinesTest, WithoutASequencerNoBitsAreDefined) {
    NamesAndOrigins data(invented());
    powerDefines_Build();
    EXPECT_EQ(value("ANIM_COMBAT"), "(none)");
    EXPECT_EQ(value("SEQBITS_GUN"), "(none)");
    EXPECT_EQ(value("kHitPoints"), "80");
}

TEST_F(PowerDefinesTest, ABuildReplacesThePreviousContext) {
    {
        NamesAndOrigins data(invented());
        powerDefines_Build();
        EXPECT_EQ(value("kScorch"), "0");
    }
    NamesAndOrigins::Lists other;
    other.damage = {"Frost"};
    NamesAndOrigins data(other);
    powerDefines_Build();
    EXPECT_EQ(value("kScorch"), "(none)");
    EXPECT_EQ(value("kFrost"), "0");
    // 46 special codes, 115 keywords and 8 second keywords (kEvade was taken), the damage name
    // and its k-name.
    EXPECT_EQ(stashGetValidElementCount(g_PowerDefines->table), 46u + 115u + 8u - 1u + 2u);

    powerDefines_Destroy();
    EXPECT_EQ(g_PowerDefines, nullptr);
    EXPECT_EQ(StaticDefineLookup(ParsePowerDefines, "kHitPoints"), nullptr);
}

}  // namespace

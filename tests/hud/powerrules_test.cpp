// Power description rules: Requires tests from classes alone, notes, modifier values, total
// damage with pseudo-pets and the pseudo-pet test, over invented definitions.
#include "hud/powerrules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "powerkit.h"
#include "support/errorcapture.h"

namespace {

using powerkit::kDmg;

// Checks the rules that turn power definitions into description text and damage figures. The first
// tests pass token lists or joined condition strings straight to the rule functions and need no
// definitions. The fixture tests build powers, classes and villains with the kit, call finish()
// once everything exists, and then compute modifier values, total damage and the pseudo-pet
// answer. Modifier fields may still be edited after finish(), because the dictionary holds
// pointers to the same records.
struct RequiresCase {
    // Postfix tokens: operands come first, then the operator that uses them.
    std::vector<const char*> tokens;
    // Null when the power has no owner class; an owner comparison then fails.
    const char* owner;
    bool pvp;
    bool passes;
};

TEST(PowerRulesRequires, ClassOwnerAndPvpTable) {
    // Only classes and the PvP flag are known here. A power ownership test therefore passes both
    // plain and negated, any target class matches, and a target counts as a player on a PvP map
    // and as a critter elsewhere. Class names compare without regard to case.
    const RequiresCase cases[] = {
        {{"source.ownPower?"}, nullptr, false, true},
        {{"Temporary_Powers.X", "source.ownPower?", "!"}, nullptr, false, true},
        {{"isPVPMap?"}, nullptr, false, false},
        {{"isPVPMap?"}, nullptr, true, true},
        {{"arch", "source>", "veraviri_blaster", "eq"}, nullptr, false, true},
        {{"arch", "source>", "Tolomir_Tank", "eq"}, nullptr, false, false},
        {{"arch", "target>", "Tolomir_Tank", "eq"}, nullptr, false, true},
        {{"arch", "source.owner>", "Tolomir_Tank", "eq"}, "TOLOMIR_TANK", false, true},
        {{"arch", "source.owner>", "Tolomir_Tank", "eq"}, nullptr, false, false},
        {{"arch", "source.creator>", "Tolomir_Tank", "eq"}, "Veraviri_Blaster", false, false},
        {{"enttype", "target>", "player", "eq"}, nullptr, true, true},
        {{"enttype", "target>", "player", "eq"}, nullptr, false, false},
        {{"enttype", "target>", "critter", "eq"}, nullptr, false, true},
        {{"isPVPMap?", "!"}, nullptr, true, false},
        {{"isPVPMap?", "source.ownPower?", "&&"}, nullptr, false, false},
        {{"isPVPMap?", "source.ownPower?", "||"}, nullptr, false, true},
        {{"kHitPoints", "target>", "0.5", "<"}, nullptr, false, true},
        {{"1", "2", "3", "minmax"}, nullptr, false, true},
        // Pops from an empty stack read 0.
        {{"&&"}, nullptr, false, false},
        {{"!"}, nullptr, false, true},
    };
    for (const RequiresCase& c : cases) {
        std::vector<const char*> list = c.tokens;
        // The rule takes the program's own array type, so each row is copied into one and freed
        // after the check.
        const char** ea = nullptr;
        for (const char* t : list) eaPush(&ea, t);
        // Printed on failure, as the rows have no names.
        std::string joined;
        for (const char* t : list) joined += std::string(t) + " ";
        EXPECT_EQ(powerInfoRequiresPasses(ea, "Veraviri_Blaster", c.owner, c.pvp), c.passes) << joined;
        eaDestroy(&ea);
    }
    // No list at all means no requirement, so it passes.
    EXPECT_TRUE(powerInfoRequiresPasses(nullptr, "Veraviri_Blaster", nullptr, false));
}

// The condition strings are Requires tokens joined without separators: "kMeter", "source>", "0",
// ">" becomes "kMetersource>0>".
TEST(PowerRulesNotes, ConditionNotesBySubstringIgnoringCase) {
    const std::string note = "<br>&nbsp;&nbsp;&nbsp;&nbsp;<i><color #aaaa88>";
    EXPECT_EQ(std::string(powerInfoConditionNotes("xxKMETERsource>0>yy", false)), note + "StalkerHidden</i>");
    // The meter is tested here with ".9<" and not "0>", so the hidden note must not appear beside
    // the held and slept one.
    EXPECT_EQ(std::string(powerInfoConditionNotes("kMetersource>.9<kHeldtarget>0>kSleeptarget>0>||", false)),
              note + "StalkerHeldSlept</i>");
    // Two conditions in one string give two complete notes, one after the other.
    EXPECT_EQ(std::string(powerInfoConditionNotes("Undeadtarget.HasTag?Ghosttarget.HasTag?", false)),
              note + "AgainstUndead</i>" + note + "AgainstGhost</i>");
    // Origins work differently from the tags above: both land in a single note, separated by a
    // comma.
    EXPECT_EQ(std::string(powerInfoConditionNotes("originsource>Magicoriginsource>Science||", false)),
              note + "isOriginIsMagicOrigin, IsScienceOrigin</i>");
    const std::string minions =
        "archtarget>Class_Minion_Grunteqarchtarget>Class_Minion_Smalleq||archtarget>Class_Minion_Petseq||"
        "archtarget>Class_Minion_Swarmeq||";
    // The added "not a player" test turns the same minion list into the boss note. Comparing the
    // whole string proves that the minion note is not given as well.
    EXPECT_EQ(std::string(powerInfoConditionNotes((minions + "enttypetarget>playereq||!").c_str(), false)),
              note + "ScrapperBossCrit</i>");
    EXPECT_EQ(std::string(powerInfoConditionNotes(minions.c_str(), false)), note + "ScrapperMinionCrit</i>");
    // An unrecognised condition gives an empty string, not null.
    EXPECT_STREQ(powerInfoConditionNotes("source.ownPower?", false), "");
}

TEST(PowerRulesNotes, OffStatesHiddenOnRequest) {
    // The off string is the on string plus "!", so a plain search for the on form would match
    // both.
    const std::string off = "Temporary_Powers.Temporary_Powers.Time_Crawl_Debufftarget.ownPower?!";
    const std::string on = "Temporary_Powers.Temporary_Powers.Time_Crawl_Debufftarget.ownPower?";
    EXPECT_NE(std::string(powerInfoConditionNotes(off.c_str(), false)).find("ComboEffectDelayedOff"),
              std::string::npos);
    // Empty means more than a hidden off note: the on note must not slip in through the shared
    // beginning.
    EXPECT_STREQ(powerInfoConditionNotes(off.c_str(), true), "");
    EXPECT_NE(std::string(powerInfoConditionNotes(on.c_str(), true)).find("ComboEffectDelayedOn"), std::string::npos);
    const std::string c = "Temporary_Powers.Temporary_Powers.Combo_Level_";
    // Combo level zero has no power of its own; it is recognised by levels 1, 2 and 3 all being
    // negated and joined with "&&".
    const std::string none = c + "1source.ownPower?!" + c + "2source.ownPower?!&&" + c + "3source.ownPower?!&&";
    EXPECT_NE(std::string(powerInfoConditionNotes(none.c_str(), false)).find("ComboEffectBrawling0"),
              std::string::npos);
    EXPECT_STREQ(powerInfoConditionNotes(none.c_str(), true), "");
    const std::string two = c + "2source.ownPower?";
    EXPECT_NE(std::string(powerInfoConditionNotes(two.c_str(), true)).find("ComboEffectBrawling2"), std::string::npos);
}

// The modifier's name alone decides both the chance and the note. Names match inside longer ones
// and in any case, and a name with no match gives chance 0 and an empty note.
TEST(PowerRulesNotes, ModeNotesChancesAndSiphon) {
    struct Case {
        const char* name;
        float chance;
        const char* key;
    } cases[] = {
        {"Veraviri_LethalKB25", 0.25f, "DualPistolsLethalMode"},
        {"lethal", 1.0f, "DualPistolsLethalMode"},
        {"HailofBulletsKnockdown", 0.05f, "DualPistolsLethalMode"},
        {"FireDamageDoT", 0.8f, "DualPistolsFireMode"},
        {"HailofBulletsCold", 0.6f, "DualPistolsColdMode"},
        {"ToxicDamage", 1.0f, "DualPistolsToxicMode"},
        {"FieryEmbrace_Buff", 1.0f, "FieryEmbraceMode"},
        {"Scorch", 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(powerInfoModeChance(c.name), c.chance) << c.name;
        const std::string note = powerInfoModeNote(c.name);
        if (c.key) {
            EXPECT_EQ(note, std::string("<br>&nbsp;&nbsp;&nbsp;&nbsp;<i><color #aaaa88>") + c.key + "</i>") << c.name;
        } else {
            EXPECT_EQ(note, "") << c.name;
        }
    }
    // The siphon note is the bare key, without the line break and colour markup of the other
    // notes.
    EXPECT_STREQ(powerInfoSiphonNote("ksiphonmodesource.mode?"), "GrantSiphonMode");
    EXPECT_STREQ(powerInfoSiphonNote("source.ownPower?"), "");
}

// Shared definitions for the tests below. finish() is left to each test, because it must come
// after that test's own powers and villains.
class PowerRulesDefs : public ::testing::Test {
protected:
    void SetUp() override {
        cat = kit.category("Veraviri_Blast");
        set = kit.set(cat, "Spark");
        petCat = kit.category("Pets");
        petSet = kit.set(petCat, "Wisp_Powers");
        blaster = kit.playerClass("Veraviri_Blaster", {10.0f, 20.0f, 30.0f});
        // Goes into the villain class list, with a table value of 4 that cannot be confused with
        // the blaster's 10, 20 and 30.
        wispClass = kit.playerClass("Class_Wisp", {4.0f}, true);
    }
    powerkit::PowerKit kit;
    PowerCategory* cat = nullptr;
    BasePowerSet* set = nullptr;
    PowerCategory* petCat = nullptr;
    BasePowerSet* petSet = nullptr;
    CharacterClass* blaster = nullptr;
    CharacterClass* wispClass = nullptr;
};

// The type decides which field the table feeds. At level index 1 the table gives 20, and scale 2
// makes 40: Magnitude puts that in the value and keeps duration 7, while Duration puts it in the
// duration and keeps value 3.
TEST_F(PowerRulesDefs, ModValueByType) {
    BasePower* p = kit.power(set, "Zap");
    AttribModTemplate* m = kit.mod(p, kDmg(0));
    kit.finish();
    m->fScale = 2.0f;
    m->fMagnitude = 3.0f;
    m->fDuration = 7.0f;
    struct Case {
        ModType type;
        int varIndex;
        float value, duration;
    } cases[] = {
        {kModType_Magnitude, -1, 40.0f, 7.0f},  // table (level 1: 20) x 2
        {kModType_Magnitude, 0, 6.0f, 7.0f},    // names a power variable: Magnitude x Scale
        {kModType_Duration, -1, 3.0f, 40.0f},
        {kModType_Constant, -1, 3.0f, 7.0f},
        {kModType_Expression, -1, 3.0f, 7.0f},
    };
    for (const Case& c : cases) {
        m->eType = c.type;
        m->iVarIndex = c.varIndex;
        const PowerInfoModValue v = powerInfoModValue(m, blaster, 1);
        EXPECT_TRUE(v.valid);
        EXPECT_FLOAT_EQ(v.value, c.value) << c.type;
        EXPECT_FLOAT_EQ(v.duration, c.duration) << c.type;
    }
    // A skill modifier has no value to show, which is reported through the valid flag.
    m->eType = kModType_SkillMagnitude;
    EXPECT_FALSE(powerInfoModValue(m, blaster, 1).valid);
    // Past the table's end the last entry holds.
    m->eType = kModType_Magnitude;
    m->iVarIndex = -1;
    // The table has three entries, so level index 40 reads 30, and scale 2 makes 60.
    EXPECT_FLOAT_EQ(powerInfoModValue(m, blaster, 40).value, 60.0f);
}

// Damage is the table value times the expected number of ticks. Duration 10 with period 2 gives 10
// / 2 + 1 = 6 ticks, so chance 0.5 gives 10 * 6 * 0.5 = 30.
TEST_F(PowerRulesDefs, TotalDamageTicksChancesAndStrengths) {
    BasePower* p = kit.power(set, "Zap");
    AttribModTemplate* m = kit.mod(p, kDmg(3));
    kit.finish();
    float strengths[kAttribCount] = {};
    // Strengths are indexed by attribute number, not byte offset: kDmg(3) is offset 12, which is
    // entry 3. A strength of 0.5 makes the enhanced figure 1.5 times the base.
    strengths[3] = 0.5f;
    struct Case {
        float duration, period, chance;
        bool cancelOnMiss;
        float expected;
    } cases[] = {
        {0, 0, 1.0f, false, 10.0f},
        {0, 0, 0.5f, false, 5.0f},
        {10, 2, 0.5f, false, 10.0f * 6 * 0.5f},
        {10, 2, 0.5f, true, 0.0f},  // filled below: the cancel-on-miss expectation
        {-8, 2, 1.0f, false, 10.0f},  // a negative duration lands once
        {-8, 2, 0.0f, true, 0.0f},    // ... also when each miss cancels (no 0 to a negative power)
        {10, 0, 1.0f, false, 10.0f},  // no period: one tick, not a division by zero
    };
    // With cancel on miss the ticks stop at the first miss. This term is all six ticks landing:
    // 0.5^6 * 6 = 0.09375.
    float cancel = std::pow(0.5f, 6.0f) * 6.0f;
    // Adds the chance of exactly i hits followed by a miss, times i. The five terms sum to
    // 0.890625, so 0.984375 ticks are expected and the damage is 9.84375.
    for (int i = 1; i <= 5; ++i) cancel += std::pow(0.5f, float(i)) * float(i) * 0.5f;
    cases[3].expected = 10.0f * cancel;
    for (const Case& c : cases) {
        m->fDuration = c.duration;
        m->fPeriod = c.period;
        m->fChance = c.chance;
        m->bCancelOnMiss = c.cancelOnMiss;
        const PowerInfoDamage d = powerInfoTotalDamage(p, strengths, blaster, nullptr, 0, false);
        EXPECT_NEAR(d.base, c.expected, 1e-4) << c.duration << " " << c.period << " " << c.cancelOnMiss;
        EXPECT_NEAR(d.enhanced, c.expected * 1.5f, 1e-4);
        // Catches infinity or NaN from a zero period or a zero chance raised to a negative power.
        EXPECT_TRUE(std::isfinite(d.base));
    }
    // The modifier still has the last row's values, one tick of 10. With strengths disallowed, the
    // enhanced figure stays at the base.
    m->bAllowStrength = 0;
    EXPECT_NEAR(powerInfoTotalDamage(p, strengths, blaster, nullptr, 0, false).enhanced, 10.0f, 1e-4);
}

// Every modifier would be worth 10 by its table, so the total shows how many were counted.
TEST_F(PowerRulesDefs, TotalDamageSkipsConditionalFailingAndNonDamage) {
    BasePower* p = kit.power(set, "Zap");
    AttribModTemplate* hidden = kit.mod(p, kDmg(0));
    // Joined, these tokens read "kMetersource>0>", a condition that earns a note, and damage that
    // depends on such a condition is left out.
    powerkit::PowerKit::need(hidden, {"kMeter", "source>", "0", ">"});
    AttribModTemplate* pvpOnly = kit.mod(p, kDmg(1));
    powerkit::PowerKit::need(pvpOnly, {"isPVPMap?"});
    AttribModTemplate* offState = kit.mod(p, kDmg(2));
    powerkit::PowerKit::need(offState, {"Temporary_Powers.Temporary_Powers.Beam_Rifle_Debuff", "target.ownPower?",
                                            "!"});
    // Damage counts in the Absolute aspect, the kit's default, but not in Current.
    kit.mod(p, kDmg(4), kModAspect_Current);
    AttribModTemplate* heal = kit.mod(p, kDmg(5));
    heal->fScale = 1.0f;  // positive: not damage
    AttribModTemplate* skill = kit.mod(p, kDmg(6));
    skill->eType = kModType_SkillMagnitude;
    kit.finish();
    // Only the off-state modifier counts: its only condition is an off state.
    EXPECT_FLOAT_EQ(powerInfoTotalDamage(p, nullptr, blaster, nullptr, 0, false).base, 10.0f);
    // On a PvP map the isPVPMap? modifier passes too: 10 + 10 = 20. Null strengths are accepted in
    // both calls.
    EXPECT_FLOAT_EQ(powerInfoTotalDamage(p, nullptr, blaster, nullptr, 0, true).base, 20.0f);
}

TEST_F(PowerRulesDefs, PseudoPetDamageAndEndlessSummons) {
    BasePower* summon = kit.power(set, "Summon_Wisps");
    AttribModTemplate* create = kit.mod(summon, kSpecialAttrib_EntCreate);
    // The summon names its villain by text, so the villain can be made further down, as long as it
    // exists before finish().
    create->pchEntityDef = "Veraviri_Wisp";
    create->fDuration = 10.0f;
    BasePower* pulse = kit.power(petSet, "Wisp_Pulse", kPowerType_Auto);
    // The pulse repeats every 2 seconds of the pet's 10 second life.
    pulse->fActivatePeriod = 2.0f;
    kit.mod(pulse, kDmg(0));
    // The wisp's second power summons another wisp: a pseudo-pet that creates itself.
    BasePower* echo = kit.power(petSet, "Wisp_Echo", kPowerType_Auto);
    AttribModTemplate* again = kit.mod(echo, kSpecialAttrib_EntCreate);
    again->pchEntityDef = "Veraviri_Wisp";
    again->fDuration = 10.0f;
    VillainDef* wisp = kit.villain("Veraviri_Wisp", "Class_Wisp");
    // The star takes in both Wisp_Pulse and Wisp_Echo, which is what makes the wisp summon itself.
    kit.villainPower(wisp, "Pets", "Wisp_Powers", "*");
    kit.finish();
    EXPECT_TRUE(villainDefHasOnlyAutoPowers(wisp));
    // floor(10 / 2) = 5 pulses of the wisp class's 4, plus the echo's wisp with its own 5
    // pulses; the echo met again inside itself adds nothing, so the walk ends.
    const PowerInfoDamage d = powerInfoTotalDamage(summon, nullptr, blaster, nullptr, 0, false);
    // Each wisp deals 5 * 4 = 20, and two are counted. The blaster's 10 would have given 100, so
    // this also proves that the pet's own class table is used.
    EXPECT_FLOAT_EQ(d.base, 40.0f);
    EXPECT_FLOAT_EQ(d.enhanced, 40.0f);
}

// A pseudo-pet is a villain whose powers are all automatic. Names that lead to no power are passed
// over and do not change the answer.
TEST_F(PowerRulesDefs, PseudoPetTest) {
    BasePower* pulse = kit.power(petSet, "Wisp_Pulse", kPowerType_Auto);
    (void)pulse;
    kit.power(petSet, "Wisp_Bolt", kPowerType_Click);
    VillainDef* named = kit.villain("Veraviri_Wisp", "Class_Wisp");
    kit.villainPower(named, "Pets", "Wisp_Powers", "Wisp_Pulse");
    // The unknown category is reported as an error, but the villain still qualifies through
    // Wisp_Pulse.
    kit.villainPower(named, "Nowhere", "Lost", "Gone");
    kit.villainPower(named, "Pets", "Wisp_Powers", "No_Such_Power");
    VillainDef* star = kit.villain("Veraviri_Sentry", "Class_Wisp");
    // The set also holds the click power Wisp_Bolt, so taking the whole set disqualifies this
    // villain.
    kit.villainPower(star, "Pets", "Wisp_Powers", "*");
    VillainDef* click = kit.villain("Veraviri_Guard", "Class_Wisp");
    kit.villainPower(click, "Pets", "Wisp_Powers", "Wisp_Bolt");
    kit.finish();
    // Must exist before the first check, which is the call that reports the missing category.
    vtrtest::ErrorCapture errors;
    EXPECT_TRUE(villainDefHasOnlyAutoPowers(named));
    EXPECT_TRUE(errors.saw("Category name not found: <Nowhere>"));
    EXPECT_FALSE(villainDefHasOnlyAutoPowers(star));
    EXPECT_FALSE(villainDefHasOnlyAutoPowers(click));
    // A null villain has no power that breaks the rule, so the answer is true; callers that need a
    // real villain must test for null themselves.
    EXPECT_TRUE(villainDefHasOnlyAutoPowers(nullptr));
}

}  // namespace

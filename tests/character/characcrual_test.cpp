// Attribute accrual and limits: the diminishing curve, the class clamps at the combat level,
// current and resistance accrual with the absorb pool, curve bases and enhancement strengths.
#include "character/characcrual.h"

#include <gtest/gtest.h>

#include <vector>

#include "character/attribtable.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// The two switches for the life of the holder.
struct Switches {
    Switches(int attrib, int boost) {
        g_attribDiminishOn = attrib;
        g_boostDiminishOn = boost;
    }
    // Sets both switches to 0 rather than to their former values, so the end of an inner holder
    // also turns off what an outer one had on.
    ~Switches() { g_attribDiminishOn = g_boostDiminishOn = 0; }
};

// Treats the record as one run of kAttribCount floats that starts at fDamageType[0]; that must
// stay its first member, with nothing but floats in the run.
CharacterAttributes filled(float v) {
    CharacterAttributes a;
    std::fill_n(&a.fDamageType[0], kAttribCount, v);
    return a;
}

// A class of one level whose lists hold the records given.
struct OneLevelClass {
    CharacterAttributes min = filled(0), maxMax = filled(1000), strengthMin = filled(0),
                        strengthMax = filled(5), resistanceMin = filled(-1), resistanceMax = filled(0.9f),
                        dimIn = filled(1), dimOut = filled(1);
    CharacterClass cls{};
    // The class points at members of this same object, so a copied or moved instance would still
    // refer to the old one. The upper limits are set directly, and the others go into lists with
    // one entry for the one level.
    OneLevelClass() {
        cls.iNumLevels = 1;
        cls.ppattrLevel[kClassLevel_AttrMaxMax] = &maxMax;
        cls.ppattrLevel[kClassLevel_StrengthMax] = &strengthMax;
        cls.ppattrLevel[kClassLevel_ResistanceMax] = &resistanceMax;
        eaPush(&cls.ppattrMin, &min);
        eaPush(&cls.ppattrStrengthMin, &strengthMin);
        eaPush(&cls.ppattrResistanceMin, &resistanceMin);
        // All three input curves share dimIn and all three output curves dimOut: with both at 1,
        // an offset of 1 diminishes to 0.5.
        for (CharacterAttributes*** list : {&cls.ppattrDiminCurIn, &cls.ppattrDiminResIn, &cls.ppattrDiminStrIn})
            eaPush(list, &dimIn);
        for (CharacterAttributes*** list : {&cls.ppattrDiminCurOut, &cls.ppattrDiminResOut, &cls.ppattrDiminStrOut})
            eaPush(list, &dimOut);
    }
    // Frees the pointer arrays alone; the records in them are members and go with the object.
    ~OneLevelClass() {
        for (CharacterAttributes*** list :
             {&cls.ppattrMin, &cls.ppattrStrengthMin, &cls.ppattrResistanceMin, &cls.ppattrDiminCurIn,
              &cls.ppattrDiminResIn, &cls.ppattrDiminStrIn, &cls.ppattrDiminCurOut,
              &cls.ppattrDiminResOut, &cls.ppattrDiminStrOut})
            eaDestroy(list);
    }
};

TEST(Accrual, TheDiminishingCurveIsOddAndOffWithItsSwitch) {
    const struct {
        int on;
        float x, in, out, result;
    } cases[] = {
        {1, 1, 1, 1, 0.5f}, {1, -1, 1, 1, -0.5f}, {1, 0, 3, 3, 0.0f}, {1, 2, 0, 1, 2.0f},
        {0, 1, 1, 1, 1.0f}, {0, -1, 1, 1, -1.0f},
    };
    // With in and out at 1 an offset of 1 is halved, and the sign carries over; with in at 0 the 2
    // comes back as it was.
    for (const auto& c : cases) {
        Switches s(c.on, 0);
        EXPECT_FLOAT_EQ(attrib_Diminish(c.x, c.in, c.out), c.result) << c.on << " " << c.x;
    }
}

TEST(Accrual, TableListsBecomeOneValuePerLevel) {
    const struct {
        std::vector<float> list;
        std::vector<float> levels;
    } cases[] = {{{5, 6}, {5, 6, 6, 6}}, {{}, {1, 1, 1, 1}}, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}}};
    // A list shorter than the levels repeats its last value, an empty one gives 1, and a longer
    // one is cut: {5, 6} over four levels becomes 5, 6, 6, 6.
    for (const auto& c : cases) {
        float* values = nullptr;
        for (float v : c.list) eafPush(&values, v);
        CharacterAttributes records[4] = {};
        attribTable_FillLevels(values, records, int(offsetof(CharacterAttributes, fToHit)), 4);
        std::vector<float> got;
        for (const CharacterAttributes& r : records) got.push_back(r.fToHit);
        EXPECT_EQ(got, c.levels);
        eaiDestroy(reinterpret_cast<int**>(&values));
    }
    attribTable_FillLevels(nullptr, nullptr, 0, 4);  // no records: nothing
    CharacterAttribTable table{};
    CharacterAttribTable* tables[] = {&table};
    CharacterAttribTable** list = nullptr;
    eaPush(&list, tables[0]);
    CharacterAttributes* levels = attribTable_ToLevelArray(3, list);
    for (int l = 0; l < 3; ++l) EXPECT_FLOAT_EQ(levels[l].fElusivityBase, 1.0f);
    // The caller owns the array; it is released with std::free, not with an earray call.
    std::free(levels);
    eaDestroy(&list);
}

TEST(Accrual, ClampsTestTheLowerBoundFirstAtTheHeldCombatLevel) {
    OneLevelClass k;
    Character c{};
    c.characterClass = &k.cls;
    c.combatLevel = 40;  // past the one level: held to it
    CharacterAttributes max = filled(0.5f);
    max.fHitPoints = 0.2f;
    max.fToHit = 2000;
    AttribAccrual accrual{nullptr, &max, nullptr, nullptr, nullptr};
    character_ClampMaxAttribs(&accrual, &c);
    // The class minimum is 0 here, so the 1 comes from a floor that maximum hit points have of
    // their own.
    EXPECT_FLOAT_EQ(max.fHitPoints, 1.0f);
    EXPECT_FLOAT_EQ(max.fToHit, 1000.0f);
    // lo 2 above hi 1: a value of 0 ends at 2.
    k.min.fRange = 2;
    k.maxMax.fRange = 1;
    max.fRange = 0;
    character_ClampMaxAttribs(&accrual, &c);
    EXPECT_FLOAT_EQ(max.fRange, 2.0f);

    CharacterAttributes strength = filled(9);
    strength.fAccuracy = -1;
    character_ClampStrength(&strength, &c);
    EXPECT_FLOAT_EQ(strength.fRechargeTime, 5.0f);
    EXPECT_FLOAT_EQ(strength.fAccuracy, 0.0f);

    c.attrMax = filled(100);
    c.attrCur = filled(150);
    c.attrCur.fHitPoints = 80;
    character_ClampCurrent(&c);
    EXPECT_FLOAT_EQ(c.attrCur.fAbsorb, 150.0f);  // not clamped
    EXPECT_FLOAT_EQ(c.attrCur.fEndurance, 100.0f);
    EXPECT_FLOAT_EQ(c.attrCur.fHitPoints, 80.0f);
    c.halfHealthCap = 1;
    character_ClampCurrent(&c);
    // halfHealthCap limits hit points to half the maximum: 100 / 2 = 50, so the 80 that passed
    // before is cut.
    EXPECT_FLOAT_EQ(c.attrCur.fHitPoints, 50.0f);
}

TEST(Accrual, DamageGoesThroughTheAbsorbPoolExceptTypesSevenAndEight) {
    OneLevelClass k;
    const struct {
        int damageType;
        float hitPoints, pool;
    } cases[] = {{0, 95, 0}, {6, 95, 0}, {7, 85, 10}, {8, 85, 10}, {9, 95, 0}};
    for (const auto& t : cases) {
        Switches off(0, 0);
        Character c{};
        c.characterClass = &k.cls;
        c.attrCur.fHitPoints = 100;
        c.attrMax.fAbsorb = 10;
        CharacterAttributes mod{}, max{}, absolute{};
        attrib_InitModBase(&mod);
        mod.fDamageType[t.damageType] = -0.15f;
        max.fHitPoints = 100;
        AttribAccrual accrual{&mod, &max, nullptr, nullptr, &absolute};
        character_AccrueCurrent(&c, &accrual);
        // -0.15 of 100 maximum hit points is 15 damage. The pool of 10 takes its share and 5 reach
        // the hit points, 100 to 95; types 7 and 8 bypass the pool, which keeps its 10, and leave
        // 85.
        EXPECT_FLOAT_EQ(c.attrCur.fHitPoints, t.hitPoints) << t.damageType;
        EXPECT_FLOAT_EQ(c.attrMax.fAbsorb, t.pool) << t.damageType;
    }
}

TEST(Accrual, EachAttributeAccruesByItsKind) {
    OneLevelClass k;
    Switches off(0, 0);
    Character c{};
    c.characterClass = &k.cls;
    c.attrCur = filled(2);
    CharacterAttributes mod = filled(3), max = filled(10), absolute = filled(0.5f);
    // Damage entries of 3 would move the hit points and the absorb pool; at zero, the pool is left
    // to the absolute changes alone.
    for (float& d : mod.fDamageType) d = 0;
    mod.fHitPoints = 0;
    AttribAccrual accrual{&mod, &max, nullptr, nullptr, &absolute};
    character_AccrueCurrent(&c, &accrual);
    // The values are copied here, so the table has to come after the accrual. Endurance ends at
    // 32.5 against a maximum of 10: accruing the current values does not clamp them, that is a
    // separate call.
    const struct {
        const char* name;
        float value, expected;
    } cases[] = {
        {"Endurance", c.attrCur.fEndurance, 2 + 10 * 3 + 0.5f},
        {"ToHit", c.attrCur.fToHit, 5},  // add
        {"Defense", c.attrCur.fDefense, 5},
        {"SpeedRunning", c.attrCur.fSpeedRunning, 6},  // multiply
        {"Regeneration", c.attrCur.fRegeneration, 6},
        {"Taunt", c.attrCur.fTaunt, 5},
        {"PerceptionRadius", c.attrCur.fPerceptionRadius, 6.5f},
        {"Meter", c.attrCur.fMeter, 5.5f},
        {"Elusivity00", c.attrCur.fElusivity[0], 6},
        {"ElusivityBase", c.attrCur.fElusivityBase, 6},
        {"Absorb", c.attrCur.fAbsorb, 2},  // not accrued
    };
    for (const auto& t : cases) EXPECT_FLOAT_EQ(t.value, t.expected) << t.name;
    // The pool (empty) took the absolute changes of the 18 damage types that reach it.
    EXPECT_FLOAT_EQ(c.attrMax.fAbsorb, 18 * 0.5f);

    // With the switch on, offsets from Rage on are diminished around their defaults.
    Switches on(1, 0);
    CharacterAttributes mod2{};
    attrib_InitModBase(&mod2);
    mod2.fToHit = 1;
    mod2.fHitPoints = 0.5f;
    AttribAccrual again{&mod2, &max, nullptr, nullptr, &absolute};
    character_AccrueCurrent(&c, &again);
    // The diminished offset is written back into mod2: 1 becomes 0.5. Hit points are not among the
    // diminished attributes and keep their value.
    EXPECT_FLOAT_EQ(mod2.fToHit, 0.5f);
    EXPECT_FLOAT_EQ(mod2.fHitPoints, 0.5f);
}

TEST(Accrual, ResistanceCombinesTwoSetsThenClamps) {
    OneLevelClass k;
    Character c{};
    c.characterClass = &k.cls;
    k.resistanceMax = filled(5);
    CharacterAttributes a = filled(0.5f), b = filled(0.5f), r{};
    a.fToHit = 1.2f;
    AttribAccrual accrual{nullptr, nullptr, nullptr, &r, nullptr};
    {
        Switches off(0, 0);
        character_AccrueResistance(&c, &accrual, &a, &b);
    }
    // Two resistances of 0.5 leave 0.5 * 0.5 = 0.25 open, which is 0.75 resisted. For fToHit the
    // same rule would give 1.1 from 1.2 and 0.5, but the 1.2 stands.
    EXPECT_FLOAT_EQ(r.fDamageType[0], 0.75f);
    EXPECT_FLOAT_EQ(r.fToHit, 1.2f);
    k.resistanceMax = filled(0.9f);
    character_AccrueResistance(&c, &accrual, &a, &b);
    EXPECT_FLOAT_EQ(r.fToHit, 0.9f);
}

TEST(Accrual, CurveBasesAndEnhancementStrengths) {
    DimReturnList list{};
    ASSERT_TRUE(ParserReadText(R"(
ReturnSet
{
	Default 1
	AttribReturnSet
	{
		Default 1
		Return 0.7 0.5 99
		Return 1.0 0.15
	}
}
)",
                               ParseDimReturnList, &list));
    EXPECT_TRUE(dimreturns_ComputeBasesOf(&list));
    DimReturn** curve = list.ppSets[0]->ppAttribReturnSets[0]->ppReturns;
    ASSERT_EQ(eaSize(&curve), 2);
    // The 99 read from the text is overwritten: each basis is the curve's value at its point. The
    // first is 0.7, the second 0.7 + (1.0 - 0.7) * 0.5 = 0.85.
    EXPECT_FLOAT_EQ(curve[0]->fBasis, 0.7f);
    EXPECT_FLOAT_EQ(curve[1]->fBasis, 0.85f);

    BasePower power{};
    const int damage = int(offsetof(CharacterAttributes, fDamageType[0]) / sizeof(float));
    power.appDimReturns[damage] = curve;
    const struct {
        int boostOn;
        float bonus, shaped;
    } cases[] = {{1, 0.9f, 0.8f}, {1, 1.2f, 0.88f}, {1, 0.7f, 0.7f}, {1, 1.0f, 0.85f},
                 {1, 0.3f, 0.3f}, {0, 1.2f, 1.2f}};
    // Past a point the curve goes on from its basis at the new slope: 0.9 gives 0.7 + 0.2 * 0.5 =
    // 0.8, and 1.2 gives 0.85 + 0.2 * 0.15 = 0.88. A bonus below 0.7 is left as it is.
    for (const auto& t : cases) {
        Switches s(0, t.boostOn);
        CharacterAttributes strength = filled(1), bonus{};
        bonus.fDamageType[0] = t.bonus;
        bonus.fDamageType[1] = t.bonus;  // no curve of its own
        // Rewrites bonus in place with the shaped value and adds that to strength. With the
        // attribute switch off it works without a character.
        power_ApplyBoostStrengths(&strength, nullptr, &power, &bonus);
        EXPECT_NEAR(bonus.fDamageType[0], t.shaped, 1e-6) << t.bonus;
        EXPECT_NEAR(strength.fDamageType[0], 1 + t.shaped, 1e-6);
        EXPECT_FLOAT_EQ(bonus.fDamageType[1], t.bonus);
    }

    // Strengths diminish around 1 with the attribute switch.
    OneLevelClass k;
    Character c{};
    c.characterClass = &k.cls;
    Switches s(1, 0);
    CharacterAttributes strength = filled(1), bonus = filled(0);
    bonus.fAccuracy = 1;
    power_ApplyBoostStrengths(&strength, &c, &power, &bonus);
    // The offset from 1 is what diminishes: 1 + 1 has an offset of 1, halved to 0.5, so 1.5.
    EXPECT_FLOAT_EQ(strength.fAccuracy, 1.5f);
    EXPECT_FLOAT_EQ(strength.fRange, 1.0f);
    // The power borrowed its curve from this list, so the list is cleared after the last use.
    StructClearFields(ParseDimReturnList, &list);
}

TEST(Accrual, EnhancementBonusesJoinTheTotalsShapedThenHeldToTheClassLimits) {
    DimReturn knee{0.5f, 0.5f, 0.5f};
    DimReturn* points[] = {&knee};
    DimReturn** curve = nullptr;
    eaPush(&curve, points[0]);
    BasePower power{};
    power.appDimReturns[0] = curve;
    OneLevelClass k;
    k.strengthMax.fDamageType[0] = 1.5f;  // at most +50 %
    Character c{};
    c.characterClass = &k.cls;
    const struct {
        int attribOn, boostOn;
        float block, total;
    } cases[] = {
        {0, 1, 0.6f, 0.1f + 0.55f},  // past the knee at half slope, added to what the totals held
        {0, 0, 0.6f, 0.1f + 0.6f},   // the curve is off with its switch
        {1, 1, 0.6f, 0.5f},          // the class limit: a strength of 1.5
        {1, 1, 0.2f, 0.3f},
    };
    // A block of 0.6 shapes to 0.5 + 0.1 * 0.5 = 0.55, and with the 0.1 already held makes 0.65.
    // The totals are offsets from 1, so strengthMax 1.5 allows 0.5; the first case shows that this
    // limit needs the attribute switch.
    for (const auto& t : cases) {
        Switches s(t.attribOn, t.boostOn);
        CharacterAttributes totals{}, block{};
        totals.fDamageType[0] = 0.1f;
        block.fDamageType[0] = t.block;
        block.fDamageType[1] = 0.25f;  // no curve: added as it is
        boost_ApplyDiminishing(&totals, &block, &c, &power);
        EXPECT_NEAR(totals.fDamageType[0], t.total, 1e-6) << t.block << " " << t.attribOn << t.boostOn;
        EXPECT_NEAR(totals.fDamageType[1], 0.25f, 1e-6);
        EXPECT_FLOAT_EQ(block.fDamageType[0], t.block);  // the block is read, not changed
    }
    eaDestroy(&curve);
}

}  // namespace

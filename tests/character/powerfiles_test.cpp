// The definition files read through their tables: invented attribute names and origins feed the
// defines, which the power files then read their words through; each file's records survive
// their binary cache unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "character/attribnames.h"
#include "character/charattribs.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "support/testutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::dataFile;

// The record read back from its binary image, compared field by field with the original.
template <class Record>
void expectBinRoundTrip(const ParseTableRow* table, const Record* rec) {
    // Writes the record to a buffer, reads it back through the same table and compares the two.
    // The table drives all four steps, so a field that has no row in it is not checked.
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int written = 0;
    ASSERT_TRUE(ParserWriteBinaryTable(out, table, rec, &written, 0, 0));
    // The bytes and their size are taken from the written buffer while it is still open, so the
    // close has to come after this line.
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    SimpleBufClose(out);
    Record back{};
    // Gives the empty record the table's initial values before the reader fills it.
    StructInitFields(sizeof back, &back, table);
    int read = 0;
    EXPECT_TRUE(ParserReadBinaryTable(in, table, &back, &read));
    SimpleBufClose(in);
    // The reader must use up exactly what the writer produced. A mismatch shows a row whose two
    // sides disagree on size even when the fields happen to compare equal.
    EXPECT_EQ(read, written);
    EXPECT_EQ(StructCompare(table, rec, &back), 0);
    // The checks above do not end the function, so the record read back is freed even when one of
    // them fails.
    StructClearFields(table, &back);
}

// Attribute names, origins and the defines built from them, then the three power files.
class PowerFiles : public ::testing::Test {
protected:
    // Runs once for the whole suite. The defines come first because the power files' words are
    // looked up in them while parsing. Three tables then fill one dictionary, each adding its own
    // list, and a single report from any of them fails the suite.
    static void SetUpTestSuite() {
        chartest::buildDataDefines();
        // The dictionary is static, so it is emptied before the parsers add to it.
        s_dict = PowerDictionary{};
        chartest::Reports reports;
        EXPECT_TRUE(ParserReadText(dataFile("powers/vtrtest.categories").c_str(),
                                   ParsePowerCategoryList, &s_dict));
        EXPECT_TRUE(ParserReadText(dataFile("powers/vtrtest.powersets").c_str(),
                                   ParseBasePowerSetList, &s_dict));
        EXPECT_TRUE(ParserReadText(dataFile("powers/vtrtest.powers").c_str(), ParseBasePowerList,
                                   &s_dict));
        EXPECT_EQ(reports.texts(), std::vector<std::string>{});
    }
    static void TearDownTestSuite() {
        // Frees the records the parsers allocated; the static dictionary's own destructor would
        // not know about them.
        StructClearFields(ParsePowerDictionary, &s_dict);
        chartest::destroyDataDefines();
    }

    // Compares with exact case on purpose: the data also holds "arcane_blast.flame.SCORCH", and
    // ignoring case would make the two records impossible to tell apart. A name that is not found
    // records a failure and gives null.
    static const BasePower* power(const char* fullName) {
        for (BasePower* p : std::span(s_dict.ppPowers, size_t(eaSize(&s_dict.ppPowers)))) {
            if (std::strcmp(p->pchFullName, fullName) == 0) return p;
        }
        ADD_FAILURE() << fullName;
        return nullptr;
    }
    // The same exact-case search over the sets.
    static const BasePowerSet* set(const char* fullName) {
        for (BasePowerSet* s : std::span(s_dict.ppPowerSets, size_t(eaSize(&s_dict.ppPowerSets)))) {
            if (std::strcmp(s->pchFullName, fullName) == 0) return s;
        }
        ADD_FAILURE() << fullName;
        return nullptr;
    }
    // Copies the counted list into a vector, so that one comparison checks length, order and
    // values and a failure prints both lists.
    static std::vector<int> ints(int* const list) {
        return std::vector<int>(list, list + eaSize(&list));
    }
    // Turns the pointers into strings, so that lists are compared by their text and not by
    // address.
    static std::vector<std::string> strings(const char* const* list) {
        std::vector<std::string> out;
        for (int i = 0; i < eaSize(&list); ++i) out.emplace_back(list[i]);
        return out;
    }

    // Shared by all tests in the suite, which read it and leave it unchanged.
    static PowerDictionary s_dict;
};

PowerDictionary PowerFiles::s_dict;

// Checks the defines the power files depend on. Attribute names stand for byte offsets into a
// block of floats: Heal is damage entry 3, so kHeal is 3 x 4 = 12. Boost numbers start with the
// origins: five of them take 0 to 4, so kDamage_Boost is 5.
TEST_F(PowerFiles, NamesAndOriginsFeedTheDefines) {
    EXPECT_EQ(eaSize(&g_AttribNames.ppDamage), 4);
    EXPECT_STREQ(g_AttribNames.ppDamage[3]->pchName, "Heal");
    EXPECT_STREQ(g_AttribNames.ppDamage[3]->pchIconName, "icon_heal.tga");
    EXPECT_EQ(eaSize(&g_CharacterOrigins.ppOrigins), 5);
    EXPECT_STREQ(g_CharacterOrigins.ppOrigins[0]->pchDisplayHelp, "ORG_Vorali_Help");
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Scorch", "DamageType00"}, {"kScorch", "0"}, {"kRend", "4"}, {"kHitPoints", "80"},
        {"kHeal", "12"},            {"kVorali_Boost", "0"}, {"kDamage_Boost", "5"},
        {"kRange_Boost", "6"},      {"kAccuracy", "336"},   {"kIdea", "92"},
        {"kInsight", "92"},         {"kRaid_Defender_Mode", "1"},
    };
    // The defines map text to text, so numbers are compared as strings here. Both kIdea and
    // kInsight give the same offset.
    for (const Case& c : cases) EXPECT_STREQ(defineContextLookup(g_PowerDefines, c.name), c.value);
}

TEST_F(PowerFiles, AttributeBlocksFillTheFieldOfEitherKeyword) {
    // Idea and Insight are two keywords for one field, so both texts must give the same block.
    for (const char* text : {"{\nIdea 5\n}\n", "{\nInsight 5\n}\n"}) {
        CharacterAttributes a{};
        ASSERT_TRUE(ParserReadText(text, ParseCharacterAttributes, &a)) << text;
        CharacterAttributes expected{};
        expected.fInsight = 5;
        // Comparing the whole memory also shows that no other field was touched; both blocks start
        // zeroed, which makes that valid.
        EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0) << text;
    }
    CharacterAttributes a;
    // Fills the block with a pattern first, so that a field the text leaves out reads as 0 only if
    // the initialisation really set it.
    std::memset(&a, 0x77, sizeof a);
    StructInitFields(sizeof a, &a, ParseCharacterAttributes);
    ASSERT_TRUE(ParserReadText("{\nRunSpeed 2\nStun 3\nEvade 4\n}\n", ParseCharacterAttributes, &a));
    // Keywords and fields do not share names: RunSpeed fills fSpeedRunning, Stun fills fStunned
    // and Evade fills fNullBool.
    EXPECT_EQ(a.fSpeedRunning, 2.0f);
    EXPECT_EQ(a.fStunned, 3.0f);
    EXPECT_EQ(a.fNullBool, 4.0f);
    EXPECT_EQ(a.fTaunt, 0.0f);  // not the default modifier record
}

TEST_F(PowerFiles, CategoriesAndSets) {
    // The first category is indexed next, so a wrong count stops the test here.
    ASSERT_EQ(eaSize(&s_dict.ppPowerCategories), 6);
    const PowerCategory* blast = s_dict.ppPowerCategories[0];
    EXPECT_STREQ(blast->pchName, "Arcane_Blast");
    EXPECT_STREQ(blast->pchDisplayShortHelp, "PC_Arcane_Blast_Short");
    // Parsing stores the names of the sets as text; the pointer list beside them is still empty at
    // this stage.
    EXPECT_EQ(strings(blast->ppPowerSetNames),
              (std::vector<std::string>{"Arcane_Blast.Flame", "Arcane_Blast.Frost"}));
    EXPECT_EQ(eaSize(&blast->ppPowerSets), 0);  // linking fills it

    const BasePowerSet* flame = set("Arcane_Blast.Flame");
    EXPECT_STREQ(flame->pchName, "Flame");
    EXPECT_STREQ(flame->pchIconName, "flame_set.tga");
    EXPECT_EQ(strings(flame->ppchSetBuyRequires), std::vector<std::string>{"@level 1 >="});
    EXPECT_EQ(flame->eShowInInventory, kShowPowerSetting_Always);
    EXPECT_EQ(flame->bShowInManage, 0);
    EXPECT_EQ(flame->bShowInInfo, 1);
    EXPECT_EQ(flame->iSpecializeAt, 10);
    EXPECT_EQ(strings(flame->ppPowerNames),
              (std::vector<std::string>{"Arcane_Blast.Flame.Scorch", "Arcane_Blast.Flame.Sear",
                                        "Arcane_Blast.Flame.Veraviri"}));
    EXPECT_EQ(ints(flame->piAvailable), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(ints(flame->piAIMaxLevel), (std::vector<int>{0, 20}));
    // Negative numbers are valid entries in this list, so -1 must come through as it is.
    EXPECT_EQ(ints(flame->piAIMinRankCon), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(flame->iForceLevelBought, 3);
    EXPECT_EQ(set("Arcane_Blast.Frost")->iForceLevelBought, -1);
    EXPECT_EQ(set("Pool.Leaping")->bIsShared, 1);
    EXPECT_EQ(set("Inherent.Inherent")->bIsShared, 0);
    // ShowInInventory true is Default.
    EXPECT_EQ(set("Inherent.Inherent")->eShowInInventory, kShowPowerSetting_Default);
    EXPECT_EQ(set("Boosts.Quenti_Set")->eShowInInventory, kShowPowerSetting_Never);
}

TEST_F(PowerFiles, APowerWithEveryKindOfField) {
    ASSERT_EQ(eaSize(&s_dict.ppPowers), 15);
    const BasePower* p = power("Arcane_Blast.Flame.Scorch");
    EXPECT_STREQ(p->pchName, "Scorch");
    EXPECT_STREQ(p->pchDisplayHelp, "P_Scorch_Help");  // DisplayCasterHelp
    EXPECT_EQ(p->eType, kPowerType_Click);
    // The two attack types are the values kScorch and kRend have in the defines, 0 and 4, so 0 is
    // a real entry here and not a gap.
    EXPECT_EQ(ints(p->pAttackTypes), (std::vector<int>{0, 4}));
    EXPECT_FLOAT_EQ(p->fAccuracy, 1.2f);
    EXPECT_EQ(p->eDeathCastableSetting, kCastableAfterDeath_DeadOrAlive);
    EXPECT_EQ(p->eEffectArea, kEffectArea_Cone);
    EXPECT_EQ(p->fArc, 90.0f);  // degrees until loading converts it
    EXPECT_EQ(p->vecBoxOffset[2], 3.0f);
    EXPECT_EQ(p->fInsightCost, 3.0f);  // InsightCost is the IdeaCost
    EXPECT_EQ(p->eTargetType, kTargetType_Villain);  // kEnemy
    EXPECT_EQ(p->eTargetTypeSecondary, kTargetType_None);
    EXPECT_EQ(ints(p->pAutoHit), std::vector<int>{kTargetType_None});
    EXPECT_EQ(ints(p->pAffected), (std::vector<int>{kTargetType_Foe, kTargetType_NPC}));
    // These are the numbers the defines give kVorali_Boost, kDamage_Boost and kAccuracy: 0, 5 and
    // 336.
    EXPECT_EQ(ints(p->pBoostsAllowed), (std::vector<int>{0, 5, 336}));
    EXPECT_EQ(ints(p->pGroupMembership), std::vector<int>{0});
    EXPECT_EQ(ints(p->pModesDisallowed), std::vector<int>{2});
    EXPECT_EQ(ints(p->pStrengthsDisallowed), (std::vector<int>{348, kAttribOffsetAbsorb}));
    EXPECT_EQ(p->bShowBuffIcon, 0);
    // Such a flag has a third state besides 0 and 1, which keeps "not given" apart from an
    // explicit false like the one on the line above.
    EXPECT_EQ(p->bTargetNearGround, kBoolNotGiven);
    EXPECT_EQ(p->eShowInInventory, kShowPowerSetting_Default);
    // The four colour bytes are widened to int so that a failure prints numbers and not
    // characters.
    EXPECT_EQ(std::vector<int>(p->rgbaHighlightRing, p->rgbaHighlightRing + 4),
              (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(p->fPositionYaw, 180.0f);

    // Variables: a line with only an index and a name leaves Min and Max at 0.
    ASSERT_EQ(eaSize(&p->ppVars), 2);
    EXPECT_STREQ(p->ppVars[0]->pchName, "Heat");
    EXPECT_EQ(p->ppVars[0]->fMax, 10.0f);
    EXPECT_EQ(p->ppVars[1]->iIndex, 1);
    EXPECT_EQ(p->ppVars[1]->fMin, 0.0f);
    EXPECT_EQ(p->ppVars[1]->fMax, 0.0f);
    EXPECT_EQ(basePower_GetVarIndex(p, "CHILL"), 1);

    // The effects block at the power's level, through first and second keywords. File names are
    // kept as the parser folds them.
    EXPECT_STREQ(p->fx.pchSourceFile, "FX/SCORCH/SCORCH.FX");
    EXPECT_EQ(ints(p->fx.piAttackBits), (std::vector<int>{3, 17}));  // cast_anim
    // Both keywords add to the same list in the order of the file, so 40 comes before 9.
    EXPECT_EQ(ints(p->fx.piModeBits), (std::vector<int>{40, 9}));    // SeqBits, then ModeBits
    EXPECT_EQ(p->fx.iFramesBeforeHit, 12);                          // TimeBeforePunchHits
    EXPECT_EQ(p->fx.iAttackFrames, 30);
    EXPECT_EQ(p->fx.iInitialFramesBeforeHit, -1);
    EXPECT_STREQ(p->fx.pchHitFX, "FX/SCORCH/HIT.FX");
    // Each numbered keyword fills its own slot. Slot 1 stays null although slot 2 is filled, so
    // code that walks the slots must not stop at the first null.
    EXPECT_STREQ(p->fx.apchContinuingFX[0], "FX/SCORCH/BURN.FX");
    EXPECT_EQ(p->fx.apchContinuingFX[1], nullptr);
    EXPECT_STREQ(p->fx.apchContinuingFX[2], "FX/SCORCH/SMOKE.FX");
    EXPECT_EQ(p->fx.rgbaPrimaryTint[1], 100);
    EXPECT_EQ(p->fx.rgbaPrimaryTint[3], 255);  // set from the file
    // No alpha is filled in by the parser: the secondary tint keeps 0 where the primary got 255.
    EXPECT_EQ(p->fx.rgbaSecondaryTint[3], 0);

    // An effect theme ends at End and has the block's rows of its own.
    ASSERT_EQ(eaSize(&p->ppCustomFX), 1);
    const PowerCustomFX* ember = p->ppCustomFX[0];
    EXPECT_STREQ(ember->pchToken, "Ember");
    EXPECT_EQ(strings(ember->ppchAltThemes), (std::vector<std::string>{"Cinder", "Ash"}));
    EXPECT_STREQ(ember->pchCategory, "Fire");
    EXPECT_STREQ(ember->fx.pchAttackFX, "FX/EMBER/ATTACK.FX");
    EXPECT_EQ(ints(ember->fx.piHitBits), std::vector<int>{17});
    EXPECT_EQ(ember->fx.iFramesBeforeHit, 8);
    // A theme takes nothing from the power's own block: that one has 30 attack frames, while the
    // theme, without a value of its own, keeps -1.
    EXPECT_EQ(ember->fx.iAttackFrames, -1);
}

TEST_F(PowerFiles, ModifiersTheirDefaultsAndSuppression) {
    const BasePower* p = power("Arcane_Blast.Flame.Scorch");
    // Templates keep the order of the file, so Burn is entry 0; Sap is fetched by name further
    // down.
    ASSERT_EQ(eaSize(&p->ppTemplates), 2);
    const AttribModTemplate* burn = p->ppTemplates[0];
    EXPECT_STREQ(burn->pchName, "Burn");
    // Offset 0 is the first damage type, the value of kScorch, and does not mean that the
    // attribute is missing.
    EXPECT_EQ(burn->offAttrib, 0);
    EXPECT_EQ(burn->offAspect, kModAspect_Current);
    EXPECT_EQ(burn->eTarget, kModTarget_Affected);  // left out
    EXPECT_EQ(burn->eType, kModType_Magnitude);
    EXPECT_EQ(burn->eStack, kStackType_Replace);
    EXPECT_EQ(burn->iStackLimit, 2);
    // Stack key 0 is a valid key, the first one. Having no key is -1, as Sap shows below, so
    // testing for zero would confuse the two.
    EXPECT_EQ(burn->iStackKey, 0);  // kFlame_Key
    EXPECT_EQ(burn->fDuration, 999999.0f);
    EXPECT_EQ(burn->fMagnitude, -1.0f);
    EXPECT_EQ(ints(burn->piCancelEvents), (std::vector<int>{kPowerEvent_Activate,
                                                            kPowerEvent_Stunned}));
    // One resistance flag is given and the others are not; kBoolNotGiven lets later code tell this
    // apart from a false in the file.
    EXPECT_EQ(burn->bUseMagnitudeResistance, 1);
    EXPECT_EQ(burn->bUseDurationResistance, kBoolNotGiven);
    EXPECT_EQ(burn->bUseDurationCombatMods, kBoolNotGiven);
    EXPECT_STREQ(burn->pchPriorityListPassive, "Wander");  // PriorityList
    EXPECT_STREQ(burn->pchReward, "Pool.Leaping.Bound");   // Power
    EXPECT_EQ(burn->fRadiusInner, -1.0f);
    // Suppression entries are records of their own and keep their order. The second one has
    // bAlways at 0 although the first sets it, so nothing carries over between them.
    ASSERT_EQ(eaSize(&burn->ppSuppress), 2);
    EXPECT_EQ(burn->ppSuppress[0]->idxEvent, kPowerEvent_Hit);
    EXPECT_EQ(burn->ppSuppress[0]->iSeconds, 2);
    EXPECT_EQ(burn->ppSuppress[0]->bAlways, 1);
    EXPECT_EQ(burn->ppSuppress[1]->idxEvent, kPowerEvent_Attacked);
    EXPECT_EQ(burn->ppSuppress[1]->bAlways, 0);

    const AttribModTemplate* sap = basePower_GetAttribMod(p, "sap");
    // The lines below read through the pointer, so a failed lookup ends the test here.
    ASSERT_NE(sap, nullptr);
    // Offset 80 is the value kHitPoints has in the defines.
    EXPECT_EQ(sap->offAttrib, 80);
    EXPECT_EQ(sap->offAspect, kModAspect_Maximum);
    EXPECT_EQ(sap->eTarget, kModTarget_Caster);
    EXPECT_EQ(sap->eType, kModType_Duration);
    EXPECT_EQ(sap->eApplicationType, kModApplicationType_OnActivate);
    EXPECT_EQ(sap->eStack, kStackType_Stack);
    EXPECT_EQ(sap->iStackLimit, 5);
    EXPECT_EQ(sap->iStackKey, -1);
    EXPECT_EQ(sap->fDuration, 999999.0f);  // kUntilKilled
    // Define names work in number fields too: kHeal gives its offset, 12, as a plain magnitude.
    EXPECT_EQ(sap->fMagnitude, 12.0f);     // kHeal
    EXPECT_EQ(strings(sap->ppchApplicationRequires), std::vector<std::string>{"@ToHit 0.5 >"});

    const AttribModTemplate* sprite = power("Arcane_Blast.Flame.Veraviri")->ppTemplates[0];
    EXPECT_EQ(sprite->offAttrib, kSpecialAttrib_EntCreate);
    EXPECT_STREQ(sprite->pchEntityDef, "Roreduzaro_Sprite");
    // A modifier without a name has null here and not an empty string, so a search by name has to
    // allow for it.
    EXPECT_EQ(sprite->pchName, nullptr);
}

// Goes through fields that have a second keyword, an initial value or a less common type, each on
// the power that carries it.
TEST_F(PowerFiles, SecondKeywordsDefaultsAndBoosts) {
    const BasePower* sear = power("Arcane_Blast.Flame.Sear");
    EXPECT_EQ(sear->fArc, 0.0f);
    EXPECT_EQ(sear->vecBoxSize[1], 20.0f);
    EXPECT_STREQ(sear->pchDisplayShortHelp, "P_Sear_Short");
    EXPECT_EQ(sear->eTargetTypeSecondary, kTargetType_Location);
    EXPECT_EQ(sear->fInsightCost, 7.0f);
    EXPECT_EQ(sear->iNumAllowed, 1);
    EXPECT_EQ(sear->iMaxBoosts, 6);
    // This power has no frame count of its own and holds -1, which keeps it apart from a hit at
    // frame 0.
    EXPECT_EQ(sear->fx.iFramesBeforeHit, -1);

    EXPECT_EQ(power("Arcane_Blast.Flame.Veraviri")->eToggleDroppable, kToggleDroppable_Last);
    EXPECT_EQ(power("Arcane_Blast.Flame.Veraviri")->fActivatePeriod, 4.0f);
    EXPECT_EQ(power("Arcane_Blast.Frost.Rime")->bBoostIgnoreEffectiveness, 1);  // DoesNotExpire
    EXPECT_EQ(power("Arcane_Blast.Frost.Rime")->bIgnoreStrength, 1);            // IgnoreStr
    EXPECT_EQ(power("Inherent.Inherent.Sprint")->bAutoIssue, 1);
    EXPECT_EQ(power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack")->iNumAllowed, 3);
    EXPECT_EQ(power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack")->bDestroyOnLimit, 0);
    EXPECT_EQ(power("Inspirations.Tier1.Cala_Luck")->eType, kPowerType_Inspiration);

    const BasePower* acc = power("Boosts.Quenti_Set.Quenti_Acc");
    EXPECT_EQ(acc->iBoostInventionLicenseLevel, 20);
    EXPECT_EQ(acc->iMinSlotLevel, 0);
    EXPECT_EQ(acc->iMaxSlotLevel, 49);
    EXPECT_EQ(acc->iMaxBoostLevel, 40);
    EXPECT_EQ(acc->bBoostTradeable, 1);
    // The two enhancements of this set differ in their flags, so the checks cover both a set and a
    // cleared bBoostTradeable.
    const BasePower* dmg = power("Boosts.Quenti_Set.Quenti_Dmg");
    EXPECT_EQ(dmg->bBoostTradeable, 0);
    EXPECT_EQ(dmg->bBoostCombinable, 0);
    EXPECT_EQ(dmg->bBoostBoostable, 1);
    EXPECT_EQ(power("Pool.Leaping.Bound")->eShowInInventory, kShowPowerSetting_IfOwned);
    EXPECT_FLOAT_EQ(power("Pool.Leaping.Bound")->fPreferenceMultiplier, 0.5f);
    EXPECT_EQ(power("Pool.Leaping.Bound")->bFaceTarget, 0);
    EXPECT_EQ(power("Pool.Leaping.Combat_Jumping")->bAbusiveBuff, 0);

    // The case-only duplicate is a record of its own with the same id.
    EXPECT_EQ(basePower_CRC(power("arcane_blast.flame.SCORCH")),
              basePower_CRC(power("Arcane_Blast.Flame.Scorch")));
}

TEST_F(PowerFiles, EveryFileSurvivesItsBinaryForm) {
    // The dictionary's table covers all three lists at once; the attribute names and origins are
    // the globals from which the defines were built.
    expectBinRoundTrip(ParsePowerDictionary, &s_dict);
    expectBinRoundTrip(ParseAttribNames, &g_AttribNames);
    expectBinRoundTrip(ParseCharacterOrigins, &g_CharacterOrigins);

    // The three caches, each its file's one list, with the header and layout checksum.
    vtrtest::TempDir dir;
    for (const auto& [name, table] :
         {std::pair{"powercats.bin", ParsePowerCategoryList},
          std::pair{"powersets.bin", ParseBasePowerSetList}, std::pair{"powers.bin", ParseBasePowerList}}) {
        std::string path = "/" + dir.file(name);
        // The whole dictionary is passed each time, but the table picks out one list, so each file
        // holds its own part.
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &s_dict, nullptr, 0));
        // Opens the file by the checksum of the table it is to be read with; null would mean that
        // the header or layout was not accepted.
        SimpleBuf* checked = SerializeReadOpen(path.c_str(), ParserTableChecksum(nullptr, table), false);
        ASSERT_NE(checked, nullptr) << name;
        PowerDictionary back{};
        EXPECT_TRUE(ParserReadBinaryFile(nullptr, checked, path.c_str(), table, &back, nullptr));
        // The record read back holds one list, so the comparison uses the same table; the
        // dictionary's other lists would otherwise count as differences.
        EXPECT_EQ(StructCompare(table, &s_dict, &back), 0) << name;
        StructClearFields(table, &back);
    }
    // The schema checksum covers the row order: the three lists differ from one another.
    EXPECT_NE(ParserTableChecksum(nullptr, ParseBasePowerList),
              ParserTableChecksum(nullptr, ParseBasePowerSetList));
}

}  // namespace

// Completing power definitions: linking with and without copies, finishing a power (NumAllowed,
// activation periods, attack timing, hit frames, until-shut-off modifiers, vars, enhancement
// order, angles), the category rules and the back pointers, over invented definition text.
#include "character/powerload.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "character/charlinks.h"
#include "character/powerdict.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "textparser/crc32c.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::Reports;

constexpr char kCategories[] = R"(
PowerCategory Arcane
{
	PowerSets Arcane.Flame Arcane.Frost
}
PowerCategory Inherent
{
	PowerSets Inherent.Inherent
}
PowerCategory Temporary_Powers
{
	PowerSets Temporary_Powers.Temporary_Powers
}
)";

// Two entries are irregular on purpose. Flame lists Nimbo, which no text defines, and Frost lists
// Scorch, which belongs to Flame; the linking test depends on both.
constexpr char kSets[] = R"(
PowerSet Arcane.Flame
{
	Name Flame
	Powers Arcane.Flame.Scorch Arcane.Flame.Nimbo
}
PowerSet Arcane.Frost
{
	Name Frost
	Powers Arcane.Frost.Rime Arcane.Flame.Scorch
}
PowerSet Inherent.Inherent
{
	Name Inherent
	Powers Inherent.Inherent.Rest
}
PowerSet Temporary_Powers.Temporary_Powers
{
	Name Temporary_Powers
	Powers Temporary_Powers.Temporary_Powers.Ruzo_Jetpack Temporary_Powers.Temporary_Powers.Vell_Charm
}
)";

// Frames count 30 to the second. Scorch is the power that passes the timing check, while the
// others each carry settings that finishing or the category rules must change or report, so an
// edit here shifts the expected reports below.
constexpr char kPowers[] = R"(
Power Arcane.Flame.Scorch
{
	Name Scorch
	Type kClick
	Arc 90
	TimeToActivate 1.5
	InterruptTime 0.5
	AttackFrames 30
	BoostsAllowed 3 9 5
	AttribMod
	{
		Attrib kHitPoints
		Duration 3
	}
}
Power Arcane.Frost.Rime
{
	Name Rime
	Type kClick
	TimeToActivate 1.5
	InterruptTime 0.5
	AttackFrames 33
	NumAllowed 3
	ActivatePeriod 4
	AttribMod
	{
		Attrib kHitPoints
		Duration kUntilShutOff
		ApplicationType kOnTick
	}
}
Power Inherent.Inherent.Rest
{
	Name Rest
	Type kToggle
	TimeToActivate 1
	AttackFrames 30
	IgnoreAttackTimeErrors Veraviri
	FramesBeforeHit 12
}
Power Temporary_Powers.Temporary_Powers.Ruzo_Jetpack
{
	Name Ruzo_Jetpack
	Type kClick
	NumAllowed 3
	MaxBoosts 6
	BoostsAllowed 4
}
Power Temporary_Powers.Temporary_Powers.Vell_Charm
{
	Name Vell_Charm
	Type kGlobalBoost
	NumAllowed 3
	AutoIssue true
	BoostsAllowed 4
}
)";

// Reads the three texts into one dictionary and indexes it, but neither links nor finishes
// anything. Each test runs just the steps it is about, on definitions still as written.
class PowerCompletion : public ::testing::Test {
protected:
    // The defines exist before the first SetUp parses a text and until the last TearDown has
    // cleared the dictionary.
    static void SetUpTestSuite() { chartest::buildDataDefines(); }
    static void TearDownTestSuite() { chartest::destroyDataDefines(); }

    void SetUp() override {
        ASSERT_TRUE(ParserReadText(kCategories, ParsePowerCategoryList, &dict));
        ASSERT_TRUE(ParserReadText(kSets, ParseBasePowerSetList, &dict));
        ASSERT_TRUE(ParserReadText(kPowers, ParseBasePowerList, &dict));
        ASSERT_TRUE(powerdict_BuildIndexes(&dict, false));
    }
    void TearDown() override {
        // The indexes go first, while the records they were built over still exist.
        powerdict_FreeIndexes(&dict);
        StructClearFields(ParsePowerDictionary, &dict);
    }
    // Walks the list itself and compares with case, so it also finds copies that linking has
    // added. An unknown name records a failure but does not stop the test, and the null it returns
    // would then be dereferenced by most callers.
    BasePower* power(const char* fullName) {
        for (int i = 0; i < eaSize(&dict.ppPowers); ++i) {
            if (std::string(dict.ppPowers[i]->pchFullName) == fullName) return dict.ppPowers[i];
        }
        ADD_FAILURE() << fullName;
        return nullptr;
    }
    // Reads the resolved member list, which is empty until powers_Link has filled it. An unknown
    // set gives the same empty result as a set without members.
    std::vector<std::string> members(const char* setFullName) {
        std::vector<std::string> names;
        for (int i = 0; i < eaSize(&dict.ppPowerSets); ++i) {
            const BasePowerSet* set = dict.ppPowerSets[i];
            if (std::string(set->pchFullName) != setFullName) continue;
            for (int p = 0; p < eaSize(&set->ppPowers); ++p) names.push_back(set->ppPowers[p]->pchFullName);
        }
        return names;
    }

    PowerDictionary dict{};
};

TEST_F(PowerCompletion, ASetListingAnotherSetsPowerGetsACopyFromTextAndAReportFromCaches) {
    Reports reports;
    // With true, a listed power of another set is copied under the listing set's name:
    // Arcane.Flame.Scorch in Frost becomes Arcane.Frost.Scorch, and pchSourceName keeps where it
    // came from.
    powers_Link(&dict, true);
    EXPECT_EQ(members("Arcane.Frost"),
              (std::vector<std::string>{"Arcane.Frost.Rime", "Arcane.Frost.Scorch"}));
    const BasePower* copy = power("Arcane.Frost.Scorch");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->pchSourceName, "Arcane.Flame.Scorch");
    EXPECT_EQ(copy->crcFullName, power("Arcane.Flame.Scorch")->crcFullName);  // kept as listed
    EXPECT_FLOAT_EQ(copy->fTimeToActivate, 1.5f);
    EXPECT_STREQ(power("Arcane.Flame.Scorch")->pchSourceName, "Arcane.Flame.Scorch");
    // The missing power of Flame is reported and left out.
    EXPECT_EQ(members("Arcane.Flame"), std::vector<std::string>{"Arcane.Flame.Scorch"});
    EXPECT_TRUE(reports.saw("Powerset Arcane.Flame contains reference to nonexistent power "
                            "Arcane.Flame.Nimbo! This breaks the available levels of powers!"));
    // The copy's name is looked up before the copy is made, so this report belongs to a successful
    // first link.
    EXPECT_TRUE(reports.saw("Power full name not found: <Arcane.Frost.Scorch>\n"));

    // Linking again finds the copy; a cache without it reports and leaves the entry out.
    const int powers = eaSize(&dict.ppPowers);
    powers_Link(&dict, true);
    EXPECT_EQ(eaSize(&dict.ppPowers), powers);
    // Linking appended the copy at the end, so popping the last record removes exactly that one.
    // Once out of the list it is no longer cleared with the dictionary and has to be destroyed
    // here.
    StructDestroy(ParseBasePower, eaPop(&dict.ppPowers));
    reports.clear();
    // With false nothing is copied, so the entry for Scorch can only be satisfied by a record that
    // is already there.
    powers_Link(&dict, false);
    EXPECT_EQ(members("Arcane.Frost"), std::vector<std::string>{"Arcane.Frost.Rime"});
    EXPECT_TRUE(reports.saw("Powerset Arcane.Frost is missing power Arcane.Frost.Scorch (duplicate "
                            "of Arcane.Flame.Scorch). Rebuild your bins"));
}

TEST_F(PowerCompletion, FinishingRepairsWhatTheFilesGotWrongAndReportsIt) {
    Reports reports;
    // Finishing works on one power at a time and needs no linking: no set or category is resolved
    // at this point.
    for (int i = 0; i < eaSize(&dict.ppPowers); ++i) basePower_Finish(dict.ppPowers[i]);

    BasePower* scorch = power("Arcane.Flame.Scorch");
    // The text gives degrees and finishing turns them into radians, 90 into pi/2. The conversion
    // is done in place, so finishing the same record a second time would convert it again.
    EXPECT_FLOAT_EQ(scorch->fArc, 1.5707964f);
    // The text lists 3 9 5; finishing sorts the enhancement types in descending order.
    EXPECT_EQ((std::vector<int>(scorch->pBoostsAllowed, scorch->pBoostsAllowed + 3)),
              (std::vector<int>{9, 5, 3}));
    // Neither frame value is in the text: the hit frame falls back to 15 and the initial one takes
    // over the hit frame.
    EXPECT_EQ(scorch->fx.iFramesBeforeHit, 15);
    EXPECT_EQ(scorch->fx.iInitialFramesBeforeHit, 15);
    // Without a delayed hit the projectile speed becomes FLT_MAX, which amounts to arriving at
    // once.
    EXPECT_EQ(scorch->fx.fProjectileSpeed, FLT_MAX);
    EXPECT_EQ(scorch->bTargetNearGround, 0);
    EXPECT_NE(scorch->crcFullName, 0);

    const BasePower* rime = power("Arcane.Frost.Rime");
    EXPECT_EQ(rime->iNumAllowed, 1);
    // The text says 4. With nothing but an until-shut-off modifier a repeat has no use, so the
    // period is raised to 99999.
    EXPECT_FLOAT_EQ(rime->fActivatePeriod, 99999.0f);
    EXPECT_EQ(rime->ppTemplates[0]->eApplicationType, kModApplicationType_OnActivate);
    // All three powers ask for NumAllowed 3. The temporary power keeps it, Rime falls to 1 for its
    // category, and the charm falls to 1 for its type although it shares the jetpack's category.
    EXPECT_EQ(power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack")->iNumAllowed, 3);
    EXPECT_EQ(power("Temporary_Powers.Temporary_Powers.Vell_Charm")->iNumAllowed, 1);
    // Here the hit frame is given as 12, and the missing initial one follows it instead of the
    // default 15.
    EXPECT_EQ(power("Inherent.Inherent.Rest")->fx.iInitialFramesBeforeHit, 12);

    const std::vector<std::string> expected = {
        // Scorch: 1.5 - 0.5 against 30 frames passes; it has one timed modifier and period 0.
        // Rime: 33 frames, NumAllowed, the modifier's application type, the short period, the
        // until-shut-off modifier in a click power.
        "(Arcane.Frost.Rime)\n  TimeToActivate (1.00s) != FramesAttack (1.10s)",
        "Power (Arcane.Frost.Rime) has NumAllowed 3, but isn't allowed to have more than one.",
        "kUntilShutOff AttribMod not set to ApplicationType OnActivate in power (Arcane.Frost.Rime).",
        "ActivatePeriod too short for power (Arcane.Frost.Rime) which only has kUntilShutOff",
        "kUntilShutOff AttribMods in non-Auto or Toggle power (Arcane.Frost.Rime).",
        // Rest ignores a timing error it does not have.
        "(Inherent.Inherent.Rest) Veraviri used IgnoreAttackTimeErrors and didn't need to!",
        // A kGlobalBoost may hold one copy, whatever its category.
        "GlobalBoost (Temporary_Powers.Temporary_Powers.Vell_Charm) has NumAllowed 3",
    };
    for (const std::string& text : expected) EXPECT_TRUE(reports.saw(text)) << text;
    // Powers without modifiers are reported for their short periods too.
    EXPECT_TRUE(reports.saw("ActivatePeriod too short for power (Temporary_Powers.Temporary_Powers.Ruzo_Jetpack)"));
    // Scorch has a period of 0 as well, but its modifier lasts 3 seconds, so the period is
    // accepted.
    EXPECT_FALSE(reports.saw("ActivatePeriod too short for power (Arcane.Flame.Scorch)"));
    EXPECT_FALSE(reports.saw("(Arcane.Flame.Scorch)\n  TimeToActivate"));
}

TEST_F(PowerCompletion, AttackFramesAndEffectDefaults) {
    // -1 stands for a value the text did not give. The first three columns go in and the last
    // three come out: 40, 10, -1 gives an initial hit frame of 10, while 40, 10, 4 keeps the 4.
    const struct {
        int attackFrames, framesBeforeHit, initialFrames;
        int attack, hit, initial;
    } cases[] = {
        {-1, -1, -1, 35, 15, 15},  // nothing given
        {20, -1, -1, 20, 15, 15},
        {40, 10, -1, 40, 10, 10},
        {40, 10, 4, 40, 10, 4},
    };
    for (const auto& c : cases) {
        BasePower p{};
        p.eType = kPowerType_Auto;
        p.fx.iAttackFrames = c.attackFrames;
        p.fx.iFramesBeforeHit = c.framesBeforeHit;
        p.fx.iInitialFramesBeforeHit = c.initialFrames;
        powerFX_Finish(&p.fx, &p);
        EXPECT_EQ(p.fx.iAttackFrames, c.attack);
        EXPECT_EQ(p.fx.iFramesBeforeHit, c.hit);
        EXPECT_EQ(p.fx.iInitialFramesBeforeHit, c.initial);
    }
    // The second power has a delayed hit and attack effects but no initial ones. It gets a
    // projectile speed of 60 in place of FLT_MAX, and its initial effect and bits are taken from
    // the attack.
    BasePower p{};
    p.fx.iAttackFrames = p.fx.iFramesBeforeHit = p.fx.iInitialFramesBeforeHit = -1;
    p.fx.bDelayedHit = 1;
    // Allocated because StructClearFields releases the record's strings at the end; a literal
    // could not be freed.
    p.fx.pchAttackFX = strdup("fx/ember/attack.fx");
    eaiPush(&p.fx.piAttackBits, 17);
    powerFX_Finish(&p.fx, &p);
    EXPECT_FLOAT_EQ(p.fx.fProjectileSpeed, 60.0f);
    EXPECT_STREQ(p.fx.pchInitialAttackFX, "fx/ember/attack.fx");
    ASSERT_EQ(eaSize(&p.fx.piInitialAttackBits), 1);
    EXPECT_EQ(p.fx.piInitialAttackBits[0], 17);
    StructClearFields(ParseBasePower, &p);
}

TEST_F(PowerCompletion, CategoryRulesAndBackPointers) {
    Reports reports;
    // Linking comes first, since it fills the member lists through which a power is reached from
    // its set and category.
    powers_Link(&dict, true);
    powers_ApplyCategoryRules(&dict);
    powers_SetBackPointers(&dict);
    const BasePower* rest = power("Inherent.Inherent.Rest");
    // The text of Rest sets neither flag; both come from its being in the Inherent category.
    EXPECT_EQ(rest->bAutoIssue, 1);
    EXPECT_EQ(rest->bFree, 1);
    const BasePower* jetpack = power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack");
    // A temporary power takes no enhancements, so the 6 and the allowed type from the text are
    // removed. The charm in the same set keeps its allowed type because it is a kGlobalBoost.
    EXPECT_EQ(jetpack->iMaxBoosts, 0);
    EXPECT_EQ(eaSize(&jetpack->pBoostsAllowed), 0);
    EXPECT_EQ(jetpack->bFree, 1);
    EXPECT_EQ(eaSize(&power("Temporary_Powers.Temporary_Powers.Vell_Charm")->pBoostsAllowed), 1);
    // The charm has AutoIssue without Free in its text. The category rule must therefore set Free
    // before the check for it runs.
    EXPECT_FALSE(reports.saw("not marked as free"));  // the category rule made them free

    const BasePower* copy = power("Arcane.Frost.Scorch");
    EXPECT_STREQ(copy->psetParent->pchFullName, "Arcane.Frost");
    // Positions count from 0: Frost is the second set of Arcane, and the copy stands second in
    // Frost, after Rime.
    EXPECT_EQ(copy->id.iset, 1);
    EXPECT_EQ(copy->id.ipow, 1);
    EXPECT_EQ(power("Arcane.Frost.Rime")->ppTemplates[0]->ppowBase, power("Arcane.Frost.Rime"));
    EXPECT_STREQ(power("Arcane.Flame.Scorch")->psetParent->pcatParent->pchName, "Arcane");

    // AutoIssue outside those categories without Free.
    BasePower* scorch = power("Arcane.Flame.Scorch");
    // Arcane has no rule that grants Free, so this combination reaches the check, which reports it
    // and sets the flag.
    scorch->bAutoIssue = 1;
    scorch->bFree = 0;
    powers_ApplyCategoryRules(&dict);
    EXPECT_TRUE(reports.saw("AutoIssue power (Arcane.Flame.Scorch) not marked as free."));
    EXPECT_EQ(scorch->bFree, 1);
}

}  // namespace

// ---- The whole load, from the text files and from the caches they make ----

#include <filesystem>
#include <fstream>

#include "character/combateval.h"
#include "character/replacepowernames.h"
#include "textparser/eval.h"
#include "file/gamefolder.h"
#include "textparser/parserbin.h"

namespace {

// Runs the whole load over a folder of definition files. SetUp only puts the files in place; a
// test adds its own files or caches and then calls start() before it loads.
class PowerLoad : public vtrtest::GameFolder {
protected:
    static void SetUpTestSuite() { chartest::buildDataDefines(); }
    static void TearDownTestSuite() { chartest::destroyDataDefines(); }
    void SetUp() override {
        GameFolder::SetUp();
        for (const char* name : {"vtrtest.categories", "vtrtest.powersets", "vtrtest.powers"})
            put(std::string("data/defs/powers/") + name, chartest::dataFile(std::string("powers/") + name));
        // The counter is static so that a callback without captures can reach it, which means it
        // survives from one test to the next and must be reset.
        s_calls = 0;
    }
    void TearDown() override {
        for (PowerDictionary* d : {&text, &cached}) {
            // The shared set list is dropped before the dictionaries are cleared, so that it does
            // not go on referring to sets that are gone.
            powerdict_BuildSharedSetList(nullptr);
            powerdict_FreeIndexes(d);
            StructClearFields(ParsePowerDictionary, d);
        }
        // The replacement names are global and would otherwise carry over into the next test.
        replacePowerNames_Clear(&g_ReplacePowerNames);
        GameFolder::TearDown();
    }
    // Finds the set through the indexes, so the dictionary must be loaded. An unknown set gives an
    // empty list.
    static std::vector<std::string> members(const PowerDictionary& d, const char* set) {
        std::vector<std::string> names;
        const BasePowerSet* s = powerdict_GetBasePowerSetByFullName(&d, set, false);
        for (int i = 0; s && i < eaSize(&s->ppPowers); ++i) names.push_back(s->ppPowers[i]->pchFullName);
        return names;
    }
    void writeCache(const char* bin, const ParseTableRow* table, const PowerDictionary* d) {
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file(std::string("data/bin/") + bin);
        // A failed assertion here only leaves this helper. The test that called it goes on and
        // then fails at the load.
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, d, nullptr, 0));
    }

    static inline int s_calls = 0;
    PowerDictionary text{};
    PowerDictionary cached{};
};

TEST_F(PowerLoad, TheTextFilesLoadCompleteAndTheirCachesLoadTheSame) {
    start();
    chartest::Reports reports;
    EXPECT_TRUE(load_AllPowers(&text, true, [](PowerDictionary*, bool privateLoad) {
        EXPECT_TRUE(privateLoad);
        ++s_calls;
    }));
    EXPECT_EQ(s_calls, 1);
    // Gliding lists Leaping's Bound: a copy named for Gliding.
    EXPECT_EQ(members(text, "Pool.Gliding"), std::vector<std::string>{"Pool.Gliding.Bound"});
    const BasePower* copy = powerdict_GetBasePowerByFullName(&text, "Pool.Gliding.Bound", false);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->pchSourceName, "Pool.Leaping.Bound");
    EXPECT_STREQ(copy->psetParent->pchFullName, "Pool.Gliding");
    // Categories sorted by name, with their indices in every power.
    EXPECT_STREQ(text.ppPowerCategories[0]->pchName, "Arcane_Blast");
    // The index is taken after the sort: the category of Pool.Gliding stands fifth by name,
    // whatever its place in the file.
    EXPECT_EQ(copy->id.icat, 4);
    EXPECT_EQ(g_modeCoOpTeam, 2);
    EXPECT_EQ(g_modeRaidAttacker, 0);
    EXPECT_FALSE(reports.saw("Unable to find required mode"));
    EXPECT_TRUE(reports.saw("No default ReturnSet defined!"));
    const BasePower* scorch = powerdict_GetBasePowerByFullName(&text, "Arcane_Blast.Flame.Scorch", false);
    ASSERT_NE(scorch, nullptr);
    // The delay is the hit frame in seconds at 30 frames per second; a power that hits at frame 15
    // would have 0.5.
    EXPECT_FLOAT_EQ(scorch->fx.fHitDelay, float(scorch->fx.iFramesBeforeHit) / 30.0f);

    // The caches of what was read (the resolved lists are not cached: loading links again),
    // loaded back: the same members, the copy found, none made again.
    const std::vector<std::string> gliding = members(text, "Pool.Gliding");
    const std::vector<std::string> flame = members(text, "Arcane_Blast.Flame");
    // Only the lists of references are emptied. The sets and powers stay in the dictionary's own
    // lists, from which the next lines still reach them and the caches are written.
    for (int i = 0; i < eaSize(&text.ppPowerCategories); ++i) eaSetSize(&text.ppPowerCategories[i]->ppPowerSets, 0);
    for (int i = 0; i < eaSize(&text.ppPowerSets); ++i) eaSetSize(&text.ppPowerSets[i]->ppPowers, 0);
    fileResetForTests();  // the caches are written as the tools write them, outside the game
    writeCache("powercats.bin", ParsePowerCategoryList, &text);
    writeCache("powersets.bin", ParseBasePowerSetList, &text);
    writeCache("powers.bin", ParseBasePowerList, &text);
    // The reset above ended the first start, so the game side has to be started again before it
    // can read the caches.
    start();
    reports.clear();
    EXPECT_TRUE(load_AllPowers(&cached, true, nullptr));
    // The copy for Gliding was written to the cache as an ordinary power. Equal counts show that
    // it was found there and not made a second time.
    EXPECT_EQ(eaSize(&cached.ppPowers), eaSize(&text.ppPowers));
    EXPECT_EQ(members(cached, "Pool.Gliding"), gliding);
    EXPECT_EQ(members(cached, "Arcane_Blast.Flame"), flame);
    EXPECT_FALSE(reports.saw("Rebuild your bins"));
    EXPECT_EQ(powerdict_SharedSetCount(), 1);  // Temporary_Powers
}

// The server's combat code fills the to-hit, result and chance operands; the load declares them
// as 0 so that a power's expressions that read them evaluate without a report.
TEST_F(PowerLoad, TheLoadDeclaresTheCombatOperandsTheServerFills) {
    // The evaluation context is shared, so another test may have left these operands behind.
    // Removing them makes sure that the load itself declares them; the context can still be null
    // if nothing has created it.
    if (EvalContext* ctx = combateval_GetContext()) {
        for (const char* name : {"ToHitRoll", "ToHit", "StdResult", "Value", "Scale", "Effectiveness", "Strength",
                                 "Chance", "ChanceMods"})
            evalRemoveFloatVar(ctx, name);
        for (const char* name : {"AlwaysHit", "ForceHit"}) evalRemoveIntVar(ctx, name);
    }
    start();
    ASSERT_TRUE(load_AllPowers(&text, true, nullptr));
    // Created after the load so that the load's own reports, such as the one about the default
    // ReturnSet, do not count here.
    chartest::Reports reports;
    for (const char* word : {"@ToHitRoll", "@ToHit", "@AlwaysHit", "@ForceHit", "@StdResult", "@Value", "@Scale",
                             "@Effectiveness", "@Strength", "@Chance", "@ChanceMods", "@TargetsHit"}) {
        // An expression of one word yields that operand's value. An undeclared operand could also
        // give 0, so the report count at the end is what tells the two apart.
        const char** words = nullptr;
        eaPush(&words, word);
        EXPECT_FLOAT_EQ(combateval_EvalBasePower(nullptr, "vtrtest.powers", nullptr, words), 0.0f) << word;
        eaDestroy(&words);
    }
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(PowerLoad, CachesWithoutACopyReportItAndLeaveItOut) {
    // Parsed but never linked, so these caches hold the listing of Bound in Gliding without the
    // copy that a linked dictionary would contain.
    PowerDictionary raw{};
    ASSERT_TRUE(ParserReadText(chartest::dataFile("powers/vtrtest.categories").c_str(), ParsePowerCategoryList, &raw));
    ASSERT_TRUE(ParserReadText(chartest::dataFile("powers/vtrtest.powersets").c_str(), ParseBasePowerSetList, &raw));
    ASSERT_TRUE(ParserReadText(chartest::dataFile("powers/vtrtest.powers").c_str(), ParseBasePowerList, &raw));
    writeCache("powercats.bin", ParsePowerCategoryList, &raw);
    writeCache("powersets.bin", ParseBasePowerSetList, &raw);
    writeCache("powers.bin", ParseBasePowerList, &raw);
    StructClearFields(ParsePowerDictionary, &raw);
    start();
    chartest::Reports reports;
    load_AllPowers(&cached, true, nullptr);
    EXPECT_TRUE(reports.saw("Powerset Pool.Gliding is missing power Pool.Gliding.Bound (duplicate of "
                            "Pool.Leaping.Bound). Rebuild your bins"));
    EXPECT_EQ(members(cached, "Pool.Gliding"), std::vector<std::string>{});
    // The raw caches hold no numeric ids: each power takes its full name's, the id it travels as.
    const BasePower* scorch = powerdict_GetBasePowerByFullName(&cached, "Arcane_Blast.Flame.Scorch", false);
    ASSERT_NE(scorch, nullptr);
    EXPECT_NE(scorch->crcFullName, 0);
    EXPECT_EQ(uint32_t(scorch->crcFullName), fileNameCrc("Arcane_Blast.Flame.Scorch"));
    // The id computed during the load must also have reached the lookup by id, not just the
    // record.
    EXPECT_EQ(powerdict_GetBasePowerByCRC(&cached, scorch->crcFullName, false), scorch);
}

}  // namespace

namespace {

// One power in a set of one category, validated after its own fields are set by the caller.
struct LonePower {
    PowerCategory category{};
    BasePowerSet set{};
    BasePower power{};
    AttribModTemplate mod{};
    PowerDictionary dict{};
    // Links power, set and category by hand and leaves the dictionary empty, so any lookup in it
    // finds nothing. The objects point at each other inside this struct, so it has to be built in
    // place: a copy would still point into the original.
    LonePower(const char* categoryName) {
        category.pchName = categoryName;
        set.pcatParent = &category;
        set.pchFullName = "Nimo.Set";
        power.psetParent = &set;
        power.pchFullName = "Nimo.Set.Power";
        eaPush(&power.ppTemplates, &mod);
        mod.eTarget = kModTarget_Caster;
    }
    // Frees just the arrays. The modifier is a member of this struct and the names are literals,
    // so neither may be released.
    ~LonePower() {
        eaDestroy(&power.ppTemplates);
        eaiDestroy(&power.pAutoHit);
    }
};

TEST(PowerValidation, ApplicationTypesAndPositionsAreCheckedAgainstThePower) {
    // Each row holds the settings of a power and every report expected from it. The last row has
    // the confirmation and do-not-save flags that the OnExpire row is reported for, plus no
    // auto-hit on the caster, yet passes because OnTick is not restricted that way.
    const struct {
        const char* category;
        PowerType type;
        ModApplicationType application;
        bool autoHitsCaster, confirm, doNotSave;
        TargetType target;
        std::vector<std::string> reports;
    } cases[] = {
        {"Arcane", kPowerType_Click, kModApplicationType_OnActivate, true, false, false,
         kTargetType_Caster, {}},
        {"Set_Bonus", kPowerType_Auto, kModApplicationType_OnActivate, true, false, false,
         kTargetType_Caster, {"cannot have a kOnActivate attrib mod on a set bonus power!"}},
        {"Arcane", kPowerType_Boost, kModApplicationType_OnEnable, false, false, false,
         kTargetType_Caster,
         {"on a boost!", "on a power that doesn't auto-hit the caster!"}},
        {"Arcane", kPowerType_Click, kModApplicationType_OnExpire, true, true, true,
         kTargetType_Teleport,
         {"on a power that requires confirmation!", "on a TargetType Teleport power!",
          "on a DoNotSave power!"}},
        {"Arcane", kPowerType_Inspiration, kModApplicationType_OnDisable, true, false, false,
         kTargetType_Caster, {"cannot have a kOnDisable attrib mod on an inspiration!"}},
        {"Arcane", kPowerType_Click, kModApplicationType_OnTick, false, true, true,
         kTargetType_Location, {}},
    };
    for (const auto& c : cases) {
        LonePower p(c.category);
        p.power.eType = c.type;
        p.mod.eApplicationType = c.application;
        if (c.autoHitsCaster) eaiPush(&p.power.pAutoHit, kTargetType_Caster);
        p.power.iTimeToConfirm = c.confirm ? 1 : 0;
        p.power.bDoNotSave = c.doNotSave;
        p.power.eTargetType = c.target;
        Reports reports;
        basePower_Validate(&p.dict, &p.power, nullptr);
        // The count is compared as well as the texts, so a report too many fails the row too.
        EXPECT_EQ(reports.count(), c.reports.size()) << c.application << " " << c.type;
        for (const std::string& r : c.reports) EXPECT_TRUE(reports.saw(r)) << r;
    }

    LonePower p("Arcane");
    p.power.fPositionDistance = 5;  // position values without a position target
    // The dictionary of a LonePower is empty, so no name given here could be found.
    p.power.pchChainIntoPower = "Nimo.Set.Missing";
    p.power.iNumCharges = 2;
    p.power.bStackingUsage = 1;
    p.power.iNumAllowed = 2;
    p.mod.pchTable = "Melee_Damage";
    Reports reports;
    basePower_Validate(&p.dict, &p.power, nullptr);
    EXPECT_TRUE(reports.saw("Power (Nimo.Set.Power) has Position information but does not have a Position target!"));
    EXPECT_TRUE(reports.saw("links to non-existent ChainIntoPower (Nimo.Set.Missing)"));
    EXPECT_TRUE(reports.saw("has StackingUsage with time limits set but allows more than one copy"));
    // Two charges make a use limit, while no lifetime is set, so only the first of the two flags
    // is raised.
    EXPECT_EQ(p.power.bHasUseLimit, 1);
    EXPECT_EQ(p.power.bHasLifetime, 0);
    EXPECT_EQ(p.mod.iIdx, 0);
    // The field starts at 0 in the zeroed modifier, so -1 has been written by the validation.
    EXPECT_EQ(p.mod.iVarIndex, -1);

    // A power with no parent set must be reported without its null parent being followed.
    BasePower loose{};
    loose.pchFullName = "Nimo.Set.Power";
    reports.clear();
    basePower_Validate(&p.dict, &loose, nullptr);
    EXPECT_TRUE(reports.saw("is not in a power set or category"));
}

TEST(PowerValidation, EntityCreationModifiersNeedADefinitionABehaviourAndAKnownCritter) {
    CharServices services;
    // Knows a single critter, so that Zilo_Nobody counts as missing.
    services.critterDefExists = [](const char* name) { return std::string(name) == "Vilo_Brute"; };
    charSetServices(services);
    // A null report means that the row must stay silent. My_dddoppelganger_Copy passes although
    // the service above does not know it: such names are exempt from the lookup. The last two rows
    // use an ordinary attribute, given by its offset, where an entity definition or a behaviour is
    // itself the mistake.
    const struct {
        int attrib;
        const char* entityDef;
        const char* behaviour;
        const char* report;
    } cases[] = {
        {kSpecialAttrib_EntCreate, nullptr, nullptr, "EntCreate attrib mod with no EntityDef"},
        {kSpecialAttrib_EntCreate, "Vilo_Brute", nullptr, "with no spawn Behavior String"},
        {kSpecialAttrib_EntCreate, "Zilo_Nobody", "Wander", "(Zilo_Nobody) which is not a valid VillainDef"},
        {kSpecialAttrib_EntCreate, "Vilo_Brute", "Wander", nullptr},
        {kSpecialAttrib_EntCreate, "My_dddoppelganger_Copy", "Wander", nullptr},
        {int(offsetof(CharacterAttributes, fHitPoints)), "Vilo_Brute", nullptr, "EntityDef for a non EntCreate"},
        {int(offsetof(CharacterAttributes, fHitPoints)), nullptr, "Wander", "spawn Behavior for a non EntCreate"},
    };
    for (const auto& c : cases) {
        LonePower p("Arcane");
        p.mod.offAttrib = c.attrib;
        p.mod.pchEntityDef = c.entityDef;
        p.mod.pchPriorityListPassive = c.behaviour;
        Reports reports;
        powers_CheckEntCreateModsOfPower(&p.power);
        if (c.report) EXPECT_TRUE(reports.saw(c.report)) << c.report;
        else EXPECT_EQ(reports.count(), 0u) << (c.entityDef ? c.entityDef : "");
    }
    // The services are global, so the empty ones are put back for the tests that follow.
    charSetServices(CharServices{});
}

}  // namespace

namespace {

// Two dictionaries of the same text, linked: the live one and a fresh one edited.
class Overlay : public PowerCompletion {
protected:
    // The base class prepares the live dictionary first, then the same texts are read into the
    // fresh one. Both are linked because the overlay is handed only the fresh categories and must
    // reach sets and powers through the resolved lists.
    void SetUp() override {
        PowerCompletion::SetUp();
        ASSERT_TRUE(ParserReadText(kCategories, ParsePowerCategoryList, &fresh));
        ASSERT_TRUE(ParserReadText(kSets, ParseBasePowerSetList, &fresh));
        ASSERT_TRUE(ParserReadText(kPowers, ParseBasePowerList, &fresh));
        ASSERT_TRUE(powerdict_BuildIndexes(&fresh, false));
        // Takes up the reports that linking these texts makes, such as the one for the missing
        // Nimbo.
        Reports quiet;
        powers_Link(&dict, true);
        powers_Link(&fresh, true);
    }
    void TearDown() override {
        powerdict_FreeIndexes(&fresh);
        StructClearFields(ParsePowerDictionary, &fresh);
        PowerCompletion::TearDown();
    }
    // Looks the name up in the fresh dictionary only and returns null for an unknown one. Dropping
    // the const is sound because fresh is an ordinary member that the tests may edit.
    BasePower* freshPower(const char* fullName) {
        return const_cast<BasePower*>(powerdict_GetBasePowerByFullName(&fresh, fullName, false));
    }
    PowerDictionary fresh{};
};

TEST_F(Overlay, TuningAndTextsMoveOntoTheLiveRecordsOfTheSameNames) {
    BasePower* newScorch = freshPower("Arcane.Flame.Scorch");
    newScorch->fRechargeTime = 12;
    newScorch->fx.iAttackFrames = 44;
    // The record owns its strings, so the old one is freed and the new one allocated; TearDown
    // releases the replacement. Freeing is harmless where the text gave no display name, since
    // free accepts null.
    std::free(const_cast<char*>(newScorch->pchDisplayName));
    newScorch->pchDisplayName = strdup("PWR_Scorch_New");
    newScorch->ppTemplates[0]->fScale = 2.5f;
    std::free(const_cast<char*>(fresh.ppPowerSets[0]->pchDisplayName));
    fresh.ppPowerSets[0]->pchDisplayName = strdup("SET_Flame_New");
    // A fresh power with an extra modifier cannot give its modifiers.
    BasePower* newRime = freshPower("Arcane.Frost.Rime");
    // Rime now has two modifiers in the fresh dictionary against one in the live one. The counts
    // must agree before modifiers are matched at all.
    eaPush(&newRime->ppTemplates, static_cast<AttribModTemplate*>(StructAllocInit(
                                      nullptr, sizeof(AttribModTemplate), ParseAttribModTemplate,
                                      newRime->ppTemplates[0], nullptr, nullptr)));
    BasePower* liveScorch = power("Arcane.Flame.Scorch");
    AttribModTemplate* liveMod = liveScorch->ppTemplates[0];
    Reports reports;
    powers_OverlayDictionary(&dict, fresh.ppPowerCategories);
    EXPECT_FLOAT_EQ(liveScorch->fRechargeTime, 12.0f);
    EXPECT_EQ(liveScorch->fx.iAttackFrames, 44);
    EXPECT_STREQ(liveScorch->pchDisplayName, "PWR_Scorch_New");
    // Both modifiers are unnamed: reported, the live one kept.
    EXPECT_EQ(liveScorch->ppTemplates[0], liveMod);
    EXPECT_TRUE(reports.saw("Attrib mod name is empty!"));
    EXPECT_TRUE(reports.saw("Unmatched number of attib mods for power Arcane.Frost.Rime."));
    EXPECT_STREQ(dict.ppPowerSets[0]->pchDisplayName, "SET_Flame_New");

    // Named modifiers are copied whole and keep the live owner.
    liveMod->pchName = strdup("Burn");
    newScorch->ppTemplates[0]->pchName = strdup("Burn");
    powers_OverlayDictionary(&dict, fresh.ppPowerCategories);
    EXPECT_FLOAT_EQ(liveScorch->ppTemplates[0]->fScale, 2.5f);
    // The owner has to be the live power. One copied from the fresh record would dangle as soon as
    // that dictionary is cleared.
    EXPECT_EQ(liveScorch->ppTemplates[0]->ppowBase, liveScorch);

    // A category the live dictionary lacks.
    std::free(const_cast<char*>(fresh.ppPowerCategories[0]->pchName));
    // Categories are matched by name as well, so renaming the fresh one is enough to leave it
    // without a counterpart.
    fresh.ppPowerCategories[0]->pchName = strdup("Nimbaro");
    reports.clear();
    powers_OverlayDictionary(&dict, fresh.ppPowerCategories);
    EXPECT_TRUE(reports.saw("Can't find old category named Nimbaro."));
}

}  // namespace

namespace {

TEST_F(PowerLoad, AChangedPowerFileIsReadAgainIntoTheLiveDictionary) {
    // Hail gets a file of its own so that reloading the main file can be shown to leave it alone.
    // It has no effect yet; that is added later in the test.
    put("data/defs/powers/extra.powers",
        "Power Arcane_Blast.Frost.Hail\n{\n\tName Hail\n\tType kAuto\n\tArc 180\n}\n");
    start();
    chartest::Reports reports;
    // The reload functions work on the global dictionary, which the fixture does not clean up; the
    // end of this test does.
    ASSERT_TRUE(load_AllPowers(&g_PowerDictionary, true, nullptr));
    // This pointer is used until the end of the test, across every reload. It stays valid because
    // a reload updates the records in place.
    const BasePower* hail = powerdict_GetBasePowerByFullName(&g_PowerDictionary, "Arcane_Blast.Frost.Hail", false);
    ASSERT_NE(hail, nullptr);
    // 180 degrees are pi once converted. Converted again they would be about 0.055, which is how a
    // second finishing would show.
    const float hailArc = hail->fArc;
    const int powers = eaSize(&g_PowerDictionary.ppPowers);

    std::string text = chartest::dataFile("powers/vtrtest.powers");
    const std::string from = "Power Arcane_Blast.Flame.Scorch\n{\n";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    // The search starts at the header of Scorch, so that the first matching line after it is
    // changed and not one in an earlier power.
    const size_t recharge = text.find("\tRechargeTime 4\n", at);
    ASSERT_NE(recharge, std::string::npos);
    text.replace(recharge, std::strlen("\tRechargeTime 4\n"), "\tRechargeTime 42\n");
    put("data/defs/powers/vtrtest.powers", text);
    reports.clear();
    EXPECT_TRUE(powers_ReloadFile("defs/powers/vtrtest.powers"));
    // Records are updated in place; the file's case-only duplicate of Scorch matches either
    // record (the reload compares names without case), so look for the exact name.
    const BasePower* again = nullptr;
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i) {
        if (std::strcmp(g_PowerDictionary.ppPowers[i]->pchFullName, "Arcane_Blast.Flame.Scorch") == 0)
            again = g_PowerDictionary.ppPowers[i];
    }
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->fRechargeTime, 42.0f);
    EXPECT_FLOAT_EQ(again->fArc, 1.5707964f);  // finished once
    EXPECT_FLOAT_EQ(hail->fArc, hailArc);  // another file's power is not finished twice
    EXPECT_EQ(eaSize(&g_PowerDictionary.ppPowers), powers);  // the copy made again, once
    EXPECT_EQ(members(g_PowerDictionary, "Pool.Gliding"), std::vector<std::string>{"Pool.Gliding.Bound"});

    // An effect file that changed reloads the power files that play it, each once.
    put("data/defs/powers/extra.powers",
        "Power Arcane_Blast.Frost.Hail\n{\n\tName Hail\n\tType kAuto\n\tArc 180\n\tVisualFX "
        "fx/hail/hail.fx\n\tRechargeTime 7\n}\n");
    // This reload is needed for the next step: only now does the live dictionary know that Hail
    // plays hail.fx, and so which file belongs to that effect.
    ASSERT_EQ(powers_ReloadFile("defs/powers/extra.powers"), true);
    put("data/defs/powers/extra.powers",
        "Power Arcane_Blast.Frost.Hail\n{\n\tName Hail\n\tType kAuto\n\tArc 180\n\tVisualFX "
        "fx/hail/hail.fx\n\tRechargeTime 9\n}\n");
    // The power file has changed again but is not reloaded directly. The effect name matches
    // without regard to case, and the result is the number of power files read again. A recharge
    // of 9 instead of 7 proves the reading.
    EXPECT_EQ(powers_ReloadFxFile("FX/HAIL/HAIL.FX"), 1);
    EXPECT_FLOAT_EQ(hail->fRechargeTime, 9.0f);
    EXPECT_EQ(powers_ReloadFxFile("fx/nothing.fx"), 0);
    // The same order as in the fixture's TearDown: shared list, indexes, records. The empty
    // dictionary assigned last gives the next user of the global a clean start.
    powerdict_BuildSharedSetList(nullptr);
    powerdict_FreeIndexes(&g_PowerDictionary);
    StructClearFields(ParsePowerDictionary, &g_PowerDictionary);
    g_PowerDictionary = PowerDictionary{};
}

}  // namespace

#include "core/language/msgstore.h"

namespace {

TEST(PowerTexts, KeysWithoutATranslationAreReportedUnlessTheChecksAreOff) {
    // The store knows one key, so any other key used below counts as untranslated. It replaces the
    // global main store until the end of the test.
    MessageStore* store = msCreate(false);
    ASSERT_TRUE(msAddMessage(store, "P_Known", "Known text", nullptr));
    MessageStore* before = localizedGetMainStore();
    localizedSetMainStore(store);
    BasePower p{};
    p.pchFullName = "Nimo.Set.Power";
    p.pchDisplayName = "P_Known";
    p.pchDisplayHelp = "P_Missing_Help";
    // A power without modifiers is reported for a short activation period. The long one keeps that
    // report away, so the missing help text is the only one left.
    p.fActivatePeriod = 99999;
    Reports reports;
    basePower_Finish(&p);
    EXPECT_EQ(reports.texts().size(), 1u);
    // The label has 20 characters and is padded to 30, hence the ten spaces. The key with its
    // quotes takes 16 and gets no padding.
    EXPECT_TRUE(reports.saw(std::string("BAD TRANSLATION: 'P_Missing_Help' in field ppow->pchDisplayHelp") +
                            std::string(10, ' ') + " of power Nimo.Set.Power\n"))
        << ::testing::PrintToString(reports.texts());
    reports.clear();
    msSetHideErrors(true);
    basePower_Finish(&p);
    EXPECT_EQ(reports.count(), 0u);
    // The switch is global and would also silence the set check below.
    msSetHideErrors(false);

    PowerDictionary dict{};
    BasePowerSet set{};
    set.pchFullName = "Nimo.Set";
    set.pchDisplayName = "S_Missing";
    eaPush(&dict.ppPowerSets, &set);
    powers_CheckSetTexts(&dict);
    // The key padded to 14, the label to 20.
    EXPECT_TRUE(reports.saw("BAD TRANSLATION:    'S_Missing' in field pset->pchDisplayName of power set Nimo.Set\n"))
        << ::testing::PrintToString(reports.texts());
    // Only the array is freed, as the set itself lives on the stack.
    eaDestroy(&dict.ppPowerSets);
    // The earlier store goes back before this one is destroyed, so the global never points at a
    // freed store.
    localizedSetMainStore(before);
    destroyMessageStore(store);
}

}  // namespace

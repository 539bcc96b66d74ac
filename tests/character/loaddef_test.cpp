// The start-up definition load: its steps in order over a scratch game folder, and the check
// that stops a start whose definitions hold no powers, classes or origins.
#include "character/loaddef.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "character/attribnames.h"
#include "character/boostset.h"
#include "character/characcrual.h"
#include "character/classes.h"
#include "character/defnames.h"
#include "character/defsets.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/proficiency.h"
#include "character/replacepowernames.h"
#include "character/salvage.h"
#include "character/visionphases.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "entity/entservices.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// A load fills many global sets, so TearDown empties them one by one; a set newly added to the
// load needs a line there too. The hooks are lambdas without captures, which is why what they see
// is recorded in static members. Those survive from test to test, so a test that uses them resets
// them first.
class LoadDef : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        // The test's hooks and movement services go first, so that no later load calls into a
        // finished test.
        loaddef_SetHooks({});
        entSvcSetMovement({});
        // The pointer is nulled once the boost sets are destroyed, so that clearing the power
        // dictionary further down can't reach them a second time.
        boostset_Destroy(&g_PowerDictionary);
        g_PowerDictionary.ppBoostSets = nullptr;
        StructClearFields(ParseBoostSetList, &g_BoostSets);
        StructClearFields(ParseConversionSetList, &g_ConversionSets);
        StructClearFields(ParseAttribNames, &g_AttribNames);
        StructClearFields(ParseCustomCritterRewardMods, &g_CustomCritterRewardMods);
        powerSetConversions_Clear(&g_PowerSetConversions);
        StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
        StructClearFields(ParseDimReturnList, &g_DimReturnList);
        salvage_Clear(&g_SalvageDefs);
        proficiency_Clear(&g_ProficiencyDict);
        StructClearFields(ParseCharacterOrigins, &g_CharacterOrigins);
        StructClearFields(ParseCharacterOrigins, &g_VillainOrigins);
        powerDefines_Destroy();
        // What the rest of the sequence left behind, so that later tests start from nothing.
        powerdict_BuildSharedSetList(nullptr);
        // The indexes are freed while the dictionary they belong to is still filled; the line
        // after this one clears its contents.
        powerdict_FreeIndexes(&g_PowerDictionary);
        StructClearFields(ParsePowerDictionary, &g_PowerDictionary);
        g_modeRaidAttacker = g_modeRaidDefender = g_modeCoOpTeam = -1;
        replacePowerNames_Clear(&g_ReplacePowerNames);
        attribdesc_Clear(&g_AttribCategoryList);
        for (DbIdMap& map : g_DbIdMaps) dbidmap_Clear(&map);
        StructClearFields(ParseVisionPhaseNames, &g_VisionPhaseNames);
        StructClearFields(ParseVisionPhaseNames, &g_VisionPhaseNamesExclusive);
        StructClearFields(ParseCharacterClasses, &g_CharacterClasses);
        StructClearFields(ParseCharacterClasses, &g_VillainClasses);
        GameFolder::TearDown();
    }
    // Writes the text, read through the table, as the cache a load reads.
    template <class Root>
    void cache(const char* bin, const ParseTableRow* table, const std::string& text) {
        // A failed ASSERT leaves just this helper, not the test that called it: the failure is
        // recorded and the test goes on without that cache. Both tests that prepare caches write
        // them before start() and load_def().
        Root parsed{};
        ASSERT_TRUE(ParserReadText(text.c_str(), table, &parsed)) << bin;
        const std::string path = "/" + dir.file(std::string("data/") + bin);
        // The folder is made first because the caches lie in different places, such as "bin/" and
        // "server/bin/".
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &parsed, nullptr, 0)) << bin;
        StructClearFields(table, &parsed);
    }
    static inline int s_popHelpCalls = 0;
    static inline int s_originsAtPopHelp = -1;
    static inline std::vector<std::string> s_calls;
};

TEST_F(LoadDef, TheStepsRunInOrderAndAFolderWithoutPowersIsStopped) {
    CharacterOrigins parsed{};
    // Origins are the one set of the three required ones that gets a cache here, so the load ends
    // with origins but without powers or classes. The parsed copy is kept to the end of the test,
    // where its size is compared with what the load produced.
    ASSERT_TRUE(ParserReadText(chartest::dataFile("origins.def").c_str(), ParseCharacterOrigins, &parsed));
    std::filesystem::create_directories(dir.file("data/bin"));
    const std::string bin = "/" + dir.file("data/bin/origins.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, bin.c_str(), ParseCharacterOrigins, &parsed, nullptr, 0));
    // 33 ordinary vision phases: said once, although the sequence checks them on its way.
    std::string phases;
    for (int i = 0; i < 33; ++i) phases += "VisionPhaseName Roreduz" + std::to_string(i) + "\n";
    VisionPhaseNames parsedPhases{};
    ASSERT_TRUE(ParserReadText(phases.c_str(), ParseVisionPhaseNames, &parsedPhases));
    const std::string phaseBin = "/" + dir.file("data/bin/visionPhases.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, phaseBin.c_str(), ParseVisionPhaseNames, &parsedPhases, nullptr, 0));
    StructClearFields(ParseVisionPhaseNames, &parsedPhases);
    start();

    s_popHelpCalls = 0;
    s_calls.clear();
    LoadDefHooks hooks;
    hooks.popHelpLoad = [](const char* fallback) {
        EXPECT_EQ(fallback, nullptr) << "no developer data root";
        ++s_popHelpCalls;
        // The size is taken while the hook runs, not after the load, since a later look couldn't
        // tell whether the origins came before or after the pop-up help.
        s_originsAtPopHelp = eaSize(&g_CharacterOrigins.ppOrigins);
        s_calls.push_back("pophelp");
    };
    hooks.baseDataLoad = [] { s_calls.push_back("bases"); };
    hooks.recipesLoad = [] { s_calls.push_back("recipes"); };
    hooks.textLinksLoad = [] { s_calls.push_back("textLinks"); };
    hooks.arenaMapsLoad = [] { s_calls.push_back("arenaMaps"); };
    loaddef_SetHooks(hooks);
    EntMovementServices movement;
    movement.loadBadgeSet = [](bool supergroup, const char* defFile, const char* attributeFile,
                               const char* fallback, int limit) {
        // All arguments of a call are folded into one string, with "-" for a null fallback, so a
        // single comparison of s_calls checks both the order of the steps and what each badge call
        // was given.
        s_calls.push_back(std::string(supergroup ? "sg " : "") + defFile + " " + attributeFile + " " +
                          (fallback ? fallback : "-") + " " + std::to_string(limit));
    };
    entSvcSetMovement(movement);
    vtrtest::ErrorCapture errors;  // the sets without files are reported; not the matter here
    // The progress lines go to stdout, and the capture has to start before load_def and be fetched
    // after it. The order of the steps is read from this text.
    testing::internal::CaptureStdout();
    load_def();
    const std::string out = testing::internal::GetCapturedStdout();

    // Every step opens its line and closes it, in this order, nested steps inside their parent.
    const std::vector<std::string> steps = {
        "loading attrib names..",
        "loading vision phase names...",  "loading character origins...",
        "loading villain origins..",      "loading badges..",
        "loading supergroup badges and pophelp..",
        "loading misc..",                 "adding defines..",
        "loading power dictionary and boost sets..", "loading character classes",
        "loading inventory attrib files..", "loading base data..", "loading villain classes..",
        "loading salvage..", "loading recipes..", "loading text links..",
        "loading arena maps list..", "loading costume weapon stance list..",
    };
    // Each search starts where the previous match ended, so a step that is printed too early
    // counts as missing. The ASSERT matters: with npos the next offset would wrap round and the
    // later searches would start at a wrong place.
    std::size_t at = 0;
    for (const std::string& s : steps) {
        const std::size_t found = out.find(s, at);
        ASSERT_NE(found, std::string::npos) << s << " after offset " << at << " in:\n" << out;
        at = found + s.size();
    }
    std::size_t dones = 0;
    // The count takes in each "done" in the whole output, so a step that opens without closing, or
    // a new step not listed above, makes the numbers differ. A new step in load_def therefore
    // needs its line in the list.
    for (std::size_t p = out.find("done"); p != std::string::npos; p = out.find("done", p + 1)) ++dones;
    EXPECT_EQ(dones, steps.size());
    std::size_t tooMany = 0;
    for (const std::string& t : errors.texts())
        tooMany += t.find("Too many vision phases in definition file!") != std::string::npos;
    EXPECT_EQ(tooMany, 1u);
    // The report doesn't cut the list: all 33 names remain.
    EXPECT_EQ(eaSize(&g_VisionPhaseNames.ppchNames), 33);
    // No attribute names here: the missing Heal is said, and the load goes on.
    EXPECT_TRUE(errors.saw("Can't find Heal attrib."));

    // The other modules' steps, each in its place; no developer root, so no attribute fallback.
    const std::vector<std::string> calls = {
        "defs/badges.def server/db/templates/badges.attribute - 4096",
        "sg defs/supergroup_badges.def server/db/templates/supergroup_badges.attribute - 1050",
        "pophelp", "bases", "recipes", "textLinks", "arenaMaps"};
    // The whole vectors are compared, so an extra or repeated call fails just as a missing one
    // does.
    EXPECT_EQ(s_calls, calls);

    // The origins were there before the pop-up help; the powers and classes never came.
    EXPECT_EQ(s_popHelpCalls, 1);
    EXPECT_EQ(s_originsAtPopHelp, eaSize(&parsed.ppOrigins));
    EXPECT_GT(s_originsAtPopHelp, 0);
    // The two answers are independent. Definitions were found, since the folder holds two caches,
    // and still a required set is empty. True from loaddef_HaveDefinitions therefore doesn't mean
    // that the sets are complete.
    EXPECT_STREQ(loaddef_MissingSet(), "powers");
    EXPECT_TRUE(loaddef_HaveDefinitions());
    StructClearFields(ParseCharacterOrigins, &parsed);
}

TEST_F(LoadDef, TheSmallSetsLoadFromTheirCachesAndTheirFaultsAreSaid) {
    cache<AttribNames>("bin/attrib_names.bin", ParseAttribNames, chartest::dataFile("attrib_names.def"));
    // Two of the values are out of bounds on purpose: there are two difficulty mods where three
    // are expected, and the scaling of 1.01 is above 1. The three rank penalties and the absent
    // custom power mods are accepted.
    cache<CustomCritterRewardMods>("bin/CustomCritterRewardMods.bin", ParseCustomCritterRewardMods,
                                   "DifficultyMod 1 2\nMissingRankPenalty 0.5 0.25 0.125\n"
                                   "ArchitectAmbushScaling 1.01\n");
    // The third record repeats the first name in lower case with a single target, so the number of
    // conversions found later tells which record won: two for the first, one for the third.
    cache<PowerSetConversions>("server/bin/PowersetConversion.bin", ParsePowerSetConversions,
                               "PowerSet Arcane.Flame Arcane.Frost Arcane.Storm\n"
                               "PowerSet Arcane.Ward Arcane.Shell\nPowerSet arcane.flame Arcane.Ward\n");
    cache<AuctionConfig>("bin/auctionconfig.bin", ParseAuctionConfig,
                         "SellFeePercent 5\nBuyFeePercent 2.5\nMinFee 10\n");
    cache<CostumeWeaponStances>("bin/costumeWeaponStances.bin", ParseCostumeWeaponStances,
                                "Weapon Kesh_Blade Katana\nWeapon Tovu_Bow DualHand\n");
    cache<SalvageDict>("bin/Salvage.bin", salvage_ParseTable(),
                       "Salvage\n{\n\tName S_EnhancementConverter\n\tType Invention\n}\n");
    start();
    // With a developer data root the badge attribute files may also come from below it.
    dbidmaps_SetDeveloperRoot("devdata");
    s_calls.clear();
    EntMovementServices movement;
    movement.loadBadgeSet = [](bool, const char*, const char*, const char* fallback, int) {
        // Just the fallback is recorded this time, as the other arguments don't depend on the
        // developer root.
        s_calls.push_back(fallback ? fallback : "-");
    };
    entSvcSetMovement(movement);
    LoadDefHooks hooks;
    hooks.popHelpLoad = [](const char* fallback) { s_calls.push_back(fallback ? fallback : "-"); };
    loaddef_SetHooks(hooks);
    vtrtest::ErrorCapture errors;
    testing::internal::CaptureStdout();
    load_def();
    // The text isn't needed, but the call is: it ends the capture, and gtest allows one stdout
    // capture at a time.
    testing::internal::GetCapturedStdout();
    // The developer root is global and the fixture's TearDown doesn't reset it, so it is put back
    // here.
    dbidmaps_SetDeveloperRoot(nullptr);
    loaddef_SetHooks(LoadDefHooks{});
    // The three entries are the badge set, the supergroup badge set and the pop-up help, each
    // given the path built from the developer root.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"devdata/attributes", "devdata/attributes", "devdata/attributes"}));

    EXPECT_FALSE(errors.saw("Can't find Heal attrib."));
    EXPECT_EQ(attribnames_HealOffset(), 12);
    // One report per bad count or bound; the values stay as read.
    for (const char* said : {"Incorrect Number of Difficulty Mods", "Experience scaling is exponential or negative."})
        EXPECT_TRUE(errors.saw(said)) << said;
    EXPECT_FALSE(errors.saw("Incorrect Number of Missing Rank Mods"));
    EXPECT_FALSE(errors.saw("Incorrect Number of Custom Power Mods"));
    EXPECT_EQ(eaSize(&g_CustomCritterRewardMods.pfDifficultyMod), 2);
    EXPECT_FLOAT_EQ(g_CustomCritterRewardMods.fArchitectAmbushScaling, 1.01f);
    // The conversions came from "server/bin/"; a repeated name keeps its first record.
    ASSERT_NE(powerSetConversion_Find("ARCANE.FLAME"), nullptr);
    EXPECT_EQ(eaSize(&powerSetConversion_Find("Arcane.Flame")->ppchConversions), 2);
    EXPECT_TRUE(errors.saw("Duplicate power set conversion arcane.flame"));
    // The repeated record stays in the list, which keeps all three; it is the look-up by name that
    // leads to the first.
    EXPECT_EQ(eaSize(&g_PowerSetConversions.ppConversions), 3);
    EXPECT_FLOAT_EQ(g_AuctionConfig.fBuyFeePercent, 2.5f);
    EXPECT_EQ(g_AuctionConfig.iMinFee, 10);
    ASSERT_EQ(eaSize(&g_CostumeWeaponStances.ppStances), 2);
    EXPECT_EQ(g_CostumeWeaponStances.ppStances[0]->iStance, 1152);
    EXPECT_EQ(g_CostumeWeaponStances.ppStances[1]->iStance, 512);
    // Salvage without either proficiency file: loaded alone, the converter found by name.
    EXPECT_NE(salvage_IsEnhancementBooster("S_EnhancementConverter"), nullptr);
    EXPECT_EQ(eaSize(&g_ProficiencyDict.ppProficiencies), 0);
}

TEST(CustomCritterRewardModsCheck, CountsAndScalingWithinBounds) {
    // The first three fields are list lengths. The rows mark the edges: three difficulty mods and
    // three rank penalties pass while 0 and 4 fail, 48 custom power mods pass and 49 fail, and a
    // scaling of 0 or 1 passes while -0.01 fails. Each failing row breaks one rule, so exactly one
    // report is expected.
    struct Case {
        int difficulty, rank, power;
        float scaling;
        const char* said;  // null: nothing
    } cases[] = {
        {3, 3, 48, 1.f, nullptr},
        {3, 3, 0, 0.f, nullptr},
        {3, 3, 49, 1.f, "Incorrect Number of Custom Power Mods"},
        {0, 3, 0, 1.f, "Incorrect Number of Difficulty Mods"},
        {3, 4, 0, 1.f, "Incorrect Number of Missing Rank Mods"},
        {3, 3, 0, -0.01f, "Experience scaling is exponential or negative."},
    };
    for (const Case& c : cases) {
        CustomCritterRewardMods mods{};
        for (int i = 0; i < c.difficulty; ++i) eafPush(&mods.pfDifficultyMod, 1.f);
        for (int i = 0; i < c.rank; ++i) eafPush(&mods.pfMissingRankPenalty, 1.f);
        for (int i = 0; i < c.power; ++i) eafPush(&mods.pfCustomPowerNumberMod, 1.f);
        mods.fArchitectAmbushScaling = c.scaling;
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(customCritterRewardMods_Check(&mods), c.said == nullptr) << c.said;
        EXPECT_EQ(errors.count(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_TRUE(errors.saw(c.said));
        }
        // The lists were grown for this row alone and are freed before the next one starts with an
        // empty struct.
        StructClearFields(ParseCustomCritterRewardMods, &mods);
    }
    // Not given, the scaling is 1.
    CustomCritterRewardMods read{};
    // The default of 1 comes from the parse table through this call. Brace initialization alone
    // leaves the scaling at 0, which the check would accept without a report, so the call has to
    // come before the read.
    StructInitFields(sizeof read, &read, ParseCustomCritterRewardMods);
    ASSERT_TRUE(ParserReadText("DifficultyMod 1 1 1\n", ParseCustomCritterRewardMods, &read));
    EXPECT_FLOAT_EQ(read.fArchitectAmbushScaling, 1.f);
    StructClearFields(ParseCustomCritterRewardMods, &read);
}

TEST(DefinitionNames, CachesAndSharedBlocksAreNamedAfterTheFile) {
    struct Case {
        const char* path;
        const char* bin;
    } cases[] = {
        {"defs/Invention/Salvage.salvage", "Salvage.bin"},
        {"defs/visionPhases.def", "visionPhases.bin"},
        {"experience", "experience.bin"},
        {"defs\\win\\Old.v1.def", "Old.v1.bin"},
    };
    // The folder part goes, with either kind of slash, and the last extension is replaced:
    // "Old.v1.def" becomes "Old.v1.bin", and "experience", which has none, gets ".bin" added. The
    // shared name puts "DEFS_" in front of that, as in "DEFS_Salvage.bin". Files of the same name
    // in different folders would thus get the same cache name.
    for (const Case& c : cases) {
        const std::string bin = makeBinName(c.path);
        EXPECT_EQ(bin, c.bin) << c.path;
        EXPECT_EQ(std::string(makeSharedName(bin.c_str())), "DEFS_" + bin);
    }
}

TEST(AttribNameOffsets, NamesByOffsetAndTheHealAttribute) {
    ASSERT_TRUE(ParserReadText(chartest::dataFile("attrib_names.def").c_str(), ParseAttribNames, &g_AttribNames));
    struct Case {
        int offset;
        const char* name;
    } cases[] = {
        {0, "Scorch"}, {6, "Rend"}, {12, "Heal"}, {16, "-"},  // past the damage list
        {80, "-"},     {104, "Scorch_Def"}, {109, "Rend_Def"}, {376, "Scorch_Elu"},
        {380, "-"},    {456, "-"}, {-4, "-"},
    };
    // Offsets are in bytes and each attribute takes four. Offset 6 lies inside the second one (6 /
    // 4 = 1) and gives Rend, 12 is the start of the fourth, Heal, and 109 is 5 bytes past 104, so
    // it gives Rend_Def. An offset that is negative or meets no name returns the fallback passed
    // in.
    for (const Case& c : cases) EXPECT_STREQ(attribnames_NameFromOffset(c.offset, "-"), c.name) << c.offset;
    EXPECT_EQ(attribnames_HealOffset(), 12);
    StructClearFields(ParseAttribNames, &g_AttribNames);
    // With the names cleared the answer turns to -1, so the offset follows the current names and
    // isn't remembered from the earlier call. Callers have to allow for -1.
    EXPECT_EQ(attribnames_HealOffset(), -1);
}

TEST_F(LoadDef, AFolderWithoutDefinitionsIsNotStoppedAndTheFirstEmptySetIsNamed) {
    start();
    // Nothing was put in the folder, and this is what sets it apart from a folder with an
    // incomplete set of definitions, although loaddef_MissingSet names powers in both cases.
    EXPECT_FALSE(loaddef_HaveDefinitions());

    // The three sets are checked in the order powers, classes, origins.
    BasePower* power = reinterpret_cast<BasePower*>(&s_popHelpCalls);
    // These pointers all lead to an int and must not be followed. They serve to make each list
    // non-empty, which is enough because the check goes by whether a set has entries.
    CharacterClass* cls = reinterpret_cast<CharacterClass*>(&s_popHelpCalls);
    CharacterOrigin* origin = reinterpret_cast<CharacterOrigin*>(&s_popHelpCalls);
    EXPECT_STREQ(loaddef_MissingSet(), "powers");
    EXPECT_STREQ(loaddef_MissingSetBins(), "\"bin/powercats.bin\", \"bin/powersets.bin\" and \"bin/powers.bin\"");
    // Filling one set at a time moves the answer on to the next: powers, then classes, then
    // origins, then null for both functions.
    eaPush(&g_PowerDictionary.ppPowers, power);
    EXPECT_STREQ(loaddef_MissingSet(), "classes");
    EXPECT_STREQ(loaddef_MissingSetBins(), "\"bin/classes.bin\"");
    eaPush(&g_CharacterClasses.ppClasses, cls);
    EXPECT_STREQ(loaddef_MissingSet(), "origins");
    EXPECT_STREQ(loaddef_MissingSetBins(), "\"bin/origins.bin\"");
    eaPush(&g_CharacterOrigins.ppOrigins, origin);
    EXPECT_EQ(loaddef_MissingSet(), nullptr);
    EXPECT_EQ(loaddef_MissingSetBins(), nullptr);
    // The arrays have to go before TearDown, whose StructClearFields calls would treat the entries
    // as real structures and try to free them. eaDestroy frees the array without touching the
    // entries. The checks above are EXPECTs, so a failed one still lets the test get here.
    eaDestroy(&g_PowerDictionary.ppPowers);
    eaDestroy(&g_CharacterClasses.ppClasses);
    eaDestroy(&g_CharacterOrigins.ppOrigins);
}

}  // namespace

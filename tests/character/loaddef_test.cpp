// The start-up definition load: its steps in order over a scratch game folder, and the check
// that stops a start whose definitions hold no powers, classes or origins.
#include "character/loaddef.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "character/classes.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/replacepowernames.h"
#include "character/visionphases.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

class LoadDef : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        loaddef_SetHooks({});
        StructClearFields(ParseCharacterOrigins, &g_CharacterOrigins);
        StructClearFields(ParseCharacterOrigins, &g_VillainOrigins);
        powerDefines_Destroy();
        // What the rest of the sequence left behind, so that later tests start from nothing.
        powerdict_BuildSharedSetList(nullptr);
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
    static inline int s_popHelpCalls = 0;
    static inline int s_originsAtPopHelp = -1;
};

TEST_F(LoadDef, TheStepsRunInOrderAndAFolderWithoutPowersIsStopped) {
    CharacterOrigins parsed{};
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
    LoadDefHooks hooks;
    hooks.popHelpLoad = [] {
        ++s_popHelpCalls;
        s_originsAtPopHelp = eaSize(&g_CharacterOrigins.ppOrigins);
    };
    loaddef_SetHooks(hooks);
    vtrtest::ErrorCapture errors;  // the sets without files are reported; not the matter here
    testing::internal::CaptureStdout();
    load_def();
    const std::string out = testing::internal::GetCapturedStdout();

    // Every step opens its line and closes it, in this order, nested steps inside their parent.
    const std::vector<std::string> steps = {
        "loading vision phase names...",  "loading character origins...",
        "loading villain origins..",      "loading supergroup badges and pophelp..",
        "loading misc..",                 "adding defines..",
        "loading power dictionary and boost sets..", "loading character classes",
        "loading inventory attrib files..", "loading villain classes..",
    };
    std::size_t at = 0;
    for (const std::string& s : steps) {
        const std::size_t found = out.find(s, at);
        ASSERT_NE(found, std::string::npos) << s << " after offset " << at << " in:\n" << out;
        at = found + s.size();
    }
    std::size_t dones = 0;
    for (std::size_t p = out.find("done"); p != std::string::npos; p = out.find("done", p + 1)) ++dones;
    EXPECT_EQ(dones, steps.size());
    std::size_t tooMany = 0;
    for (const std::string& t : errors.texts())
        tooMany += t.find("Too many vision phases in definition file!") != std::string::npos;
    EXPECT_EQ(tooMany, 1u);
    EXPECT_EQ(eaSize(&g_VisionPhaseNames.ppchNames), 33);

    // The origins were there before the pop-up help; the powers and classes never came.
    EXPECT_EQ(s_popHelpCalls, 1);
    EXPECT_EQ(s_originsAtPopHelp, eaSize(&parsed.ppOrigins));
    EXPECT_GT(s_originsAtPopHelp, 0);
    EXPECT_STREQ(loaddef_MissingSet(), "powers");
    EXPECT_TRUE(loaddef_HaveDefinitions());
    StructClearFields(ParseCharacterOrigins, &parsed);
}

TEST_F(LoadDef, AFolderWithoutDefinitionsIsNotStoppedAndTheFirstEmptySetIsNamed) {
    start();
    EXPECT_FALSE(loaddef_HaveDefinitions());

    // The three sets are checked in the order powers, classes, origins.
    BasePower* power = reinterpret_cast<BasePower*>(&s_popHelpCalls);
    CharacterClass* cls = reinterpret_cast<CharacterClass*>(&s_popHelpCalls);
    CharacterOrigin* origin = reinterpret_cast<CharacterOrigin*>(&s_popHelpCalls);
    EXPECT_STREQ(loaddef_MissingSet(), "powers");
    eaPush(&g_PowerDictionary.ppPowers, power);
    EXPECT_STREQ(loaddef_MissingSet(), "classes");
    eaPush(&g_CharacterClasses.ppClasses, cls);
    EXPECT_STREQ(loaddef_MissingSet(), "origins");
    eaPush(&g_CharacterOrigins.ppOrigins, origin);
    EXPECT_EQ(loaddef_MissingSet(), nullptr);
    eaDestroy(&g_PowerDictionary.ppPowers);
    eaDestroy(&g_CharacterClasses.ppClasses);
    eaDestroy(&g_CharacterOrigins.ppOrigins);
}

}  // namespace

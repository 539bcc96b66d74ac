// The costume and power-customisation files: names, folders and kinds, the save request's
// checks and questions, writes that replace whole files, and the costume loader's clamping,
// refusals, kept weapon regions, repairs and error lists.
#include "costumefilefixture.h"
#include "powercustfixture.h"

#include <cmath>
#include <filesystem>

#include "character/defsets.h"
#include "character/powercust.h"
#include "core/estring.h"
#include "core/stringcache.h"
#include "charcreate/sgcostume.h"
#include "costume/bodypart.h"
#include "support/killedwrites.h"
#include "system/sysinfo.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

using namespace costumefiletest;
namespace fs = std::filesystem;

// Saves and loads costume and power-customisation files in a test folder, then checks the bytes on
// disk, the messages shown, the menu and the bits in costumeLoad().errors. A load test usually has
// costumeText() write the worn costume with one change, passes that text through load(), and
// compares me->costume with what was worn before. The costume kept when the load screen opens is
// the source for what a load does not take from the file, so SetUp opens that screen first. A
// second fixture below covers the power-customisation lists, which share the save call and differ
// by kind. Load state such as forceLoad outlasts a single load, so tests that change it set it
// back.
class CostumeFiles : public CostumeFileFixture {
protected:
    // As the load screen opens: the costume worn now kept as the current one.
    void SetUp() override {
        CostumeFileFixture::SetUp();
        loadCostumeMenuOpen(MENU_COSTUME);
        // Opening a screen only asks for the menu switch; this serves it, so that a test starts
        // with none pending.
        serveSwitchOnly();
    }
    // The costume a load falls back on, for example for a refused part or for the height of an
    // existing character.
    static Costume* current() { return costumeLoad().kept; }
    // Writes the text as a file and loads it by path. True means the costume was applied, not that
    // it had no errors: a bad colour returns true with its bit set, so tests check
    // costumeLoad().errors as well.
    bool load(const std::string& text, const char* name = "Test.costume") {
        return costumeFileLoad(costumeFile(name, text).c_str(), false);
    }
    // The zeroed part gets its defaults from the parse table before it joins the array. The
    // costume owns it from then on, so the caller must not free the returned pointer.
    static CostumePart* addPart(Costume* c) {
        auto* p = static_cast<CostumePart*>(calloc(1, sizeof(CostumePart)));
        StructInitFields(sizeof(CostumePart), p, ParseCostumePart);
        eaPush(&c->parts, p);
        return p;
    }
};

TEST_F(CostumeFiles, EachKindNamesItsFileInItsFolder) {
    const struct {
        int kind;
        const char* file;
    } cases[] = {{kCostumeFileCostume, "costumes/Raptor.costume"},
                 {kCostumeFilePowerCust, "PowerCust/Raptor.powerCust"},
                 {kCostumeFilePowerCustPrimary, "PowerCust/Raptor.powerCustPrimary"},
                 {kCostumeFilePowerCustSecondary, "PowerCust/Raptor.powerCustSecondary"}};
    for (const auto& c : cases) EXPECT_EQ(costumeFilePath("Raptor", c.kind), folders.dir.path() + "/" + c.file);
    // Outside the tests both folders sit beside the program, with no length cut.
    costumeFileSetBaseForTests(nullptr);
    char exe[1024];
    getExecutableDir(exe, sizeof exe);
    EXPECT_EQ(std::string(costume_GetDir()), std::string(exe) + "/costumes");
    EXPECT_EQ(std::string(powerCust_GetDir()), std::string(exe) + "/PowerCust");
    const std::string longName(250, 'v');
    // "/PowerCust/" has 11 characters and ".powerCustSecondary" has 19, so a name of 250 gives the
    // program's folder plus 280. A fixed buffer that cut the path would make it shorter.
    EXPECT_EQ(costumeFilePath(longName.c_str(), 3).size(), std::strlen(exe) + 11 + 250 + 19);
}

TEST_F(CostumeFiles, TypedNamesFollowTheStrictNameRulesAndNameNoPath) {
    const struct {
        const char* name;
        bool saved;
    } cases[] = {
        {"", false},           {"Ra", false},           {"Raptor", true},     {"Veraviri Blue", true},
        {"Rap-tor", true},     {"Veraviriquenatolasor", true},  // 20 characters
        {"Veraviriquenatolasorx", false},                      // 21
        {".Raptor", false},    {"Rap/tor", false},       {"Rap..tor", false},  {"Rap*tor", false},
        {"Rap:tor", false},    {"Rap\\tor", false},      {"Rap?tor", false},   {"Rap,tor", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages, sounds and the folder are cleared for each name, so that what is found
        // afterwards comes from this save alone.
        dialogResetForTests();
        creationtest::sounds().clear();
        fs::remove_all(folders.costumes());
        costumeFileSave(c.name, kCostumeFileCostume);
        // Both outcomes play the same sound, so only the message and the file tell a saved name
        // from a refused one.
        EXPECT_EQ(creationtest::sounds(), std::vector<std::string>{"N_Error"});
        EXPECT_EQ(dialogTexts(), std::vector<std::string>{c.saved ? "CostumeSaved" : "InvalidName"});
        EXPECT_EQ(fs::exists(costumeFilePath(c.name, kCostumeFileCostume)), c.saved);
        if (!c.saved) {
            // The folder was removed above, so its absence shows that a refused name stops the
            // save before anything is created on disk.
            EXPECT_FALSE(fs::exists(folders.costumes()));
        }
    }
    EXPECT_TRUE(nameRuleCall().strict);
    EXPECT_EQ(nameRuleCall().maxChars, 20);
}

TEST_F(CostumeFiles, ACostumeSaveTellsAndReturnsWhileThePowerHalvesStay) {
    saveCostumeMenuOpen(MENU_COSTUME);
    serveSwitchOnly();
    ASSERT_EQ(menuCurrent(), MENU_SAVECOSTUME);
    costumeFileSave("Raptor", kCostumeFilePowerCustPrimary);
    // Any switch the save had asked for is served here; without this the check that the save
    // screen is still open could pass too early.
    serveSwitchOnly();
    EXPECT_TRUE(fs::exists(folders.powerCust() + "/Raptor.powerCustPrimary"));
    EXPECT_TRUE(dialogTexts().empty());
    EXPECT_EQ(menuCurrent(), MENU_SAVECOSTUME);
    costumeFileSave("Raptor", kCostumeFileCostume);
    serveSwitchOnly();
    EXPECT_EQ(readFile(folders.costumes() + "/Raptor.costume"), costumeText());
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"CostumeSaved"});
    // The save returns to MENU_COSTUME, the menu that was given when the save screen was opened.
    EXPECT_EQ(menuCurrent(), MENU_COSTUME);
}

TEST_F(CostumeFiles, AnExistingFileIsReplacedOnlyAfterYes) {
    const std::string path = costumeFile("Raptor.costume", "kept");
    costumeFileSave("Raptor", kCostumeFileCostume);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"FileExists"});
    // Until an answer comes the save is only a question. No drops it and leaves the file alone, so
    // the second save has to ask again.
    dialogAnswerYesNo(false);
    EXPECT_TRUE(dialogTexts().empty());
    EXPECT_EQ(readFile(path), "kept");
    costumeFileSave("Raptor", kCostumeFileCostume);
    dialogAnswerYesNo(true);
    EXPECT_EQ(readFile(path), costumeText());
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"CostumeSaved"});
}

// Names differ by case on this system: a file in another case is the same costume, kept under its
// real name.
TEST_F(CostumeFiles, AFileInAnotherCaseIsFoundAndKeptByItsRealName) {
    const std::string path = costumeFile("RAPTOR.COSTUME", "kept");
    costumeFileSave("Raptor", kCostumeFileCostume);
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"FileExists"});
    dialogAnswerYesNo(true);
    EXPECT_EQ(readFile(path), costumeText());
    // The new text went into RAPTOR.COSTUME; a second file beside it would show the same costume
    // twice in the list.
    EXPECT_FALSE(fs::exists(folders.costumes() + "/Raptor.costume"));
    const std::vector<CostumeLoadEntry> listed = costumeLoadListFolder(folders.costumes().c_str());
    ASSERT_EQ(listed.size(), 1u);
    // The shown name loses its extension whatever the extension's case, while fileName keeps the
    // name as it is on disk.
    EXPECT_EQ(listed[0].name, "RAPTOR");
    EXPECT_EQ(listed[0].fileName, "RAPTOR.COSTUME");
    costumeLoadScreen().entries = listed;
    costumeLoadScreen().selected = 0;
    // The path is built from fileName. Built from the shown name it would be "RAPTOR.costume",
    // which is not the name on disk.
    EXPECT_TRUE(costumeFileLoad((folders.costumes() + "/" + listed[0].fileName).c_str(), false));
}

TEST_F(CostumeFiles, AFailedWriteIsToldAndNeverCalledSaved) {
    // An ordinary file takes the folder's place, so the folder cannot be created and the write has
    // to fail.
    folders.dir.write("costumes", "a file where the folder goes");
    saveCostumeMenuOpen(MENU_COSTUME);
    serveSwitchOnly();
    costumeFileSave("Raptor", kCostumeFileCostume);
    serveSwitchOnly();
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"CostumeSaveFailed"});
    // After a failure the save screen stays open, unlike after a successful costume save.
    EXPECT_EQ(menuCurrent(), MENU_SAVECOSTUME);
    EXPECT_EQ(readFile(folders.costumes()), "a file where the folder goes");
}

// A save killed at any moment leaves the old file or the new one, never a part of one.
TEST_F(CostumeFiles, ASaveKilledMidwayLeavesTheOldOrTheNewFile) {
    fs::create_directories(folders.costumes());
    const std::string path = folders.costumes() + "/Raptor.costume";
    ASSERT_TRUE(costumeFileWrite(path.c_str(), kCostumeFileCostume));
    const std::string first = readFile(path);
    // The two whole texts differ in this one scale. The killed writes below switch between 0 and
    // 0.5, so the first text matches one of them only if the worn costume starts with a bone scale
    // of 0.
    me->costume->scales[kCostumeBoneScale] = 0.5f;
    ASSERT_TRUE(costumeFileWrite(path.c_str(), kCostumeFileCostume));
    const std::string second = readFile(path);
    // With equal texts the final check could not tell the old file from the new one.
    ASSERT_NE(first, second);
    const std::vector<std::string> left = vtrtest::contentsAfterKilledWrites(path, [&](int i) {
        me->costume->scales[kCostumeBoneScale] = i % 2 ? 0.5f : 0.0f;
        costumeFileWrite(path.c_str(), kCostumeFileCostume);
    });
    // The count is checked first, since a loop over an empty result would pass without testing
    // anything.
    ASSERT_EQ(left.size(), 3u);
    for (const std::string& after : left) EXPECT_TRUE(after == first || after == second) << after.size();
}

TEST_F(CostumeFiles, ACostumeWrittenAndReadWritesTheSameBytes) {
    costume->parts[1]->color[0] = costumeColor(200, 0, 0);
    // -0.25 is exact in binary, so its text form gives the same number back when read.
    costume->scales[kCostumeHeadScale] = -0.25f;
    fs::create_directories(folders.costumes());
    const std::string path = folders.costumes() + "/Raptor.costume";
    ASSERT_TRUE(costumeFileWrite(path.c_str(), kCostumeFileCostume));
    const std::string written = readFile(path);
    Costume* read = costumeFileParse(written.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(eaSize(&read->parts), kCostumePartSlots);
    // Both results belong to the test: the text is an estring and goes to estrDestroy(), the
    // parsed costume to costume_Destroy().
    char* again = costume_WriteText(read);
    EXPECT_EQ(std::string(again), written);
    estrDestroy(&again);
    costume_Destroy(read);
}

TEST_F(CostumeFiles, ScalesAreClampedOrTheFileIsRefused) {
    // The overall scale is treated more strictly than the others: 40 refuses the file, while a
    // head scale of 3 is cut to 1 and a nose scale of -7 to -1. A value that is not a number
    // refuses the file for either kind, since it cannot be clamped to an end of the range.
    const struct {
        const char* what;
        int index;
        float value;
        bool applied;
        float worn;
    } cases[] = {
        {"Scale 40", kCostumeScale, 40, false, 0},
        {"HeadScale 3", kCostumeHeadScale, 3, true, 1},
        {"last NoseScales -7", kCostumeFaceScales + 20, -7, true, -1},
        {"BoneScale not a number", kCostumeBoneScale, NAN, false, 0},
        {"Scale not a number", kCostumeScale, NAN, false, 0},
    };
    // With an id of 0 the height comes from the file. An existing character outside the body
    // editor would keep its own.
    me->dbId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = costumeText();
        const bool ok = load(costumeText([&](Costume* x) { x->scales[c.index] = c.value; }));
        EXPECT_EQ(ok, c.applied);
        if (c.applied) {
            // Clamping is silent: the file is applied and no error bit is set.
            EXPECT_EQ(costumeLoad().errors, 0);
            EXPECT_FLOAT_EQ(me->costume->scales[c.index], c.worn);
        } else {
            // The body type bit is masked out, so it may be set or not; apart from it the scale
            // bit must be the only one.
            EXPECT_EQ(costumeLoad().errors & ~kCostumeLoadBodyType, kCostumeLoadScale);
            EXPECT_EQ(costumeText(), before) << "nothing applied";
        }
        // Put back to 0, so that a clamped 1 or -1 is not carried into the text of the next case.
        me->costume->scales[c.index] = 0;
    }
}

TEST_F(CostumeFiles, AFileOfAnotherSlotCountIsRefused) {
    // 29 and 31 are one short of and one over 30 slots, and 0 is a costume with no parts at all.
    for (int slots : {29, 31, 0}) {
        SCOPED_TRACE(slots);
        const std::string before = costumeText();
        // Only one of the two loops does anything for a given count. A popped part no longer
        // belongs to the costume, so it has to be destroyed here.
        const std::string text = costumeText([&](Costume* x) {
            while (eaSize(&x->parts) > slots) StructDestroy(ParseCostumePart, eaPop(&x->parts));
            while (eaSize(&x->parts) < slots) addPart(x);
        });
        EXPECT_FALSE(load(text));
        EXPECT_EQ(costumeLoad().errors, kCostumeLoadPartCount);
        EXPECT_EQ(costumeText(), before);
        EXPECT_EQ(costumeLoadErrorText(), "CostumeInvalidNumPartString");
    }
}

TEST_F(CostumeFiles, AnExistingCharactersHeightChangesOnlyInTheBodyEditor) {
    // Only the pair 7 and 0, an existing character outside the body editor, keeps the current
    // 0.25. The other three take the file's 1.5. The load succeeds in all four, so an ignored
    // height is not an error.
    const struct {
        int dbId;
        int bodyEdit;
        float height;
    } cases[] = {{0, 0, 1.5f}, {0, 1, 1.5f}, {7, 0, 0.25f}, {7, 1, 1.5f}};
    const std::string text = costumeText([](Costume* x) { x->scales[kCostumeScale] = 1.5f; });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dbId << " " << c.bodyEdit);
        me->dbId = c.dbId;
        creation().bodyEditMode = c.bodyEdit;
        current()->scales[kCostumeScale] = 0.25f;
        EXPECT_TRUE(load(text));
        EXPECT_FLOAT_EQ(me->costume->scales[kCostumeScale], c.height);
    }
    // The mode is global state and would change how later loads treat the height.
    creation().bodyEditMode = 0;
    me->dbId = 0;
}

// A shared file may hold texts of any length: over 300 characters a header text refuses the
// file, a part's names are cleared and its art becomes "none".
TEST_F(CostumeFiles, OverLongTextsAreClearedOrRefuseTheFile) {
    // The two lengths stand on either side of the limit: 300 is still accepted, 301 is not.
    const std::string at300(300, 'v'), over(301, 'v');
    const struct {
        const char* what;
        std::function<void(Costume*)> change;
        bool applied;
        int bit;
    } cases[] = {
        {"EntTypeFile of 300", [&](Costume* x) { x->entTypeFile = stringCacheAdd(at300.c_str()); }, true, 0},
        {"EntTypeFile of 301", [&](Costume* x) { x->entTypeFile = stringCacheAdd(over.c_str()); }, false,
         kCostumeLoadUnreadable},
        {"CostumeFilePrefix of 301", [&](Costume* x) { x->filePrefix = stringCacheAdd(over.c_str()); }, false,
         kCostumeLoadUnreadable},
        {"Geometry of 301 in slot 2", [&](Costume* x) { x->parts[2]->geometry = stringCacheAdd(over.c_str()); },
         true, kCostumeLoadLongPart},
        {"DisplayName of 301 in slot 2", [&](Costume* x) { x->parts[2]->displayName = stringCacheAdd(over.c_str()); },
         true, kCostumeLoadLongPart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(costumeText(c.change)), c.applied);
        // A case without a bit checks only that neither length error is set; other errors are not
        // ruled out.
        if (c.bit) {
            EXPECT_TRUE(costumeLoad().errors & c.bit) << costumeLoad().errors;
        } else {
            EXPECT_EQ(costumeLoad().errors & (kCostumeLoadUnreadable | kCostumeLoadLongPart), 0);
        }
        if (c.bit == kCostumeLoadLongPart) {
            EXPECT_NE(std::find(costumeLoad().badParts.begin(), costumeLoad().badParts.end(), 2),
                      costumeLoad().badParts.end());
            // The length 4 is that of "none". It holds for the over-long display name too, so one
            // bad text in a part costs the part its geometry. A null geometry counts as length 0
            // and would fail.
            EXPECT_EQ(std::strlen(me->costume->parts[2]->geometry ? me->costume->parts[2]->geometry : ""), 4u);
        }
    }
}

TEST_F(CostumeFiles, ColourErrorsNameTheirSlotAndForceLoadCorrectsThem) {
    const int pants = bodyPartIndexFromName("Pants");
    // The expected text below counts slots from 1, so index 2 is printed as 3. The skin belongs to
    // no slot and is printed as 0.
    ASSERT_EQ(pants, 2);
    const struct {
        const char* what;
        std::function<void(Costume*)> change;
        const char* text;
    } cases[] = {
        {"a part", [&](Costume* x) { x->parts[pants]->color[0] = costumeColor(1, 2, 3); }, "Colours: 3 Pants "},
        {"the skin", [](Costume* x) { x->skinColor = costumeColor(1, 2, 3); }, "Colours: 0 SkinColor "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is made once, before the loads, because each load changes the worn costume that
        // costumeText() starts from.
        const std::string fileText = costumeText(c.change);
        costumeLoad().forceLoad = false;
        // A colour outside the palettes does not refuse the file: it is applied with the error bit
        // set, and the force load is offered as the way to correct it.
        EXPECT_TRUE(load(fileText));
        EXPECT_EQ(costumeLoad().errors, kCostumeLoadBadColor);
        EXPECT_EQ(costumeLoadErrorText(), c.text);
        EXPECT_TRUE(costumeLoadForceOffered());
        costumeLoad().forceLoad = true;
        EXPECT_TRUE(load(fileText));
        EXPECT_EQ(costumeLoad().errors, 0);
        // Both colours are checked in both cases, so neither a part nor the skin may be left with
        // the wrong colour.
        EXPECT_NE(me->costume->skinColor, costumeColor(1, 2, 3));
        EXPECT_NE(me->costume->parts[pants]->color[0], costumeColor(1, 2, 3));
    }
    costumeLoad().forceLoad = false;
}

TEST_F(CostumeFiles, ForceLoadTakesARefusedPartFromTheCurrentCostume) {
    const int chest = bodyPartIndexFromName("Chest");
    // Copied into a string of its own, because the loads below replace what the worn costume
    // holds.
    const std::string wornGeometry = me->costume->parts[chest]->geometry ? me->costume->parts[chest]->geometry : "";
    const std::string fileText = costumeText([&](Costume* x) { x->parts[chest]->geometry = stringCacheAdd("GEO_Veraviri_Unknown"); });
    EXPECT_TRUE(load(fileText));
    EXPECT_TRUE(costumeLoad().errors & kCostumeLoadBadPart);
    // Being below this value means that no error bit at or above it is set, so everything wrong
    // here can be repaired by a force load.
    EXPECT_LT(costumeLoad().errors, kCostumeLoadRepairable);
    EXPECT_NE(std::find(costumeLoad().badParts.begin(), costumeLoad().badParts.end(), chest),
              costumeLoad().badParts.end());
    EXPECT_EQ(text(me->costume->parts[chest]->geometry), text("GEO_Veraviri_Unknown")) << "shown as the file holds it";
    costumeLoad().forceLoad = true;
    EXPECT_TRUE(load(fileText));
    EXPECT_EQ(costumeLoad().errors, 0);
    // The piece comes from the costume kept when the load screen opened. The unforced load has
    // already put the unknown piece on the worn one.
    EXPECT_EQ(text(me->costume->parts[chest]->geometry), text(wornGeometry.c_str()));
    costumeLoad().forceLoad = false;
}

// A weapon kept because the file holds the same kind brings its stance along to the preview.
TEST_F(CostumeFiles, AKeptWeaponsStanceIsAddedToThePreviewsBits) {
    // The list is global: what it held is released and the struct emptied before the parse, so
    // that Blade_Long is its only weapon. The same is done after the loop.
    StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
    g_CostumeWeaponStances = CostumeWeaponStances{};
    ASSERT_TRUE(ParserReadText("Weapon Blade_Long Katana\n", ParseCostumeWeaponStances, &g_CostumeWeaponStances));
    const int weapon = bodyPartIndexFromName("Weapon");
    ASSERT_GE(weapon, 0);
    const struct {
        const char* what;
        const char* display;
        const char* wornFx;
        bool stance;
    } cases[] = {
        {"a weapon with a stance", "P100", "weapons/Blade_Long/glow.fx", true},
        {"a weapon the list does not know", "P100", "weapons/Vorastaff/glow.fx", false},
        {"a part without a display name", nullptr, "weapons/Blade_Long/glow.fx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Costume* worn = costume_Clone(me->costume);
        Costume* file = costume_Clone(me->costume);
        // Both costumes hold the same weapon, so the same-kind rule is met in every case and only
        // the stance lookup varies.
        for (Costume* x : {worn, file}) {
            costume_SetPartGeometry("GEO_Blade", x, weapon);
            costume_SetPartFx(c.wornFx, x, weapon);
            x->parts[weapon]->regionName = stringCacheAdd("Weapons");
        }
        // Set on the worn costume alone, since its part is the one the expected stance is taken
        // from below.
        worn->parts[weapon]->displayName = c.display ? stringCacheAdd(c.display) : nullptr;
        // Cleared for each case, or the code found in the first would still be there when the
        // later ones expect 0.
        costumeLoad().stanceCode = 0;
        costumeFileKeepPowerParts(file, worn);
        // This is true in all three cases, so it says only that the weapon was kept; whether a
        // stance was found shows in stanceCode.
        EXPECT_TRUE(costumeLoad().stanceKept);
        const int code = sgStanceOfPart(worn->parts[weapon]);
        EXPECT_EQ(costumeLoad().stanceCode, c.stance ? code : 0);
        if (c.stance) {
            // Comparing with the whole mask asks for all of the weapon bits, where a plain test
            // would accept a single one.
            EXPECT_EQ(code & kSgStanceWeaponBits, kSgStanceWeaponBits);
        }
        costume_Destroy(file);
        costume_Destroy(worn);
    }
    StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
    g_CostumeWeaponStances = CostumeWeaponStances{};
}

TEST_F(CostumeFiles, AnotherBodyTypeIsNamedAloneAndCannotBeForced) {
    EXPECT_TRUE(load(costumeText([](Costume* x) { x->bodyType = 1; })));
    // Other bits may be set along with this one, but the text below still names the body type and
    // nothing else.
    EXPECT_TRUE(costumeLoad().errors & kCostumeLoadBodyType);
    EXPECT_EQ(costumeLoadErrorText(), "CostumeGenderErrorString");
    EXPECT_FALSE(costumeLoadForceOffered());
}

// The weapon regions come from the current costume unless the file holds the same kind of weapon.
TEST_F(CostumeFiles, TheWeaponRegionsAreKeptFromTheCurrentCostume) {
    const int weapon = bodyPartIndexFromName("Weapon");
    ASSERT_GE(weapon, 0);
    // The kind of weapon is read from the effect's path, so a test weapon needs an effect and a
    // region as well as a geometry.
    auto wield = [&](Costume* x, const char* geometry, const char* fx, const char* region) {
        costume_SetPartGeometry(geometry, x, weapon);
        costume_SetPartFx(fx, x, weapon);
        x->parts[weapon]->regionName = region ? stringCacheAdd(region) : nullptr;
    };
    // Two weapons are of one kind when the folder below "weapons" matches: "weapons/Blade/glow.fx"
    // and "WEAPONS\blade\other.fx" do, as letter case, slash direction and file name do not count.
    // The body type must match too, so body 4 gets the worn blade back despite the same folder. A
    // file with no weapon also takes the worn one.
    const struct {
        const char* what;
        int fileBody;
        const char* fileGeometry;
        const char* fileFx;
        const char* fileRegion;
        const char* expected;
    } cases[] = {
        {"another weapon", 0, "GEO_Staff", "weapons/Staff/glow.fx", "Weapons", "GEO_Blade"},
        {"the same kind of weapon", 0, "GEO_Staff", "WEAPONS\\blade\\other.fx", "weapons", "GEO_Staff"},
        {"the same kind on another body", 4, "GEO_Staff", "weapons/Blade/other.fx", "Weapons", "GEO_Blade"},
        {"none in the file", 0, "none", nullptr, nullptr, "GEO_Blade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Costume* worn = costume_Clone(me->costume);
        Costume* file = costume_Clone(me->costume);
        wield(worn, "GEO_Blade", "weapons/Blade/glow.fx", "Weapons");
        wield(file, c.fileGeometry, c.fileFx, c.fileRegion);
        file->bodyType = c.fileBody;
        // Changes the file's costume in place; the worn costume is only the source.
        costumeFileKeepPowerParts(file, worn);
        EXPECT_EQ(text(file->parts[weapon]->geometry), text(c.expected));
        costume_Destroy(file);
        costume_Destroy(worn);
    }
    // A slot outside the weapon regions is the file's.
    Costume* worn = costume_Clone(me->costume);
    Costume* file = costume_Clone(me->costume);
    costume_SetPartGeometry("GEO_Pants", worn, 2);
    // Slot 2 is the pants, so the worn piece must not replace the file's here.
    costume_SetPartGeometry("GEO_Other", file, 2);
    costumeFileKeepPowerParts(file, worn);
    EXPECT_EQ(text(file->parts[2]->geometry), text("GEO_Other"));
    costume_Destroy(file);
    costume_Destroy(worn);
}

TEST_F(CostumeFiles, AnUnreadableFileIsRefused) {
    // An empty text, a quote that is never closed and control bytes all end as the same error,
    // with the worn costume unchanged.
    for (const char* fileText : {"", "CostumePart\n\tName \"unterminated\n", "\x01\x02\x03"}) {
        SCOPED_TRACE(fileText);
        const std::string before = costumeText();
        EXPECT_FALSE(load(fileText));
        EXPECT_EQ(costumeLoad().errors, kCostumeLoadUnreadable);
        EXPECT_EQ(costumeText(), before);
    }
    EXPECT_FALSE(costumeFileLoad((folders.costumes() + "/Missing.costume").c_str(), false));
    EXPECT_EQ(costumeLoadErrorText(), "InvalidCostumeErrorString");
}

// Gives the entity one entry in each of two power categories, Ember_Blast and Ember_Guard, so that
// each half of the list has something to hold and a wrongly placed entry shows by its prefix.
class PowerCustFiles : public powercusttest::PowerCustFixture {
protected:
    void SetUp() override {
        PowerCustFixture::SetUp();
        // The folders start after the base fixture and stop before it is torn down.
        folders.start();
        give("Ember_Blast.Glow.Glow_Bolt", "Cinder", powercusttest::rgba(10, 20, 30), powercusttest::rgba(40, 50, 60));
        give("Ember_Guard.Shell.Shell_Ward", "Cinder");
    }
    void TearDown() override {
        folders.stop();
        PowerCustFixture::TearDown();
    }
    // Reads a file into a list of its own and returns the power names. Entries whose power was not
    // found are left out, and the names are copied because the list is destroyed before the
    // return.
    std::vector<std::string> namesIn(const std::string& path) {
        PowerCustList* list = powerCustList_Create();
        EXPECT_TRUE(powerCustFileRead(path.c_str(), list)) << path;
        std::vector<std::string> out;
        for (int i = 0; i < eaSize(&list->ppPowerCust); ++i)
            if (list->ppPowerCust[i]->power) out.emplace_back(list->ppPowerCust[i]->pchPowerName);
        powerCustList_Destroy(list);
        return out;
    }
    FileFolders folders;
};

TEST_F(PowerCustFiles, TheHalvesHoldTheirCategorysEntriesAndTheWholeListAll) {
    // Kind 1 is the whole list, 2 the primary half and 3 the secondary half.
    for (int kind : {1, 2, 3}) costumeFileSave("Raptor", kind);
    const std::vector<std::string> primary = namesIn(costumeFilePath("Raptor", 2));
    const std::vector<std::string> secondary = namesIn(costumeFilePath("Raptor", 3));
    const std::vector<std::string> all = namesIn(costumeFilePath("Raptor", 1));
    ASSERT_FALSE(primary.empty());
    ASSERT_FALSE(secondary.empty());
    for (const std::string& n : primary) EXPECT_EQ(n.rfind("Ember_Blast.", 0), 0u) << n;
    for (const std::string& n : secondary) EXPECT_EQ(n.rfind("Ember_Guard.", 0), 0u) << n;
    // The halves together make up the whole, so no entry is lost or written to both.
    EXPECT_EQ(all.size(), primary.size() + secondary.size());
    // Writing a half must not move entries out of the entity's own list.
    EXPECT_EQ(eaSize(&me->powerCust->ppPowerCust), int(all.size())) << "the entries stay the entity's";
}

TEST_F(PowerCustFiles, AClassWithoutAPrimaryEntryWritesAnEmptyHalf) {
    // Neither of the two entries belongs to "Pool", so the primary half has nothing to write.
    cls_.pcat[kClassCategory_Primary] = category("Pool");
    costumeFileSave("Raptor", kCostumeFilePowerCustPrimary);
    EXPECT_EQ(readFile(costumeFilePath("Raptor", 2)).find("PowerCustomization"), std::string::npos);
}

TEST_F(PowerCustFiles, AListWrittenAndReadWritesTheSameBytes) {
    costumeFileSave("Raptor", kCostumeFilePowerCust);
    const std::string written = readFile(costumeFilePath("Raptor", 1));
    ASSERT_NE(written.find("Cinder"), std::string::npos);
    PowerCustList* list = powerCustList_Create();
    ASSERT_TRUE(powerCustFileReadText(written.c_str(), list));
    char* again = nullptr;
    // The writer allocates the estring from the null pointer, and estrDestroy() frees it below.
    ParserWriteTextString(&again, ParsePowerCustList, list);
    EXPECT_EQ(std::string(again), written);
    estrDestroy(&again);
    // An entry whose name or token is over 300 characters is dropped.
    const std::string longToken = "PowerCustomization\n\tPowerName Ember_Blast.Glow.Glow_Bolt\n\tToken " +
                                  std::string(301, 't') + "\nEnd\n";
    // Emptied before it is used again, or the entries of the first text would be counted as well.
    powerCustList_Clear(list);
    // The read still succeeds: a token of 301 characters costs the file that one entry, not the
    // whole list.
    ASSERT_TRUE(powerCustFileReadText(longToken.c_str(), list));
    EXPECT_EQ(eaSize(&list->ppPowerCust), 0);
    powerCustList_Destroy(list);
}

}  // namespace

namespace {

// The seed corpus of fuzz_costume_files, made by the writers: a costume file, a zero byte and a
// power-customisation file. With VTR_CHARCREATE_SEED_DIR set they are also written to its
// "costume_files" folder.
TEST_F(PowerCustFiles, WriterMadeSeedsReadBack) {
    costumeMenuSelectForBody(false);
    costumeMenuRefreshParts(false);
    me->costume->skinColor = costumeColor(250, 220, 200);
    const char* seedDir = std::getenv("VTR_CHARCREATE_SEED_DIR");
    const struct {
        const char* name;
        int kind;
        std::function<void()> change;
    } seeds[] = {
        {"whole_list", kCostumeFilePowerCust, [] {}},
        {"primary_half", kCostumeFilePowerCustPrimary, [this] { me->costume->scales[kCostumeHeadScale] = 0.5f; }},
        {"bad_colour", kCostumeFilePowerCustSecondary, [this] { me->costume->parts[2]->color[0] = costumeColor(1, 2, 3); }},
    };
    for (const auto& s : seeds) {
        SCOPED_TRACE(s.name);
        s.change();
        dialogResetForTests();
        // With a Raptor file left from the previous seed, the save would stop at the question
        // about replacing it.
        fs::remove_all(folders.costumes());
        fs::remove_all(folders.powerCust());
        costumeFileSave("Raptor", kCostumeFileCostume);
        costumeFileSave("Raptor", s.kind);
        const std::string costumeFileText = readFile(costumeFilePath("Raptor", kCostumeFileCostume));
        const std::string listText = readFile(costumeFilePath("Raptor", s.kind));
        ASSERT_FALSE(costumeFileText.empty());
        // This also holds for the seed with the bad colour, since such a colour is reported
        // without refusing the file.
        EXPECT_TRUE(costumeFileLoad(costumeFilePath("Raptor", kCostumeFileCostume).c_str(), false));
        PowerCustList* list = powerCustList_Create();
        // A list file with no text is accepted whatever the reader returns for it.
        EXPECT_TRUE(powerCustFileReadText(listText.c_str(), list) || listText.empty());
        powerCustList_Destroy(list);
        if (seedDir) {
            const fs::path dir = fs::path(seedDir) / "costume_files";
            fs::create_directories(dir);
            // Binary mode keeps the bytes as the writers made them. The zero byte needs a string
            // of length 1, because a plain "\0" literal would be taken as empty and leave the two
            // files without a separator.
            std::ofstream(dir / s.name, std::ios::binary) << costumeFileText << std::string(1, '\0') << listText;
        }
    }
}

}  // namespace

// Player-made critters in the running client: the full validation with and without repairs,
// the power-set lookups, loading files into the group lists (new groups, newer files, fatal
// critters), removal and purging, the editor's error text, the preview entity, and saves that a
// kill -9 cannot leave half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>
#include <cstring>

#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "critterfixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/child.h"

namespace {

using crittertest::CritterPtr;
using crittertest::CritterWorld;
using crittertest::critterText;
using crittertest::setText;

// The offset is relative to the moment of the call, so -100 makes a file 100 seconds old and 0
// makes it as new as can be. Two writes in quick succession may get equal timestamps, so a test
// that needs one file newer than another sets the ages itself.
void setMtime(const std::string& path, int secondsFromNow) {
    namespace fs = std::filesystem;
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

using CritterChecks = CritterWorld;

// Each row parses a critter of its own, spoils it in one way and compares the whole result with
// one flag. Because the comparison is for equality, a row also fails when the validator raises a
// second flag that the fault does not deserve.
TEST_F(CritterChecks, EachFaultGivesItsFlag) {
    const struct {
        const char* what;
        const char* extra;  // lines before the costume
        // Runs after the text has been parsed, for faults that are easier to make in the record
        // than in the file, such as a null set name or a missing costume. The lambdas capture
        // nothing, which is what lets them convert to this plain function pointer.
        void (*spoil)(PCC_Critter*);
        // The whole expected result, 0 for an accepted critter. The selection rows work on bits:
        // nine powers use bits 0 to 8, so 511 (2^9 - 1) selects all of them and passes, while 512
        // is bit 9, the first one without a power. In the same way 8 is bit 3, one past a set of
        // three powers.
        uint32_t flag;
    } cases[] = {
        {"valid", "", [](PCC_Critter*) {}, 0},
        {"bad word in the name", "", [](PCC_Critter* c) { setText(c->name, "Zorgbad Kel"); }, PCC_LE_PROFANITY_NAME},
        {"bad word in the group", "", [](PCC_Critter* c) { setText(c->villainGroup, "Zorgbad"); }, PCC_LE_PROFANITY_VG},
        {"tags in the description", "Description \"a <bad> tag\"\n", [](PCC_Critter*) {}, PCC_LE_INVALID_DESC},
        {"description too long", "", [](PCC_Critter* c) { setText(c->description, std::string(1011, 'a').c_str()); },
         PCC_LE_INVALID_DESC},
        {"bad word in the description", "Description \"Zorgbad\"\n", [](PCC_Critter*) {}, PCC_LE_PROFANITY_DESC},
        {"unknown primary set", "", [](PCC_Critter* c) { setText(c->primaryPower, "Sonic_Blast"); },
         PCC_LE_INVALID_PRIMARY_POWER},
        {"no primary set", "", [](PCC_Critter* c) { setText(c->primaryPower, nullptr); }, PCC_LE_INVALID_PRIMARY_POWER},
        {"primary from the secondary category", "", [](PCC_Critter* c) { setText(c->primaryPower, "Force_Field"); },
         PCC_LE_INVALID_PRIMARY_POWER},
        {"custom, 9 powers, 511", "Difficulty Custom\nSelectedPowers 511\n", [](PCC_Critter*) {}, 0},
        {"custom, 9 powers, 512", "Difficulty Custom\nSelectedPowers 512\n", [](PCC_Critter*) {},
         PCC_LE_INVALID_SELECTED_PRIMARY_POWERS},
        {"standard ignores the selection", "SelectedPowers 4096\n", [](PCC_Critter*) {}, 0},
        {"unknown secondary", "", [](PCC_Critter* c) { setText(c->secondaryPower, "Fire_Blast"); },
         PCC_LE_INVALID_SECONDARY_POWER},
        {"custom secondary, 3 powers, 8", "Difficulty2 Custom\nSelectedPowers2 8\n",
         [](PCC_Critter* c) { setText(c->secondaryPower, "Dark_Shield"); }, PCC_LE_INVALID_SELECTED_SECONDARY_POWERS},
        {"travel set", "", [](PCC_Critter* c) { setText(c->travelPower, "Flight"); }, 0},
        {"unknown travel set", "", [](PCC_Critter* c) { setText(c->travelPower, "Teleport"); },
         PCC_LE_INVALID_TRAVEL_POWER},
        {"no costume", "", [](PCC_Critter* c) {
             // The costume is destroyed before the pointer is cleared, as the record held the
             // pointer through which it can be freed. The validator then meets a null costume,
             // which has to give the same flag as a bad body type and not be dereferenced.
             costume_Destroy(c->costume);
             c->costume = nullptr;
         },
         PCC_LE_BAD_COSTUME},
        {"huge body", "", [](PCC_Critter* c) { c->costume->bodyType = 4; }, 0},
        {"body type 2", "", [](PCC_Critter* c) { c->costume->bodyType = 2; }, PCC_LE_BAD_COSTUME},
    };
    for (const auto& c : cases) {
        // Adds the row's description to any failure below, since the expectations read the same
        // for every row.
        SCOPED_TRACE(c.what);
        CritterPtr critter(critterText("Veraviri", "Roreduzaro Pack", c.extra));
        // This has to be an ASSERT: the spoil function dereferences the record straight away.
        ASSERT_NE(critter.p, nullptr);
        c.spoil(critter.p);
        // Starts at a value no row expects, so the 0 below proves that the validator writes the
        // output itself, even when repairs are off and nothing was repaired.
        uint32_t repaired = 99;
        EXPECT_EQ(pcc_ValidateCritter(nullptr, critter.p, false, &repaired), c.flag);
        EXPECT_EQ(repaired, 0u);
    }
    // A missing travel set counts as one outside its category; the localised "none" is "None".
    CritterPtr critter(critterText("Veraviri"));
    // Without a message store a key is its own text, so "NoneString" is what the localised "none"
    // looks like here. Validation writes the plain "None" back into the record although repairs
    // are off, so even a checking call can change the critter.
    setText(critter.p->travelPower, "NoneString");
    EXPECT_EQ(pcc_ValidateCritter(nullptr, critter.p, false, nullptr), 0u);
    EXPECT_STREQ(critter.p->travelPower, "None");
    // A null critter gets a flag of its own. The null last argument here and above shows that a
    // caller may leave out the repair report.
    EXPECT_EQ(pcc_ValidateCritter(nullptr, nullptr, false, nullptr), PCC_LE_NULL);
}

TEST_F(CritterChecks, FixesRepairTextsAndReportThemApart) {
    CritterPtr critter(critterText("Zorgbad Kel", "Zorgbad Pack", "Description \"Zorgbad\"\n"));
    uint32_t repaired = 0;
    // The return value holds only the faults that remain, so a critter whose faults could all be
    // repaired returns 0. What was wrong is found only in the second output, where the three flags
    // are joined.
    EXPECT_EQ(pcc_ValidateCritter(nullptr, critter.p, true, &repaired), 0u);
    EXPECT_EQ(repaired, PCC_LE_PROFANITY_NAME | PCC_LE_PROFANITY_VG | PCC_LE_PROFANITY_DESC);
    EXPECT_STREQ(critter.p->name, "InvalidName");
    EXPECT_STREQ(critter.p->villainGroup, "InvalidVillainGroup");
    EXPECT_STREQ(critter.p->description, "InvalidDescription");
}

TEST_F(CritterChecks, AContactHasBrawlAndNoOtherSets) {
    // The text is parsed twice below, because a repairing call changes its record and the two
    // modes must start from the same input. Its one fault is the secondary set, which a contact
    // may not have.
    const std::string contact = "Name Veraviri\nVillainGroup Ulnessa\nDesignation Contact\nPrimaryPower Brawl\n"
                                "SecondaryPower Force_Field\nTravelPower None\nCostume\n\tBodyType 1\nEnd\n";
    CritterPtr plain(contact);
    EXPECT_EQ(pcc_ValidateCritter(nullptr, plain.p, false, nullptr), PCC_LE_INVALID_SECONDARY_POWER);
    // A fresh record, so nothing the checking call did to the first one can influence the
    // repairing call.
    CritterPtr fixed(contact);
    uint32_t repaired = 0;
    EXPECT_EQ(pcc_ValidateCritter(nullptr, fixed.p, true, &repaired), 0u);
    // The same flag as without repairs, now delivered through the other channel: returned when the
    // fault stays, reported here when it was put right.
    EXPECT_EQ(repaired, PCC_LE_INVALID_SECONDARY_POWER);
    EXPECT_STREQ(fixed.p->secondaryPower, "None");
    // The localised texts stand for the plain ones; any primary but Brawl is refused.
    setText(fixed.p->primaryPower, "Brawl");  // no message store: the key is its own text
    // The secondary set is already "None" from the repair above, so the record is now a contact
    // with only Brawl, and the localised travel text must be turned into the plain one.
    setText(fixed.p->travelPower, "NoneString");
    EXPECT_EQ(pcc_ValidateCritter(nullptr, fixed.p, false, nullptr), 0u);
    EXPECT_STREQ(fixed.p->travelPower, "None");
    // Fire_Blast is a valid primary for the ordinary critters of the other tests; here it is
    // refused because of the Contact designation alone.
    setText(fixed.p->primaryPower, "Fire_Blast");
    EXPECT_EQ(pcc_ValidateCritter(nullptr, fixed.p, false, nullptr), PCC_LE_INVALID_PRIMARY_POWER);
}

TEST_F(CritterChecks, ConflictingSetsAreTestedOnlyWithAnEntityAndNoOtherFault) {
    // The switch stays on for the whole test, so the 0 without an entity means that the conflict
    // was not asked about, not that there was none.
    crittertest::g_conflict = true;
    CritterPtr critter(critterText("Veraviri"));
    EXPECT_EQ(pcc_ValidateCritter(nullptr, critter.p, false, nullptr), 0u);
    Entity* e = entCreate();
    EXPECT_EQ(pcc_ValidateCritter(e, critter.p, false, nullptr), PCC_LE_CONFLICTING_POWERSETS);
    // Now there are two reasons to refuse, a travel set outside its category and the conflict.
    // Only the first is reported: the conflict test is left out once another fault is known, and
    // the flags are not joined.
    setText(critter.p->travelPower, "Teleport");
    EXPECT_EQ(pcc_ValidateCritter(e, critter.p, false, nullptr), PCC_LE_INVALID_TRAVEL_POWER);
    entFree(e);
    entResetForTests();
}

TEST_F(CritterChecks, PowerSetLookups) {
    // The rows pin three rules. Names match without regard to case, and the display name has the
    // set's own spelling ("ice_blast" shows as "Ice_Blast"). A set is found only in its own
    // category, so Flight is index 0 in category 2 and unknown in category 0 or 3. Category -1
    // shows Brawl whatever the name, although its index is still -1.
    const struct {
        int category;
        const char* set;
        int index;
        const char* display;
    } cases[] = {
        {0, "Ice_Blast", 1, "Ice_Blast"},   {0, "ice_blast", 1, "Ice_Blast"},    {1, "Force_Field", 0, "Force_Field"},
        {2, "Flight", 0, "Flight"},         {0, "Flight", -1, "UnknownString"}, {3, "Flight", -1, "UnknownString"},
        {0, "none", -1, "NoneString"},      {0, nullptr, -1, "UnknownString"},  {-1, "Anything", -1, "Brawl"},
    };
    for (const auto& c : cases) {
        // A null set name is replaced before it joins the string, as appending a null char pointer
        // to std::string is undefined behaviour.
        SCOPED_TRACE(std::to_string(c.category) + " " + (c.set ? c.set : "(none)"));
        EXPECT_EQ(pcc_PowerSetIndex(c.category, c.set), c.index);
        EXPECT_STREQ(pcc_PowerSetDisplayName(c.category, c.set), c.display);
    }
}

using CritterLists = CritterWorld;

TEST_F(CritterLists, ALoadedCritterJoinsItsGroupMadeWithoutAFileAndTheAllList) {
    critters.write("kel.critter", critterText("Zorvathi Kel"));
    // This critter names the all-critters list as its own group. It must be entered there once,
    // not once as its group and once as the common list, which the count of 2 below checks. Its
    // path also shows that subfolders are searched.
    critters.write("sub/ulna.critter", critterText("Ulnessa", "AllCritterListText"));
    // The content is a valid critter, so only the file's extension can keep it out.
    critters.write("notes.txt", critterText("Pelidune"));
    pcc_LoadFolder();
    // Stops here when the group is missing, as the next line reads through the pointer.
    ASSERT_NE(group("Roreduzaro Pack"), nullptr);
    EXPECT_EQ(group("Roreduzaro Pack")->sourceFile, nullptr);
    EXPECT_EQ(members("Roreduzaro Pack"), 1);
    EXPECT_EQ(members("AllCritterListText"), 2);
    PCC_Critter* kel = member("Roreduzaro Pack", "Zorvathi Kel");
    ASSERT_NE(kel, nullptr);
    EXPECT_EQ(member("AllCritterListText", "Zorvathi Kel"), kel);  // one shared record
    // The reference file is the path relative to the critter folder, and the lookup below finds
    // the record by that text in any letter case.
    EXPECT_STREQ(kel->referenceFile, "kel.critter");
    EXPECT_EQ(cvg_FindCritterByName("KEL.CRITTER"), kel);
    // Sorted by display name, critters by name.
    EXPECT_STREQ(g_CustomVillainGroups[0]->displayName, "AllCritterListText");
    EXPECT_STREQ(g_CustomVillainGroups[0]->customVillains[0]->name, "Ulnessa");
    EXPECT_STREQ(g_CustomVillainGroups[0]->customVillains[1]->name, "Zorvathi Kel");
}

TEST_F(CritterLists, FatalCrittersAndFilesThatDoNotParseAreSkipped) {
    // An empty name is fatal: the text parses, but the critter is not taken in.
    critters.write("noname.critter", critterText(""));
    // The string is never closed, so this file fails in the parser, before any validation.
    critters.write("broken.critter", "Name \"unterminated\nCostume\n\tBodyType\n");
    critters.write("ranked.critter", critterText("Pelidune", "Roreduzaro Pack", "Ranged 3\n"));
    pcc_LoadFolder();
    // Ranged 3 is a problem to show, not a fatal flag: that critter is in.
    EXPECT_NE(member("Roreduzaro Pack", "Pelidune"), nullptr);
    // One member, the ranked critter: the two rejected files left nothing behind in the common
    // list either.
    EXPECT_EQ(members("AllCritterListText"), 1);
    // Value-initialised, so its name is null and not merely empty. The record lives on the stack,
    // so a refusal must also mean that no list keeps its address.
    PCC_Critter nameless{};
    EXPECT_EQ(pcc_AddCritter(&nameless, nullptr), nullptr);
}

TEST_F(CritterLists, ANewerFileReplacesTheLoadedCopyAndKeepsItsOtherGroups) {
    const std::string path = critters.file("kel.critter");
    critters.write("kel.critter", critterText("Zorvathi Kel"));
    // Back-dated before the first load, so that the rewrite below is newer by about 100 seconds.
    setMtime(path, -100);
    pcc_LoadFolder();
    PCC_Critter* kel = member("Roreduzaro Pack", "Zorvathi Kel");
    ASSERT_NE(kel, nullptr);
    // A hand-made group that holds the critter without being named by it.
    CustomVillainGroup* other = cvg_FindOrCreate("Quennel Band");
    // The list now holds the shared record although the record's own group text still says
    // "Roreduzaro Pack". A replacement therefore has to look for the old record in the lists;
    // going by the group text would leave a stale pointer in this one.
    eaPush(&other->customVillains, kel);

    // Same file, different critter name: the loaded copy must be recognised by its file, since the
    // name no longer matches.
    critters.write("kel.critter", critterText("Zorvathi Ulm"));
    setMtime(path, 0);
    // The record behind kel is replaced here, so the test does not read that pointer again and
    // fetches the new one by name.
    pcc_LoadFile(critters.path().c_str(), "kel.critter");
    PCC_Critter* ulm = member("Roreduzaro Pack", "Zorvathi Ulm");
    ASSERT_NE(ulm, nullptr);
    EXPECT_EQ(members("Roreduzaro Pack"), 1);
    EXPECT_EQ(members("AllCritterListText"), 1);
    EXPECT_EQ(member("Quennel Band", "Zorvathi Ulm"), ulm);
    // The mark must be cleared once the new record is in the group's list.
    EXPECT_EQ(group("Quennel Band")->reAdd, 0);
}

TEST_F(CritterLists, RemovingDeletesOnlyInsideTheFolderAndEmptyGroupsGo) {
    critters.write("kel.critter", critterText("Zorvathi Kel"));
    pcc_LoadFolder();
    ASSERT_EQ(members("Roreduzaro Pack"), 1);
    // An arbitrary valid-looking selection, set so that the reset to -1 below is seen to come from
    // the removal.
    g_critterEditorSelection.critter = 3;
    const std::string path = critters.file("kel.critter");
    // The second argument asks for the file to be deleted along with the record.
    pcc_RemoveCritter(path.c_str(), true);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(group("Roreduzaro Pack"), nullptr);
    EXPECT_EQ(members("AllCritterListText"), 0);  // the all-critters list is never deleted
    EXPECT_EQ(g_critterEditorSelection.critter, -1);

    // A record that claims a file outside the folder: removed from the lists, the file kept.
    vtrtest::TempDir elsewhere;
    // The file has the same name as the one removed above, so only its folder tells them apart.
    elsewhere.write("kel.critter", critterText("Zorvathi Kel"));
    PCC_Critter* outside = pcc_ReadFile(elsewhere.file("kel.critter").c_str());
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(pcc_AddCritter(outside, nullptr), nullptr);
    // The path passed in is the record's own string. The lists lose the record but it is not
    // freed, which is why the test destroys it at the end.
    pcc_RemoveCritter(outside->sourceFile, true);
    EXPECT_TRUE(std::filesystem::exists(elsewhere.file("kel.critter")));
    EXPECT_EQ(members("AllCritterListText"), 0);
    pcc_Destroy(outside);
}

TEST_F(CritterLists, PurgingKeepsOnlyCrittersReadFromCritterFiles) {
    critters.write("kel.critter", critterText("Zorvathi Kel"));
    pcc_LoadFolder();
    CustomVillainGroup* pack = group("Roreduzaro Pack");
    CritterPtr fromArc(critterText("Pelidune"));
    setText(fromArc.p->sourceFile, "arcs/story.storyarc");
    // A clone goes into the list, so the purge can dispose of it while fromArc still holds its own
    // record.
    eaPush(&pack->customVillains, pcc_Clone(fromArc.p));
    CritterPtr unsaved(critterText("Ulnessa"));
    setText(unsaved.p->sourceFile, "none");
    // Pushed without a clone, so the list and unsaved refer to one and the same record.
    eaPush(&pack->customVillains, unsaved.p);
    CritterPtr fileless(critterText("Quennel"));
    eaPush(&pack->customVillains, fileless.p);

    pcc_PurgeNonFileCritters();
    // Four critters were in the group and two remain: the one read from a .critter file and the
    // one whose source file the test never set. The arc critter and the one marked "none" are
    // gone.
    EXPECT_EQ(members("Roreduzaro Pack"), 2);
    EXPECT_NE(member("Roreduzaro Pack", "Zorvathi Kel"), nullptr);
    EXPECT_NE(member("Roreduzaro Pack", "Quennel"), nullptr);
    EXPECT_TRUE(quiet.saw("Sourcefile is none"));
    eaFindAndRemove(&pack->customVillains, fileless.p);  // the test's own record
}

TEST_F(CritterLists, ErrorTextMarksTheFaultyItems) {
    CritterPtr critter(critterText("Zorvathi Kel"));
    std::string text;
    // Two flags in one call, to show that each faulty item gets its own marked line. The last
    // argument is the heading colour of the items without a fault; faulty ones use ArchitectError
    // instead.
    pcc_FormatErrors(text, critter.p, PCC_LE_INVALID_VILLAIN_GROUP | PCC_LE_PROFANITY_NAME, false, "ArchitectTitle");
    EXPECT_NE(text.find("<font outline=1 color=ArchitectError>PCCVillainGroupPrompt</font> "
                        "<font outline=0 color=architect>Roreduzaro Pack</font><br>"),
              std::string::npos);
    EXPECT_NE(text.find("<font outline=1 color=ArchitectError>PCCNamePrompt:</font> "
                        "<font outline=0 color=architect>ProfanityCopyrightDetected</font><br>"),
              std::string::npos);
    // The name appears twice: above as an error with the reason, and here under the ordinary
    // heading.
    EXPECT_NE(text.find("<font outline=1 color=ArchitectTitle>PCCNamePrompt</font>"), std::string::npos);
    EXPECT_NE(text.find("color=ArchitectTitle>PCCPrimaryPowerPrompt</font> <font outline=0 color=architect>Fire_Blast"),
              std::string::npos);

    std::string bad;
    // A critter that did not parse has no fields worth listing, so the whole text is this one
    // line. The comparison is for equality to show that no item follows, even though the record
    // passed in is complete.
    pcc_FormatErrors(bad, critter.p, PCC_LE_BAD_PARSE, false, "ArchitectTitle");
    EXPECT_EQ(bad, "<font outline=1 color=ArchitectError>PCCBadCritterPrompt</font> "
                   "<font outline=0 color=architect>PCCBadCritterError</font><br>");
}

TEST_F(CritterLists, ThePreviewEntityIsAPlayerWithAnEmptyCostumeAndAVillainCharacter) {
    // Static because the service is a plain function pointer: the lambda may not capture, and a
    // static variable can be used without capturing.
    static std::string made;
    // Starts from the services already installed and changes one entry, so the others keep
    // working.
    EntCharacterServices chars = entSvcCharacter();
    chars.createCharacter = [](Entity*, const char* cls, const char* origin) {
        made = std::string(cls) + "/" + origin;
        return true;
    };
    entSvcSetCharacter(chars);
    EntCostumeServices costumes;
    costumes.destroy = &costume_Destroy;  // as the costume subsystem installs it
    entSvcSetCostume(costumes);
    Entity* e = pcc_CreatePreviewEnt();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entKind(e), kEntKindPlayer);
    EXPECT_NE(e->pl, nullptr);
    ASSERT_NE(e->costume, nullptr);
    EXPECT_EQ(made, "Class_Lt_Grunt/Villain_Origin");

    BasePowerSet keyed{};
    // The array stores a pointer to a string literal, so the clean-up below destroys the array and
    // never the string.
    eaPush(&keyed.ppchCostumeKeys, "Veraviri");
    chars.powerSetCostumeKeys = [](const BasePowerSet* s) -> const char* const* { return s->ppchCostumeKeys; };
    entSvcSetCharacter(chars);
    costume_AddKeysFromPower(e, &keyed, 1);
    // Destroying the preview entity must take back the keys of the sets recorded here and clear
    // the slot. A slot left set would point at this test's local variable after it has gone.
    g_critterEditorSelection.previewSets[1] = &keyed;
    pcc_DestroyPreviewEnt(e);
    EXPECT_FALSE(costume_HasUnlockedKey("Veraviri", 1));
    EXPECT_EQ(g_critterEditorSelection.previewSets[1], nullptr);
    eaDestroy(&keyed.ppchCostumeKeys);
    costume_ResetKeysForTests();
    entResetForTests();
    // Service tables are global, so the default costume services are put back for the tests that
    // follow.
    entSvcSetCostume(EntCostumeServices{});
}

// A child saves two versions of a critter in turn until it is killed; whenever that happens the
// file reads back whole as one of them.
TEST_F(CritterLists, AKilledSaveLeavesTheOldOrTheNewFile) {
    const std::string path = critters.file("kel.critter");
    // The long descriptions stretch each save, so that a kill has a fair chance of landing inside
    // one. Their lengths and letters differ, so a file cut short or a mixture of both can be told
    // from either whole version.
    CritterPtr a(critterText("Zorvathi Kel", "Roreduzaro Pack", "Description \"" + std::string(200000, 'a') + "\"\n"));
    CritterPtr b(critterText("Zorvathi Ulm", "Roreduzaro Pack", "Description \"" + std::string(300000, 'b') + "\"\n"));
    // Both records point at one file, so each save replaces the other's result.
    setText(a.p->sourceFile, path.c_str());
    setText(b.p->sourceFile, path.c_str());
    // Saved once before any child starts, so a complete file exists even if the first child dies
    // before it finishes a save.
    ASSERT_TRUE(pcc_SaveFile(a.p));
    for (int round = 0; round < 4; ++round) {
        {
            vtrtest::Child child([&] {
                // The parent waits for this line before it starts its delay, so the time is spent
                // in the save loop and not in starting the process.
                fprintf(stderr, "saving\n");
                for (int i = 0;; ++i) pcc_SaveFile(i % 2 ? a.p : b.p);
                return 0;
            });
            ASSERT_TRUE(child.waitForErr("saving"));
            // Delays of 20, 37, 54 and 71 ms, so that the kills fall at different points of a
            // save.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 17 * round));
        }  // killed with SIGKILL here
        PCC_Critter* back = pcc_ReadFile(path.c_str());
        ASSERT_NE(back, nullptr) << round;
        EXPECT_TRUE(!std::strcmp(back->name, "Zorvathi Kel") || !std::strcmp(back->name, "Zorvathi Ulm"));
        // "Zorvathi " is nine characters long, so name[9] is the first letter of the second word:
        // K goes with 200000 characters, U with 300000. A complete name with the other version's
        // description or a short one fails here.
        EXPECT_EQ(std::strlen(back->description), back->name[9] == 'K' ? 200000u : 300000u);
        pcc_Destroy(back);
    }
}

}  // namespace

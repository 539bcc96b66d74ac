// Player-made villain groups in the running client: validation flags with their bad-member
// lists, level gaps and ranges, loading the group folder (refused names, reloads, critter file
// names that try to leave the critter folder), deleting groups, and saves that a kill -9
// cannot leave half written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "costumefixture.h"
#include "costume/npcdef.h"
#include "costume/villaindef.h"
#include "critterfixture.h"
#include "support/child.h"
#include "textparser/parserread.h"

namespace {

using crittertest::critterText;
using crittertest::CritterWorld;

// Groups are checked here as the client uses them: validated against villain, NPC and costume
// data, loaded from a folder, deleted and saved. GroupChecks adds a small villain world to
// CritterWorld's scratch folders and doubles, and the folder tests use the same fixture under
// another name. Most inputs are composed as text by the helpers below and parsed, so a test
// differs from its neighbour by a line or two. The results are read from the returned flags, from
// the global group list and from the files left on disk.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Korvathi (group 1) has a minion at levels 1-10, a lieutenant at 5-10 and a boss at 20-30.
const char* const kVillains = R"(
VillainDef Vex_Low
{
	VillainGroup Korvathi
	Rank Minion
	Level 1
	{
		DisplayNames Vex_Low_Name
	}
	Level 10
	{
	}
}
VillainDef Vex_Mid
{
	VillainGroup Korvathi
	Rank Lieutenant
	Level 5
	{
		DisplayNames Vex_Mid_Name
	}
	Level 10
	{
	}
}
VillainDef Vex_High
{
	VillainGroup Korvathi
	Rank Boss
	Level 20
	{
		DisplayNames Vex_High_Name
	}
	Level 30
	{
	}
}
)";

// The name is a villain definition, or a villain group when the choice is one of the random ones.
// Neither is quoted, so both must be single words. Extra fields go in just before the closing
// brace and need their own newline.
std::string villain(const char* name, const char* choice, const char* extra = "") {
    return std::string("ExistingVillains\n{\n CostumeIdx ") + choice + "\n Name " + name + "\n" + extra + "}\n";
}

// Together these cover levels 1 to 10 and 20 to 30, which leaves 11 to 19 open. Several tests
// below depend on that hole.
const std::string kThree = villain("Vex_Low", "Vex_Low_Name") + villain("Vex_Mid", "Vex_Mid_Name") +
                           villain("Vex_High", "Vex_High_Name");

// Wraps the text of a critter file in a group's block, so the critter in the group and the one on
// disk come from the same source.
std::string critterEntry(const std::string& file, const std::string& name, const std::string& group) {
    return "CustomVillains\n{\n ReferenceFile " + file + "\n" + critterText(name, group) + "}\n";
}

// Adds the villain groups and definitions that validation looks members up in. They are global, so
// they are cleared before loading as well as after the test.
class GroupChecks : public CritterWorld {
protected:
    void SetUp() override {
        CritterWorld::SetUp();
        villain_Clear();
        // Groups are read and finished before the definitions, which refer to their group by name.
        ASSERT_TRUE(ParserReadText(costumetest::dataFile("villainGroups.def").c_str(), ParseVillainGroupList,
                                   &g_VillainGroups));
        villainGroups_Finish();
        ASSERT_TRUE(ParserReadText(kVillains, ParseVillainDefList, &g_VillainDefList));
        villainDefs_Finish();
    }
    void TearDown() override {
        villain_Clear();
        CritterWorld::TearDown();
    }
    // The flags of a group file's text, its bad lists and the caller's out flags.
    struct Result {
        uint32_t flags = 0, out = 0;
        std::vector<int> badCritters, badVillains;
    };
    // Parses the text anew on each call, so what a repairing run changes does not carry over to
    // the next one.
    Result validate(const std::string& text, bool fix = false) {
        Result r;
        CustomVillainGroup* g = cvg_ReadText(text.c_str());
        // A fatal assertion cannot be used in a function that returns a value, hence the plain
        // check followed by an early return.
        EXPECT_NE(g, nullptr);
        if (!g) return r;
        r.flags = cvg_Validate(g, nullptr, fix, &r.out);
        int n = 0;
        const int* bad = cvg_BadCritters(g, &n);
        // The bad lists are read through the group, so they are copied before it is destroyed.
        r.badCritters.assign(bad, bad + n);
        bad = cvg_BadVillains(g, &n);
        r.badVillains.assign(bad, bad + n);
        cvg_Destroy(g);
        return r;
    }
};

// The expected flags are exact. A bad villain is not counted as a spawning member, so a lone bad
// one brings the no-spawn flag too, while a bad one beside a good one does not. The cases with
// kThree also show that its level gap is not reported when the name has already failed.
TEST_F(GroupChecks, ValidationFlags) {
    const std::string named = "DisplayName \"Roreduzaro Pack\"\n";
    const struct {
        const char* what;
        std::string text;
        uint32_t flags;
        // Zero-based positions among the group's existing villains; an unknown second villain
        // gives {1}.
        std::vector<int> badVillains;
    } cases[] = {
        {"three villains, no gap", named + villain("Vex_Low", "Vex_Low_Name") + villain("Vex_Mid", "Vex_Mid_Name"), 0,
         {}},
        {"no name", kThree, kCvgNoName, {}},
        {"the none text", "DisplayName NoneString\n" + kThree, kCvgNoneName, {}},
        {"a bad word", "DisplayName Zorgbad\n" + villain("Vex_Low", "Vex_Low_Name"), kCvgBadName, {}},
        {"no members", named, kCvgNoSpawn, {}},
        {"nobody spawns alone", named + villain("Vex_Low", "Vex_Low_Name") + "DontAutoSpawnEV Vex_Low\n", kCvgNoSpawn,
         {}},
        {"unknown villain", named + villain("Vex_Low", "Vex_Low_Name") + villain("Vex_Gone", "Vex_Gone_Name"),
         kCvgBadVillain, {1}},
        {"a costume choice that is no level's name",
         named + villain("Vex_Low", "Vex_Mid_Name") + villain("Vex_Mid", "Vex_Mid_Name"), kCvgBadVillain, {0}},
        {"a second level range that does not exist", named + villain("Vex_Low", "Vex_Low_Name", " LevelIdx 2\n"),
         kCvgBadVillain | kCvgNoSpawn, {0}},
        {"a random minion of a group with minions", named + villain("Korvathi", "RandomMinion"), 0, {}},
        {"a random boss of a group without bosses", named + villain("Suvremi", "RandomBoss") +
                                                        villain("Vex_Low", "Vex_Low_Name"),
         kCvgBadVillain, {0}},
        {"a random member of no such group", named + villain("Quennel", "RandomLt") + villain("Vex_Low", "Vex_Low_Name"),
         kCvgBadVillain, {0}},
        {"a bad word in a display name",
         named + villain("Vex_Low", "Vex_Low_Name", " DisplayName Zorgbad\n") + villain("Vex_Mid", "Vex_Mid_Name"),
         kCvgBadVillain, {0}},
        {"the same entry twice", named + villain("Vex_Low", "Vex_Low_Name") + villain("Vex_Low", "Vex_Low_Name"),
         kCvgDuplicateVillain, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = validate(c.text);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.badVillains, c.badVillains);
        // The caller's flags receive the bad villain bit but not the group-wide findings: a
        // missing name or a group that cannot spawn leaves them at zero.
        EXPECT_EQ(r.out, c.badVillains.empty() ? 0u : uint32_t(kCvgBadVillain));
    }
}

TEST_F(GroupChecks, LockedContentAndLevelRangesComeFromTheMissionMaker) {
    const std::string text = "DisplayName \"Roreduzaro Pack\"\n" + villain("Vex_High", "Vex_High_Name");
    // Starts from the usual doubles and replaces one rule, so the name and text checks go on
    // working.
    PccServices rules = crittertest::ruleDoubles();
    rules.playerCreatedContentUnlocked = [](const char*, const Entity*) { return false; };
    pccSetServices(rules);
    EXPECT_EQ(validate(text).flags, kCvgBadVillain | kCvgNoSpawn);

    // Two level ranges, the whole range refused for the group: the first range that overlaps the
    // boss's 20-30 is written back.
    rules = crittertest::ruleDoubles();
    // Only Korvathi is known. Its ranges are 1 to 15 and 16 to 40; the boss at 20 to 30 overlaps
    // only the second, and level indices count from 1, so 2 is expected.
    rules.pcVillainGroupFind = [](const char* name, int, PcVillainGroupInfo* out) {
        if (std::strcmp(name, "Korvathi")) return false;
        out->group = 1;
        out->minLevel = 1;
        out->maxLevel = 40;
        out->levelRanges = {{1, 15}, {16, 40}};
        return true;
    };
    // Static because the lambda captures nothing, and set to zero separately because a static
    // would keep its count if the test ran again in the same process.
    static int calls;
    calls = 0;
    // The first question, about the whole range, is refused and each later one is granted.
    rules.pcVillainUsableInGroup = [](const char*, const char*, const Entity*) { return ++calls > 1; };
    pccSetServices(rules);
    CustomVillainGroup* g = cvg_ReadText(text.c_str());
    ASSERT_NE(g, nullptr);
    // The level index is written back even though repair is off, and the out pointer may be null.
    EXPECT_EQ(cvg_Validate(g, nullptr, false, nullptr), 0u);
    EXPECT_EQ(g->existingVillains[0]->levelIdx, 2);
    cvg_Destroy(g);
}

TEST_F(GroupChecks, LevelGapsAndAnAutoSpawningCritter) {
    const std::string gap = "DisplayName \"Roreduzaro Pack\"\n" + kThree;
    // Nobody covers levels 11 to 19.
    EXPECT_EQ(validate(gap).flags, kCvgLevelGap);
    // A critter that spawns counts for the full level span, so it closes the hole.
    EXPECT_EQ(validate(gap + critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack")).flags, 0u);
    // A critter that does not spawn alone does not close the gap.
    EXPECT_EQ(validate(gap + critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack") +
                       "DontAutoSpawnPCC kel.critter\n")
                  .flags,
              kCvgLevelGap);
    // The boss that does not spawn alone leaves no gap.
    EXPECT_EQ(validate(gap + "DontAutoSpawnEV Vex_High\n").flags, 0u);
}

TEST_F(GroupChecks, CrittersThatFailOrAreOnlyRepaired) {
    std::string bad = critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack");
    // Ten is the length of "Fire_Blast". The new name is in none of the fixture's categories, so
    // the critter's primary power cannot be found.
    bad.replace(bad.find("Fire_Blast"), 10, "Sonic_Wave");
    // Vex_Low keeps the group able to spawn, so the bad critter is the only finding.
    const std::string text = "DisplayName \"Roreduzaro Pack\"\n" + villain("Vex_Low", "Vex_Low_Name") + bad;
    Result r = validate(text);
    EXPECT_EQ(r.flags, kCvgBadCritter);
    EXPECT_EQ(r.badCritters, std::vector<int>{0});

    const std::string profane = "DisplayName \"Roreduzaro Pack\"\n" +
                                critterEntry("kel.critter", "Zorgbad Kel", "Roreduzaro Pack");
    EXPECT_EQ(validate(profane).flags, kCvgBadCritter | kCvgNoSpawn);  // its only member is out
    // With repair on, the returned flags come out clear, while the out flags still tell the caller
    // that a critter had to be mended.
    r = validate(profane, true);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.out, uint32_t(kCvgBadCritter));
}

// The range spans the lowest and highest level of the members that spawn alone. With no such
// member it comes back inverted, kCvgLevelMax to 0, which a caller can tell from a real range.
TEST_F(GroupChecks, LevelRanges) {
    const struct {
        const char* what;
        std::string text;
        int low, high;
    } cases[] = {
        {"nothing", "DisplayName X\n", kCvgLevelMax, 0},
        {"named villains", "DisplayName X\n" + kThree, 1, 30},
        {"one held back", "DisplayName X\n" + kThree + "DontAutoSpawnEV Vex_High\n", 1, 10},
        {"a random member: the group's bounds", "DisplayName X\n" + villain("Korvathi", "RandomMinion"), 1, 54},
        {"a spawning critter", "DisplayName X\n" + villain("Vex_High", "Vex_High_Name") +
                                   critterEntry("k.critter", "Zorvathi Kel", "X"),
         1, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomVillainGroup* g = cvg_ReadText(c.text.c_str());
        ASSERT_NE(g, nullptr);
        // Neither value is a possible result, so a bound that was left unwritten would show.
        int low = -1, high = -1;
        cvg_LevelRange(g, &low, &high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        cvg_Destroy(g);
    }

    // A story arc's reference: critters by 1-based index into the arc's list.
    CVG_Reference ref{};
    // Built by hand on the stack: only its two strings are on the heap and are freed at the end.
    // The critters borrow literals and must not go through pcc_Destroy.
    ExistingVillain high{};
    high.name = strdup("Vex_High");
    high.costumeIdx = strdup("Vex_High_Name");
    eaPush(&ref.existingVillains, &high);
    PCC_Critter kel{}, ulm{};
    kel.referenceFile = const_cast<char*>("kel.critter");
    ulm.referenceFile = const_cast<char*>("ulm.critter");
    PCC_Critter** arc = nullptr;
    eaPush(&arc, &kel);
    eaPush(&arc, &ulm);
    int low = 0, top = 0;
    // Without the arc's list the critters cannot be counted, which leaves the boss alone at 20 to
    // 30.
    cvg_RefLevelRange(&ref, nullptr, &low, &top);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(top, 30);
    cvg_RefLevelRange(&ref, arc, &low, &top);  // no critter held back
    EXPECT_EQ(low, 1);
    EXPECT_EQ(top, 54);
    // From here the reference accumulates, so the order of the pushes matters. Index 1 is kel,
    // which is now held back, so the range falls to the boss's own.
    eaPush(&ref.dontAutoSpawnPCC, const_cast<char*>("kel.critter"));
    eaiPush(&ref.customCritterIdx, 1);
    eaiPush(&ref.customCritterIdx, 7);  // outside the arc's list: skipped
    cvg_RefLevelRange(&ref, arc, &low, &top);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(top, 30);
    // Index 2 is ulm, which is not held back, so the full span returns.
    eaiPush(&ref.customCritterIdx, 2);
    cvg_RefLevelRange(&ref, arc, &low, &top);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(top, 54);
    std::free(high.name);
    std::free(high.costumeIdx);
    eaDestroy(&ref.existingVillains);
    eaDestroy(&ref.dontAutoSpawnPCC);
    eaiDestroy(&ref.customCritterIdx);
    // The arrays only borrow their entries, so just the arrays are freed.
    eaDestroy(&arc);
}

using GroupFolder = GroupChecks;

// Of the four critters only kel has a plain file name; a parent path, an absolute path and a
// subfolder are each dropped from the group.
TEST_F(GroupFolder, LoadingKeepsCrittersInsideTheirFolderAndNeverRewritesItsFile) {
    const std::string text = "DisplayName \"Roreduzaro Pack\"\n" +
                             critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack") +
                             critterEntry("../escape.critter", "Zorvathi Ulm", "Roreduzaro Pack") +
                             critterEntry("/tmp/rooted.critter", "Zorvathi Vel", "Roreduzaro Pack") +
                             critterEntry("sub/nested.critter", "Zorvathi Nel", "Roreduzaro Pack") +
                             "DontAutoSpawnPCC kel.critter\n";
    groups.write("pack.cvg", text);
    // Refused as a whole, because its name is the text that stands for no name.
    groups.write("none.cvg", "DisplayName NoneString\n" + kThree);
    const std::string before = readFile(groups.file("pack.cvg"));
    cvg_LoadFolder();
    ASSERT_NE(group("Roreduzaro Pack"), nullptr);
    EXPECT_EQ(group("NoneString"), nullptr);
    EXPECT_EQ(members("Roreduzaro Pack"), 1);
    EXPECT_EQ(members("AllCritterListText"), 1);
    PCC_Critter* kel = member("Roreduzaro Pack", "Zorvathi Kel");
    ASSERT_NE(kel, nullptr);
    // The path is formed from the critter folder and the reference file, although no critter file
    // was put there.
    EXPECT_EQ(std::string(kel->sourceFile), critters.file("kel.critter"));
    EXPECT_TRUE(quiet.saw("../escape.critter"));
    EXPECT_TRUE(quiet.saw("/tmp/rooted.critter"));
    // Three entries were dropped in memory, yet the player's file still has them.
    EXPECT_EQ(readFile(groups.file("pack.cvg")), before);
    EXPECT_EQ(eaSize(&group("Roreduzaro Pack")->dontAutoSpawnPCC), 1);

    // A changed file replaces what the group took from it.
    groups.write("pack.cvg", "DisplayName \"Roreduzaro Pack\"\n" + villain("Vex_Low", "Vex_Low_Name"));
    cvg_LoadFolder();
    CustomVillainGroup* pack = group("Roreduzaro Pack");
    EXPECT_EQ(eaSize(&pack->existingVillains), 1);
    EXPECT_EQ(eaSize(&pack->customVillains), 0);
    EXPECT_EQ(eaSize(&pack->dontAutoSpawnPCC), 0);
    // A further load of the same file must not add its villain a second time.
    cvg_LoadFolder();
    EXPECT_EQ(eaSize(&group("Roreduzaro Pack")->existingVillains), 1);
}

TEST_F(GroupFolder, DeletingAGroupRefilesOnlyItsOwnCritters) {
    critters.write("kel.critter", critterText("Zorvathi Kel", "Roreduzaro Pack"));
    critters.write("ulm.critter", critterText("Zorvathi Ulm", "Quennel Band"));
    // Critters are loaded before the group file, so the group links to records that already exist.
    // ulm's own group is Quennel Band, yet the pack lists it too.
    pcc_LoadFolder();
    groups.write("pack.cvg", "DisplayName \"Roreduzaro Pack\"\n" +
                                 critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack") +
                                 critterEntry("ulm.critter", "Zorvathi Ulm", "Quennel Band"));
    cvg_LoadFolder();
    ASSERT_EQ(members("Roreduzaro Pack"), 2);
    PCC_Critter* kel = member("Roreduzaro Pack", "Zorvathi Kel");
    PCC_Critter* ulm = member("Roreduzaro Pack", "Zorvathi Ulm");
    ASSERT_NE(kel, nullptr);
    // The same pointer, not an equal copy: both groups share one record, which is why deleting a
    // group must not destroy its critters.
    ASSERT_EQ(member("Quennel Band", "Zorvathi Ulm"), ulm);

    // The list of all critters cannot be deleted, and an unknown name is refused as well.
    EXPECT_FALSE(cvg_Delete("AllCritterListText"));
    EXPECT_FALSE(cvg_Delete("Nobody"));
    EXPECT_TRUE(cvg_Delete("roreduzaro pack"));
    EXPECT_EQ(group("Roreduzaro Pack"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(groups.file("pack.cvg")));
    // kel belonged to the deleted group, so it moves to the general list as the same record, and
    // its file is rewritten to say so. ulm names another group and is left as it was, in memory
    // and on disk.
    EXPECT_EQ(member("AllCritterListText", "Zorvathi Kel"), kel);
    EXPECT_STREQ(kel->villainGroup, "AllCritterListText");
    EXPECT_NE(readFile(critters.file("kel.critter")).find("VillainGroup AllCritterListText"), std::string::npos);
    EXPECT_EQ(member("Quennel Band", "Zorvathi Ulm"), ulm);
    EXPECT_NE(readFile(critters.file("ulm.critter")).find("Quennel Band"), std::string::npos);
    // The general list already held both critters, so refiling kel must not enter it twice.
    EXPECT_EQ(members("AllCritterListText"), 2);
}

// A newer critter file reloads into its group: the group's file is rewritten with the new
// record, never first without it and then deleted for being empty.
TEST_F(GroupFolder, AReloadedCritterKeepsItsGroupFile) {
    const std::string path = critters.file("kel.critter");
    critters.write("kel.critter", critterText("Zorvathi Kel", "Roreduzaro Pack"));
    // Dated 100 seconds back so that the rewrite further down is newer on file systems with coarse
    // timestamps too.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100));
    pcc_LoadFolder();
    groups.write("pack.cvg",
                 "DisplayName \"Roreduzaro Pack\"\n" + critterEntry("kel.critter", "Zorvathi Kel", "Roreduzaro Pack"));
    cvg_LoadFolder();
    ASSERT_NE(group("Roreduzaro Pack"), nullptr);
    ASSERT_NE(group("Roreduzaro Pack")->sourceFile, nullptr);

    // Same file with a different critter name, so finding the new name proves that the new record
    // was taken.
    critters.write("kel.critter", critterText("Zorvathi Ulm", "Roreduzaro Pack"));
    pcc_LoadFile(critters.path().c_str(), "kel.critter");
    ASSERT_NE(group("Roreduzaro Pack"), nullptr);
    // The group still has to know its file, or later saves would have nowhere to go.
    EXPECT_NE(group("Roreduzaro Pack")->sourceFile, nullptr);
    EXPECT_NE(member("Roreduzaro Pack", "Zorvathi Ulm"), nullptr);
    // Fatal, because the next line would otherwise read a missing file as empty text.
    ASSERT_TRUE(std::filesystem::exists(groups.file("pack.cvg")));
    EXPECT_NE(readFile(groups.file("pack.cvg")).find("Zorvathi Ulm"), std::string::npos);
}

TEST_F(GroupFolder, DeletesStayInsideTheFolder) {
    vtrtest::TempDir outside;
    outside.write("keep.cvg", "x");
    groups.write("gone.cvg", "x");
    // The path begins with the folder's own name but climbs out through "..", so comparing
    // prefixes would not be enough.
    EXPECT_FALSE(cvg_DeleteFileInside(groups.path().c_str(), (groups.path() + "/../" +
                                                                std::filesystem::path(outside.path()).filename().string() +
                                                                "/keep.cvg")
                                                                   .c_str()));
    EXPECT_FALSE(cvg_DeleteFileInside(groups.path().c_str(), outside.file("keep.cvg").c_str()));
    // The folder itself does not count as a file inside it.
    EXPECT_FALSE(cvg_DeleteFileInside(groups.path().c_str(), groups.path().c_str()));
    // If the system cannot make links, the path does not exist and the delete still has to return
    // false.
    std::error_code ignored;
    std::filesystem::create_symlink(outside.file("keep.cvg"), groups.file("link.cvg"), ignored);
    EXPECT_FALSE(cvg_DeleteFileInside(groups.path().c_str(), groups.file("link.cvg").c_str()));
    EXPECT_TRUE(std::filesystem::exists(outside.file("keep.cvg")));
    // The plain case, which shows that the refusals above are not just a function that refuses
    // everything.
    EXPECT_TRUE(cvg_DeleteFileInside(groups.path().c_str(), groups.file("gone.cvg").c_str()));
    EXPECT_FALSE(std::filesystem::exists(groups.file("gone.cvg")));
}

// A child rewrites a group in two versions until it is killed: the file always reads back whole.
TEST_F(GroupFolder, AKilledSaveLeavesTheOldOrTheNewFile) {
    // Large files make a save last long enough to be interrupted. The two versions hold 400 and
    // 800 villains, so a cut or mixed file would not have the count that goes with its name.
    std::string big;
    for (int i = 0; i < 400; ++i) big += villain("Vex_Low", "Vex_Low_Name", " Description \"Veraviri Roreduzaro\"\n");
    CustomVillainGroup* a = cvg_ReadText(("DisplayName Alpha\n" + big).c_str());
    CustomVillainGroup* b = cvg_ReadText(("DisplayName Beta\n" + big + big).c_str());
    ASSERT_TRUE(a && b);
    const std::string path = groups.file("pack.cvg");
    // Both versions name the same file, each with its own heap copy of the path.
    a->sourceFile = strdup(path.c_str());
    b->sourceFile = strdup(path.c_str());
    // A complete file is in place before the first kill, so each round has something whole to read
    // back.
    ASSERT_TRUE(cvg_SaveFile(a));
    for (int round = 0; round < 4; ++round) {
        {
            // The inner block ends the child's life: it is gone before the file is read below.
            vtrtest::Child child([&] {
                fprintf(stderr, "saving\n");
                // Never ends by itself. Even turns write Beta and odd ones Alpha, starting with
                // Beta.
                for (int i = 0;; ++i) cvg_SaveFile(i % 2 ? a : b);
                return 0;
            });
            // Waits until the child is about to save, so its start-up time does not use up the
            // delay.
            ASSERT_TRUE(child.waitForErr("saving"));
            // The delays are 15, 26, 37 and 48 milliseconds, so the kill falls at a different
            // point of the saving in each round.
            std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * round));
        }
        CustomVillainGroup* back = cvg_ReadFile(path.c_str());
        ASSERT_NE(back, nullptr) << round;
        const bool alpha = !std::strcmp(back->displayName, "Alpha");
        EXPECT_TRUE(alpha || !std::strcmp(back->displayName, "Beta"));
        // Name and count must agree: either whole version is accepted, since the kill may come
        // before or after the switch.
        EXPECT_EQ(eaSize(&back->existingVillains), alpha ? 400 : 800);
        cvg_Destroy(back);
    }
    cvg_Destroy(a);
    cvg_Destroy(b);
}

}  // namespace

namespace {

// Colour overrides on the villain's NPC costume must keep its colours or pick the menu's.
TEST_F(GroupChecks, CostumeOverridesKeepTheNpcColoursOrTakeThePalettes) {
    // The palettes come with the costume data, which GroupChecks does not load by itself.
    costumetest::loadBodyParts();
    costumetest::loadMenus();
    npc_Clear();
    ASSERT_TRUE(ParserReadText("NPC Quennel_Npc\n{\n\tCostume\n\t{\n\t\tSkinColor 1 2 3\n\t\tCostumePart Chest\n\t\t{\n"
                               "\t\t\tRegionName Upper\n\t\t\tColor1 5 5 5\n\t\t\tColor2 6 6 6\n\t\t}\n\t}\n}\n",
                               ParseNPCDefList, &g_NPCDefList));
    // Run after parsing and before the first lookup of the NPC by name.
    npc_FinishLoad();
    const struct {
        const char* what;
        const char* costume;
        bool ok;
    } cases[] = {
        {"the NPC's own colours", "OriginalNPCName Quennel_Npc\nSkinColor 1 2 3\nCostumeParts\nRegion Upper\n"
                                  "Color1 5 5 5\nColor2 6 6 6\nEnd\n", true},
        {"palette colours", "OriginalNPCName Quennel_Npc\nSkinColor 10 20 30\nCostumeParts\nRegion Upper\n"
                            "Color1 0 0 255\nColor2 10 20 30\nEnd\n", true},
        {"a skin outside the palette", "OriginalNPCName Quennel_Npc\nSkinColor 7 7 7\n", false},
        {"a part colour outside the palette", "OriginalNPCName Quennel_Npc\nSkinColor 1 2 3\nCostumeParts\n"
                                              "Region Upper\nColor1 9 9 9\nColor2 6 6 6\nEnd\n", false},
        {"a part without a region", "OriginalNPCName Quennel_Npc\nSkinColor 1 2 3\nCostumeParts\nColor1 5 5 5\nEnd\n",
         false},
        {"an unknown NPC", "OriginalNPCName Quennel_Gone\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The costume text closes its own part list; the "End" added here closes the costume block
        // around it.
        const std::string text = "DisplayName X\n" + villain("Vex_Low", "Vex_Low_Name",
                                                            (std::string(" Costume\n") + c.costume + "End\n").c_str());
        // The villain is the group's only member, so refusing its costume also leaves nobody to
        // spawn.
        EXPECT_EQ(validate(text).flags, c.ok ? 0u : uint32_t(kCvgBadVillain | kCvgNoSpawn));
    }
    // The fixture clears villains and groups but not NPCs or costume data, so this test removes
    // what it loaded.
    npc_Clear();
    costumetest::clearAll();
}

}  // namespace

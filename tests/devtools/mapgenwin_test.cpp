// The mission generator window: its entries and labels, one map or a batch from a rule entry,
// mass production over the rules with its attempts, the automatic check once the new map is
// loaded, and the server's answer that keeps a valid map under its "Valid" name and deletes the
// temporary file only once that save is on its way; also the round trip through the real
// generator and the tables the editor frame and the game commands reach the window by. The
// seeds of fuzz/corpus/map_generation are the answers written here with
// VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
#include "devtools/mapgenwin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devtools/mapgen.h"
#include "devtools/tkmenu.h"
#include "file/file.h"
#include "editfixture.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "support/testutil.h"
#include "system/rand.h"
#include "ui/cmdrecorder.h"

namespace {

// Everything the hooks need to answer a dialog or record a call. The hook lambdas set in SetUp
// capture nothing, so they reach this state through script() instead of through the fixture.
struct Script {
    std::vector<std::string> answers;  // text dialog answers in order; none left: cancelled
    std::vector<std::string> prompts;
    std::vector<std::string> alerts;
    const char* folder = nullptr;      // the folder chooser's answer; null: cancelled
    std::string folderStart;
    std::vector<std::string> made;     // rules the stand-in map maker was asked for
    std::string madeDir;               // where it writes
};
// One object lives for the whole program, and SetUp overwrites it with an empty Script, so answers
// left over from one test can't reach the next.
Script& script() {
    static Script s;
    return s;
}

// A stand-in for the placement: writes a small map under the working directory and loads it
// as the editor's current map, as the map server's answer would.
void fakeMakeMap(const char* rule) {
    Script& sc = script();
    // The rule is recorded before the path is built, so made.size() already counts this map: the
    // first file ends in _1. The number runs on across rules, so four Cave maps are followed by
    // _R_Lab_5.
    sc.made.emplace_back(rule);
    MapGenState& s = mapGenState();
    const std::string path = s.workingDir + "/_R_" + rule + "_" + std::to_string(sc.made.size()) + ".txt";
    std::ofstream(path) << "Version 2\n";
    s.lastWrittenPath = path;
    s.mapWritten = true;
    // Showing the new map in the editor at once meets the condition for the check, so the next
    // frame can send it. The test that needs a map written but not yet loaded fills in the state
    // by hand instead.
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", path.c_str());
}

// Builds the server's answer as a sent packet and hands back a received copy, because the code
// under test reads from the receiving side. The caller frees the returned packet; the outgoing one
// is freed here.
Packet* answerPacket(uint32_t result, const char* seed = nullptr) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, result);
    // Seeds are written only when the variable is set and the caller names one, so an ordinary run
    // touches no corpus file. The map_generation folder has to exist already, since opening the
    // stream does not create it.
    if (const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR"); dir && seed) {
        std::ofstream f(std::string(dir) + "/map_generation/" + seed, std::ios::binary);
        // The stream is measured in bits, so the length is rounded up to whole bytes: 9 bits give
        // (9 + 7) / 8 = 2 bytes. Plain division would drop the last, partly filled byte.
        f.write(reinterpret_cast<const char*>(out->stream.data), std::streamsize((out->stream.bitLength + 7) / 8));
    }
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    return in;
}

// Delivers one check result straight to the receiver, 1 for a valid map and 0 for an invalid one.
// The round-trip test goes through the game command table instead.
void answer(uint32_t result, const char* seed = nullptr) {
    Packet* p = answerPacket(result, seed);
    mapGenReceiveValidation(p);
    pktFree(p);
}

class MapGenWindowTest : public edittest::EditTest {
protected:
    vtrtest::TempDir dir;
    uitest::CommandRecorder commands;

    // Both generator and window state are global, so they are reset before the hooks are set. The
    // data folder, the dialogs and the map maker are then pointed at the temporary directory and
    // the script, so no real dialog opens.
    void SetUp() override {
        EditTest::SetUp();
        mapGenResetForTests();
        mapGenWindowResetForTests();
        script() = Script{};
        mapGenSetDataFolder(dir.path().c_str());
        mapGenEnvironment().print = [](const char*) {};
        MapGenWindowHooks& h = mapGenWindowHooks();
        h.enterText = [](const char* prompt, char* value, size_t size) {
            Script& sc = script();
            sc.prompts.emplace_back(prompt);
            // An empty answer list plays the cancelled dialog: false is returned and value is left
            // as the caller filled it. The prompt is recorded first, so a cancelled dialog can
            // still be seen in prompts.
            if (sc.answers.empty()) return false;
            std::snprintf(value, size, "%s", sc.answers.front().c_str());
            sc.answers.erase(sc.answers.begin());
            return true;
        };
        h.chooseFolder = [](const char* start) {
            script().folderStart = start;
            return script().folder;
        };
        h.alert = [](const char* text) { script().alerts.emplace_back(text); };
        h.makeMap = &fakeMakeMap;
        std::filesystem::create_directories(dir.file("maps/Veraviri"));
        // The working directory is derived from the current map's folder, so this name puts it at
        // maps/Veraviri under the temporary directory. Only the folder is created; start.txt
        // itself does not exist.
        std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s",
                      dir.file("maps/Veraviri/start.txt").c_str());
        commands.start();
    }
    // Undoes SetUp in reverse, with the base fixture last, so the global hooks and state are put
    // back while the editor fixture is still up.
    void TearDown() override {
        commands.stop();
        mapGenWindowResetForTests();
        mapGenResetForTests();
        EditTest::TearDown();
    }
    // Writes the rules file into the data folder given in SetUp. The tests call it before the
    // window opens, as the rule entries are listed from it.
    void rules(const std::string& text) { dir.write(kMapGenRulesFile, text); }
    // A world the map server loaded: it has a custom group, so it can be saved.
    static void loadedWorld() { vtrtest::kitRoot(vtrtest::kitCube("grpVeraviri", 4), 0, 0, 0); }
    static void frame() { mapGenUpdate(&mapGenShowSwitch()); }
    // Setting the switch alone shows nothing; the window is built by the update, so a frame has to
    // follow.
    static void open() {
        mapGenShowSwitch() = 1;
        frame();
    }
    // Looks an entry up by its present label and gives null when the window is closed or no entry
    // has that label. Toggles rename their entry, so a test must ask for the new text after a
    // click.
    static MenuEntry* entry(const char* label) {
        const Menu* m = mapGenWindowState().window;
        return m ? menuFindByName(m->root, label) : nullptr;
    }
    // A failed ASSERT here leaves only this helper, not the calling test, so the test runs on
    // after a missing label and the streamed label tells which click failed.
    static void click(const char* label) {
        MenuEntry* e = entry(label);
        ASSERT_NE(e, nullptr) << label;
        ASSERT_NE(e->callback, nullptr) << label;
        e->callback(e, nullptr);
    }
    // The visitor captures nothing, so the output vector travels through the context pointer and
    // is cast back inside. The window must be open, as its pointer is used without a test for
    // null.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        menuVisit(mapGenWindowState().window->root, false, true, &out, [](MenuEntry* e, void* ctx) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(e->name);
        });
        return out;
    }
    // Frames until the generator asks for the next check (or makes nothing more).
    void checkEachMap(uint32_t result, int maps) {
        // Each map takes two frames and an answer, and the frame after the loop lets production
        // notice that nothing is left and show its alert. For three maps that makes seven frames
        // and three answers.
        for (int i = 0; i < maps; ++i) {
            frame();  // makes a map
            frame();  // sends it for checking
            answer(result);
        }
        frame();
    }
};

// ---- Names and folders

TEST_F(MapGenWindowTest, RuleNamesAreMadeReadable) {
    // ^2 opens the name and ^4 marks a run of digits, but no new ^2 follows when letters resume:
    // "Tech2Lab" becomes "^2Tech^42 Lab". A capital after a letter or digit gets a space before
    // it, and a digit at the very start gets no ^4, as "1Cave" shows.
    const struct {
        const char* name;
        const char* readable;
    } cases[] = {{"Cave", "^2Cave"},
                 {"CaveTech12", "^2Cave Tech^412"},
                 {"Tech2Lab33x4", "^2Tech^42 Lab^433x^44"},
                 {"1Cave", "^21 Cave"},
                 {"", "^2"}};
    for (const auto& c : cases) EXPECT_EQ(mapGenReadableName(c.name), c.readable) << c.name;
    // With 300 letters the result is cut to exactly kMapGenReadableMax characters, a count that
    // includes the leading colour code.
    EXPECT_EQ(mapGenReadableName(std::string(300, 'a').c_str()).size(), kMapGenReadableMax);
}

// Returns a reference to the static pointer so that the loop can change the root between cases
// while the dataRoot lambda, which captures nothing, reads the current one.
const char*& testRoot() {
    static const char* root = nullptr;
    return root;
}

// Gives the disk path for a game path through the file layer, so the expected values hold wherever
// the data lies; if it finds none, the game path stands. The result becomes a std::string before
// the local buffer goes away.
std::string diskFolder(const char* gamePath) {
    char disk[kFileDiskPathSize];
    const char* found = fileLocateWrite(gamePath, disk, sizeof disk);
    return found ? found : gamePath;
}

TEST_F(MapGenWindowTest, TheWorkingDirectoryIsTheMapsFolderUnderTheDeveloperRoot) {
    // The root is put in front of a relative map path unless the path already begins with it,
    // whatever the case: "DEVDATA/maps/cave.txt" is not given a second "devdata". An absolute map
    // path ignores the root, an empty name gives the root itself, and a bare file name without a
    // root gives ".".
    const struct {
        const char* root;
        const char* map;
        std::string dir;
    } cases[] = {{nullptr, "maps/Veraviri/cave.txt", diskFolder("maps/Veraviri")},
                 {nullptr, "maps\\Veraviri\\cave.txt", diskFolder("maps/Veraviri")},
                 {nullptr, "cave.txt", "."},
                 {"devdata", "maps/Veraviri/cave.txt", diskFolder("devdata/maps/Veraviri")},
                 {"devdata", "DEVDATA/maps/cave.txt", diskFolder("DEVDATA/maps")},
                 {"devdata", "", diskFolder("devdata")},
                 {"/srv/dev", "maps/cave.txt", "/srv/dev/maps"},
                 {"devdata", "/srv/maps/cave.txt", "/srv/maps"}};
    // The environment is shared by the whole program, so the old function is kept and put back
    // after the loop. The loop uses EXPECT, which goes on after a failure, so the restoring line
    // is still reached.
    const auto saved = mapGenEnvironment().dataRoot;
    mapGenEnvironment().dataRoot = [] { return testRoot(); };
    for (const auto& c : cases) {
        testRoot() = c.root;
        EXPECT_EQ(mapGenWorkingDirFor(c.map), c.dir) << c.map;
    }
    mapGenEnvironment().dataRoot = saved;
}

TEST_F(MapGenWindowTest, TheEditorShowsTheWrittenMapByItsPathOrItsGamePathTail) {
    const std::string path = "./data/maps/Veraviri/_R_Cave_1.txt";
    // The shown name must be a tail of the written path that starts at a folder boundary, ignoring
    // case. "eraviri/_R_Cave_1.txt" matches character for character but starts inside a folder
    // name, so it fails; an empty name matches nothing.
    const struct {
        const char* shown;
        bool match;
    } cases[] = {{"./data/maps/Veraviri/_R_Cave_1.txt", true},
                 {"MAPS/Veraviri/_r_cave_1.txt", true},
                 {"Veraviri/_R_Cave_1.txt", true},
                 {"eraviri/_R_Cave_1.txt", false},
                 {"maps/Veraviri/_R_Cave_11.txt", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(mapGenShowsWrittenMap(c.shown, path), c.match) << c.shown;
}

TEST_F(MapGenWindowTest, AValidMapIsNamedInItsOwnFolder) {
    // The prefix goes in front of the file name, not the whole path, so the folder is kept. The
    // flag adds "_V": "_R_Cave_123.txt" becomes "Valid_V_R_Cave_123.txt" with it and
    // "Valid_R_Cave_123.txt" without.
    EXPECT_EQ(mapGenValidName("folder/_R_Cave_123.txt", true), "folder/Valid_V_R_Cave_123.txt");
    EXPECT_EQ(mapGenValidName("folder/_R_Cave_123.txt", false), "folder/Valid_R_Cave_123.txt");
    EXPECT_EQ(mapGenValidName("_R_Cave_123.txt", false), "Valid_R_Cave_123.txt");
}

// ---- The window

TEST_F(MapGenWindowTest, TheWindowListsItsEntriesAndTheRulesWhileTheSwitchIsOn) {
    rules("begin CaveTech12 mapset caves end begin Lab mapset lab end");
    frame();
    EXPECT_EQ(mapGenWindowState().window, nullptr) << "nothing happens before the switch is on";
    open();
    ASSERT_NE(mapGenWindowState().window, nullptr);
    EXPECT_TRUE(mapGenWindowState().window->root->isOpen);
    const std::string dirLabel = "Working Directory: " + dir.file("maps/Veraviri") + " (Click to Change)";
    const std::vector<std::string> expected = {kMapGenWindowTitle,
                                               dirLabel,
                                               "Automatically mapcheckstats new maps (Click to Change)",
                                               "Making Vantara maps (Click to Change)",
                                               "mapcheckstats",
                                               "Produce 1 map at a time (Click to Change)",
                                               "Start Mass Production",
                                               "Done",
                                               kMapGenRulesMenu,
                                               "^2Cave Tech^412",
                                               "^2Lab"};
    EXPECT_EQ(labels(), expected) << "a label holding '/' stays one entry";
    EXPECT_TRUE(entry(kMapGenRulesMenu)->isOpen);

    // The label names the present setting, so the click that sets villains also renames the entry,
    // and the second click must find it under the Umbrath text.
    click("Making Vantara maps (Click to Change)");
    EXPECT_TRUE(mapGenState().villains);
    click("Making Umbrath maps (Click to Change)");
    EXPECT_NE(entry("Making Vantara maps (Click to Change)"), nullptr) << "toggled twice: the label is back";
    click("Automatically mapcheckstats new maps (Click to Change)");
    EXPECT_NE(entry("Don't automatically mapcheckstats new maps (Click to Change)"), nullptr);

    click("Done");
    EXPECT_EQ(mapGenShowSwitch(), 0);
    frame();
    EXPECT_EQ(mapGenWindowState().window, nullptr) << "the window goes on the next frame";
    EXPECT_TRUE(mapGenWindowState().checkStatsOff) << "settings stay for the next opening";
}

TEST_F(MapGenWindowTest, DialogsSetTheFolderAndTheBatchAndCancellingChangesNothing) {
    rules("begin Cave mapset caves end");
    open();
    const std::string before = mapGenState().workingDir;
    script().folder = nullptr;
    click(("Working Directory: " + before + " (Click to Change)").c_str());
    EXPECT_EQ(mapGenState().workingDir, before);
    EXPECT_EQ(script().folderStart, before) << "the chooser starts in the working directory";
    // The chosen folder is stored with forward slashes and without its trailing separator, so a
    // file name can be joined to it with a single '/'.
    script().folder = "\\srv\\maps\\Veraviri\\";
    click(("Working Directory: " + before + " (Click to Change)").c_str());
    EXPECT_EQ(mapGenState().workingDir, "/srv/maps/Veraviri");
    EXPECT_NE(entry("Working Directory: /srv/maps/Veraviri (Click to Change)"), nullptr);

    // Text that is no number and values below 1 give a batch of 1; a number too large for 32 bits
    // ends at kMapGenCountMax instead of wrapping round.
    const struct {
        const char* answer;
        int batch;
    } cases[] = {{"0", 1}, {"many", 1}, {"-3", 1}, {"3", 3}, {"99999999999", kMapGenCountMax}};
    for (const auto& c : cases) {
        script().answers = {c.answer};
        MenuEntry* e = entry("Produce 1 map at a time (Click to Change)");
        ASSERT_NE(e, nullptr);
        e->callback(e, nullptr);
        EXPECT_EQ(mapGenWindowState().perBatch, c.batch) << c.answer;
        if (c.batch != 1) {
            EXPECT_EQ(e->name, "Produce " + std::to_string(c.batch) + " maps at a time (Click to Change)");
            // The old label is put back by hand so that the next case finds the entry again. Only
            // the text is reset; perBatch keeps its value until the next answer sets it.
            e->name = "Produce 1 map at a time (Click to Change)";
        }
    }
    EXPECT_EQ(script().prompts.back(), "How many maps to make at a time?");
    // With no answers left the count dialog counts as cancelled, and production must not begin
    // with a default number.
    script().answers.clear();
    click("Start Mass Production");
    EXPECT_FALSE(mapGenWindowState().producing) << "a cancelled dialog";
}

// ---- Making maps

TEST_F(MapGenWindowTest, ARuleEntryMakesOneMapOrABatchThatEndsWithTheAlert) {
    rules("begin Cave mapset caves end begin Lab mapset lab end");
    // A valid answer leads to a save, which is refused in a world without a custom group, so this
    // world is needed before any answer(1) that should succeed.
    loadedWorld();
    open();
    click("^2Cave");
    EXPECT_EQ(script().made, std::vector<std::string>({"Cave"})) << "batch 1: exactly one map";
    frame();
    // A single map made from its rule entry is checked with argument 1; the batch further down
    // sends 0 for each of its maps.
    EXPECT_EQ(commands.lines(), std::vector<std::string>({"mapcheckstats 1"}));
    answer(1);
    script().made.clear();
    commands.lines().clear();

    // The same kind of entry now starts a production of three: the click turns producing on, and
    // the frames in checkEachMap carry it through.
    script().answers = {"3"};
    click("Produce 1 map at a time (Click to Change)");
    click("^2Lab");
    EXPECT_TRUE(mapGenWindowState().producing);
    EXPECT_FALSE(mapGenWindowState().checkStatsOff) << "every map is checked while producing";
    checkEachMap(1, 3);
    EXPECT_EQ(script().made, std::vector<std::string>(3, "Lab"));
    EXPECT_EQ(commands.lines(), std::vector<std::string>(3, "mapcheckstats 0"));
    EXPECT_EQ(script().alerts, std::vector<std::string>({kMapGenDoneText}));
    EXPECT_FALSE(mapGenWindowState().producing);
    frame();
    EXPECT_EQ(script().made.size(), 3u) << "nothing more after the end";
}

TEST_F(MapGenWindowTest, MassProductionWithEveryMapInvalidGivesEachRuleFourAttempts) {
    rules("begin Cave mapset caves end begin Lab mapset lab end");
    open();
    // Automatic checks are switched off first to show that production checks its maps regardless,
    // and that it gives the setting back at the end.
    click("Automatically mapcheckstats new maps (Click to Change)");
    ASSERT_TRUE(mapGenWindowState().checkStatsOff);
    script().answers = {"2"};
    click("Start Mass Production");
    EXPECT_EQ(script().prompts.back(), "How many of each mapset to make?");
    // Eight rounds are two rules with four attempts each, all answered as invalid. No world is
    // loaded, since no map gets as far as a save.
    checkEachMap(0, 8);
    // All of Cave's attempts come before the first of Lab's; the rules are not taken in turn.
    std::vector<std::string> expected(4, "Cave");
    expected.insert(expected.end(), 4, "Lab");
    EXPECT_EQ(script().made, expected);
    EXPECT_EQ(script().alerts, std::vector<std::string>({kMapGenDoneText}));
    EXPECT_TRUE(mapGenWindowState().checkStatsOff) << "the switch is as it was before the production";
    for (const std::string& path : {dir.file("maps/Veraviri/_R_Cave_1.txt"), dir.file("maps/Veraviri/_R_Lab_8.txt")})
        EXPECT_FALSE(std::filesystem::exists(path)) << "an invalid map's file goes";
}

TEST_F(MapGenWindowTest, ProductionGoesOnAfterTheWindowIsClosed) {
    rules("begin Cave mapset caves end");
    loadedWorld();
    open();
    script().answers = {"2"};
    click("Start Mass Production");
    // Done turns the switch off before a single frame has run, so the first frame of checkEachMap
    // takes the window down while production goes on from state that does not depend on it.
    click("Done");
    checkEachMap(1, 2);
    EXPECT_EQ(script().made.size(), 2u);
    EXPECT_EQ(mapGenWindowState().window, nullptr);
    EXPECT_EQ(script().alerts, std::vector<std::string>({kMapGenDoneText}));
}

// ---- The check and the answer

TEST_F(MapGenWindowTest, AMapIsSentForCheckingOnlyOnceLoadedAndNotWhileTheEditorWaits) {
    rules("begin Cave mapset caves end");
    open();
    MapGenState& s = mapGenState();
    s.mapWritten = true;
    s.lastWrittenPath = mapGenState().workingDir + "/_R_Cave_5.txt";
    frame();
    EXPECT_TRUE(commands.lines().empty()) << "the editor does not show the map yet";
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", s.lastWrittenPath.c_str());
    // The name now matches, which leaves the wait for the server as the only thing holding the
    // check back.
    editState().waitingForServer = true;
    frame();
    EXPECT_TRUE(commands.lines().empty());
    editState().waitingForServer = false;
    frame();
    EXPECT_EQ(commands.lines(), std::vector<std::string>({"mapcheckstats 1"}));
    // Clearing mapWritten on sending keeps later frames from asking for the same map again, while
    // checkPending records that an answer is due.
    EXPECT_FALSE(s.mapWritten);
    EXPECT_TRUE(mapGenWindowState().checkPending);

    commands.lines().clear();
    s.mapWritten = true;
    // The upper-case name shows that the search for "valid" ignores case.
    s.lastWrittenPath = mapGenState().workingDir + "/VALID_R_Cave_6.txt";
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", s.lastWrittenPath.c_str());
    frame();
    EXPECT_TRUE(commands.lines().empty()) << "a path holding \"valid\" is never sent";

    click("Automatically mapcheckstats new maps (Click to Change)");
    frame();
    EXPECT_FALSE(s.mapWritten) << "with checks off the written map is forgotten";
    EXPECT_TRUE(s.lastWrittenPath.empty());
}

TEST_F(MapGenWindowTest, AValidMapIsSavedUnderItsValidNameAndOnlyThenItsTemporaryFileGoes) {
    loadedWorld();
    MapGenState& s = mapGenState();
    // The villains setting is what puts the "V" into the saved name expected below.
    s.villains = true;
    const std::string temp = dir.file("_R_Cave_123.txt");
    std::ofstream(temp) << "Version 2\n";
    s.lastWrittenPath = temp;
    answer(1, "valid");
    EXPECT_STREQ(editState().currentMapName, dir.file("Valid_V_R_Cave_123.txt").c_str());
    std::string name;
    // The first recorded message is the save command. message() has already read its name, so the
    // next string in the packet is the path, which must be the new name and not the temporary one.
    Packet* p = message(0, &name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name, "save");
    EXPECT_EQ(std::string(pktGetString(p)), dir.file("Valid_V_R_Cave_123.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp));
    // The result of an automatic check is used up by the save; a manual check, by contrast, leaves
    // lastValidation set for the next map.
    EXPECT_FALSE(s.lastValidation);
}

TEST_F(MapGenWindowTest, AValidMapWhoseSaveFailsKeepsItsTemporaryFile) {
    // No custom group: the save is refused.
    MapGenState& s = mapGenState();
    const std::string temp = dir.file("_R_Cave_7.txt");
    std::ofstream(temp) << "Version 2\n";
    s.lastWrittenPath = temp;
    answer(1);
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(std::filesystem::exists(temp)) << "the only copy of the map";

    // Nor when no link takes the message: the map also stays unsaved.
    loadedWorld();
    // The world can be saved now, so the missing sink is the only cause of this second failure.
    // unsavedChanges is set beforehand to show that a save which was not sent does not clear it.
    editSetMessageSink(nullptr);
    editState().unsavedChanges = true;
    answer(1);
    EXPECT_TRUE(std::filesystem::exists(temp));
    EXPECT_TRUE(editState().unsavedChanges);
    // The recording sink is put back before the last answer. That answer still finds the file to
    // delete, so the written path has outlived both failed saves.
    editSetMessageSink(&edittest::recordMessage);

    answer(0, "invalid");
    EXPECT_FALSE(std::filesystem::exists(temp)) << "an invalid map's file goes at once";
}

TEST_F(MapGenWindowTest, AManualCheckHoldsNewMapsAndItsValidAnswerOnlyRecordsTheResult) {
    rules("begin Cave mapset caves end");
    open();
    click("mapcheckstats");
    EXPECT_EQ(commands.lines(), std::vector<std::string>({"mapcheckstats 1"}));
    EXPECT_TRUE(mapGenState().manualCheckPending);
    // The name is copied, as a pointer into the editor's buffer would compare the buffer with
    // itself. A valid answer to a manual check must neither rename the current map nor send a
    // save.
    const std::string mapBefore = editState().currentMapName;
    answer(1);
    EXPECT_FALSE(mapGenState().manualCheckPending);
    EXPECT_TRUE(mapGenState().lastValidation) << "the next map gets the Valid_R name";
    EXPECT_EQ(editState().currentMapName, mapBefore);
    EXPECT_TRUE(names().empty());
}

TEST_F(MapGenWindowTest, ADamagedAnswerChangesNothing) {
    mapGenState().manualCheckPending = true;
    // The packet is sent with nothing in it, so the result can't be read. The pending flag, which
    // a readable answer would clear, shows that the receiver stopped before changing anything.
    Packet* out = pktCreate(__FILE__, __LINE__);
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    mapGenReceiveValidation(in);
    pktFree(in);
    EXPECT_TRUE(mapGenState().manualCheckPending);
}

// ---- Through the real generator and the lower tables

TEST_F(MapGenWindowTest, TheEditorFrameAndTheGameCommandDriveARoundTripThroughTheGenerator) {
    // Installing the window writes to program-wide tables, so the frame slots and the command
    // handler are copied first and put back at the end.
    const EditUpdateSlots savedSlots = editUpdateSlots();
    const GameCmdHandler savedHandler = commGameCmdHandler(SERVER_MAP_GENERATION);
    mapGenWindowInstall();
    mapGenWindowHooks().makeMap = nullptr;
    loadedWorld();
    // A start and an end piece of 32 x 32 that meet at their portals.
    mapGenParseDefs(
        "begin Tech piece object_library/_Lairs/Tech/trays/Tech_start_01 1 start small"
        " piece object_library/_Lairs/Tech/trays/Tech_hall_end 1 end small end");
    // The corners run from -16 to 16 on both axes, which gives the 32 x 32 size. Each piece is
    // named by its set and the last part of its object path, so "Tech Tech_start_01" belongs to
    // the definition parsed just before.
    mapGenParsePieces(
        "Tech Tech_start_01\n\t4\n\t\t-16 -16\n\t\t16 -16\n\t\t16 16\n\t\t-16 16\n 2048 \t1\n"
        "\t\t0 0 16    0 0 1\n\t0\n\t0\n"
        "Tech Tech_hall_end\n\t4\n\t\t-16 -16\n\t\t16 -16\n\t\t16 16\n\t\t-16 16\n 2048 \t1\n"
        "\t\t0 0 -16    0 0 -1\n\t0\n\t0\neof eof");
    rules("begin Short mapset Tech maxarea 100000 maxDepth 1 end");
    mapGenShowSwitch() = 1;
    editUpdateSlots().missionGenerator();
    // A fixed seed just before the click makes the generator's random choices the same on each
    // run.
    crtSrand(5);
    click("^2Short");
    // A copy, not a reference, so the temporary path can still be looked up at the end, whatever
    // the answer does to the generator's state.
    const std::string written = mapGenState().lastWrittenPath;
    ASSERT_FALSE(written.empty());
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_NE(written.find("/maps/Veraviri/_R_Short_"), std::string::npos);

    // The map server loads it; the next frame asks for its check, and the answer keeps it.
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", written.c_str());
    editUpdateSlots().missionGenerator();
    EXPECT_EQ(commands.lines(), std::vector<std::string>({"mapcheckstats 1"}));
    Packet* p = answerPacket(1);
    // The answer goes through the handler registered for SERVER_MAP_GENERATION, so the test fails
    // if the install did not connect the window to that command.
    commGameCmdHandler(SERVER_MAP_GENERATION)(p, SERVER_MAP_GENERATION);
    pktFree(p);
    EXPECT_EQ(names(), std::vector<std::string>({"save"}));
    EXPECT_NE(std::string(editState().currentMapName).find("/Valid_R_Short_"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(written));

    commSetGameCmdHandler(SERVER_MAP_GENERATION, savedHandler);
    editUpdateSlots() = savedSlots;
}

}  // namespace

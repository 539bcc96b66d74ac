// The map file commands: save names, saves through the map server, the client save written
// whole, the autosave timer, the window title, and the VRML export byte for byte.
#include "devtools/editfiles.h"

#include <cstring>

#include "anim/model.h"
#include "app/window.h"
#include "core/estring.h"
#include "core/language/msgstore.h"
#include "devtools/editmenus.h"
#include "devtools/tkmenu.h"
#include "file/regreader.h"
#include "menufixture.h"
#include "system/trimesh.h"
#include "world/worldreceive.h"

namespace {

using menutest::MenuTest;
using tooltest::script;

// Runs the map file requests of the editor: a test sets a request in editState(), queues the
// answers to the prompts in script(), and calls editFileRequestsStep(), which carries the request
// out. Saves and autosaves show up as commands to the server in names(), while client saves and
// exports are real files below data/. The autosave reads the faked clock in recorded().now, so
// time passes only when a test adds to it. Answers have to be queued before the step, because a
// prompt without one counts as cancelled.
class EditFiles : public MenuTest {
protected:
    void setMap(const char* name) {
        // The name lives in a fixed array; snprintf cuts a longer one and still ends it.
        std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", name);
    }
};

// Only an ending after the last slash is replaced, so the dot in "maps/v1.2/city" is left alone.
// The autosave puts "noname" in place of an empty name, the client save does not.
TEST_F(EditFiles, SaveNamesFollowTheMapsName) {
    const struct {
        const char* map;
        const char* autosave;
        const char* clientSave;
        const char* mapAfter;
    } cases[] = {
        {"maps/city.txt", "maps/city.autosave.txt", "maps/city.clientsave.txt", "maps/city.txt"},
        {"maps/city", "maps/city.autosave.txt", "maps/city.clientsave.txt", "maps/city.txt"},
        {"maps/city.map", "maps/city.autosave.txt", "maps/city.clientsave.txt", "maps/city.txt"},
        {"maps/v1.2/city", "maps/v1.2/city.autosave.txt", "maps/v1.2/city.clientsave.txt", "maps/v1.2/city.txt"},
        {"", "noname.autosave.txt", ".clientsave.txt", ".txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editAutosaveName(c.map), c.autosave) << c.map;
        // A fresh copy for each case, because editClientSaveName also rewrites the map name in
        // place to end in .txt.
        char map[kEditPathSize];
        std::snprintf(map, sizeof map, "%s", c.map);
        EXPECT_EQ(editClientSaveName(map, sizeof map), c.clientSave) << c.map;
        EXPECT_STREQ(map, c.mapAfter) << c.map;
    }
    const struct {
        const char* answer;
        int64_t minutes;
    } minutes[] = {{"10", 10}, {"0", 0}, {"", -1}, {"1x", -1}, {"-5", -1}, {" 5", -1},
                   {"99999999999999999999999", INT64_MAX / kEditMinuteMs}};
    // The answer must be digits from start to end; a sign, a space or a trailing letter gives -1.
    // Zero is a valid answer. The huge number is held to INT64_MAX / kEditMinuteMs, so that
    // turning it into milliseconds cannot overflow.
    for (const auto& m : minutes) EXPECT_EQ(editAutosaveMinutes(m.answer), m.minutes) << m.answer;
}

TEST_F(EditFiles, SavingNeedsACustomGroupAndNamesTheMap) {
    edittest::openRoot("Veraviri_rock", 1);
    editState().save = 1;
    editFileRequestsStep();
    EXPECT_EQ(alerts(), std::vector<std::string>{kEditNoCustomGroup});
    EXPECT_TRUE(names().empty());
    // The request is dropped even when it is refused, or the alert would come up on each step.
    EXPECT_EQ(editState().save, 0);

    edittest::openRoot("grpVeraviri", 1);
    alerts().clear();
    editState().saveas = 1;   // no file chosen: nothing sent
    editFileRequestsStep();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(editState().saveas, 0);

    script().files = {"maps/veraviri"};
    editState().saveas = 1;
    editFileRequestsStep();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(names(), std::vector<std::string>{"save"});
    EXPECT_STREQ(editState().currentMapName, "maps/veraviri.txt") << ".txt added to a name without a file";
}

// The message is looked up under the name with its backslashes and the instance suffix still in
// place; slashes are turned only in the text that is returned, translated or not. Instance 1 gets
// no suffix, 3 gets "_3".
TEST_F(EditFiles, TheTitleIsTheTranslationOrTheNameItself) {
    setMap("maps\\Veraviri\\city.txt");
    worldMapState().mapInstance = 1;
    EXPECT_EQ(editWindowTitleText(), "maps/Veraviri/city.txt") << "no message key: the name";
    worldMapState().mapInstance = 3;
    EXPECT_EQ(editWindowTitleText(), "maps/Veraviri/city.txt_3");
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    msAddMessage(store, "maps\\Veraviri\\city.txt_3", "Veraviri\\City Three", nullptr);
    localizedSetMainStore(store);
    EXPECT_EQ(editWindowTitleText(), "Veraviri/City Three");
    // The main store is global, so the old one goes back before this one is destroyed; otherwise
    // it would point at freed memory.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
    worldMapState().mapInstance = 0;
}

TEST_F(EditFiles, TheAutosaveCountsOnlyUnsavedTimeAndAsksAgainAfterASwitchOff) {
    edittest::openRoot("grpVeraviri", 1);
    setMap("maps/city");
    EditState& s = editState();
    s.autosave = 1;
    // An hour without a change is several periods long and still sends nothing.
    for (int minute = 0; minute < 60; ++minute) {
        edittest::recorded().now += 60000;
        editFileRequestsStep();
    }
    EXPECT_TRUE(names().empty()) << "no change, no autosave";
    EXPECT_EQ(s.autosavePeriodMs, kEditAutosavePeriodMs) << "the default holds until the first switch-off";

    s.unsavedChanges = true;
    // Nine minutes are too few although far more time has passed since the autosave was switched
    // on: the period is counted from the change, and the tenth minute completes it.
    edittest::recorded().now += 9 * 60000;
    editFileRequestsStep();
    EXPECT_TRUE(names().empty());
    edittest::recorded().now += 60000;
    editFileRequestsStep();
    ASSERT_EQ(names(), std::vector<std::string>{"autosave"});
    Packet* p = message(0);
    EXPECT_EQ(std::string(pktGetString(p)), "maps/city.autosave.txt");
    EXPECT_TRUE(s.unsavedChanges) << "an autosave is no save";

    s.autosave = 0;
    editFileRequestsStep();
    // Switching off forgets the period, and a period of 0 is what makes the next switch-on ask.
    EXPECT_EQ(s.autosavePeriodMs, 0);
    s.autosave = 1;
    script().answers = {"abc"};
    editFileRequestsStep();
    EXPECT_EQ(script().prompts, std::vector<std::string>{kEditAutosaveQuestion});
    EXPECT_EQ(s.autosave, 0) << "a period that is not a number switches it off";
    s.autosave = 1;
    script().answers = {"99999999"};   // more minutes than 32 bits of milliseconds hold
    editFileRequestsStep();
    EXPECT_EQ(s.autosave, 1);
    // 99999999 x 60000 is about 6 x 10^12 milliseconds, while 32 bits end near 4.3 x 10^9.
    EXPECT_EQ(s.autosavePeriodMs, int64_t(99999999) * 60000);
    s.autosave = 0;
    editFileRequestsStep();
    s.autosave = 1;
    editFileRequestsStep();   // cancelled
    EXPECT_EQ(s.autosave, 0);

    MenuEntry entry;
    script().answers = {"5"};
    // The menu command flips the state: off before this call, so it asks for the period and shows
    // it; the second call switches off without a question.
    editAutosave(&entry);
    EXPECT_EQ(entry.name, "autosave ON: 5m");
    editAutosave(&entry);
    EXPECT_EQ(entry.name, "autosave OFF");
}

TEST_F(EditFiles, TheClientSaveReplacesItsFileWhole) {
    DefTracker* root = edittest::openRoot("grpVeraviri", 1);
    (void)root;
    setMap("maps/city");
    std::filesystem::create_directories("data/maps");
    // Old content tells a replaced file from one that was appended to.
    std::ofstream("data/maps/city.clientsave.txt") << "old\n";
    editState().clientsave = 1;
    editFileRequestsStep();
    EXPECT_EQ(editState().clientsave, 0);
    EXPECT_STREQ(editState().currentMapName, "maps/city.txt");
    const std::string text = read("data/maps/city.clientsave.txt");
    EXPECT_NE(text.find("grpVeraviri"), std::string::npos) << text;
    EXPECT_EQ(text.find("old"), std::string::npos);
    bool leftover = false;
    for (const auto& e : std::filesystem::directory_iterator("data/maps"))
        if (e.path().filename() != "city.clientsave.txt") leftover = true;
    EXPECT_FALSE(leftover) << "no temporary file stays beside it";
}

TEST_F(EditFiles, TheClientSaveOfABaseGoesToTheBaseEditor) {
    edittest::openRoot("grpVeraviri", 1);
    setMap("maps/city.txt");
    // Static because the hook below captures nothing and could not reach a local; cleared in case
    // the test runs more than once in a process.
    static std::string saved;
    saved.clear();
    editBaseSaveHooks().baseEditing = [] { return true; };
    editBaseSaveHooks().baseSave = [](const char* path) {
        saved = path;
        return 1;
    };
    editState().clientsave = 1;
    editFileRequestsStep();
    // The hooks are global, so they are reset before the checks and later tests save map files
    // again.
    editBaseSaveHooks() = EditBaseSaveHooks{};
    EXPECT_EQ(saved, "maps/city.clientsave.txt");
    EXPECT_FALSE(std::filesystem::exists("data/maps/city.clientsave.txt")) << "no map file beside it";
}

// A model of two triangles: a unit square in the x-z plane.
struct Square {
    // The model points into the arrays of this same object. A copied Square would still point at
    // the first one's arrays, and the object must outlive every def that uses its model.
    Model model{};
    Vec3 verts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    Vec3 norms[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    Vec2 sts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles share the diagonal from vertex 0 to vertex 2.
    int32_t tris[6] = {0, 1, 2, 0, 2, 3};
    Square() {
        model.name = "square";
        model.fileName = "object_library/Veraviri/square.geo";
        model.vertexCount = 4;
        model.triangleCount = 2;
        model.unpack.verts = verts;
        model.unpack.norms = norms;
        model.unpack.sts = sts;
        model.unpack.tris = tris;
    }
};

TEST_F(EditFiles, TheVrmlOfTwoTrianglesIsExactAndCentredOnTheItemOrTheBox) {
    Square square;
    GroupDef* def = vtrtest::kitCube("Veraviri_square", 1);
    def->model = &square.model;
    DefTracker* a = vtrtest::kitRoot(def, 10, 2, 4);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    script().files = {"exports/square"};
    script().yesNo = {0, 1, 0};   // no editor-only, highest LODs, no snapping
    editState().exportsel = 1;
    editFileRequestsStep();
    EXPECT_EQ(editState().exportsel, 0);
    EXPECT_EQ(script().questions,
              (std::vector<std::string>{"Export editor-only objects?", "Export highest LODs only?",
                                        "Snap origins to integers?"}));
    const std::string want = read(VTR_TEST_DATA_DIR "/devtools/two_triangles.wrl");
    // A missing reference file would read as empty and could match an export that was never
    // written.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(read("data/exports/square.wrl"), want);
    EXPECT_EQ(read("data/exports/square.txt"), "object_library/Veraviri/square.geo/square\n");

    // Two items: the middle of the box of both squares.
    DefTracker* b = vtrtest::kitRoot(def, 12, 2, 4);
    editSelectTracker(b, 1, kEditSelAdd, 0);
    script().files = {"exports/pair.wrl"};
    script().yesNo = {0, 1, 0};
    editState().exportsel = 1;
    editFileRequestsStep();
    const std::string pair = read("data/exports/pair.wrl");
    // The squares span x 10 to 13 and z 4 to 5 at y 2, so the middle is 11.5, 2, 4.5 and the outer
    // corners lie 1.5 and 0.5 away from it.
    EXPECT_NE(pair.find("          -1.500000 0.000000 0.500000,\n"), std::string::npos) << pair;
    EXPECT_NE(pair.find("          1.500000 0.000000 -0.500000,\n"), std::string::npos);
    EXPECT_EQ(read("data/exports/pair.txt"), "object_library/Veraviri/square.geo/square\n") << "listed once";

    // Nothing to export: no file.
    editWaitForServer(1);
    script().files = {"exports/none"};
    editState().exportsel = 1;
    editFileRequestsStep();
    EXPECT_FALSE(std::filesystem::exists("data/exports/none.wrl"));
    // The square is a local, so the def lets go of its model before the square goes out of scope.
    def->model = nullptr;
}

}  // namespace

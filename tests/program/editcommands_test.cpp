// World-editor commands typed at the console while editing, carried out by the editor's frame
// step with what the program installed: "detach" cuts the selection first and sends nothing when
// the cut is refused; "pasteProperties" sends the change and puts the local def back as it was;
// "editTrick" opens the trick's file at its line; "editTexWord" applies the piece's layout again;
// "select_notselectable" lets picks meet not-selectable models; "load" shows the open-file
// dialog and keeps the choice for the next one; "makeDestructibleObject" loads the costume it
// wrote before it looks it up; "ungroup" and "group" refuse a shared layer's pieces; a tint
// colour edit gives the piece's record its colour pair; "recalcwelds" merges the interiors again;
// "hideMenu" slides the editor's lists away and back.
#include "program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../world/kitmesh.h"
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "core/earray.h"
#include "costume/npcdef.h"
#include "devtools/editchecks.h"
#include "devtools/editcmd.h"
#include "devtools/editcolour.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/editstatus.h"
#include "devtools/edittransform.h"
#include "devtools/edittrackers.h"
#include "devtools/tklist.h"
#include "devtools/install.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "frontend/quit.h"
#include "graphics/groupweld.h"
#include "net/packet.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/twedit.h"
#include "support/child.h"
#include "support/packetcopy.h"
#include "support/testutil.h"
#include "support/world/worldkit.h"
#include "world/collgrid.h"
#include "world/gridcache.h"
#include "graphics/vistray.h"
#include "anim/modelcoll.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

struct Sent {
    std::vector<std::string> messages;  // the names of the edit messages, in order
    std::vector<std::string> alerts;
    std::vector<std::vector<std::string>> spawned;
};
Sent& sent() {
    static Sent s;
    return s;
}

void recordMessage(Packet* pkt) {
    Packet* copy = vtrtest::receivedCopy(pkt);
    pktGetBitsPack(copy, 1);
    sent().messages.emplace_back(pktGetString(copy));
    pktFree(copy);
    pktFree(pkt);
}

class EditCommands : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedAccess_ = g_startupAccessLevel;
        savedCanEdit_ = g_gameVars.canEdit;
        g_startupAccessLevel = 9;
        g_gameVars.canEdit = 1;
        sent() = Sent{};
        editSetMessageSink(&recordMessage);
        editSetAlertSink([](const char* text) { sent().alerts.emplace_back(text); });
        editSetSpawn([](const char* const* argv) {
            std::vector<std::string> words;
            for (const char* const* a = argv; *a; ++a) words.emplace_back(*a);
            sent().spawned.push_back(words);
            return 1;
        });
        // The map server the editor edits on runs here: no question before entering.
        editEnvironment().serverIsLocal = [] { return true; };
        cmdParse("edit 1", 0, 0);
        ASSERT_TRUE(editIsEditing());
    }
    void TearDown() override {
        quitResetHooks().editorLeave();
        editSetSpawn(nullptr);
        editSetAlertSink(nullptr);
        editSetMessageSink(nullptr);
        editSetTextEditorTemplate(nullptr);
        editSetPointerSource(nullptr);
        // The reset empties the slots the program filled: they go back in for the tests after.
        editResetForTests();
        devtoolsInstall();
        g_gameVars.canEdit = savedCanEdit_;
        g_startupAccessLevel = savedAccess_;
        Program::TearDown();
    }

    // A console line, then the editor's step of one frame; the server answers what it sent.
    static void type(const char* line) {
        cmdParse(line, 0, 0);
        svcDevTools().editUpdate();
        editServerReplied();
    }
    static void selectOnly(DefTracker* t, int rootId) {
        for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
        editSelectTracker(t, rootId, kEditSelAdd, 0);
    }
    static void addProperty(GroupDef* def, const char* name, const char* value) {
        if (!def->properties) def->properties = groupPropertiesCreate(16);
        PropertyEnt* p = createPropertyEnt();
        propertyEntSet(p, name, value, 0);
        stashAddPointer(def->properties, p->name, p, true);
    }

    clienttest::ProgramWorld world_;

private:
    int savedAccess_ = 0;
    int savedCanEdit_ = 0;
};

// "detach" fills the clipboard from the selection as a cut, whose checks come first: a piece
// inside a shared layer is refused and nothing goes to the server.
TEST_F(EditCommands, DetachCutsTheSelectionAndSendsNothingWhenTheCutIsRefused) {
    GroupDef* bench = vtrtest::kitCube("grpVeraviri_bench", 2);
    GroupDef* square = vtrtest::kitCube("grpVeraviri_square", 8);
    vtrtest::kitPlace(square, bench, 0, 0, 0);
    GroupDef* shared = vtrtest::kitCube("grpVeraviri_layer", 8);
    vtrtest::kitPlace(shared, bench, 0, 0, 0);
    addProperty(shared, "SharedFrom", "maps/Veraviri/plaza.txt");
    vtrtest::kitFinish(square);
    vtrtest::kitFinish(shared);
    DefTracker* open = vtrtest::kitRoot(square, 0, 0, 0);
    DefTracker* layer = vtrtest::kitRoot(shared, 40, 0, 0);
    trackerOpen(open);
    trackerOpen(layer);
    const struct {
        const char* what;
        DefTracker* piece;
        int rootId;
        std::vector<std::string> messages;
        bool alerted;
    } cases[] = {
        {"a piece of the map", &open->entries[0], open->id, {"detach"}, false},
        {"a piece of a shared layer", &layer->entries[0], layer->id, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent().messages.clear();
        sent().alerts.clear();
        selectOnly(c.piece, c.rootId);
        type("detach 1");
        EXPECT_EQ(sent().messages, c.messages);
        ASSERT_EQ(sent().alerts.size(), c.alerted ? 1u : 0u);
        if (c.alerted) {
            EXPECT_NE(sent().alerts[0].find("shared layer"), std::string::npos) << sent().alerts[0];
        }
        EXPECT_EQ(editPlacementCut(), !c.alerted) << "the clipboard holds a cut";
        EXPECT_EQ(editState().detach, 0);
        editPlacementSetCut(false);
    }
}

// Pasted properties go to the server in "updatetracker"; the piece's own def keeps its
// properties as they were until the server's update brings the change.
TEST_F(EditCommands, PastedPropertiesAreSentAndTheLocalDefWaitsForTheServer) {
    GroupDef* from = vtrtest::kitCube("grpVeraviri_door_a", 2);
    GroupDef* to = vtrtest::kitCube("grpVeraviri_door_b", 2);
    addProperty(from, "SpawnLocation", "Veraviri_gate");
    addProperty(to, "SpawnLocation", "Veraviri_cellar");
    addProperty(to, "Health", "40");
    vtrtest::kitFinish(from);
    vtrtest::kitFinish(to);
    DefTracker* a = vtrtest::kitRoot(from, 0, 0, 0);
    DefTracker* b = vtrtest::kitRoot(to, 20, 0, 0);
    selectOnly(a, a->id);
    type("copyProperties 1");
    selectOnly(b, b->id);
    type("pasteProperties 1");
    EXPECT_EQ(sent().messages, std::vector<std::string>{"updatetracker"});
    ASSERT_NE(b->def->properties, nullptr);
    EXPECT_STREQ(groupDefFindPropertyValue(b->def, "SpawnLocation"), "Veraviri_cellar");
    EXPECT_STREQ(groupDefFindPropertyValue(b->def, "Health"), "40");
    // The next frames take their snapshot of the def as it stands again.
    type("pasteProperties 1");
    EXPECT_EQ(sent().messages.size(), 2u);
    EXPECT_STREQ(groupDefFindPropertyValue(b->def, "SpawnLocation"), "Veraviri_cellar");
    EXPECT_STREQ(groupDefFindPropertyValue(from, "SpawnLocation"), "Veraviri_gate");
}

// "editTrick" opens the file of the trick the piece's model was given, at its entry's line.
TEST_F(EditCommands, EditTrickOpensTheTricksFileAtItsEntry) {
    char disk[kFileDiskPathSize];
    ASSERT_NE(fileLocateWrite("tricks/Veraviri.txt", disk, sizeof disk), nullptr);
    std::filesystem::create_directories(std::filesystem::path(disk).parent_path());
    std::ofstream(disk, std::ios::binary) << "Trick Veraviri_fountain\nEnd\nTrick Veraviri_obelisk\nEnd\n";
    TrickInfo info{};
    info.fileName = const_cast<char*>("tricks/Veraviri.txt");
    info.name = const_cast<char*>("Veraviri_obelisk");
    TrickNode node{};
    node.info = &info;
    Model model{};
    model.name = "Veraviri_obelisk";
    model.trick = &node;
    GroupDef* obelisk = vtrtest::kitCube("Veraviri_obelisk", 1);
    obelisk->model = &model;
    vtrtest::kitFinish(obelisk);
    DefTracker* t = vtrtest::kitRoot(obelisk, 0, 0, 0);
    editSetTextEditorTemplate("veraviri-edit +%l %f");
    selectOnly(t, t->id);
    type("editTrick");
    ASSERT_EQ(sent().spawned.size(), 1u);
    char found[kFileDiskPathSize];
    ASSERT_NE(fileLocateRead("tricks/Veraviri.txt", found, sizeof found), nullptr);
    EXPECT_EQ(sent().spawned[0], (std::vector<std::string>{"veraviri-edit", "+3", found}));
    obelisk->model = nullptr;
}

// After the text-on-texture editor, the piece's "TexWordLayout" is applied to its def again.
TEST_F(EditCommands, EditTexWordAppliesThePiecesLayoutAgain) {
    GroupDef* sign = vtrtest::kitCube("grpVeraviri_sign", 1);
    vtrtest::kitFinish(sign);
    DefTracker* t = vtrtest::kitRoot(sign, 0, 0, 0);
    addProperty(sign, "TexWordLayout", "Veraviri_shop");
    ASSERT_FALSE(sign->stateFlags & kGroupStateReplaceTex0);
    const int savedLoopFrames = g_frame.loopFrames;
    const std::string savedFile = twEditState().file;
    g_frame.loopFrames = 0;  // before the main loop the editor is only asked for
    selectOnly(t, t->id);
    type("editTexWord");
    EXPECT_EQ(twEditState().file, "Veraviri_shop.texword") << "the editor was asked for the layout";
    g_frame.loopFrames = savedLoopFrames;
    g_startup.texWordEditor = false;
    twEditState().file = savedFile;
    EXPECT_TRUE(sign->stateFlags & kGroupStateReplaceTex0) << "the layout replaces its first texture";
    groupDefReleaseComposite(sign);
}

// A model whose trick makes it not selectable carries only the not-selectable class on its
// triangles: the pick under the mouse meets it only while "select_notselectable" is on.
TEST_F(EditCommands, SelectNotSelectableLetsThePickMeetNotSelectableModels) {
    worldtest::KitMesh mesh({{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}}, {{{-5, 0, -5}, {5, 0, 5}, {5, 0, -5}}}},
                            kCtriNotSelectable);
    TrickNode node{};
    node.flags1 = kTrickNotSelectable;
    mesh.model.trick = &node;
    GroupDef* def = worldtest::meshDef("Veraviri_rail", &mesh);
    DefTracker* rail = vtrtest::kitRoot(def, 0, 0, 0);
    trackerGridAddRef(rail);
    gridCacheClear();
    editSetPointerSource([](EditPointer* p) {
        *p = EditPointer{};
        const Vec3 start = {1, 10, 1}, end = {1, -10, 1};
        copyVec3(p->rayStart, start);
        copyVec3(p->rayEnd, end);
    });
    for (int on : {0, 1, 0}) {
        SCOPED_TRACE(on);
        type(on ? "select_notselectable 1" : "select_notselectable 0");
        EXPECT_EQ(editHitInfo().tracker, on ? rail : nullptr);
    }
    def->model = nullptr;
    gridCacheClear();
}

// "makeDestructibleObject" writes the library piece's costume and processes the pending file
// changes at once, so that the costume has loaded when it is looked up: its file is opened. In
// a process of its own: the costume definitions' watch stays registered.
TEST(EditCommandsAlone, MakeDestructibleObjectLoadsTheCostumeItWrote) {
    vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess("EditCommands.MakeDestructibleObjectLoadsTheCostumeItWrote");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
}

TEST_F(EditCommands, MakeDestructibleObjectLoadsTheCostumeItWrote) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by EditCommandsAlone in a process of its own";
    // The game folder has the costume definitions' and the entity types' folders; the file
    // layer starts as the client's start-up starts it, watching the folders it scanned.
    std::filesystem::create_directories("Defs/Objects");
    std::filesystem::create_directories("ent_types");
    fileResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();
    load_NPCs();
    ASSERT_EQ(npcFindByName("Veraviri_bench", nullptr), nullptr);
    GroupDef* bench = vtrtest::kitCube("Veraviri_bench", 1, "object_library/city/props/props.txt");
    vtrtest::kitFinish(bench);
    DefTracker* t = vtrtest::kitRoot(bench, 0, 0, 0);
    selectOnly(t, t->id);
    type("makeDestructibleObject");
    const NPCDef* npc = npcFindByName("Veraviri_bench", nullptr);
    ASSERT_NE(npc, nullptr) << "the costume written was loaded";
    // The costume's file is opened, then the entity type's the command wrote next.
    ASSERT_EQ(sent().spawned.size(), 2u);
    for (const auto& words : sent().spawned) {
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0], "xdg-open");
    }
    EXPECT_NE(sent().spawned[0][1].find("Defs/Objects/Objects.nd"), std::string::npos) << sent().spawned[0][1];
    EXPECT_NE(sent().spawned[1][1].find("ent_types/Veraviri_bench.txt"), std::string::npos) << sent().spawned[1][1];
    npc_Clear();
    fileResetForTests();
}

// A dialog helper stand-in on $PATH for the test's process: it writes its arguments, one a
// line, and answers the chosen file; PATH and DISPLAY go back as they were.
class FakeDialogHelper {
public:
    explicit FakeDialogHelper(const std::string& answer) {
        dir_.write("zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                             "printf '%s\\n' '" + answer + "'\n");
        chmod(dir_.file("zenity").c_str(), 0755);
        keep("PATH", &path_);
        keep("DISPLAY", &display_);
        setenv("PATH", (dir_.path() + ":/usr/bin:/bin").c_str(), 1);
        setenv("DISPLAY", ":vtr-test", 1);
    }
    ~FakeDialogHelper() {
        restore("PATH", path_);
        restore("DISPLAY", display_);
    }
    std::string args() const { return vtrtest::readFile(dir_.file("args.txt")); }

private:
    static void keep(const char* name, std::string* out) {
        const char* v = std::getenv(name);
        *out = v ? std::string("=") + v : "";
    }
    static void restore(const char* name, const std::string& kept) {
        if (kept.empty())
            unsetenv(name);
        else
            setenv(name, kept.c_str() + 1, 1);
    }
    vtrtest::TempDir dir_;
    std::string path_, display_;
};

// "load" shows the open-file dialog on the dialog path for map files; the file chosen is where
// the next dialog starts, and no map is loaded.
TEST_F(EditCommands, LoadShowsTheOpenDialogAndKeepsTheChoiceForTheNext) {
    FakeDialogHelper helper("/veraviri/maps/plaza.txt");
    std::snprintf(editState().dialogPath, sizeof editState().dialogPath, "%s", "\\veraviri\\maps\\test.txt");
    type("load 1");
    EXPECT_EQ(helper.args(), "--file-selection\n--filename=/veraviri/maps/test.txt\n--file-filter=Maps | *.txt\n");
    EXPECT_STREQ(editState().dialogPath, "\\veraviri\\maps\\plaza.txt");
    EXPECT_EQ(editState().load, 0);
    EXPECT_TRUE(sent().messages.empty()) << "nothing is loaded";
}

// The editability check of ungroup (the piece itself) and group (the parents of what it
// gathers): a piece inside a shared layer is refused with a word of why, a piece of the map goes.
TEST_F(EditCommands, UngroupAndGroupRefuseASharedLayersPieces) {
    GroupDef* bench = vtrtest::kitCube("grpVeraviri_bench", 2);
    GroupDef* stall = vtrtest::kitCube("grpVeraviri_stall", 4);
    vtrtest::kitPlace(stall, bench, 0, 0, 0);
    vtrtest::kitPlace(stall, bench, 2, 0, 0);
    GroupDef* square = vtrtest::kitCube("grpVeraviri_square", 8);
    vtrtest::kitPlace(square, stall, 0, 0, 0);
    GroupDef* shared = vtrtest::kitCube("grpVeraviri_layer", 8);
    vtrtest::kitPlace(shared, stall, 0, 0, 0);
    addProperty(shared, "SharedFrom", "maps/Veraviri/plaza.txt");
    vtrtest::kitFinish(square);
    vtrtest::kitFinish(shared);
    DefTracker* open = vtrtest::kitRoot(square, 0, 0, 0);
    DefTracker* layer = vtrtest::kitRoot(shared, 40, 0, 0);
    trackerOpen(open);
    trackerOpen(layer);
    const struct {
        const char* line;
        DefTracker* root;
        const char* sentName;  // none: refused
    } cases[] = {
        {"ungroup 1", open, "ungroup"},
        {"ungroup 1", layer, nullptr},
        {"group 1", open, "group"},
        {"group 1", layer, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.sentName ? " in the map" : " in the shared layer"));
        sent().messages.clear();
        sent().alerts.clear();
        selectOnly(&c.root->entries[0], c.root->id);
        type(c.line);
        if (c.sentName) {
            EXPECT_EQ(sent().messages, std::vector<std::string>{c.sentName});
            EXPECT_TRUE(sent().alerts.empty());
        } else {
            EXPECT_TRUE(sent().messages.empty());
            ASSERT_EQ(sent().alerts.size(), 1u);
            EXPECT_NE(sent().alerts[0].find("shared layer"), std::string::npos) << sent().alerts[0];
        }
    }
}

// While a tint colour is edited, the piece's top-level record holds the def's colour pair as it
// now stands and stops overriding the look with its highlight.
TEST_F(EditCommands, TintColourEditGivesTheRecordTheDefsPair) {
    GroupDef* lamp = vtrtest::kitCube("grpVeraviri_lamp", 1);
    const uint8_t pair[2][4] = {{200, 40, 10, 255}, {30, 60, 90, 255}};
    std::memcpy(lamp->color, pair, sizeof pair);
    vtrtest::kitFinish(lamp);
    DefTracker* t = vtrtest::kitRoot(lamp, 0, 0, 0);
    TrackerEditInfo* record = trackerGetEditInfo(t);
    record->editFlags |= kTrackerEditHighlight;
    selectOnly(t, t->id);
    type("tintcolor1 1");
    // The picker may have moved colour 1 already; the record follows the def either way.
    EXPECT_EQ(std::memcmp(record->colorPair, lamp->color, sizeof pair), 0);
    EXPECT_EQ(std::memcmp(record->colorPair[1], pair[1], 4), 0) << "colour 2 is not edited";
    EXPECT_EQ(record->editFlags & kTrackerEditHighlight, 0u);
    EXPECT_NE(lamp->stateFlags & kGroupStateTint, 0u);
    type("tintcolor1 0");
    editColourResetForTests();  // the picker's window with it
}

namespace weldkit {

// A loaded model of one unit quad.
Model* quad() {
    auto* m = static_cast<Model*>(std::calloc(1, sizeof(Model)));
    m->vertexCount = 4;
    m->triangleCount = 2;
    m->texCount = 1;
    auto* run = static_cast<TexId*>(std::calloc(2, sizeof(TexId)));
    run[0] = TexId{0, 2};
    m->texIdx = run;
    m->unpack.verts = static_cast<Vec3*>(std::calloc(4, sizeof(Vec3)));
    m->unpack.norms = static_cast<Vec3*>(std::calloc(4, sizeof(Vec3)));
    m->unpack.tris = static_cast<int32_t*>(std::calloc(6, sizeof(int32_t)));
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 4; ++v) {
        m->unpack.verts[v][0] = xy[v][0];
        m->unpack.verts[v][1] = xy[v][1];
        m->unpack.norms[v][2] = 1;
    }
    const int32_t tris[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(m->unpack.tris, tris, sizeof tris);
    m->loadState = kGeoStateLoaded;
    return m;
}

void freeQuad(Model* m) {
    std::free(m->unpack.verts);
    std::free(m->unpack.norms);
    std::free(m->unpack.tris);
    std::free(const_cast<TexId*>(m->texIdx));
    std::free(m);
}

}  // namespace weldkit

// "recalcwelds" drops the interiors' merged models and merges them again from the children as
// they now are; "recalclights" leaves the welds alone.
TEST_F(EditCommands, RecalcWeldsMergesTheInteriorsAgain) {
    Model* tile = weldkit::quad();
    GroupDef* piece = vtrtest::kitCube("grpVeraviri_tile", 1);
    piece->model = tile;
    GroupDef* hall = vtrtest::kitCube("grpVeraviri_hall", 8);
    hall->contentFlags |= kGroupContentAmbient;
    vtrtest::kitPlace(hall, piece, 0, 0, 0);
    vtrtest::kitPlace(hall, piece, 1, 0, 0);
    vtrtest::kitFinish(hall);
    vtrtest::kitRoot(hall, 0, 0, 0);
    ASSERT_EQ(groupWeldedCount(hall), 0);

    cmdParse("recalcwelds", 0, 0);
    ASSERT_EQ(groupWeldedCount(hall), 1);
    EXPECT_EQ(groupWeldedModel(hall, 0)->vertexCount, 6) << "two quads sharing an edge";

    // A third tile: the next recalculation merges all three, once.
    vtrtest::kitPlace(hall, piece, 2, 0, 0);
    vtrtest::kitFinish(hall);
    cmdParse("recalcwelds", 0, 0);
    ASSERT_EQ(groupWeldedCount(hall), 1);
    EXPECT_EQ(groupWeldedModel(hall, 0)->vertexCount, 8);

    cmdParse("recalclights", 0, 0);
    EXPECT_EQ(groupWeldedCount(hall), 1);

    groupFreeWelds();
    geoFreeUnused();  // the merged models are loose models
    piece->model = nullptr;
    weldkit::freeQuad(tile);
}

// The status block's texts of one editor frame, by their place.
struct StatusRow {
    float x, y;
    bool yellow;
    std::string text;
};
std::vector<StatusRow>& statusRows() {
    static std::vector<StatusRow> rows;
    return rows;
}
std::vector<StatusRow> statusOfOneFrame() {
    statusRows().clear();
    editStatusSetSink([](const EditStatusText& t) {
        if (!t.cell) statusRows().push_back({t.x, t.y, t.rgb[0] == 255 && t.rgb[1] == 255 && t.rgb[2] == 0, t.text});
    });
    svcDevTools().editUpdate();
    editStatusSetSink(nullptr);
    return statusRows();
}
const StatusRow* rowAt(const std::vector<StatusRow>& rows, float x, float y) {
    for (const StatusRow& r : rows)
        if (r.x == x && r.y == y) return &r;
    return nullptr;
}

// With object information on, a selected tray tells its portal and detail counts; other pieces
// and a tray whose portals are not matched yet tell none.
TEST_F(EditCommands, TheObjectInformationCountsASelectedTraysPortalsAndDetails) {
    worldtest::KitMesh mesh({{{{-5, 3, -5}, {5, 3, 5}, {-5, 3, 5}}}, {{{-5, 3, -5}, {5, 3, -5}, {5, 3, 5}}}});
    mesh.model.loadState = kGeoStateLoaded;
    ModelPortals points{};
    points.count = 2;
    for (int i = 0; i < 2; ++i) {
        ModelPortal& p = points.portals[i];
        p.pos[2] = i ? 5.0f : -5.0f;
        for (int k = 0; k < 3; ++k) {
            p.min[k] = p.pos[k] - 1;
            p.max[k] = p.pos[k] + 1;
        }
    }
    mesh.model.portals = &points;
    GroupDef* def = worldtest::meshDef("Veraviri_vault", &mesh);
    def->contentFlags |= kGroupContentVisTray;
    vtrtest::kitFinish(def);
    DefTracker* vault = vtrtest::kitRoot(def, 0, 0, 0);
    trackerGridAddRef(vault);
    gridCacheClear();
    // The selection's information is printed in cells of the debug text.
    auto countRows = [] {
        static std::vector<std::string> texts;
        texts.clear();
        editStatusSetSink([](const EditStatusText& t) {
            if (t.cell && (t.text.rfind("portals: ", 0) == 0 || t.text.rfind("details: ", 0) == 0)) texts.push_back(t.text);
        });
        svcDevTools().editUpdate();
        editStatusSetSink(nullptr);
        return texts;
    };
    selectOnly(vault, vault->id);
    type("objinfo 1");
    EXPECT_TRUE(countRows().empty()) << "the portals are matched when the tray is first drawn";
    vistrayEnsure(vault);  // as the world walk does on the tray's first draw
    const std::vector<std::string> rows = countRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("portals: 2   (", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1], "details: 0");
    type("objinfo 0");
    EXPECT_TRUE(countRows().empty()) << "only with object information on";
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    vistrayDestroyAll();
    def->model = nullptr;
    gridCacheClear();
}

// "undo 1" and "redo 1" (F12 and F11) go to the server and the status block counts them.
TEST_F(EditCommands, TheStatusCountsTheUndosAndRedosSent) {
    editStatusResetForTests();
    type("undo 1");
    type("undo 1");
    type("redo 1");
    EXPECT_EQ(sent().messages, (std::vector<std::string>{"undo", "undo", "redo"}));
    const std::vector<StatusRow> rows = statusOfOneFrame();
    const StatusRow* counts = rowAt(rows, 8600, 8632);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->text, "undos/redos 2/1");
    editStatusResetForTests();
}

// With nothing selected the status block names the texture of the triangle under the cursor,
// what the piece draws it with after its swaps, and the model's trick.
TEST_F(EditCommands, TheStatusNamesTheTextureUnderTheCursor) {
    worldtest::KitMesh mesh({{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}}, {{{-5, 0, -5}, {5, 0, 5}, {5, 0, -5}}}});
    const TexId runs[2] = {{0, 1}, {1, 1}};
    mesh.model.texIdx = runs;
    mesh.model.texCount = 2;
    TexBind brick{}, slate{};
    brick.name = "Veraviri_brick";
    slate.name = "Veraviri_slate";
    TexBind* binds[2] = {&brick, &slate};
    uint32_t blends[2] = {0, 0};
    ModelRender render{};
    render.binds = binds;
    render.blends = blends;
    render.count = 2;
    mesh.model.render = &render;
    TrickInfo trickInfo{};
    char trickName[] = "Veraviri_wall";
    trickInfo.name = trickName;
    TrickNode node{};
    node.info = &trickInfo;
    mesh.model.trick = &node;
    GroupDef* def = worldtest::meshDef("Veraviri_court", &mesh);
    char source[] = "Veraviri_slate", dest[] = "Veraviri_moss";
    TexSwap swap{source, dest, 1, nullptr, nullptr};
    eaPush(&def->texSwaps, &swap);
    DefTracker* court = vtrtest::kitRoot(def, 0, 0, 0);
    trackerGridAddRef(court);
    gridCacheClear();
    static Vec3 g_at;
    editSetPointerSource([](EditPointer* p) {
        *p = EditPointer{};
        const Vec3 start = {g_at[0], 10, g_at[2]}, end = {g_at[0], -10, g_at[2]};
        copyVec3(p->rayStart, start);
        copyVec3(p->rayEnd, end);
    });
    struct Case {
        float x, z;
        bool selected;
        const char* own;     // none: no texture rows
        const char* second;
        bool swapped;
    } cases[] = {
        {-2, 2, false, "Veraviri_brick", "Base: Veraviri_brick", false},
        {2, -2, false, "Veraviri_slate", "SWAPPED: Veraviri_moss", true},
        {2, -2, true, nullptr, nullptr, false},
        {20, 20, false, nullptr, nullptr, false},  // nothing under the cursor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own ? c.own : "no rows");
        g_at[0] = c.x;
        g_at[2] = c.z;
        if (c.selected)
            selectOnly(court, court->id);
        else
            for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
        const std::vector<StatusRow> rows = statusOfOneFrame();
        const StatusRow* own = rowAt(rows, 8600, 8606);
        const StatusRow* second = rowAt(rows, 8600, 8614);
        const StatusRow* trick = rowAt(rows, 8600, 8598);
        if (!c.own) {
            EXPECT_EQ(own, nullptr);
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(trick, nullptr);
            continue;
        }
        ASSERT_NE(own, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(trick, nullptr);
        EXPECT_EQ(own->text, c.own);
        EXPECT_EQ(second->text, c.second);
        EXPECT_EQ(second->yellow, c.swapped);
        EXPECT_EQ(trick->text, "Trick: Veraviri_wall");
    }
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    eaDestroy(&def->texSwaps);
    def->model = nullptr;
    gridCacheClear();
}

// "adjustCubemap" at the console opens the dialog on the one selected cubemap from the editor's
// frame; its OK sends the changed copy and the dialog closes. A piece that is no cubemap is
// refused with its name and the request ends.
TEST_F(EditCommands, AdjustCubemapOpensItsDialogOnlyOnACubemap) {
    for (const bool cubemap : {false, true}) {
        SCOPED_TRACE(cubemap);
        sent() = Sent{};
        GroupDef* parent = vtrtest::kitCube(cubemap ? "grpVeraviriCube" : "grpVeraviriBox", 8);
        vtrtest::kitPlace(parent, vtrtest::kitCube(cubemap ? "grpVeraviriCube_cubemapgen" : "grpVeraviriBox_box", 1),
                          0, 0, 0);
        vtrtest::kitFinish(parent);
        if (cubemap) parent->contentFlags |= kGroupContentCubemap;
        parent->cubemapSize = 256;
        parent->cubemapCaptureSize = 1024;
        DefTracker* root = vtrtest::kitRoot(parent, cubemap ? 40 : 0, 0, 0);
        trackerOpen(root);
        selectOnly(root, root->id);
        cmdParse("adjustCubemap 1", 0, 0);
        svcDevTools().editUpdate();
        if (!cubemap) {
            EXPECT_EQ(cubemapDialogState(), kCubemapClosed);
            EXPECT_EQ(editState().adjustCubemap, 0);
            ASSERT_EQ(sent().alerts.size(), 1u);
            EXPECT_EQ(sent().alerts[0], "grpVeraviriBox is not a cubemap.");
            continue;
        }
        ASSERT_EQ(cubemapDialogState(), kCubemapOpen);
        EXPECT_STREQ(cubemapDialog().finalSize, "256");
        std::snprintf(cubemapDialog().finalSize, sizeof cubemapDialog().finalSize, "512");
        cubemapDialogOk();
        svcDevTools().editUpdate();
        editServerReplied();
        EXPECT_EQ(cubemapDialogState(), kCubemapClosed);
        EXPECT_EQ(editState().adjustCubemap, 0);
        EXPECT_EQ(sent().messages, std::vector<std::string>{"updatetracker"});
    }
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
}

// "hideMenu" (the "w" key) slides every list of the editor off the screen, and back again.
TEST_F(EditCommands, HideMenuSlidesTheListsAwayAndBack) {
    svcDevTools().editUpdate();  // the frame makes the editor's lists
    // The lists standing after the frame (the properties list is made again each frame).
    auto hiddenLists = [] {
        int n = 0;
        for (int i = 0; i < kEditMenuTreesMax; ++i)
            if (const EditTextList* l = editListAt(i)) n += l->hidden ? 1 : 0;
        return n;
    };
    ASSERT_EQ(hiddenLists(), 0);
    type("hideMenu 1");
    EXPECT_GT(hiddenLists(), 0);
    EXPECT_EQ(editState().hideMenu, 0);
    type("hideMenu 1");
    EXPECT_EQ(hiddenLists(), 0) << "the second press brings them back";
}

}  // namespace

// The editor's search: criteria and scopes, the hit count in the results title, partial
// matches, unique ids, hidden roots, the path limit, a pick walking into closed groups, and
// "search_visible": the two-frame listing and the model and texture tabulation with its file.
#include "devtools/editsearch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "devtools/tkpanel.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "renderer/rendertree.h"
#include "support/testutil.h"
#include "toolfixture.h"
#include "world/groupprops.h"
#include "world/objlib.h"

namespace {

// The editor windows and the search settings are global state, so both are reset before and after
// each test, inside the base fixture's own setup and teardown. Tabulation files go to a temporary
// folder instead of the working one.
class EditSearchTest : public tooltest::ToolTest {
protected:
    vtrtest::TempDir dir;
    void SetUp() override {
        ToolTest::SetUp();
        editorUIResetForTests();
        editSearchResetForTests();
        editSearchSetTabulationFolder(dir.path().c_str());
    }
    void TearDown() override {
        editSearchResetForTests();
        editorUIResetForTests();
        ToolTest::TearDown();
    }
    // Fills the shared settings and then runs the same "Search" action that the window's button
    // name selects. The defaults mean object names, the whole world and partial matches; text
    // longer than the settings buffer is cut off.
    void search(const char* text, int criterion = kSearchObjectNames, int scope = kSearchEverywhere, int partial = 1) {
        EditSearchSettings& s = editSearchSettings();
        std::snprintf(s.text, sizeof s.text, "%s", text);
        s.criterion = criterion;
        s.scope = scope;
        s.partial = partial;
        editSearchRun("Search");
    }
    // The result lines include their running number, so expected values read like "1. door", and a
    // comparison checks the order as well.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const EditSearchResult& r : editSearchResultList()) out.push_back(r.text);
        return out;
    }
    // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
    // comparison and not as an error here.
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// "Hit " with its trailing space is as long as "Hits". The cases also show that "DOOR" matches
// both roots regardless of case, and that a search without hits still opens the results window.
TEST_F(EditSearchTest, TheTitleCountsHitsWithASpaceForOne) {
    vtrtest::kitRoot(vtrtest::kitCube("door", 1), 0, 0, 0);
    vtrtest::kitRoot(vtrtest::kitCube("door_2", 1), 5, 0, 0);
    const struct {
        const char* text;
        int partial;
        const char* title;
    } cases[] = {{"window", 1, "Search Results: 0 Hits"},
                 {"door", 0, "Search Results: 1 Hit "},
                 {"DOOR", 1, "Search Results: 2 Hits"}};
    for (const auto& c : cases) {
        search(c.text, kSearchObjectNames, kSearchEverywhere, c.partial);
        EXPECT_STREQ(editSearchResultsTitle(), c.title) << c.text;
        EXPECT_NE(editSearchResultsWindow(), 0);
    }
    search("door", kSearchObjectNames, kSearchEverywhere, 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"1. door"}) << "without partial matches door_2 is not door";
}

TEST_F(EditSearchTest, PropertiesUidsAndHiddenRoots) {
    GroupDef* lamp = vtrtest::kitCube("Veraviri_lamp", 1);
    groupDefSetProperty(lamp, "LightColor", "Amber");
    DefTracker* hidden = edittest::openRoot("Veraviri_hidden", 3);
    DefTracker* shown = edittest::openRoot("Veraviri_shown", 2);
    vtrtest::kitRoot(lamp, 9, 0, 0);
    // Hiding acts on the selection, so the root is selected first.
    editSelectTracker(hidden, trackerGetRootId(hidden), kEditSelAdd, 0);
    editHideSelection();
    // "lightcol" is a partial match on the property name LightColor. The value search below turns
    // partial matching off and still finds "Amber" from "amber", so whole matches ignore case too.
    search("lightcol", kSearchPropertyNames);
    EXPECT_EQ(texts(), std::vector<std::string>{"1. Veraviri_lamp"});
    search("amber", kSearchPropertyValues, kSearchEverywhere, 0);
    EXPECT_EQ(texts().size(), 1u);
    // The hidden root is skipped, its trackers still counted in the running ids.
    const int uid = trackerGetUid(&shown->entries[1]);
    search(std::to_string(uid).c_str(), kSearchUids);
    EXPECT_EQ(texts(), std::vector<std::string>{"1. Veraviri_shown_1"});
    search(std::to_string(trackerGetUid(&hidden->entries[0])).c_str(), kSearchUids);
    EXPECT_TRUE(texts().empty());
    // The wanted piece lies inside the selected root, so the empty result comes from the scope and
    // not from a wrong id.
    editSelectTracker(shown, trackerGetRootId(shown), kEditSelAdd, 0);
    search(std::to_string(uid).c_str(), kSearchUids, kSearchSelection);
    EXPECT_TRUE(texts().empty()) << "ids are counted only everywhere";
}

TEST_F(EditSearchTest, TheObjectLibraryScopeFindsNamesOnly) {
    objectLibraryAddDef("object_library/Veraviri/Veraviri_gate");
    objectLibraryAddDef("object_library/Veraviri/Alwena_gate");
    // Partial matching is turned off here and "GATE" still finds both names. The results show the
    // last part of the library path and keep the order in which the defs were added.
    search("GATE", kSearchObjectNames, kSearchLibrary, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1. Veraviri_gate", "2. Alwena_gate"})) << "always partial";
    // Closes the window left by the name search; otherwise the check for no window would see that
    // one.
    editSearchResetForTests();
    search("1", kSearchUids, kSearchLibrary);
    EXPECT_EQ(editSearchResultsWindow(), 0) << "no results window";
    EXPECT_TRUE(texts().empty());
}

TEST_F(EditSearchTest, PickingAResultInsideClosedGroupsOpensThemAndSelectsIt) {
    GroupDef* hall = vtrtest::kitCube("Veraviri_hall", 8);
    GroupDef* wing = vtrtest::kitCube("Veraviri_wing", 4);
    vtrtest::kitPlace(wing, vtrtest::kitCube("Veraviri_chair", 1), 0, 0, 0);
    vtrtest::kitPlace(wing, vtrtest::kitCube("Veraviri_desk", 1), 2, 0, 0);
    vtrtest::kitPlace(hall, vtrtest::kitCube("Veraviri_rug", 1), 0, 0, 0);
    vtrtest::kitPlace(hall, wing, 4, 0, 0);
    vtrtest::kitFinish(hall);
    // The yard takes root index 0, so the hall becomes root 1 and the first number of the path is
    // tested with a value other than zero.
    vtrtest::kitRoot(vtrtest::kitCube("Veraviri_yard", 1), -9, 0, 0);
    DefTracker* root = vtrtest::kitRoot(hall, 0, 0, 0);
    search("desk");
    ASSERT_EQ(editSearchResultList().size(), 1u);
    // The path reads from the top down: root 1 is the hall, its entry 1 is the wing, the wing's
    // entry 1 is the desk, and -1 ends the list.
    EXPECT_EQ(editSearchResultList()[0].path, (std::vector<int>{1, 1, 1, -1}));
    EXPECT_EQ(root->entries, nullptr) << "closed again after the search";
    // The pick follows the stored indexes and opens a group at each step. The entry arrays
    // therefore exist only afterwards, and they are asserted before the tracker behind them is
    // compared.
    editSearchPicked(0);
    ASSERT_NE(root->entries, nullptr);
    ASSERT_NE(root->entries[1].entries, nullptr);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, &root->entries[1].entries[1]);
    EXPECT_EQ(editState().setview, 1) << "the camera frames it";
}

TEST_F(EditSearchTest, APieceDeeperThanAHundredEntriesCannotBeRecorded) {
    GroupDef* below = vtrtest::kitCube("Veraviri_deep_bottom", 1);
    GroupDef* mid = nullptr;
    // The chain is built from the bottom up, each new def wrapping the one before. The bottom
    // piece ends up 104 levels under the root, so its path would need 106 numbers: the root index,
    // 104 entry indexes and the closing -1.
    for (int i = 0; i < 104; ++i) {
        GroupDef* d = vtrtest::kitCube("Veraviri_deep_" + std::to_string(i), 1);
        vtrtest::kitPlace(d, below, 0, 0, 0);
        below = d;
        if (i == 60) mid = d;
    }
    vtrtest::kitFinish(below);
    vtrtest::kitRoot(below, 0, 0, 0);
    search("Veraviri_deep_bottom");
    EXPECT_TRUE(texts().empty());
    // Def 60 is 43 levels under the root, def 103, which makes a path of 45 numbers. It shows that
    // the deep chain itself can be searched and that just the overlong path is dropped.
    search(mid->name, kSearchObjectNames, kSearchEverywhere, 0);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_LE(editSearchResultList()[0].path.size(), size_t(kEditSearchPathMax));
}

TEST_F(EditSearchTest, ModeFourCountsEveryPlacementAndItsSubObjects) {
    static Model post{}, lamp{};
    post.name = "Veraviri_post";
    post.radius = 2;
    post.texCount = 4;
    lamp.name = "Veraviri_lamp";
    lamp.radius = 1;
    lamp.texCount = 1;
    GroupDef* postDef = vtrtest::kitCube("Veraviri_post", 1);
    postDef->model = &post;
    GroupDef* lampDef = vtrtest::kitCube("Veraviri_lamp", 1);
    lampDef->model = &lamp;
    GroupDef* street = vtrtest::kitCube("Veraviri_street", 10);
    for (int i = 0; i < 3; ++i) vtrtest::kitPlace(street, postDef, float(i), 0, 0);
    vtrtest::kitPlace(street, lampDef, 0, 5, 0);
    vtrtest::kitFinish(street);
    vtrtest::kitRoot(street, 0, 0, 0);
    editSearchVisibleMode() = 4;
    // A single call does the whole run and sets the mode back to 0. The listing in mode 1 needs a
    // second call after drawing.
    editSearchResults();
    EXPECT_EQ(editSearchVisibleMode(), 0) << "one frame";
    // Three posts and one lamp make 4 placed models. The sub-objects follow texCount per
    // placement: 3 x 4 + 1 x 1 = 13. The street group has no model and adds no row.
    const std::string expected =
        "Count, Radius, Model Name\n"
        "1, 1.00, Veraviri_lamp\n"
        "3, 2.00, Veraviri_post\n"
        "Total Models: 4\n"
        "Total Subs: 13\n"
        "Unique Models: 2\n";
    EXPECT_EQ(editSearchTabulation(), expected);
    EXPECT_EQ(slurp(dir.file(kSearchTabulationFile)), expected) << "replaced on each run";
    // The defs let go of the models before the test ends, so nothing that still holds a def can
    // reach them.
    postDef->model = lampDef->model = nullptr;
}

TEST_F(EditSearchTest, TheTabulationFileIsNotWrittenThroughALink) {
    const std::string target = dir.file("elsewhere.txt");
    { std::ofstream(target) << "kept"; }
    // The link has the name the tabulation is saved under. Opening that name for writing in the
    // plain way would follow the link and replace "kept" in the target.
    std::filesystem::create_symlink(target, dir.file(kSearchTabulationFile));
    editSearchVisibleMode() = 5;
    editSearchResults();
    EXPECT_EQ(slurp(target), "kept");
    // The table is still produced in memory when the file is not written. The world is empty here,
    // so it counts no textures.
    EXPECT_NE(editSearchTabulation().find("Unique Textures: 0"), std::string::npos);
}

TEST_F(EditSearchTest, ModeOneListsWhatIsDrawnOverTwoFrames) {
    DefTracker* root = edittest::openRoot("Veraviri_block", 2);
    editSearchVisibleMode() = 1;
    // The first call starts collecting, the draw code then reports objects, and the second call
    // turns the reports into results. The two reports below stand in for the drawing between the
    // frames.
    editSearchResults();
    EXPECT_TRUE(editSearchVisibleCollecting());
    editSearchVisibleObject(&root->entries[1], 120, nullptr, nullptr, 0);
    editSearchVisibleObject(root, 30, nullptr, nullptr, 0);
    editSearchResults();
    EXPECT_FALSE(editSearchVisibleCollecting());
    EXPECT_EQ(editSearchVisibleMode(), 0);
    // Lines keep the order of the reports. Here 120 comes before 30, while the walk test further
    // down lists 12 before 40, so triangle counts do not sort them. The title adds them up: 120 +
    // 30 = 150.
    EXPECT_EQ(texts(), (std::vector<std::string>{"1. (120) Veraviri_block_1", "2. (30) Veraviri_block"}));
    EXPECT_STREQ(editSearchResultsTitle(), "Search Results: 2 Hits, 150 Tris");
    EXPECT_EQ(editSearchResultList()[0].path, (std::vector<int>{0, 1, -1}));
}

// The world walk between the two frames of a run reports what it draws: a block of two pieces
// ahead of the camera (its tracker open) and a shed in a closed group beside it.
class VisibleWalkTest : public EditSearchTest {
protected:
    // The game variables and the graphics state are global and SetUp overwrites parts of both, so
    // whole copies are kept and put back in TearDown.
    GameCmdVars savedVars{};
    GfxState savedState{};
    Mat4 camera{}, view{};
    Model roof{}, wall{};
    void SetUp() override {
        EditSearchTest::SetUp();
        savedVars = g_gameVars;
        savedState = gfx_state;
        groupDrawReset();
        g_gameVars.lodScale = 1.0f;
        g_gameVars.nearz = 1.0f;
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 100000.0f, false);
        identityMat4(camera);
        gfxCameraToViewMat(view, camera, nullptr);
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
        gfx_state.current = nullptr;
        groupDrawHooks().addModel = &rendertreeClearAddParams;
        // The wall model is used twice, by the wall piece and by the shed. The triangle counts 12
        // and 40 are the numbers that reappear in the result lines.
        for (auto [m, name, tris] : {std::tuple{&roof, "Veraviri_roof_geo", 12}, std::tuple{&wall, "Veraviri_wall_geo", 40}}) {
            m->loadState = kGeoStateLoaded;
            m->name = name;
            m->triangleCount = tris;
        }
        GroupDef* block = group("Veraviri_block");
        vtrtest::kitPlace(block, piece("Veraviri_roof", &roof), 0, 0, 0);
        vtrtest::kitPlace(block, piece("Veraviri_wall", &wall), 3, 0, 0);
        vtrtest::kitFinish(block);
        // The camera is at the origin and negative z lies ahead of it. Opening this tracker gives
        // the two pieces trackers of their own; the shut group below is left closed, so its shed
        // is drawn without one.
        trackerOpen(vtrtest::kitRoot(block, 0, 0, -50));
        GroupDef* shut = group("Veraviri_shut");
        vtrtest::kitPlace(shut, piece("Veraviri_shed", &wall), 0, 0, 0);
        vtrtest::kitFinish(shut);
        vtrtest::kitRoot(shut, 20, 0, -80);
    }
    void TearDown() override {
        groupDrawReset();
        g_gameVars = savedVars;
        gfx_state = savedState;
        EditSearchTest::TearDown();
    }
    // The visibility distance of 10000 is far beyond the 50 to 80 units at which the groups stand,
    // so distance does not keep them from being drawn.
    static GroupDef* group(const char* name) {
        GroupDef* def = vtrtest::kitCube(name, 1);
        def->visDist = 10000;
        def->lodScale = 1;
        return def;
    }
    // A group that carries a model. Its far limit of 5000 with a fade of 1000 also lies well past
    // the distances used, so the pieces are drawn in full.
    static GroupDef* piece(const char* name, Model* m) {
        GroupDef* def = group(name);
        def->model = m;
        def->lodFar = 5000;
        def->lodFarFade = 1000;
        return def;
    }
    // The order matters: the search step runs first and arms the collecting, then the walk reports
    // what it draws. The second frame's search step thus lists what the first frame drew, before
    // its own walk starts.
    void frame() {
        editSearchResults();
        groupDrawWorld(camera, view);
    }
};

TEST_F(VisibleWalkTest, ModeOneListsThePiecesTheWalkDrew) {
    editSearchVisibleMode() = 1;
    frame();
    EXPECT_NE(groupDrawState().flags & kGroupDrawSearchVisible, 0u);
    frame();
    EXPECT_EQ(groupDrawState().flags & kGroupDrawSearchVisible, 0u) << "down again after the run";
    EXPECT_EQ(groupDrawHooks().visibleObject, nullptr);
    // The shed has no tracker to be picked by.
    ASSERT_EQ(texts(), (std::vector<std::string>{"1. (12) Veraviri_roof", "2. (40) Veraviri_wall"}));
    // 12 + 40 = 52. The shed uses the 40-triangle wall model as well, but it is left out of both
    // the list and the sum.
    EXPECT_STREQ(editSearchResultsTitle(), "Search Results: 2 Hits, 52 Tris");
    EXPECT_EQ(editSearchResultList()[1].path, (std::vector<int>{0, 1, -1}));
}

TEST_F(VisibleWalkTest, ModeTwoCountsEveryDrawnModelOnce) {
    editSearchVisibleMode() = 2;
    frame();
    frame();
    EXPECT_EQ(editSearchVisibleMode(), 0);
    const std::string& table = editSearchTabulation();
    // The wall model counts 2 because the shed is included here although it has no tracker: one
    // roof plus two walls gives the total of 3. The radius prints as 0.00 since the fixture leaves
    // it at zero.
    EXPECT_NE(table.find("1, 0.00, Veraviri_roof_geo\n2, 0.00, Veraviri_wall_geo\n"), std::string::npos) << table;
    EXPECT_NE(table.find("Total Models: 3\n"), std::string::npos) << table;
    EXPECT_NE(table.find("Unique Models: 2\n"), std::string::npos) << table;
}

TEST_F(EditSearchTest, TheSearchWindowAndItsButtons) {
    // Opening consumes the request flag, like the "Add Property" request. editSearchRun acts on
    // the button name it is given, so "Done" closes the window where "Search" would start a
    // search.
    editState().search = 1;
    editSearchOpen();
    EXPECT_EQ(editState().search, 0);
    ASSERT_NE(editSearchWindow(), 0);
    EXPECT_EQ(editSearchSettings().partial, 1) << "on when the window opens";
    editSearchRun("Done");
    EXPECT_EQ(editSearchWindow(), 0);
}

}  // namespace

// The LOD editor: loading a model's bands into the levels, the level count, the range line,
// applying to the model, the save steps against a fake geometry tool (an existing LOD file, a
// new one, a failed write, a lock never given back, an old file without the tool) and the
// "Please Wait" window.
#include "devtools/lodeditor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/geo.h"
#include "anim/lodinfo.h"
#include "anim/lodtable.h"
#include "anim/model.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "toolfixture.h"

namespace {

// What the fake geometry tool answers and what it has counted. A refused take is not counted, so
// equal takes and releases mean that no lock is still held.
struct FakeTool {
    bool running = true;
    bool lockFree = true;
    int takes = 0, releases = 0;
};
// One shared instance, because the hooks set up below are lambdas without captures and need state
// they can reach by name. It outlives a single test, so SetUp assigns a fresh FakeTool.
FakeTool& tool() {
    static FakeTool t;
    return t;
}

// Builds a band for the caller to push onto a lods list. The allowed error is the complement of
// the triangles figure the editor shows: an error of 20 loads as 80 triangles, an error of 0 as
// 100.
AutoLOD* band(float nearD, float farD, float error, uint32_t lodFlags, float nearFade = 0, float farFade = 0) {
    AutoLOD* l = autoLodCreate();
    l->lodNear = nearD;
    l->lodFar = farD;
    l->allowedError = error;
    l->lodFlags = lodFlags;
    l->lodNearFade = nearFade;
    l->lodFarFade = farFade;
    return l;
}

// One placed group, already selected, whose model carries a LODInfo with a single band. A test
// that needs other bands changes the stored list before lodEditorOpen, because opening is what
// loads the levels.
class LodEditorTest : public tooltest::ToolTest {
protected:
    vtrtest::TempDir dir;
    std::unique_ptr<vtrtest::ScopedCwd> cwd;
    Model model{};
    // The LODInfo the model starts with. While the editor is open model.lodInfo points at a
    // working copy, so this pointer shows whether closing put the original back, and it is what
    // TearDown destroys.
    LODInfo* stored = nullptr;
    DefTracker* tracker = nullptr;

    void SetUp() override {
        ToolTest::SetUp();
        // Entering the temp folder comes before fileDataDirInit, so the file layer is set up with
        // this test's own data tree in the current directory.
        cwd = std::make_unique<vtrtest::ScopedCwd>(dir.path());
        dir.write("data/object_library/Veraviri/keep.txt", "x");
        fileResetForTests();
        lodtableResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        editorUIResetForTests();
        lodEditorResetForTests();
        tool() = FakeTool{};
        // Static because the editor is handed its address and uses it after SetUp has returned.
        // The lambdas read tool() when they are called, so a test can change running or lockFree
        // in the middle of a save.
        static const LodEditGetVrml fake{[] { return tool().running; },
                                         [] {
                                             if (!tool().lockFree) return false;
                                             ++tool().takes;
                                             return true;
                                         },
                                         [] { ++tool().releases; }};
        lodEditSetGetVrml(&fake);
        // Sleeping does nothing here, so a save that waits for the lock costs no real time.
        editEnvironment().sleepMs = [](int) {};
        stored = lodinfoCreate();
        stored->modelName = strdup("Veraviri_tower");
        // A single band from 0 to 100 with error 0: the editor opens with one level at 100
        // triangles and a distance of 100.
        eaPush(&stored->lods, band(0, 100, 0, kLodErrorTriCount));
        model.name = "Veraviri_tower__1";
        model.fileName = "object_library/Veraviri/tower.geo";
        model.triangleCount = 1200;
        model.radius = 20;
        model.lodDistances[0] = model.lodDistances[1] = model.lodDistances[2] = -1;
        model.lodInfo = stored;
        GroupDef* def = vtrtest::kitCube("Veraviri_tower", 4);
        def->model = &model;
        tracker = vtrtest::kitRoot(def, 0, 0, 0);
        editSelectTracker(tracker, trackerGetRootId(tracker), kEditSelAdd, 0);
    }
    // The editor is reset first, while the model and its bands still exist. The def then lets go
    // of the model, which is a member of this fixture, and the model lets go of stored before it
    // is destroyed.
    void TearDown() override {
        lodEditorResetForTests();
        editorUIResetForTests();
        if (tracker && tracker->def) tracker->def->model = nullptr;
        model.lodInfo = nullptr;
        lodinfoDestroy(stored);
        lodtableResetForTests();
        fileResetForTests();
        cwd.reset();
        ToolTest::TearDown();
    }
    LodEditState& s() { return lodEditState(); }
    // Drives the save as frames would, until saveStep is 0, which means no save is under way. The
    // step limit keeps a save that never ends from hanging the test.
    void runSave(int maxSteps = 20) {
        for (int i = 0; i < maxSteps && s().saveStep; ++i) lodEditorSaveStep();
    }
    // The LOD file mirrors the model's own path under data/lods, with .txt in place of .geo.
    std::string lodFile() const { return dir.file("data/lods/object_library/Veraviri/tower.txt"); }
};

TEST_F(LodEditorTest, OpensOnlyForOneSelectedGroupWhoseModelHasLodInfo) {
    vtrtest::kitCube("Veraviri_other", 1);
    DefTracker* second = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_crate", 1), 10, 0, 0);
    editSelectTracker(second, trackerGetRootId(second), kEditSelAdd, 0);
    lodEditorOpen();
    EXPECT_EQ(s().window, 0) << "two selected";
    // Drops the second selection, so that from here the missing LOD info is the sole reason for a
    // refusal.
    editSelRemoveAt(1);
    model.lodInfo = nullptr;
    lodEditorOpen();
    EXPECT_EQ(s().window, 0) << "no LOD info";
    model.lodInfo = stored;
    lodEditorOpen();
    ASSERT_NE(s().window, 0);
    EXPECT_TRUE(editState().waitingForServer) << "the rest of the editor pauses";
    EXPECT_EQ(editSel().count, 0) << "the selection is let go; the editor keeps its tracker";
    EXPECT_EQ(s().tracker, tracker);
    editServerReplied();  // a world update ends the server wait
    // Far enough past the time-out that the wait would have run out if it were still counted from
    // the opening. lodEditorFrame has to start it again before editUpdate looks at it.
    edittest::recorded().now += kEditWaitTimeoutMs * 2;
    lodEditorFrame();
    EXPECT_TRUE(editState().waitingForServer) << "still paused while the window is open";
    editUpdate();
    EXPECT_TRUE(editState().waitingForServer) << "and the wait's time-out does not end it";
}

// Band 2 has error 20 and so loads as 80 triangles; band 3 runs from 300 to 400 and loads as a
// distance of 100. Bands 4 and 5 are dropped, and the fade-in of 7 given to band 0 is cleared.
TEST_F(LodEditorTest, SixBandsShowFourLevelsAndLevelZeroNeverFadesIn) {
    eaClearEx(&stored->lods, &autoLodDestroy);
    for (int i = 0; i < 6; ++i)
        eaPush(&stored->lods, band(float(i * 100), float(i * 100 + 100), float(i * 10), kLodErrorTriCount, 7, 3));
    lodEditorOpen();
    EXPECT_EQ(s().numLods, 4);
    EXPECT_EQ(s().lods[0].fadeIn, 0);
    EXPECT_EQ(s().lods[1].fadeIn, 7);
    EXPECT_EQ(s().lods[2].triangles, 80);
    EXPECT_EQ(s().lods[3].distance, 100);
    EXPECT_EQ(eaSize(&model.lodInfo->lods), 4) << "the model shows the edited bands at once";
    EXPECT_EQ(model.lodInfo, s().working);
}

// New levels take level 0's distance and fade-out, while the triangles fall by 25 a level: 80,
// then 55, 30 and 5.
TEST_F(LodEditorTest, RaisingTheLevelCountCopiesLevelZeroAndStepsTheTriangles) {
    eaClearEx(&stored->lods, &autoLodDestroy);
    eaPush(&stored->lods, band(0, 150, 20, kLodErrorTriCount, 0, 12));
    lodEditorOpen();
    ASSERT_EQ(s().lods[0].triangles, 80);
    s().numLodsSlider = 4;
    lodEditorLevelCountChanged();
    const float expected[3] = {55, 30, 5};
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s().lods[i].triangles, expected[i - 1]);
        EXPECT_EQ(s().lods[i].distance, 150);
        EXPECT_EQ(s().lods[i].fadeOut, 12);
        EXPECT_EQ(s().lods[i].mode, kLodGenerate);
        EXPECT_TRUE(s().lods[i].useFallback);
    }
    ASSERT_EQ(eaSize(&model.lodInfo->lods), 4);
    // The levels lie end to end, so level 3 starts after three distances of 150, at 450. Its 5
    // triangles go back into the band as an error of 95.
    EXPECT_EQ(model.lodInfo->lods[3]->lodNear, 450);
    EXPECT_EQ(model.lodInfo->lods[3]->allowedError, 95);
    EXPECT_TRUE(model.lodInfo->lods[3]->lodFlags & kLodUseFallbackMaterial);
    s().numLodsSlider = 2;
    lodEditorLevelCountChanged();
    EXPECT_EQ(s().numLods, 2);
    EXPECT_EQ(s().lods[3].triangles, 5) << "removing levels only lowers the count";
}

// The line shows running sums of the distances, not the distances themselves: with 100, 200 and
// 300, tab 1 covers 100 to 300 and tab 2 covers 300 to 600.
TEST_F(LodEditorTest, TheRangeLineOfTheChosenTab) {
    lodEditorOpen();
    s().numLodsSlider = 3;
    lodEditorLevelCountChanged();
    s().lods[0].distance = 100;
    s().lods[1].distance = 200;
    s().lods[2].distance = 300;
    const struct {
        int tab;
        const char* text;
    } cases[] = {{0, "LOD Near:    0    LOD Far:  100"},
                 {1, "LOD Near:  100    LOD Far:  300"},
                 {2, "LOD Near:  300    LOD Far:  600"}};
    for (const auto& c : cases) {
        s().selected = c.tab;
        EXPECT_EQ(lodEditorRangeText(), c.text);
    }
}

// The drawing reads the edited tracker's forced level (graphics' walk tests show it drawn).
TEST_F(LodEditorTest, ShowSelectedForcesTheChosenLevelOnTheTrackerUntilTheEditorCloses) {
    lodEditorOpen();
    s().numLodsSlider = 3;
    lodEditorLevelCountChanged();
    // The forced level is the tab plus one, so that 0 can mean that nothing is forced: tab 2 gives
    // 3, tab 0 gives 1, and with the box off tab 2 gives 0.
    const struct {
        int show, tab, forced;
    } cases[] = {{1, 2, 3}, {1, 0, 1}, {0, 2, 0}};
    for (const auto& c : cases) {
        s().showSelected = c.show;
        s().selected = c.tab;
        lodEditorShowSelectedChanged();
        EXPECT_EQ(tracker->lodForced, c.forced) << c.show << " " << c.tab;
    }
    s().showSelected = 1;
    lodEditorShowSelectedChanged();
    ASSERT_EQ(tracker->lodForced, 3);
    lodEditorClose();
    EXPECT_EQ(tracker->lodForced, 0) << "back to the distance";
}

TEST_F(LodEditorTest, ANamedLevelKeepsItsModelAndTheLoadTurnsItIntoSpecify) {
    // This band has no triangle-count flag and names a model instead. Its error of 0 still loads
    // as 100 triangles.
    AutoLOD* named = band(100, 300, 0, 0);
    named->flags = kAutoLodNamesModel;
    autoLodSetModelName(named, "Veraviri_tower_low");
    eaPush(&stored->lods, named);
    lodEditorOpen();
    ASSERT_EQ(s().numLods, 2);
    EXPECT_EQ(s().lods[1].mode, kLodSpecify);
    EXPECT_STREQ(s().lods[1].modelName, "Veraviri_tower_low");
    EXPECT_EQ(s().lods[1].triangles, 100);
    ASSERT_EQ(eaSize(&model.lodInfo->lods), 2);
    EXPECT_TRUE(model.lodInfo->lods[1]->flags & kAutoLodNamesModel);
    EXPECT_STREQ(model.lodInfo->lods[1]->modelName, "Veraviri_tower_low");
}

// Edits go into the working copy, so closing without a save only has to point the model back: the
// stored list still has its single band.
TEST_F(LodEditorTest, CancelRestoresTheStoredLodInfo) {
    lodEditorOpen();
    s().numLodsSlider = 3;
    lodEditorLevelCountChanged();
    ASSERT_NE(model.lodInfo, stored);
    lodEditorClose();
    EXPECT_EQ(model.lodInfo, stored);
    EXPECT_EQ(eaSize(&stored->lods), 1);
    EXPECT_EQ(s().window, 0);
    EXPECT_FALSE(editState().waitingForServer);
}

TEST_F(LodEditorTest, SavingOverAnExistingLodFileFailsItsCheckoutAndKeepsTheEditorOpen) {
    dir.write("data/lods/object_library/Veraviri/tower.txt", "LODInfo Veraviri_other\nEnd\n");
    lodEditorOpen();
    // Static because the failure action is a lambda without captures. It is set to 0 again on the
    // next line, since a static keeps its value if the test runs twice in one process.
    static int failures = 0;
    failures = 0;
    lodEditorSave(&lodEditorClose, [] { ++failures; });
    runSave();
    EXPECT_TRUE(errors.saw("Failed to checkout")) << "reported";
    EXPECT_EQ(failures, 1);
    EXPECT_NE(s().window, 0) << "the editor stays open with the entered values";
    EXPECT_EQ(tool().takes, tool().releases) << "the lock is given back";
    EXPECT_EQ(waitWindowHandle(), 0);
    std::ifstream in(lodFile());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "LODInfo Veraviri_other\nEnd\n") << "the file is untouched";
}

TEST_F(LodEditorTest, ANewLodFileSavesFullyAndTheEditorCloses) {
    lodEditorOpen();
    s().numLodsSlider = 2;
    lodEditorLevelCountChanged();
    lodEditorSave(&lodEditorClose, nullptr);
    std::vector<std::string> texts;
    // Collects the status line after each step, because a message is replaced by the next one and
    // could not be checked once the save is over.
    for (int i = 0; i < 10 && s().saveStep; ++i) {
        lodEditorSaveStep();
        texts.emplace_back(editState().statusText);
    }
    EXPECT_EQ(s().window, 0) << "success closes the editor";
    EXPECT_EQ(texts.front(), "Waiting for GetVrml...");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Saving LOD file..."), texts.end());
    EXPECT_EQ(tool().takes, 2) << "taken to write, taken again once the tool is done";
    EXPECT_EQ(tool().releases, 2);
    std::ifstream in(lodFile());
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Veraviri_tower"), std::string::npos);
    EXPECT_NE(text.str().find("AutoLOD"), std::string::npos);
}

TEST_F(LodEditorTest, AWriteThatFailsRunsTheFailureActionNotTheSuccess) {
    // A folder where the LOD file's folder should be: the write cannot happen.
    dir.write("data/lods/object_library/Veraviri", "not a folder");
    lodEditorOpen();
    static int successes = 0, failures = 0;
    successes = failures = 0;
    lodEditorSave([] { ++successes; }, [] { ++failures; });
    runSave();
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(s().window, 0) << "the edits are kept in the open editor";
    // The failed write must still release the lock, or the tool could not go on with its own work.
    EXPECT_EQ(tool().takes, tool().releases);
}

TEST_F(LodEditorTest, ALockNeverGivenBackEndsTheSaveAfterSixtySeconds) {
    lodEditorOpen();
    tool().lockFree = false;
    static int failures = 0;
    failures = 0;
    lodEditorSave(&lodEditorClose, [] { ++failures; });
    // The first step leads into the wait for the lock; the five after it find the lock taken and
    // leave saveStep at 2.
    lodEditorSaveStep();
    for (int i = 0; i < 5; ++i) lodEditorSaveStep();
    EXPECT_EQ(s().saveStep, 2) << "waiting frame after frame, the wait window showing";
    EXPECT_NE(waitWindowHandle(), 0);
    // The limit is inclusive: one millisecond short of it the save still waits, and at exactly the
    // limit it gives up. runSave then carries the failure through to its action.
    edittest::recorded().now += kLodEditLockTimeoutMs - 1;
    lodEditorSaveStep();
    EXPECT_EQ(s().saveStep, 2);
    edittest::recorded().now += 1;
    lodEditorSaveStep();
    runSave();
    EXPECT_EQ(failures, 1);
    EXPECT_NE(s().window, 0);
    EXPECT_EQ(waitWindowHandle(), 0);
}

TEST_F(LodEditorTest, AnOldGeometryFileNeedsTheToolAndItsSource) {
    // The owner is a local, so the test closes the editor and clears model.owner before it ends;
    // otherwise TearDown would work on a model with a dangling pointer.
    GeoLoadData owner{};
    owner.version = 5;
    model.owner = &owner;
    lodEditorOpen();
    tool().running = false;
    lodEditorSave(nullptr, nullptr);
    runSave();
    EXPECT_TRUE(errors.saw("GetVrml is not running, unable to make changes!"));
    errors.clear();
    tool().running = true;
    lodEditorSave(nullptr, nullptr);
    runSave();
    EXPECT_TRUE(errors.saw("GetVrml will not reprocess file!")) << "no .wrl source beside it";
    // Both refusals come before the lock is asked for, so there is nothing to give back.
    EXPECT_EQ(tool().takes, 0);
    lodEditorClose();
    model.owner = nullptr;
}

TEST_F(LodEditorTest, TheWaitWindowOpensOnceAndItsProgressWraps) {
    waitWindowServer(true);
    const int h = waitWindowHandle();
    ASSERT_NE(h, 0);
    EXPECT_STREQ(editState().statusText, "Waiting for server...");
    waitWindowOpen();
    EXPECT_EQ(waitWindowHandle(), h);
    // Progress grows by a hundredth for each unit of TIMESTEP: 60 gives 0.6. The second frame
    // would reach 1.2, and the bar goes to 0 rather than to the remainder of 0.2.
    TIMESTEP = 60;
    waitWindowFrame();
    EXPECT_FLOAT_EQ(waitWindowProgress(), 0.6f);
    waitWindowFrame();
    EXPECT_FLOAT_EQ(waitWindowProgress(), 0) << "past 1 it starts again";
    // TIMESTEP is a global, so it is put back for the tests that run afterwards.
    TIMESTEP = 1;
    waitWindowServer(false);
    EXPECT_EQ(waitWindowHandle(), 0);
}

TEST_F(LodEditorTest, TheBrowserTreeFollowsTheObjectLibrary) {
    // Each def's file is its folder's ".geo": Veraviri/tower/tower.geo, Veraviri/walls/walls.geo,
    // Alwena/Alwena.geo.
    objectLibraryAddDef("object_library/Veraviri/tower/Veraviri_tower");
    objectLibraryAddDef("object_library/Veraviri/walls/Veraviri_arch");
    objectLibraryAddDef("object_library/Alwena/Alwena_rock");
    std::vector<int> idx;
    // Each index is a position among sorted siblings, not the order of adding: Veraviri was added
    // first but comes second, at 1, and walls is 1 beneath it.
    ASSERT_TRUE(lodBrowserPathToIndices("object_library/Veraviri/walls", &idx));
    EXPECT_EQ(idx, (std::vector<int>{1, 1})) << "Alwena before Veraviri; tower before walls";
    std::string name, path;
    int children = 0;
    ASSERT_TRUE(lodBrowserIndicesToPath({1}, &name, &path, &children));
    EXPECT_EQ(name, "Veraviri");
    EXPECT_EQ(path, "object_library/Veraviri");
    EXPECT_EQ(children, 2);
    EXPECT_FALSE(lodBrowserPathToIndices("object_library/Nowhere", &idx));
    // A failed lookup also empties the result, which still held {1, 1} from the earlier call.
    EXPECT_TRUE(idx.empty());
    EXPECT_FALSE(lodBrowserIndicesToPath({7}, &name, &path, &children));
}

}  // namespace

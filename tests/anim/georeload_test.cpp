// Geometry hot reload: the name rule, the request queue and its duplicates, the reload pass
// through its hooks, files never loaded, the in-place reload of a file's models, and the
// exporter lock.
#include "anim/georeload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/trick.h"
#include "app/services.h"
#include "core/earray.h"
#include "file/file.h"
#include "platform/namedmutex.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"

namespace {

std::vector<std::string> g_calls;
// The answer the reload double gives through suffixOnly.
bool g_suffixMatch = false;

const GeoReloadHooks kHooks = {
    [] { g_calls.emplace_back("free lods"); },
    [](const char* path, bool* suffixOnly) {
        g_calls.emplace_back(std::string("reload ") + path);
        *suffixOnly = g_suffixMatch;
        // Reports success, so the pass goes on to its steps after a reload, such as the screen
        // message.
        return true;
    },
    [](const char* path) { g_calls.emplace_back(std::string("names ") + path); },
    [] { g_calls.emplace_back("character tricks"); },
    [] { g_calls.emplace_back("derive lods"); },
    [](const char* text) { g_calls.emplace_back(std::string("screen ") + text); },
};

class GeoReload : public ::testing::Test {
protected:
    GeoReload() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
        trickResetForTests();
        geoReloadResetForTests();
        geoReloadSetHooks(&kHooks);
        // Set by hand because no engine start runs here; with watching off, a pass leaves its
        // requests alone.
        geoReloadSetWatchingForTests(true);
        // Both strings are members, already built when this body runs, and the destructor passes
        // null names before they are destroyed, so the pointers stay good throughout.
        getvrmlSetLockNames(lockName.c_str(), exporterName.c_str());
        g_calls.clear();
        g_suffixMatch = false;
    }
    ~GeoReload() override {
        geoReloadResetForTests();
        getvrmlSetLockNames(nullptr, nullptr);
        geoResetForTests();
        trickResetForTests();
    }
    // Names of this process alone: test programs of other checkouts may run beside this one.
    std::string lockName = "getvrml.lock." + std::to_string(getpid());
    std::string exporterName = "GetVrml." + std::to_string(getpid());
    // A one-model file, loaded.
    void loadFile(const std::string& name) {
        vtrtest::GeoFileDesc desc;
        desc.texNames = {"white"};
        vtrtest::GeoModelDesc model;
        model.name = "Veraviri";
        model.verts = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        model.tris = {0, 1, 2};
        model.texRuns = {{0, 1}};
        desc.models = {model};
        dir.write(name, vtrtest::geoWriteFile(desc));
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
        // returning void, which is why loadFile hands nothing back.
        ASSERT_NE(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
    }
    // Runs one pass and returns what it printed, since several of its decisions are visible only
    // as text.
    std::string pass() {
        testing::internal::CaptureStdout();
        geoReloadCheck();
        return testing::internal::GetCapturedStdout();
    }
    // The folder is declared before cwd, so it exists when cwd is set from its path and is removed
    // only after cwd is gone.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST(GeoReloadNames, EqualOrOnlyASuffixMore) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool suffixOnly;
    } cases[] = {
        {"Veraviri", "Veraviri", true, false},
        {"Veraviri", "Veraviri__Glow", true, true},
        {"Veraviri__Glow", "Veraviri", true, true},
        {"Veraviri", "Veraviri_Glow", false, false},
        {"Veraviri__Glow", "Veraviri__Dim", false, false},
        {"veraviri", "Veraviri", false, false},
    };
    // Names match when they are the same or when one is the other plus a "__" part. A single
    // underscore, two different suffixes or a difference in case make them different models.
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that never writes the flag
        // fails the check.
        bool suffix = !c.suffixOnly;
        EXPECT_EQ(geoReloadNamesEqual(c.a, c.b, &suffix), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(suffix, c.suffixOnly) << c.a << " " << c.b;
    }
}

TEST_F(GeoReload, APassReloadsEachRequestOnceUnderTheLock) {
    loadFile("object_library/city.geo");
    loadFile("player_library/hero.geo");
    testing::internal::CaptureStdout();
    // A folder that begins with an underscore keeps the file out of the queue, and the false
    // return tells the caller so.
    EXPECT_FALSE(geoReloadQueue("object_library/_scratch/city.geo", kGeoReloadObjectLibrary));
    // The leading slash is dropped, as the printed path shows, so this request and the next one
    // name the same file.
    EXPECT_TRUE(geoReloadQueue("/object_library/city.geo", kGeoReloadObjectLibrary));
    // The queue accepts the repeat; it is the pass that notices it, prints its message and reloads
    // the file once.
    EXPECT_TRUE(geoReloadQueue("object_library/city.geo", kGeoReloadObjectLibrary));
    EXPECT_TRUE(geoReloadQueue("player_library/hero.geo", kGeoReloadPlayerLibrary));
    EXPECT_TRUE(geoReloadQueue("player_library/hero.anim", kGeoReloadPlayerAnim));
    std::string queued = testing::internal::GetCapturedStdout();
    EXPECT_NE(queued.find("ERRORLOG FILERELOAD: object_library/city.geo\n"), std::string::npos) << queued;
    ASSERT_TRUE(geoReloadPending());
    g_suffixMatch = true;

    std::string out = pass();
    EXPECT_NE(out.find("Don't do duplicates!"), std::string::npos) << out;
    EXPECT_NE(out.find("Reloading Library Anim..."), std::string::npos);
    EXPECT_NE(out.find("waitForGetvrmlToFinish"), std::string::npos);
    // Positions in the printed text stand for the order of events: the lock is waited for first
    // and released later.
    EXPECT_LT(out.find("waitForGetvrmlToFinish"), out.find("releaseGetvrmlLock"));
    // Four queued requests give three results. The LOD steps run once each, around the whole
    // batch. The object library file also updates names, the player geometry also updates
    // character tricks, and the animation gets only its screen message.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "free lods",
                           "reload object_library/city.geo",
                           "names object_library/city.geo",
                           "screen Model reloaded: object_library/city.geo\n",
                           "reload player_library/hero.geo",
                           "character tricks",
                           "screen Model reloaded: player_library/hero.geo\n",
                           "screen Model reloaded: player_library/hero.anim\n",
                           "derive lods",
                       }));
    EXPECT_FALSE(geoReloadPending());
    // The lock is free again for the exporter.
    EXPECT_TRUE(getvrmlLockTry());
    // The try above took the lock, so it has to be handed back before the next test wants it.
    releaseGetvrmlLock();
}

TEST_F(GeoReload, AFileNeverLoadedIsNotReloaded) {
    testing::internal::CaptureStdout();
    // A reload replaces something already in memory. With no earlier load there is nothing to
    // replace, so the call returns false before it reaches a hook.
    EXPECT_FALSE(geoReloadFile("object_library/nowhere.geo"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("did not appear to previously have been loaded"), std::string::npos) << out;
    EXPECT_TRUE(g_calls.empty());
    // Nothing pending, or watching not started: the pass does nothing.
    EXPECT_EQ(geoReloadCheck(), 0);
    geoReloadQueue("object_library/nowhere.geo", kGeoReloadObjectLibrary);
    geoReloadSetWatchingForTests(false);
    // A request is pending this time, so the 0 can only come from watching being off.
    EXPECT_EQ(geoReloadCheck(), 0);
}

TEST_F(GeoReload, TheExporterLockExcludesAndTheExporterMarkIsSeen) {
    ASSERT_TRUE(getvrmlLockTry());
    // A second handle on the same name plays the exporter's part. The lock excludes between
    // handles even inside one process, so this test can act for both sides.
    NamedMutex* other = namedMutexOpen(lockName.c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(namedMutexTryLock(other));   // the exporter would wait
    // The release prints a line; the capture only keeps it out of the test output.
    testing::internal::CaptureStdout();
    releaseGetvrmlLock();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(namedMutexTryLock(other));
    namedMutexClose(other);

    EXPECT_FALSE(getvrmlRunning());
    bool held = false;
    // Holding a mutex under the exporter's name is the mark getvrmlRunning looks for. Destroying
    // it below takes the mark away, and the answer turns false again.
    NamedMutex* exporter = namedMutexCreateHeld(exporterName.c_str(), &held);
    ASSERT_NE(exporter, nullptr);
    EXPECT_TRUE(getvrmlRunning());
    namedMutexDestroy(exporter);
    EXPECT_FALSE(getvrmlRunning());
}

// The in-place reload keeps every Model address: a kept model and one renamed only by a "__"
// suffix carry the new shape in their old records, a new model gets a record of its own, a
// vanished one leaves the list (its record stays readable), and a file that no longer loads
// changes nothing.
TEST_F(GeoReload, InPlaceReloadKeepsModelAddresses) {
    auto model = [](const char* name, int triangles) {
        vtrtest::GeoModelDesc m;
        m.name = name;
        for (int t = 0; t < triangles; ++t) {
            // Triangles share no corners, so each one adds three vertices. For t = 1 these are
            // (1,0,0), (2,0,0) and (1,1,0), with indices 3, 4 and 5.
            const float x = float(t);
            m.verts.insert(m.verts.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
            m.tris.insert(m.tris.end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
        // One run gives texture 0 to all the triangles, so the count must follow the argument.
        m.texRuns = {{0, uint16_t(triangles)}};
        return m;
    };
    auto write = [&](std::vector<vtrtest::GeoModelDesc> models) {
        vtrtest::GeoFileDesc desc;
        desc.texNames = {"white"};
        desc.models = std::move(models);
        dir.write("object_library/rock.geo", vtrtest::geoWriteFile(desc));
    };
    // One triangle each; the second version uses other counts, so a record's triangleCount tells
    // which version it carries.
    write({model("Veraviri", 1), model("Pelidune", 1), model("Zamorek", 1)});
    const char* file = "object_library/rock.geo";
    ASSERT_NE(geoLoad(file, kGeoLoadNow, 0), nullptr);
    Model* kept = geoFindModel(geoFindLoaded(file), "Veraviri");
    Model* renamed = geoFindModel(geoFindLoaded(file), "Pelidune");
    Model* gone = geoFindModel(geoFindLoaded(file), "Zamorek");
    ASSERT_TRUE(kept && renamed && gone);

    // Covers the four cases at once: Veraviri stays and grows from 1 triangle to 3, Pelidune gains
    // a suffix, Zamorek is gone and Kelvor is new.
    write({model("Veraviri", 3), model("Pelidune__1", 2), model("Kelvor", 1)});
    testing::internal::CaptureStdout();
    bool suffixOnly = false;
    EXPECT_TRUE(geoReloadInPlace(file, &suffixOnly));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(suffixOnly);
    // Looked up again after the reload, because the file's record in the list may be another one
    // now. The owner checks compare against this one.
    GeoLoadData* live = geoFindLoaded(file);
    EXPECT_EQ(geoFindModel(live, "Veraviri"), kept);
    EXPECT_EQ(kept->triangleCount, 3);
    // The model keeps its address while the file record around it may change, so its owner pointer
    // has to be moved to the listed record.
    EXPECT_EQ(kept->owner, live);
    // The lookup leaves out the "__1" suffix, so code that asks for the old name still gets the
    // same record.
    EXPECT_EQ(geoFindModel(live, "Pelidune"), renamed);
    EXPECT_STREQ(renamed->name, "Pelidune__1");
    EXPECT_EQ(renamed->triangleCount, 2);
    Model* added = geoFindModel(live, "Kelvor");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->owner, live);
    EXPECT_EQ(geoFindModel(live, "Zamorek"), nullptr);
    EXPECT_STREQ(gone->name, "Zamorek");  // still readable
    // Veraviri, Pelidune__1 and Kelvor; the vanished Zamorek is not counted.
    EXPECT_EQ(live->header.modelCount, 3);
    EXPECT_NE(out.find("Model Zamorek has been deleted"), std::string::npos) << out;
    EXPECT_NE(out.find("Model Kelvor has been added"), std::string::npos) << out;
    // The record the vanished model points into is no loaded file any more: releasing the
    // loaded files leaves it alone.
    for (GeoLoadData* gld : geoLoadedFiles()) {
        EXPECT_EQ(gld, live);
        // Not taken while the expectation above holds. If the old record were still listed, this
        // would free it, and the name read below would touch released memory.
        if (gld != live) geoFreeFile(gld);
    }
    EXPECT_STREQ(gone->name, "Zamorek");

    // Again with the same models: the added record is kept too.
    suffixOnly = false;
    EXPECT_TRUE(geoReloadInPlace(file, &suffixOnly));
    // Pelidune__1 is now compared with itself and matches exactly, so no model differs by a suffix
    // alone.
    EXPECT_FALSE(suffixOnly);
    EXPECT_EQ(geoFindModel(geoFindLoaded(file), "Kelvor"), added);
    EXPECT_EQ(geoFindModel(geoFindLoaded(file), "Veraviri"), kept);

    // A half-written file: nothing changes.
    GeoLoadData* current = geoFindLoaded(file);
    dir.write("object_library/rock.geo", "GEO");
    testing::internal::CaptureStdout();
    // Returns true although nothing was reloaded: the result says that the file was known, not
    // that new data went in. Callers that do not need the suffix answer may pass null.
    EXPECT_TRUE(geoReloadInPlace(file, nullptr));
    testing::internal::GetCapturedStdout();
    // The listed record is the same object as before, so the failed read was noticed before
    // anything was swapped.
    EXPECT_EQ(geoFindLoaded(file), current);
    EXPECT_EQ(geoFindModel(geoFindLoaded(file), "Veraviri"), kept);
    EXPECT_EQ(kept->triangleCount, 3);
    // False only because this file was never loaded, in contrast to the known but unreadable file
    // above.
    EXPECT_FALSE(geoReloadInPlace("object_library/never.geo", nullptr));
}

TEST(GeoReloadRootNames, DefLinesOfTwoWordsNameTheRoots) {
    const std::string text =
        "Def Veraviri\n"
        "def\tPelidune\r\n"
        "  DEF   Kelvor  \n"
        "Def Zamorek&\n"           // a name ending in '&' is no root
        "Def Oru Tafane\n"         // three words
        "Define Lumaro\n"
        "Group Wodaline\n"
        "Def\n"
        "\n"
        "Def Irrevasi";             // no newline at the end
    char** names = nullptr;
    // The length is passed separately, so the last name ends where the text ends and needs no
    // newline after it.
    geoReloadParseRootNames(text.data(), int(text.size()), &names);
    std::vector<std::string> got(names, names + eaSize(&names));
    // The keyword matches in any case, and tabs, extra spaces and a carriage return only separate
    // words. "Define" is not the keyword, and "Def" needs exactly one name after it.
    EXPECT_EQ(got, (std::vector<std::string>{"Veraviri", "Pelidune", "Kelvor", "Irrevasi"}));
    // Frees the names and sets the pointer to null, so the variable can be used again for the next
    // parse.
    geoReloadFreeNames(&names);
    EXPECT_EQ(names, nullptr);
    // With no text the length of 4 is ignored, and the list comes out empty.
    geoReloadParseRootNames(nullptr, 4, &names);
    EXPECT_EQ(eaSize(&names), 0);
}

std::vector<std::string> g_updated;
void recordUpdate(const char* geoPath, char** names, int count) {
    // A flat list: the path first, then its names. The strings are copied, so the record does not
    // depend on the caller's array after the call.
    g_updated.emplace_back(geoPath);
    for (int i = 0; i < count; ++i) g_updated.emplace_back(names[i]);
}

TEST_F(GeoReload, TheRootNamesBesideALibraryGeoReachTheObjectLibrary) {
    g_updated.clear();
    // The companion file has the same path with the extension exchanged. Kelvor& is left out by
    // the parser, so only Veraviri is handed over.
    dir.write("object_library/city/city.rootnames", "Def Veraviri\nDef Kelvor&\n");
    EXPECT_TRUE(geoReloadObjectLibraryNames("object_library/city/city.geo", &recordUpdate));
    EXPECT_EQ(g_updated, (std::vector<std::string>{"object_library/city/city.geo", "Veraviri"}));

    g_updated.clear();
    testing::internal::CaptureStdout();
    // The companion file does exist here, so the refusal can only come from the underscore folder
    // in the path.
    dir.write("object_library/_old/city.rootnames", "Def Veraviri\n");
    EXPECT_FALSE(geoReloadObjectLibraryNames("object_library/_old/city.geo", &recordUpdate));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Left from reloadObjectLibraryNames early because object_library/_old/city.geo contains "
                       "\"/_\""),
              std::string::npos)
        << out;
    // No companion file, or no extension: nothing is handed over.
    EXPECT_FALSE(geoReloadObjectLibraryNames("object_library/city/harbor.geo", &recordUpdate));
    // The only dot is in the folder name. It must not be taken for the start of an extension, or a
    // wrong companion path would be built from it.
    EXPECT_FALSE(geoReloadObjectLibraryNames("object_library/city.d/harbor", &recordUpdate));
    EXPECT_TRUE(g_updated.empty());
}

// The program's services: the frame's reload step runs the pass over the loader, the in-place
// reload and the object library, and the engine start begins the watch.
TEST_F(GeoReload, TheInstalledServicesReloadInPlaceFromTheFrameStep) {
    // A copy of the whole service table, put back at the end because the install below changes it
    // for the entire program.
    const AnimationServices saved = svcAnimation();
    g_updated.clear();
    // Undoes the hook doubles and the watching flag set by the fixture, so that this test starts
    // as the program does, with nothing watched.
    geoReloadResetForTests();
    geoReloadInstall(&recordUpdate);
    loadFile("object_library/city.geo");
    Model* model = geoFindModel(geoFindLoaded("object_library/city.geo"), "Veraviri");
    ASSERT_NE(model, nullptr);
    dir.write("object_library/city.rootnames", "Def Veraviri\n");

    // Before the engine start nothing is watched, so the pass waits.
    geoReloadQueue("object_library/city.geo", kGeoReloadObjectLibrary);
    svcAnimation().processReloads();
    // The request is kept, not dropped, so the first pass after the engine start still serves it.
    EXPECT_TRUE(geoReloadPending());
    // Starts the loader thread and also begins the watch, which is what lets the next
    // processReloads act.
    svcAnimation().startLoaderThread();
    EXPECT_TRUE(geoLoaderRunning());

    testing::internal::CaptureStdout();
    svcAnimation().processReloads();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(geoReloadPending());
    EXPECT_NE(out.find("Done."), std::string::npos) << out;
    // The address survives the reload while the owner is the record listed now, as in the direct
    // in-place test, but here through the installed hooks.
    EXPECT_EQ(geoFindModel(geoFindLoaded("object_library/city.geo"), "Veraviri"), model);
    EXPECT_EQ(model->owner, geoFindLoaded("object_library/city.geo"));
    EXPECT_EQ(g_updated, (std::vector<std::string>{"object_library/city.geo", "Veraviri"}));

    // A real thread is running by now. It is stopped before the services are put back and before
    // the fixture's resets run.
    geoLoaderStopForTests();
    svcSetAnimation(saved);
}

}  // namespace

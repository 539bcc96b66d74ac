// The geometry loader thread: queued reads are taken over only by the main thread, a file
// queued twice is read once, waits and frees meet reads in flight, and a thousand loads of
// decoded data stay whole.
#include "anim/geoloader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/modelcoll.h"
#include "app/cmdgamevars.h"
#include "geoloaderfixture.h"
#include "platform/thread.h"
#include "anim/ctri.h"

namespace {

using loadertest::LoaderTest;

class LoaderThreadTest : public LoaderTest {
protected:
    // The LoaderTest constructor runs first, so the hooks, the file state and the counters are in
    // place before the thread starts.
    LoaderThreadTest() { geoLoaderStart(); }
};

TEST_F(LoaderThreadTest, QueuedReadsStayRequestedUntilTheMainThreadTakesThemOver) {
    ASSERT_TRUE(geoLoaderRunning());
    const std::string name = put("Veraviri");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadBackground, 0);
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(gld->loadState, kGeoStateRequested);
    // However long the read takes, the state changes only when the frame takes it over.
    threadSleepMs(30);
    EXPECT_EQ(gld->loadState, kGeoStateRequested);
    EXPECT_EQ(gld->header.models[1]->loadState, kGeoStateRequested);
    // A read counts as pending until the main thread takes it over, even if the loader thread has
    // long finished with the file.
    EXPECT_EQ(geoPendingFileLoads(), 1);
    // There is no telling when the read ends, so the frame's step is repeated, with a short sleep
    // to let the loader thread run.
    while (gld->loadState != kGeoStateLoaded) {
        geoProcessBackgroundLoads();
        threadSleepMs(1);
    }
    EXPECT_EQ(gld->header.models[1]->loadState, kGeoStateLoaded);
    EXPECT_EQ(geoPendingFileLoads(), 0);
    EXPECT_EQ(loadertest::g_bytesReported, gld->dataSize);
}

TEST_F(LoaderThreadTest, NothreadServesBackgroundRequestsOnTheCallingThread) {
    ASSERT_TRUE(geoLoaderRunning());
    g_gameVars.nothread = 1;
    const std::string name = put("Kelomari");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadBackground, 0);
    // Put back before the first ASSERT, which leaves the test on failure and would keep the global
    // flag set for the tests after it.
    g_gameVars.nothread = 0;
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    EXPECT_EQ(geoPendingFileLoads(), 0);
}

TEST_F(LoaderThreadTest, AFileAskedTwiceWhileQueuedIsReadOnce) {
    const std::string name = put("Alatavu");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadBackground, 0x4);
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadBackground, 0x8), gld);
    // Two requests from two owners make one queue entry, and the second gets the same record back.
    EXPECT_EQ(geoPendingFileLoads(), 1);
    // A request that needs the data waits for the queued read instead of reading again.
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), gld);
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    EXPECT_EQ(geoPendingFileLoads(), 0);
    // The byte total tells how often the file was read: a second read taken over would make it
    // twice dataSize.
    EXPECT_EQ(loadertest::g_bytesReported, gld->dataSize);
    // A background request for a file already loaded queues nothing, so the wait below has nothing
    // to take over and the total stays.
    ASSERT_NE(modelFind(name.c_str(), "Alatavu_b", kGeoLoadBackground, 0), nullptr);
    geoWaitForLoads();
    EXPECT_EQ(loadertest::g_bytesReported, gld->dataSize);
}

TEST_F(LoaderThreadTest, FreeAllSkipsAFileStillLoading) {
    const std::string name = put("Oluvemi");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadBackground, 0x4);
    ASSERT_NE(gld, nullptr);
    // The owner bit is cleared at once, 0x4 to 0, but the record has to stay, because a queued
    // read still has to deliver into it.
    geoFreeAll(0x4);
    EXPECT_EQ(geoFindLoaded(name.c_str()), gld);
    EXPECT_EQ(gld->useMask, 0);
    geoWaitForLoads();
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    // A mask of 0 clears no bits, yet the pass still frees loaded files that have no owner left.
    // This file became one when its bit was cleared during the read.
    geoFreeAll(0);
    EXPECT_EQ(geoFindLoaded(name.c_str()), nullptr);
}

TEST_F(LoaderThreadTest, CollisionOnAQueuedFileWaitsForItsRead) {
    const std::string name = put("Dovina");
    Model* model = modelFind(name.c_str(), "Dovina_a", kGeoLoadBackground, 0);
    ASSERT_NE(model, nullptr);
    // The data must still be outstanding here, or the collision call below would have nothing to
    // wait for.
    ASSERT_EQ(model->loadState, kGeoStateRequested);
    ASSERT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->loadState, kGeoStateLoaded);
    // Index 1 is the second of the model's two triangles, so the check reaches the end of the
    // built array.
    EXPECT_EQ(model->ctris[1].flags, kCtriNormal);
}

TEST_F(LoaderThreadTest, AFileGoneBeforeTheLoaderReadsItIsReportedOnTheMainThread) {
    const std::string name = put("Tivoraku");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // Removed before the request is queued, so the loader thread cannot get to the file first and
    // read it after all.
    ASSERT_EQ(std::remove(dir.file(name).c_str()), 0);
    ASSERT_EQ(geoLoad(name.c_str(), kGeoLoadBackground, 0), gld);
    // The wait is where the main thread takes over the failed read, so the state and the error are
    // checked only after it.
    geoWaitForLoads();
    EXPECT_EQ(gld->loadState, kGeoStateHeader);
    EXPECT_TRUE(errors.saw("Could not open GeoLoadData file"));
}

TEST_F(LoaderThreadTest, AThousandLoadsDecodeWhole) {
    constexpr int kFiles = 50;
    constexpr int kRounds = 20;
    std::vector<std::string> names;
    for (int f = 0; f < kFiles; ++f) names.push_back(put("Roreduzaro" + std::to_string(f)));
    // The same four corners geoFile writes into each model, so one list serves for all fifty
    // files.
    const std::vector<float> want = {0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10};
    int loads = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Rebuilt in each round, because odd rounds end by freeing the files and pointers from an
        // earlier round may be stale.
        std::vector<GeoLoadData*> files;
        for (int f = 0; f < kFiles; ++f) {
            // Mostly background reads; some read now, some forced anew, while others are queued.
            int flags = kGeoLoadBackground;
            if ((f + round) % 7 == 0) flags = kGeoLoadNow;
            // Tested last, so force wins when both conditions hold. With f + round at most 68,
            // that happens only for file 0 in round 0.
            if ((f + round) % 11 == 0) flags = kGeoLoadForce;
            GeoLoadData* gld = geoLoad(names[f].c_str(), flags, 0x8);
            ASSERT_NE(gld, nullptr);
            files.push_back(gld);
            ++loads;
            // Runs after files 5, 15, 25, 35 and 45, so takeovers happen in the middle of queueing
            // and not only at the end of a round.
            if (f % 10 == 5) geoProcessBackgroundLoads();
            // Collision on a file that may still be queued.
            if (f % 13 == 3) {
                Model* m = geoFindModel(gld, ("Roreduzaro" + std::to_string(f) + "_b").c_str());
                ASSERT_NE(m, nullptr);
                modelCreateCtris(m);   // 0 when a kept file has it already
                ASSERT_NE(m->ctris, nullptr);
                ASSERT_EQ(m->loadState, kGeoStateLoaded);
            }
        }
        geoWaitForLoads();
        for (GeoLoadData* gld : files) {
            ASSERT_EQ(gld->loadState, kGeoStateLoaded);
            const Model* m = gld->header.models[0];
            std::vector<float> verts(12);
            // Four vertices of three floats fill the twelve slots above. Data damaged by a read
            // running alongside would show up as a different list.
            ASSERT_TRUE(geoUnpack(m->name, &m->verts, verts.data(), 3, 4, kGeoUnpackFloat, m->fileName));
            EXPECT_EQ(verts, want);
        }
        // Only odd rounds free. Round 0 reads new files, round 1 finds them kept and then frees
        // them, round 2 reads again, so both cases are met.
        if (round % 2) geoFreeAll(0x8);
    }
    EXPECT_EQ(loads, 1000);
    EXPECT_EQ(geoPendingFileLoads(), 0);
    EXPECT_TRUE(errors.texts().empty());
}

}  // namespace

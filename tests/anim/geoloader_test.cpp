// Geometry release and the loader without its thread: freeing by owner bits, model caches,
// loose models, texture-binding refreshes, the finishing wait and reads that fail.
#include "anim/geoloader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "anim/modelcoll.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "geoloaderfixture.h"

namespace {

using loadertest::g_calls;
using loadertest::LoaderTest;
using loadertest::saw;

// A model built outside any file, as the world drawing code welds them.
Model* looseModel(const char* name) {
    // The record starts all zero, so ctris, lodParent and the other fields not set here read as
    // null or 0. The name is borrowed rather than copied, so callers pass string literals, which
    // outlive the model.
    auto* m = static_cast<Model*>(calloc(1, sizeof(Model)));
    m->name = name;
    // A heap block of its own, because releasing the cache of a reduced copy gives up this run
    // while the record itself lives on.
    m->texIdx = static_cast<TexId*>(calloc(1, sizeof(TexId)));
    m->texCount = 1;
    // A model still at the header state makes modelFreeAllCache skip the hooks, so the state must
    // say loaded for the release calls to show up in g_calls.
    m->loadState = kGeoStateLoaded;
    return m;
}

TEST_F(LoaderTest, RequestsReadAtOnceWhileNoLoaderRuns) {
    // This fixture starts no thread, so the background request below has to be served inside
    // geoLoad before it returns.
    ASSERT_FALSE(geoLoaderRunning());
    const std::string name = put("Veraviri");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadBackground, 0);
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    EXPECT_EQ(gld->header.models[0]->loadState, kGeoStateLoaded);
    EXPECT_EQ(geoPendingFileLoads(), 0);
    // The bytes taken over go to the loading progress once.
    EXPECT_EQ(loadertest::g_bytesReported, gld->dataSize);
    // Nothing is queued, so this pass takes over no file. The progress double adds up each
    // bg_anims weight, so a second takeover would show below as twice dataSize.
    EXPECT_EQ(geoProcessBackgroundLoads(), 0);
    EXPECT_EQ(loadertest::g_bytesReported, gld->dataSize);
}

TEST_F(LoaderTest, FreeAllClearsOwnerBitsAndFreesUnownedFiles) {
    GeoLoadData* mine = geoLoad(put("Alatavu").c_str(), kGeoLoadNow, 0x4);
    GeoLoadData* theirs = geoLoad(put("Oluvemi").c_str(), kGeoLoadNow, 0x8);
    // 0xC holds both owners' bits. Clearing 0x4 leaves 0x8, so this file outlives the first
    // geoFreeAll; clearing 0x8 later brings the mask to 0 and the file goes.
    GeoLoadData* shared = geoLoad(put("Dovina").c_str(), kGeoLoadNow, 0xC);
    GeoLoadData* header = geoLoad(put("Tivoraku").c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_TRUE(mine && theirs && shared && header);
    Model* sharedModel = geoFindModel(shared, "Dovina_a");
    // Collision data has to exist before the release, or the null check on ctris further down
    // would prove nothing.
    ASSERT_EQ(modelCreateCtris(sharedModel), 1);
    g_calls.clear();

    geoFreeAll(0x4);
    EXPECT_EQ(geoFindLoaded("object_library/Alatavu.geo"), nullptr);
    EXPECT_EQ(geoFindLoaded("object_library/Oluvemi.geo"), theirs);
    // Another owner keeps the shared file; its models' caches go.
    ASSERT_EQ(geoFindLoaded("object_library/Dovina.geo"), shared);
    EXPECT_EQ(shared->useMask, 0x8);
    EXPECT_EQ(sharedModel->ctris, nullptr);
    EXPECT_TRUE(saw("freeVbo Dovina_a"));
    EXPECT_TRUE(saw("freeAllLods Dovina_a 0"));
    EXPECT_TRUE(saw("occlusionDrop Dovina_b"));
    // The render setup goes with the file, not with the caches: the freed Alatavu loses its setup,
    // while the kept Dovina loses its caches and keeps its setup.
    EXPECT_TRUE(saw("freeRenderSetup Alatavu_b"));
    EXPECT_FALSE(saw("freeRenderSetup Dovina_a"));
    // Only loaded files are freed: the header-only one stays.
    EXPECT_EQ(geoFindLoaded("object_library/Tivoraku.geo"), header);
    // Must be an ASSERT: size() is unsigned, so with fewer than two calls size() - 2 would wrap
    // round and index far outside the vector.
    ASSERT_GE(g_calls.size(), 2u);
    // The two resets that name no model close the pass, after the releases made model by model.
    EXPECT_EQ(g_calls[g_calls.size() - 2], "occlusionClear");
    EXPECT_EQ(g_calls.back(), "groupResetAll 1");

    geoFreeAll(0x8);
    // From here on theirs and shared point at released records, so the checks go by file name and
    // leave the old pointers alone.
    EXPECT_EQ(geoFindLoaded("object_library/Oluvemi.geo"), nullptr);
    EXPECT_EQ(geoFindLoaded("object_library/Dovina.geo"), nullptr);
    // A freed file loads again as a new record.
    EXPECT_NE(geoLoad("object_library/Oluvemi.geo", kGeoLoadNow, 0x8), nullptr);
}

TEST_F(LoaderTest, ModelCachesOfLoadedModelsGoToTheirOwners) {
    GeoLoadData* loaded = geoLoad(put("Zefalin").c_str(), kGeoLoadNow, 0);
    GeoLoadData* header = geoLoad(put("Qavemor").c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_TRUE(loaded && header);
    Model* headerModel = geoFindModel(header, "Qavemor_a");
    // Collision can be built on a model of which only the header is read, which gives the release
    // something to drop without any renderer data.
    ASSERT_EQ(modelCreateCtris(headerModel), 1);
    g_calls.clear();
    // Header only: the collision data goes, nothing else is asked.
    modelFreeAllCache(headerModel);
    EXPECT_EQ(headerModel->ctris, nullptr);
    EXPECT_TRUE(g_calls.empty());

    Model* m = geoFindModel(loaded, "Zefalin_a");
    modelFreeAllCache(m);
    // The whole vector is compared, so the order counts as well as the calls. The 0 is the refresh
    // argument of freeAllLods, and freeRenderSetup is missing because the model itself stays.
    const std::vector<std::string> want = {"freeVbo Zefalin_a", "freeUnpacked Zefalin_a", "freeAllLods Zefalin_a 0",
                                           "occlusionDrop Zefalin_a"};
    EXPECT_EQ(g_calls, want);
    // A reduced copy owns its texture-index run, which goes with its cache.
    Model* copy = looseModel("Zefalin_a_LOD1");
    // lodParent is what marks the loose model as a reduced copy, so it must be set before the
    // release looks at it.
    copy->lodParent = m;
    modelFreeAllCache(copy);
    EXPECT_EQ(copy->texIdx, nullptr);
    // Only the record is left to free here: the call above took the texture indices, and the name
    // is a literal.
    free(copy);
}

TEST_F(LoaderTest, LooseModelsAreBoundRefreshedAndFreed) {
    GeoLoadData* bound = geoLoad(put("Roreduzaro").c_str(), kGeoLoadNow, kGeoUseTexBinds);
    GeoLoadData* unbound = geoLoad(put("Veraviri").c_str(), kGeoLoadNow, 0);
    ASSERT_TRUE(bound && unbound);
    // A file loaded with kGeoUseTexBinds has its models bound during the load itself, with no
    // refresh needed.
    EXPECT_TRUE(saw("binds Roreduzaro_a"));
    g_calls.clear();
    geoAddLooseModel(looseModel("Weld1"));
    geoAddLooseModel(looseModel("Weld2"));
    // Loose models are bound as they are added, in the order they were added.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"binds Weld1", "binds Weld2"}));

    g_calls.clear();
    geoRefreshTexBinds();
    // The refresh visits loose models first, then the models of files loaded with kGeoUseTexBinds.
    // Veraviri was loaded without that flag, so neither of its models appears.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"binds Weld1", "binds Weld2", "binds Roreduzaro_a",
                                                 "binds Roreduzaro_b"}));

    g_calls.clear();
    geoFreeUnused();
    EXPECT_TRUE(saw("freeVbo Weld2"));
    EXPECT_EQ(g_calls[g_calls.size() - 2], "resetWelded");
    EXPECT_EQ(g_calls.back(), "occlusionClear");
    g_calls.clear();
    // The first call emptied the loose list. With nothing left to release, even the two closing
    // resets are left out.
    geoFreeUnused();
    EXPECT_TRUE(g_calls.empty());
    geoRefreshTexBinds();
    // The two calls are for Roreduzaro_a and Roreduzaro_b. Four would mean that the released welds
    // were still on the refresh list.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(LoaderTest, TrickReloadsRedoRenderSetupsOfModelsWithDataOrCollision) {
    TrickInfo* sway = trickInfoCreate();
    trickSetString(&sway->name, "Sway");
    trickSetString(&sway->fileName, "tricks/objects.txt");
    static TrickInfo* next;
    // The loader lambda captures nothing but can still read a static local, so sway is handed to
    // it through one.
    next = sway;
    static const TrickLoader loader = {[](TrickLists* lists) {
                                           eaPush(&lists->tricks, next);
                                           return true;
                                       },
                                       nullptr};
    // The order matters: clear the old state, install the loader, then run the load that calls it.
    // Sway is then in the lists before the file that names it is read.
    trickResetForTests();
    trickSetLoader(&loader);
    trickLoad();
    // Models named "..._a" and "..._b" have no trick: only the file's data matters for them.
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"Veraviri_stone"};
    vtrtest::GeoModelDesc m;
    // The part after the double underscore names the trick. geoFindModel below finds the model as
    // plain Frond, while its own name keeps the suffix, as the recorded call shows.
    m.name = "Frond__Sway";
    m.verts = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    m.tris = {0, 1, 2};
    m.texRuns = {{0, 1}};
    vtrtest::GeoGridCell root;
    root.tris = {0};
    m.gridCells = vtrtest::geoWriteCellTree({root});
    desc.models = {m};
    dir.write("fronds.geo", vtrtest::geoWriteFile(desc));
    GeoLoadData* header = geoLoad("fronds.geo", kGeoLoadHeaderOnly, 0);
    GeoLoadData* loaded = geoLoad(put("Alatavu").c_str(), kGeoLoadNow, 0);
    ASSERT_TRUE(header && loaded);
    Model* frond = geoFindModel(header, "Frond");
    ASSERT_EQ(modelCreateCtris(frond), 1);
    g_calls.clear();

    geoFreeCollisionAndRenderCaches();
    // Frond has a trick and collision data but no loaded geometry, and that is enough for a redo.
    // Alatavu_a has loaded geometry but no trick, so it only loses its caches.
    EXPECT_TRUE(saw("redoRenderSetup Frond__Sway"));
    EXPECT_EQ(frond->ctris, nullptr);
    EXPECT_FALSE(saw("redoRenderSetup Alatavu_a"));
    EXPECT_TRUE(saw("freeVbo Alatavu_a"));
    // The fixture resets the geometry loader but not the trick lists, so this test has to clear
    // them and remove its loader itself.
    trickResetForTests();
    trickSetLoader(nullptr);
}

TEST_F(LoaderTest, FinishingWaitsForTexturesThenDropsEveryLodList) {
    ASSERT_NE(geoLoad(put("Dovina").c_str(), kGeoLoadNow, 0), nullptr);
    g_calls.clear();
    // The double returns 2, then 1, then 0, counting down by one at each poll, so the wait runs
    // exactly two rounds.
    loadertest::g_pendingTextures = 2;
    geoFinishLoading(true);
    // Each round polls first, then handles finished textures, then reports the count. The third
    // poll gives 0 and ends the wait before another "textures" call. The closing 1 is the refresh
    // argument, where a cache release passes 0.
    const std::vector<std::string> want = {"textures",         "Loading textures 2",    "textures",
                                           "Loading textures 1", "freeAllLods Dovina_a 1", "freeAllLods Dovina_b 1"};
    EXPECT_EQ(g_calls, want);
}

TEST_F(LoaderTest, AFileGoneAtDataTimeIsReportedAndLeftUnloaded) {
    const std::string name = put("Oluvemi");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // Kept so that exactly the same file can be put back after the failed read.
    const std::string bytes = vtrtest::readFile(dir.file(name));
    ASSERT_EQ(std::remove(dir.file(name).c_str()), 0);
    // A failed data read still returns the record, because its header is good. Callers that need
    // geometry must look at loadState and not just at the pointer.
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), gld);
    EXPECT_TRUE(errors.saw("Could not open GeoLoadData file object_library/Oluvemi.geo"));
    // The state falls back to the header instead of staying requested, which is what lets a later
    // request try the read again.
    EXPECT_EQ(gld->loadState, kGeoStateHeader);
    EXPECT_EQ(gld->header.models[0]->loadState, kGeoStateHeader);
    EXPECT_EQ(gld->dataBuffer, nullptr);
    EXPECT_EQ(geoPendingFileLoads(), 0);
    // Back again, the next request reads it.
    dir.write(name, bytes);
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), gld);
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    EXPECT_NE(gld->header.models[0]->verts.data, nullptr);
}

TEST_F(LoaderTest, AFileShortenedAtDataTimeIsReported) {
    const std::string name = put("Tivoraku");
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    const std::string bytes = vtrtest::readFile(dir.file(name));
    // Cutting three bytes off the end leaves the start of the file as it was, and the header is
    // already in memory, so it is the data read that comes up short.
    dir.write(name, bytes.substr(0, bytes.size() - 3));
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), gld);
    EXPECT_TRUE(errors.saw("Bad file size."));
    EXPECT_EQ(gld->loadState, kGeoStateHeader);
}

}  // namespace

// The LOD-info table: file names, the automatic band rule, derivation from tricks, the table's
// caching, dropping derived infos and reloads of changed LOD-info files.
#include "anim/lodtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/lodinfo.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "support/errorcapture.h"

namespace {

std::vector<TrickInfo*> g_nextTricks;
std::vector<std::string> g_parsed;
bool g_parseSucceeds = true;
int g_refreshes = 0;

const TrickLoader kLoader = {
    [](TrickLists* lists) {
        for (TrickInfo* t : g_nextTricks) eaPush(&lists->tricks, t);
        g_nextTricks.clear();
        return true;
    },
    [](const char*, TrickLists*) { return false; },
};

TrickInfo* objectTrick(const char* name) {
    TrickInfo* t = trickInfoCreate();
    trickSetString(&t->name, name);
    trickSetString(&t->fileName, "tricks/objects.txt");
    return t;
}

AutoLOD* band(float error, float nearDist, float farDist, float nearFade, float farFade) {
    AutoLOD* lod = autoLodCreate();
    lod->allowedError = error;
    lod->lodNear = nearDist;
    lod->lodFar = farDist;
    lod->lodNearFade = nearFade;
    lod->lodFarFade = farFade;
    return lod;
}

LODInfo* fileInfo(const char* model, const char* file, float farDist) {
    LODInfo* info = lodinfoCreate();
    info->modelName = strdup(model);
    info->fileName = strdup(file);
    eaPush(&info->lods, band(0, 0, farDist, 0, 10));
    return info;
}

struct Band {
    float error, nearDist, farDist, nearFade, farFade;
    uint32_t lodFlags;
};

void expectBands(const LODInfo* info, const std::vector<Band>& want) {
    ASSERT_EQ(eaSize(&info->lods), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const AutoLOD* got = info->lods[i];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got->allowedError, want[i].error);
        EXPECT_FLOAT_EQ(got->lodNear, want[i].nearDist);
        EXPECT_FLOAT_EQ(got->lodFar, want[i].farDist);
        EXPECT_FLOAT_EQ(got->lodNearFade, want[i].nearFade);
        EXPECT_FLOAT_EQ(got->lodFarFade, want[i].farFade);
        EXPECT_EQ(got->lodFlags, want[i].lodFlags);
    }
}

int listSize() {
    LODInfo** list = lodtableList();
    return eaSize(&list);
}

constexpr uint32_t kAuto = kLodErrorTriCount;
constexpr uint32_t kAutoReduced = kLodErrorTriCount | kLodUseFallbackMaterial;

class LodTableTest : public ::testing::Test {
protected:
    LodTableTest() {
        lodtableResetForTests();
        trickResetForTests();
        trickSetLoader(&kLoader);
        g_parsed.clear();
        g_parseSucceeds = true;
        g_refreshes = 0;
    }
    ~LodTableTest() override {
        lodtableResetForTests();
        trickResetForTests();
        trickSetLoader(nullptr);
        lodinfoSetLookup(nullptr);
    }
    void loadTricks(std::vector<TrickInfo*> tricks) {
        g_nextTricks = std::move(tricks);
        trickLoad();
    }
    vtrtest::ErrorCapture errors;
};

TEST_F(LodTableTest, LodInfoFileNames) {
    struct Case {
        const char* geo;
        const char* lods;
    } cases[] = {
        {"c:/game/data/object_library/city/wall.geo", "lods/object_library/city/wall.txt"},
        {"object_library/box.GEO", "lods/object_library/box.txt"},
        {"player_library/cape.geo.bak", "lods/player_library/cape.txt"},
        {"object_library/box.anim", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = lodInfoFileName(c.geo);
        if (c.lods) EXPECT_STREQ(got, c.lods) << c.geo;
        else EXPECT_EQ(got, nullptr);
    }
}

// No trick: the far distance is (0 + r/2 + 10) x 10 and the far fade a quarter of it.
TEST_F(LodTableTest, AutomaticRuleAddsReducedBands) {
    const float distances[3] = {300, 1000, 2000};
    LODInfo* info = lodinfoCreate();

    // Too few triangles to reduce: only the first band.
    lodinfoApplyAutomatic(info, "Veraviri", 1000, 150, distances);
    EXPECT_EQ(info->flags, kLodInfoAutomatic);
    expectBands(info, {{0, 0, 5100, 0, 1275, kAuto}});

    // 75 percent would keep more than 2000 triangles; 50 and 25 percent get bands, with fades
    // of 25 for a large model.
    lodinfoApplyAutomatic(info, "Veraviri", 1000, 100000, distances);
    expectBands(info, {{0, 0, 1000, 0, 25, kAuto},
                       {50, 1000, 2000, 25, 25, kAutoReduced},
                       {75, 2000, 5100, 25, 1275, kAutoReduced}});

    // A small model: fade 5 after the first distance, 0 after the others; a distance within 125
    // of the far end stops the rule.
    const float close[3] = {200, 400, 500};
    lodinfoApplyAutomatic(info, "Veraviri", 100, 1000, close);
    expectBands(info, {{0, 0, 200, 0, 5, kAuto},
                       {25, 200, 400, 5, 0, kAutoReduced},
                       {50, 400, 600, 0, 150, kAutoReduced}});

    // A distance within 125 of the last band's start adds nothing (and the fade of 5 belongs
    // to the first distance only); without distances nothing.
    const float tight[3] = {100, 200, 350};
    lodinfoApplyAutomatic(info, "Veraviri", 100, 1000, tight);
    expectBands(info, {{0, 0, 200, 0, 0, kAuto},
                       {50, 200, 350, 0, 0, kAutoReduced},
                       {75, 350, 600, 0, 150, kAutoReduced}});
    lodinfoApplyAutomatic(info, "Veraviri", 100, 100000, nullptr);
    expectBands(info, {{0, 0, 600, 0, 150, kAuto}});
    lodinfoDestroy(info);
}

TEST_F(LodTableTest, ModelsTakeBandsFromTheirTrick) {
    TrickInfo* fixed = objectTrick("Fixed");
    fixed->lodNear = 50;
    fixed->lodFar = 400;
    fixed->lodFarFade = 20;
    TrickInfo* banded = objectTrick("Banded");
    eaPush(&banded->autoLods, band(0, 0, 300, 0, 30));
    eaPush(&banded->autoLods, band(40, 300, 0, 0, 0));   // its far end comes from the rule
    eaPush(&banded->autoLods, band(80, 600, 0, 0, 0));   // only the first such band is mended
    TrickInfo* tray = objectTrick("Tray");
    tray->groupFlags = kGroupVisTray;
    loadTricks({fixed, banded, tray});
    const float distances[3] = {300, 1000, 2000};

    LODInfo* a = lodinfoGetForModel("Wall__Fixed", "c:/game/data/object_library/a.geo", 1000, 100000, distances);
    EXPECT_EQ(a->flags, kLodInfoTrickDistances);
    expectBands(a, {{0, 50, 400, 0, 20, 0}});
    EXPECT_STREQ(a->fileName, "lods/object_library/a.txt");

    LODInfo* b = lodinfoGetForModel("Beam__Banded", "object_library/a.geo", 100, 100000, distances);
    EXPECT_EQ(b->flags, kLodInfoFromTrick);
    expectBands(b, {{0, 0, 300, 0, 30, 0}, {40, 300, 600, 0, 150, 0}, {80, 600, 0, 0, 0, 0}});

    // A tray trick is no candidate: one band of its distances.
    LODInfo* c = lodinfoGetForModel("Crate__Tray", "object_library/a.geo", 100, 100000, distances);
    EXPECT_EQ(c->flags, kLodInfoTrickDistances);
    // A cape file takes the trick's distances even though the trick has bands.
    LODInfo* d = lodinfoGetForModel("Hood__Banded", "player_library/ziro_cape.geo", 100, 100000, distances);
    EXPECT_EQ(d->flags, kLodInfoTrickDistances);
    // No trick at all: the automatic rule.
    LODInfo* e = lodinfoGetForModel("Pillar", "object_library/a.geo", 1000, 100000, distances);
    EXPECT_EQ(e->flags, kLodInfoAutomatic);
    EXPECT_EQ(eaSize(&e->lods), 3);

    // The table answers by file and base name: "Wall__Other" finds the info of "Wall__Fixed".
    EXPECT_EQ(lodinfoGetForModel("Wall__Other", "object_library/a.geo", 1, 1, nullptr), a);
    EXPECT_EQ(listSize(), 5);
}

TEST_F(LodTableTest, InfosFromFilesWinAndSurviveDroppingDerivedOnes) {
    loadTricks({});
    LODInfo* fromFile = fileInfo("Roreduzaro", "lods/object_library/a.txt", 700);
    LODInfo* dup = fileInfo("Roreduzaro__Glow", "lods/object_library/a.txt", 900);
    LODInfo* infos[] = {fromFile, dup};
    EXPECT_EQ(lodtableAddFromFile(infos, 2), 1);
    EXPECT_TRUE(errors.saw("Duplicate LOD info: lods/object_library/a.txt/Roreduzaro"));

    EXPECT_EQ(lodinfoGetForModel("Roreduzaro", "object_library/a.geo", 10, 5000, nullptr), fromFile);
    LODInfo* derived = lodinfoGetForModel("Veraviri", "object_library/a.geo", 10, 5000, nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(listSize(), 2);

    lodtableDropDerived();
    ASSERT_EQ(listSize(), 1);
    EXPECT_EQ(lodtableList()[0], fromFile);
    LODInfo* again = lodinfoGetForModel("Veraviri", "object_library/a.geo", 10, 5000, nullptr);
    EXPECT_EQ(again->flags, kLodInfoAutomatic);

    lodtableInstall();
    EXPECT_EQ(lodinfoForModel("Roreduzaro", "object_library/a.geo", 10, 5000, nullptr), fromFile);
}

TEST_F(LodTableTest, ReloadsSwapBandsInPlaceNewestFirst) {
    loadTricks({});
    LODInfo* kept = fileInfo("Roreduzaro", "lods/a.txt", 700);
    LODInfo* infos[] = {kept};
    lodtableAddFromFile(infos, 1);
    lodtableSetParser([](const char* path, LODInfo*** out) {
        g_parsed.emplace_back(path);
        if (!g_parseSucceeds) return false;
        if (std::string(path) == "lods/a.txt") {
            eaPush(out, fileInfo("Roreduzaro", "lods/a.txt", 1500));
            eaPush(out, fileInfo("Zemivo", "lods/a.txt", 300));
        }
        return true;
    });
    lodtableSetWorldRefresh([] { ++g_refreshes; });

    lodtableQueueReload("lods/a.txt");
    lodtableQueueReload("lods/b.txt");
    lodtableQueueReload("lods/b.txt");
    EXPECT_EQ(lodtableProcessReloads(), 2);
    EXPECT_EQ(g_parsed, (std::vector<std::string>{"lods/b.txt", "lods/a.txt"}));
    EXPECT_EQ(g_refreshes, 1);
    // The record models point at keeps its address and takes the new bands.
    EXPECT_EQ(lodinfoGetForModel("Roreduzaro", "a.geo", 1, 1, nullptr), kept);
    EXPECT_FLOAT_EQ(kept->lods[0]->lodFar, 1500);
    EXPECT_EQ(kept->reloadPending, 0);
    EXPECT_EQ(listSize(), 2);

    // A file that fails to parse stops the reload and leaves its infos pending re-derivation.
    g_parseSucceeds = false;
    lodtableQueueReload("lods/a.txt");
    EXPECT_EQ(lodtableProcessReloads(), 0);
    EXPECT_TRUE(errors.saw("Error reloading LOD info file: lods/a.txt"));
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_EQ(kept->reloadPending, 1);
}

}  // namespace

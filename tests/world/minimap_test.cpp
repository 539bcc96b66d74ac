// Map regions: marker pairs, the 20-region table, merging by group, the union, the picture
// scale and finding the region of a point.
#include "world/minimap.h"
#include "world/worldservices.h"

#include <gtest/gtest.h>

#include "core/earray.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "textparser/parserschema.h"
#include "textparser/structops.h"

namespace {

// The region and marker tables outlive a single test, so the constructor empties both.
// Expectations such as "one region" or "the twenty-first add fails" hold only from an empty start.
// The destructor clears just the regions, since the next fixture clears the markers before it adds
// its own.
class MapRegions : public ::testing::Test {
protected:
    MapRegions() {
        mapRegionsClear();
        mapMarkersClear();
    }
    ~MapRegions() override { mapRegionsClear(); }
};

// A marker is taken from a whole matrix: row 3 holds the position and the identity part leaves it
// unturned. The expectation sits in here, so a refused marker shows up at once and not as a wrong
// region count later.
void markerAt(float x, float y, float z, int group) {
    Mat4 m;
    identityMat4(m);
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    EXPECT_TRUE(mapMarkerAdd(m, group));
}

// Partners need not be added one after the other: a marker of group 2 stands between the two of
// group 1. The far corner comes first, so the region has to sort each axis itself, giving 0..100,
// 0..10 and 0..200.
TEST_F(MapRegions, TwoMarkersOfAGroupMakeOneRegion) {
    markerAt(100, 10, 200, 1);
    markerAt(50, 0, 0, 2);   // no partner: no region
    markerAt(0, 0, 0, 1);
    EXPECT_EQ(mapMarkersToRegions(), 1);
    ASSERT_EQ(mapRegionCount(), 1);
    const MapRegion& r = mapRegions()[0];
    EXPECT_FLOAT_EQ(r.min[0], 0);
    EXPECT_FLOAT_EQ(r.min[2], 0);
    EXPECT_FLOAT_EQ(r.max[0], 100);
    EXPECT_FLOAT_EQ(r.max[1], 10);
    EXPECT_FLOAT_EQ(r.max[2], 200);
}

TEST_F(MapRegions, TheTableHoldsTwentyAndMergesByGroup) {
    for (int i = 0; i < kMapRegionMax; ++i) {
        Vec3 min = {float(i * 10), 0, 0}, max = {float(i * 10 + 5), 5, 5};
        // Regions 0 to 2 share group 100 and the others use their own index, 3 to 19, so no other
        // pair can merge. Each box is 5 wide with a gap of 5 before the next.
        EXPECT_TRUE(mapRegionAdd(min, max, i < 3 ? 100 : i, nullptr));
    }
    Vec3 min = {0, 0, 0}, max = {1, 1, 1};
    // The table is full, so the add is refused and the count stays as it was; nothing already
    // stored gives way.
    EXPECT_FALSE(mapRegionAdd(min, max, 99, "map_ignored"));
    EXPECT_EQ(mapRegionCount(), kMapRegionMax);

    mapRegionsMerge();   // regions 0..2 share group 100
    // Three regions of one group become one, so 20 drops to 18. The merged box runs from 0 to 2 *
    // 10 + 5 = 25 and covers the gaps between its parts.
    ASSERT_EQ(mapRegionCount(), kMapRegionMax - 2);
    EXPECT_FLOAT_EQ(mapRegions()[0].min[0], 0);
    EXPECT_FLOAT_EQ(mapRegions()[0].max[0], 25);

    // The union is taken over what the merge left. Its far edge is that of region 19: 19 * 10 + 5
    // = 195, which is also the width, as the near edge is 0.
    mapExtentsFromRegions();
    const MapExtents* e = mapCurrentExtents();
    EXPECT_EQ(e->kind, kMapExtentsFromMarkers);
    EXPECT_FLOAT_EQ(e->min[0], 0);
    EXPECT_FLOAT_EQ(e->max[0], 195);
    EXPECT_EQ(e->width, 195);
}

// The longer side is fitted to 255 units and the box is centred on 127.5. For 512 x 256 the scale
// is 255/512; the long side then fills the picture and gets offset 0, while the short one gets
// 127.5 - 63.75 = 63.75. A box with no width keeps scale 1 and is only centred, so a depth of 300
// gives the negative offset 127.5 - 150 = -22.5.
TEST_F(MapRegions, PictureScaleAndOffset) {
    struct Case {
        float width, depth;
        float scale, offsetX, offsetY;
    } cases[] = {
        {512, 256, 255.0f / 512, 0, 127.5f - 255.0f / 512 * 128},
        {256, 1024, 255.0f / 1024, 127.5f - 255.0f / 1024 * 128, 0},
        {0, 300, 1, 127.5f, 127.5f - 150},
    };
    for (const Case& c : cases) {
        // Value initialisation leaves min at 0, so the two max values set below are the width and
        // depth themselves.
        MapExtents e{};
        e.max[0] = c.width;
        e.max[2] = c.depth;
        mapExtentsComputeScale(&e);
        EXPECT_FLOAT_EQ(e.scale, c.scale) << c.width << "x" << c.depth;
        EXPECT_FLOAT_EQ(e.offset[0], c.offsetX) << c.width << "x" << c.depth;
        EXPECT_FLOAT_EQ(e.offset[1], c.offsetY) << c.width << "x" << c.depth;
    }
}

// The two regions cover the same ground at different heights, 0..10 and 20..30, so only the flag
// and the search order can tell them apart. A hit also makes the found region the current extents,
// which is how the test sees which one was picked.
TEST_F(MapRegions, FindingARegionSearchesFromTheLast) {
    Vec3 lowMin = {0, 0, 0}, lowMax = {100, 10, 100};
    Vec3 highMin = {0, 20, 0}, highMax = {100, 30, 100};
    mapRegionAdd(lowMin, lowMax, 1, nullptr);
    mapRegionAdd(highMin, highMax, 2, nullptr);
    Vec3 onLow = {50, 5, 50};
    ASSERT_TRUE(mapFindRegion(onLow, false));   // both hold it in x and z: the last wins
    EXPECT_FLOAT_EQ(mapCurrentExtents()->min[1], 20);
    // With the flag set, height counts too: y = 5 lies in 0..10 but not in 20..30, so the search
    // passes over the last region and takes the first.
    ASSERT_TRUE(mapFindRegion(onLow, true));
    EXPECT_FLOAT_EQ(mapCurrentExtents()->min[1], 0);
    // x = 150 is past the edge at 100 in both regions, so the search fails even with height
    // ignored.
    Vec3 outside = {150, 5, 50};
    EXPECT_FALSE(mapFindRegion(outside, false));
}

}  // namespace

namespace {

// An element joins a component when the name matches in any case and both are text or both are
// pictures. Four adds therefore make three components: the two spellings of the picture share one,
// while "X" as text and "X" as a picture stay apart.
TEST(Minimap, ElementsGroupIntoSortedComponentsWithDefaultScales) {
    MinimapSubMap sub{};
    minimapAddElement(&sub, "map_tavorin", 1, 2, 0, 0.5f, 0.5f, 0, 0, false, 7, 9);
    minimapAddElement(&sub, "X", 3, 4, 0, 1, 1, 0, 0, true, 1, 2);
    minimapAddElement(&sub, "MAP_Tavorin", 5, 6, 0, 0.5f, 0.25f, 1, 0.5f, false, 7, 9);
    minimapAddElement(&sub, "X", 7, 8, 0, 1, 1, 0, 0, false, 0, 0);   // the same name as a picture
    ASSERT_EQ(eaSize(&sub.components), 3);
    // Sorting ignores case: in plain byte order "X" would come before "map_tavorin". The component
    // keeps the spelling of the first element added.
    EXPECT_STREQ(sub.components[0]->mapImage, "map_tavorin");
    EXPECT_STREQ(sub.components[1]->mapImage, "X");
    EXPECT_STREQ(sub.components[2]->mapImage, "X");
    MinimapComponent* picture = sub.components[0];
    ASSERT_EQ(eaSize(&picture->places), 2);
    // The first place sets the component's default scale. A place stores 0 where its own scale
    // equals that default, so 0 means "use the default", and only a differing value such as 0.25
    // is written out.
    EXPECT_FLOAT_EQ(picture->defaultXScale, 0.5f);
    EXPECT_FLOAT_EQ(picture->places[0]->xScale, 0);      // equal to the default
    EXPECT_FLOAT_EQ(picture->places[1]->yScale, 0.25f);  // differs
    EXPECT_EQ(picture->places[0]->textBackgroundColor, 0);   // pictures keep none
    EXPECT_EQ(picture->places[1]->additive, 1);
    MinimapComponent* text = sub.components[1];
    ASSERT_EQ(text->textNotImage, 1);
    EXPECT_EQ(sub.components[2]->textNotImage, 0);
    // The last argument is kept as the background colour for text alone: 2 here, while the 9 given
    // with the picture was dropped above.
    EXPECT_EQ(text->places[0]->textBackgroundColor, 2);

    // The tables must be registered before one can be looked up by its address.
    minimapRegisterTables();
    ASSERT_NE(ParserTableInfo(kMinimapPlaceTable), nullptr);
    EXPECT_STREQ(ParserTableInfo(kMinimapPlaceTable)->name, "ArchitectMapComponentPlace");
    StructClearFields(kMinimapSubMapTable, &sub);

    char name[64];
    // The folder stays and only the extension changes.
    minimapFileName("maps/city/zone_a.txt", name, sizeof name);
    EXPECT_STREQ(name, "maps/city/zone_a.minimap");
}

// The walks over a loaded world: marker pairs, "map_" and Blackpoly regions merged by group,
// the last "map_" def alone, and the base grids.
class MapWalk : public ::testing::Test {
protected:
    // The world member is built before this body runs and is destroyed after the destructor body,
    // so the map tables are cleared while a world exists.
    MapWalk() {
        mapRegionsClear();
        mapMarkersClear();
    }
    ~MapWalk() override {
        mapRegionsClear();
        // The base services are global. If callbacks stayed installed, a later walk could get a
        // grid from them and report fixed-grid extents in place of those it expects.
        worldSvcSetBases(WorldBaseServices{});
    }
    // Puts a cube at the root of the world, so its box is the position plus and minus half on each
    // axis. Properties are set before the def is placed. The def is returned so that a test can
    // hang children below it.
    GroupDef* place(const char* name, float half, float x, float y, float z,
                    std::initializer_list<std::pair<const char*, const char*>> props = {}) {
        GroupDef* def = vtrtest::kitCube(name, half);
        for (const auto& p : props) groupDefSetProperty(def, p.first, p.second);
        vtrtest::kitRoot(def, x, y, z);
        return def;
    }
    vtrtest::WorldScope world;
};

// The six wanted values are the three of min followed by the three of max.
void expectBox(const Vec3 min, const Vec3 max, std::initializer_list<float> want) {
    const float* w = want.begin();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(min[i], w[i]) << "min " << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(max[i], w[3 + i]) << "max " << i;
}

// One run gives two separate results: the marker pair fills the region table, while the extents
// come from the last "map_" def.
TEST_F(MapWalk, MarkerPairsMakeRegionsAndTheLastMapDefTheExtents) {
    place("grpMarkA", 1, 0, 0, 0, {{"extentsMarkerGroup", "1"}});
    place("grpMarkB", 1, 100, 10, 200, {{"extentsMarkerGroup", "1"}});
    place("grpLone", 1, 50, 0, 50, {{"extentsMarkerGroup", "2"}});
    place("map_Veraviri", 10, 0, 0, 0);
    place("MAP_Pelidune", 5, 300, 0, 300);   // any case; the later one holds
    EXPECT_EQ(mapComputeExtents(false, false), kMapExtentsFromMapDefs);
    ASSERT_EQ(mapRegionCount(), 1);
    // The region spans the marker positions, not their cubes: 0..100 in x and not -1..101. The
    // lone marker of group 2 adds nothing.
    expectBox(mapRegions()[0].min, mapRegions()[0].max, {0, 0, 0, 100, 10, 200});
    const MapExtents* e = mapCurrentExtents();
    expectBox(e->min, e->max, {295, -5, 295, 305, 5, 305});
    EXPECT_EQ(e->width, 10);

    // Run again: the tables start over.
    EXPECT_EQ(mapComputeExtents(false, false), kMapExtentsFromMapDefs);
    EXPECT_EQ(mapRegionCount(), 1);
}

// With the first argument true, regions come from the defs themselves. Every "map_" def joins the
// outdoor group, here 7, and Blackpoly defs go by their own number.
TEST_F(MapWalk, RegionsComeFromMapDefsAndBlackpolyGroupsMergedByNumber) {
    place("grpOutdoor", 1, 0, 0, 0, {{"outdoorextentsMarkerGroup", "7"}});
    place("map_Veraviri", 10, 0, 0, 0);   // the outdoor group
    place("map_Pelidune", 10, 100, 0, 0);   // merges with it
    place("grpFloorA", 5, 0, 50, 500, {{"BlackpolyExtentsGroup", "2"}, {"MinimapTextureName", "Zamorek_floor"}});
    place("grpFloorB", 5, 40, 50, 520, {{"BlackpolyExtentsGroup", "2"}});
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFromMarkers);
    ASSERT_EQ(mapRegionCount(), 2);
    const MapRegion* r = mapRegions();
    // The cubes at x = 0 and x = 100, each reaching 10 either way, merge into -10..110.
    expectBox(r[0].min, r[0].max, {-10, -10, -10, 110, 10, 10});
    EXPECT_EQ(r[0].pictureName, nullptr);
    expectBox(r[1].min, r[1].max, {-5, 45, 495, 45, 55, 525});
    // Only one of the two floors names a picture, and the merged region keeps that name. The
    // outdoor region has no such property and so no picture name.
    EXPECT_STREQ(r[1].pictureName, "Zamorek_floor");
    // The extents are the union of both regions, so each edge may come from a different one: x
    // from the outdoor region, the upper y and z from the floors.
    expectBox(mapCurrentExtents()->min, mapCurrentExtents()->max, {-10, -10, -10, 110, 55, 525});
}

TEST_F(MapWalk, ATurnedDefsRegionHoldsEveryTurnedCorner) {
    GroupDef* parent = place("grpTurner", 1, 0, 0, 0);
    const Vec3 min = {0, 0, 0}, max = {10, 1, 2};
    GroupEnt* ent = vtrtest::kitPlace(parent, vtrtest::kitDef("map_Kelvor", min, max), 0, 0, 0);
    // The placed matrix is changed in place before the walk. Its rows are the images of the axes:
    // x goes to -z and z goes to x. The corner (10, 1, 2) lands on (2, 1, -10), so the old max
    // corner now holds the lowest z and the box has to be rebuilt from the turned corners.
    Mat4& m = *ent->mat;
    identityMat4(m);
    m[0][0] = 0, m[0][2] = -1, m[2][0] = 1, m[2][2] = 0;   // a quarter turn about y
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFromMarkers);
    ASSERT_EQ(mapRegionCount(), 1);
    expectBox(mapRegions()[0].min, mapRegions()[0].max, {0, 0, -10, 2, 1, 0});
}

TEST_F(MapWalk, ATwentyFirstRegionIsIgnored) {
    for (int i = 0; i < kMapRegionMax + 1; ++i) {
        const std::string name = "map_Oru" + std::to_string(i);
        // Each def gets its own number, so merging cannot bring the count back under the limit.
        const std::string group = std::to_string(i + 1);
        place(name.c_str(), 1, float(10 * i), 0, 0, {{"BlackpolyExtentsGroup", group.c_str()}});
    }
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFromMarkers);
    EXPECT_EQ(mapRegionCount(), kMapRegionMax);
    // The last region kept is number 19, at x = 190 with half size 1, which ends at 191. The
    // dropped one would have reached 201.
    EXPECT_FLOAT_EQ(mapCurrentExtents()->max[0], 10 * (kMapRegionMax - 1) + 1);
}

TEST_F(MapWalk, WithoutMarkersTheMapDefServesAndBasesUseTheirGrid) {
    place("map_Veraviri", 128, 256, 0, 128);
    EXPECT_EQ(mapComputeExtents(false, false), kMapExtentsFromMapDefs);
    EXPECT_EQ(mapRegionCount(), 0);
    // The pointer stays in use through the later runs: each of them writes its result into the
    // same extents.
    const MapExtents* e = mapCurrentExtents();
    EXPECT_EQ(e->width, 256);
    EXPECT_FLOAT_EQ(e->scale, 255.0f / 256);

    // Static locals can be used in the callbacks without a capture, so the test can change what an
    // installed callback answers.
    static MapBaseGrid g_grid;
    static bool g_inBase, g_inEditor;
    WorldBaseServices bases{};
    // The comma copies the grid and then yields true. Outside a base the copy is skipped and the
    // callback returns false.
    bases.baseGrid = [](MapBaseGrid* out) { return g_inBase && (*out = g_grid, true); };
    bases.editorGrid = [](MapBaseGrid* out) { return g_inEditor && (*out = g_grid, true); };
    worldSvcSetBases(bases);
    g_grid = {0, 0, 3, 1, 32, 16};
    g_inBase = true;
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFixedGrid);
    // Three by one blocks of 32 with a border of one block on every side: x runs from -32 to 3 *
    // 32 + 32 = 128, z from -32 to 64. The grid's floor height of 16 plays no part for a base, so
    // y stays 0.
    expectBox(e->min, e->max, {-32, 0, -32, 128, 0, 64});
    EXPECT_EQ(e->width, 160);
    EXPECT_EQ(e->height, 96);

    // The editor's grid at its floor height; left as it is while the size matches.
    g_inBase = false;
    g_inEditor = true;
    g_grid.floorHeight = 48;
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFixedGrid);
    // The grid still measures 160 x 96, so the extents are not rebuilt and the new floor height of
    // 48 does not show yet.
    EXPECT_FLOAT_EQ(e->min[1], 0);
    // A fourth block changes the width to 192, which forces a rebuild, and now the floor height is
    // taken up.
    g_grid = {0, 0, 4, 1, 32, 48};
    EXPECT_EQ(mapComputeExtents(true, false), kMapExtentsFixedGrid);
    expectBox(e->min, e->max, {-32, 48, -32, 160, 48, 64});
}

// Around alone gives kind 2, and Mission together with Around gives 3 in either order and in any
// case. A group whose spawns name neither is left out.
TEST_F(MapWalk, EncounterGroupsTakeTheirKindFromTheSpawnsBelow) {
    auto group = [&](const char* name, float x, std::initializer_list<const char*> spawns) {
        GroupDef* def = place(name, 1, x, 0, 0, {{"EncounterGroup", "1"}});
        // The walk goes below a def only when this flag says there are properties there, so it is
        // set by hand for the children added next.
        def->contentFlags |= kGroupContentPropertiesBelow;
        int n = 0;
        for (const char* spawn : spawns) {
            GroupDef* child = vtrtest::kitCube(std::string(name) + "_spawn" + std::to_string(n++), 1);
            groupDefSetProperty(child, "EncounterSpawn", spawn);
            vtrtest::kitPlace(def, child, 1, 0, 0);
        }
        return def;
    };
    group("grpBoth", 10, {"mission", "Around"});
    group("grpAround", 20, {"AROUND"});
    group("grpMission", 30, {"Around", "Mission"});   // Mission after Around: both
    group("grpEmpty", 40, {"Elsewhere"});              // no known kind: dropped
    // Below a def without properties below it: never visited.
    GroupDef* holder = place("grpHolder", 1, 50, 0, 0);
    GroupDef* hidden = vtrtest::kitCube("grpHidden", 1);
    groupDefSetProperty(hidden, "EncounterGroup", "1");
    vtrtest::kitPlace(holder, hidden, 0, 0, 0);

    static int g_cleared;
    g_cleared = 0;
    // The services are handed over by pointer, so the table is static and is taken out again at
    // the end. The second callback writes x into the flags, which ties each encounter to the flags
    // asked for at its own position.
    static const MapMissionServices missions = {
        [] { ++g_cleared; },
        [](const Vec3 pos, uint8_t flags[2]) { flags[0] = uint8_t(pos[0]), flags[1] = 1; },
    };
    mapSetMissionServices(&missions);
    mapComputeExtents(false, true);
    ASSERT_EQ(mapEncounterCount(), 3);
    const int kinds[] = {3, 2, 3};
    const float xs[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mapEncounters()[i]->kind, kinds[i]) << i;
        EXPECT_FLOAT_EQ(mapEncounters()[i]->mat[3][0], xs[i]) << i;
        EXPECT_EQ(mapEncounters()[i]->flags[0], uint8_t(xs[i])) << i;
    }
    EXPECT_EQ(g_cleared, 1);
    // Collected afresh each time; without the request nothing changes.
    mapComputeExtents(false, true);
    EXPECT_EQ(mapEncounterCount(), 3);
    // Without the request the old list is left alone and the clear callback is not called, so the
    // counter stays at the 2 reached by the two collecting runs.
    mapComputeExtents(false, false);
    EXPECT_EQ(g_cleared, 2);
    mapEncountersClear();
    mapSetMissionServices(nullptr);
}

// The description of a one-region world: vis-tray pictures inside the region (named by their
// property, else after the def), mission items and encounter markers as text, markers outside
// left out; and the single picture of other extents.
TEST_F(MapWalk, TheDescriptionPlacesPicturesItemsAndSpawnsPerRegion) {
    GroupDef* floor = place("map_Veraviri", 128, 128, 0, 64);   // x 0..256, z -64..192
    GroupDef* tray = vtrtest::kitCube("grpTrayA", 4);
    tray->contentFlags |= kGroupContentVisTray;
    groupDefSetProperty(tray, "MinimapTextureName", "Pelidune_room");
    GroupDef* hall = vtrtest::kitCube("_Hall", 4);
    hall->contentFlags |= kGroupContentVisTray;
    // Children are placed relative to the floor def at x = 128, so -28 gives 100 in the world.
    vtrtest::kitPlace(floor, tray, -28, 0, 0);   // at (100, 0, 64)
    vtrtest::kitPlace(floor, hall, 72, 0, 0);    // at (200, 0, 64)
    floor->contentFlags |= kGroupContentAmbientBelow | kGroupContentNeedsTracker | kGroupContentPropertiesBelow;
    // Here the spawn property sits on the group def itself and not on a child, and it still
    // counts.
    place("grpEncounter", 1, 50, 0, 0, {{"EncounterGroup", "1"}, {"EncounterSpawn", "Mission"}});
    place("grpFar", 1, 900, 0, 900, {{"EncounterGroup", "1"}, {"EncounterSpawn", "Around"}});   // outside

    // The clear callback may be null. The other entries give the flags, the number of items, and
    // the position and kind of each item.
    static const MapMissionServices missions = {
        nullptr,
        [](const Vec3, uint8_t flags[2]) { flags[0] = 1; },
        [] { return 3; },
        [](int i, Vec3 pos, int* kind) {
            // The first two items lie inside x 0..256. The third is far outside and has no glyph,
            // so two components are expected.
            const float xs[] = {10, 20, 5000};
            pos[0] = xs[i], pos[1] = 0, pos[2] = 0;
            *kind = i + 1;   // 1, 2, then 3 (no glyph)
        },
    };
    mapSetMissionServices(&missions);
    MinimapHeader header{};
    minimapBuildDescription("c:/game/data/maps/City/Veraviri.txt", &header);
    // Everything before "maps/" is cut from the stored name.
    EXPECT_STREQ(header.mapName, "maps/City/Veraviri.txt");
    ASSERT_EQ(eaSize(&header.floorMaps), 1);
    ASSERT_EQ(eaSize(&header.itemMaps), 1);
    ASSERT_EQ(eaSize(&header.spawnMaps), 1);
    const MapExtents* e = mapCurrentExtents();
    EXPECT_FLOAT_EQ(e->scale, 255.0f / 256);

    const MinimapSubMap* f = header.floorMaps[0];
    ASSERT_EQ(eaSize(&f->components), 2);   // sorted by name, any case
    // The def is called "_Hall" and has no picture property, so its name is used without the
    // leading underscore.
    EXPECT_STREQ(f->components[0]->mapImage, "Hall");
    EXPECT_STREQ(f->components[1]->mapImage, "Pelidune_room");
    const MinimapPlace* room = f->components[1]->places[0];
    // The picture's x runs against the world's: it is measured from the max edge, so x = 100 gives
    // 156 * 255/256, about 155.4. Its y is measured from min z: 64 - (-64) = 128 gives 127.5.
    EXPECT_FLOAT_EQ(room->x, e->scale * (256 - 100) + e->offset[0]);
    EXPECT_FLOAT_EQ(room->y, e->scale * (64 - -64) + e->offset[1]);
    EXPECT_FLOAT_EQ(f->components[1]->defaultXScale, 2.04f * e->scale);

    const MinimapSubMap* items = header.itemMaps[0];
    ASSERT_EQ(eaSize(&items->components), 2);
    EXPECT_EQ(items->components[0]->textNotImage, 1);
    EXPECT_STREQ(items->components[0]->mapImage, "\xe2\x96\xb6");
    EXPECT_STREQ(items->components[1]->mapImage, "\xe2\x96\xbc");

    const MinimapSubMap* spawns = header.spawnMaps[0];
    ASSERT_EQ(eaSize(&spawns->components), 1);
    EXPECT_STREQ(spawns->components[0]->mapImage, "X");
    // Only the encounter at x = 50 lies in the region; the one at 900 gets no place.
    ASSERT_EQ(eaSize(&spawns->components[0]->places), 1);
    EXPECT_FLOAT_EQ(spawns->components[0]->places[0]->x, e->scale * (256 - 50) + e->offset[0]);
    minimapHeaderFree(&header);
    mapEncountersClear();
    mapSetMissionServices(nullptr);
}

TEST_F(MapWalk, OtherExtentsShowThePictureOfTheMapFile) {
    // No world is walked: the extents are written by hand through the shared pointer, and with no
    // regions the description falls back to a single picture.
    MapExtents* e = mapCurrentExtents();
    e->kind = kMapExtentsFromMapDefs;
    setVec3(e->min, 0, 0, 0);
    setVec3(e->max, 512, 0, 256);
    MinimapHeader header{};
    minimapBuildDescription("maps/City/Pelidune.part.txt", &header);
    ASSERT_EQ(eaSize(&header.floorMaps), 1);
    const MinimapSubMap* f = header.floorMaps[0];
    ASSERT_EQ(eaSize(&f->components), 1);
    // The picture name is "map_" plus the file name up to its first dot, so ".part" is dropped as
    // well.
    EXPECT_STREQ(f->components[0]->mapImage, "map_Pelidune");
    EXPECT_FLOAT_EQ(f->components[0]->places[0]->x, 0);   // the offset of 512 x 256
    // Only the kind and the corners were set, so building the description works out scale and
    // offset itself.
    EXPECT_FLOAT_EQ(f->components[0]->defaultXScale, 255.0f / 512);
    minimapHeaderFree(&header);
}

}  // namespace

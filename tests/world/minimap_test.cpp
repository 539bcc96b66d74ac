// Map regions: marker pairs, the 20-region table, merging by group, the union, the picture
// scale and finding the region of a point.
#include "world/minimap.h"

#include <gtest/gtest.h>

#include "core/earray.h"
#include "textparser/parserschema.h"
#include "textparser/structops.h"

namespace {

class MapRegions : public ::testing::Test {
protected:
    MapRegions() {
        mapRegionsClear();
        mapMarkersClear();
    }
    ~MapRegions() override { mapRegionsClear(); }
};

void markerAt(float x, float y, float z, int group) {
    Mat4 m;
    identityMat4(m);
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    EXPECT_TRUE(mapMarkerAdd(m, group));
}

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
        EXPECT_TRUE(mapRegionAdd(min, max, i < 3 ? 100 : i, nullptr));
    }
    Vec3 min = {0, 0, 0}, max = {1, 1, 1};
    EXPECT_FALSE(mapRegionAdd(min, max, 99, "map_ignored"));
    EXPECT_EQ(mapRegionCount(), kMapRegionMax);

    mapRegionsMerge();   // regions 0..2 share group 100
    ASSERT_EQ(mapRegionCount(), kMapRegionMax - 2);
    EXPECT_FLOAT_EQ(mapRegions()[0].min[0], 0);
    EXPECT_FLOAT_EQ(mapRegions()[0].max[0], 25);

    mapExtentsFromRegions();
    const MapExtents* e = mapCurrentExtents();
    EXPECT_EQ(e->kind, kMapExtentsFromMarkers);
    EXPECT_FLOAT_EQ(e->min[0], 0);
    EXPECT_FLOAT_EQ(e->max[0], 195);
    EXPECT_EQ(e->width, 195);
}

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
        MapExtents e{};
        e.max[0] = c.width;
        e.max[2] = c.depth;
        mapExtentsComputeScale(&e);
        EXPECT_FLOAT_EQ(e.scale, c.scale) << c.width << "x" << c.depth;
        EXPECT_FLOAT_EQ(e.offset[0], c.offsetX) << c.width << "x" << c.depth;
        EXPECT_FLOAT_EQ(e.offset[1], c.offsetY) << c.width << "x" << c.depth;
    }
}

TEST_F(MapRegions, FindingARegionSearchesFromTheLast) {
    Vec3 lowMin = {0, 0, 0}, lowMax = {100, 10, 100};
    Vec3 highMin = {0, 20, 0}, highMax = {100, 30, 100};
    mapRegionAdd(lowMin, lowMax, 1, nullptr);
    mapRegionAdd(highMin, highMax, 2, nullptr);
    Vec3 onLow = {50, 5, 50};
    ASSERT_TRUE(mapFindRegion(onLow, false));   // both hold it in x and z: the last wins
    EXPECT_FLOAT_EQ(mapCurrentExtents()->min[1], 20);
    ASSERT_TRUE(mapFindRegion(onLow, true));
    EXPECT_FLOAT_EQ(mapCurrentExtents()->min[1], 0);
    Vec3 outside = {150, 5, 50};
    EXPECT_FALSE(mapFindRegion(outside, false));
}

}  // namespace

namespace {

TEST(Minimap, ElementsGroupIntoSortedComponentsWithDefaultScales) {
    MinimapSubMap sub{};
    minimapAddElement(&sub, "map_tavorin", 1, 2, 0, 0.5f, 0.5f, 0, 0, false, 7, 9);
    minimapAddElement(&sub, "X", 3, 4, 0, 1, 1, 0, 0, true, 1, 2);
    minimapAddElement(&sub, "MAP_Tavorin", 5, 6, 0, 0.5f, 0.25f, 1, 0.5f, false, 7, 9);
    minimapAddElement(&sub, "X", 7, 8, 0, 1, 1, 0, 0, false, 0, 0);   // the same name as a picture
    ASSERT_EQ(eaSize(&sub.components), 3);
    EXPECT_STREQ(sub.components[0]->mapImage, "map_tavorin");
    EXPECT_STREQ(sub.components[1]->mapImage, "X");
    EXPECT_STREQ(sub.components[2]->mapImage, "X");
    MinimapComponent* picture = sub.components[0];
    ASSERT_EQ(eaSize(&picture->places), 2);
    EXPECT_FLOAT_EQ(picture->defaultXScale, 0.5f);
    EXPECT_FLOAT_EQ(picture->places[0]->xScale, 0);      // equal to the default
    EXPECT_FLOAT_EQ(picture->places[1]->yScale, 0.25f);  // differs
    EXPECT_EQ(picture->places[0]->textBackgroundColor, 0);   // pictures keep none
    EXPECT_EQ(picture->places[1]->additive, 1);
    MinimapComponent* text = sub.components[1];
    ASSERT_EQ(text->textNotImage, 1);
    EXPECT_EQ(sub.components[2]->textNotImage, 0);
    EXPECT_EQ(text->places[0]->textBackgroundColor, 2);

    minimapRegisterTables();
    ASSERT_NE(ParserTableInfo(kMinimapPlaceTable), nullptr);
    EXPECT_STREQ(ParserTableInfo(kMinimapPlaceTable)->name, "ArchitectMapComponentPlace");
    StructClearFields(kMinimapSubMapTable, &sub);

    char name[64];
    minimapFileName("maps/city/zone_a.txt", name, sizeof name);
    EXPECT_STREQ(name, "maps/city/zone_a.minimap");
}

}  // namespace

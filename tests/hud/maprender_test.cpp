// The zone map's drawings made from other data: section textures placed in the world (two world
// units a texel, the 2 % overlap), the map model, bases and raids from their rooms (walls, door
// edges by side), the test markers of encounter groups and areas, a section rendered into a
// pixel area, and a mission map's images over their base picture.
#include "hud/maprender.h"

#include <cmath>
#include <string>
#include <vector>

#include "../ui/artfixture.h"
#include "anim/model.h"
#include "hud/zonemap.h"
#include "hudfixture.h"
#include "ui/sprite.h"
#include "widgets/uiclipper.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/minimap.h"
#include "world/worldreceive.h"
#include "support/world/worldkit.h"

namespace {

using hudtest::HudTest;
using uitest::artBook;
using uitest::drawn;

// Gives every test the same view, a box 1000 wide and 500 deep at half zoom with its corner at
// pixel (10, 20), so the expected places can be worked out by hand. World x runs leftwards on the
// map: a point at x lands at 10 + 0.5 * (1000 - x), and one at z lands at 20 + 0.5 * z.
class MapRenderTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        world = std::make_unique<vtrtest::WorldScope>();
        zoneMapResetForTests();
        mapRenderResetForTests();
        mapRegionsClear();
        // The art book is shared by the tests, so a fresh one drops the texture sizes and printed
        // text left by an earlier test.
        artBook() = uitest::ArtBook{};
        // Coloured rectangles are drawn with this texture; the red ground of the marker picture is
        // looked for under its name.
        artBook().sizes["white"] = {8, 8};
        // The art lookup and the text seam are global. TearDown takes both out again, or later
        // tests would still draw through the fakes.
        uiArtSetLookup(&uitest::fakeArt);
        uiTextSetSeam(uitest::fakeText());
        spriteListReset();
        AutomapView& v = automapView();
        setVec3(v.boundsMin, 0, 0, 0);
        setVec3(v.boundsMax, 1000, 100, 500);
        v.worldWidth = 1000;
        v.worldDepth = 500;
        v.zoom = 0.5f;
        v.offsetX = 10;
        v.offsetY = 20;
        // With this kind a definition outside the box is skipped; a test that wants every section
        // drawn switches to the outdoor kind.
        v.mapKind = kMapKindSections;
    }
    void TearDown() override {
        spriteListReset();
        mapEncountersClear();
        mapRegionsClear();
        zoneMapResetForTests();
        mapRenderResetForTests();
        uiArtSetLookup(nullptr);
        uiTextSetSeam({});
        world.reset();
        // One test writes a map file name here. Left standing, it would pick the map picture for
        // whatever test runs next.
        worldMapState().mapFile[0] = 0;
        HudTest::TearDown();
    }
    static void art(const std::string& name, int w, int h) { artBook().sizes[name] = {w, h}; }
    // The sprites of one texture, in drawing order (the headless frame has no target height).
    static std::vector<uitest::Drawn> of(const std::string& name) {
        // Order is kept, so index 0 is the first sprite drawn with that texture.
        std::vector<uitest::Drawn> out;
        for (const uitest::Drawn& d : drawn(0))
            if (d.name == name) out.push_back(d);
        return out;
    }
    // Puts a definition with these properties at (x, 0, z) as a root of the world. It returns the
    // definition because some tests go on to give it a model or children after placing it.
    GroupDef* place(const char* name, float x, float z, std::initializer_list<std::pair<const char*, const char*>> props,
                    uint32_t flags = 0) {
        GroupDef* def = vtrtest::kitCube(name, 1);
        for (const auto& p : props) groupDefSetProperty(def, p.first, p.second);
        // Added to the flags already there, not assigned, so that whatever building the definition
        // set is kept.
        def->contentFlags |= flags;
        vtrtest::kitRoot(def, x, 0, z);
        return def;
    }
    std::unique_ptr<vtrtest::WorldScope> world;
};

TEST_F(MapRenderTest, ASectionTexelCoversTwoWorldUnitsWithATwoPercentOverlap) {
    art("sec_north", 64, 32);
    place("grpNorth", 500, 250, {{"MinimapTextureName", "sec_north"}});
    automapDrawSections(7);
    const auto got = of("sec_north");
    ASSERT_EQ(got.size(), 1u);
    const AutomapView& v = automapView();
    // 64 texels over 128 world units (and 2 % more), at the view's half zoom.
    EXPECT_NEAR(got[0].w, 64 * 2 * 1.02f * v.zoom, 0.01f);
    // In numbers: 32 texels * 2 units * 1.02 * 0.5 zoom = 32.64 pixels, and the width is 65.28.
    EXPECT_NEAR(got[0].h, 32 * 2 * 1.02f * v.zoom, 0.01f);
    // Centred on the definition: its position is 500 in from the right, 250 down.
    const float sx = float(v.offsetX) + v.zoom * (1000 - 500), sy = float(v.offsetY) + v.zoom * 250;
    // The sprite's corner plus half its size gives the centre, which the overlap doesn't move: 10
    // + 0.5 * 500 = 260 across and 20 + 0.5 * 250 = 145 down.
    EXPECT_NEAR(got[0].x + got[0].w / 2, sx, 0.01f);
    EXPECT_NEAR(got[0].y + got[0].h / 2, sy, 1.01f);  // rows are whole pixels from the bottom
}

TEST_F(MapRenderTest, WhatTheSectionWalkDrawsAndEnters) {
    art("sec_tray", 16, 16);
    art("map_Veraviri_Floor", 100, 60);
    place("_sec_tray", 100, 100, {}, kGroupContentVisTray);  // named texture without its "_"
    place("grpPlain", 200, 100, {});                           // nothing to draw
    place("grpFar", 2000, 100, {{"MinimapTextureName", "sec_tray"}});  // outside the view's box
    GroupDef* model = place("grpFloor", 300, 200, {});
    // A local model is enough because only its name matters: it selects the texture. The
    // definition borrows the pointer.
    Model floorModel{};
    floorModel.name = "map_Veraviri_Floor";
    model->model = &floorModel;
    automapDrawSections(0);
    EXPECT_EQ(of("sec_tray").size(), 1u) << "the vis tray only, not the far one";
    const auto floor = of("map_Veraviri_Floor");
    ASSERT_EQ(floor.size(), 1u);
    // 100 texels at half zoom make 50 pixels, with neither the doubling nor the 2 % that a section
    // texture gets.
    EXPECT_NEAR(floor[0].w, 100 * automapView().zoom, 0.01f) << "a map model: a texel a world unit";
    // The definition lives until TearDown drops the world, but floorModel ends with this body, so
    // the pointer has to go. The second walk below therefore draws no floor.
    model->model = nullptr;

    // The walk's answers: a plain definition enters its children only with both flags.
    Mat4 at;
    identityMat4(at);
    GroupDef plain{};
    EXPECT_EQ(automapDrawSectionDef(&plain, at, nullptr), 0);
    plain.contentFlags = kGroupContentNeedsTracker | kGroupContentAmbientBelow;
    EXPECT_EQ(automapDrawSectionDef(&plain, at, nullptr), 1);
    // A zone (kind 1) shows every section wherever it lies.
    automapView().mapKind = kMapKindOutdoor;
    // Without this the tray from the first walk would be counted again, giving 3 in place of 2.
    spriteListReset();
    automapDrawSections(0);
    // The tray and the definition at x = 2000, which the box kept out before.
    EXPECT_EQ(of("sec_tray").size(), 2u);
}

TEST_F(MapRenderTest, EncounterGroupsAndAreaPointsPrintTheirGlyphs) {
    // Builds one encounter group. The group property sits on the parent and the kind of each spawn
    // on a child, so the parent is flagged as having properties below it.
    auto group = [&](const char* name, float x, std::initializer_list<const char*> spawns) {
        GroupDef* def = place(name, x, 100, {{"EncounterGroup", "1"}});
        def->contentFlags |= kGroupContentPropertiesBelow;
        int n = 0;
        for (const char* spawn : spawns) {
            // The counter keeps names apart within a group: grpBoth gets grpBoth_spawn0 and
            // grpBoth_spawn1.
            GroupDef* child = vtrtest::kitCube(std::string(name) + "_spawn" + std::to_string(n++), 1);
            groupDefSetProperty(child, "EncounterSpawn", spawn);
            vtrtest::kitPlace(def, child, 1, 0, 0);
        }
    };
    group("grpMission", 100, {"Mission"});
    group("grpAround", 200, {"Around"});
    group("grpBoth", 300, {"Mission", "Around"});
    // Run after the groups are placed, since it is this walk over the world that collects them.
    mapComputeExtents(false, true);
    ASSERT_EQ(mapEncounterCount(), 3);
    // The first area uses both points and the other two only the first point, hence 2 + 1 + 1 = 4
    // marks. The arrays are static so that the hooks, which capture nothing, can reach them and
    // their pointers stay valid until TearDown resets the hooks.
    static const MissionAreaPoint points[] = {{{400, 0, 100}, 1}, {{410, 0, 100}, 2}};
    static const MissionArea areas[] = {{kMissionAreaFlagGreen, points, 2}, {kMissionAreaFlagSecond, points, 1},
                                        {0, points, 1}};
    MapRenderHooks hooks;
    hooks.areaCount = [] { return 3; };
    hooks.area = [](int i) { return &areas[i]; };
    mapRenderSetHooks(hooks);

    const float zoom = automapView().zoom;
    struct Want {
        std::string text;
        float scale;
        uint32_t colour;
    };
    // Hands over the marks printed since the last call and empties the book, so each draw call
    // below is judged by its own output.
    auto printed = [] {
        std::vector<Want> out;
        for (const uitest::PrintedText& p : artBook().printed) out.push_back({p.text, p.xScale, p.top});
        artBook().printed.clear();
        return out;
    };
    // The first argument picks what is drawn: 1 the areas, 2 the encounter groups, 0 both.
    automapDrawSpawnMarkers(1, false, 5);
    const std::vector<Want> areaMarks = printed();
    ASSERT_EQ(areaMarks.size(), 4u);
    EXPECT_EQ(areaMarks[0].text, "\xE2\x96\xB6");
    EXPECT_FLOAT_EQ(areaMarks[0].scale, zoom);
    EXPECT_EQ(areaMarks[0].colour, 0x00ff00ffu) << "bit 0: green";
    EXPECT_EQ(areaMarks[1].text, "\xE2\x96\xBC");
    // The second point has kind 2: a triangle pointing down at half the size, 0.25 here against
    // 0.5 for kind 1.
    EXPECT_FLOAT_EQ(areaMarks[1].scale, zoom * 0.5f);
    EXPECT_EQ(areaMarks[2].colour, 0xff0000ffu) << "bit 1: red";
    EXPECT_EQ(areaMarks[3].colour, 0xffffffffu);
    automapDrawSpawnMarkers(1, true, 5);
    EXPECT_EQ(printed()[2].colour, 0x5050ffffu) << "bit 1 with the alternative colours: blue";

    automapDrawSpawnMarkers(2, false, 5);
    const std::vector<Want> groups = printed();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].text, "X");
    EXPECT_EQ(groups[1].text, "O");
    EXPECT_EQ(groups[2].text, "\xE2\x97\x8F");
    EXPECT_FLOAT_EQ(groups[0].scale, 2 * zoom);
    EXPECT_GT(groups[2].scale, groups[0].scale) << "both kinds of spawn: the larger dot";
    automapDrawSpawnMarkers(0, false, 5);
    // Both sets at once: 4 area marks and 3 group marks.
    EXPECT_EQ(printed().size(), 7u);
}

TEST_F(MapRenderTest, DoorwaysOutsideTheGridOpenSidewaysOrLengthwise) {
    // A 2 x 2 room, block (1, 1) empty; doors past the east side and past the south side.
    static const float blocks[] = {0, 10, 0, 10, 0, 10, 5, 5};
    // Column and row pairs. Column -1 lies just before column 0, which is the east side because x
    // runs leftwards on the map; row 2 lies just past the last row, 1.
    static const int doors[] = {-1, 0, 0, 2};
    static const MapBaseRoom room{100, 100, 2, 2, blocks, doors, 2};
    // True means there is no floor at the cell: an empty block, or a place outside the grid
    // without a doorway. A solid block and a doorway both give false.
    EXPECT_TRUE(baseMapCellOpen(room, 1, 1)) << "an empty block inside";
    EXPECT_FALSE(baseMapCellOpen(room, 0, 1));
    EXPECT_FALSE(baseMapCellOpen(room, -1, 0)) << "a doorway outside";
    EXPECT_TRUE(baseMapCellOpen(room, -1, 1)) << "no doorway: a wall";
    static const MapBase base{0, 0, &room, 1};
    MapRenderHooks hooks;
    // The caller gets a pointer to the base, not a copy, so the base and all it points to are
    // static.
    hooks.bases = [](const MapBase** list, int* count, float* blockSize) {
        *list = &base;
        *count = 1;
        *blockSize = 32;
        return true;
    };
    mapRenderSetHooks(hooks);
    baseMapDraw(0);
    // 32 units at half zoom make 16 pixels a block.
    const float size = 32 * automapView().zoom;
    int vertical = 0, horizontal = 0;
    for (const uitest::Drawn& d : drawn()) {
        // Door edges and the room's rectangle share this colour and are told apart by size: an
        // edge is 1 x 16 or 16 x 1, the room 32 x 32.
        if (d.rgba[0] != 0xffffff88u) continue;
        if (std::fabs(d.w - 1) < 0.01f && std::fabs(d.h - size) < 0.01f) ++vertical;
        if (std::fabs(d.h - 1) < 0.01f && std::fabs(d.w - size) < 0.01f) ++horizontal;
    }
    EXPECT_EQ(vertical, 2) << "the east door's two edges";
    EXPECT_EQ(horizontal, 2) << "the south door's two edges";
    // The room's rectangle, half-transparent white, over its two blocks' width.
    bool roomDrawn = false;
    for (const uitest::Drawn& d : drawn())
        roomDrawn |= d.rgba[0] == 0xffffff88u && std::fabs(d.w - 2 * size) < 0.01f && std::fabs(d.h - 2 * size) < 0.01f;
    EXPECT_TRUE(roomDrawn);
    // Raids colour each base; the fourth takes the first one's colour again.
    EXPECT_EQ(raidBaseColour(0), 0x44ccffffu);
    EXPECT_EQ(raidBaseColour(1), 0xff4444ffu);
    EXPECT_EQ(raidBaseColour(2), 0x999999ffu);
    EXPECT_EQ(raidBaseColour(3), 0x44ccffffu);
}

TEST_F(MapRenderTest, ASectionRenderedIntoPixelsLeavesTheWindowsView) {
    const Vec3 min = {0, 0, 0}, max = {200, 10, 100};
    ASSERT_TRUE(mapRegionAdd(min, max, 1, nullptr));
    // The picture's name comes from the map file: folder and extension go and map_ is put in
    // front, giving map_Veraviri_Hall.
    std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Veraviri_Hall.txt");
    art("map_Veraviri_Hall", 64, 64);
    automapView().mapKind = kMapKindOutdoor;
    const AutomapView before = automapView();
    // Height comes first, then width. The section is 200 by 100 units, so 1.28 pixels a unit fills
    // 256 by 128 exactly in both directions.
    automapRenderImage(128, 256, 0, kNoSpawnSelector);
    const auto image = of("map_Veraviri_Hall");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_NEAR(image[0].w, 256, 0.01f);
    EXPECT_NEAR(image[0].h, 128, 0.01f);
    EXPECT_EQ(automapView().zoom, before.zoom);
    EXPECT_EQ(automapView().offsetX, before.offsetX);
    EXPECT_EQ(automapView().boundsMax[0], before.boundsMax[0]);
    // A clipper left on the stack would cut off whatever is drawn after the picture.
    EXPECT_EQ(clipperGetCount(), 0);
    spriteListReset();
    // Selector 0 asks for the spawn markers as well, and that is what brings the red ground.
    automapRenderImage(128, 256, 0, 0);
    bool red = false;
    for (const uitest::Drawn& d : drawn()) red |= d.name == "white" && d.rgba[0] == 0xff0000ffu;
    EXPECT_TRUE(red) << "the marker picture's red ground";
    // Only index 0 exists, as one region was added; the call just has to return.
    automapRenderImage(128, 256, 5, kNoSpawnSelector);  // no such section: nothing
}

TEST_F(MapRenderTest, MissionMapImagesFitTheirBasePicture) {
    art("map_Veraviri_Lab", 100, 50);
    art("Veraviri_Crate", 10, 10);
    static const MissionMapPlacement at[] = {{20, 10, 2, 0, 0, 0.5f, {1, 3}, 1}};
    // The flag tells a text from a texture: the second image is printed as a label and needs no
    // art of that name.
    static const MissionMapImage images[] = {{"map_Veraviri_Lab", false, 100, 50, at, 1},
                                             {"Veraviri_Label", true, 0, 0, at, 1}};
    static const MissionMapFloor floor{100, 50, images, 2};
    static const MissionMapImage crate[] = {{"Veraviri_Crate", false, 0, 0, at, 1}};
    static const MissionMapFloor loose{1, 1, crate, 1};
    static const MissionMap map{&floor, 1, &loose, 1, nullptr, 0};
    missionMapDrawSelected(&map, 0, 0, 10, 1, 420, 420);
    // Over a base picture every picture draws the base, scaled to fit with 5 % to spare.
    const auto base = of("map_Veraviri_Lab");
    ASSERT_EQ(base.size(), 2u) << "the floor's picture and the overlay's";
    // min(420 / 105, 420 / 52.5) = min(4, 8) = 4, so the width decides and the base is drawn 400
    // wide.
    const float s = std::min(420 / (100 * 1.05f), 420 / (50 * 1.05f));
    EXPECT_NEAR(base[0].w, 100 * s, 0.01f);
    ASSERT_EQ(artBook().printed.size(), 1u);
    EXPECT_EQ(artBook().printed[0].text, "Veraviri_Label");
    EXPECT_EQ(artBook().printed[0].top, 0x00ff00ffu) << "colour code 1";
    // Without a base: the picture's own texture at its factor (the floor's size here).
    spriteListReset();
    missionMapDrawImages(&loose, nullptr, 0, 0, 10, 420, 420, 1, 1);
    EXPECT_EQ(of("Veraviri_Crate").size(), 1u);
    // A null map is allowed and the call simply has to return.
    missionMapDrawSelected(nullptr, 0, 0, 0, 1, 1, 1);
}

}  // namespace

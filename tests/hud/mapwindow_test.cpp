// The map window's rules: the fit zoom and the slider, recentring only on whole-unit moves,
// the image kept over the inner area, icons pushed apart at most 30 pixels, labels kept on the
// image, and the stored map options brought to revision 4.
#include "hud/mapwindow.h"

#include <cmath>
#include <vector>
#include <string>

#include "../ui/artfixture.h"

#include "app/cmdgamevars.h"
#include "frontend/useroptions.h"
#include "hud/mapfog.h"
#include "hud/zonemap.h"
#include "widgets/uicombobox.h"
#include "world/minimap.h"
#include "world/worldreceive.h"
#include "hudfixture.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::HudTest;

class MapWindowTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        zoneMapResetForTests();
        mapWindowResetForTests();
        optionsResetForTests();
        optionsInit();
        for (int id = 0; id < kWdwStateCount; ++id) savedWindows_.push_back(*windowState(id));
    }
    void TearDown() override {
        zoneMapResetForTests();
        mapWindowResetForTests();
        optionsResetForTests();
        // An old options revision lays every window out from its definition and moves the tray.
        for (int id = 0; id < kWdwStateCount; ++id) *windowState(id) = savedWindows_[size_t(id)];
        HudTest::TearDown();
    }
    std::vector<WindowState> savedWindows_;
};

TEST_F(MapWindowTest, TheSliderRunsFromTheFitZoomToTwo) {
    const float fit = automapFitZoom(368, 268, 512, 512);
    EXPECT_FLOAT_EQ(fit, 268.0f / 512);
    EXPECT_FLOAT_EQ(automapZoomToSlider(fit, fit), -1);
    EXPECT_FLOAT_EQ(automapZoomToSlider(kMapZoomMax, fit), 1);
    EXPECT_FLOAT_EQ(automapSliderToZoom(0, fit), (fit + 2) / 2) << "no slider: the middle of the range";
    EXPECT_FLOAT_EQ(automapSliderToZoom(automapZoomToSlider(1.25f, fit), fit), 1.25f);
}

TEST_F(MapWindowTest, TheImageStaysOverTheInnerAreaAndASmallOneIsCentred) {
    AutomapView v{};
    struct Case {
        int offX, offY;
        float mapW, mapH;
        int wantX, wantY;
    } cases[] = {
        {500, 500, 1000, 1000, 116, 116},     // dragged right and down: back to the inner corner
        {-2000, -2000, 1000, 1000, -516, -616},  // dragged away: its far edges at the inner area's
        {0, 0, 100, 50, 250, 225},            // smaller than the inner area: centred
    };
    for (const Case& c : cases) {
        v.offsetX = c.offX;
        v.offsetY = c.offY;
        automapKeepInView(&v, 100, 100, 400, 300, c.mapW, c.mapH);
        EXPECT_EQ(v.offsetX, c.wantX) << c.offX;
        EXPECT_EQ(v.offsetY, c.wantY) << c.offY;
    }
}

TEST_F(MapWindowTest, MovesUnderAWholeUnitKeepADrag) {
    AutomapView v{};
    const float a[3] = {10.2f, 0, 20.0f};
    EXPECT_TRUE(automapRecentre(&v, 0, 0, 400, 300, 800, 800, a, 0.5f, 0.5f, kViewKindZone));
    EXPECT_EQ(v.offsetX, 200 - 400);
    v.offsetX = 17;  // the player dragged the map
    const float b[3] = {10.9f, 0, 20.5f};
    EXPECT_FALSE(automapRecentre(&v, 0, 0, 400, 300, 800, 800, b, 0.5f, 0.5f, kViewKindZone));
    EXPECT_EQ(v.offsetX, 17);
    const float c[3] = {11.0f, 0, 20.5f};
    EXPECT_TRUE(automapRecentre(&v, 0, 0, 400, 300, 800, 800, c, 0.5f, 0.5f, kViewKindZone));
    EXPECT_TRUE(automapRecentre(&v, 0, 0, 400, 300, 800, 800, c, 0.5f, 0.5f, kViewKindCity)) << "a new view";
}

TEST_F(MapWindowTest, CrowdedIconsPushApartAtMost30Pixels) {
    Waypoint& tack = automapThumbtack();
    Waypoint other{};
    tack.flags = other.flags = kWaypointFlagMapDrawn;
    tack.mapPlacement[0] = tack.mapPlacement[2] = 0.5f;
    tack.mapPlacement[1] = tack.mapPlacement[3] = 0.5f;
    // The other icon sits 5 pixels to the left on a 1000-pixel map; it is in no list, so it is
    // the one that moves, pushed by the thumbtack.
    other.mapPlacement[0] = other.mapPlacement[2] = 0.495f;
    other.mapPlacement[1] = other.mapPlacement[3] = 0.5f;
    g_gameVars.mapsep = 1;
    for (int i = 0; i < 200; ++i) automapSpreadIcon(&other, 1000, 1000, -999, -999, 0, 0);
    const float moved = (other.mapPlacement[0] - other.mapPlacement[2]) * 1000;
    EXPECT_GT(moved, 5) << "pushed away from the thumbtack";
    EXPECT_LE(moved, 30.001f);
    EXPECT_FLOAT_EQ(other.mapPlacement[4], other.mapPlacement[2]) << "mode 1 shows the spread place";
    g_gameVars.mapsep = 2;
    automapSpreadIcon(&other, 1000, 1000, 0, 0, 0, 0);  // the mouse on the icon
    EXPECT_FLOAT_EQ(other.mapPlacement[4], other.mapPlacement[2]);
    automapSpreadIcon(&other, 1000, 1000, 100, 0, 0, 0);  // far from it
    EXPECT_FLOAT_EQ(other.mapPlacement[4], other.mapPlacement[0]);
}

// Binning the frame's icons by place changes nothing of where an icon goes: from one state of
// 513 crowded icons, each icon's step is the same with the bins and comparing every pair.
TEST_F(MapWindowTest, BinnedSeparationMatchesComparingEveryPair) {
    g_gameVars.mapsep = 1;
    // 256 landmarks (the static list full); the per-frame list stays empty.
    Mat4 at;
    identityMat4(at);
    struct Gate {
        static const char* get(const void*, const char* name) {
            return std::string(name) == "GotoMap" ? "Veraviri_Gate" : nullptr;
        }
    };
    for (int i = 0; i < kAutomapIconsMax; ++i) automapIconFromWorldDef({true, false, &Gate::get, nullptr, ""}, at);
    int n = 0;
    Waypoint* lists[1] = {automapStaticIcons(&n)};
    ASSERT_EQ(n, kAutomapIconsMax);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return 0.3f + 0.4f * float(seed >> 8) / float(1u << 24);
    };
    for (Waypoint* list : lists)
        for (int i = 0; i < kAutomapIconsMax; ++i) {
            list[i] = Waypoint{};
            list[i].flags = kWaypointFlagMapDrawn;
            list[i].mapPlacement[0] = next();
            list[i].mapPlacement[1] = next();
            list[i].mapPlacement[2] = list[i].mapPlacement[0] + 0.01f * (next() - 0.5f);
            list[i].mapPlacement[3] = list[i].mapPlacement[1] + 0.01f * (next() - 0.5f);
        }
    automapThumbtack() = Waypoint{};
    float worst = 0, furthest = 0;
    for (Waypoint* list : lists)
        for (int i = 0; i < kAutomapIconsMax; ++i) {
            const Waypoint before = list[i];
            automapSpreadIcon(&list[i], 600, 400, 0, 0, 0, 0);
            const float every[2] = {list[i].mapPlacement[2], list[i].mapPlacement[3]};
            list[i] = before;
            automapSpreadBegin(600, 400);
            automapSpreadIcon(&list[i], 600, 400, 0, 0, 0, 0);
            automapSpreadEnd();
            worst = std::max({worst, std::fabs(every[0] - list[i].mapPlacement[2]) * 600,
                              std::fabs(every[1] - list[i].mapPlacement[3]) * 400});
            furthest = std::max(furthest, std::fabs(every[0] - before.mapPlacement[2]) * 600);
            list[i] = before;
        }
    EXPECT_LT(worst, 0.01f) << "pixels apart";
    EXPECT_GT(furthest, 0.5f) << "the icons were pushed";
}

TEST_F(MapWindowTest, LabelsStayOnTheImageAndOffItsTopStrip) {
    AutomapView v{};
    v.offsetX = 100;
    v.offsetY = 100;
    float lx = 0, ly = 0;
    automapLabelPosition(v, 400, 95, 300, 10, 80, &lx, &ly);
    EXPECT_EQ(lx, 100) << "kept right of the image's left edge";
    EXPECT_EQ(ly, 290);
    automapLabelPosition(v, 400, 495, 120, 10, 80, &lx, &ly);
    EXPECT_EQ(lx, 420) << "kept left of its right edge";
    EXPECT_EQ(ly, 125) << "never closer than 25 to the top";
}

TEST_F(MapWindowTest, OptionRevisionsUpgradeOnce) {
    struct Case {
        int revision;
        uint32_t options;
        uint32_t wantOptions;
        bool wantBits34And35;
    } cases[] = {
        {0, 0, (kMapOptionsResetValue & ~(1u << 30) & ~1u) | (1u << 29) | (1u << 31), true},
        {0, (1u << 10) | (1u << 1), (1u << 10) | (1u << 1) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 21), true},
        {1, 0x5, 0x5, true},
        {2, 0x5, 0x5, false},
        {4, 0x5, 0x5, false},
    };
    for (const Case& c : cases) {
        optionSet(kOptionIdMapOptions, int(c.options), false);
        optionSet(kOptionIdMapOptions2, 0, false);
        optionSet(kOptionIdMapOptionRevision, c.revision, false);
        mapOptionRevisionUpgrade();
        EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions)), c.wantOptions) << c.revision;
        EXPECT_EQ(optionGetBit(34) != 0 && optionGetBit(35) != 0, c.wantBits34And35) << c.revision;
        EXPECT_EQ(optionGet(kOptionIdMapOptionRevision), c.revision > 3 ? c.revision : kMapOptionRevisionCurrent);
    }
}

TEST_F(MapWindowTest, AMapWithoutExtentIsUnavailableAndKeepsItsZoom) {
    windowSetMode(kWdwMap, kWdwOpen);
    windowSetDims(kWdwMap, 100, 100, 400, 300);
    mapWindow();  // bounds all 0
    EXPECT_EQ(automapView().zoom, 0) << "no zoom worked out from a division by 0";
    windowSetMode(kWdwMap, kWdwClosed);
}

// ---- Whole frames of the window: a 256-texel zone picture over a 1024-unit square, the window
// at (100, 100), 400 x 400, the player in the middle.

class MapWindowFrame : public MapWindowTest {
protected:
    void SetUp() override {
        MapWindowTest::SetUp();
        mapFogResetForTests();
        mapRegionsClear();
        uitest::artBook() = uitest::ArtBook{};
        uitest::artBook().sizes["white"] = {8, 8};
        uitest::artBook().sizes["map_Veraviri_Plaza"] = {256, 256};
        frameTextureCacheResetForTests();
        uiArtSetLookup(&uitest::fakeArt);
        uiTextSetSeam(uitest::fakeText());
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Veraviri_Plaza.txt");
        std::snprintf(worldMapState().mapPath, sizeof worldMapState().mapPath, "%s", "maps/Veraviri_Plaza.txt");
        AutomapView& v = automapView();
        setVec3(v.boundsMin, 0, 0, 0);
        setVec3(v.boundsMax, 1024, 100, 1024);
        v.worldWidth = v.worldDepth = 1024;
        v.mapKind = kMapKindOutdoor;
        const Vec3 centre = {512, 0, 512};
        entSetPos(me, centre);
        mapOptionsReset();  // every legend kind ticked but the names
        mapWindowInstall();
        automapSetupForMap();
        windowSetMode(kWdwMap, kWdwOpen);
        WindowState* w = windowState(kWdwMap);
        w->base.scale = 1;
        w->saved = w->ownColour = 1;
        windowSetDims(kWdwMap, 100, 100, 400, 400);
        // Where the window lands depends on its anchors and the (headless) screen.
        float z = 0, width = 0, height = 0, sc = 1;
        uint32_t c = 0, b = 0;
        windowGetDims(kWdwMap, &wx, &wy, &z, &width, &height, &sc, &c, &b);
        mouseSetFrameForTests(nullptr, 0, 5, 5);
    }
    void TearDown() override {
        windowSetMode(kWdwMap, kWdwClosed);
        mouseResetForTests();
        mapRegionsClear();
        mapFogResetForTests();
        waypointsResetForTests();
        mapWindowResetForTests();  // the legend's rows point into this test's art
        frameTextureCacheResetForTests();
        cursorResetForTests();
        uiArtSetLookup(nullptr);
        uiTextSetSeam({});
        worldMapState().mapFile[0] = worldMapState().mapPath[0] = 0;
        MapWindowTest::TearDown();
    }
    // One frame with these mouse events, the mouse at x, y and the left button held or not.
    void frame(const MouseEvent* events = nullptr, int count = 0, int x = 5, int y = 5, bool held = false) {
        mouseSetFrameForTests(events, count, x, y);
        mouseSetHeldForTests(kMouseButtonLeft, held);
        uiMouseCaptured = 0;
        spriteListReset();
        uitest::artBook().printed.clear();
        mapWindow();
    }
    static int sprites(const std::string& name, uint32_t colour = 0) {
        int n = 0;
        for (const uitest::Drawn& d : uitest::drawn(0)) n += d.name == name && (!colour || d.rgba[0] == colour);
        return n;
    }
    // A point of the window, from its top-left corner.
    int at(float dx) const { return int(wx + dx); }
    int atY(float dy) const { return int(wy + dy); }
    float wx = 0, wy = 0;
    // A landmark of the world at x, z.
    static void landmark(float x, float z) {
        Mat4 at;
        identityMat4(at);
        setVec3(at[3], x, 0, z);
        struct Gate {
            static const char* get(const void*, const char* name) {
                return std::string(name) == "GotoMap" ? "Veraviri_Gate" : nullptr;
            }
        };
        automapIconFromWorldDef({true, false, &Gate::get, nullptr, "maps/veraviri.txt"}, at);
    }
    // The screen point of a world position at the current zoom and offsets.
    static void screenOf(float x, float z, float* sx, float* sy) {
        const AutomapView& v = automapView();
        const float base = 368.0f / 384, side = v.zoom * 256 * base;
        automapMapToScreen(v, side, side, x / 1024, z / 1024, sx, sy);
    }
};

TEST_F(MapWindowFrame, ZoomZeroBecomesTheFitOnTheNextFrame) {
    frame();
    // The inner area is 368 square; the picture 256 texels at 368 / 384 screen units each.
    const float fit = 368.0f / (256 * (368.0f / 384));
    EXPECT_NEAR(automapView().zoom, fit, 1e-4f);
    EXPECT_EQ(automapViewDrawn(), kViewKindZone);
    automapView().zoom = 1.8f;
    frame();
    EXPECT_NEAR(automapView().zoom, 1.8f, 1e-3f) << "the slider holds a zoom inside its range";
    automapSetViewKind(1);  // a tab change
    automapSetViewKind(0 + 1);
    EXPECT_EQ(automapView().zoom, 0);
    frame();
    EXPECT_NEAR(automapView().zoom, fit, 1e-4f);
}

TEST_F(MapWindowFrame, ADragMovesTheMapUntilTheButtonIsLetGo) {
    frame();
    automapView().zoom = 2;  // larger than the inner area: it can move left and up
    frame();
    const int x0 = automapView().offsetX, y0 = automapView().offsetY;
    const MouseEvent press = {at(150), atY(150), 0, kMouseDown, 0, 0};
    frame(&press, 1, at(150), atY(150), true);
    EXPECT_TRUE(automapDragging());
    frame(nullptr, 0, at(130), atY(140), true);
    EXPECT_EQ(automapView().offsetX, x0 - 20);
    EXPECT_EQ(automapView().offsetY, y0 - 10);
    // Less than a whole unit of walking keeps the drag's place.
    const Vec3 nudged = {512.4f, 0, 512.6f};
    entSetPos(me, nudged);
    frame(nullptr, 0, at(130), atY(140), true);
    EXPECT_EQ(automapView().offsetX, x0 - 20);
    frame(nullptr, 0, at(100), atY(100), false);
    EXPECT_FALSE(automapDragging());
    EXPECT_EQ(automapView().offsetX, x0 - 20) << "let go: the mouse no longer moves it";
}

TEST_F(MapWindowFrame, ARightClickPinsTheThumbtackAndAnotherOnItRemovesIt) {
    frame();
    const MouseEvent right = {at(50), atY(70), 0, 0, 0, kMouseClick};
    frame(&right, 1, at(50), atY(70));
    const Waypoint& tack = automapThumbtack();
    ASSERT_EQ(tack.kind, kMapIconThumbtack);
    float sx = 0, sy = 0;
    screenOf(tack.location[3][0], tack.location[3][2], &sx, &sy);
    EXPECT_NEAR(sx, float(at(50)), 1.5f);
    EXPECT_NEAR(sy, float(atY(70)), 1.5f);
    EXPECT_EQ(std::string(compassDestination().name), "ThumbtackString");
    // On the pin itself: taken away, and no longer the destination.
    const MouseEvent onPin = {int(sx), int(sy), 0, 0, 0, kMouseClick};
    frame(&onPin, 1, int(sx), int(sy));
    EXPECT_EQ(automapThumbtack().kind, 0);
    EXPECT_EQ(compassDestination().name[0], 0);
}

TEST_F(MapWindowFrame, ClickingTheDestinationClearsItAndOnlyTheFirstHoverRings) {
    landmark(256, 256);
    landmark(258, 256);  // two icons over each other
    g_gameVars.mapsep = 0;  // drawn where they belong, not spread
    frame();
    float sx = 0, sy = 0;
    screenOf(256, 256, &sx, &sy);
    frame(nullptr, 0, int(sx), int(sy));
    EXPECT_EQ(sprites("map_select_ring", 0xffffff90u), 1) << "one hovered icon a frame";
    const MouseEvent press = {int(sx), int(sy), 0, kMouseDown, 0, 0};
    frame(&press, 1, int(sx), int(sy));
    EXPECT_EQ(std::string(compassDestination().name), "Veraviri_Gate");
    frame(&press, 1, int(sx), int(sy));
    EXPECT_EQ(compassDestination().name[0], 0) << "the destination clicked again";
}

TEST_F(MapWindowFrame, TheLegendHidesUntickedKindsAndShowsRowsForIconsOnTheMap) {
    landmark(256, 256);
    frame();
    ComboBox* legend = automapLegend();
    ASSERT_GT(int(legend->elements.size()), 0);
    auto hidden = [&](int kind) {
        const int i = comboboxFindElement(legend, kind);
        return i >= 0 && (legend->elements[size_t(i)]->flags & kComboHidden) != 0;
    };
    EXPECT_TRUE(hidden(4)) << "no train on this map";
    EXPECT_FALSE(hidden(1));
    EXPECT_EQ(sprites("map_enticon_gate_entrysafe"), 1);
    legend->elements[size_t(comboboxFindElement(legend, 1))]->selected = 0;
    frame();
    EXPECT_EQ(sprites("map_enticon_gate_entrysafe"), 0) << "gates unticked";
    EXPECT_TRUE(mapOptionsComboHasId(1)) << "the legend answers the widgets' look-up";
}

TEST_F(MapWindowFrame, ASectionTakesTheZoneViewAndLeavingItRestoresIt) {
    const Vec3 min = {400, -50, 400}, max = {600, 50, 600};
    ASSERT_TRUE(mapRegionAdd(min, max, 1, nullptr));
    frame();
    EXPECT_EQ(automapViewDrawn(), kMapKindSections) << "inside a section: its own view";
    EXPECT_EQ(automapView().boundsMax[0], 600);
    const Vec3 out = {100, 0, 100};
    entSetPos(me, out);
    frame();
    EXPECT_EQ(automapViewDrawn(), kViewKindZone);
    EXPECT_EQ(automapView().boundsMax[0], 1024) << "the zone's view back";
}

}  // namespace

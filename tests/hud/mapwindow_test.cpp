// The map window's rules: the fit zoom and the slider, recentring only on whole-unit moves,
// the image kept over the inner area, icons pushed apart at most 30 pixels, labels kept on the
// image, and the stored map options brought to revision 4.
#include "hud/mapwindow.h"

#include "app/cmdgamevars.h"
#include "frontend/useroptions.h"
#include "hud/zonemap.h"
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
    }
    void TearDown() override {
        zoneMapResetForTests();
        mapWindowResetForTests();
        optionsResetForTests();
        HudTest::TearDown();
    }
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

}  // namespace

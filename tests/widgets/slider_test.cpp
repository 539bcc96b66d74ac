// The slider: tab placement by value, the drag and its limits with the greyed track, ticks
// outside the limits, a disabled slider, a slider with no travel, and the zone map's zoom.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "widgets/uislider.h"

namespace {

using namespace uitest;
using namespace widgettest;



class Sliders : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        sliderResetForTests();
        art("scrollbar_top.tga", 10, 5);
        art("scrollbar_btm.tga", 10, 5);
        art("compass_facing_top.tga", 4, 4);
    }
    void TearDown() override {
        sliderResetForTests();
        g_canLook = 0;
        ArtFixture::TearDown();
    }
    static void mouse(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseFrame(x, y, std::move(events), held);
    }
    // Track centre 500, width 200: half travel (200 - 10) / 2 = 95.
    float slide(float value, float min = -1, float max = 1, int flags = 0, int count = 0,
                const float* ticks = nullptr) {
        return doSlider(500, 100, 10, 200, 1, 1, value, min, max, 7, 0xFFFFFFFFu, flags, count, ticks);
    }
    static float tabCentre() {
        const auto list = drawn();
        const Drawn* top = findDrawn(list, "scrollbar_top.tga");
        return top ? top->x + top->w / 2 : -1;
    }
};

TEST_F(Sliders, TheValuePlacesTheTabAlongTheHalfTravel) {
    struct Case {
        float value, centre;
    } cases[] = {{0, 500}, {1, 595}, {-1, 405}, {0.5f, 547.5f}};
    for (const Case& c : cases) {
        mouse(0, 0);
        EXPECT_FLOAT_EQ(slide(c.value), c.value);
        EXPECT_NEAR(tabCentre(), c.centre, 0.01);
    }
}

TEST_F(Sliders, DraggingFollowsTheMouseAndStopsAtTheLimits) {
    mouse(500, 100, {leftEvent(500, 100, kMouseDown)}, true);
    slide(0);
    EXPECT_EQ(sliderDraggedId(), 7);
    mouse(450, 100, {}, true);
    EXPECT_NEAR(slide(0), -50.0f / 95, 1e-5);
    // The grab keeps following off the tab; min 0 stops it at the centre.
    mouse(300, 300, {}, true);
    EXPECT_FLOAT_EQ(slide(0, 0, 1), 0);
    EXPECT_NEAR(tabCentre(), 500, 0.01);
    // The left half of the game-view track is covered in grey.
    bool grey = false;
    for (const Drawn& d : drawn()) grey = grey || d.rgba[0] == 0xA0A0A0FFu;
    EXPECT_TRUE(grey);
    mouse(900, 100, {}, true);
    EXPECT_FLOAT_EQ(slide(0, -1, 0.5f), 0.5f);
    // Released: the drag ends after this frame's update.
    mouse(900, 100);
    EXPECT_FLOAT_EQ(slide(0), 1);
    EXPECT_EQ(sliderDraggedId(), -1);
    mouse(100, 100);
    EXPECT_FLOAT_EQ(slide(0.25f), 0.25f);
}

TEST_F(Sliders, TicksOutsideTheLimitsAreGreyAndDrawnWhereTheirValueFalls) {
    const float ticks[] = {0, 1.5f};
    mouse(0, 0);
    slide(0, -1, 1, 0, 2, ticks);
    const auto list = drawn();
    const Drawn* inside = findDrawn(list, "compass_facing_top.tga", 0);
    const Drawn* beyond = findDrawn(list, "compass_facing_top.tga", 1);
    ASSERT_TRUE(inside && beyond);
    EXPECT_EQ(inside->rgba[0], 0xFFFFFFFFu);
    EXPECT_EQ(beyond->rgba[0], 0xA0A0A0FFu);
    EXPECT_NEAR(beyond->x + beyond->w / 2, 500 + 1.5f * 95, 0.01);  // past the track's end at 600
}

TEST_F(Sliders, ADisabledSliderNeitherGrowsNorStartsADragAndEndsARunningOne) {
    mouse(500, 100);
    slide(0, -1, 1, kSliderDisabled);
    auto list = drawn();
    EXPECT_NEAR(findDrawn(list, "scrollbar_top.tga")->w, 10, 0.01);
    mouse(500, 100);
    slide(0);
    list = drawn();
    EXPECT_NEAR(findDrawn(list, "scrollbar_top.tga")->w, 12, 0.01);  // hover 1.2
    mouse(500, 100, {leftEvent(500, 100, kMouseDown)}, true);
    slide(0, -1, 1, kSliderDisabled);
    EXPECT_EQ(sliderDraggedId(), -1);
    mouse(500, 100, {leftEvent(500, 100, kMouseDown)}, true);
    slide(0);
    ASSERT_EQ(sliderDraggedId(), 7);
    mouse(520, 100, {}, true);
    slide(0, -1, 1, kSliderDisabled);
    EXPECT_EQ(sliderDraggedId(), -1);
}

TEST_F(Sliders, NoTravelLeavesTheValueUnchanged) {
    mouse(0, 0);
    // Width equal to the tab: half travel 0.
    EXPECT_FLOAT_EQ(doSlider(500, 100, 10, 10, 1, 1, 0.4f, -1, 1, 8, 0xFFFFFFFFu, 0, 0, nullptr), 0.4f);
    EXPECT_FLOAT_EQ(doSlider(500, 100, 10, 10, 1, 1, 3, -1, 1, 8, 0xFFFFFFFFu, 0, 0, nullptr), 1);
}

TEST_F(Sliders, OnTheFrontEndTheTrackIsTheBarPiecesAndTheMouseIsInReferenceUnits) {
    menu(MENU_LOGIN);
    setWindow(2048, 1536);  // scaled by 2
    art("bodytype_scroll_tab.tga", 10, 10);
    for (const char* n : {"bodytype_scroll_bar_L.tga", "bodytype_scroll_bar_mid.tga", "bodytype_scroll_bar_R.tga"})
        art(n, 8, 6);
    // The tab at 500, 100 in reference units: 1000, 200 on the screen.
    mouse(1000, 200, {leftEvent(1000, 200, kMouseDown)}, true);
    slide(0);
    ASSERT_EQ(sliderDraggedId(), 7);
    mouse(1095, 200, {}, true);
    EXPECT_NEAR(slide(0), 47.5f / 95, 1e-5);
    EXPECT_TRUE(asked("bodytype_scroll_bar_mid.tga"));
    EXPECT_FALSE(asked("scrollbar_top.tga"));
}

TEST_F(Sliders, TheZoomSliderStepsWhileAButtonIsHeldAndDrags) {
    art("map_zoom_minus.tga", 10, 10);
    art("map_zoom_plus.tga", 10, 10);
    art("map_zoom_bar.tga", 6, 10);
    // Length 110 on y 200: the tab (10 tall) reaches 50 each way; the minus button is 135..145.
    mouse(0, 0);
    EXPECT_FLOAT_EQ(mapZoomSlider(300, 200, 5, 110, 0.2f, 0xFFFFFFFFu), 0.2f);
    mouse(300, 140, {}, true);
    EXPECT_NEAR(mapZoomSlider(300, 200, 5, 110, 0.2f, 0xFFFFFFFFu), 0.2f - 5.5f / 50, 1e-5);
    mouse(300, 200, {leftEvent(300, 200, kMouseDown)}, true);
    mapZoomSlider(300, 200, 5, 110, 0, 0xFFFFFFFFu);
    mouse(300, 400, {}, true);
    EXPECT_FLOAT_EQ(mapZoomSlider(300, 200, 5, 110, 0, 0xFFFFFFFFu), 1);
}

}  // namespace

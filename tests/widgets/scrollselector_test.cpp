// Scroll selectors: one list at a time, the bar results, the list's height around the bar, the
// arrows' speed, closing by a click outside and rolling up before a second list may open.
#include "widgetfixture.h"
#include "widgets/uiscrollselector.h"

#include <algorithm>
#include <string>

namespace {

// fillRows reads these two while a list is being created, so a test has to set them before calling
// scrollSelectorCreate.
int g_rows = 10;
int g_selected = 0;
std::vector<std::string> g_sounds;

// Each row's value equals its index, so a list result of 2 means the third row. The names repeat
// after five rows, which means that in longer lists a name does not identify a row.
void fillRows(ScrollSelector* s, void*) {
    static const char* names[] = {"Ruvelo", "Tasmiri", "Okandra", "Pelluvi", "Zorasti"};
    for (int i = 0; i < g_rows; ++i) scrollSelectorAddItem(s, i, names[i % 5], 0, 0, 0, 0, 0, nullptr);
    s->selected = g_selected;
}

class ScrollSelectorTest : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        scrollSelectorsResetForTests();
        scrollSelectorSetFiller(&fillRows);
        g_rows = 10;
        g_selected = 0;
        g_sounds.clear();
        UiSoundHooks sound;
        // g_sounds has static storage, so the hook needs no capture and can still be called after
        // the fixture object is gone.
        sound.play = [](const char* name, int) { g_sounds.push_back(name); };
        uiSetSoundHooks(sound);
        widgettest::mouseFrame(0, 0);
    }
    void TearDown() override {
        scrollSelectorsResetForTests();
        uiSetSoundHooks({});
        GameWindowsFixture::TearDown();
    }
    // Frames with the mouse far away until the list is fully open.
    void unroll(ScrollSelector* s, float top = 0, float bottom = 768) {
        // One draw opens the list by half, so three draws leave it fully open. The mouse at x 1000
        // is clear of a list 200 wide about x 500, so no row is hovered and no arrow runs
        // meanwhile.
        for (int i = 0; i < 3; ++i) {
            widgettest::mouseFrame(1000, 5);
            scrollSelectorList(s);
            scrollSelectorDrawAll(top, bottom);
        }
    }
    int owner_ = 0, other_ = 0;
};

TEST_F(ScrollSelectorTest, OneListAtATimeFoundByOwnerAndKind) {
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 400, 5000, 200, 1, nullptr);
    ASSERT_NE(s, nullptr);
    // The list's z comes out 400 above the 5000 handed in.
    EXPECT_EQ(s->z, 5400);
    EXPECT_EQ(s->state, kSelectorOpen);
    EXPECT_EQ(s->count, 10);
    EXPECT_EQ(scrollSelectorFind(&owner_, 3), s);
    // Owner and kind must both match: the right owner with kind 2 finds nothing while its kind 3
    // list is open.
    EXPECT_EQ(scrollSelectorFind(&owner_, 2), nullptr);
    // Another owner is refused with nullptr while a list is open, and the count of 1 shows that
    // the request is not queued either. Callers have to allow for the null result.
    EXPECT_EQ(scrollSelectorCreate(3, &other_, 500, 100, 5000, 200, 1, nullptr), nullptr);
    EXPECT_EQ(scrollSelectorCount(), 1);
}

TEST_F(ScrollSelectorTest, SwatchTextBecomesRgba) {
    // Red, green and blue fill the upper three bytes and alpha is FF: 255, 128, 0 become FF, 80,
    // 00.
    EXPECT_EQ(scrollSelectorSwatch("255 128 0"), 0xFF8000FFu);
    // 300 is 0x12C, which needs more than a byte. It is held at FF, so its carry cannot spill into
    // the byte beside it.
    EXPECT_EQ(scrollSelectorSwatch("300 0 7"), 0xFF0007FFu) << "a component above 255 keeps out of its neighbour";
    EXPECT_EQ(scrollSelectorSwatch("1 2"), 0u);
    EXPECT_EQ(scrollSelectorSwatch(nullptr), 0u);
}

// The list's share above and below the bar inside the band (rows of 30 units).
TEST_F(ScrollSelectorTest, HeightAroundTheBar) {
    struct Case {
        const char* what;
        int rows, selected;
        float y, top, bottom;
        float listTop, listHeight;
    };
    // The wanted height is (rows + 2) * 30, capped at the band: 3 rows give 150, 40 rows give 768.
    // In the second case the bottom is 750 + 30 = 780, so the top is 780 - 768 = 12. In the last,
    // the row kept above the bar puts the top at 10 - 30 = -20, outside the band.
    const Case cases[] = {
        {"choice near the top of a long list opens mostly downwards", 40, 1, 300, 0, 768, 0, 768},
        {"bar near the bottom opens upwards, one row below", 40, 30, 750, 0, 768, 12, 768},
        {"short list: count + 2 rows", 3, 1, 400, 0, 768, 340, 150},
        {"bar at the band's top still keeps one row above", 10, 5, 10, 0, 768, -20, 360},
    };
    for (const Case& c : cases) {
        // A list left from the previous case would make the next create return nullptr, and s is
        // used below without a check.
        scrollSelectorsResetForTests();
        scrollSelectorSetFiller(&fillRows);
        g_rows = c.rows;
        g_selected = c.selected;
        ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, c.y, 0, 200, 1, nullptr);
        // top and listHeight are checked after a draw, because the draw receives the band that the
        // list has to fit.
        scrollSelectorDrawAll(c.top, c.bottom);
        EXPECT_FLOAT_EQ(s->top, c.listTop) << c.what;
        EXPECT_FLOAT_EQ(s->listHeight, c.listHeight) << c.what;
        // One row of 30 units has to remain on both sides of the bar whatever the band, even if
        // the list then leaves the band.
        EXPECT_GE(s->y - s->top, 30) << c.what;
        EXPECT_GE(s->top + s->listHeight - s->y, 30) << c.what;
    }
}

TEST_F(ScrollSelectorTest, UnrollsByHalfAStepAndRollsUpBeforeASecondListOpens) {
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 400, 0, 200, 1, nullptr);
    scrollSelectorDrawAll(0, 768);
    // A single draw reaches 0.5. The check after two more draws also shows that the amount stops
    // at 1.
    EXPECT_FLOAT_EQ(s->openAmount, 0.5f);
    scrollSelectorDrawAll(0, 768);
    scrollSelectorDrawAll(0, 768);
    EXPECT_FLOAT_EQ(s->openAmount, 1);
    // Closing everything only starts the roll-up. The list still exists after the next draw, in
    // the closing state, and goes on blocking new ones.
    scrollSelectorsCloseAll();
    scrollSelectorDrawAll(0, 768);
    EXPECT_EQ(s->state, kSelectorClosing);
    // Rolling up: a second bar's click is ignored.
    EXPECT_EQ(scrollSelectorCreate(2, &other_, 500, 100, 0, 200, 1, nullptr), nullptr);
    // Two more draws finish the roll-up and remove the list. Only then does the create that was
    // refused above succeed, so s must not be used from here on.
    scrollSelectorDrawAll(0, 768);
    scrollSelectorDrawAll(0, 768);
    EXPECT_EQ(scrollSelectorCount(), 0);
    EXPECT_NE(scrollSelectorCreate(2, &other_, 500, 100, 0, 200, 1, nullptr), nullptr);
}

TEST_F(ScrollSelectorTest, DownArrowScrollsFiveUnitsFirstThenUpToThirty) {
    // The first 100 frames scroll about 1860 units in all. 120 rows are 3600 units tall, so the
    // end of the list does not cut the measured steps short.
    g_rows = 120;
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 100, 0, 200, 1, nullptr);
    unroll(s);
    // The down arrow's row sits at the list's bottom.
    const float arrowY = s->top + s->listHeight - 15;
    std::vector<float> steps;
    for (int i = 0; i < 100; ++i) {
        const float before = s->scroll;
        widgettest::mouseFrame(500, int(arrowY));
        scrollSelectorList(s);
        scrollSelectorDrawAll(0, 768);
        // Scrolling down lowers s->scroll, so the old value minus the new one gives a positive
        // step.
        steps.push_back(before - s->scroll);
    }
    ASSERT_GT(steps.size(), 92u);
    EXPECT_FLOAT_EQ(steps[0], 5);
    // The speed grows evenly over 90 frames: step i is 5 + 25 * i / 90, so step 1 is about 5.28
    // and step 90 reaches 30. Step 91 shows that it stays there.
    EXPECT_NEAR(steps[1], 5 + 25.0f / 90, 1e-4);
    EXPECT_FLOAT_EQ(steps[91], 30);
    // Never past the last row: the last row ends at the list's bottom.
    for (int i = 0; i < 200; ++i) {
        widgettest::mouseFrame(500, int(arrowY));
        scrollSelectorList(s);
        scrollSelectorDrawAll(0, 768);
    }
    // A row's centre is the bar's y plus 30 for each row after the selected one, plus the scroll.
    // Adding 15, half a row, gives its lower edge. Row 119 is the last of 120.
    const float lastBottom = s->y + float(119 - s->selected) * 30 + s->scroll + 15;
    EXPECT_FLOAT_EQ(lastBottom, s->top + s->listHeight);
    // Moving away stops the arrow at once.
    widgettest::mouseFrame(1000, 5);
    scrollSelectorList(s);
    // The list call alone resets the speed, with no draw in between, so coming back to the arrow
    // starts from the slow end again.
    EXPECT_EQ(s->downSpeed, 0);
}

TEST_F(ScrollSelectorTest, ReleaseOverARowChoosesItAndCloses) {
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 300, 0, 200, 1, nullptr);
    unroll(s);
    // Drops whatever sounded while the list opened, so the sound found below must come from the
    // release.
    g_sounds.clear();
    // Row 2 is two rows below the bar.
    widgettest::mouseFrame(500, 360, {widgettest::leftEvent(500, 360, 2)});
    // The selected row 0 lies on the bar at y 300, so row 2 is centred at 300 + 2 * 30 = 360. The
    // call returns the chosen row's value.
    EXPECT_EQ(scrollSelectorList(s), 2);
    EXPECT_EQ(s->state, kSelectorClosing);
    EXPECT_NE(std::find(g_sounds.begin(), g_sounds.end(), "N_SelectSmall"), g_sounds.end());
}

TEST_F(ScrollSelectorTest, ReleaseOutsideClosesAndDoesNotReachWhatLiesBelow) {
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 300, 0, 200, 1, nullptr);
    unroll(s);
    widgettest::mouseFrame(50, 50, {widgettest::leftEvent(50, 50, 2)});
    EXPECT_EQ(scrollSelectorList(s), -1);
    EXPECT_EQ(s->state, kSelectorClosing);
    // The list keeps the mouse for the rest of the frame. Without that, the release that closes it
    // would also count for a control under the pointer, here the box from 0 to 100 around (50,
    // 50).
    EXPECT_EQ(uiMouseCaptured, 1);
    CBox below;
    BuildCBox(&below, 0, 0, 100, 100);
    EXPECT_FALSE(mouseUpHit(&below, kMouseButtonLeft));
}

TEST_F(ScrollSelectorTest, EmptiedListStillDrawsOneRowEachSideAndClosesAtThePress) {
    g_rows = 0;
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 300, 0, 200, 1, nullptr);
    scrollSelectorDrawAll(0, 768);
    // With no rows the height is (0 + 2) * 30 = 60, just the row kept on each side of the bar.
    EXPECT_FLOAT_EQ(s->listHeight, 60);
    widgettest::mouseFrame(50, 50, {widgettest::leftEvent(50, 50, 1)});
    scrollSelectorList(s);
    EXPECT_EQ(s->state, kSelectorClosing);
}

TEST_F(ScrollSelectorTest, BarResults) {
    // Arrows are 8 x 8 art at 0.8 (6.4 units), inset by 0.4 of that from the bar's ends.
    struct Case {
        const char* what;
        int x;
        bool disabled;
        int result;
    };
    // The bar spans 400 to 600. With an inset of 2.56 the left arrow covers 402.56 to 408.96 and
    // the right one 591.04 to 597.44, so 405 and 596 fall inside them.
    const Case cases[] = {
        {"right arrow", 596, false, kBarNext},
        {"left arrow", 405, false, kBarPrevious},
        {"middle opens the list", 500, false, kBarOpenList},
        {"disabled bar", 500, true, kBarNothing},
    };
    for (const Case& c : cases) {
        g_sounds.clear();
        widgettest::mouseFrame(c.x, 300, {widgettest::leftEvent(c.x, 300, 1), widgettest::leftEvent(c.x, 300, 3)});
        EXPECT_EQ(scrollSelectorBar("Ruvelo", 500, 300, 5000, 1, 200, c.disabled, false, nullptr), c.result) << c.what;
        // Each result that does something plays exactly one sound, and a disabled bar stays
        // silent.
        EXPECT_EQ(g_sounds.size(), c.result == kBarNothing ? 0u : 1u) << c.what;
    }
}

TEST_F(ScrollSelectorTest, WheelScrollsOnlyTowardsAnArrowAndHoverPreviewsBodyParts) {
    g_rows = 120;
    // Static, so that the captureless preview callback can reach it. It therefore keeps its
    // contents when the test is repeated in one process and has to be cleared first.
    static std::vector<int> previewed;
    previewed.clear();
    scrollSelectorSetPreview([](ScrollSelector*, int row) { previewed.push_back(row); });
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 100, 0, 200, 1, nullptr);
    unroll(s);
    // Rows lie only below: turning the wheel up (towards rows above) does nothing.
    widgettest::mouseFrame(500, 400);
    mouseSetWheelForTests(1);
    scrollSelectorList(s);
    EXPECT_EQ(s->scroll, 0);
    widgettest::mouseFrame(500, 400);
    mouseSetWheelForTests(-1);
    scrollSelectorList(s);
    EXPECT_LT(s->scroll, 0);
    // The wheel goes back to 0 so that the hover frames below do not scroll the rows under the
    // mouse.
    mouseSetWheelForTests(0);
    // Kind 3 lists are previewed when the hovered row changes, and "N_PopHover" plays.
    previewed.clear();
    g_sounds.clear();
    widgettest::mouseFrame(500, 460);
    scrollSelectorList(s);
    // The second frame at the same place must add neither a preview nor a sound, since the hovered
    // row is unchanged.
    widgettest::mouseFrame(500, 460);
    scrollSelectorList(s);
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), "N_PopHover"), 1);
}

TEST_F(ScrollSelectorTest, ShowEverythingOutlinesCreationRowsByTheirKindValues) {
    g_rows = 3;
    ScrollSelector* s = scrollSelectorCreate(3, &owner_, 500, 300, 0, 200, 1, nullptr);
    // The filler gives all rows the same kind values. Changing one value of row 1 is enough to set
    // it apart from rows 0 and 2.
    s->items[1].kindValues[0] = 4;
    unroll(s);
    // Each outline's top and bottom lines are the row's width and one unit high, in row order.
    auto outlines = [&] {
        widgettest::mouseFrame(1000, 5);
        scrollSelectorList(s);
        std::vector<uint32_t> colours;
        for (const uitest::Drawn& d : uitest::drawn())
            if (d.w == 201 && d.h == 1) colours.push_back(d.rgba[0]);
        return colours;
    };
    EXPECT_TRUE(outlines().empty());
    scrollSelectorSetShowEverything(1);
    const std::vector<uint32_t> c = outlines();
    // Three rows with two lines each make six entries: 0 and 1 belong to row 0, 2 and 3 to row 1,
    // 4 and 5 to row 2. The assertion guards the indexing below.
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0], c[1]);
    EXPECT_EQ(c[0], c[4]) << "rows 0 and 2 have the same kind values";
    EXPECT_NE(c[0], c[2]) << "row 1 has other kind values";
}

TEST_F(ScrollSelectorTest, EditorRowsHideByLevelAndColourByStyle) {
    g_rows = 3;
    ScrollSelector* s = scrollSelectorCreate(10, &owner_, 500, 300, 0, 200, 1, nullptr);
    // Row 1 is left out until everything is shown, while style 1 changes only the colour of row 2.
    s->items[1].hiddenLevel = 1;
    s->items[2].textStyle = 1;
    s->items[0].literal = 1;
    unroll(s);
    // The printed texts add up across calls, so they are cleared before each pass that is compared
    // or counted.
    uitest::artBook().printed.clear();
    widgettest::mouseFrame(1000, 5);
    scrollSelectorListArchitect(s);
    std::vector<std::string> shown;
    for (const auto& p : uitest::artBook().printed) shown.push_back(p.text + "/" + std::to_string(p.top));
    EXPECT_EQ(shown, (std::vector<std::string>{"Ruvelo/" + std::to_string(0xA2E7EEFFu),
                                               "Okandra/" + std::to_string(0xFF9501FFu)}));
    scrollSelectorSetShowEverything(1);
    uitest::artBook().printed.clear();
    scrollSelectorListArchitect(s);
    EXPECT_EQ(uitest::artBook().printed.size(), 3u);
}

}  // namespace

namespace {

class ScrollSelectorOnACreationScreen : public ScrollSelectorTest {
protected:
    void SetUp() override {
        ScrollSelectorTest::SetUp();
        menu(MENU_COSTUME);
        // The whole state is saved and a copy is changed, so the other hooks keep working and
        // TearDown can restore the original.
        saved_ = uiLowerState();
        UiLowerState lower = saved_;
        lower.renderTargetSize = [](int* w, int* h) {
            *w = 800;
            *h = 600;
            return true;
        };
        uiSetLowerState(lower);
        scaleMode_ = getSpriteScaleMode();
        positionMode_ = getSpritePositionMode();
        // The creation screens place their sprites in screen pixels.
        setSpriteScaleModes(kScaleModeXFromY, kPosModePixelPos);
    }
    void TearDown() override {
        setSpriteScaleModes(scaleMode_, positionMode_);
        uiSetLowerState(saved_);
        ScrollSelectorTest::TearDown();
    }
    UiLowerState saved_;
    int scaleMode_ = 0, positionMode_ = 0;
};

TEST_F(ScrollSelectorOnACreationScreen, TheBarsArrowsTakeClicksWhereTheyAreDrawnAndItsLabelLiesBetweenThem) {
    // The bar at (500, 300) in reference units, 200 wide, on an 800 x 600 screen: its right
    // arrow spans 591 to 597.4 across, 296.8 to 303.2 down; in pixels 0.78125 of that.
    float px = 594, py = 300;
    // 594 * 0.78125 is 464.06 and 300 * 0.78125 is 234.38. Cut to whole pixels and scaled back
    // they give about (593.9, 299.5), still inside the arrow.
    scaleToScreen(&px, &py, true);
    widgettest::mouseFrame(int(px), int(py), {widgettest::leftEvent(int(px), int(py), 1), widgettest::leftEvent(int(px), int(py), 3)});
    uitest::artBook().printed.clear();
    EXPECT_EQ(scrollSelectorBar("Ruvelo", 500, 300, 5000, 1, 200, false, false, nullptr), kBarNext);
    ASSERT_EQ(uitest::artBook().printed.size(), 1u);
    // The print takes pixels under this mode: the label sits at the bar's middle on the screen.
    float lx = 500, ly = 300;
    scaleToScreen(&lx, &ly, false);
    EXPECT_FLOAT_EQ(uitest::artBook().printed[0].x, lx);
    EXPECT_FLOAT_EQ(uitest::artBook().printed[0].y, ly);
    // A click where the arrow would lie if the reference units were pixels misses it.
    widgettest::mouseFrame(594, 300, {widgettest::leftEvent(594, 300, 1), widgettest::leftEvent(594, 300, 3)});
    // Pixel 594 is 594 / 0.78125 = 760 in reference units, well past the bar's right end at 600.
    EXPECT_EQ(scrollSelectorBar("Ruvelo", 500, 300, 5000, 1, 200, false, false, nullptr), kBarNothing);
}

}  // namespace

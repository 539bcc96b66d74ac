// Tab bar and bulb bar: clicks pick tabs, the hover box is narrower than the tab, overflowing
// tabs shrink their padding to fit, an empty bar is only its panel; bulb bar hover and press.
#include "artfixture.h"

#include "core/earray.h"
#include "app/mainloop.h"
#include "ui/uitabbar.h"
#include "widgets/uicursor.h"

namespace {

using namespace uitest;

MouseEvent left(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }

class TabBar : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        art("Tab_end.tga", 6, 20);
        art("Frame_2px_16r_UL.tga", 16, 16);
        art("Frame_2px_16r_UR.tga", 16, 16);
        for (const char* l : {"Alpha", "Bee", "Cetera"}) eaPush(&labels_, l);
    }
    void TearDown() override {
        eaDestroy(&labels_);
        ArtFixture::TearDown();
    }
    void mouse(int x, int y, std::vector<MouseEvent> events = {}) {
        mouseSetFrameForTests(events.data(), int(events.size()), x, y);
        uiMouseCaptured = 0;
    }
    int draw(float width, int selected) { return drawTabBar(100, 100, 10, 1, width, 200, 1, labels_, selected); }
    const char** labels_ = nullptr;
};

TEST_F(TabBar, ClicksPickTabsInsideTheirHoverBox) {
    // Tabs of 30 + 25, 18 + 25 and 36 + 25 from x 100, each hovered over its label + 20; tops at 80.
    struct Case {
        int mx;
        int selected;
    } cases[] = {{110, 0}, {151, -1}, {156, 1}, {160, 1}, {200, 2}, {253, 2}, {260, -1}, {300, -1}};
    for (const Case& c : cases) {
        mouse(c.mx, 90, {left(c.mx, 90, kMouseClick)});
        EXPECT_EQ(draw(400, -1), c.selected) << "click at " << c.mx;
    }
    // Tab 0 is 55 wide but hovers only over 50 (30 + 20): 152 is outside.
    spriteListReset();
    artBook().printed.clear();
    mouse(152, 90);
    draw(400, 1);
    EXPECT_EQ(artBook().printed[0].top, 0xbff897ffu) << "not hovered";
    artBook().printed.clear();
    mouse(149, 90);
    draw(400, 1);
    EXPECT_EQ(artBook().printed[0].top, 0xe6febaffu);
    EXPECT_EQ(artBook().printed[1].top, 0xb6f7f7ffu) << "selected";
}

TEST_F(TabBar, OverflowingTabsShrinkTheirPaddingToFit) {
    // Labels 84 wide in a 90-wide bar: 2 of padding each.
    draw(90, -1);
    ASSERT_EQ(artBook().printed.size(), 3u);
    EXPECT_FLOAT_EQ(artBook().printed[2].x, 100 + 32 + 20 + 36 / 2.0f + 2 / 2.0f);
    artBook().printed.clear();
    draw(50, -1);  // narrower than the labels: no padding
    EXPECT_FLOAT_EQ(artBook().printed[2].x, 100 + 30 + 18 + 18);
}

TEST_F(TabBar, EmptyBarIsThePanel) {
    eaDestroy(&labels_);
    EXPECT_EQ(draw(400, -1), -1);
    const auto list = drawn();
    EXPECT_EQ(findDrawn(list, "Tab_end.tga"), nullptr);
    EXPECT_NE(findDrawn(list, "Frame_2px_16r_UR.tga"), nullptr);
    EXPECT_NE(findDrawn(list, "Frame_2px_16r_LL.tga"), nullptr) << "the open-top frame below";
    EXPECT_TRUE(artBook().printed.empty());
}

TEST_F(TabBar, BulbBar) {
    art("BulbBar_bulb_end", 30, 30);
    for (int flags : {0, kBulbBarDisabled}) {
        spriteListReset();
        mouse(150, 100, {left(150, 100, kMouseClick)});
        EXPECT_EQ(drawBulbBar("icon", "Veraviri", "glow", 150, 100, 200, 0, 1, flags), flags ? 0 : 1);
        const auto list = drawn();
        const Drawn* bar = findDrawn(list, "BulbBar_mid");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->rgba[0], flags ? 0xccccccffu : 0x96ce83ffu);
        EXPECT_EQ(findDrawn(list, "glow") != nullptr, flags == 0) << "the hover icon only while hovered";
    }
}

TEST_F(TabBar, BulbHeaderBar) {
    art("BulbHeaderBar_bulb_end", 30, 30);
    art("genericbutton_003_end", 10, 20);
    // Bar from 100 to 300 at y 85..115; the delete button is centred at 256 while the offset is 0.
    struct Case {
        const char* what;
        std::vector<MouseEvent> events;
        int mx;
        bool dragging;
        int result;
    } cases[] = {
        {"click", {left(150, 100, kMouseClick)}, 150, false, 1},
        {"drag", {left(150, 100, kMouseDrag)}, 150, false, 3},
        {"drag of a dragged icon", {left(150, 100, kMouseDrag), left(150, 100, kMouseClick)}, 150, true, 1},
        {"delete", {left(292, 100, kMouseClick)}, 292, false, 2},
    };
    for (const Case& c : cases) {
        float offset = 0;
        cursorState().dragging = c.dragging;
        mouse(c.mx, 100, c.events);
        EXPECT_EQ(drawBulbHeaderBar("icon", "Veraviri", nullptr, 200, 100, 200, 0, 1, false, &offset), c.result)
            << c.what;
    }
    cursorState().dragging = 0;
    mouse(150, 100);
    float offset = 0;
    drawBulbHeaderBar("icon", "Veraviri", nullptr, 200, 100, 200, 0, 1, false, &offset);
    EXPECT_EQ(uiMouseCaptured, 1) << "a hovered bar takes the mouse";

    // The offset slides open while hovered or bright and closed otherwise, within [-10, 30 s].
    TIMESTEP = 3;
    for (bool bright : {true, false}) {
        for (int frame = 0; frame < 20; ++frame) {
            mouse(0, 0);
            drawBulbHeaderBar(nullptr, "", nullptr, 200, 100, 200, 0, 0.5f, bright, &offset);
            EXPECT_GE(offset, -10);
            EXPECT_LE(offset, 15);
        }
        EXPECT_FLOAT_EQ(offset, bright ? 15 : -10);
    }
    TIMESTEP = 1;
}

}  // namespace

// Tab bar and bulb bar: clicks pick tabs, the hover box is narrower than the tab, overflowing
// tabs shrink their padding to fit, an empty bar is only its panel; bulb bar hover and press.
#include "artfixture.h"

#include "core/earray.h"
#include "ui/uitabbar.h"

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

}  // namespace

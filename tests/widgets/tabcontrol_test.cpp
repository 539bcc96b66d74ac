// The tab control: tabs overlapping by 5, removal keeping a valid current tab, the overflow
// arrows and their repeat, scrolling to a selected tab, the hover select at 400 ms (also across
// the millisecond clock's wrap), swaps and moves by dragging within a group, and a dragged tab
// freed under the drag.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uitabcontrol.h"

#include <algorithm>

namespace {

using namespace uitest;
using namespace widgettest;



// The HUD's interface drag as the tab control sees it.
struct Drag {
    int type = 0;
    void* object = nullptr;
    std::string texture;
    int clears = 0;
} g_drag;
uint32_t g_now = 0;
std::vector<void*> g_selected;
std::vector<std::pair<UITab*, UITab*>> g_moved;

void* data(intptr_t v) { return reinterpret_cast<void*>(v); }

class TabControls : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        uiTabControlResetForTests();
        for (const char* n : {"map_tab_active_L.tga", "map_tab_active_MID.tga", "map_tab_active_R.tga",
                              "map_tab_inactive_L.tga", "map_tab_inactive_MID.tga", "map_tab_inactive_R.tga"})
            art(n, 10, 20);
        art("teamup_arrow_contract.tga", 10, 20);
        art("teamup_arrow_expand.tga", 10, 20);
        g_drag = Drag{};
        g_now = 1000;
        g_selected.clear();
        g_moved.clear();
        UiHudHooks hud;
        hud.dragInProgress = [] { return g_drag.type != 0; };
        hud.dragStart = [](int type, void* object, const char* texture, float) {
            g_drag.type = type;
            g_drag.object = object;
            g_drag.texture = texture;
        };
        hud.dragObject = [](int type) { return g_drag.type == type ? g_drag.object : nullptr; };
        hud.dragClear = [] {
            g_drag.type = 0;
            g_drag.object = nullptr;
            ++g_drag.clears;
        };
        uiSetHudHooks(hud);
        uiTabControlSetClock([] { return g_now; });
        TIMESTEP = 1;
    }
    void TearDown() override {
        for (UITabControl* tc : made_) uiTabControlDestroy(tc);
        uiSetHudHooks({});
        uiTabControlResetForTests();
        ArtFixture::TearDown();
    }
    UITabControl* make(int group, std::initializer_list<const char*> labels, int hoverSelect = 0) {
        UITabControl* tc = uiTabControlCreate(
            nullptr, group, [](void* d) { g_selected.push_back(d); },
            [](UITab* a, UITab* b) { g_moved.push_back({a, b}); }, nullptr, nullptr, hoverSelect);
        intptr_t v = 1;
        for (const char* l : labels) uiTabControlAdd(tc, l, data(v++));
        made_.push_back(tc);
        return tc;
    }
    static void mouse(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseFrame(x, y, std::move(events), held);
    }
    // A strip at (100, 100), 400 wide: it ends at 500 - (5 + 1.5 x 20) = 465.
    static void* draw(UITabControl* tc, float y = 100, float width = 400) {
        return drawTabControl(tc, 100, y, 10, width, 20, 1, 0x808080FFu, 0xFFFFFFFFu, 0);
    }
    static std::vector<float> leftEdges() {
        std::vector<float> out;
        for (const Drawn& d : drawn())
            if (d.name == "map_tab_active_L.tga" || d.name == "map_tab_inactive_L.tga") out.push_back(d.x);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<UITabControl*> made_;
};

TEST_F(TabControls, TabsOverlapByFiveAndTheCurrentOneIsDrawnActive) {
    // "Alpha" at 6 units a character x 1.1: 33 wide, tabs 53 long, each starting 48 after the last.
    UITabControl* tc = make(0, {"Alpha", "Bravo", "Charl"});
    tc->current = 1;
    mouse(0, 0);
    EXPECT_EQ(draw(tc), data(2));
    EXPECT_EQ(leftEdges(), (std::vector<float>{100, 148, 196}));
    const auto list = drawn();
    const Drawn* activeLeft = findDrawn(list, "map_tab_active_L.tga");
    ASSERT_TRUE(activeLeft);
    EXPECT_FLOAT_EQ(activeLeft->x, 148);
    EXPECT_FLOAT_EQ(tc->stripLength, 144);
    EXPECT_FLOAT_EQ(tc->stripThickness, 20);
    // A click 5 inside the second tab's start misses it; 6 in selects.
    mouse(152, 110, {leftEvent(152, 110, kMouseClick)});
    draw(tc);
    mouse(150, 110, {leftEvent(154, 110, kMouseClick)});
    EXPECT_EQ(draw(tc), data(2));
    mouse(0, 0, {leftEvent(205, 110, kMouseClick)});
    EXPECT_EQ(draw(tc), data(3));
    EXPECT_EQ(g_selected, (std::vector<void*>{data(2), data(3)}));
}

TEST_F(TabControls, ARightClickSelectsTheTabAndOpensItsMenuAtTheHitBoxEnd) {
    static int menuStandIn = 0;
    static float openedX = 0, openedY = 0;
    static void* openedFor = nullptr;
    static int alignX = -1;
    uiTabControlSetMenuOpener([](ContextMenu*, float x, float y, int ax, int, void* d) {
        openedX = x, openedY = y, alignX = ax, openedFor = d;
    });
    UITabControl* tc = make(0, {"Alpha", "Bravo"});
    tc->contextMenu = reinterpret_cast<ContextMenu*>(&menuStandIn);
    mouse(0, 0, {rightEvent(170, 110, kMouseClick)});
    EXPECT_EQ(draw(tc), data(2));
    EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 1);
    EXPECT_EQ(openedFor, data(2));
    EXPECT_FLOAT_EQ(openedX, 148 + 53 - 5);
    EXPECT_FLOAT_EQ(openedY, 100);
    EXPECT_EQ(alignX, 2);
    EXPECT_TRUE(uiMouseCaptured);
}

// Without a stand-in the right click opens the real context menu, for the clicked tab's data.
TEST_F(TabControls, ARightClickOpensTheContextMenu) {
    uiTabControlSetMenuOpener(nullptr);
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, nullptr, nullptr, "Veraviri", nullptr);
    UITabControl* tc = make(0, {"Alpha", "Bravo"});
    tc->contextMenu = menu;
    mouse(0, 0, {rightEvent(170, 110, kMouseClick)});
    EXPECT_EQ(draw(tc), data(2));
    EXPECT_EQ(contextMenu_openMenu(), menu);
    EXPECT_EQ(menu->data, data(2));
    contextMenu_close();
}

TEST_F(TabControls, AVerticalStripStacksTabsDownwardWithoutOverlap) {
    art("League_Tab_Meat.tga", 5, 30);
    art("map_zoom_uparrow.tga", 10, 10);
    art("map_zoom_downarrow.tga", 10, 10);
    UITabControl* tc = make(0, {"a", "b", "c"});
    mouse(0, 0);
    drawTabControl(tc, 100, 100, 10, 25, 400, 1, 0x808080FFu, 0xFFFFFFFFu, 1);
    std::vector<float> tops;
    for (const Drawn& d : drawn())
        if (d.name == "League_Tab_Meat.tga") {
            tops.push_back(d.y);
            EXPECT_FLOAT_EQ(d.w, 25);  // the meat stretched to 25
        }
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, (std::vector<float>{100, 130, 160}));
    EXPECT_FLOAT_EQ(tc->stripLength, 90);
    // The larger of the strip drawn and the room of two arrows (factor 30 / 10 x 0.7) and a tab.
    EXPECT_NEAR(tc->stripThickness, std::max(90.0f, 2 * 10 * 2.1f + 30 + 10), 1e-4);
    // A click inside the second tab, 5 in from its top edge or more.
    mouse(0, 0, {leftEvent(110, 140, kMouseClick)});
    EXPECT_EQ(drawTabControl(tc, 100, 100, 10, 25, 400, 1, 0x808080FFu, 0xFFFFFFFFu, 1), data(2));
}

TEST_F(TabControls, RemovingKeepsACurrentTabAndNullControlsDoNothing) {
    UITabControl* tc = make(0, {"a", "b", "c"});
    tc->current = 2;
    EXPECT_EQ(uiTabControlRemoveByName("c", tc), 1);
    EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 1);
    EXPECT_EQ(uiTabControlGetCurrentData(tc), data(2));
    EXPECT_EQ(uiTabControlRemoveByName("a", tc), 0);
    EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 0);
    uiTabControlRemoveByData(data(99), tc);
    EXPECT_EQ(uiTabControlCount(tc), 1);
    uiTabControlRemoveByData(data(2), tc);
    EXPECT_EQ(uiTabControlCount(tc), 0);
    EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 0);
    EXPECT_EQ(uiTabControlGetCurrentData(tc), nullptr);
    EXPECT_EQ(uiTabControlRemoveByName("a", nullptr), 0);
    EXPECT_EQ(uiTabControlGetCurrentData(nullptr), nullptr);
    EXPECT_EQ(uiTabControlLabel(nullptr, 0), nullptr);
    EXPECT_EQ(drawTabControl(nullptr, 0, 0, 0, 10, 10, 1, 0, 0, 0), nullptr);
    // Next and previous wrap around and say so.
    UITabControl* two = make(0, {"x", "y"});
    EXPECT_EQ(uiTabControlNext(two), 0);
    EXPECT_EQ(uiTabControlNext(two), 1);
    EXPECT_EQ(uiTabControlGetCurrentIndex(two), 0);
    EXPECT_EQ(uiTabControlPrev(two), 1);
    EXPECT_EQ(uiTabControlGetCurrentIndex(two), 1);
}

TEST_F(TabControls, AnOverflowingStripScrollsByItsArrowsAndToASelectedTab) {
    // Nine tabs of 48 each from 100: the strip end at 465 falls inside the eighth (a last tab
    // that still fits before 500 would not overflow it).
    UITabControl* tc = make(0, {"Alpha", "Bravo", "Charl", "Delta", "Echoo", "Foxtr", "Golfo", "Hotel", "India"});
    mouse(0, 0);
    draw(tc);
    auto list = drawn();
    const Drawn* forward = findDrawn(list, "teamup_arrow_expand.tga");
    ASSERT_TRUE(forward);
    EXPECT_TRUE(findDrawn(list, "teamup_arrow_contract.tga"));
    const int fx = int(forward->x + 2), fy = int(forward->y + 2);
    mouse(fx, fy, {leftEvent(fx, fy, kMouseClick)});
    draw(tc);
    EXPECT_EQ(tc->firstVisible, 1);
    // Held: one tab each time the timer passes 1 at a third of the frame time (0.9 here).
    TIMESTEP = 0.9f;
    std::vector<int> seen;
    for (int frame = 0; frame < 4; ++frame) {
        mouse(frame < 2 ? fx : 5, fy, {}, true);  // the hold outlasts the arrow
        draw(tc);
        seen.push_back(tc->firstVisible);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_TRUE(uiMouseBlock);
    mouse(0, 0);
    draw(tc);
    // The strip stays where the arrows left it, past the current tab; selecting a tab left of
    // the strip scrolls back to it.
    EXPECT_EQ(tc->firstVisible, 2);
    uiTabControlSelectByData(tc, data(2));
    mouse(0, 0);
    draw(tc);
    EXPECT_EQ(tc->firstVisible, 1);
    // And the last one, past the strip's end, is scrolled to.
    uiTabControlSelectByData(tc, data(9));
    mouse(0, 0);
    draw(tc);
    EXPECT_EQ(tc->firstVisible, 8);
}

TEST_F(TabControls, ADragHeldOverATabForMoreThan400MsSelectsIt) {
    struct Case {
        uint32_t start;
        uint32_t wait;
        bool selects;
    } cases[] = {
        {1000, 400, false},
        {1000, 401, true},
        {0xFFFFFF00u, 401, true},  // across the wrap
        {0xFFFFFF00u, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        UITabControl* tc = make(0, {"Alpha", "Bravo"}, 1);
        g_drag.type = 1;  // something else is being dragged
        g_now = c.start;
        mouse(160, 110);
        draw(tc);
        EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 0);
        g_now = c.start + c.wait;
        mouse(160, 110);
        draw(tc);
        EXPECT_EQ(uiTabControlGetCurrentIndex(tc), c.selects ? 1 : 0);
        // Leaving the tab forgets it.
        mouse(0, 0);
        draw(tc);
        EXPECT_EQ(tc->hoverTab, -1);
    }
}

TEST_F(TabControls, ADraggedChatTabMovesToAnotherStripOfItsGroupAndIsSelected) {
    UITabControl* a = make(1, {"Local", "Broad"});
    UITabControl* b = make(1, {"Team"});
    UITabControl* other = make(2, {"Other"});
    // The drag gesture on "Broad" (from 148) starts the interface drag.
    mouse(170, 110, {leftEvent(170, 110, kMouseDrag)}, true);
    draw(a);
    ASSERT_EQ(g_drag.type, kTrayObjTab);
    UITab* dragged = static_cast<UITab*>(g_drag.object);
    EXPECT_EQ(dragged->data, data(2));
    EXPECT_EQ(g_drag.texture, "map_tab_inactive.tga");
    // Released over a strip of another group: nothing there.
    mouse(400, 510);
    drawTabControl(other, 100, 500, 10, 400, 20, 1, 0x808080FFu, 0xFFFFFFFFu, 0);
    EXPECT_EQ(uiTabControlCount(other), 1);
    // Released over the second strip, away from its tab: moved, selected, the drag over.
    mouse(400, 310);
    EXPECT_EQ(draw(b, 300), data(2));
    EXPECT_EQ(uiTabControlCount(a), 1);
    ASSERT_EQ(uiTabControlCount(b), 2);
    EXPECT_EQ(uiTabControlGetCurrentData(b), data(2));
    EXPECT_STREQ(uiTabControlLabel(b, 1), "Broad");
    EXPECT_EQ(b->tabs[1]->owner, b);
    EXPECT_EQ(g_drag.type, 0);
    EXPECT_EQ(g_selected.back(), data(2));
    // Dropped on its own strip: nothing changes.
    mouse(170, 310, {leftEvent(170, 310, kMouseDrag)}, true);
    draw(b, 300);
    ASSERT_EQ(g_drag.type, kTrayObjTab);
    mouse(400, 310);
    EXPECT_EQ(draw(b, 300), uiTabControlGetCurrentData(b));
    EXPECT_EQ(uiTabControlCount(b), 2);
    EXPECT_EQ(g_drag.type, 0);
}

TEST_F(TabControls, ReleasingADraggedTabOverAnotherSwapsThem) {
    UITabControl* a = make(1, {"Alpha", "Bravo", "Charl"});
    mouse(120, 110, {leftEvent(120, 110, kMouseDrag)}, true);
    draw(a);
    ASSERT_EQ(g_drag.type, kTrayObjTab);
    mouse(220, 110);
    EXPECT_EQ(draw(a), data(1));
    EXPECT_EQ(a->tabs[2]->data, data(1));
    EXPECT_EQ(a->tabs[0]->data, data(3));
    EXPECT_EQ(uiTabControlGetCurrentIndex(a), 2);
    ASSERT_EQ(g_moved.size(), 1u);
    EXPECT_EQ(g_moved[0].first->data, data(1));
    EXPECT_EQ(g_moved[0].second->data, data(3));
    EXPECT_EQ(g_drag.type, 0);
}

TEST_F(TabControls, ATabFreedWhileDraggedEndsTheDrag) {
    UITabControl* a = make(1, {"Alpha", "Bravo"});
    mouse(170, 110, {leftEvent(170, 110, kMouseDrag)}, true);
    draw(a);
    ASSERT_EQ(g_drag.type, kTrayObjTab);
    uiTabControlRemoveByData(data(2), a);
    EXPECT_EQ(g_drag.type, 0);
    EXPECT_EQ(g_drag.object, nullptr);
    // Clearing the control with a drag of another tab running ends it too.
    mouse(120, 110, {leftEvent(120, 110, kMouseDrag)}, true);
    draw(a);
    ASSERT_EQ(g_drag.type, kTrayObjTab);
    uiTabControlClear(a);
    EXPECT_EQ(g_drag.type, 0);
    mouse(120, 110);
    EXPECT_EQ(draw(a), nullptr);
}

}  // namespace

// Context menus: sizes, placement, the menu's own key profile ("&" keys bound only for available
// rows, other keys close), grace frames, sub-menus and the per-frame mouse handling.
#include "widgets/uicontextmenu.h"

#include "app/keybind.h"
#include "app/services.h"
#include "app/window.h"
#include "widgets/uimouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small menus, opens them at known places and steps them frame by frame, then checks which
// row ran and whether the menu is still open. Rows call run, which appends to g_ran, so that list
// shows both that a row was chosen and which data it received. A menu opens with two grace frames
// in which it cannot close, so most tests call frame twice before they choose or close anything.
// Closing takes the menu's key profile off again.
std::vector<std::string> g_ran;
// What stateOf answers; changing it lets one menu be shown again with its row in another state.
int g_state = CM_AVAILABLE;

int stateOf(void*) { return g_state; }
// The data must be a C string or null, because it is cast back and stored as text.
void run(void* data) { g_ran.push_back(data ? static_cast<const char*>(data) : "(menu data)"); }

// Replaces one entity service, fixes the window size and clears the mouse around each test, then
// puts the saved services back. The static helpers stand for one frame of the game loop each: they
// set the mouse, then update the menu.
class ContextMenus : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = svcEntities();
        EntityServices e = saved_;
        e.playerExists = [] { return true; };
        svcSetEntities(e);
        // The placement cases count on this size: a menu opened at (1023, 767) must end at 1024
        // and 768.
        windowSetForcedSize(1024, 768);
        mouseResetForTests();
        g_ran.clear();
        g_state = CM_AVAILABLE;
    }
    void TearDown() override {
        contextMenuResetForTests();
        mouseResetForTests();
        svcSetEntities(saved_);
    }
    // A frame without mouse input, the mouse at (x, y).
    static void frame(int x = 1000, int y = 5) {
        // The default position lies away from the menus, so such a frame hovers nothing and just
        // uses up grace.
        mouseSetFrameForTests(nullptr, 0, x, y);
        // An update can leave the mouse marked as taken, so each frame starts by clearing the
        // mark.
        uiMouseCaptured = 0;
        contextMenu_update();
    }
    static void press(int x, int y) {
        MouseEvent down{};
        down.x = x;
        down.y = y;
        down.left = 1;
        mouseSetFrameForTests(&down, 1, x, y);
        uiMouseCaptured = 0;
        contextMenu_update();
    }
    // Answers null when the menu has no key profile. A key without a command may give null or an
    // empty string, so callers check for both.
    static const char* boundCommand(ContextMenu* menu, const char* key) {
        return menu->keyProfile ? menu->keyProfile->keys[keyNameToCode(key)].command[0] : nullptr;
    }
    EntityServices saved_;
};

TEST_F(ContextMenus, HeightCountsShownRowsAndDividers) {
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addTitle(menu, "Veraviri");
    contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "One", nullptr);
    contextMenu_addDivider(menu);
    contextMenu_addCode(menu, &contextMenu_alwaysHidden, nullptr, &run, nullptr, "Hidden", nullptr);
    contextMenu_addCheck(menu, &contextMenu_alwaysUnavailable, nullptr, &run, nullptr, "Two");
    contextMenu_display(nullptr, menu, 100, 100);
    // Title, One and Two take 20 each, the divider 10 and the margin 4, which makes 74. The hidden
    // row adds nothing, while the unavailable one still counts.
    EXPECT_FLOAT_EQ(menu->height, 20 * 3 + 10 + 4);
    EXPECT_GE(menu->width, 40);
    EXPECT_FLOAT_EQ(menu->box[3], menu->y + menu->height + 4);
    EXPECT_EQ(contextMenu_openMenu(), menu);
}

TEST_F(ContextMenus, PlacementKeepsTheMenuOnScreen) {
    struct Case {
        float x, y;
        int alignX, alignY;
        float wantRight, wantBottom;  // where the right and bottom edges end (-1: not checked)
        float wantX, wantY;           // -1: not checked
    };
    ContextMenu* menu = contextMenu_Create(nullptr);
    for (int i = 0; i < 3; ++i) contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "Row", nullptr);
    // Three rows of 20 and the margin of 4.
    const float h = 64;
    const Case cases[] = {
        {1023, 767, 2, 0, 1024, 768, -1, -1},  // the bottom right corner: moved up and left
        {-20, -5, 2, 0, -1, -1, 0, 0},
        {300, 300, 2, 1, -1, 300, 300, -1},   // bottom at y
        {300, 300, 2, 4, -1, -1, 300, 300 - h / 2},
        {10, 10, 2, 1, -1, -1, 10, 0},        // pushed back inside
    };
    for (const Case& c : cases) {
        // Opened directly because contextMenu_display leaves a menu that is already open where it
        // is. In the last case the bottom at 10 would put the top at 10 - 64 = -54, so it is moved
        // to 0.
        contextMenu_open(menu, c.x, c.y, c.alignX, c.alignY);
        ASSERT_FLOAT_EQ(menu->height, h);
        // Negative means not checked, so a wanted 0 is still compared.
        if (c.wantRight >= 0) {
            EXPECT_FLOAT_EQ(menu->x + menu->width, c.wantRight) << c.x;
        }
        if (c.wantBottom >= 0) {
            EXPECT_FLOAT_EQ(menu->y + menu->height, c.wantBottom) << c.y;
        }
        if (c.wantX >= 0) {
            EXPECT_FLOAT_EQ(menu->x, c.wantX) << c.x;
        }
        if (c.wantY >= 0) {
            EXPECT_FLOAT_EQ(menu->y, c.wantY) << c.y;
        }
    }
    // The menu's key profile is taken off by hand, since this test never closes the menu.
    keybind_popProfile(menu->keyProfile);
}

TEST_F(ContextMenus, AmpersandKeyBoundOnlyForAvailableRows) {
    struct Case {
        int state;
        bool bound;
    };
    const Case cases[] = {{CM_AVAILABLE, true}, {CM_AVAILABLE_CHECKED, true}, {CM_UNAVAILABLE, false},
                          {CM_UNAVAILABLE_CHECKED, false}, {CM_HIDDEN, false}};
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "Title &A", nullptr);
    contextMenu_addCheck(menu, &stateOf, nullptr, &run, nullptr, "B&ag &Inspect");
    for (const Case& c : cases) {
        // The state must be set before the menu is shown, because the keys are looked up right
        // after opening.
        g_state = c.state;
        // Without the reset the menu would still be open from the last case, and showing it again
        // would only change its data.
        contextMenuResetForTests();
        contextMenu_display(nullptr, menu, 10, 10);
        ASSERT_EQ(keybindTopProfile(), menu->keyProfile) << "the menu's profile is on top while it is open";
        const char* bound = boundCommand(menu, "I");
        if (c.bound) {
            ASSERT_NE(bound, nullptr) << c.state;
            // The number is the row's index from 0, the same one contextMenu_activateSlot takes.
            EXPECT_STREQ(bound, "ContextMenu 1");
        } else {
            EXPECT_TRUE(!bound || !*bound) << c.state;
        }
        EXPECT_TRUE(!boundCommand(menu, "B") || !*boundCommand(menu, "B")) << "only the last & counts";
        // The first & in "B&ag &Inspect" marks the letter of row 0's key, so A still naming slot 0
        // shows that it was passed over.
        EXPECT_STREQ(boundCommand(menu, "A"), "ContextMenu 0");
    }
    // An unbound key closes the menu, once its grace frames have passed.
    g_state = CM_UNAVAILABLE;
    contextMenuResetForTests();
    contextMenu_display(nullptr, menu, 10, 10);
    frame();
    frame();
    keybind_dispatch(keyNameToCode("I"), true, 0, 0, 0);
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    EXPECT_NE(keybindTopProfile(), menu->keyProfile) << "closing pops the profile";
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(ContextMenus, GraceFramesAndChoosingBySlot) {
    // A writable array, because row data is a plain void pointer and a string literal would not
    // convert to it.
    static char rowData[] = "row";
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, &run, rowData, "First", nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "Second", nullptr);
    static char object[] = "object";
    contextMenu_display(object, menu, 50, 50);
    contextMenu_close();
    EXPECT_EQ(contextMenu_openMenu(), menu) << "a just-opened menu cannot close";
    frame();
    contextMenu_close();
    EXPECT_EQ(contextMenu_openMenu(), menu) << "still one grace frame";
    frame();
    contextMenu_activateSlot(7);
    EXPECT_EQ(contextMenu_openMenu(), menu) << "an index outside the rows does nothing";
    // Row 1 was added with null data, so run receives the object the menu was shown with.
    contextMenu_activateSlot(1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"object"})) << "a row without data gets the menu's";
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    // A new opening starts new grace frames, so two more must pass.
    contextMenu_display(object, menu, 50, 50);
    frame();
    frame();
    contextMenu_activateSlot(0);
    // Data given to the row wins over the menu's.
    EXPECT_EQ(g_ran.back(), "row");
}

TEST_F(ContextMenus, ReopeningTheOpenMenuOnlyChangesItsData) {
    static char a[] = "a", b[] = "b";
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "Row", nullptr);
    contextMenu_display(a, menu, 50, 50);
    frame();
    frame();
    contextMenu_display(b, menu, 500, 500);
    EXPECT_EQ(menu->data, b);
    EXPECT_FLOAT_EQ(menu->x, 50) << "not placed again";
    // Still 0 and not 2: showing an open menu again does not renew its grace.
    EXPECT_EQ(menu->graceFrames, 0);
}

TEST_F(ContextMenus, SubMenusByKeyAndByHover) {
    // The sub-menu is built first because the row that opens it takes its pointer.
    ContextMenu* sub = contextMenu_Create(nullptr);
    contextMenu_addCode(sub, nullptr, nullptr, &run, nullptr, "Deep", nullptr);
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, nullptr, nullptr, nullptr, nullptr, "More", sub);
    contextMenu_addCode(menu, nullptr, nullptr, &run, nullptr, "Plain", nullptr);
    static char object[] = "object";
    contextMenu_display(object, menu, 100, 100);
    frame();
    frame();
    // Row 0 has no function to run, only a sub-menu, so choosing it opens that and leaves the
    // parent open.
    contextMenu_activateSlot(0);
    EXPECT_TRUE(sub->isOpenSubmenu);
    EXPECT_EQ(sub->graceFrames, 2);
    EXPECT_FLOAT_EQ(sub->x, menu->x + menu->width);
    frame();
    frame();
    contextMenu_activateSlot(0);  // goes to the open sub-menu
    // "Deep" has no data of its own and the sub-menu was never shown with any, so the parent's
    // object is passed down. Choosing it closes both menus.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"object"}));
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    EXPECT_FALSE(sub->isOpenSubmenu);

    // Hovering the row opens it to the right; hovering a sibling without one closes it.
    contextMenu_display(object, menu, 100, 100);
    // 4 of margin plus 8 lands inside row 0; 20 more, in the next frame, lands inside row 1.
    frame(120, 100 + 4 + 8);
    EXPECT_TRUE(sub->isOpenSubmenu);
    frame(120, 100 + 4 + 20 + 8);
    EXPECT_FALSE(sub->isOpenSubmenu);
}

TEST_F(ContextMenus, OutsidePressClosesAndAllHiddenDrawsNothing) {
    ContextMenu* menu = contextMenu_Create(nullptr);
    contextMenu_addCode(menu, &contextMenu_alwaysHidden, nullptr, &run, nullptr, "Gone", nullptr);
    contextMenu_display(nullptr, menu, 100, 100);
    // Only the margin is left when every row is hidden.
    EXPECT_FLOAT_EQ(menu->height, 4);
    // This press is refused but its frame still counts: it uses one grace frame, the next frame
    // uses the other, and the second press closes.
    press(900, 700);
    EXPECT_EQ(contextMenu_openMenu(), menu) << "grace";
    frame();
    press(900, 700);
    EXPECT_EQ(contextMenu_openMenu(), nullptr);

    // A press on the menu itself keeps it open and is taken from the rest of the frame.
    ContextMenu* shown = contextMenu_Create(nullptr);
    contextMenu_addTitle(shown, "Title");
    contextMenu_display(nullptr, shown, 100, 100);
    frame();
    frame();
    press(110, 110);
    EXPECT_EQ(contextMenu_openMenu(), shown);
    // The press helper cleared the mark before its update, so it was set by this press.
    EXPECT_TRUE(uiMouseCaptured);
}

TEST_F(ContextMenus, TextCallbacksAndStillOpen) {
    // Static so that the callback, which captures nothing, can read it.
    static int open = 1;
    ContextMenu* menu = contextMenu_Create([] { return open; });
    contextMenu_addCodeVariableText(menu, nullptr, nullptr, &run, nullptr,
                                    [](void* d) { return static_cast<const char*>(d); }, nullptr, nullptr);
    contextMenu_addVariableTitleEx(menu, [](void*) { return "Literal &X"; }, [](void*) { return 0; });
    static char label[] = "Pick &K";
    contextMenu_display(label, menu, 10, 10);
    EXPECT_EQ(menu->elements[0]->text, "Pick &K") << "text from the menu's data";
    EXPECT_EQ(menu->elements[1]->literalText, 1);
    // An & in text from a callback binds its key just as one in fixed text does.
    EXPECT_STREQ(boundCommand(menu, "K"), "ContextMenu 0");
    frame();
    frame();
    // Changed only after the grace frames are spent, so the very next frame can close the menu.
    open = 0;
    frame();
    EXPECT_EQ(contextMenu_openMenu(), nullptr) << "stillOpen answering 0 closes";
    open = 1;
    // A text callback answering null leaves the row without text, and drawing it closes the menu.
    ContextMenu* empty = contextMenu_Create(nullptr);
    contextMenu_addCodeVariableText(empty, nullptr, nullptr, &run, nullptr, [](void*) -> const char* { return nullptr; },
                                    nullptr, nullptr);
    contextMenu_display(nullptr, empty, 10, 10);
    // Two frames of grace, then the third may close.
    frame();
    frame();
    frame();
    EXPECT_EQ(contextMenu_openMenu(), nullptr);
    contextMenu_addCode(nullptr, nullptr, nullptr, &run, nullptr, "x", nullptr);  // a null menu adds nothing
}

}  // namespace

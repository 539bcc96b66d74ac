// The chat windows' behaviour apart from the pixels: lazy layout and following the newest line,
// the divider and pane upkeep, hiding the primary text, the empty-window button, the welcome
// lines and drops.
#include <cstring>
#include <string>
#include <vector>

#include "chatfixture.h"
#include "social/chatinput.h"
#include "social/chatwindow.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uitabcontrol.h"

namespace {

using chattest::ChatFixture;
using chattest::serverLines;

int g_measured = 0;
float measureTwenty(ChatLine*, void*) {
    ++g_measured;
    return 20;
}

class ChatWindows : public ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        chatWindowsResetForTests();
        chatInputResetForTests();
        g_measured = 0;
    }
    void TearDown() override {
        chatWindowsResetForTests();
        chatInputResetForTests();
        ChatFixture::TearDown();
    }
    // Frames until the lazy layout has measured everything it comes near.
    static void settle(ChatFilter* t, float view) {
        for (int i = 0; i < 200; ++i) {
            const float before = t->totalHeight;
            chatPaneLayout(t, view, 2, false, &measureTwenty, nullptr);
            if (t->totalHeight == before) return;
        }
    }
    static void addLines(ChatFilter* t, int n) {
        for (int i = 0; i < n; ++i) chatFilterAddLine(t, ChatLine{kChatLocal, "line " + std::to_string(i)});
    }
};

TEST_F(ChatWindows, ThePaneFollowsNewLinesOnlyAtTheEnd) {
    ChatFilter* t = tabIn(0, "Veraviri");
    addLines(t, 20);  // 400 pixels into a 100-pixel view
    settle(t, 100);
    EXPECT_FLOAT_EQ(t->totalHeight, 402);
    EXPECT_FLOAT_EQ(t->scrollOffset, 302);  // an empty pane was at its end and follows
    addLines(t, 2);
    chatPaneLayout(t, 100, 2, false, &measureTwenty, nullptr);  // new lines near the end: one frame
    EXPECT_FLOAT_EQ(t->totalHeight, 442);
    EXPECT_FLOAT_EQ(t->scrollOffset, 342);  // the newest line stays in view
    t->scrollOffset = 100;                  // scrolled up
    addLines(t, 2);
    chatPaneLayout(t, 100, 2, false, &measureTwenty, nullptr);
    EXPECT_FLOAT_EQ(t->scrollOffset, 100);
    EXPECT_FALSE(t->newText);
    // A divider drag scrolls to the end.
    chatPaneLayout(t, 100, 2, true, &measureTwenty, nullptr);
    EXPECT_FLOAT_EQ(t->scrollOffset, t->totalHeight - 100);
}

TEST_F(ChatWindows, OnlyLinesNearTheViewAreLaidOut) {
    ChatFilter* t = tabIn(0, "Veraviri");
    addLines(t, 1000);
    chatPaneLayout(t, 100, 0, false, &measureTwenty, nullptr);
    EXPECT_LT(g_measured, 20);  // unmeasured lines count 0 until the view comes near
    t->scrollOffset = 0;
    t->totalHeight = 10000;  // scrolled up: the view stays at the top
    chatPaneLayout(t, 100, 0, false, &measureTwenty, nullptr);
    g_measured = 0;
    chatPaneLayout(t, 100, 0, false, &measureTwenty, nullptr);
    EXPECT_EQ(g_measured, 0);  // laid-out blocks are kept
    t->layoutAgain = true;
    chatPaneLayout(t, 100, 0, false, &measureTwenty, nullptr);
    EXPECT_GT(g_measured, 0);
    EXPECT_LT(g_measured, 50);
    EXPECT_FALSE(t->layoutAgain);
}

TEST_F(ChatWindows, TheDividerKeepsBothPanesOrMerges) {
    ChatWindow* w = chatWindowByIndex(1);
    ChatFilter* a = tabIn(1, "A");
    ChatFilter* b = tabIn(1, "B", {}, true);
    struct Case {
        float released, area, kept;
    };
    const Case cases[] = {{0.99f, 200, 1 - 26.0f / 200}, {0.01f, 200, 26.0f / 200}, {0.4f, 200, 0.4f},
                          {0.9f, 40, 0.5f}};
    for (const Case& c : cases) {
        chatDividerRelease(w, c.released, c.area);
        EXPECT_FLOAT_EQ(w->divider, c.kept) << c.released << " of " << c.area;
    }
    chatDividerRelease(w, 1, 200);  // dragged to the end: one pane
    EXPECT_FLOAT_EQ(w->divider, 0);
    EXPECT_TRUE(uiTabControlHasData(w->top, a));
    EXPECT_TRUE(uiTabControlHasData(w->top, b));
    EXPECT_EQ(uiTabControlCount(w->bottom), 0);
}

TEST_F(ChatWindows, AnEmptyTopPaneTakesTheBottomTabs) {
    ChatWindow* w = chatWindowByIndex(2);
    ChatFilter* a = tabIn(2, "A");
    ChatFilter* b = tabIn(2, "B", {}, true);
    w->divider = 0.5f;
    EXPECT_FALSE(chatWindowPaneUpkeep(w));
    chatWindowRemoveFilter(a, w);
    EXPECT_TRUE(chatWindowPaneUpkeep(w));
    EXPECT_TRUE(uiTabControlHasData(w->top, b));
    EXPECT_FLOAT_EQ(w->divider, 0);
    // A tab dropped into the lower half opens the bottom pane at half height.
    chatWindowDropTabBelow(w, a);
    EXPECT_TRUE(uiTabControlHasData(w->bottom, a));
    EXPECT_FLOAT_EQ(w->divider, 0.5f);
    chatFilterDestroy(a);
    EXPECT_TRUE(chatWindowPaneUpkeep(w));
    EXPECT_FLOAT_EQ(w->divider, 0);
}

TEST_F(ChatWindows, HidingThePrimaryTextTwiceRestoresIt) {
    for (int flipped : {0, 1}) {
        WindowState* ws = windowState(kWdwChat);
        ws->tabsFlipped = flipped;
        ws->ownColour = 1;  // its own scale
        ws->base.scale = 1.5f;
        windowSetDims(kWdwChat, 30, 400, 450, 300);
        const WdwBase before = ws->base;
        float y0 = 0, h0 = 0;
        windowGetDims(kWdwChat, nullptr, &y0, nullptr, nullptr, &h0, nullptr, nullptr, nullptr);
        chatHidePrimaryText();
        EXPECT_EQ(chatHiddenPrimary(), int(300 / 1.5f - kChatHiddenKeep));
        EXPECT_TRUE(chatWindowByIndex(0)->panesHidden);
        float y1 = 0, h1 = 0;
        windowGetDims(kWdwChat, nullptr, &y1, nullptr, nullptr, &h1, nullptr, nullptr, nullptr);
        EXPECT_NEAR(h1, kChatHiddenKeep * 1.5f, 1.0f);
        EXPECT_NEAR(y1, flipped ? y0 : y0 + (h0 - h1), 1.0f);
        chatHidePrimaryText();
        EXPECT_EQ(chatHiddenPrimary(), 0);
        EXPECT_EQ(std::memcmp(&ws->base, &before, sizeof before), 0) << "flipped " << flipped;
    }
    // A window layout reset brings a hidden text back first.
    chatHidePrimaryText();
    chatWindowUpdateDims();
    EXPECT_EQ(chatHiddenPrimary(), 0);
}

TEST_F(ChatWindows, TheAddTabButtonNeedsRoomForATab) {
    while (chatFilters().size() < 19) tabIn(3, ("T" + std::to_string(chatFilters().size())).c_str());
    EXPECT_TRUE(chatAddTabButtonShown());
    chatAddTabClicked(chatWindowByIndex(4));
    ASSERT_EQ(chatFilters().size(), 20u);
    EXPECT_EQ(chatTabOptionsEditedTab(), chatFilters().back());
    EXPECT_FALSE(chatAddTabButtonShown());
}

TEST_F(ChatWindows, WelcomeLinesComeOncePerEntry) {
    ChatFilter* system = tabIn(0, "System", {kChatSystem});
    std::snprintf(chatSettings().tabs[0].name, sizeof chatSettings().tabs[0].name, "help");
    chatTypeMaskSet(chatSettings().tabs[0].typeMask, kChatHelp, true);
    chatWelcomeOnce();
    chatWelcomeOnce();
    ASSERT_EQ(system->lines.size(), 3u);
    EXPECT_NE(system->lines[0].text.find("WelcomeToGame"), std::string::npos);
    EXPECT_NE(system->lines[1].text.find("WelcomeHelpChannel"), std::string::npos);
    EXPECT_NE(system->lines[2].text.find("WelcomeGMOTD"), std::string::npos);
    chatWelcomeReset();
    chatWelcomeOnce();
    EXPECT_EQ(system->lines.size(), 6u);
}

TEST_F(ChatWindows, ADroppedObjectBecomesALinkInTheLine) {
    EXPECT_FALSE(chatWindowTakeDrop());  // nobody carries anything
    ChatWindowHooks h;
    h.takeDroppedLink = [](char* out, int size) {
        std::snprintf(out, size_t(size), "<a href='cmd:link_power 7'>Veraviri Bolt</a>");
        return true;
    };
    chatSetWindowHooks(h);
    chatInputSetText("see ");
    EXPECT_TRUE(chatWindowTakeDrop());
    EXPECT_EQ(chatInputText(), "see <a href='cmd:link_power 7'>Veraviri Bolt</a>");
}

UITab* g_carried = nullptr;

// A tab carried by the interface's drag is offered the lower half of a window without a bottom
// pane, unless that window shows it already; a tab of another control is no chat tab.
TEST_F(ChatWindows, ADraggedTabIsOfferedTheLowerHalf) {
    const UiHudHooks saved = uiHudHooks();
    UiHudHooks h = saved;
    h.dragObject = [](int type) -> void* { return type == kTrayObjTab ? g_carried : nullptr; };
    uiSetHudHooks(h);
    ChatFilter* a = tabIn(1, "A");
    ChatFilter* b = tabIn(1, "B");
    ChatWindow* one = chatWindowByIndex(1);
    ChatWindow* two = chatWindowByIndex(2);
    tabIn(2, "C");
    uiTabControlSelectByData(one->top, a);
    g_carried = nullptr;
    EXPECT_EQ(chatDraggedTab(), nullptr);
    g_carried = one->top->tabs[1];  // B, not shown
    ASSERT_EQ(chatDraggedTab(), b);
    struct Row {
        ChatWindow* window;
        float divider;
        bool offered;
    };
    for (const Row& r : {Row{one, 0, true}, Row{two, 0, true}, Row{two, 0.5f, false}}) {
        r.window->divider = r.divider;
        EXPECT_EQ(chatWindowOffersSplit(r.window, b), r.offered) << r.window->index << " " << r.divider;
    }
    two->divider = 0;
    g_carried = one->top->tabs[0];  // A, the one window 1 shows
    EXPECT_FALSE(chatWindowOffersSplit(one, a));
    EXPECT_TRUE(chatWindowOffersSplit(two, a));
    UITabControl* other = uiTabControlCreate(nullptr, 1, nullptr, nullptr, nullptr, nullptr, 0);
    uiTabControlAdd(other, "Elsewhere", b);
    g_carried = other->tabs[0];
    EXPECT_EQ(chatDraggedTab(), nullptr) << "not a chat window's tab";
    uiTabControlDestroy(other);
    g_carried = nullptr;
    uiSetHudHooks(saved);
}

// The handle fades in while hovered and out otherwise, by the frame time, per window.
TEST_F(ChatWindows, TheDividerHandleFadesInAndOut) {
    struct Step {
        bool over;
        float seconds;
        float fade;
        ChatDividerLook look;
    };
    const Step steps[] = {
        {true, 0.5f, 0.5f, ChatDividerLook::Appearing}, {true, 0.75f, 1, ChatDividerLook::Shown},
        {false, 0.25f, 0.75f, ChatDividerLook::Fading}, {true, 0, 0.75f, ChatDividerLook::Appearing},
        {false, 2, 0, ChatDividerLook::Hidden},
    };
    for (const Step& s : steps) {
        EXPECT_FLOAT_EQ(chatDividerFadeStep(kWdwChat1, s.over, s.seconds), s.fade);
        EXPECT_EQ(chatDividerLook(kWdwChat1), s.look);
    }
    EXPECT_EQ(chatDividerLook(kWdwChat), ChatDividerLook::Hidden) << "each window has its own";
    EXPECT_FLOAT_EQ(chatDividerFadeStep(99, true, 1), 0) << "not a chat window";
}

// The font size is read again, and every window lays out again, when the interface scale or the
// option changes, and only then.
TEST_F(ChatWindows, TheFontSizeFollowsTheInterfaceScale) {
    struct Row {
        float scale;
        int option;
        bool reread;
    };
    for (const Row& r : {Row{1, 12, true}, Row{1, 12, false}, Row{1.25f, 12, true}, Row{1.25f, 17, true},
                         Row{1.25f, 17, false}}) {
        ChatFilter* t = chatFilters().empty() ? tabIn(0, "V") : chatFilters()[0];
        t->layoutAgain = false;
        EXPECT_EQ(chatFontSizeFollow(r.scale, r.option), r.reread) << r.scale << " " << r.option;
        EXPECT_EQ(t->layoutAgain, r.reread);
    }
}

}  // namespace

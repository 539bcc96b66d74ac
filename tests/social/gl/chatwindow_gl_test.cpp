// The chat windows drawn on the driver: the strip of the pane that holds the current tab in
// green, another window's strip in its own colour, and window 4 after "hideprimarychat" twice
// drawn as it was.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "social/chatinput.h"
#include "social/chatmodel.h"
#include "social/chatsettings.h"
#include "social/chatwindow.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"

#include <cstdlib>
#include <string>

namespace {

using namespace uitest;

constexpr uint32_t kFrameColour = 0x4060a0ffu;

class ChatWindowGl : public uigl::GlUi<ArtFixture> {
protected:
    static ChatWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        menu(MENU_GAME);
        for (const char* side : {"L", "MID", "R"}) {
            art(std::string("map_tab_active_") + side + ".tga", 8, 16);
            art(std::string("map_tab_inactive_") + side + ".tga", 8, 16);
        }
        uiArtSetLookup(&paintedArt);
        uiTabControlSetClock([] { return 1000u; });  // the strips' fades stand still
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        chatInit();
        chatWelcomeOnce();  // once per entry: not part of the picture
        chatWindowsResetForTests();
        for (int id : {kWdwChat, kWdwChat1}) {
            windowSetMode(id, kWdwOpen);
            WindowState* w = windowState(id);
            w->base.scale = 1;
            w->base.colour = kFrameColour;
            w->base.backColour = 0x102040ffu;
            w->saved = w->ownColour = 1;
        }
        windowSetDims(kWdwChat, 40, 500, 420, 240);
        windowSetDims(kWdwChat1, 600, 500, 420, 240);
        current_ = chatFilterCreate("Veraviri");
        chatWindowAddFilter(chatWindowById(kWdwChat), current_, false);
        other_ = chatFilterCreate("Ixatrel");
        chatWindowAddFilter(chatWindowById(kWdwChat1), other_, false);
        chatFilterSelect(current_);
    }
    void TearDown() override {
        if (ready()) {
            chatInputResetForTests();
            chatReset();
            chatWindowsResetForTests();
            uiTabControlResetForTests();
            toolTipsResetForTests();  // the quick-chat button's named tip
            for (int id : {kWdwChat, kWdwChat1}) windowSetMode(id, kWdwModeNone);
            entSetOwnPlayer(nullptr);
            entResetForTests();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        current->paint(tex, 0xffffffffu);
        return tex;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        for (int id : {kWdwChat, kWdwChat1}) {
            windowSetCurrent(id);
            chatWindow();
        }
        return uigl::drawFrame(gl_, 0x182030);
    }
    Entity* me = nullptr;
    ChatFilter* current_ = nullptr;
    ChatFilter* other_ = nullptr;
};
ChatWindowGl* ChatWindowGl::current = nullptr;

TEST_F(ChatWindowGl, TheCurrentTabsStripIsGreen) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const std::vector<uint8_t> rgba = frame();
    const uint32_t mine = uigl::pixelAt(rgba, 40 + 10 + 4, 500 + 8);
    const uint32_t theirs = uigl::pixelAt(rgba, 600 + 10 + 4, 500 + 8);
    EXPECT_TRUE(uigl::nearRgb(mine, 0x00ff00)) << std::hex << mine;
    EXPECT_TRUE(uigl::nearRgb(theirs, kFrameColour >> 8)) << std::hex << theirs;
    EXPECT_TRUE(vtrtest::matchesGolden("social_chat_current_strip", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(ChatWindowGl, HidingThePrimaryTextTwiceDrawsTheSameWindow) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    frame();  // the first frame after opening lays the panes out
    const std::vector<uint8_t> before = frame();
    chatHidePrimaryText();
    const std::vector<uint8_t> hidden = frame();
    EXPECT_NE(hidden, before);
    // A hidden window cannot hold the current tab: the other window's tab became current.
    EXPECT_EQ(chatCurrentTab(), other_);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(hidden, 600 + 10 + 4, 500 + 8), 0x00ff00));
    chatHidePrimaryText();
    chatFilterSelect(current_);
    const std::vector<uint8_t> after = frame();
    // The same size and place, to the pixel.
    ASSERT_EQ(after.size(), before.size());
    int differ = 0;
    for (size_t p = 0; p < after.size(); p += 4)
        for (size_t c = 0; c < 3; ++c) differ += std::abs(int(after[p + c]) - int(before[p + c])) > 2 ? 1 : 0;
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(vtrtest::matchesGolden("social_chat_primary_hidden", hidden, uigl::kWidth, uigl::kHeight));
}

UITab* g_dragged = nullptr;

// A chat tab dragged over a window without a bottom pane draws its lower half as a new pane;
// letting go there puts the tab into that pane at half height.
TEST_F(ChatWindowGl, ADraggedTabSplitsTheWindowItIsLetGoOver) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const UiHudHooks saved = uiHudHooks();
    UiHudHooks h = saved;
    h.dragObject = [](int type) -> void* { return type == kTrayObjTab ? g_dragged : nullptr; };
    h.dragClear = [] { g_dragged = nullptr; };
    uiSetHudHooks(h);
    ChatWindow* primary = chatWindowById(kWdwChat);
    ChatWindow* second = chatWindowById(kWdwChat1);
    frame();
    mouseSetHeldForTests(kMouseButtonLeft, true);
    const auto heldFrame = [&] {
        TIMESTEP = 1;
        spriteListReset();
        mouseSetFrameForTests(nullptr, 0, 600 + 200, 500 + 170);  // window 38's lower half
        mouseSetHeldForTests(kMouseButtonLeft, true);
        for (int id : {kWdwChat, kWdwChat1}) {
            windowSetCurrent(id);
            chatWindow();
        }
        return uigl::drawFrame(gl_, 0x182030);
    };
    const std::vector<uint8_t> plain = heldFrame();
    g_dragged = primary->top->tabs[0];  // the primary window's tab
    const std::vector<uint8_t> offered = heldFrame();
    int inside = 0, outside = 0;  // the offered pane's frame, in window 38's lower half only
    for (int y = 0; y < uigl::kHeight; ++y)
        for (int x = 0; x < uigl::kWidth; ++x) {
            if (uigl::nearRgb(uigl::pixelAt(offered, x, y), uigl::pixelAt(plain, x, y))) continue;
            // The frame's border may reach a few pixels past the window's edge.
            const bool in = x >= 596 && x <= 1024 && y >= 500 + 110 && y <= 744;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 0) << "the lower half is drawn as a pane";
    EXPECT_EQ(outside, 0);
    EXPECT_FLOAT_EQ(second->divider, 0) << "nothing moves while the button is held";

    mouseSetHeldForTests(kMouseButtonLeft, false);
    TIMESTEP = 1;
    windowSetCurrent(kWdwChat1);
    chatWindow();
    EXPECT_TRUE(uiTabControlHasData(second->bottom, current_));
    EXPECT_FLOAT_EQ(second->divider, 0.5f);
    EXPECT_EQ(g_dragged, nullptr) << "the drag ended";
    uiSetHudHooks(saved);
}

}  // namespace

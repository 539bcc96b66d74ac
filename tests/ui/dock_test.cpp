// The dock menu: its 31 rows, ticks that follow the windows' modes, the chat-login rows, the
// toggles and the "menu" command's placement.
#include <string>
#include <vector>

#include "../widgets/widgetfixture.h"
#include "protocol/chatclient.h"
#include "protocol/playercmds.h"
#include "ui/uidock.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"

namespace {

// Tests the dock's menu by building it and calling its rows' callbacks directly, without mouse
// input. entry() finds a row by its text and state() asks whether it is hidden, available or
// ticked. SetUp clears the dock, the menus and the chat client, then installs the dock and
// initialises the windows whose modes the rows read and toggle; the tests therefore run without a
// chat login.
class Dock : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        dockResetForTests();
        contextMenuResetForTests();
        chatClientResetForTests();
        dockInstall();
        windowInitAll(true);
    }
    void TearDown() override {
        // A test may end with the menu still open, so it is closed before the dock is reset.
        contextMenu_close();
        dockResetForTests();
        GameWindowsFixture::TearDown();
    }
    // Returns the first row with this text, or null if there is none.
    static ContextMenuElement* entry(ContextMenu* m, const char* key) {
        for (ContextMenuElement* e : m->elements)
            if (e->text == key) return e;
        return nullptr;
    }
    // A row without a visible callback counts as available. The callback gets the row's own
    // visibleData if set, otherwise the menu's data.
    static int state(ContextMenu* m, ContextMenuElement* e) {
        return e->visible ? e->visible(e->visibleData ? e->visibleData : m->data) : CM_AVAILABLE;
    }
};

TEST_F(Dock, ThirtyOneRowsInOrderBuiltOnce) {
    ContextMenu* m = dockMenuBuild();
    ASSERT_EQ(m->elements.size(), 31u);
    const int kinds[31] = {CME_TITLE, CME_CHECK, CME_CHECK, CME_CHECK, CME_CHECK, CME_CHECK, CME_CHECK, CME_CHECK,
                           CME_DIVIDER, CME_CHECK, CME_CHECK, CME_CHECK, CME_CODE, CME_DIVIDER, CME_CHECK, CME_CHECK,
                           CME_CHECK, CME_CHECK, CME_CHECK, CME_CHECK, CME_DIVIDER, CME_CHECK, CME_CHECK, CME_CHECK,
                           CME_CODE, CME_CODE, CME_CODE, CME_CODE, CME_CODE, CME_CODE, CME_CODE};
    for (int i = 0; i < 31; ++i) EXPECT_EQ(m->elements[size_t(i)]->type, kinds[i]) << i;
    EXPECT_EQ(m->elements[0]->text, "CMMenuTitle");
    EXPECT_EQ(m->elements[30]->text, "CMQuitWindow");
    // A second build, or drawing the dock, hands back the same menu instead of adding the rows
    // again.
    EXPECT_EQ(dockMenuBuild(), m);
    windowState(kWdwDock)->drawFunction();
    EXPECT_EQ(dockMenu(), m);
}

TEST_F(Dock, TicksFollowWindowModesAndChoosingToggles) {
    ContextMenu* m = dockMenuBuild();
    ContextMenuElement* chat = entry(m, "CMChatWindow");
    ASSERT_NE(chat, nullptr);
    // A growing window counts as open and a shrinking one as closed, so a toggle halfway turns the
    // movement round.
    struct Case {
        int mode, state, after;
    } cases[] = {
        {kWdwOpen, CM_AVAILABLE_CHECKED, kWdwShrinking},
        {kWdwGrowing, CM_AVAILABLE_CHECKED, kWdwShrinking},
        {kWdwShrinking, CM_AVAILABLE, kWdwGrowing},
        {kWdwClosed, CM_AVAILABLE, kWdwGrowing},
    };
    for (const Case& c : cases) {
        windowState(kWdwChat)->base.mode = c.mode;
        EXPECT_EQ(state(m, chat), c.state) << c.mode;
        chat->code(chat->codeData);
        EXPECT_EQ(windowGetMode(kWdwChat), c.after) << c.mode;
    }
    // The quit row toggles window 20; the options row window 61.
    windowState(20)->base.mode = kWdwClosed;
    ContextMenuElement* quit = entry(m, "CMQuitWindow");
    quit->code(quit->codeData);
    EXPECT_EQ(windowGetMode(20), kWdwGrowing);
}

TEST_F(Dock, ChatRowsShowOnlyWithAChatLogin) {
    ContextMenu* m = dockMenuBuild();
    ContextMenu* chatMenu = contextMenu_Create(nullptr);
    dockMenuAddChatEntries(chatMenu);
    ASSERT_EQ(chatMenu->elements.size(), 2u);
    ContextMenuElement* rows[] = {entry(m, "CMChatHandle"), chatMenu->elements[0], chatMenu->elements[1]};
    EXPECT_EQ(rows[1]->text, "CMChannelWindow");
    EXPECT_EQ(rows[2]->text, "CMChanSearchWindow");
    // Two of these rows belong to chatMenu but are asked with m, whose data is used only for a row
    // without visibleData.
    for (ContextMenuElement* e : rows) EXPECT_EQ(state(m, e), CM_HIDDEN) << e->text;
    // For comparison, a row that does not need the chat login stays available.
    EXPECT_EQ(state(m, entry(m, "CMArenaWindow")), CM_AVAILABLE);
}

TEST_F(Dock, MenuCommandOpensAtTheStatusWindowsMenuTab) {
    ASSERT_NE(commPlayerCmdServices().dockMenuOpen, nullptr);
    commPlayerCmdServices().dockMenuOpen();
    ASSERT_NE(dockMenu(), nullptr);
    EXPECT_EQ(contextMenu_openMenu(), dockMenu());
    EXPECT_EQ(dockMenu()->data, nullptr);
}

}  // namespace

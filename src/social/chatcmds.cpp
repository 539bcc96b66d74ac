// Chat tab and channel commands, the tab context menu and the chat handle dialogs.
#include "social/chatcmds.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "protocol/clientcommreceive.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "system/sysinfo.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Shows one error line with the name filled into the message. A null name becomes an empty string,
// so the command handlers can pass on the name they were given unchecked.
void refuse(const char* key, const char* name) { addSystemChatMsgf(kChatError, key, name ? name : ""); }

// The pane that last had the selection in this window: a nonzero selectedPane means the bottom
// one.
UITabControl* selectedPane(ChatWindow* w) { return w->selectedPane ? w->bottom : w->top; }

// Finds a tab by the pointer its control stores. A null pane gives -1 like a tab that is not
// there, so callers can test both panes of a window without checking them first.
int paneIndexOf(const UITabControl* pane, const ChatFilter* tab) {
    for (size_t i = 0; pane && i < pane->tabs.size(); ++i)
        if (pane->tabs[i]->data == tab) return int(i);
    return -1;
}

// The inverse of paneIndexOf. Null for a missing pane or an index outside it, so asking for tab 0
// of an empty pane is allowed.
ChatFilter* paneAt(const UITabControl* pane, int i) {
    if (!pane || i < 0 || i >= int(pane->tabs.size())) return nullptr;
    return static_cast<ChatFilter*>(pane->tabs[size_t(i)]->data);
}

// Brings a tab to the front in three steps: its window is opened, the pane holding it selects it,
// and it becomes the current tab. Null does nothing.
void selectAndOpen(ChatFilter* tab) {
    if (!tab) return;
    chatWindowOpen(chatWindowOfFilter(tab));
    if (ChatWindow* w = chatWindowOfFilter(tab)) {
        // A tab sits in one of the two panes; when the bottom one does not hold it, the top one is
        // taken to.
        const bool bottom = paneIndexOf(w->bottom, tab) >= 0;
        uiTabControlSelectByData(bottom ? w->bottom : w->top, tab);
    }
    chatFilterSelect(tab);
}

// The OK callback of the handle dialogs. An empty entry is ignored; otherwise the text goes out as
// one quoted argument of the "changehandle" command.
void changeHandle(void*) {
    const char* text = dialogGetEntryText();
    if (!text || !*text) return;
    cmdParseDefault(("changehandle " + chatQuotedArg(text)).c_str());
}

}  // namespace

// The order matters: channels are detached while the tab still exists, every window then drops its
// pointer to it, and only after that is it destroyed. Settings are not sent from here, so the
// callers send them once the tab is gone.
void chatTabRemove(ChatFilter* tab, bool leaveSoleChannels) {
    chatFilterDetachChannels(tab, leaveSoleChannels);
    for (int i = 0; i < kChatWindowCount; ++i) chatWindowRemoveFilter(tab, chatWindowByIndex(i));
    chatFilterDestroy(tab);
}

void chatTabClearLines(ChatFilter* tab) {
    if (!tab) return;
    tab->lines.clear();
    // The lines' layout no longer matches once they are cleared, so it is asked for again.
    tab->layoutAgain = true;
}

// ---- Channels

namespace {

// The checks shared by a channel's create and join, each refusal with its own error line. The name
// must not be null; both callers test that first.
bool joinRefused(const char* name) {
    if (chatJoinedChannelFind(name)) {
        refuse("AlreadyBelongToChatChannel", name);
        return true;
    }
    // The limit counts bytes, not characters: 21 bytes pass and 22 are refused, so accented
    // letters use it up faster.
    if (std::strlen(name) > size_t(kChatChannelNameMax)) {
        addSystemChatMsgf(kChatError, "ChatChannelNameTooLong", kChatChannelNameMax);
        return true;
    }
    return false;
}

}  // namespace

bool chatChannelNameRefused(const char* name) {
    // A null name is refused without a message, as there is nothing to show.
    if (!name || joinRefused(name)) return true;
    if (ChatFilter* tab = chatCurrentTab()) chatFilterAddPendingName(tab, name, false);
    return false;
}

void chatChannelJoinChecked(ChatFilter* tab, const char* name, const char* word, const char* password) {
    if (!name || !word || joinRefused(name)) return;
    if (!tab) tab = chatCurrentTab();
    // The command word becomes the front of the format and the name and password fill the two
    // fields after it, so word must not contain a percent sign of its own.
    const std::string format = std::string(word) + "%s%s";
    shardcommSend(format.c_str(), name, password && *password ? password : "0");
    if (tab) chatFilterAddPendingName(tab, name, false);
}

void chatChannelJoin(const char* name) { cmdParseDefault(("chan_join " + chatQuotedArg(name)).c_str()); }
void chatChannelLeave(const char* name) { cmdParseDefault(("chan_leave " + chatQuotedArg(name)).c_str()); }

void chatChannelsSyncFromServer() {
    // Without a client state the function stops here, before the removal below: no state does not
    // mean an empty channel list, and the model's channels stay.
    const ChatClientState* cs = chatClientState();
    if (!cs) return;
    for (const ChatClientChannel& cc : cs->channels) {
        // Joined channels are searched first, then reserved ones, and a new one is created only
        // when neither list has the name, so a repeated sync makes no duplicates.
        ChatChannel* c = chatJoinedChannelFind(cc.name.c_str());
        if (!c) c = chatReservedChannelFind(cc.name.c_str());
        if (!c) c = chatChannelCreate(cc.name.c_str(), cc.reserved);
        if (!c) continue;
        // A channel held here as reserved that the server now lists as a real one is promoted in
        // place, keeping the same object.
        if (c->reserved && !cc.reserved) chatChannelMarkJoined(c);
        c->self.mode = cc.modes;
        // The members the chat service listed before the channel was known here.
        for (const ChatMember& m : cc.members)
            if (!chatChannelFindUser(c, m.handle.c_str())) chatChannelUserSet(c, m.handle.c_str(), m.number, m.modes);
        chatChannelAttachToTabs(c, c->name.c_str());
    }
    // Channels the chat server no longer lists are gone from the tabs too.
    std::vector<ChatChannel*> gone;
    // The channels to drop are collected first and destroyed afterwards, so neither list is walked
    // while its channels are being destroyed. Names are compared without regard to case.
    for (const auto* list : {&chatJoinedChannels(), &chatReservedChannels()})
        for (ChatChannel* c : *list) {
            bool listed = false;
            for (const ChatClientChannel& cc : cs->channels) listed = listed || nocase::equal(cc.name.c_str(), c->name.c_str());
            if (!listed) gone.push_back(c);
        }
    for (ChatChannel* c : gone) chatChannelDestroy(c);
    chatSettingsSendToServer();
}

// ---- Tabs

void chatTabCreate(int window, int pane, const char* name) {
    if (!name) return;
    // Tabs are looked up by name throughout these commands, so a second tab of the same name could
    // not be told apart.
    if (chatFilterFindByName(name)) {
        refuse("ChatTabAlreadyExistsError", name);
        return;
    }
    if (chatTabOptionsEditedTab()) {
        refuse("OpenTabOptionsBusyError", name);
        return;
    }
    // The settings record holds 20 tabs: a 21st would be lost on the next send.
    if (int(chatFilters().size()) >= kChatTabsMax) {
        addSystemChatMsgf(kChatError, "ChatTabLimitReached", kChatTabsMax);
        return;
    }
    // An unknown window is not an error here, unlike in chatTabCycle: the tab goes to window 0.
    if (window < 0 || window >= kChatWindowCount) window = 0;
    ChatFilter* tab = chatFilterCreate(name);
    chatWindowAddFilter(chatWindowByIndex(window), tab, pane != 0);
    chatSettingsSendToServer();
}

void chatTabClose(const char* name) {
    ChatFilter* tab = chatFilterFindByName(name ? name : "");
    if (!tab) {
        refuse("TabDoesNotExistError", name);
        return;
    }
    // The tab being edited in the options window is refused, since that window still works on it.
    if (tab == chatTabOptionsEditedTab()) {
        refuse("CloseTabBusyError", name);
        return;
    }
    chatTabRemove(tab, false);
    chatSettingsSendToServer();
}

void chatTabToggle() {
    if (ChatFilter* previous = chatPreviousTab()) selectAndOpen(previous);
}

void chatTabSelect(const char* name) {
    ChatFilter* tab = chatFilterFindByName(name ? name : "");
    if (!tab) {
        refuse("ChatTabDoesNotExist", name);
        return;
    }
    selectAndOpen(tab);
}

// Moves within the selected pane of one window and never leaves it. The window is not opened,
// which is the difference from selectAndOpen.
void chatTabCycle(int window, bool backward) {
    if (window < 0 || window >= kChatWindowCount) {
        addSystemChatMsgf(kChatError, "InvalidChatWindowIndex");
        return;
    }
    ChatWindow* w = chatWindowByIndex(window);
    UITabControl* pane = selectedPane(w);
    const int n = pane ? int(pane->tabs.size()) : 0;
    if (n == 0) return;
    int i = paneIndexOf(pane, static_cast<ChatFilter*>(uiTabControlGetCurrentData(pane)));
    // Wraps at both ends. With 3 tabs, forward from 2 gives (2 + 1) % 3 = 0 and backward from 0
    // gives (0 + 3 - 1) % 3 = 2; adding n keeps the value from going negative. With no current tab
    // it starts at 0.
    i = i < 0 ? 0 : (backward ? (i + n - 1) % n : (i + 1) % n);
    ChatFilter* tab = paneAt(pane, i);
    uiTabControlSelectByData(pane, tab);
    chatFilterSelect(tab);
}

// Steps through the current tab's pane first and moves to another window only at the pane's end.
void chatTabCycleGlobal(bool backward) {
    if (chatFilters().empty()) {
        addSystemChatMsgf(kChatError, "NoChatFilters");
        return;
    }
    ChatFilter* current = chatCurrentTab();
    ChatWindow* w = current ? chatWindowOfFilter(current) : nullptr;
    if (!w) {
        // With no current tab the first one found in window order is taken, top pane before
        // bottom. A current tab that is in no window skips this search and is selected itself.
        for (int i = 0; i < kChatWindowCount && !current; ++i) {
            ChatWindow* cw = chatWindowByIndex(i);
            current = paneAt(cw->top, 0);
            if (!current) current = paneAt(cw->bottom, 0);
        }
        selectAndOpen(current ? current : chatFilters().front());
        return;
    }
    UITabControl* pane = paneIndexOf(w->top, current) >= 0 ? w->top : w->bottom;
    const int i = paneIndexOf(pane, current), n = int(pane->tabs.size());
    if (!backward && i + 1 < n) return selectAndOpen(paneAt(pane, i + 1));
    if (backward && i > 0) return selectAndOpen(paneAt(pane, i - 1));
    // Looks for the next window whose selected pane has tabs. With 5 windows, backward from index
    // 0 tries 4, 3, 2, 1 and at last 0 itself, so a lone filled window wraps around to its own
    // tabs.
    for (int step = 1; step <= kChatWindowCount; ++step) {
        const int next = (w->index + (backward ? kChatWindowCount - step : step)) % kChatWindowCount;
        ChatWindow* nw = chatWindowByIndex(next);
        UITabControl* np = selectedPane(nw);
        if (!np || np->tabs.empty()) continue;
        // Going backward enters the new pane at its last tab and going forward at its first, so
        // the steps run on in one direction.
        selectAndOpen(paneAt(np, backward ? int(np->tabs.size()) - 1 : 0));
        return;
    }
}

// A direction of 0 counts as forward.
void chatTabStep(int window, int direction) {
    if (window < 0) chatTabCycleGlobal(direction < 0);
    else chatTabCycle(window, direction < 0);
}

void chatCopyTabToClipboard(const char* name) {
    ChatFilter* tab = chatFilterFindByName(name ? name : "");
    if (!tab) {
        refuse("TabDoesNotExistError", name);
        return;
    }
    std::string text;
    // Each line is turned to plain text and ends in a newline; a tab without lines copies an empty
    // string and reports 0.
    for (const ChatLine& line : tab->lines) text += chatPlainText(line.text.c_str()) + "\n";
    winCopyToClipboard(text.c_str());
    addSystemChatMsgf(kChatError, "CopiedXLinesToClipboard", int(tab->lines.size()));
}

void chatTabMenuRun(int action) {
    ChatFilter* tab = chatTabMenuSubject();
    if (!tab) return;
    switch (action) {
        case kChatTabMenuEdit: chatTabOptionsOpen(nullptr, tab); break;
        case kChatTabMenuDelete:
            if (tab == chatTabOptionsEditedTab()) chatTabOptionsClose(false);
            if (chatFilterFindByName(tab->name.c_str()) == tab) chatTabRemove(tab, false);
            chatSettingsSendToServer();
            break;
        case kChatTabMenuClear: chatTabClearLines(tab); break;
        case kChatTabMenuMoveBottom: {
            ChatWindow* w = chatWindowOfFilter(tab);
            // The last tab of the top pane is not moved down, so the top pane never becomes empty
            // this way.
            if (w && paneIndexOf(w->top, tab) >= 0 && w->top->tabs.size() > 1) chatWindowMoveFilter(tab, true);
            break;
        }
        case kChatTabMenuMoveTop: chatWindowMoveFilter(tab, false); break;
        default: break;
    }
}

// ---- Handle dialogs

void chatHandleChangeAgainDialog(const char* handle) {
    // The refused handle is shown as text, never as markup of its own.
    const std::string shown = strEscapeMarkup(handle ? handle : "");
    dialogQueue(localizedPrintf("ChangeChatHandleAgainDialog", shown.c_str()), DIALOG_TEXT_ENTRY, 0, 0, "OkString",
                &changeHandle, "CancelString", nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
                kChatChannelNameMax, nullptr);
}

void chatHandleChangeDialog() {
    dialogQueue("ChangeChatHandleDialog", DIALOG_TEXT_ENTRY, 0, 0, "OkString", &changeHandle, "CancelString", nullptr,
                nullptr, nullptr, 0, nullptr, nullptr, 0, 0, kChatChannelNameMax, nullptr);
}

// Takes the new handle from the client state, so that must be updated before this is called.
// Without a state the handle is shown empty.
void chatHandleChangedDialog() {
    const ChatClientState* cs = chatClientState();
    const std::string shown = strEscapeMarkup(cs ? cs->handle.c_str() : "");
    dialogQueue(localizedPrintf("ChangeHandleSucceededDialog", shown.c_str()), DIALOG_OK, 0, 0, "OkString", nullptr,
                nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

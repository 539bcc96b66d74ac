// The live chat model: tabs, user channels and their members, the five chat windows, the current
// tab.
#include "social/chatmodel.h"

#include "core/standin.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "app/cmdparse.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "font/smf.h"
#include "protocol/gamecmdutil.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattypes.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uitabcontrol.h"

namespace {

// Holds the live chat state: the tabs, the channels with their members, and the windows whose two
// panes show the tabs. Tabs and channels point at each other; the attach and detach functions
// change both sides together, and the destroy functions undo those links before freeing. A tab
// also keeps pending names: chatChannelsToPending turns live channels into names, and
// chatChannelAttachToTabs turns a name back into a link when its channel arrives. Selection goes
// through chatFilterSelect, which records the current and previous tab and informs the pane. Other
// code hears of changes through g_hooks, which must be set before chatInit, as that already calls
// one.
ChatModelHooks g_hooks;
// Owns the tabs, from chatFilterCreate to chatFilterDestroy. The panes, the channels and the two
// pointers below merely borrow them.
std::vector<ChatFilter*> g_tabs;
// A channel is put either here or in g_reserved, and chatChannelMarkJoined moves it across. Both
// lists hold owning pointers that chatChannelDestroy frees.
std::vector<ChatChannel*> g_joined;
std::vector<ChatChannel*> g_reserved;
ChatWindow g_windows[kChatWindowCount];
ChatFilter* g_current = nullptr;
ChatFilter* g_previous = nullptr;
ContextMenu* g_tabMenu = nullptr;

template <auto Member>
void call() {
    standin::call<Member>(g_hooks);
}

// Removes the first match and reports whether there was one; chatChannelMarkJoined relies on that
// answer. The item itself is not freed.
template <typename T>
bool eraseOne(std::vector<T*>& list, const T* item) {
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

// Compares at most kChatTabNameCompare characters without regard to case, so names that differ
// only beyond that length count as the same tab.
bool sameTabName(const char* a, const char* b) { return nocase::compareN(a, b, kChatTabNameCompare) == 0; }

bool paneHolds(const UITabControl* pane, const ChatFilter* tab) {
    return pane && uiTabControlHasData(pane, const_cast<ChatFilter*>(tab));
}

ChatFilter* paneSelection(const UITabControl* pane) {
    return pane ? static_cast<ChatFilter*>(uiTabControlGetCurrentData(pane)) : nullptr;
}

ChatChannel* findIn(const std::vector<ChatChannel*>& list, const char* name) {
    if (!name) return nullptr;
    for (ChatChannel* c : list)
        if (nocase::equal(c->name.c_str(), name)) return c;
    return nullptr;
}

// The tab control's rules for chat panes.
uint32_t paneLabelColour(void* data, int isCurrent) {
    return chatTabLabelColour(static_cast<const ChatFilter*>(data), isCurrent != 0);
}

void paneSelect(void* data) {
    auto* tab = static_cast<ChatFilter*>(data);
    if (!tab) return;
    // Set even when the tab is already current, a case in which chatFilterSelect returns without
    // doing anything.
    tab->layoutAgain = true;
    chatFilterSelect(tab);
}

void paneChanged(UITab*, UITab*) { call<&ChatModelHooks::sendSettings>(); }

// The data is the row's number stored in the pointer, not an address.
void tabMenuAction(void* data) {
    VTR_CALL_HOOK(g_hooks, tabMenuAction, int(reinterpret_cast<intptr_t>(data)));
}

// Built at the first call and shared by the panes of all windows, so the tab it concerns has to be
// read from its data at the time of use.
ContextMenu* tabMenu() {
    if (g_tabMenu) return g_tabMenu;
    g_tabMenu = contextMenu_Create(nullptr);
    // The position in this list is the number the tabMenuAction hook receives: edit 0, delete 1,
    // clear 2, move to bottom 3, move to top 4. Reordering the keys changes what a click does.
    const char* const keys[] = {"CMEditChatTab", "CMDeleteChatTab", "CMClearChatTab", "CMMoveBottomChatTab",
                                "CMMoveTopChatTab"};
    for (intptr_t i = 0; i < intptr_t(std::size(keys)); ++i)
        contextMenu_addCode(g_tabMenu, nullptr, nullptr, &tabMenuAction, reinterpret_cast<void*>(i), keys[i], nullptr);
    return g_tabMenu;
}

void removePendingName(ChatFilter* tab, const char* name, bool* wasDefault) {
    *wasDefault = false;
    // The index advances only when nothing was erased, since an erase moves the next name into the
    // current place.
    for (size_t i = 0; i < tab->pendingNames.size();) {
        if (nocase::equal(tab->pendingNames[i].c_str(), name)) {
            tab->pendingNames.erase(tab->pendingNames.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (tab->hasPendingDefault && nocase::equal(tab->pendingDefault.c_str(), name)) {
        *wasDefault = true;
        tab->hasPendingDefault = false;
        tab->pendingDefault.clear();
    }
}

}  // namespace

void chatSetModelHooks(const ChatModelHooks& hooks) { g_hooks = hooks; }
const ChatModelHooks& chatModelHooks() { return g_hooks; }

ChatFilter* chatTabMenuSubject() {
    if (!g_tabMenu) return nullptr;
    // The menu's subject may be a tab destroyed since it opened.
    auto* tab = static_cast<ChatFilter*>(g_tabMenu->data);
    // Compares addresses without following the pointer, so a stale one is harmless here and gives
    // null.
    return std::find(g_tabs.begin(), g_tabs.end(), tab) != g_tabs.end() ? tab : nullptr;
}

// ---- Tabs

ChatFilter* chatFilterCreate(const char* name) {
    auto* tab = new ChatFilter{};
    tab->name = name ? name : "";
    g_tabs.push_back(tab);
    return tab;
}

void chatFilterDestroy(ChatFilter* tab) {
    if (!tab) return;
    // A tab left attached or in a pane would be reached again through a freed pointer.
    for (ChatWindow& w : g_windows) chatWindowRemoveFilter(tab, &w);
    while (!tab->channels.empty()) chatFilterDetachChannel(tab->channels.back(), tab);
    // From here on searches no longer find the tab, so the replacement choice below cannot meet it
    // through the list.
    eraseOne(g_tabs, tab);
    if (g_previous == tab) g_previous = nullptr;
    if (g_current == tab) {
        // Cleared before a replacement is chosen, because chatFilterSelect copies g_current into
        // g_previous and would otherwise keep the dying tab there.
        g_current = nullptr;
        chatSelectAnyTab(nullptr);
    }
    // Looked at again because choosing a replacement can write g_previous.
    if (g_previous == tab) g_previous = nullptr;
    delete tab;
}

ChatFilter* chatFilterFindByName(const char* name) {
    if (!name) return nullptr;
    for (ChatFilter* t : g_tabs)
        if (sameTabName(t->name.c_str(), name)) return t;
    return nullptr;
}

const std::vector<ChatFilter*>& chatFilters() { return g_tabs; }

bool chatFilterHasChannel(const ChatFilter* tab, const ChatChannel* channel) {
    return tab && channel && std::find(tab->channels.begin(), tab->channels.end(), channel) != tab->channels.end();
}

// Attaching twice changes nothing, so neither list gets a duplicate and one detach is enough to
// undo it.
void chatFilterAttachChannel(ChatFilter* tab, ChatChannel* channel) {
    if (!tab || !channel || chatFilterHasChannel(tab, channel)) return;
    tab->channels.push_back(channel);
    channel->tabs.push_back(tab);
}

// Takes the channel first, the reverse of chatFilterAttachChannel. Each call shortens the tab's
// list by one, which is what ends the loops that detach until the list is empty.
void chatFilterDetachChannel(ChatChannel* channel, ChatFilter* tab) {
    if (!tab || !channel) return;
    eraseOne(tab->channels, channel);
    eraseOne(channel->tabs, tab);
    // A default pointing at the detached channel would dangle once the channel is freed. A default
    // of another kind is kept.
    if (tab->defaultChannel == channel) {
        tab->defaultChannel = nullptr;
        if (tab->defaultKind == kChatDefaultChannel) tab->defaultKind = kChatDefaultNone;
    }
}

void chatFilterDetachChannels(ChatFilter* tab, bool leaveSoleChannels) {
    if (!tab) return;
    tab->typeMask[0] = tab->typeMask[1] = 0;
    tab->defaultKind = kChatDefaultNone;
    tab->defaultChannel = nullptr;
    tab->defaultType = 0;
    if (leaveSoleChannels) {
        for (const ChatChannel* c : tab->channels) {
            // Leaves just the channels no other tab shows: one attached to two tabs has a count of
            // 2 and stays joined. The count is valid only while the links exist, so this loop
            // comes before the detaching.
            if (c->tabs.size() != 1) continue;
            // The name came from the chat server: quoted so that it stays one argument.
            const std::string line = "chan_leave \"" + gcmdQuotedArg(c->name.c_str()) + "\"";
            cmdParse(line.c_str(), 0, 0);
        }
    }
    while (!tab->channels.empty()) chatFilterDetachChannel(tab->channels.back(), tab);
}

void chatFilterAddPendingName(ChatFilter* tab, const char* name, bool isDefault) {
    if (!tab || !name) return;
    // A reserved channel of that name does not count as present, so the name is still recorded and
    // waits for the joined one.
    for (const ChatChannel* c : tab->channels)
        if (!c->reserved && nocase::equal(c->name.c_str(), name)) return;
    for (const std::string& p : tab->pendingNames)
        if (nocase::equal(p.c_str(), name)) return;
    tab->pendingNames.emplace_back(name);
    if (isDefault) {
        tab->hasPendingDefault = true;
        tab->pendingDefault = name;
    }
}

void chatFilterRename(ChatFilter* tab, const char* name) {
    // A name that differs only in letter case counts as unchanged.
    if (!tab || !name || nocase::equal(tab->name.c_str(), name)) return;
    tab->name = name;
    // The panes keep their own label, so the new name is passed on; a tab in no window needs just
    // the field.
    if (ChatWindow* w = chatWindowOfFilter(tab)) {
        uiTabControlRename(tab, w->top, name);
        uiTabControlRename(tab, w->bottom, name);
    }
}

// Copying never takes over the other block: both owners would destroy it. The target drops its own
// block and ends without one, and assigning a block to itself leaves it alone.
ChatLineBlock& ChatLineBlock::operator=(const ChatLineBlock& other) {
    if (this != &other) {
        smfblock_Destroy(block);
        block = nullptr;
    }
    return *this;
}

ChatLineBlock::~ChatLineBlock() { smfblock_Destroy(block); }

void ChatLineRing::clear() {
    slots_.clear();
    head_ = count_ = 0;
}

// Twice the room, but no more than most (when that holds the lines and one more), the lines
// moved in order; each keeps its laid-out block.
void ChatLineRing::grow(size_t most) {
    // Starts at 16 and doubles. With most at 100 the sizes run 16, 32, 64 and then 100 instead of
    // 128. When most does not exceed the count the cap is ignored, so there is still a slot for
    // the next line.
    size_t room = std::max<size_t>(16, slots_.size() * 2);
    if (most > count_ && room > most) room = most;
    std::vector<ChatLine> bigger(room);
    for (size_t i = 0; i < count_; ++i) {
        ChatLine& from = (*this)[i];
        ChatLine& to = bigger[i];
        to.type = from.type;
        to.text = std::move(from.text);
        to.laidOut = from.laidOut;
        to.height = from.height;
        to.layout.block = from.layout.block;
        // Ownership has moved to the new slot; without this the old slot's destructor would
        // destroy the block still in use.
        from.layout.block = nullptr;
    }
    slots_.swap(bigger);
    // The lines were copied in logical order, so the oldest now sits in slot 0.
    head_ = 0;
}

void ChatLineRing::pushBounded(const ChatLine& line, size_t most) {
    // With every slot taken, the position after the newest line is the oldest line's, so growing
    // has to come before the write.
    if (count_ == slots_.size()) grow(most);
    // The copy assignment leaves the slot without a layout, as a copied line has none.
    slots_[slot(count_)] = line;
    ++count_;
}

void ChatLineRing::pop_front() {
    if (count_ == 0) return;
    // Overwriting with an empty line releases the text and the layout now, since the slot itself
    // stays in the ring.
    slots_[head_] = ChatLine();
    head_ = slot(1);
    --count_;
}

// Keeps the newest lines up to the limit. A limit lowered since the last call is handled first by
// dropping the excess; with a limit of 0 the line is added and removed again, leaving the ring
// empty.
void ChatLineRing::pushKeeping(const ChatLine& line, size_t limit) {
    while (count_ > limit) pop_front();
    if (limit > 0 && count_ == limit && slots_.size() == count_) {
        // Full to the last slot: the oldest slot, written over, becomes the newest line, its
        // layout dropped as a copy's is.
        ChatLine& oldest = slots_[head_];
        oldest.type = line.type;
        oldest.text = line.text;
        oldest.laidOut = line.laidOut;
        oldest.height = line.height;
        if (oldest.layout.block) oldest.layout = line.layout;
        // Moving the head by one makes the reused slot the last. With three slots and the head at
        // 0, the order becomes 1, 2, 0 and the count stays 3.
        head_ = slot(1);
        return;
    }
    pushBounded(line, limit);
    if (count_ > limit) pop_front();
}

void chatFilterAddLine(ChatFilter* tab, const ChatLine& line) {
    if (!tab) return;
    tab->lines.pushKeeping(line, size_t(kChatTabMaxLines));
    // Read by chatTabLabelColour, which shows it on tabs that are not selected.
    tab->newText = true;
}

void chatFilterSelect(ChatFilter* tab) {
    if (!tab || tab == g_current) return;
    g_previous = g_current;
    // Set before the pane is told, so if the control calls paneSelect in turn, that call ends at
    // the test above.
    g_current = tab;
    bool found = false;
    // The top panes of all windows are searched before any bottom pane. A tab found in neither
    // still becomes current, just without a pane selection.
    for (ChatWindow& w : g_windows) {
        if (paneHolds(w.top, tab)) {
            w.selectedPane = 0;
            uiTabControlSelectByData(w.top, tab);
            found = true;
            break;
        }
    }
    if (!found) {
        for (ChatWindow& w : g_windows) {
            if (paneHolds(w.bottom, tab)) {
                w.selectedPane = 1;
                uiTabControlSelectByData(w.bottom, tab);
                break;
            }
        }
    }
    call<&ChatModelHooks::sendSelectedTabs>();
}

// Tries the active pane of each open window with visible panes, then the preferred tab, then any
// pane with a selection, even in a closed window. If all fail there is no current or previous tab.
void chatSelectAnyTab(ChatFilter* preferred) {
    for (ChatWindow& w : g_windows) {
        if (w.panesHidden || windowGetMode(w.windowId) != kWdwOpen) continue;
        if (ChatFilter* t = paneSelection(w.selectedPane ? w.bottom : w.top)) {
            chatFilterSelect(t);
            return;
        }
    }
    if (preferred) {
        chatFilterSelect(preferred);
        return;
    }
    for (ChatWindow& w : g_windows) {
        ChatFilter* t = paneSelection(w.top);
        if (!t) t = paneSelection(w.bottom);
        if (t) {
            chatFilterSelect(t);
            return;
        }
    }
    g_current = nullptr;
    g_previous = nullptr;
}

ChatFilter* chatCurrentTab() { return g_current; }
ChatFilter* chatPreviousTab() { return g_previous; }

// ---- Channels

ChatChannel* chatChannelCreate(const char* name, bool reserved) {
    // Without a player no channel is made, so callers must expect null.
    if (!name || !entPlayerPtr()) return nullptr;
    auto* c = new ChatChannel{};
    c->name = name;
    c->reserved = reserved;
    // Colours saved for this name win; the defaults apply when the hook is not installed or
    // reports none.
    if (!VTR_HOOK_INSTALLED(g_hooks, settingsSlotColors) || !g_hooks.settingsSlotColors(name, &c->colour, &c->colour2))
        chatChannelDefaultColors(c);
    (reserved ? g_reserved : g_joined).push_back(c);
    call<&ChatModelHooks::channelMembersRefresh>();
    return c;
}

ChatChannel* chatJoinedChannelFind(const char* name) { return findIn(g_joined, name); }
ChatChannel* chatReservedChannelFind(const char* name) { return findIn(g_reserved, name); }
const std::vector<ChatChannel*>& chatJoinedChannels() { return g_joined; }
const std::vector<ChatChannel*>& chatReservedChannels() { return g_reserved; }

// Moves the same object between the lists, so its tab links and members survive. A channel that is
// not reserved is left untouched.
void chatChannelMarkJoined(ChatChannel* channel) {
    if (!channel || !eraseOne(g_reserved, channel)) return;
    channel->reserved = false;
    g_joined.push_back(channel);
}

void chatChannelDestroy(ChatChannel* channel) {
    if (!channel) return;
    // The hooks run first, while the channel is still intact, so that the interface can let go of
    // it before it is freed.
    VTR_CALL_HOOK(g_hooks, tabOptionsRemoveChannel, channel);
    if (VTR_HOOK_INSTALLED(g_hooks, channelMembersShown) && g_hooks.channelMembersShown() == channel && VTR_HOOK_INSTALLED(g_hooks, channelMembersShow))
        g_hooks.channelMembersShow(nullptr);
    call<&ChatModelHooks::channelMembersRefresh>();
    eraseOne(g_joined, channel);
    eraseOne(g_reserved, channel);
    // A tab still showing it would keep a freed pointer.
    while (!channel->tabs.empty()) chatFilterDetachChannel(channel, channel->tabs.back());
    for (ChatChannelUser* u : channel->members) {
        // The pointer is still valid here, which lets the member list drop it before the delete.
        VTR_CALL_HOOK(g_hooks, channelMembersForgetUser, u);
        delete u;
    }
    delete channel;
}

// A null channel with a name just removes that name from the waiting tabs. With a channel, the
// tabs that wait for its name gain it.
void chatChannelAttachToTabs(ChatChannel* channel, const char* name) {
    const char* wanted = channel ? channel->name.c_str() : name;
    if (!wanted) return;
    const std::string key = wanted;  // the channel's name may not outlive a tab's edits
    bool gained = false;
    for (ChatFilter* tab : g_tabs) {
        bool pending = false;
        for (const std::string& p : tab->pendingNames) pending = pending || nocase::equal(p.c_str(), key.c_str());
        if (!pending) continue;
        // Read before removePendingName, which clears the flag when this name was the default.
        const bool hadPendingDefault = tab->hasPendingDefault;
        bool wasDefault = false;
        removePendingName(tab, key.c_str(), &wasDefault);
        if (!channel || chatFilterHasChannel(tab, channel)) continue;
        chatFilterAttachChannel(tab, channel);
        gained = true;
        // A tab waiting for A and B with B as default gets A first: A does not become the default
        // because one is still expected, and B then does. With no expected and no present default,
        // the first arrival takes the place.
        if (wasDefault || (!hadPendingDefault && tab->defaultKind == kChatDefaultNone)) {
            tab->defaultKind = kChatDefaultChannel;
            tab->defaultChannel = channel;
        }
    }
    // Sent once after all tabs are done, and not at all when none gained the channel.
    if (gained) call<&ChatModelHooks::sendSettings>();
}

// Keeps the tabs' choice of channels by name while the links go away, so that
// chatChannelAttachToTabs can restore it, default included. With destroyAll the channels
// themselves are freed as well.
void chatChannelsToPending(bool destroyAll) {
    for (ChatFilter* tab : g_tabs) {
        for (const ChatChannel* c : tab->channels) {
            const bool isDefault = tab->defaultKind == kChatDefaultChannel && tab->defaultChannel == c;
            bool pending = false;
            for (const std::string& p : tab->pendingNames) pending = pending || nocase::equal(p.c_str(), c->name.c_str());
            // A name already waiting is not added twice.
            if (!pending) tab->pendingNames.push_back(c->name);
            if (isDefault) {
                tab->hasPendingDefault = true;
                tab->pendingDefault = c->name;
            }
        }
        // The default turns into the pending default; the tab no longer has a live one.
        if (tab->defaultKind == kChatDefaultChannel) tab->defaultKind = kChatDefaultNone;
        while (!tab->channels.empty()) chatFilterDetachChannel(tab->channels.back(), tab);
    }
    if (destroyAll) {
        while (!g_joined.empty()) chatChannelDestroy(g_joined.back());
        while (!g_reserved.empty()) chatChannelDestroy(g_reserved.back());
    }
}

ChatChannelUser* chatChannelFindUser(ChatChannel* channel, const char* handle) {
    if (!channel || !handle) return nullptr;
    for (ChatChannelUser* u : channel->members)
        if (nocase::equal(u->handle.c_str(), handle)) return u;
    return nullptr;
}

ChatChannelUser* chatChannelFindUserById(ChatChannel* channel, int dbId) {
    // Zero and negative ids match nobody, even if a member record holds such a value.
    if (!channel || dbId <= 0) return nullptr;
    for (ChatChannelUser* u : channel->members)
        if (u->dbId == dbId) return u;
    return nullptr;
}

// Adds the member or updates the existing record in place, so pointers to that record stay valid.
void chatChannelUserSet(ChatChannel* channel, const char* handle, int dbId, int mode) {
    if (!channel || !handle) return;
    ChatChannelUser* u = chatChannelFindUser(channel, handle);
    if (!u) {
        u = new ChatChannelUser{};
        u->handle = handle;
        channel->members.push_back(u);
    }
    u->dbId = dbId;
    u->mode = mode;
    VTR_CALL_HOOK(g_hooks, channelMembersChanged, channel);
}

void chatChannelUserRemove(const char* handle, ChatChannel* channel) {
    ChatChannelUser* u = chatChannelFindUser(channel, handle);
    if (!u) return;
    VTR_CALL_HOOK(g_hooks, channelMembersChanged, channel);
    eraseOne(channel->members, u);
    // Runs after the member has left the list but before the delete, so the hook gets a pointer
    // that is still valid.
    VTR_CALL_HOOK(g_hooks, channelMembersForgetUser, u);
    delete u;
}

// ---- Windows

int chatWindowIndexFromId(int windowId) {
    if (windowId == kWdwChat) return 0;
    if (windowId >= kWdwChat1 && windowId <= kWdwChat4) return windowId - kWdwChat1 + 1;
    return -1;
}

int chatWindowIdFromIndex(int index) {
    if (index == 0) return kWdwChat;
    if (index >= 1 && index < kChatWindowCount) return kWdwChat1 + index - 1;
    return -1;
}

void chatWindowInit(int index) {
    ChatWindow* w = chatWindowByIndex(index);
    if (!w) return;
    // The old panes go before the struct is reset, since the reset overwrites the only pointers to
    // them kept here.
    if (w->top) uiTabControlDestroy(w->top);
    if (w->bottom) uiTabControlDestroy(w->bottom);
    *w = ChatWindow{};
    w->index = index;
    w->windowId = chatWindowIdFromIndex(index);
    for (UITabControl** pane : {&w->top, &w->bottom}) {
        *pane = uiTabControlCreate(&paneLabelColour, 1, &paneSelect, &paneChanged, nullptr, tabMenu(), 1);
        uiTabControlSetWindow(*pane, w->windowId);
    }
}

ChatWindow* chatWindowByIndex(int index) {
    return index >= 0 && index < kChatWindowCount ? &g_windows[index] : nullptr;
}

ChatWindow* chatWindowById(int windowId) { return chatWindowByIndex(chatWindowIndexFromId(windowId)); }

void chatWindowAddFilter(ChatWindow* window, ChatFilter* tab, bool bottom) {
    if (!window || !tab) return;
    UITabControl* pane = bottom ? window->bottom : window->top;
    if (!pane) return;
    // An exact, case-sensitive match, unlike the other name comparisons here. Label colour 0 is
    // passed for all other tabs.
    const bool help = tab->name == "Help" || tab->name == "DefaultHelpText";
    uiTabControlAddColoured(pane, tab->name.c_str(), tab, help ? kChatHelpTabLabel : 0);
}

void chatWindowRemoveFilter(ChatFilter* tab, ChatWindow* window) {
    if (!tab || !window) return;
    if (paneHolds(window->top, tab)) uiTabControlRemoveByData(tab, window->top);
    if (paneHolds(window->bottom, tab)) uiTabControlRemoveByData(tab, window->bottom);
}

ChatWindow* chatWindowOfFilter(const ChatFilter* tab) {
    for (ChatWindow& w : g_windows)
        if (paneHolds(w.top, tab) || paneHolds(w.bottom, tab)) return &w;
    return nullptr;
}

bool chatFilterInAnyWindow(const ChatFilter* tab) { return chatWindowOfFilter(tab) != nullptr; }

void chatWindowClearPanes(ChatWindow* window) {
    if (!window) return;
    uiTabControlClear(window->top);
    uiTabControlClear(window->bottom);
}

void chatWindowMergePanes(int windowId) {
    ChatWindow* w = chatWindowById(windowId);
    if (!w || !w->top || !w->bottom) return;
    // Copied first, because each move takes an entry out of the list that would otherwise be
    // walked.
    std::vector<void*> moving;
    for (const UITab* t : w->bottom->tabs) moving.push_back(t->data);
    for (void* data : moving) uiTabControlMoveByData(data, w->top, w->bottom);
    // The bottom pane has been emptied, so the top one has to be the active pane.
    w->selectedPane = 0;
}

void chatWindowMoveFilter(ChatFilter* tab, bool toBottom) {
    ChatWindow* w = chatWindowOfFilter(tab);
    if (!w) return;
    UITabControl* from = toBottom ? w->top : w->bottom;
    UITabControl* to = toBottom ? w->bottom : w->top;
    // A tab already in the wanted pane is not moved, and no settings are sent.
    if (!paneHolds(from, tab)) return;
    // Read before the move, which makes the count non-zero. Only the first tab to enter an empty
    // bottom pane resets the divider to the middle; later ones keep the player's split.
    const bool bottomWasEmpty = uiTabControlCount(w->bottom) == 0;
    uiTabControlMoveByData(tab, to, from);
    if (toBottom && bottomWasEmpty) w->divider = 0.5f;
    call<&ChatModelHooks::sendSettings>();
}

void chatWindowOpen(ChatWindow* window) {
    if (!window) return;
    const int mode = windowGetMode(window->windowId);
    // A window already open or opening is left alone, so its animation does not restart.
    if (mode != kWdwOpen && mode != kWdwGrowing) windowSetMode(window->windowId, kWdwGrowing);
}

// Selection outranks new text: a selected tab with unread lines still gets the selected colour. A
// null tab is shown as quiet.
uint32_t chatTabLabelColour(const ChatFilter* tab, bool selected) {
    if (selected) return kChatTabLabelSelected;
    return tab && tab->newText ? kChatTabLabelNewText : kChatTabLabelQuiet;
}

// ---- Life cycle

void chatInit() {
    g_joined.clear();
    for (int i = 0; i < kChatWindowCount; ++i) chatWindowInit(i);
    g_current = g_previous = nullptr;
    // Comes after the windows are set up, so the hook finds their panes in place.
    call<&ChatModelHooks::createInputLine>();
}

void chatReset() {
    // First, so that the tab options let go of their tab before the tabs are destroyed.
    call<&ChatModelHooks::tabOptionsCancel>();
    call<&ChatModelHooks::clearWindowTabs>();
    for (ChatWindow& w : g_windows) chatWindowClearPanes(&w);
    // With no current tab, chatFilterDestroy does not pick and announce a replacement for each tab
    // that goes.
    g_current = g_previous = nullptr;
    while (!g_tabs.empty()) chatFilterDestroy(g_tabs.back());
    while (!g_joined.empty()) chatChannelDestroy(g_joined.back());
    call<&ChatModelHooks::flagWindowsLayout>();
    call<&ChatModelHooks::clearInputChannel>();
    chatRouteReset();
    chatSettingsReset();
}

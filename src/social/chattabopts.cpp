// The chat tab options model: entries built from the system channels and the user channels,
// apply and cancel.
#include "social/chattabopts.h"

#include <algorithm>
#include <string>

#include "core/nocase.h"
#include "social/chatcmds.h"
#include "social/chatmodel.h"
#include "social/chatsettings.h"
#include "social/chattypes.h"
#include "ui/uiwindows.h"
#include "widgets/uiedit.h"
#include "widgets/uitabcontrol.h"

namespace {

// The one edit in progress, shared by every function below. A set tab means an edit is open, and
// most calls do nothing without it. The entries are owned here and deleted in freeAll, while the
// channels they and the leave list point at belong to the chat model, so a channel that goes away
// has to pass through chatTabOptionsForgetChannel.
struct Editing {
    ChatFilter* tab = nullptr;
    UIEdit* name = nullptr;
    // Set only for a tab that has no place yet: applying puts the tab into this window, cancelling
    // destroys the tab.
    ChatWindow* target = nullptr;
    std::vector<ChatTabOptionEntry*> entries;
    ChatTabOptionEntry* defaultEntry = nullptr;
    std::vector<ChatChannel*> leave;
};
Editing g_edit;

// A user channel may always be the default, a system row only when it can be sent on.
bool mayBeDefault(const ChatTabOptionEntry* e) {
    return e->kind == kChatTabOptionUser || (e->row && e->row->sendable);
}

bool onLeaveList(const ChatChannel* c) { return std::find(g_edit.leave.begin(), g_edit.leave.end(), c) != g_edit.leave.end(); }

bool hasEntry(const ChatChannel* c) {
    return std::any_of(g_edit.entries.begin(), g_edit.entries.end(), [c](const ChatTabOptionEntry* e) { return e->channel == c; });
}

// The number of user channels as it will stand after the leaves. With 14 joined, 1 reserved and 2
// of them on the leave list it gives 13. Comparing pointers keeps another channel of the same name
// from being subtracted.
int channelCount() {
    int n = int(chatJoinedChannels().size() + chatReservedChannels().size());
    for (const ChatChannel* c : g_edit.leave)
        if (chatJoinedChannelFind(c->name.c_str()) == c || chatReservedChannelFind(c->name.c_str()) == c) --n;
    return n;
}

// Empty when there is no name box, which the name state then reports as 1.
std::string editedName() {
    std::string name;
    if (g_edit.name) uiEditGetUTF8Text(g_edit.name, &name);
    return name.substr(0, size_t(kChatSettingsTabName));
}

// defaultEntry points into the list, so it has to be cleared together with the entries.
void freeAll() {
    for (ChatTabOptionEntry* e : g_edit.entries) delete e;
    g_edit.entries.clear();
    g_edit.defaultEntry = nullptr;
    g_edit.leave.clear();
}

void leave(const ChatChannel* c) { chatChannelLeave(c->name.c_str()); }

}  // namespace

ChatFilter* chatTabOptionsEditedTab() { return g_edit.tab; }
const std::vector<ChatTabOptionEntry*>& chatTabOptionsEntries() { return g_edit.entries; }
ChatTabOptionEntry* chatTabOptionsDefault() { return g_edit.defaultEntry; }
UIEdit* chatTabOptionsNameBox() { return g_edit.name; }

void chatTabOptionsOpen(ChatWindow* target, ChatFilter* tab) {
    if (!tab) return;
    // An edit still open is applied, not dropped, before the new one starts.
    if (g_edit.tab) chatTabOptionsClose(true);
    g_edit.tab = tab;
    // The window cancels the edit on a frame where its mode is neither open nor growing, so the
    // mode has to change along with the tab.
    windowSetMode(kChatOptionsWindowId, kWdwGrowing);
    if (!g_edit.name) {
        g_edit.name = uiEditCreateSimple();
        g_edit.name->limitMode = kEditLimitChars;
        g_edit.name->limit = kChatSettingsTabName;
    }
    uiEditSetUTF8Text(g_edit.name, tab->name.c_str());
    if (target) uiEditTakeFocus(g_edit.name);
    g_edit.target = target;
    for (ChatTabOptionEntry* e : g_edit.entries) e->isDefault = false;
    g_edit.defaultEntry = nullptr;
}

// Does not look for an existing entry of the channel. The build step checks that first, and a
// channel being restored lost its entry when it went on the leave list.
void chatTabOptionsAddChannelEntry(ChatChannel* channel) {
    if (!channel || !g_edit.tab) return;
    auto* e = new ChatTabOptionEntry{};
    e->kind = kChatTabOptionUser;
    e->channel = channel;
    e->shown = chatFilterHasChannel(g_edit.tab, channel);
    g_edit.entries.push_back(e);
    if (g_edit.tab->defaultKind == kChatDefaultChannel && g_edit.tab->defaultChannel == channel) chatTabOptionsSetDefault(e);
}

// Runs each frame the window is drawn: the system rows are added once, user channels whenever some
// are lacking, and the order is renewed each time. Shown flags of existing entries are not read
// from the tab again, so the user's changes survive.
void chatTabOptionsBuildEntries() {
    ChatFilter* tab = g_edit.tab;
    if (!tab) return;
    if (g_edit.entries.empty()) {
        for (const ChatSystemChannel& row : chatSystemChannels) {
            auto* e = new ChatTabOptionEntry{};
            e->row = &row;
            // The first member stands for the whole row: with members 3 and 16 only bit 3 is
            // tested, though applying sets both.
            e->shown = row.memberCount > 0 && chatTypeMaskHas(tab->typeMask, row.members[0]);
            g_edit.entries.push_back(e);
            if (tab->defaultKind == kChatDefaultType && tab->defaultType == row.type && row.sendable)
                chatTabOptionsSetDefault(e);
        }
    }
    // Searches for lacking channels only when the count is off. With three user channels and none
    // leaving, a list of system rows alone is three short.
    if (int(g_edit.entries.size()) != kChatSystemChannelCount + channelCount()) {
        for (const auto* list : {&chatJoinedChannels(), &chatReservedChannels()})
            for (ChatChannel* c : *list)
                if (!hasEntry(c) && !onLeaveList(c)) chatTabOptionsAddChannelEntry(c);
    }
    // User channels come first, then case-blind order by channel name or, for system rows, by
    // message key rather than translated text. Ties keep their order, so rows do not jump between
    // frames.
    std::stable_sort(g_edit.entries.begin(), g_edit.entries.end(), [](const ChatTabOptionEntry* a, const ChatTabOptionEntry* b) {
        if (a->kind != b->kind) return a->kind == kChatTabOptionUser;
        const char* na = a->kind == kChatTabOptionUser ? a->channel->name.c_str() : a->row->key;
        const char* nb = b->kind == kChatTabOptionUser ? b->channel->name.c_str() : b->row->key;
        return nocase::compare(na, nb) < 0;
    });
}

// Keeps the pointer and the flags in step, so at most one entry is the default; null leaves none.
void chatTabOptionsSetDefault(ChatTabOptionEntry* entry) {
    for (ChatTabOptionEntry* e : g_edit.entries) e->isDefault = false;
    g_edit.defaultEntry = entry;
    if (entry) entry->isDefault = true;
}

// Takes the first fit in list order, so a shown user channel wins over system rows once sorted.
// Without a fit the default stays as it was.
void chatTabOptionsAutoDefault() {
    for (ChatTabOptionEntry* e : g_edit.entries) {
        if (e->shown && mayBeDefault(e)) {
            chatTabOptionsSetDefault(e);
            return;
        }
    }
}

// Null also when the first highlighted candidate already is the default, which greys the window's
// button.
ChatTabOptionEntry* chatTabOptionsFirstDefaultCandidate() {
    for (ChatTabOptionEntry* e : g_edit.entries)
        if (e->windowFlag && e->shown && mayBeDefault(e)) return e == g_edit.defaultEntry ? nullptr : e;
    return nullptr;
}

void chatTabOptionsForgetChannel(ChatChannel* channel) {
    for (size_t i = 0; i < g_edit.entries.size(); ++i) {
        ChatTabOptionEntry* e = g_edit.entries[i];
        if (e->channel != channel) continue;
        // Must come before the delete, or the default would point at a freed entry.
        if (g_edit.defaultEntry == e) chatTabOptionsSetDefault(nullptr);
        delete e;
        g_edit.entries.erase(g_edit.entries.begin() + std::ptrdiff_t(i));
        break;
    }
    std::erase(g_edit.leave, channel);
}

void chatTabOptionsSetLeave(ChatChannel* channel, bool on) {
    if (!channel || !g_edit.tab) return;
    // Erasing first keeps a channel on the list at most once.
    std::erase(g_edit.leave, channel);
    if (on) g_edit.leave.push_back(channel);
}

const std::vector<ChatChannel*>& chatTabOptionsLeaveList() { return g_edit.leave; }

// Channels on the leave list no longer count, so choosing one to leave makes room for another
// before the edit is applied.
bool chatTabOptionsCanAddChannel() { return channelCount() < kChatSettingsChannels; }

int chatTabOptionsNameState() {
    const std::string name = editedName();
    if (name.empty()) return 1;
    // Finding the edited tab itself is no clash, so an unchanged name is usable.
    const ChatFilter* other = chatFilterFindByName(name.c_str());
    return other && other != g_edit.tab ? 2 : 0;
}

void chatTabOptionsClose(bool apply) {
    ChatFilter* tab = g_edit.tab;
    if (!tab) return;
    if (apply) {
        const std::string name = editedName();
        // An empty name, or one differing only in case, keeps the old name.
        if (!name.empty() && !nocase::equal(name.c_str(), tab->name.c_str())) chatFilterRename(tab, name.c_str());
        for (const ChatChannel* c : g_edit.leave) leave(c);
        // The loop below only sets type bits and attaches channels; nothing in it takes a
        // deselected one off.
        chatFilterDetachChannels(tab, false);
        for (const ChatTabOptionEntry* e : g_edit.entries) {
            if (!e->shown) continue;
            if (e->kind == kChatTabOptionSystem) {
                for (int m = 0; m < e->row->memberCount; ++m)
                    if (e->row->members[m] >= 1 && e->row->members[m] <= 63) chatTypeMaskSet(tab->typeMask, e->row->members[m], true);
                if (e->isDefault) {
                    tab->defaultKind = kChatDefaultType;
                    tab->defaultType = e->row->type;
                }
            } else if (e->channel) {
                chatFilterAttachChannel(tab, e->channel);
                // A reserved channel is joined for real only now, when the edit is applied.
                if (e->channel->reserved) chatChannelJoinChecked(tab, e->channel->name.c_str(), "join", nullptr);
                if (e->isDefault) {
                    tab->defaultKind = kChatDefaultChannel;
                    tab->defaultChannel = e->channel;
                }
            }
        }
        if (g_edit.target) {
            ChatWindow* w = g_edit.target;
            // The new tab goes to the pane selected in that window; 1 is the bottom one.
            chatWindowAddFilter(w, tab, w->selectedPane == 1);
        }
        g_edit.tab = nullptr;  // the settings see no tab under edit
        chatSettingsSendToServer();
    } else {
        // Cancelling gives up the reserved channels, while those on the leave list stay joined
        // because the list is merely dropped.
        for (const ChatChannel* c : chatReservedChannels()) leave(c);
        g_edit.leave.clear();
        g_edit.tab = nullptr;
        // A tab that already had its place needs no undoing, since the changes lived in the
        // entries.
        if (g_edit.target) {
            chatFilterDetachChannels(tab, true);
            chatFilterDestroy(tab);
        }
    }
    if (g_edit.name) {
        uiEditReturnFocus(g_edit.name);
        uiEditDestroy(g_edit.name);
        g_edit.name = nullptr;
    }
    // Has to precede the reset, which would drop the entry pointers without deleting them.
    freeAll();
    g_edit = Editing{};
    windowSetMode(kChatOptionsWindowId, kWdwShrinking);
}

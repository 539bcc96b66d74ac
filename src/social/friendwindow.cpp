/*
 * Keeps the tab list, the current tab and the selected rows in file-level state, and turns the
 * player's friend and pact records into sorted, coloured rows. Changes to the channels or the pact
 * only raise a flag; the next friendWindowUpdateTabs rebuilds the list, finds the current tab
 * again by its caption and refills the tab control. Selections are held as database ids, so the
 * rows can be built anew at each call without losing them. Picking a row passes that player to the
 * target hooks, and friendFollowTarget brings the selection back in line with the target.
 */
#include "social/friendwindow.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "protocol/chatclient.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/gfriends.h"
#include "social/league.h"
#include "social/socialhooks.h"
#include "ui/uiwindows.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr uint32_t kRowSelected = 0xffffffffu;
constexpr uint32_t kRowOnline = 0x63e1fcffu;
constexpr uint32_t kRowOffline = 0x787878ffu;

std::vector<FriendTab> g_tabs;
int g_current = 0;
std::string g_currentName;
bool g_rebuild = true;
UITabControl* g_control = nullptr;  // the tabs as others see and pick them; data: position + 1
int g_selectedFriend = 0;
int g_selectedMember = 0;

bool chatLoggedIn() {
    const ChatClientState* chat = chatClientState();
    return chat && chat->connected;
}

bool inPact(const Entity* e) { return e && e->levelingPactId; }

// The pact tab has its own selection and the other kinds share the friends' one. The reference
// lets callers assign through it.
int& selectionFor(int kind) { return kind == kFriendTabPact ? g_selectedMember : g_selectedFriend; }

int currentKind() { return g_current >= 0 && size_t(g_current) < g_tabs.size() ? g_tabs[size_t(g_current)].kind : 0; }

void sortRows(std::vector<FriendRow>* rows, int selected) {
    std::sort(rows->begin(), rows->end(),
              [](const FriendRow& a, const FriendRow& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    // Colouring follows the sort and overrides the online or offline colour. A selection of 0
    // means none, so a row with id 0 isn't highlighted by it.
    for (FriendRow& r : *rows)
        if (selected && r.dbId == selected) r.colour = kRowSelected;
}

// The offset keeps the first tab from travelling as a null pointer: tab 0 is stored as 1, tab 2 as
// 3, and pickByData subtracts the 1 again.
void* tabData(size_t i) { return reinterpret_cast<void*>(intptr_t(i) + 1); }

void pickByData(void* data) { friendWindowPickTab(int(reinterpret_cast<intptr_t>(data)) - 1); }

void syncControl() {
    // During a rebuild the control still holds the old tabs, so the index may lie beyond them;
    // rebuildControl calls this again once the new tabs are in.
    if (g_control && g_current >= 0 && g_current < uiTabControlCount(g_control)) g_control->current = g_current;
}

void rebuildControl() {
    if (!g_control) g_control = uiTabControlCreate(nullptr, 0, &pickByData, nullptr, nullptr, nullptr, 0);
    uiTabControlClear(g_control);
    for (size_t i = 0; i < g_tabs.size(); ++i) uiTabControlAdd(g_control, g_tabs[i].caption.c_str(), tabData(i));
    syncControl();
}

}  // namespace


void friendWindowUpdateTabs() {
    if (!g_rebuild) return;
    const Entity* player = entOwnPlayer();
    g_tabs.clear();
    g_tabs.push_back({kFriendTabLocal, localizedPrintf("FriendTab")});
    if (chatLoggedIn()) {
        g_tabs.push_back({kFriendTabGlobal, localizedPrintf("GlobalFriendTab")});
        g_tabs.push_back({kFriendTabIgnore, localizedPrintf("GlobalIgnoreTab")});
    }
    if (inPact(player)) g_tabs.push_back({kFriendTabPact, localizedPrintf("LevelingpactTab")});
    // Channels with an empty name get no tab. The length is bounded by the array, so a name that
    // fills it needs no terminator.
    for (const ChatChannelSettings& c : chatSettings().channels)
        if (c.name[0]) g_tabs.push_back({kFriendTabChannel, std::string(c.name, strnlen(c.name, sizeof c.name))});
    g_rebuild = false;
    // The index is brought into range before the search by name. With a channel current at 3 and
    // the chat login gone, two tabs remain: the index drops to 0, then the caption is found at 1.
    // If the name is gone, it stays remembered for a later rebuild.
    if (size_t(g_current) >= g_tabs.size()) g_current = 0;
    // friendWindowShowTab assigns to g_currentName, so it gets a copy and not a pointer into that
    // same string.
    const std::string name = g_currentName;
    friendWindowShowTab(name.c_str());
    rebuildControl();
}

UITabControl* friendWindowTabControl() {
    friendWindowUpdateTabs();
    if (!g_control) rebuildControl();
    return g_control;
}

const std::vector<FriendTab>& friendWindowTabs() { return g_tabs; }
int friendWindowCurrentTab() { return g_current; }

void friendWindowPickTab(int index) {
    if (index < 0 || size_t(index) >= g_tabs.size()) return;
    // Going to another tab that isn't the global friends one folds the widened list first, which
    // also restores the window's width.
    if (index != g_current && g_tabs[size_t(index)].kind != kFriendTabGlobal) friendWindowCollapseGlobal();
    g_current = index;
    g_currentName = g_tabs[size_t(index)].caption;
    syncControl();
}

bool friendWindowLocalOnly() { return !chatLoggedIn() && !inPact(entOwnPlayer()); }

void friendWindowShowTab(const char* name) {
    g_currentName = name ? name : "";
    // The search runs from the end, so of two equal captions the later tab wins. The current tab
    // is skipped, and without another match the window's mode is left alone.
    for (size_t i = g_tabs.size(); i-- > 0;) {
        if (int(i) == g_current || g_tabs[i].caption != g_currentName) continue;
        g_current = int(i);
        syncControl();
        windowSetMode(kWindowFriendsId, kWdwGrowing);
        return;
    }
}

void friendWindowOpenChannels() {
    windowSetMode(kWindowFriendsId, kWdwGrowing);
    if (g_tabs.size() > 3 && g_current < 3) friendWindowPickTab(3);
}

// The lists are built from the records each frame and keep their selection by id.
void friendWindowRefresh() { gfriendListRefresh(); }

void pactWindowRefresh() { g_rebuild = true; }

void friendListsFree() {
    gfriendListsFree();
    friendWindowRefresh();
}

void friendWindowTabsChanged() { g_rebuild = true; }

std::vector<FriendRow> friendLocalRows(const Entity* player) {
    std::vector<FriendRow> rows;
    if (!player || !player->friends) return rows;
    for (const FriendEntry& f : player->friends->list.entries) {
        FriendRow r{f.dbId, std::string(f.name, strnlen(f.name, sizeof f.name)), {}, f.online != 0,
                    f.online ? kRowOnline : kRowOffline};
        r.status = f.online ? localizedPrintf(f.mapName) : localizedPrintf("FriendOffline", r.name.c_str());
        rows.push_back(std::move(r));
    }
    sortRows(&rows, g_selectedFriend);
    return rows;
}

std::vector<FriendRow> friendPactRows(const Entity* player) {
    std::vector<FriendRow> rows;
    const LevelingPact* pact = player ? player->levelingPact : nullptr;
    if (!pact) return rows;
    // The count comes from the record, so it is held between 0 and the array size before it
    // indexes the member ids and names.
    const int n = std::clamp(pact->header.memberCount, 0, kGroupHeaderMembers);
    for (int i = 0; i < n; ++i) {
        const char* name = pact->header.memberNames[i];
        rows.push_back({pact->header.memberIds[i], std::string(name, strnlen(name, kGroupHeaderNameSize)), {}, true,
                        kRowOnline});
    }
    sortRows(&rows, g_selectedMember);
    return rows;
}

int friendSelectedId() { return selectionFor(currentKind()); }

void friendSelectRow(const FriendRow& row) {
    // The row is remembered even when no hook is installed or the entity can't be targeted.
    selectionFor(currentKind()) = row.dbId;
    Entity* e = entFromDbId(row.dbId);
    if (!e) {
        if (const auto set = VTR_HOOK_MEMBER(socialTargetHooks(), setById)) set(row.name.c_str(), row.dbId);
        return;
    }
    if (const auto set = VTR_HOOK_MEMBER(socialTargetHooks(), setEntity); set && socialTargetableFriend(e)) set(e);
}

void friendFollowTarget(const std::vector<FriendRow>& rows) {
    const int target = socialTargetView().id;
    int& selected = selectionFor(currentKind());
    // Cleared first, so a target that has no row among these leaves nothing selected.
    selected = 0;
    for (const FriendRow& r : rows)
        if (target && r.dbId == target) selected = target;
}

bool friendRemoveSelected(const Entity* player) {
    // The name is read from the current records by id, so a selected friend who has left the list
    // sends no command and gives false.
    for (const FriendRow& r : friendLocalRows(player)) {
        if (!g_selectedFriend || r.dbId != g_selectedFriend) continue;
        cmdParseDefault(("unfriend " + chatQuotedArg(r.name.c_str())).c_str());
        return true;
    }
    return false;
}

bool friendPactLeave(const Entity* player) {
    if (!inPact(player)) return false;
    levelingPactLeaveConfirm();
    return true;
}

void friendWindowReset() {
    g_tabs.clear();
    g_current = 0;
    g_currentName.clear();
    // With the flag raised, the next update fills the tabs again and creates a new control.
    g_rebuild = true;
    g_selectedFriend = g_selectedMember = 0;
    uiTabControlDestroy(g_control);
    g_control = nullptr;
}

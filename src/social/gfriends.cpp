// Global friends and the global ignore list, and the friends window's two global tabs.
#include "social/gfriends.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "protocol/chatclient.h"
#include "social/chatinput.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "social/friendmenu.h"
#include "social/socialhooks.h"
#include "system/textutil.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"

namespace {

constexpr int kPoolChunk = 16;
// These lengths are unscaled; the drawing code multiplies them by the window's scale where it uses
// them.
constexpr float kMargin = 3, kButtonRoom = 34, kButtonHeight = 24, kButtonMaxWidth = 55, kButtonGap = 5;
constexpr float kButtonCentreAboveBottom = 20, kColumnMax = 270;
constexpr uint32_t kWhite = 0xffffffffu, kGrey = 0x787878ffu, kLightBlue = 0x63e1fcffu;
constexpr uint32_t kGreen = 0x96e164ffu, kDarkGreen = 0x78aa4bffu, kRed = 0xff0000ffu;

MemoryPool* g_pool = nullptr;
// The vector owns the records, which live in the pool, while the friend list view holds plain
// pointers to the same records. A record therefore has to leave both before its memory is
// returned.
std::vector<GlobalFriend*> g_friends;
std::vector<std::unique_ptr<GlobalIgnore>> g_ignores;

// One list tab: its view (made on first draw), the rebuild flag and the handle to select again.
struct ListTab {
    UIListView* view = nullptr;
    bool rebuild = true;
    // The handle stands in for the selected row between a refresh and the next rebuild, because
    // the record itself may be freed in that time.
    std::string remembered;
    int scroll = 0;
};
ListTab g_friendTab, g_ignoreTab;
std::unique_ptr<ListViewHeader> g_spareHeader;  // the header set not shown
bool g_expanded = false;
float g_widthBefore = 0;
// Index 0 is the menu for offline friends, index 1 the one for the others.
ContextMenu* g_rowMenus[2] = {};
ContextMenu* g_ignoreMenu = nullptr;
std::string g_removing;  // the text the removal dialog asks about
bool g_removingHandle = false;

// The pool is made on the first allocation and reused from then on.
MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("GlobalFriend", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(GlobalFriend), kPoolChunk);
    }
    return g_pool;
}

std::string cut(const char* text) { return chatCutText(text, kGlobalFriendTextMax); }

void runLine(const std::string& line) { cmdParseDefault(line.c_str()); }
void runWith(const char* verb, const std::string& arg) { runLine(std::string(verb) + " " + chatQuotedArg(arg.c_str())); }

bool sameText(const std::string& a, const char* b) { return nocase::equal(a.c_str(), b ? b : ""); }

// ---- The columns: one table for both header sets; the compact one takes the "always" rows.

int byHandle(const GlobalFriend* a, const GlobalFriend* b) { return nocase::compare(a->handle.c_str(), b->handle.c_str()); }
// A comparison that ends in 0 is decided by the handle, so two friends of the same level, say,
// still come out in handle order.
int tie(int r, const void* a, const void* b) {
    return r ? r : byHandle(static_cast<const GlobalFriend*>(a), static_cast<const GlobalFriend*>(b));
}
const GlobalFriend* F(const void* p) { return static_cast<const GlobalFriend*>(p); }
int cmpText(const std::string& a, const std::string& b) { return nocase::compare(a.c_str(), b.c_str()); }

int compareHandle(const void* a, const void* b) { return byHandle(F(a), F(b)); }
int compareStatus(const void* a, const void* b) {
    // The operands are reversed, so larger status values sort first; equal ones go by character
    // name and then by handle.
    const int r = F(b)->status - F(a)->status;
    return tie(r ? r : cmpText(F(a)->name, F(b)->name), a, b);
}
int compareShard(const void* a, const void* b) { return tie(cmpText(F(a)->shard, F(b)->shard), a, b); }
int compareMap(const void* a, const void* b) { return tie(cmpText(F(a)->map, F(b)->map), a, b); }
int compareLevel(const void* a, const void* b) { return tie(F(a)->level - F(b)->level, a, b); }
int compareArchetype(const void* a, const void* b) { return tie(cmpText(F(a)->archetype, F(b)->archetype), a, b); }
int compareOrigin(const void* a, const void* b) { return tie(cmpText(F(a)->origin, F(b)->origin), a, b); }
int compareTeam(const void* a, const void* b) { return tie(F(a)->teamSize - F(b)->teamSize, a, b); }

struct Column {
    const char* name;
    const char* caption;
    bool always;
    float width;
    ListViewCompare compare;
};
// The names are also the keys that gfriendCellText tests. A column added here without a branch
// there is drawn with blank cells.
constexpr Column kColumns[] = {
    {"Handle", "friendHandle", true, 110, &compareHandle},
    {"Status", "friendStatus", true, 100, &compareStatus},
    {"Shard", "friendShard", false, 65, &compareShard},
    {"Map", "friendMap", false, 130, &compareMap},
    {"Level", "friendLevel", false, 18, &compareLevel},
    {"Archetype", "friendArchetype", false, 60, &compareArchetype},
    {"Origin", "friendOrigin", false, 65, &compareOrigin},
    {"TeamSize", "friendTeamSize", false, 18, &compareTeam},
};

std::unique_ptr<ListViewHeader> makeHeader(bool full) {
    auto h = std::make_unique<ListViewHeader>();
    for (const Column& c : kColumns)
        if (full || c.always) listViewAddColumn(h.get(), c.name, c.caption, c.width, kColumnMax, 1);
    return h;
}

// ---- Rows

bool fits(const std::string& text, float width, float scale) {
    return float(textWidthNoTranslate(text.c_str(), &defaultFont, scale, scale)) <= width;
}

void printCell(const std::string& text, float x, float y, float z, float width, float scale, uint32_t colour) {
    // Text wider than its cell is drawn in the small font instead. It isn't cut, so a very long
    // text can still run past the column.
    fontSet(fits(text, width, scale) ? &defaultFont : &smallFont);
    fontColor(colour, colour);
    printTextRaw(x, y, z, scale, scale, 0, text.c_str());
}

UIBox drawFriendRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const auto* f = static_cast<const GlobalFriend*>(item);
    const float s = list->scale;
    const uint32_t colour = gfriendRowColour(f, item == list->selected);
    // Walking the view's own header makes one function serve both the compact and the full set:
    // whichever header is installed decides the cells.
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    while (listViewHeaderIterNext(&it, s))
        printCell(gfriendCellText(f, it.column->name.c_str()), x + it.x * s, y + 18 * s, z + 1, it.columnWidth * s, s,
                  colour);
    return UIBox{x, y, float(list->header->width), float(list->rowHeight) * s};
}

UIBox drawIgnoreRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const auto* g = static_cast<const GlobalIgnore*>(item);
    const float s = list->scale;
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    while (listViewHeaderIterNext(&it, s))
        printCell(g->handle, x + it.x * s, y + 18 * s, z + 1, it.columnWidth * s, s,
                  item == list->selected ? kWhite : kLightBlue);
    return UIBox{x, y, float(list->header->width), float(list->rowHeight) * s};
}

int compareIgnore(const void* a, const void* b) {
    return nocase::compare(static_cast<const GlobalIgnore*>(a)->handle.c_str(),
                           static_cast<const GlobalIgnore*>(b)->handle.c_str());
}

UIListView* friendView() {
    // The view is made on first use and again after gfriendListsFree, so callers come through here
    // and don't keep the pointer.
    if (g_friendTab.view) return g_friendTab.view;
    UIListView* v = listViewCreate();
    v->header = makeHeader(false);
    // The compare table runs by column index: the compact columns come first in the full set.
    for (const Column& c : kColumns) v->compare.push_back(c.compare);
    v->header->sortColumn = 0;
    // Both headers exist from the start, so widening the list is only a swap and each set keeps
    // its own sort column.
    g_spareHeader = makeHeader(true);
    g_spareHeader->sortColumn = 0;
    v->rowCallback = &drawFriendRow;
    listViewSetSelectable(v, 1);
    listViewSetHoverable(v, 1);
    // The flag has to name the header installed in the view, and a new view starts with the
    // compact one.
    g_expanded = false;
    g_friendTab.view = v;
    g_friendTab.rebuild = true;
    return v;
}

UIListView* ignoreView() {
    if (g_ignoreTab.view) return g_ignoreTab.view;
    UIListView* v = listViewCreate();
    // The header that listViewCreate supplies gets its single column here; there is no second set
    // for ignores.
    listViewAddColumn(v->header.get(), "Handle", "globalIgnoreHandle", kListColumnMinWidth, kColumnMax, 0);
    listViewSetColumnSort("Handle", v, &compareIgnore);
    v->rowCallback = &drawIgnoreRow;
    listViewSetSelectable(v, 1);
    listViewSetHoverable(v, 1);
    g_ignoreTab.view = v;
    g_ignoreTab.rebuild = true;
    return v;
}

// ---- Targets

void targetFriend(const GlobalFriend* f) {
    const SocialTargetHooks& t = socialTargetHooks();
    // Friends who aren't playing have id 0, because gfriendReceiveStatus resets it, so only the
    // handle can name them.
    if (!f->dbId) {
        VTR_CALL_HOOK(t, setByHandle, f->handle.c_str(), 0);
        return;
    }
    Entity* e = entFromDbId(f->dbId);
    // An entity that can't be targeted takes the same way as a friend outside the zone: by name
    // and id.
    if (e && socialTargetableFriend(e)) {
        VTR_CALL_HOOK(t, setEntity, e);
    } else if (VTR_HOOK_INSTALLED(t, setById)) {
        t.setById(f->name.c_str(), f->dbId);
    }
    // The handle is handed over last, after either way of setting the target, so that it goes with
    // the new target.
    VTR_CALL_HOOK(t, setHandle, f->handle.c_str());
}

void targetIgnore(const GlobalIgnore* g) {
    const SocialTargetHooks& t = socialTargetHooks();
    // Only positive ids are looked up; an entry without one is targeted by its handle.
    Entity* e = g->id > 0 ? entFromDbId(g->id) : nullptr;
    if (!e) {
        VTR_CALL_HOOK(t, setByHandle, g->handle.c_str(), g->id);
        return;
    }
    if (socialTargetableFriend(e) && VTR_HOOK_INSTALLED(t, setEntity)) t.setEntity(e);
    VTR_CALL_HOOK(t, setHandle, g->handle.c_str());
}

// Searches the view's items and not g_friends, so a result is known to be a row and can be
// assigned as the selection. The first match in row order wins, and null means no row.
GlobalFriend* rowWhere(bool (*match)(const GlobalFriend*, const void*), const void* arg) {
    if (!g_friendTab.view) return nullptr;
    for (void* item : g_friendTab.view->items)
        if (match(static_cast<GlobalFriend*>(item), arg)) return static_cast<GlobalFriend*>(item);
    return nullptr;
}

// The selection follows the target: a player of this server by name, an entity by database id,
// else a handle on the list.
void followTarget(UIListView* v) {
    SocialTarget raw;
    VTR_CALL_HOOK(socialTargetHooks(), get, &raw);
    // An entity is enough by itself; without one, both an id and a non-empty name are needed
    // before the target counts as a named player.
    const bool byName = raw.entity || (raw.givenId && raw.givenName && *raw.givenName);
    if (byName) {
        const char* name = raw.entity ? raw.entity->name : raw.givenName;
        const GlobalFriend* found = rowWhere(
            [](const GlobalFriend* f, const void* n) { return f->sameShard && sameText(f->name, static_cast<const char*>(n)); },
            name);
        if (found) {
            // With an entity the row is chosen by database id, and the selection becomes null if
            // no row has that id. A match by name alone leaves the selection as it is.
            if (raw.entity) {
                const int id = raw.entity->dbId;
                v->selected = rowWhere([](const GlobalFriend* f, const void* i) { return f->sameShard && f->dbId == *static_cast<const int*>(i); },
                                       &id);
            }
            return;
        }
        // An entity that isn't on the list clears the selection at once; a target known by name
        // only goes on to the handle test.
        if (raw.entity) {
            v->selected = nullptr;
            return;
        }
    }
    // A listed handle keeps the present selection and doesn't move it to another row.
    if (!(raw.handle && *raw.handle && gfriendFindByHandle(raw.handle))) v->selected = nullptr;
}

void followIgnoreTarget(UIListView* v) {
    SocialTarget raw;
    VTR_CALL_HOOK(socialTargetHooks(), get, &raw);
    // Either the id or the handle puts the target on the list. The index may be 0, so hits are
    // tested with >= 0.
    const bool onList = (raw.givenId > 0 && gignoreFindById(raw.givenId) >= 0) ||
                        (raw.handle && *raw.handle && gignoreFind(raw.handle) >= 0);
    if (!onList) {
        v->selected = nullptr;
        return;
    }
    // Without an entity the selected row stays, since the target is known to be on the list.
    if (!raw.entity) return;
    v->selected = nullptr;
    for (void* item : v->items) {
        const auto* g = static_cast<const GlobalIgnore*>(item);
        // The test for a nonzero id keeps an entry without an id from matching an entity whose id
        // is also 0.
        if ((g->id && g->id == raw.entity->dbId) || (raw.handle && sameText(g->handle, raw.handle))) {
            v->selected = item;
            return;
        }
    }
}

// ---- Shared tab drawing: the list with its scroll bar.

void drawList(ListTab& tab, float x, float y, float z, float width, float height, float scale, uint32_t colour) {
    UIListView* v = tab.view;
    const float lx = x + kMargin * scale, ly = y + kMargin * scale;
    // The height loses both margins and the strip for the buttons. At scale 1 a tab of 300 by 200
    // leaves a list of 294 by 160.
    const float lw = width - 2 * kMargin * scale, lh = height - 2 * kMargin * scale - kButtonRoom * scale;
    listViewSetScale(v, scale);
    listViewSetColour(v, colour);
    // A very small window can make these sizes negative, and converting a negative float to an
    // unsigned integer is undefined, so they stop at 0.
    listViewSetWidth(uint32_t(std::max(0.0f, lw)), v->header.get());
    listViewSetHeight(v, uint32_t(std::max(0.0f, lh)));
    listViewDisplayScrolled(v, &tab.scroll, lx, ly, z, lw, lh, scale);
}

// Gives the centre line of the buttons: a tab at y 100 with height 200 and scale 1 puts it at 280.
float buttonY(float y, float height, float scale) { return y + height - kButtonCentreAboveBottom * scale; }

// ---- Dialogs

void confirmedRemove(void*) {
    // The text comes from g_removing because the dialog is given no callback data. The "@" makes
    // the command read it as a handle.
    runWith("gunfriend", g_removingHandle ? "@" + g_removing : g_removing);
}

void addFriendOk(void*) {
    const char* text = dialogGetEntryText();
    // An empty entry sends nothing. No "@" is added, so whether the text is a name or a handle
    // depends on what was typed.
    if (text && *text) runWith("gfriend", text);
}

void addIgnoreOk(void*) {
    const char* text = dialogGetEntryText();
    if (text && *text) runWith("gignore", text);
}

void tellFromRow(void*) { chatStartTellToSubject(true); }

void buildMenus() {
    // The three menus are built together, so the first one being there stands for all of them.
    // Both tabs and both menu getters call this, and only the first call builds.
    if (g_rowMenus[0]) return;
    // The two row menus have the same actions and differ in the caption of the second: an offline
    // friend is sent a message, the others are chatted with.
    for (int i = 0; i < 2; ++i) {
        g_rowMenus[i] = contextMenu_Create(nullptr);
        contextMenu_addCode(g_rowMenus[i], &gfriendMenuCanRemove, nullptr, &gfriendMenuRemove, nullptr,
                            "CMRemoveGlobalFriendString", nullptr);
        contextMenu_addCode(g_rowMenus[i], &contextMenu_alwaysAvailable, nullptr, &tellFromRow, nullptr,
                            i == 0 ? "CMSendOfflineMessageString" : "CMChatString", nullptr);
    }
    g_ignoreMenu = contextMenu_Create(nullptr);
    contextMenu_addCode(g_ignoreMenu, &gignoreMenuCanRemove, nullptr, &gignoreMenuRemove, nullptr,
                        "CMRemoveGlobalIgnoreString", nullptr);
}

void rebuildFriendRows(UIListView* v) {
    listViewClear(v);
    for (GlobalFriend* f : g_friends) {
        listViewAddItem(v, f);
        // The selection is found again by handle, since the record may have been freed and
        // allocated anew since it was remembered.
        if (!g_friendTab.remembered.empty() && sameText(f->handle, g_friendTab.remembered.c_str())) v->selected = f;
    }
    // Used once and dropped, or a later rebuild would bring back a selection the player has since
    // left.
    g_friendTab.remembered.clear();
    // Rows went in by list order, so the sort waits until they are all there.
    listViewResort(v);
    g_friendTab.rebuild = false;
}

void rebuildIgnoreRows(UIListView* v) {
    listViewClear(v);
    for (const std::unique_ptr<GlobalIgnore>& g : g_ignores) {
        listViewAddItem(v, g.get());
        if (!g_ignoreTab.remembered.empty() && sameText(g->handle, g_ignoreTab.remembered.c_str())) v->selected = g.get();
    }
    g_ignoreTab.remembered.clear();
    listViewResort(v);
    g_ignoreTab.rebuild = false;
}

void swapHeaders(bool full) {
    // Fetched before the comparison, because making the view resets g_expanded to false.
    UIListView* v = friendView();
    if (g_expanded == full) return;
    std::swap(v->header, g_spareHeader);
    // A sort column beyond the installed header's columns falls back to the handle: the compact
    // set has two, so an index of 5 becomes 0.
    if (v->header->sortColumn >= int(v->header->columns.size())) v->header->sortColumn = 0;
    g_expanded = full;
    listViewResort(v);
}

}  // namespace

// ---- The lists

int gfriendCount() { return int(g_friends.size()); }
GlobalFriend* gfriendAt(int i) { return i >= 0 && i < gfriendCount() ? g_friends[size_t(i)] : nullptr; }

GlobalFriend* gfriendFindByHandle(const char* handle) {
    if (!handle) return nullptr;
    // Searched from the newest record, so of two with the same handle the later one is found. The
    // comparison ignores case.
    for (auto it = g_friends.rbegin(); it != g_friends.rend(); ++it)
        if (sameText((*it)->handle, handle)) return *it;
    return nullptr;
}

GlobalFriend* gfriendFindOnShard(const char* name) {
    const ChatClientState* s = chatClientState();
    if (!name || !s) return nullptr;
    for (GlobalFriend* f : g_friends)
        if (sameText(f->name, name) && sameText(f->shard, s->shard.c_str())) return f;
    return nullptr;
}

GlobalFriend* gfriend_Alloc(const char* handle, int number) {
    // The record is constructed in pool memory, so it has to go through gfriendRemove and not
    // delete. There is no check for an existing handle; gfriendReceiveStatus searches before it
    // calls this.
    auto* f = new (mpAlloc(pool())) GlobalFriend{};
    f->handle = cut(handle);
    f->number = number;
    g_friends.push_back(f);
    return f;
}

void gfriendRemove(GlobalFriend* record) {
    auto it = std::find(g_friends.begin(), g_friends.end(), record);
    // An unknown pointer is only compared and not followed, so a record that is already gone does
    // no harm here.
    if (it == g_friends.end()) return;
    g_friends.erase(it);
    // The view lets go of its row before the record is destroyed, or it would be left with a
    // pointer into freed memory.
    if (g_friendTab.view) listViewRemoveItem(g_friendTab.view, record);
    record->~GlobalFriend();
    mpFree(pool(), record);
}

void gfriendRemoveAll() {
    while (!g_friends.empty()) gfriendRemove(g_friends.front());
}

void gfriendRemoveConfirm(const char* text, bool isHandle) {
    // The text is kept as given for the command, while the escaped copy is for display only. There
    // is one pending removal: a second call replaces the text and kind of the first.
    g_removing = text ? text : "";
    g_removingHandle = isHandle;
    const std::string shown = strEscapeMarkup(g_removing);
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyRemoveFriend", shown.c_str()), nullptr,
              &confirmedRemove, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

int gignoreCount() { return int(g_ignores.size()); }
const GlobalIgnore* gignoreAt(int i) { return i >= 0 && i < gignoreCount() ? g_ignores[size_t(i)].get() : nullptr; }

// Returns an index, with -1 for a null or unknown handle. The index holds only until the list next
// changes.
int gignoreFind(const char* handle) {
    if (!handle) return -1;
    for (int i = gignoreCount() - 1; i >= 0; --i)
        if (sameText(g_ignores[size_t(i)]->handle, handle)) return i;
    return -1;
}

int gignoreFindById(int id) {
    // Entries may be stored without a usable id, so a search for 0 or less gives -1 and doesn't
    // match one of those.
    if (id <= 0) return -1;
    for (int i = gignoreCount() - 1; i >= 0; --i)
        if (g_ignores[size_t(i)]->id == id) return i;
    return -1;
}

void gignoreAdd(const char* handle, int id) {
    const int i = gignoreFind(handle);
    if (i >= 0) {
        // A handle already listed only takes the new id. The row shows nothing but the handle, so
        // no rebuild is needed.
        g_ignores[size_t(i)]->id = id;
        return;
    }
    auto g = std::make_unique<GlobalIgnore>();
    g->handle = cut(handle);
    g->id = id;
    g_ignores.push_back(std::move(g));
    ignoreWindowRefresh();
}

namespace {
void removeIgnoreAt(int i) {
    // Erasing the entry frees the record, so its row is removed first. The caller must pass a
    // valid index.
    if (g_ignoreTab.view) listViewRemoveItem(g_ignoreTab.view, g_ignores[size_t(i)].get());
    g_ignores.erase(g_ignores.begin() + i);
}
}  // namespace

void gignoreRemove(const char* handle) {
    const int i = gignoreFind(handle);
    if (i < 0) return;
    // Has to come before the removal: it copies the handle out of the selected record, which may
    // be the very one about to be freed, and clears the view's pointer to it.
    ignoreWindowRefresh();
    removeIgnoreAt(i);
}

void gignoreRemoveAll() {
    ignoreWindowRefresh();
    while (!g_ignores.empty()) removeIgnoreAt(0);
}

void ignoreWindowRefresh() {
    if (UIListView* v = g_ignoreTab.view) {
        // A second refresh before the rebuild finds nothing selected and leaves the remembered
        // handle from the first one in place.
        if (v->selected) g_ignoreTab.remembered = static_cast<const GlobalIgnore*>(v->selected)->handle;
        v->selected = nullptr;
    }
    g_ignoreTab.rebuild = true;
}

// ---- The chat service's messages

void gfriendReceiveStatus(const char* handle, const char* number, const char* status, const char* shard) {
    GlobalFriend* f = gfriendFindByHandle(handle);
    // A null or non-numeric text gives 0.
    const int n = int(std::strtol(number ? number : "", nullptr, 10));
    if (f) {
        // A known friend keeps the record, and with it pointers to it, but loses the old details;
        // otherwise someone who went offline would still show the last map and level.
        f->name.clear();
        f->shard.clear();
        f->map.clear();
        f->archetype.clear();
        f->origin.clear();
        f->level = f->teamSize = f->dbId = f->sameShard = 0;
        f->number = n;
    } else {
        f = gfriend_Alloc(handle, n);
    }
    const std::string text = status ? status : "";
    // The status text has three forms: empty for offline, the word "Online" for logged in without
    // a character, and anything else for the escaped details of the character being played.
    if (text.empty()) {
        f->status = kGlobalOffline;
    } else if (text == "Online") {
        f->status = kGlobalOnline;
    } else {
        f->status = kGlobalPlaying;
        const ChatClientState* s = chatClientState();
        f->shard = cut(shard);
        f->sameShard = s && sameText(f->shard, s->shard.c_str()) ? 1 : 0;
        // Room for the escaped text and its terminator; this relies on unescaping not making the
        // text longer.
        std::vector<char> decoded(text.size() + 1);
        unescapeString(decoded.data(), text.c_str(), nullptr);
        // The words are split in place, so this string has to live until the last field has been
        // read from w.
        std::string words = chatCutText(decoded.data(), kGlobalStatusTextMax);
        char* w[kChatFriendWords] = {};
        const int count = tokenizeLine(words.data(), w, kChatFriendWords, nullptr);
        // Words that aren't there read as empty and as the number 0. The details Fox 42 Harbor
        // give the name Fox, the id 42 and the map Harbor, with archetype and origin empty and
        // team size and level 0.
        auto word = [&](int i) -> const char* { return i < count && w[i] ? w[i] : ""; };
        auto num = [&](int i) { return int(std::strtol(word(i), nullptr, 10)); };
        f->name = cut(word(0));
        f->dbId = num(1);
        f->map = cut(word(2));
        f->archetype = cut(word(3));
        f->origin = cut(word(4));
        f->teamSize = num(5);
        f->level = num(6);
    }
    // Even a change to an existing friend needs the rebuild, since the sorted columns may now
    // order the rows differently.
    gfriendListRefresh();
}

bool gfriendReceiveRemove(const char* handle) {
    GlobalFriend* f = gfriendFindByHandle(handle);
    if (!f) return false;
    // Refreshed while the record still exists, because the handle of the selected row is read from
    // it.
    gfriendListRefresh();
    gfriendRemove(f);
    return true;
}

void gfriendReceiveRename(const char* from, const char* to) {
    // Both lists are renamed before the refreshes below, so a selected row is remembered under its
    // new handle and found again.
    if (GlobalFriend* f = gfriendFindByHandle(from)) f->handle = cut(to);
    const int i = gignoreFind(from);
    if (i >= 0) g_ignores[size_t(i)]->handle = cut(to);
    gfriendListRefresh();
    ignoreWindowRefresh();
}

void gfriendReceiveLogin() {
    // The selected handle is noted before the records go. If the same friend is received again
    // before the next rebuild, the row is selected again.
    gfriendListRefresh();
    gfriendRemoveAll();
    gignoreRemoveAll();
}

// ---- The tabs

void gfriendListRefresh() {
    if (UIListView* v = g_friendTab.view) {
        if (v->selected) g_friendTab.remembered = static_cast<const GlobalFriend*>(v->selected)->handle;
        v->selected = nullptr;
    }
    g_friendTab.rebuild = true;
}

bool gfriendListExpanded() { return g_expanded; }
bool gfriendListPendingRebuild() { return g_friendTab.rebuild; }

void gfriendSetExpanded(bool expanded) {
    if (expanded == g_expanded) return;
    WindowState* w = windowState(kFriendsWindowId);
    if (expanded) {
        // The width is saved before widening, and friendWindowFitGlobal then sets the wider one
        // while the list stays expanded. Collapsing puts the saved width back if there is one.
        if (w) g_widthBefore = float(w->base.width);
        swapHeaders(true);
    } else {
        swapHeaders(false);
        if (w && g_widthBefore > 0) w->base.width = int32_t(g_widthBefore);
    }
}

void friendWindowFitGlobal() {
    // The width is taken from the header only when the full set is in place, the rows are up to
    // date and the window is completely open.
    if (!g_expanded || !g_friendTab.view || g_friendTab.rebuild || windowGetMode(kFriendsWindowId) != kWdwOpen) return;
    WindowState* w = windowState(kFriendsWindowId);
    if (!w) return;
    // The stored width is unscaled: shown, it is the header's width and the margins times the scale.
    w->base.width = int32_t(listViewHeaderWidth(g_friendTab.view->header.get()) + 2 * kMargin);
}

void friendWindowCollapseGlobal() {
    if (g_expanded) gfriendSetExpanded(false);
}

void gfriendListsFree() {
    // The refreshes read the selected handles from the views, so they come before the views are
    // destroyed. The friend and ignore records themselves stay, and the next draw makes new views
    // from them.
    gfriendListRefresh();
    ignoreWindowRefresh();
    // Puts the compact header back into the view, so the two headers and g_expanded agree again.
    if (g_friendTab.view && g_expanded) std::swap(g_friendTab.view->header, g_spareHeader);
    g_expanded = false;
    listViewDestroy(g_friendTab.view);
    listViewDestroy(g_ignoreTab.view);
    g_friendTab.view = g_ignoreTab.view = nullptr;
    g_spareHeader.reset();
}

uint32_t gfriendRowColour(const GlobalFriend* f, bool selected) {
    // Selection overrides the status colours. For friends who are playing, the brighter green
    // marks those on the player's own shard.
    if (selected) return kWhite;
    switch (f->status) {
        case kGlobalOffline: return kGrey;
        case kGlobalOnline: return kLightBlue;
        default: return f->sameShard ? kGreen : kDarkGreen;
    }
}

std::string gfriendCellText(const GlobalFriend* f, const char* column) {
    const std::string c = column ? column : "";
    // These fields are translation keys, and an empty one stays blank without being looked up.
    auto translated = [](const std::string& key) -> std::string { return key.empty() ? "" : localizedPrintf(key.c_str()); };
    if (c == "Handle") return f->handle;
    if (c == "Shard") return translated(f->shard);
    if (c == "Map") return translated(f->map);
    if (c == "Archetype") return translated(f->archetype);
    if (c == "Origin") return translated(f->origin);
    if (c == "Level") return f->level > 0 ? std::to_string(f->level) : "";
    if (c == "TeamSize") {
        // A playing friend with team size 0 or 1 is shown as solo. Size 4 gives "4", and 0 for
        // someone not playing leaves the cell blank.
        if (f->teamSize == 1 || (f->teamSize == 0 && f->status == kGlobalPlaying))
            return localizedPrintf("FriendListTeamSizeSolo");
        return f->teamSize > 1 ? std::to_string(f->teamSize) : "";
    }
    if (c == "Status") {
        if (f->status == kGlobalOffline) return localizedPrintf("FriendOffline");
        if (f->status == kGlobalOnline) return localizedPrintf("FriendOnline");
        // While playing, the character's name is the status, which is why compareStatus orders
        // equal statuses by name.
        return f->name;
    }
    return "";
}

UIListView* gfriendListView() { return g_friendTab.view; }
GlobalFriend* gfriendSelected() { return g_friendTab.view ? static_cast<GlobalFriend*>(g_friendTab.view->selected) : nullptr; }
const GlobalIgnore* gignoreSelected() {
    return g_ignoreTab.view ? static_cast<const GlobalIgnore*>(g_ignoreTab.view->selected) : nullptr;
}

void gfriendSelect(GlobalFriend* f) {
    UIListView* v = friendView();
    // A pending rebuild runs first, since a friend just received has no row until then and would
    // be turned away below.
    if (g_friendTab.rebuild) rebuildFriendRows(v);
    if (listViewFindItem(v, f) < 0) return;
    v->selected = f;
    targetFriend(f);
}

void gignoreSelect(const GlobalIgnore* g) {
    UIListView* v = ignoreView();
    if (g_ignoreTab.rebuild) rebuildIgnoreRows(v);
    if (listViewFindItem(v, g) < 0) return;
    // The view stores its items as plain non-const pointers, so the const is cast off; the entry
    // isn't changed through it.
    v->selected = const_cast<GlobalIgnore*>(g);
    targetIgnore(g);
}

ContextMenu* gfriendRowMenu(int which) {
    buildMenus();
    return g_rowMenus[which ? 1 : 0];
}

ContextMenu* gignoreRowMenu() {
    buildMenus();
    return g_ignoreMenu;
}

void gfriendVisibilityClicked() {
    const ChatClientState* s = chatClientState();
    // The command follows the hidden state held by the chat client and doesn't change that state
    // here. Without a chat state it asks to hide.
    runLine(s && s->friendsHidden ? "gunhide" : "ghide");
}

void gfriendAddClicked() {
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, "InviteGlobalFriendPrompt", "InviteGlobalFriend", &addFriendOk, "CancelString",
              nullptr, 0, nullptr, nullptr, 0, 0, kGlobalEntryFieldMax, nullptr);
}

void gfriendRemoveClicked() {
    // Removing a friend asks first, and by handle, which an offline friend has too.
    if (const GlobalFriend* f = gfriendSelected()) gfriendRemoveConfirm(f->handle.c_str(), true);
}

void gignoreAddClicked() {
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, "AddGlobalIgnorePrompt", "AddGlobalIgnore", &addIgnoreOk, "CancelString",
              nullptr, 0, nullptr, nullptr, 0, 0, kGlobalEntryFieldMax, nullptr);
}

void gignoreRemoveClicked() {
    // Unlike a friend's removal, this goes out at once without a dialog.
    if (const GlobalIgnore* g = gignoreSelected()) runWith("gunignore", "@" + g->handle);
}

void globalFriendsTab(float x, float y, float z, float width, float height, float scale, uint32_t colour) {
    buildMenus();
    UIListView* v = friendView();
    // Comes before the drawing and the selection handling, so both work on the current records.
    if (g_friendTab.rebuild) rebuildFriendRows(v);
    const bool empty = g_friends.empty();
    if (empty) {
        fontSet(&defaultFont);
        fontColor(kWhite, kWhite);
        printTextEx(x + width / 2, y + (height - kButtonRoom * scale) / 2, z + 1, scale, scale,
                    kPrintCenterX | kPrintCenterY, "NoFriendsString");
    } else {
        drawList(g_friendTab, x, y, z, width, height, scale, colour);
        if (v->flags & kListRowClicked) {
            // The flag is cleared by hand so that one click targets once. This has to come before
            // followTarget, which would otherwise bring the selection back in line with the old
            // target.
            v->flags &= ~kListRowClicked;
            if (auto* f = static_cast<GlobalFriend*>(v->selected)) targetFriend(f);
        }
        followTarget(v);
        // Reads the selection again, because followTarget may have changed or cleared it.
        if (const auto* f = static_cast<const GlobalFriend*>(v->selected); f && listViewRightClickedSelected(v)) {
            const SocialTargetView t = socialTargetView();
            const SocialTargetHooks& h = socialTargetHooks();
            // An entity in the zone gets the full entity menu, a friend playing on this shard the
            // player menu, and everyone else the row menu for offline or online friends.
            if (t.entity) {
                VTR_CALL_HOOK(h, openEntityMenu, t.entity);
            } else if (f->status == kGlobalPlaying && f->sameShard) {
                VTR_CALL_HOOK(h, openPlayerMenu);
            } else {
                contextMenu_displayAtMouse(gfriendRowMenu(f->status == kGlobalOffline ? 0 : 1));
            }
        }
    }

    // Buttons: visibility, add, and remove while the list holds friends.
    const float bw = std::min(kButtonMaxWidth * scale, (width - 18 * scale) / 3);
    const int count = empty ? 2 : 3;
    // The row of buttons is centred as a whole. At scale 1 and width 300 three buttons of 55 with
    // gaps of 5 take 175, so the first centre lies 90 from the left edge and the next ones at 150
    // and 210.
    const float total = float(count) * bw + float(count - 1) * kButtonGap * scale;
    float bx = x + (width - total) / 2 + bw / 2;
    const float by = buttonY(y, height, scale);
    const ChatClientState* s = chatClientState();
    // While hidden, the button turns red and its caption offers the opposite state.
    const bool hidden = s && s->friendsHidden;
    if (drawGenericButton(hidden ? kRed : colour, hidden ? "GlobalFriendVisible" : "GlobalFriendInvisible", nullptr,
                          nullptr, bx, by, z + 1, bw, scale, kGenericCustomColour))
        gfriendVisibilityClicked();
    bx += bw + kButtonGap * scale;
    if (drawGenericButton(0, "AddGlobalFriend", nullptr, nullptr, bx, by, z + 1, bw, scale, 0)) gfriendAddClicked();
    bx += bw + kButtonGap * scale;
    if (!empty) {
        // The selection is tested along with the click, so the grey button does nothing when no
        // row is selected.
        const bool none = !v->selected;
        if (drawGenericButton(0, "RemoveGlobalFriend", nullptr, nullptr, bx, by, z + 1, bw, scale,
                              none ? kGenericGrey : 0) &&
            !none)
            gfriendRemoveClicked();
        // The arrow that widens the list to every column and back.
        if (AtlasTex* arrow = uiArt(g_expanded ? "teamup_arrow_contract.tga" : "teamup_arrow_expand.tga")) {
            // The arrow is placed by its right edge, 5 units in from the tab's. An arrow 16 wide
            // takes 24 at scale 1, so in a tab of 300 it starts at 271.
            const float as = 1.5f * scale;
            if (drawSpriteButton(arrow, x + width - 5 * scale - float(arrow->width) * as, y + 5 * scale, z + 3, as, as,
                                 kWhite, kWhite, true))
                gfriendSetExpanded(!g_expanded);
        }
    }
}

void globalIgnoreTab(float x, float y, float z, float width, float height, float scale, uint32_t colour) {
    buildMenus();
    UIListView* v = ignoreView();
    if (g_ignoreTab.rebuild) rebuildIgnoreRows(v);
    const bool empty = g_ignores.empty();
    if (empty) {
        fontSet(&defaultFont);
        fontColor(kWhite, kWhite);
        printTextEx(x + width / 2, y + (height - kButtonRoom * scale) / 2, z + 1, scale, scale,
                    kPrintCenterX | kPrintCenterY, "NoGlobalIgnoresString");
    } else {
        drawList(g_ignoreTab, x, y, z, width, height, scale, colour);
        if (v->flags & kListRowClicked) {
            // As in the friends tab, the click is used up and acted on before the selection
            // follows the target.
            v->flags &= ~kListRowClicked;
            if (const auto* g = static_cast<const GlobalIgnore*>(v->selected)) targetIgnore(g);
        }
        followIgnoreTarget(v);
        if (v->selected && listViewRightClickedSelected(v)) contextMenu_displayAtMouse(gignoreRowMenu());
    }
    const float bw = kButtonMaxWidth * scale, by = buttonY(y, height, scale), mid = x + width / 2;
    // With no entries the single button sits in the middle. Otherwise the two stand 32 to either
    // side, which leaves a gap of 9 between buttons 55 wide.
    if (drawGenericButton(0, "AddString", nullptr, nullptr, empty ? mid : mid - 32 * scale, by, z + 1, bw, scale, 0))
        gignoreAddClicked();
    if (!empty) {
        const bool none = !v->selected;
        if (drawGenericButton(0, "RemoveString", nullptr, nullptr, mid + 32 * scale, by, z + 1, bw, scale,
                              none ? kGenericGrey : 0) &&
            !none)
            gignoreRemoveClicked();
    }
}

void gfriendsResetForTests() {
    // The views go first, so the removals after it have no rows to take out.
    gfriendListsFree();
    gfriendRemoveAll();
    while (!g_ignores.empty()) removeIgnoreAt(0);
    // Also drops the handles that gfriendListsFree has just remembered, so no selection carries
    // over into the next test.
    g_friendTab = ListTab{};
    g_ignoreTab = ListTab{};
    g_widthBefore = 0;
    g_removing.clear();
}

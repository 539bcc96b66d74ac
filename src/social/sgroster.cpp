// The supergroup roster list.
#include "social/sgroster.h"
#include "core/standin.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "social/socialhooks.h"
#include "system/timing.h"
#include "widgets/uilistview.h"

namespace {

// Feeds the roster list view from the player's member stats and keeps its selection in step with
// the current target. Rows are pointers into the player's sgMemberList, not copies, so the list
// has to be emptied through sgWindowResetList before those stats go away. That call notes the
// selected id and sets the rebuild flag; sgRosterRebuild later fills the list and finds the member
// again by id. Ranks come from a second list, the supergroup's own roster, which is looked up by
// the same ids. The list must first be made by sgRosterInit; until then most calls here return
// without effect.
struct RosterState {
    UIListView* list = nullptr;
    int rememberedId = 0;
    bool rebuild = true;
};
RosterState g_roster;

// In SgRosterColumn order, like kCompare. The strings also serve as the keys by which the list
// view ties a column to its comparison.
const char* const kColumnNames[kSgColCount] = {"SG Level",       "SG Arch",         "SG Origin",
                                               "SG Name",        "SG Zone",         "SG Title",
                                               "SG Last Online", "SG Date Joined",  "SG Prestige"};

int64_t now() { return int64_t(timerServerSecondsSince2000()); }

int byName(const SupergroupStats* a, const SupergroupStats* b) { return nocase::compare(a->name, b->name); }

// Falls back to the name when the main key ties, which gives equal rows a steady order.
int orName(int r, const SupergroupStats* a, const SupergroupStats* b) { return r ? r : byName(a, b); }

template <class T>
int order(T x, T y) {
    // Compares rather than subtracts, so large or unsigned values can't wrap and turn the order
    // round.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Online first, then those seen within the day by name, then the rest most recent first.
int lastOnlineOrder(const SupergroupStats* a, const SupergroupStats* b, int64_t t) {
    auto group = [t](const SupergroupStats* s) {
        if (s->online) return 0;
        // Seen 80,000 seconds ago is 0 whole days and falls in group 1; 90,000 seconds is 1 day
        // and falls in group 2. A time ahead of the clock also lands in group 1.
        return sgWholeDaysSince(int64_t(s->lastOnline), t) < 1 ? 1 : 2;
    };
    const int ga = group(a), gb = group(b);
    if (ga != gb) return ga < gb ? -1 : 1;
    // The arguments are swapped so that the later time sorts first.
    if (ga == 2) return orName(order(int64_t(b->lastOnline), int64_t(a->lastOnline)), a, b);
    return byName(a, b);
}

const Supergroup* ownSupergroup() {
    const Entity* me = entPlayerPtr();
    return me ? me->supergroup : nullptr;
}

// The callback type carries no column number, so each column gets its own function through the
// template argument.
template <int Column>
int compareColumn(const void* a, const void* b) {
    return sgRosterCompare(Column, static_cast<const SupergroupStats*>(a), static_cast<const SupergroupStats*>(b),
                           now());
}

constexpr ListViewCompare kCompare[kSgColCount] = {
    &compareColumn<0>, &compareColumn<1>, &compareColumn<2>, &compareColumn<3>, &compareColumn<4>,
    &compareColumn<5>, &compareColumn<6>, &compareColumn<7>, &compareColumn<8>};

SupergroupStats** rosterOf(const Entity* e) { return e ? e->sgMemberList : nullptr; }

const SupergroupStats* memberById(int dbId) { return sgRosterFind(entPlayerPtr(), dbId); }

}  // namespace

UIListView* sgRosterInit() {
    // Later calls return the same list, so its columns and comparisons are registered once.
    if (g_roster.list) return g_roster.list;
    UIListView* list = listViewCreate();
    ListViewHeader* h = list->header.get();
    listViewAddColumnAutoWidth(nullptr, h, kColumnNames[kSgColLevel], 10);
    listViewAddColumnAutoWidth(nullptr, h, kColumnNames[kSgColArch], 10);
    listViewAddColumnAutoWidth(nullptr, h, kColumnNames[kSgColOrigin], 10);
    listViewAddColumn(h, kColumnNames[kSgColName], "sgMemberName", 15, 270, 1);
    listViewAddColumn(h, kColumnNames[kSgColZone], "sgMemberZone", 10, 210, 1);
    listViewAddColumn(h, kColumnNames[kSgColTitle], "sgMemberTitle", 10, 500, 1);
    listViewAddColumnAutoWidth("sgMemberLastOnline", h, kColumnNames[kSgColLastOnline], 100);
    listViewAddColumnAutoWidth("sgMemberDateJoined", h, kColumnNames[kSgColDateJoined], 100);
    listViewAddColumnAutoWidth("sgMemberPrestige", h, kColumnNames[kSgColPrestige], 100);
    listViewSetMinWidth(h, kSgRosterHeaderMinWidth);
    for (int c = 0; c < kSgColCount; ++c) listViewSetColumnSort(kColumnNames[c], list, kCompare[c]);
    g_roster.list = list;
    return list;
}

UIListView* sgRosterList() { return g_roster.list; }

void sgWindowResetList() {
    if (g_roster.list) {
        // Reads the id through the row pointer, so the old stats must still exist at this point.
        // With nothing selected, the id remembered earlier is kept.
        const auto* selected = static_cast<const SupergroupStats*>(g_roster.list->selected);
        if (selected) g_roster.rememberedId = selected->dbId;
        listViewClear(g_roster.list);
    }
    g_roster.rebuild = true;
}


void sgRosterRebuild() {
    UIListView* list = g_roster.list;
    // Before the list exists the flag stays set, so the first call after sgRosterInit still fills
    // it.
    if (!list || !g_roster.rebuild) return;
    listViewClear(list);
    SupergroupStats** roster = rosterOf(entPlayerPtr());
    for (int i = 0; i < eaSize(&roster); ++i) {
        if (roster[i]->rank == kSgHiddenRank) continue;
        listViewAddItem(list, roster[i]);
        // The new stats may lie at other addresses, so the selection is found by id rather than by
        // pointer. An id of 0 means nothing is remembered.
        if (g_roster.rememberedId && roster[i]->dbId == g_roster.rememberedId) list->selected = roster[i];
    }
    listViewResort(list);
    g_roster.rebuild = false;
}

void sgRosterSortBy(int column, bool descending) {
    if (!g_roster.list || column < 0 || column >= kSgColCount) return;
    g_roster.list->header->sortColumn = column;
    g_roster.list->sortDescending = descending ? 1 : 0;
    listViewResort(g_roster.list);
}

// Searches the stats list, where sgMemberRank searches the supergroup's rank list. An id may be in
// one and not the other.
const SupergroupStats* sgRosterFind(const Entity* e, int dbId) {
    SupergroupStats** roster = rosterOf(e);
    for (int i = 0; i < eaSize(&roster); ++i)
        if (roster[i]->dbId == dbId) return roster[i];
    return nullptr;
}

// A result of 0 is also a real rank, the lowest. Callers that must tell a member from a stranger
// need a separate membership check.
int sgMemberRank(const Entity* e, int dbId) {
    const Supergroup* sg = e ? e->supergroup : nullptr;
    if (!sg) return 0;
    for (int i = 0; i < eaSize(&sg->roster); ++i)
        if (sg->roster[i]->dbId == dbId) return sg->roster[i]->rank;
    return 0;
}

// Division drops the fraction towards zero: 86,399 seconds is 0 days, 86,400 is 1, and -86,399 is
// 0 as well.
int64_t sgWholeDaysSince(int64_t then, int64_t now) { return (now - then) / kSgDaySeconds; }

// Directions differ by column: level and title put the highest first by swapping the arguments,
// while join date puts the earliest and prestige the lowest first.
int sgRosterCompare(int column, const SupergroupStats* a, const SupergroupStats* b, int64_t t) {
    switch (column) {
    case kSgColLevel: return orName(order(b->level, a->level), a, b);
    case kSgColArch: return orName(nocase::compare(a->archetype, b->archetype), a, b);
    case kSgColOrigin: return orName(nocase::compare(a->origin, b->origin), a, b);
    case kSgColName: return byName(a, b);
    case kSgColZone: return orName(nocase::compare(a->zone, b->zone), a, b);
    case kSgColTitle: {
        const Entity* me = entPlayerPtr();
        // Ranks are looked up in the player's supergroup for every comparison, so a changed rank
        // counts from the next sort.
        return orName(order(sgMemberRank(me, b->dbId), sgMemberRank(me, a->dbId)), a, b);
    }
    case kSgColLastOnline: return lastOnlineOrder(a, b, t);
    case kSgColDateJoined: return orName(order(a->joined, b->joined), a, b);
    case kSgColPrestige: return orName(order(a->prestige, b->prestige), a, b);
    default: return byName(a, b);
    }
}

std::string sgRosterCellText(int column, const SupergroupStats* m, int64_t t) {
    char buf[64];
    switch (column) {
    // Levels are stored from zero: a stored 49 shows as 50.
    case kSgColLevel: return std::to_string(int64_t(m->level) + 1);
    case kSgColName: return m->name;
    case kSgColZone: return m->zone[0] ? m->zone : localizedPrintf("FriendOffline");
    case kSgColTitle: {
        const Supergroup* sg = ownSupergroup();
        const int rank = sgMemberRank(entPlayerPtr(), m->dbId);
        // The rank is checked against the title array before indexing; without a supergroup the
        // cell stays empty.
        return sg && rank >= 0 && rank < kSupergroupRanks ? sg->ranks[rank].title : "";
    }
    case kSgColLastOnline: {
        const int64_t days = sgWholeDaysSince(int64_t(m->lastOnline), t);
        // A count shows from two whole days on: 200,000 seconds gives 2. The first test keeps a
        // time ahead of the clock out of the count.
        if (int64_t(m->lastOnline) <= t && days > 1) {
            std::snprintf(buf, sizeof buf, "%" PRId64, days);
            return localizedPrintf("DaysString", buf);
        }
        return localizedPrintf(m->online ? "OnlineString" : "TodayString");
    }
    case kSgColDateJoined: {
        if (!m->joined) return localizedPrintf("TodayString");
        timeSecondsToDateString(m->joined, buf, sizeof buf);
        // Keeps at most the first ten characters of the date text; strnlen stops sooner if the
        // text is shorter.
        return std::string(buf, strnlen(buf, 10));
    }
    case kSgColPrestige: return std::to_string(m->prestige);
    // Archetype and origin have no text and end up here.
    default: return "";
    }
}

// Selection wins over the offline grey, and the grey over the side colours. Without a supergroup
// the member's side is compared with 0.
uint32_t sgRosterRowColour(const SupergroupStats* m, bool selected) {
    if (selected) return 0xffffffffu;
    if (!m->online) return 0x787878ffu;
    const Supergroup* sg = ownSupergroup();
    const int type = sg ? sg->type : 0;
    return m->side == type ? 0x63e1fcffu : 0xff3cb4ffu;
}

// Icon numbers run against the ranks, 5 - rank: rank 5 uses Rank00 and rank 1 uses Rank04. Rank 0
// has no icon.
const char* sgRankIcon(int rank) {
    static const char* const kIcons[] = {nullptr,
                                         "SGroup_icon_Rank04.tga",
                                         "SGroup_icon_Rank03.tga",
                                         "SGroup_icon_Rank02.tga",
                                         "SGroup_icon_Rank01.tga",
                                         "SGroup_icon_Rank00.tga"};
    return rank >= 1 && rank <= 5 ? kIcons[rank] : nullptr;
}

const SupergroupStats* sgRosterSelected() {
    return g_roster.list ? static_cast<const SupergroupStats*>(g_roster.list->selected) : nullptr;
}

void sgRosterSelection() {
    UIListView* list = g_roster.list;
    if (!list) return;
    const SocialTargetHooks& hooks = socialTargetHooks();
    Entity* me = entPlayerPtr();
    if ((list->flags & kListRowClicked) && list->selected) {
        const auto* m = static_cast<const SupergroupStats*>(list->selected);
        Entity* e = entFromDbId(m->dbId);
        // A member with an entity on this client is targeted through it, others by name and id. A
        // click on the own row targets nothing.
        if (e && e != me) {
            VTR_CALL_HOOK(hooks, setEntity, e);
        } else if (!e && VTR_HOOK_INSTALLED(hooks, setById)) {
            hooks.setById(m->name, m->dbId);
        }
        // Cleared so that one click sets the target once and not again in each following frame.
        list->flags &= ~kListRowClicked;
        g_roster.rememberedId = 0;
    }
    // Read after the click is handled, so that a target set there can already count below.
    const SocialTargetView t = socialTargetView();
    const SupergroupStats* targeted = t.id ? memberById(t.id) : nullptr;
    // Three cases: a member with an entity selects its row, a member without one leaves the
    // selection alone, and a target outside the roster or none at all clears it.
    if (targeted && t.entity) {
        for (void* item : list->items)
            if (static_cast<const SupergroupStats*>(item)->dbId == t.entity->dbId) list->selected = item;
    } else if (!targeted) {
        list->selected = nullptr;
        g_roster.rememberedId = 0;
    }
    const auto* selected = static_cast<const SupergroupStats*>(list->selected);
    if (selected && me && selected->dbId == me->dbId) list->selected = nullptr;
    if (list->selected && listViewRightClickedSelected(list)) {
        if (t.entity) {
            VTR_CALL_HOOK(hooks, openEntityMenu, t.entity);
        } else if (VTR_HOOK_INSTALLED(hooks, openPlayerMenu)) {
            hooks.openPlayerMenu();
        }
    }
}

void sgRosterResetForTests() {
    if (g_roster.list) listViewDestroy(g_roster.list);
    g_roster = RosterState{};
}

// The entity context menus, the action lists and the team commands.
#include "hud/contextmenus.h"
#include "core/standin.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/services.h"
#include "character/character.h"
#include "character/experience.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "entity/supergroup.h"
#include "entity/teamup.h"
#include "hud/cmdline.h"
#include "hud/eventqueue.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/petwindow.h"
#include "hud/targeting.h"
#include "hud/targetwindow.h"
#include "hud/waypoints.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

namespace {

constexpr int kAlignAtMouse = 2;
// The comparison in pactVisible is strict, so a computed level of 4, the fifth level, still
// qualifies and 5 hides the row.
constexpr int kPactLevelMax = 4;  // 0-based experience levels
// Both users compare with a strict greater-than: a team of 7 can still take one more, and a team
// of 8 greys the row. leagueMoveVisible applies the same limit to the team a member would move
// into.
constexpr int kTeamFull = 7;      // more members than this: the invite is greyed
// Supergroup permission bits.
constexpr int kSgPermPromote = 3, kSgPermDemote = 4, kSgPermKick = 5, kSgPermInvite = 6, kSgPermAlliance = 10;

// Rows read these hooks when they are asked or run, so a hook set after the menus are built still
// takes effect. The exception is channelInviteSubmenu, which addChannelMenu consults while
// building.
EntMenuHooks g_hooks;
ContextMenu* g_menus[kEntMenuCount] = {};
// Filled together with g_menus from the same rows, and handed out by address, so the array has to
// stay in place.
ActionList g_lists[kActionListCount];
// Guards the single build. A second one would append every row to the same g_lists again, which is
// why entMenusResetForTests leaves this flag and the menus alone.
bool g_built = false;
// Zero means no left side is chosen. doSwapLeft stores the id and doSwap clears it once the
// command has gone out.
int g_swapLeft = 0;                 // the remembered left side of a league swap (database id)
// The dialogs' callbacks get no data of their own, and the target can change while a dialog is
// open, so the name is copied here when the question is asked.
std::string g_confirmName;          // the name a yes/no dialog asks about
// The channel rows keep pointers to these elements as their data, so the storage must outlive the
// menus. Each element holds its own index.
int g_channelIndex[kChatChannelsMax];

// Either can be null: tgt() is null when the target is known by name, handle or database id
// without an entity here.
Entity* me() { return entPlayerPtr(); }
Entity* tgt() { return targetSelection().target; }

void noTarget() {
    VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("NoTargetError"), kChatTypeCommandError);
}

// Asks for both the id and the record, so a caller that gets true may read e->teamup without
// another check. A null entity gives false.
bool hasTeamRecord(const Entity* e) { return e && e->teamId && e->teamup; }
bool leadsTeam(const Entity* e) { return hasTeamRecord(e) && e->teamup->leaderId == e->dbId; }
// The same double test for the league: true also promises that e->league can be read.
bool hasLeague(const Entity* e) { return e && e->leagueId && e->league; }
bool leadsLeague(const Entity* e) { return hasLeague(e) && e->league->leaderId == e->dbId; }

// Returns a pointer into the player's own friend list, or null. Id 0 stands for no target and is
// refused before the search, so it can't match an entry.
const FriendEntry* friendOf(int dbId) {
    const Entity* e = me();
    if (!e || !e->friends || !dbId) return nullptr;
    for (const FriendEntry& f : e->friends->list.entries)
        if (f.dbId == dbId) return &f;
    return nullptr;
}

const SupergroupStats* sgMember(int dbId) {
    const Entity* e = me();
    // The loop condition carries the guards: with no player or a zero id it ends before the first
    // pass and the function returns null.
    for (int i = 0; e && dbId && i < eaSize(&e->sgMemberList); ++i)
        if (e->sgMemberList[i]->dbId == dbId) return e->sgMemberList[i];
    return nullptr;
}
// Membership alone is not enough. While the member list is empty, sgMember finds nobody, and a
// fellow member would look like someone who can be invited.
bool sgListsLoaded() { return sgroup_IsMember(me()) && eaSize(&me()->sgMemberList) > 0; }

// Runs verb with the target's name (prefix put before it inside the quotes); "NoTargetError"
// without one.
void runNamed(const char* verb, const char* prefix = "") {
    // Takes the name from the entity or from the remembered database name, so the command also
    // works on a target that is not on this map.
    const char* name = entMenuTargetName();
    if (!name) return noTarget();
    const std::string arg = std::string(prefix) + name;
    cmdLineRun(verb, {arg.c_str()});
}

// Runs verb on the target when the row still answers 3.
#define GUARDED(fn, vis, verb)                                                                                         \
    void fn(void*) {                                                                                                   \
        if (vis(nullptr) == CM_AVAILABLE) runNamed(verb);                                                              \
    }

// The social owner's answer or action for a row when it installed one.
#define SOCIAL_ROW(member, data) \
    if (VTR_HOOK_INSTALLED(g_hooks, member)) return g_hooks.member(data)

// A team is identified by its leader's database id, so a result equal to dbId means that member
// leads the team. Gives -1 for someone outside the league. The player must have a league record,
// which callers check with hasLeague first.
int leagueTeamOf(int dbId) {
    const League* l = me()->league;
    // Bounded by the array size as well as by the count, so a count larger than the array can't
    // lead to reading past its end.
    for (int i = 0; i < l->memberCount && i < kLeagueMembersMax; ++i)
        if (l->memberIds[i] == dbId) return l->memberTeams[i];
    return -1;
}
// A nonzero memberFlagB is taken as locked. Someone outside the league reads as unlocked, so
// callers test membership before relying on this.
bool leagueTeamLocked(int dbId) {
    const League* l = me()->league;
    for (int i = 0; i < l->memberCount && i < kLeagueMembersMax; ++i)
        if (l->memberIds[i] == dbId) return l->memberFlagB[i] != 0;
    return false;
}
// The league's teams in member order: each distinct team leader id.
int leagueTeams(int ids[kLeagueMembersMax]) {
    // The order of first appearance gives the teams the indexes used by the league move rows.
    // Member teams 10, 10, 25, 10, 40 give ids {10, 25, 40} and return 3. The caller's array needs
    // room for the case where each member has a different team.
    const League* l = me()->league;
    int n = 0;
    for (int i = 0; i < l->memberCount && i < kLeagueMembersMax; ++i) {
        bool seen = false;
        for (int j = 0; j < n; ++j) seen |= ids[j] == l->memberTeams[i];
        if (!seen) ids[n++] = l->memberTeams[i];
    }
    return n;
}
// One locked member marks the whole team as locked. *first receives the id of the team's earliest
// member in league order, or -1 when the team has none; doLeagueMove uses it to name the
// destination.
int leagueTeamSize(int team, bool* locked, int* first) {
    const League* l = me()->league;
    int n = 0;
    *locked = false;
    *first = -1;
    for (int i = 0; i < l->memberCount && i < kLeagueMembersMax; ++i) {
        if (l->memberTeams[i] != team) continue;
        if (*first < 0) *first = l->memberIds[i];
        *locked |= l->memberFlagB[i] != 0;
        ++n;
    }
    return n;
}

// ---- Row rules

int always(void*) { return CM_AVAILABLE; }
// Being in the arena greys the trade row instead of hiding it; a target that is not a player hides
// it.
int tradeVisible(void*) {
    if (entKind(tgt()) != kEntKindPlayer) return CM_HIDDEN;
    return VTR_CALL_HOOK(g_hooks, arenaTakesPart) ? CM_UNAVAILABLE : CM_AVAILABLE;
}
// An installed hook answers for the row and the function returns there, so the friend list below
// is the fallback. Without a target id friendOf finds nothing and the row shows; running it then
// reports the missing target.
int addFriendVisible(void* data) {
    SOCIAL_ROW(friendCanAdd, data);
    return friendOf(entMenuTargetDbId()) ? CM_HIDDEN : CM_AVAILABLE;
}
int removeFriendVisible(void* data) {
    SOCIAL_ROW(friendCanRemove, data);
    return friendOf(entMenuTargetDbId()) ? CM_AVAILABLE : CM_HIDDEN;
}

// The chat handle counts only when no entity is targeted. A non-null result also tells the callers
// that the name is a handle and needs an "@" in commands.
const char* handleOnly() {
    const TargetSelection& s = targetSelection();
    return !s.target && s.targetHandle[0] ? s.targetHandle : nullptr;
}
bool isGlobalFriend(const char* text, bool handle) {
    return VTR_CALL_HOOK(g_hooks, isGlobalFriend, text, handle);
}
// Handles are compared with the player's own handle and character names with the character's name,
// both ignoring case, so the player is not offered as their own global friend.
bool ownName(const char* name, bool handle) {
    if (handle) {
        const char* own = VTR_CALL_HOOK(g_hooks, ownChatHandle);
        return own && !strcasecmp(own, name);
    }
    return me() && !strcasecmp(me()->name, name);
}
int addGlobalFriendVisible(void*) {
    if (!VTR_HOOK_INSTALLED(g_hooks, chatLoggedIn) || !g_hooks.chatLoggedIn()) return CM_HIDDEN;
    const char* handle = handleOnly();
    const char* name = handle ? handle : entMenuTargetName();
    // The handle pointer is passed where a bool is expected: non-null says the name is a chat
    // handle, null says it is a character name.
    if (!name || isGlobalFriend(name, handle) || ownName(name, handle)) return CM_HIDDEN;
    return CM_AVAILABLE;
}
int removeGlobalFriendVisible(void*) {
    if (!VTR_HOOK_INSTALLED(g_hooks, chatLoggedIn) || !g_hooks.chatLoggedIn()) return CM_HIDDEN;
    const char* handle = handleOnly();
    const char* name = handle ? handle : entMenuTargetName();
    return name && isGlobalFriend(name, handle) && !ownName(name, handle) ? CM_AVAILABLE : CM_HIDDEN;
}

int leagueInviteVisible(void*) {
    const Entity* e = me();
    const int id = entMenuTargetDbId();
    // With an entity its kind decides; without one, a database id is enough, which allows inviting
    // someone on another map.
    if (!e || (tgt() ? entKind(tgt()) != kEntKindPlayer : !id)) return CM_HIDDEN;
    if (league_IsMember(e, id) || team_IsMember(e, id)) return CM_HIDDEN;
    // A member of a team who does not lead it can't invite to a league, even before any league
    // exists. A player with no team passes this test.
    if (hasTeamRecord(e) && !leadsTeam(e)) return CM_HIDDEN;
    if (!hasLeague(e)) return CM_AVAILABLE;
    if (!leadsLeague(e)) return CM_HIDDEN;
    // The full-league test comes after the leader test, so a greyed row is seen by the leader
    // while other members don't see the row.
    return e->league->memberCount >= kLeagueMembersMax ? CM_UNAVAILABLE : CM_AVAILABLE;
}
int leagueKickVisible(void*) {
    return leadsLeague(me()) && league_IsMember(me(), entMenuTargetDbId()) ? CM_AVAILABLE : CM_HIDDEN;
}
int focusAddVisible(void*) {
    const int id = entMenuTargetDbId();
    if (!hasLeague(me()) || !league_IsMember(me(), id)) return CM_HIDDEN;
    return VTR_CALL_HOOK(g_hooks, leagueFocusHas, id) ? CM_HIDDEN : CM_AVAILABLE;
}
// Does not ask for league membership, unlike focusAddVisible, so an id that remains in the focus
// after its owner left the league can still be taken out.
int focusRemoveVisible(void*) {
    const int id = entMenuTargetDbId();
    return id && VTR_CALL_HOOK(g_hooks, leagueFocusHas, id) ? CM_AVAILABLE : CM_HIDDEN;
}
// Serves both halves of a swap: needLeft is false for choosing the left side and true for the swap
// itself.
int swapSideRule(bool needLeft) {
    const int id = entMenuTargetDbId();
    if (!hasLeague(me()) || !league_IsMember(me(), id)) return CM_HIDDEN;
    // With nothing remembered (0) the swap row hides and the choosing row may show. After 57 is
    // remembered, the choosing row hides for member 57 and stays possible for the others, and the
    // swap row appears.
    if (needLeft ? !g_swapLeft : g_swapLeft == id) return CM_HIDDEN;
    // A team's leader or a member of locked standing can't be swapped. This comes before the
    // leadership test, so for such a target the row is grey even to a player who doesn't lead the
    // league.
    if (leagueTeamOf(id) == id || leagueTeamLocked(id)) return CM_UNAVAILABLE;
    return leadsLeague(me()) ? CM_AVAILABLE : CM_HIDDEN;
}
int swapLeftVisible(void*) { return swapSideRule(false); }
int swapVisible(void*) { return swapSideRule(true); }

int leagueMoveVisible(void* data) {
    // The data pointer carries the team index itself, 0 to 5 from the table, and must not be
    // dereferenced.
    const int i = int(reinterpret_cast<intptr_t>(data));
    const int id = entMenuTargetDbId();
    if (!hasLeague(me()) || !league_IsMember(me(), id) || leagueTeamLocked(id)) return CM_HIDDEN;
    int teams[kLeagueMembersMax];
    const int n = leagueTeams(teams);
    // With two teams, rows 0 and 1 stand for those teams, row 2 for a place past the last one, and
    // rows 3 to 5 are hidden.
    if (i > n) return CM_HIDDEN;
    if (i < n) {
        if (leagueTeamOf(id) == teams[i]) return CM_HIDDEN;
        bool locked = false;
        int first = -1;
        // A destination with 7 members still has room; one with 8, or with any locked member,
        // greys the row.
        if (leagueTeamSize(teams[i], &locked, &first) > kTeamFull || locked) return CM_UNAVAILABLE;
    }
    return leadsLeague(me()) ? CM_AVAILABLE : CM_HIDDEN;
}

int sgInviteVisible(void* data) {
    SOCIAL_ROW(sgCanInvite, data);
    const int id = entMenuTargetDbId();
    if (!sgListsLoaded() || !sgroup_HasPermission(me(), kSgPermInvite) || !id || sgMember(id)) return CM_HIDDEN;
    // A full supergroup hides the row, where a full team or league greys its own.
    return eaSize(&me()->sgMemberList) < kSupergroupMembersMax ? CM_AVAILABLE : CM_HIDDEN;
}
// Common test for kick, promote and demote: the target must be in the loaded member list. It
// leaves the permission bits to its callers.
int sgRule() {
    const int id = entMenuTargetDbId();
    const SupergroupStats* them = sgMember(id);
    if (!sgListsLoaded() || !id || !them) return CM_HIDDEN;
    const SupergroupStats* mine = sgMember(me()->dbId);
    // Ranks are compared only when an entity is targeted. With own rank 3, a target of rank 3 or
    // higher hides the row and one of rank 2 keeps it.
    if (tgt() && mine && them->rank >= mine->rank) return CM_HIDDEN;
    return CM_AVAILABLE;
}
// The action lists use this for kick, promote and demote, as do the menus for listed and offline
// targets. It doesn't look at the permission bit, unlike the three rules below, which the player
// menu uses.
int sgRuleVisible(void* data) {
    SOCIAL_ROW(sgIsJunior, data);
    return sgRule();
}
int sgKickVisible(void* data) {
    SOCIAL_ROW(sgCanKick, data);
    return sgroup_HasPermission(me(), kSgPermKick) ? sgRule() : CM_HIDDEN;
}
int sgPromoteVisible(void* data) {
    SOCIAL_ROW(sgCanPromote, data);
    return sgroup_HasPermission(me(), kSgPermPromote) ? sgRule() : CM_HIDDEN;
}
int sgDemoteVisible(void* data) {
    SOCIAL_ROW(sgCanDemote, data);
    return sgroup_HasPermission(me(), kSgPermDemote) ? sgRule() : CM_HIDDEN;
}

int pactVisible(void*) {
    const Entity* t = tgt();
    if (entKind(t) != kEntKindPlayer || !me()->pchar || !t->pchar) return CM_HIDDEN;
    // Both players must be within the limit; one who is above it hides the row for the pair.
    if (character_CalcExperienceLevel(me()->pchar) > kPactLevelMax ||
        character_CalcExperienceLevel(t->pchar) > kPactLevelMax)
        return CM_HIDDEN;
    // The first test keeps two players without a pact, both with id 0, from counting as sharing
    // one. Ids 12 and 12 grey the row; 0 and 0 leave it usable.
    return me()->levelingPactId && me()->levelingPactId == t->levelingPactId ? CM_UNAVAILABLE : CM_AVAILABLE;
}
int waypointVisible(void*) {
    const Entity* e = me();
    if (!hasTeamRecord(e) || !tgt()) return CM_HIDDEN;
    const Teamup* t = e->teamup;
    // The target must be a team-mate whose on-map flag is set. A team-mate elsewhere and a target
    // outside the team both end at the greyed answer below.
    for (int i = 0; i < t->memberCount && i < kTeamMembersMax; ++i)
        if (t->memberIds[i] == tgt()->dbId && t->memberOnMap[i]) return CM_AVAILABLE;
    return CM_UNAVAILABLE;
}
int leagueLeaderVisible(void*) {
    return leadsLeague(me()) && league_IsMember(me(), entMenuTargetDbId()) ? CM_AVAILABLE : CM_HIDDEN;
}
int allianceVisible(void* data) {
    SOCIAL_ROW(coalitionCanInvite, data);
    const Entity* e = me();
    const Entity* t = tgt();
    // Membership is checked before the ids are compared, so the comparison isn't between two
    // players who both have none.
    if (!t || !sgroup_IsMember(e) || !sgroup_HasPermission(e, kSgPermAlliance) || t->supergroupId == e->supergroupId)
        return CM_HIDDEN;
    // A target without a supergroup and one whose supergroup is already an ally both grey the row,
    // so it is seen but can't be used.
    if (!t->supergroupId) return CM_UNAVAILABLE;
    for (const SupergroupAlly& a : e->supergroup->allies)
        if (a.id == t->supergroupId) return CM_UNAVAILABLE;
    return CM_AVAILABLE;
}
int arenaVisible(void*) {
    // The hook's value is returned as the row's state, so it has to be one of the CM_ values.
    // Without the hook the row stays hidden.
    return VTR_HOOK_INSTALLED(g_hooks, arenaInviteState) ? g_hooks.arenaInviteState(entMenuTargetDbId()) : CM_HIDDEN;
}
int voteKickVisible(void*) {
    return VTR_CALL_HOOK(g_hooks, eventInstanceState) ? CM_AVAILABLE : CM_HIDDEN;
}
int channelsVisible(void*) {
    if (!VTR_HOOK_INSTALLED(g_hooks, chatLoggedIn) || !g_hooks.chatLoggedIn() || !VTR_HOOK_INSTALLED(g_hooks, chatChannelInvitable)) return CM_HIDDEN;
    // The parent row shows as soon as one slot can be invited to; channelVisible then sorts out
    // the single slots in the submenu.
    for (int i = 0; i < kChatChannelsMax; ++i)
        if (g_hooks.chatChannelInvitable(i)) return CM_AVAILABLE;
    return CM_HIDDEN;
}
int channelVisible(void* data) {
    // Here the data is a real pointer to an element of g_channelIndex, unlike the league move
    // rows, which pack the number into the pointer.
    const int i = *static_cast<int*>(data);
    return VTR_CALL_HOOK(g_hooks, chatChannelInvitable, i) ? CM_AVAILABLE : CM_HIDDEN;
}
// The hook that tells whether a channel can be offered also supplies its name. The empty string
// covers a slot without one, and doChannelInvite checks for it.
const char* channelLabel(void* data) {
    const char* name = VTR_CALL_HOOK(g_hooks, chatChannelInvitable, *static_cast<int*>(data));
    return name ? name : "";
}

// ---- Row actions

void doTrade(void*) { runNamed("trade"); }
void doChat(const char* format) {
    const char* handle = handleOnly();
    const char* name = handle ? handle : entMenuTargetName();
    if (!name) return noTarget();
    std::string f = format;
    // For a handle "/t %s, " becomes "/t @%s, ". The format must contain %s: otherwise find gives
    // npos and insert throws. The name is not filled in here but passed beside the format.
    if (handle) f.insert(f.find("%s"), "@");
    VTR_CALL_HOOK(g_hooks, chatStartTell, f.c_str(), name);
}
void doTell(void*) { doChat("/t %s, "); }
void doTellTeamLeader(void*) { doChat("/ttl %s, "); }
void doTellLeagueLeader(void*) { doChat("/tll %s, "); }
void doInfo(void*) {
    if (tgt() && VTR_HOOK_INSTALLED(g_hooks, infoOpen)) g_hooks.infoOpen(tgt());
}
void doFriend(void* data) {
    SOCIAL_ROW(friendAdd, data);
    runNamed("friend");
}
void doUnfriend(void* data) {
    SOCIAL_ROW(friendRemove, data);
    runNamed("unfriend");
}
void doGlobalFriend(void*) {
    if (const char* h = handleOnly()) cmdLineRun("gfriend", {(std::string("@") + h).c_str()});
    else runNamed("gfriend");
}
void confirmedGlobalUnfriend(void*) { cmdLineRun("gunfriend", {g_confirmName.c_str()}); }
void doGlobalUnfriend(void*) {
    const char* h = handleOnly();
    const char* name = h ? h : entMenuTargetName();
    if (!name) return noTarget();
    // The command needs the "@" before a handle, so it is stored with it, while the question below
    // shows the bare name.
    g_confirmName = h ? std::string("@") + h : name;
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyRemoveFriend", name), nullptr,
              &confirmedGlobalUnfriend, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}
void doLeagueInvite(void*) {
    // The rule is asked again because the list for targets without an entity offers this invite
    // unconditionally. Returning here also keeps the league window from opening for nothing.
    if (leagueInviteVisible(nullptr) != CM_AVAILABLE) return;
    windowSetMode(kWindowLeague, kWdwGrowing);
    runNamed("li");
}
// Expands to a void function that asks the row's rule again and, when it answers available, sends
// the verb with the target's name.
GUARDED(doLeagueKick, leagueKickVisible, "lk")
void doFocusAdd(void*) {
    if (focusAddVisible(nullptr) == CM_AVAILABLE && VTR_HOOK_INSTALLED(g_hooks, leagueFocusSet)) g_hooks.leagueFocusSet(entMenuTargetDbId(), true);
}
void doFocusRemove(void*) {
    if (focusRemoveVisible(nullptr) == CM_AVAILABLE && VTR_HOOK_INSTALLED(g_hooks, leagueFocusSet))
        g_hooks.leagueFocusSet(entMenuTargetDbId(), false);
}
// Sends nothing: it just remembers the id, and the swap follows when doSwap runs on another
// target.
void doSwapLeft(void*) {
    if (swapLeftVisible(nullptr) == CM_AVAILABLE) g_swapLeft = entMenuTargetDbId();
}
void doSwap(void*) {
    if (swapVisible(nullptr) != CM_AVAILABLE) return;
    char line[64];
    // The command takes database ids, left side first, so the numbers are written into the line
    // and no quoted name is passed.
    std::snprintf(line, sizeof line, "league_teamswap %i %i", g_swapLeft, entMenuTargetDbId());
    cmdLineRun(line, {});
    // Forgetting the left side hides the swap row again until a new one is chosen.
    g_swapLeft = 0;
}
void doLeagueMove(void* data) {
    if (leagueMoveVisible(data) != CM_AVAILABLE) return;
    // The teams are worked out afresh from the current league, so the index refers to the same
    // order that leagueMoveVisible just checked.
    const int i = int(reinterpret_cast<intptr_t>(data));
    int teams[kLeagueMembersMax];
    const int n = leagueTeams(teams);
    // Stays -1 when the index equals the number of teams, and is then sent as the destination. For
    // an existing team it becomes the id of that team's first member.
    int first = -1;
    if (i < n) {
        bool locked = false;
        leagueTeamSize(teams[i], &locked, &first);
        if (first < 0) {
            VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf("InvalidTeam"), kChatTypeCommandError);
            return;
        }
    }
    char line[80];
    std::snprintf(line, sizeof line, "league_teammove %i %i %i", me()->dbId, entMenuTargetDbId(), first);
    cmdLineRun(line, {});
}
void doSgInvite(void* data) {
    SOCIAL_ROW(sgInvite, data);
    if (sgInviteVisible(nullptr) == CM_AVAILABLE) runNamed("sgi");
}
void confirmedSgKick(void*) { cmdLineRun("sg_kick_yes", {g_confirmName.c_str()}); }
void doSgKick(void* data) {
    SOCIAL_ROW(sgKick, data);
    // The fallback asks sgRule, the same test the lists show the row by, before the dialog opens.
    if (sgRule() != CM_AVAILABLE) return;
    const char* name = entMenuTargetName();
    if (!name) return noTarget();
    g_confirmName = name;
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallySGKick", name), nullptr, &confirmedSgKick,
              nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}
void doPromote(void* data) {
    SOCIAL_ROW(sgPromote, data);
    if (sgRule() == CM_AVAILABLE) runNamed("promote");
}
void doDemote(void* data) {
    SOCIAL_ROW(sgDemote, data);
    if (sgRule() == CM_AVAILABLE) runNamed("demote");
}
void doPact(void*) {
    if (pactVisible(nullptr) != CM_AVAILABLE) return;
    // The friends window is opened and its pact tab requested before the command is sent.
    windowSetMode(kWindowFriends, kWdwGrowing);
    VTR_CALL_HOOK(hudHooks(), friendsTabOpen, "LevelingpactTab");
    runNamed("levelingpact");
}
void doWaypoint(void*) {
    VTR_CALL_HOOK(g_hooks, waypointToTarget);
}
GUARDED(doLeagueLeader, leagueLeaderVisible, "lml")
void doAlliance(void* data) {
    SOCIAL_ROW(coalitionInvite, data);
    if (allianceVisible(nullptr) == CM_AVAILABLE) runNamed("coalition_invite");
}
GUARDED(doArena, arenaVisible, "arenainvite")
void doVoteKick(void*) {
    if (voteKickVisible(nullptr) == CM_AVAILABLE) turnstileVoteKickTarget();
}
void doNote(void* data) {
    SOCIAL_ROW(noteAction, data);
    const char* name = entMenuTargetName();
    if (!name) return noTarget();
    VTR_CALL_HOOK(g_hooks, playerNoteOpen, name);
}
// Returns a message key and not finished text. Without a target name it falls back to the key for
// adding a note.
const char* noteLabel(void* data) {
    SOCIAL_ROW(noteText, data);
    const char* name = entMenuTargetName();
    return name && VTR_CALL_HOOK(g_hooks, playerNoteHas, name) ? "CMEditNoteString" : "CMAddNoteString";
}
void doChannelInvite(void* data) {
    const char* channel = channelLabel(data);
    const char* name = entMenuTargetName();
    if (!name) return noTarget();
    // A channel that has lost its name since the menu was drawn is skipped silently, while a
    // missing target name is reported above.
    if (*channel) cmdLineRun("chan_invite", {channel, name});
}

// ---- The rows

struct Row {
    // May be null: addRow then takes the text from noteLabel each time it is needed. listLabel
    // must not be null, since findRow compares it without a check.
    const char* menuLabel;
    const char* listLabel;
    CMVisibleFn visible;
    CMCodeFn code;
    void* data = nullptr;
    // addRow prefers this for a list, whatever its sgRuleAlone argument says; a menu uses it only
    // when that argument is true.
    CMVisibleFn listVisible = nullptr;  // the list's own rule, when it differs
};

// The table's order is the order of the player menu and its list. The other builders fetch rows by
// label and dereference the result unchecked, so renaming or removing a label means changing them
// too.
const Row kPlayerRows[] = {
    {"CMTradeString", "TradeString", tradeVisible, doTrade},
    {"CMFollowString", "FollowString", always, targetFollowToggle},
    {"CMChatString", "ChatString", always, doTell},
    {"CMChatToTeamLeaderString", "ChatToTeamLeaderString", always, doTellTeamLeader},
    {"CMChatToLeagueLeaderString", "ChatToLeagueLeaderString", always, doTellLeagueLeader},
    {"CMInfoString", "InfoString", always, doInfo},
    {"CMAddFriendString", "AdFriendString", addFriendVisible, doFriend},
    {"CMRemoveFriendString", "RemFriendString", removeFriendVisible, doUnfriend},
    {"CMAddGlobalFriendString", "AddGlobalFriendString", addGlobalFriendVisible, doGlobalFriend},
    {"CMRemoveGlobalFriendString", "RemGlobalFriendString", removeGlobalFriendVisible, doGlobalUnfriend},
    {"CMInviteTeamString", "InviteTeamString", teamInviteVisible, teamInviteTarget},
    {"CMKickFromTeam", "KickFromTeam", teamKickVisible, teamKickTarget},
    {"CMCreateLeagueFromTeam", "CreateLeagueFromTeam", teamMakeLeagueVisible, teamMakeLeagueTarget},
    {"CMInviteLeagueString", "InviteLeagueString", leagueInviteVisible, doLeagueInvite},
    {"CMKickFromLeague", "KickFromLeague", leagueKickVisible, doLeagueKick},
    {"CMLeagueAddToFocus", "LeagueAddToFocus", focusAddVisible, doFocusAdd},
    {"CMLeagueRemoveFromFocus", "LeagueRemoveFromFocus", focusRemoveVisible, doFocusRemove},
    {"CMLeagueSetLeftSwap", "LeagueSetAsLeftSide", swapLeftVisible, doSwapLeft},
    {"CMLeagueSwap", "LeagueSwapMember", swapVisible, doSwap},
    {"CMLeagueMove1", "LeagueMove1", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(0))},
    {"CMLeagueMove2", "LeagueMove2", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(1))},
    {"CMLeagueMove3", "LeagueMove3", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(2))},
    {"CMLeagueMove4", "LeagueMove4", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(3))},
    {"CMLeagueMove5", "LeagueMove5", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(4))},
    {"CMLeagueMove6", "LeagueMove6", leagueMoveVisible, doLeagueMove, reinterpret_cast<void*>(intptr_t(5))},
    {"CMInviteSupergroupString", "InviteSupergroupString", sgInviteVisible, doSgInvite},
    {"CMKickFromSgroup", "KickFromSupergroup", sgKickVisible, doSgKick, nullptr, sgRuleVisible},
    {"CMPromote", "PromoteString", sgPromoteVisible, doPromote, nullptr, sgRuleVisible},
    {"CMDemote", "DemoteString", sgDemoteVisible, doDemote, nullptr, sgRuleVisible},
    {"CMInviteLevelingpactString", "InviteLevelingpactString", pactVisible, doPact},
    {"CMSetWayPoint", "SetWayPoint", waypointVisible, doWaypoint},
    {"CMMakeLeader", "MakeLeader", teamMakeLeaderVisible, teamMakeLeaderTarget},
    {"CMLeagueMakeLeader", "LeagueMakeLeader", leagueLeaderVisible, doLeagueLeader},
    {"CMAllianceInvite", "AllianceInvite", allianceVisible, doAlliance},
    {"CMArenaInvite", "ArenaInvite", arenaVisible, doArena},
    {nullptr, "AddEditNote", always, doNote},  // the note row: its label comes from noteLabel
    {"TUTVoteKickRequest", "TUTVoteKickRequest", voteKickVisible, doVoteKick},
};

// Either label finds the row, which is how "AddEditNote" is reached although its menu label is
// null. The first match wins.
const Row* findRow(const char* label) {
    for (const Row& r : kPlayerRows)
        if ((r.menuLabel && !strcmp(r.menuLabel, label)) || !strcmp(r.listLabel, label)) return &r;
    return nullptr;
}

// Either target may be null, so a row can go to the menu, to the list or to both. The same data
// pointer is given to the rule and to the action.
void addRow(ContextMenu* menu, ActionList* list, const Row& r, bool sgRuleAlone) {
    CMVisibleFn vis = sgRuleAlone && r.listVisible ? r.listVisible : r.visible;
    if (menu) {
        if (r.menuLabel) contextMenu_addCode(menu, vis, r.data, r.code, r.data, r.menuLabel, nullptr);
        else contextMenu_addCodeVariableText(menu, vis, r.data, r.code, r.data, &noteLabel, nullptr, nullptr);
    }
    if (list) actionListAdd(list, r.listVisible ? r.listVisible : r.visible, r.data, r.code, r.data, r.listLabel);
}

void addChannelMenu(ContextMenu* menu) {
    // Looked at once per menu during the build, so this hook has to be installed before the first
    // request for a menu or list.
    if (VTR_HOOK_INSTALLED(g_hooks, channelInviteSubmenu)) {
        contextMenu_addCode(menu, &channelsVisible, nullptr, nullptr, nullptr, "CMChannelInvite",
                            g_hooks.channelInviteSubmenu());
        return;
    }
    ContextMenu* sub = contextMenu_Create(nullptr);
    for (int i = 0; i < kChatChannelsMax; ++i) {
        // The player and listed menus each get a submenu of their own, but both share these
        // elements; writing them twice stores the same values.
        g_channelIndex[i] = i;
        contextMenu_addCodeVariableText(sub, &channelVisible, &g_channelIndex[i], &doChannelInvite,
                                        &g_channelIndex[i], &channelLabel, &g_channelIndex[i], nullptr);
    }
    contextMenu_addCode(menu, &channelsVisible, nullptr, nullptr, nullptr, "CMChannelInvite", sub);
}

// Adapts targetHasEntity, which takes a data pointer, to the argument-less function that
// contextMenu_Create receives.
int hasTargetMenu() { return targetHasEntity(nullptr); }

// At the mouse, aligned 2 both ways (the lists' and pets' menus).
void openAligned(ContextMenu* menu, void* data) {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    contextMenu_setAlign(data, menu, float(x), float(y), kAlignAtMouse, kAlignAtMouse);
}

void buildListed(ContextMenu* menu, ActionList* list) {
    static const char* const kRows[] = {
        "CMChatString", "CMChatToTeamLeaderString", "CMChatToLeagueLeaderString", "CMAddFriendString",
        "CMRemoveFriendString", "CMAddGlobalFriendString", "CMRemoveGlobalFriendString", "CMInviteTeamString",
        "CMKickFromTeam", "CMCreateLeagueFromTeam", "CMInviteLeagueString", "CMKickFromLeague",
        "CMLeagueAddToFocus", "CMLeagueRemoveFromFocus", "CMInviteSupergroupString", "CMKickFromSgroup",
        "CMPromote", "CMDemote", "CMMakeLeader", "CMLeagueMakeLeader", "AddEditNote"};
    for (const char* label : kRows) {
        // The labels above must all exist in kPlayerRows, because a null result would be
        // dereferenced here.
        const Row& r = *findRow(label);
        addRow(menu, nullptr, r, true);
        // The list offers both invites as usable; their actions keep the rules.
        const bool invite = !strcmp(label, "CMInviteTeamString") || !strcmp(label, "CMInviteLeagueString");
        actionListAdd(list, invite ? always : (r.listVisible ? r.listVisible : r.visible), r.data, r.code, r.data,
                      r.listLabel);
        // The pact row goes into the list alone, straight after demote; this menu has no such row.
        if (!strcmp(label, "CMDemote")) addRow(nullptr, list, *findRow("CMInviteLevelingpactString"), true);
    }
    addChannelMenu(menu);
}

}  // namespace

// Replaces the whole set. Code that wants to add a hook copies entMenuHooks() first and changes
// the copy, as entMenusInstall does.
void entMenuSetHooks(const EntMenuHooks& hooks) { g_hooks = hooks; }
const EntMenuHooks& entMenuHooks() { return g_hooks; }

// An entity with an empty name falls through to the remembered database name. The result points
// into the entity or the selection, so a caller that needs it later copies it, as the dialogs do.
const char* entMenuTargetName() {
    const TargetSelection& s = targetSelection();
    if (s.target && s.target->name[0]) return s.target->name;
    return s.targetDbName[0] ? s.targetDbName : nullptr;
}

// A targeted entity decides the id even if its own is 0; the stored id is used only without one.
// Callers treat 0 as no usable target.
int entMenuTargetDbId() {
    const TargetSelection& s = targetSelection();
    return s.target ? s.target->dbId : s.targetDbId;
}

// ---- Team commands

int teamInviteVisible(void*) {
    const Entity* e = me();
    const Entity* t = tgt();
    if (!e) return CM_HIDDEN;
    if (!t) {
        if (!targetSelection().targetDbId || team_IsMember(e, targetSelection().targetDbId)) return CM_HIDDEN;
    } else if (entKind(t) != kEntKindPlayer || team_IsMember(e, t->dbId)) {
        return CM_HIDDEN;
    }
    // Applies only when the hook says the team's task is limited to one side and both entities
    // have their player part; otherwise the sides are not compared.
    if (t && VTR_CALL_HOOK(g_hooks, teamTaskSameSideOnly) && e->pl && t->pl &&
        e->pl->playerType != t->pl->playerType)
        return CM_HIDDEN;
    // A player without a team may invite. In a team only the leader may, and at 8 members the
    // leader sees the row greyed.
    if (!hasTeamRecord(e)) return CM_AVAILABLE;
    if (!leadsTeam(e)) return CM_HIDDEN;
    return e->teamup->memberCount > kTeamFull ? CM_UNAVAILABLE : CM_AVAILABLE;
}
void teamInviteTarget(void*) {
    if (teamInviteVisible(nullptr) != CM_AVAILABLE) return;
    windowSetMode(kWindowTeam, kWdwGrowing);
    runNamed("i");
}

// A team-mate on another map is a target by database id alone: the team window's kick and
// promote buttons act on it as on one standing here.
int teamKickVisible(void*) {
    const Entity* t = tgt();
    // An entity that is not a player rules the row out, but having no entity does not: the
    // membership test below then works from the database id.
    if (t && entKind(t) != kEntKindPlayer) return CM_HIDDEN;
    return teamTargetIsMember(me()) && leadsTeam(me()) ? CM_AVAILABLE : CM_HIDDEN;
}
GUARDED(teamKickTarget, teamKickVisible, "k")

int teamMakeLeagueVisible(void*) {
    const Entity* e = me();
    // Builds on the kick rule, so the player must lead the team and the target must be a member of
    // it. An existing league hides the row.
    if (teamKickVisible(nullptr) != CM_AVAILABLE || hasLeague(e)) return CM_HIDDEN;
    if (e->pl && e->pl->taskforceMode) return CM_HIDDEN;
    if (VTR_CALL_HOOK(g_hooks, eventInstanceState)) return CM_HIDDEN;
    return CM_AVAILABLE;
}
GUARDED(teamMakeLeagueTarget, teamMakeLeagueVisible, "tmtl")

int teamMakeLeaderVisible(void*) {
    return leadsTeam(me()) && teamTargetIsMember(me()) ? CM_AVAILABLE : CM_HIDDEN;
}
GUARDED(teamMakeLeaderTarget, teamMakeLeaderVisible, "ml")

bool teamTargetIsMember(const Entity* e) { return e && team_IsMember(e, entMenuTargetDbId()); }

// ---- Menus

void entContextMenusBuild() {
    if (g_built) return;
    // Set before the building starts, so a call that arrives during it returns at once instead of
    // adding the rows twice.
    g_built = true;
    ContextMenu* player = g_menus[kMenuPlayer] = contextMenu_Create(&hasTargetMenu);
    for (const Row& r : kPlayerRows) addRow(player, &g_lists[kActionsPlayer], r, false);
    addChannelMenu(player);

    // Created without a target condition, because this menu serves targets that have no entity
    // here.
    g_menus[kMenuListed] = contextMenu_Create(nullptr);
    buildListed(g_menus[kMenuListed], &g_lists[kActionsListed]);

    g_menus[kMenuOffline] = contextMenu_Create(nullptr);
    for (const char* label : {"CMAddFriendString", "CMRemoveFriendString", "CMKickFromSgroup", "AddEditNote"})
        addRow(g_menus[kMenuOffline], &g_lists[kActionsOffline], *findRow(label), true);

    g_menus[kMenuCritter] = contextMenu_Create(&hasTargetMenu);
    for (const char* label : {"CMFollowString", "CMInfoString"})
        addRow(g_menus[kMenuCritter], &g_lists[kActionsCritter], *findRow(label), false);

    g_menus[kMenuNpc] = contextMenu_Create(&hasTargetMenu);
    addRow(g_menus[kMenuNpc], &g_lists[kActionsNpc], *findRow("CMFollowString"), false);
    // The row can be a temporary, since addRow copies its pointers into the menu and list and does
    // not keep its address. For an NPC the chat row runs targetTouchNpc instead of starting a
    // tell.
    addRow(g_menus[kMenuNpc], &g_lists[kActionsNpc], Row{"CMChatString", "ChatString", targetTalkVisible, targetTouchNpc},
           false);

    // The pet window's menu for a pet that can only be dismissed.
    g_menus[kMenuPetDismiss] = petDismissMenuBuild();

    g_menus[kMenuObject] = contextMenu_Create(&hasTargetMenu);
    addRow(g_menus[kMenuObject], &g_lists[kActionsObject], Row{"CMInteractString", "InteractString", always, targetTouchNpc},
           false);
    targetWindowTipsRegister();
}

ContextMenu* entContextMenu(int which) {
    entContextMenusBuild();
    // An index outside the range gives null. That includes kEntMenuCount, which entContextMenuFor
    // uses as a marker for pets, so callers handle it before coming here.
    return which >= 0 && which < kEntMenuCount ? g_menus[which] : nullptr;
}

ActionList* entActionList(int which) {
    entContextMenusBuild();
    return which >= 0 && which < kActionListCount ? &g_lists[which] : nullptr;
}

const ActionList* entActionListFor(const Entity* target) {
    // Without an entity the choice rests on the friend and supergroup lists; a target in neither
    // counts as not offline and gets the listed actions.
    if (!target) return entActionList(targetIsOffline() ? kActionsOffline : kActionsListed);
    switch (entKind(target)) {
    case kEntKindNpc: return entActionList(kActionsNpc);
    case kEntKindPlayer: return entActionList(kActionsPlayer);
    case kEntKindCritter: return entActionList(kActionsCritter);
    default: return entActionList(kActionsObject);
    }
}

// Gives a menu index, -1 for no menu, or kEntMenuCount for a pet that takes commands, whose menu
// the petMenuOpen hook opens. Pets are tested first because the installed isPet accepts critters,
// which would otherwise get the critter menu.
int entContextMenuFor(Entity* e) {
    if (!e) return -1;
    const bool pet = VTR_CALL_HOOK(g_hooks, isPet, e);
    if (pet && VTR_CALL_HOOK(g_hooks, petCommandable, e)) return kEntMenuCount;
    if (pet) return kMenuPetDismiss;
    switch (entKind(e)) {
    case kEntKindNpc: return kMenuNpc;
    case kEntKindPlayer: return kMenuPlayer;
    // A critter with this flag set gets the NPC menu, with its chat row, in place of the critter
    // one.
    case kEntKindCritter: return e->entFlags & kEntFlagPseudoNpc ? kMenuNpc : kMenuCritter;
    case kEntKindByTypeName: return kMenuObject;
    default: return -1;
    }
}

void entContextMenuOpen(Entity* e) {
    const int which = entContextMenuFor(e);
    if (which < 0) return;
    if (which == kEntMenuCount) {
        VTR_CALL_HOOK(g_hooks, petMenuOpen, e);
        return;
    }
    ContextMenu* menu = entContextMenu(which);
    // The entity travels with the menu as its data in both cases; only the placement differs.
    if (which == kMenuPetDismiss) openAligned(menu, e);
    else contextMenu_displayAtMouseEx(menu, e);
}

bool targetIsOffline() {
    const int id = entMenuTargetDbId();
    if (!id) return false;
    // The friend list has the first word: a friend shown online there is not offline, whatever the
    // supergroup list says. Someone in neither list counts as not offline.
    if (const FriendEntry* f = friendOf(id)) return !f->online;
    const SupergroupStats* s = sgMember(id);
    return s && !s->online;
}

void targetContextMenuOpen() { openAligned(entContextMenu(targetIsOffline() ? kMenuOffline : kMenuListed), nullptr); }

// Answers with the menu's rule and not the list's own one. An unknown label counts as hidden.
int entMenuRowVisible(const char* menuLabel) {
    const Row* r = findRow(menuLabel);
    return r ? r->visible(r->data) : CM_HIDDEN;
}

void entMenuRowRun(const char* menuLabel) {
    // Runs the action without asking the row's visibility, so the check is left to the action
    // itself. An unknown label does nothing.
    if (const Row* r = findRow(menuLabel)) r->code(r->data);
}

void entMenusInstall() {
    // Starts from the hooks already set, so installing isPet leaves the others as they were.
    EntMenuHooks h = entMenuHooks();
    // A pet: the player's own, or one another player made.
    h.isPet = [](Entity* e) {
        if (entKind(e) != kEntKindCritter) return false;
        // The second test follows the reference to the pet's creator, so another player's pet
        // counts as one too. A critter whose creator is not a player keeps the critter menu.
        return entIsPlayerPet(e) || entKind(erGetEnt(e->erCreator)) == kEntKindPlayer;
    };
    entMenuSetHooks(h);
}

void entMenusResetForTests() {
    // Clears the pending choices and the hooks. Menus already built stay and will call whatever
    // hooks are set next.
    g_swapLeft = 0;
    g_confirmName.clear();
    g_hooks = EntMenuHooks{};
}

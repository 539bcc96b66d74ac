/*
 * Keeps the league's team lists and focus group as member indices derived from the league record,
 * and turns drags into league commands. The indices point into the record's member arrays, so both
 * build functions must run again whenever that record changes, before the rules or drops are used.
 * The rule functions decide whether a move or swap is offered; the drop functions ask them first
 * and send a command only on the available answer, leaving the lists as they are. The leveling
 * pact's leave dialog is a separate loop of confirm, compare and retry.
 */
#include "social/league.h"

#include <algorithm>
#include <string>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "protocol/groups.h"
#include "social/chatroute.h"
#include "widgets/uidialog.h"

namespace {

constexpr int kHidden = 0;
constexpr int kDisabled = 1;
constexpr int kAvailable = 3;
constexpr int kChatTypeErrorLine = 15;

std::vector<std::vector<int>> g_teams;
std::vector<int> g_focusIndices;
std::vector<int> g_focusIds;
void (*g_changed)() = nullptr;

void changed() {
    if (g_changed) g_changed();
}

const League* leagueOf(const Entity* e) { return e && e->leagueId && e->league ? e->league : nullptr; }

// Every loop over the record's member arrays takes its bound from here, so a count outside the
// range cannot run past them.
int memberCount(const League* l) { return std::clamp(l->memberCount, 0, kLeagueMembersMax); }

int memberIndex(const League* l, int dbId) {
    if (!l || !dbId) return -1;
    for (int i = 0; i < memberCount(l); ++i)
        if (l->memberIds[i] == dbId) return i;
    return -1;
}

// The team list holding member index m.
int teamOfIndex(int m) {
    for (size_t t = 0; t < g_teams.size(); ++t)
        if (std::find(g_teams[t].begin(), g_teams[t].end(), m) != g_teams[t].end()) return int(t);
    return -1;
}

// Member indices in g_teams are used on l directly, so the lists must have been built from this
// same league. An index with no team, such as the new-team slot, counts as unlocked.
bool teamLocked(const League* l, int t) {
    if (t < 0 || t >= int(g_teams.size())) return false;
    for (int m : g_teams[size_t(t)])
        if (l->memberFlagB[m]) return true;
    return false;
}

bool leads(const Entity* player, const League* l) { return l && player && l->leaderId == player->dbId; }

}  // namespace

void leagueBuildTeamLists(const League* league) {
    g_teams.clear();
    std::vector<int> leaders;
    if (league) {
        for (int i = 0; i < memberCount(league); ++i) {
            // memberTeams holds the database id of the team's leader, which is what groups the
            // members. Ids 10, 20, 30 with leaders 20, 20, 30 give {1, 0} and {2}: member 1 is the
            // leader and goes to the front.
            const int leader = league->memberTeams[i];
            auto it = std::find(leaders.begin(), leaders.end(), leader);
            if (it == leaders.end()) {
                // leaders and g_teams grow together, so a position found in one is valid in the
                // other.
                leaders.push_back(leader);
                g_teams.push_back({i});
                continue;
            }
            std::vector<int>& team = g_teams[size_t(it - leaders.begin())];
            if (league->memberIds[i] == leader) team.insert(team.begin(), i);
            else team.push_back(i);
        }
    }
    changed();
}

void leagueBuildFocusList(const Entity* player) {
    g_focusIndices.clear();
    const League* l = leagueOf(player);
    if (l) {
        // Walking backwards lets the erase below leave the positions still to visit untouched. It
        // also makes the index list run opposite to the ids. Without a league the ids are kept and
        // only the indices are emptied.
        for (size_t k = g_focusIds.size(); k-- > 0;) {
            const int m = memberIndex(l, g_focusIds[k]);
            if (m >= 0) g_focusIndices.push_back(m);
            else g_focusIds.erase(g_focusIds.begin() + long(k));
        }
    }
    changed();
}

const std::vector<std::vector<int>>& leagueTeamLists() { return g_teams; }
const std::vector<int>& leagueFocusIndices() { return g_focusIndices; }
const std::vector<int>& leagueFocusIds() { return g_focusIds; }

bool leagueFocusHas(int dbId) {
    return dbId && std::find(g_focusIds.begin(), g_focusIds.end(), dbId) != g_focusIds.end();
}

void leagueFocusSet(int dbId, bool add) {
    const League* l = leagueOf(entOwnPlayer());
    const int m = memberIndex(l, dbId);
    if (add) {
        if (m < 0 || leagueFocusHas(dbId)) return;
        g_focusIds.push_back(dbId);
        g_focusIndices.push_back(m);
    } else {
        auto it = std::find(g_focusIds.begin(), g_focusIds.end(), dbId);
        if (it == g_focusIds.end()) return;
        g_focusIds.erase(it);
        // The index is removed by value because the two lists need not share an order. For an id
        // that has left the league m is -1, which matches nothing.
        g_focusIndices.erase(std::remove(g_focusIndices.begin(), g_focusIndices.end(), m), g_focusIndices.end());
    }
    changed();
}

int leagueSwapRule(const Entity* player, int firstSide, int selected) {
    const League* l = leagueOf(player);
    const int m = memberIndex(l, selected);
    if (m < 0 || selected == firstSide) return kHidden;
    // A team leader cannot be swapped, nor can anyone in a locked team.
    if (l->memberTeams[m] == selected || teamLocked(l, teamOfIndex(m))) return kDisabled;
    return leads(player, l) ? kAvailable : kHidden;
}

int leagueMoveRule(const Entity* player, int selected, int t) {
    const League* l = leagueOf(player);
    const int m = memberIndex(l, selected);
    if (m < 0 || t < 0 || teamLocked(l, teamOfIndex(m))) return kHidden;
    const int n = int(g_teams.size());
    if (t > n) return kHidden;
    // t equal to n means a new team, which has no size or lock to check. For an existing team, the
    // eighth member makes it full.
    if (t < n) {
        if (teamOfIndex(m) == t) return kHidden;
        if (g_teams[size_t(t)].size() > 7 || teamLocked(l, t)) return kDisabled;
    }
    return leads(player, l) ? kAvailable : kHidden;
}

bool leagueDropOnTeam(int dragged, int t) {
    const Entity* player = entOwnPlayer();
    const League* l = leagueOf(player);
    const int n = int(g_teams.size());
    if (t < 0) t = n;
    if (t < n && g_teams[size_t(t)].empty()) {
        addSystemChatMsgf(kChatTypeErrorLine, "InvalidTeam");
        return false;
    }
    if (leagueMoveRule(player, dragged, t) != kAvailable) return false;
    // All members of a team share one leader id, so the front one will do; -1 asks for a new team.
    // l is not null here, since the rule hides the move without a league.
    const int leader = t < n ? l->memberTeams[g_teams[size_t(t)].front()] : -1;
    cmdParsef("league_teammove %i %i %i", player->dbId, dragged, leader);
    return true;
}

bool leagueDropOnMember(int dragged, int other) {
    const Entity* player = entOwnPlayer();
    if (leagueSwapRule(player, dragged, other) != kAvailable) return false;
    cmdParsef("league_teamswap %i %i", dragged, other);
    return true;
}

namespace {

void pactLeaveAnswered(void*);
void pactLeaveAgain(void*) { levelingPactLeaveConfirm(); }

void pactLeaveAnswered(void*) {
    const Entity* player = entOwnPlayer();
    const char* typed = dialogGetEntryText();
    const std::string text = typed ? typed : "";
    if (!player) return;
    // The comparison is exact, including case. A mismatch opens a yes/no dialog whose yes answer
    // starts the name entry again.
    if (text == player->name) {
        cmdParse("unlevelingpact_real", 0, 0);
        return;
    }
    // The typed text is shown inside formatted dialog text: it carries no markup of its own.
    const std::string shown = chatLinkArg(text.c_str());
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0,
              localizedPrintf("LevelingPactLeaveFailure", shown.c_str(), player->name), nullptr, &pactLeaveAgain,
              nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

}  // namespace

void levelingPactLeaveConfirm() {
    const Entity* player = entOwnPlayer();
    if (!player) return;
    dialogStd(DIALOG_TEXT_ENTRY, kDialogDefaultWidth, 0,
              localizedPrintf("LevelingPactLeaveWarning", kPactLeaveNameChecks, player->name), "OkString",
              &pactLeaveAnswered, "CancelString", nullptr, 0, nullptr, nullptr, 0, 0, kGroupMemberNameSize - 1, nullptr);
}

void leagueSetChangedCallback(void (*cb)()) { g_changed = cb; }

// The callback stays registered and is not called here.
void leagueReset() {
    g_teams.clear();
    g_focusIndices.clear();
    g_focusIds.clear();
}

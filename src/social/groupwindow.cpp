#include "social/groupwindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "social/chatroute.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr int kChatTypeErrorLine = 15;
constexpr int kTabAll = -1;
constexpr int kTabFocus = -2;

GroupWindowHooks g_hooks;
bool g_details = false;
UITabControl* g_tabs = nullptr;
intptr_t g_lastTab = kTabAll;
std::string g_comment;  // the comment box's text while it is being edited
bool g_editing = false;

int teamMembers(const Entity* e) {
    if (!e || !e->teamId || !e->teamup) return 0;
    const int n = std::clamp(e->teamup->memberCount, 0, kTeamMembersMax);
    return n < 2 ? 0 : n;
}

void* tabData(intptr_t id) { return reinterpret_cast<void*>(id); }

}  // namespace

void groupWindowSetHooks(const GroupWindowHooks& hooks) { g_hooks = hooks; }
const GroupWindowHooks& groupWindowHooks() { return g_hooks; }

float groupFraction(float value, float max) {
    if (!(max > 0)) return 0;
    return std::clamp(value / max, 0.0f, 1.0f);
}

void groupMemberFrameFill(const Entity* e, GroupMemberFrame* frame) {
    SocialVitals v{};
    const SocialCharacterHooks& h = socialCharacterHooks();
    const bool known = e && h.vitals && h.vitals(e, &v);
    frame->healthUnknown = !known;
    if (!known) {
        frame->health = frame->absorb = frame->endurance = 0;
        frame->borderColour = 0xffffff88u;
        return;
    }
    frame->health = groupFraction(v.hitPoints, v.maxHitPoints);
    frame->absorb = groupFraction(v.absorb, v.maxHitPoints);
    frame->endurance = groupFraction(v.endurance, v.maxEndurance);
    frame->name = e->name;
}

bool groupMemberDead(const Entity* e) {
    SocialVitals v{};
    const SocialCharacterHooks& h = socialCharacterHooks();
    return e && h.vitals && h.vitals(e, &v) && v.hitPoints <= 0;
}

std::string groupLeagueShownName(const char* name, bool leaderIcon) {
    const std::string n = name ? name : "";
    const size_t longest = leaderIcon ? 12 : 15;
    if (n.size() <= longest) return n;
    return n.substr(0, longest - 1) + "*";
}

float groupWindowWidth(int window, float scale, int columns, bool oldStyle) {
    const float column = oldStyle ? 220.0f : (window == kWindowLeagueId ? 125.0f : 165.0f);
    return column * scale * float(std::max(columns, 1));
}

int groupWindowMemberCount(int window, const Entity* player) {
    if (window != kWindowLeagueId) return teamMembers(player);
    if (!player || !player->leagueId || !player->league) return 0;
    const intptr_t tab = g_tabs ? reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(g_tabs)) : kTabAll;
    if (tab == kTabFocus) return int(leagueFocusIndices().size());
    const auto& teams = leagueTeamLists();
    if (tab >= 0 && size_t(tab) < teams.size()) return int(teams[size_t(tab)].size());
    return std::clamp(player->league->memberCount, 0, kLeagueMembersMax);
}

bool teamSelectMember(int position, int) {
    Entity* player = entOwnPlayer();
    const int n = teamMembers(player);
    if (!player || position < 1 || position > n || !entIsSelectable(player)) return false;
    const Teamup* team = player->teamup;
    const int dbId = team->memberIds[position - 1];
    Entity* member = entFromDbId(dbId);
    if (member == player) {
        addSystemChatMsgf(kChatTypeErrorLine, "CanSelectSelf");
        return false;
    }
    if (member) {
        if (g_hooks.targetEntity) g_hooks.targetEntity(member);
    } else if (g_hooks.targetById) {
        g_hooks.targetById(team->memberNames[position - 1], dbId);
    }
    return true;
}

bool groupDetails() { return g_details; }

void groupSetDetails(bool on) {
    g_details = on;
    cmdParsef("buffs %i", on ? 1 : 0);
}

void groupDetailsFromServer(bool on) { g_details = on; }

void groupLfgChoose(int row) {
    if (row < 0 || row >= kLfgStatusCount) return;
    const int bits = kLfgStatuses[row].bits;
    if (Entity* e = entOwnPlayer(); e && e->pl) e->pl->lfgStatus = bits;
    cmdParsef("lfgset %i", bits);
}

void groupCommentCommit(const char* text) {
    std::string comment = text ? text : "";
    if (comment.size() >= kGroupCommentMax) comment.resize(kGroupCommentMax - 1);
    std::replace(comment.begin(), comment.end(), '\n', ' ');
    std::replace(comment.begin(), comment.end(), '\r', ' ');
    Entity* e = entOwnPlayer();
    if (e && e->pl) std::snprintf(e->pl->comment, sizeof e->pl->comment, "%s", comment.c_str());
    if (comment.empty()) return;
    // The comment is the line's rest: one pair of quotes keeps "$$" and quotes in it inert.
    cmdParseDefault(("comment " + chatQuotedArg(comment.c_str())).c_str());
}

void groupFindMember(int window) {
    lfgSetMode(window);
    cmdParseDefault("sea +lfg");
}

UITabControl* groupTabControl() {
    if (!g_tabs) groupTabsRebuild();
    return g_tabs;
}

void groupTabsRebuild() {
    if (g_tabs) {
        g_lastTab = reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(g_tabs));
        uiTabControlClear(g_tabs);
    } else {
        g_tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    uiTabControlAdd(g_tabs, "AllString", tabData(kTabAll));
    if (!leagueFocusIds().empty()) uiTabControlAdd(g_tabs, "FocusGroupString", tabData(kTabFocus));
    const size_t teams = std::min(leagueTeamLists().size(), size_t(kLeagueTeamsMax));
    for (size_t t = 0; t < teams; ++t) {
        char label[24];
        std::snprintf(label, sizeof label, "%zu", t + 1);
        uiTabControlAdd(g_tabs, label, tabData(intptr_t(t)));
    }
    uiTabControlSelectByData(g_tabs, tabData(g_lastTab));
}

void leagueWindowRefresh() {
    const Entity* e = entOwnPlayer();
    leagueBuildTeamLists(e && e->leagueId ? e->league : nullptr);
    leagueBuildFocusList(e);
}

void leagueWindowFree() { leagueBuildTeamLists(nullptr); }

void groupEditReset() {
    g_comment.clear();
    g_editing = false;
}

void groupWindowReset() {
    groupEditReset();
    if (g_tabs) uiTabControlDestroy(g_tabs);
    g_tabs = nullptr;
    g_lastTab = kTabAll;
    g_details = false;
}

// The draw functions of the team and league windows (6, 115), the looking-for-group window (26)
// and the friends window (10), immediate-mode over the window's placement. The lists and rules
// they show are kept by groupwindow, league, lfg and friendwindow.
#include <algorithm>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/friendwindow.h"
#include "social/gfriends.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"

namespace {

constexpr uint32_t kHealthColour = 0xff6666ffu;
constexpr uint32_t kAbsorbColour = 0x888888ffu;
constexpr uint32_t kEnduranceColour = 0x6666ffffu;
constexpr uint32_t kTeamColours[kLeagueTeamsMax] = {0xff00ffffu, 0xffff00ffu, 0x00ffffffu,
                                                    0xff0000ffu, 0xffa500ffu, 0x111155ffu};
constexpr float kEmptyWidth = 300, kEmptyHeight = 192;
constexpr float kBottomHeight = 30;
constexpr int kDeadCycle = 90;

struct Placement {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
};

bool placed(int id, Placement* p) {
    const int mode = windowGetMode(id);
    if (mode != kWdwOpen && mode != kWdwGrowing) return false;
    if (!windowGetDims(id, &p->x, &p->y, &p->z, &p->width, &p->height, &p->scale, &p->colour, &p->back)) return false;
    if (!(p->scale > 0)) p->scale = 1;
    return true;
}

bool button(const char* key, float x, float y, float z, float width, float scale, bool enabled) {
    return drawGenericButton(0, key, nullptr, nullptr, x, y, z, width * scale, scale, enabled ? 0 : kGenericGrey) &&
           enabled;
}

void bar(float x, float y, float z, float width, float height, float fraction, uint32_t colour) {
    if (fraction <= 0) return;
    drawFlatFrame(colour, colour, 1, 1, x, y, z, width * fraction, height, 1);
}

struct Member {
    int dbId;
    const char* name;
    int team;  // league team index, -1 in the team window
};

// The members the window shows, in order.
std::vector<Member> members(int window, const Entity* player) {
    std::vector<Member> out;
    if (window == kWindowTeamId) {
        if (!groupWindowMemberCount(window, player)) return out;
        const Teamup* t = player->teamup;
        for (int i = 0; i < std::min(t->memberCount, kTeamMembersMax); ++i)
            out.push_back({t->memberIds[i], t->memberNames[i], -1});
        return out;
    }
    if (!player || !player->leagueId || !player->league) return out;
    const League* l = player->league;
    const auto& teams = leagueTeamLists();
    for (size_t t = 0; t < teams.size() && t < size_t(kLeagueTeamsMax); ++t)
        for (int m : teams[t]) out.push_back({l->memberIds[m], l->memberNames[m], int(t)});
    return out;
}

int leaderKind(int window, const Entity* player, int dbId) {
    if (window == kWindowTeamId) return player->teamup && player->teamup->leaderId == dbId ? 1 : 0;
    const League* l = player->league;
    if (l->leaderId == dbId) return 3;
    for (int i = 0; i < std::min(l->memberCount, kLeagueMembersMax); ++i)
        if (l->memberIds[i] == dbId && l->memberTeams[i] == dbId) return 2;
    return 0;
}

void lfgPanel(const Placement& p, float y) {
    Entity* player = entOwnPlayer();
    const int status = player && player->pl ? player->pl->lfgStatus : 0;
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    printTextEx(p.x + 10 * p.scale, y + 16 * p.scale, p.z + 2, p.scale, p.scale, 0, lfgStatusFor(status).titleKey);
    const float cell = (p.width - 20 * p.scale) / float(kLfgStatusCount);
    for (int i = 0; i < kLfgStatusCount; ++i) {
        const float cx = p.x + 10 * p.scale + cell * float(i);
        const bool chosen = kLfgStatuses[i].bits == status;
        drawFlatFrame(kLfgStatuses[i].colour, chosen ? 0xffffffffu : 0x000000ffu, 1, 2, cx, y + 24 * p.scale, p.z + 1,
                      cell - 2 * p.scale, 16 * p.scale, 1);
        CBox box;
        BuildCBox(&box, cx, y + 24 * p.scale, cell - 2 * p.scale, 16 * p.scale);
        if (mouseClickHit(&box, kMouseButtonLeft)) groupLfgChoose(i);
    }
    printTextEx(p.x + 10 * p.scale, y + 58 * p.scale, p.z + 2, p.scale, p.scale, 0, "CommentString");
    if (player && player->pl)
        printTextRaw(p.x + 10 * p.scale, y + 74 * p.scale, p.z + 2, p.scale * 0.8f, p.scale * 0.8f, 0, player->pl->comment);
}

}  // namespace

void groupMemberFrameDraw(const GroupMemberFrame& f) {
    const float s = f.scale;
    const float h = kGroupRowHeight * s - 2 * s;
    drawFramePlain(0x000000aau, f.borderColour, 1, 4, f.x, f.y, f.z, f.width, h, s);
    const float barWidth = f.width - 8 * s;
    const float health = std::min(f.health + f.absorb, 1.0f);
    bar(f.x + 4 * s, f.y + 12 * s, f.z + 1, barWidth, 4 * s, health, kHealthColour);
    bar(f.x + 4 * s + barWidth * f.health, f.y + 12 * s, f.z + 2, barWidth, 4 * s, std::min(f.absorb, 1 - f.health),
        kAbsorbColour);
    bar(f.x + 4 * s, f.y + 17 * s, f.z + 1, barWidth, 3 * s, f.endurance, kEnduranceColour);
    fontSet(&defaultFont);
    fontColor(f.selected ? 0xffff00ffu : 0xffffffffu, f.selected ? 0xffff00ffu : 0xffffffffu);
    printTextRaw(f.x + 4 * s, f.y + 10 * s, f.z + 3, s * 0.7f, s * 0.7f, 0, f.name.c_str());
}

int groupWindow() {
    const int window = windowCurrent() == kWindowLeagueId ? kWindowLeagueId : kWindowTeamId;
    Placement p;
    Entity* player = entOwnPlayer();
    if (!placed(window, &p) || !player) return 0;
    const std::vector<Member> list = members(window, player);
    const int target = groupWindowHooks().targetDbId ? groupWindowHooks().targetDbId() : 0;
    const bool oldStyle = chatOption("UseOldTeamUI") != 0;
    if (list.empty()) {
        windowSetDims(window, p.x, p.y, kEmptyWidth * p.scale, kEmptyHeight * p.scale);
        drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, kEmptyWidth * p.scale, kEmptyHeight * p.scale, p.scale);
        if (window != kWindowTeamId) return 0;
        if (player->pl && player->pl->taskforceMode) {
            if (button("QuitTaskForce", p.x + 150 * p.scale, p.y + 170 * p.scale, p.z + 2, 120, p.scale, true))
                cmdParseDefault("leaveTeam");
            return 0;
        }
        p.width = kEmptyWidth * p.scale;
        lfgPanel(p, p.y);
        if (button("FindMember", p.x + 150 * p.scale, p.y + 170 * p.scale, p.z + 2, 120, p.scale, true))
            groupFindMember(window);
        return 0;
    }
    const float width = groupWindowWidth(window, p.scale, 1, oldStyle);
    const float height = (kGroupRowHeight * float(list.size()) + kBottomHeight + 8) * p.scale;
    windowSetDims(window, p.x, p.y, width, height);
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, width, height, p.scale);
    for (size_t i = 0; i < list.size(); ++i) {
        const Member& m = list[i];
        GroupMemberFrame f{};
        f.x = p.x + 4 * p.scale;
        f.y = p.y + 4 * p.scale + kGroupRowHeight * p.scale * float(i);
        f.z = p.z + 1;
        f.width = width - 8 * p.scale;
        f.scale = p.scale;
        const Entity* e = entFromDbId(m.dbId);
        groupMemberFrameFill(e, &f);
        f.name = window == kWindowLeagueId ? groupLeagueShownName(m.name, leaderKind(window, player, m.dbId) != 0)
                                           : std::string(m.name);
        f.leaderKind = leaderKind(window, player, m.dbId);
        f.selected = target && target == m.dbId;
        f.activePlayer = m.dbId == player->dbId;
        f.memberIndex = int(i);
        f.windowId = window;
        f.oldStyle = oldStyle;
        if (!f.healthUnknown) {
            f.borderColour = !groupMemberDead(e) ? kHealthColour
                                          : ((int(i) * 10 + g_frame.frameCount) % kDeadCycle < kDeadCycle / 2
                                                 ? 0x990000ffu
                                                 : 0xff0000ffu);
        }
        if (m.team >= 0 && m.team % 2) f.borderColour &= 0xaaaaaaffu;
        groupMemberFrameDraw(f);
        if (m.team >= 0) drawFlatFrame(kTeamColours[m.team], kTeamColours[m.team], 1, 2, f.x + f.width - 8 * p.scale,
                                       f.y + 2 * p.scale, f.z + 3, 6 * p.scale, 6 * p.scale, 1);
        CBox box;
        BuildCBox(&box, f.x, f.y, f.width, kGroupRowHeight * p.scale);
        if (window == kWindowTeamId && mouseClickHit(&box, kMouseButtonLeft)) teamSelectMember(int(i) + 1, 0);
    }
    const float by = p.y + height - (kBottomHeight / 2 + 2) * p.scale;
    const bool leader = window == kWindowTeamId ? player->teamup && player->teamup->leaderId == player->dbId
                                                : player->league->leaderId == player->dbId;
    if (leader && button("FindString", p.x + width / 4, by, p.z + 2, 60, p.scale, true)) cmdParseDefault("sea");
    if (button(oldStyle ? "QuitTeam" : "QuitToolTip", p.x + width * 3 / 4, by, p.z + 2, 60, p.scale, true))
        cmdParseDefault("leaveTeam");
    return 0;
}

int lfgWindow() {
    Placement p;
    if (!placed(kWdwSearch, &p) || !entOwnPlayer()) return 0;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, p.scale);
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    const char* key = lfgCountKey();
    printTextEx(p.x + 10 * p.scale, p.y + 20 * p.scale, p.z + 2, p.scale, p.scale, 0, key, lfgMatchCount());
    float y = p.y + 40 * p.scale;
    for (size_t i = 0; i < lfgResults().size(); ++i) {
        const LfgResult& r = lfgResults()[i];
        if (y > p.y + p.height - 40 * p.scale) break;
        CBox row;
        BuildCBox(&row, p.x, y - 12 * p.scale, p.width, 16 * p.scale);
        if (mouseClickHit(&row, kMouseButtonLeft)) lfgSelect(int(i));
        if (int(i) == lfgSelected()) drawFlatFrame(0x304060ffu, 0x304060ffu, 1, 1, p.x + 4 * p.scale, y - 12 * p.scale,
                                                   p.z + 1, p.width - 8 * p.scale, 16 * p.scale, 1);
        const LfgStatus& status = lfgStatusFor(r.lfgStatus);
        drawFlatFrame(status.colour, status.colour, 1, 2, p.x + 10 * p.scale, y - 10 * p.scale, p.z + 1, 10 * p.scale,
                      10 * p.scale, 1);
        printTextEx(p.x + 26 * p.scale, y, p.z + 2, 0.65f * p.scale, 0.65f * p.scale, 0, "%d", r.level + 1);
        printTextRaw(p.x + 56 * p.scale, y, p.z + 2, 0.65f * p.scale, 0.65f * p.scale, 0, r.name);
        printTextRaw(p.x + 200 * p.scale, y, p.z + 2, 0.65f * p.scale, 0.65f * p.scale, 0, r.mapName);
        printTextRaw(p.x + 330 * p.scale, y, p.z + 2, 0.65f * p.scale, 0.65f * p.scale, 0,
                     lfgShownComment(r.comment).c_str());
        y += 16 * p.scale;
    }
    const float by = p.y + p.height - 20 * p.scale;
    if (button("SearchString", p.x + 70 * p.scale, by, p.z + 2, 100, p.scale, true)) {
        lfgSelect(-1);
        lfgSendSearch(LfgSearch{});
    }
    const bool chosen = lfgSelected() >= 0;
    if (button("TellString", p.x + 190 * p.scale, by, p.z + 2, 100, p.scale, chosen)) lfgTellSelected();
    if (button("InviteString", p.x + 310 * p.scale, by, p.z + 2, 100, p.scale, chosen)) lfgInviteSelected();
    return 0;
}

int friendWindow() {
    friendWindowUpdateTabs();
    Placement p;
    Entity* player = entOwnPlayer();
    if (!placed(kWindowFriendsId, &p) || !player) return 0;
    friendWindowFitGlobal();
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, p.scale);
    float top = p.y;
    if (!friendWindowLocalOnly()) {
        const auto& tabs = friendWindowTabs();
        const float cell = p.width / float(std::max<size_t>(tabs.size(), 1));
        for (size_t i = 0; i < tabs.size(); ++i) {
            const bool current = int(i) == friendWindowCurrentTab();
            drawFlatFrame(current ? p.colour : p.back, p.colour, 1, 3, p.x + cell * float(i), p.y, p.z + 1, cell,
                          22 * p.scale, 1);
            fontSet(&defaultFont);
            fontColor(0xffffffffu, 0xffffffffu);
            printTextRaw(p.x + cell * float(i) + 4 * p.scale, p.y + 16 * p.scale, p.z + 2, 0.7f * p.scale,
                         0.7f * p.scale, 0, tabs[i].caption.c_str());
            CBox box;
            BuildCBox(&box, p.x + cell * float(i), p.y, cell, 22 * p.scale);
            if (mouseClickHit(&box, kMouseButtonLeft)) friendWindowPickTab(int(i));
        }
        top += 25 * p.scale;
    }
    const auto& tabs = friendWindowTabs();
    const int kind = tabs.empty() ? kFriendTabLocal : tabs[size_t(friendWindowCurrentTab())].kind;
    // The chat server's lists and a joined channel's members draw themselves under the tab list.
    if (kind == kFriendTabGlobal || kind == kFriendTabIgnore) {
        (kind == kFriendTabGlobal ? globalFriendsTab : globalIgnoreTab)(p.x, top, p.z + 1, p.width,
                                                                       p.y + p.height - top, p.scale, p.colour);
        return 0;
    }
    if (kind == kFriendTabChannel) {
        channelMembersTab(p.x, top, p.z + 1, p.width, p.y + p.height - top, p.scale, p.colour,
                          chatJoinedChannelFind(tabs[size_t(friendWindowCurrentTab())].caption.c_str()));
        return 0;
    }
    if (kind != kFriendTabLocal && kind != kFriendTabPact) return 0;
    const std::vector<FriendRow> rows = kind == kFriendTabPact ? friendPactRows(player) : friendLocalRows(player);
    fontSet(&defaultFont);
    if (rows.empty()) {
        fontColor(0xffffffffu, 0xffffffffu);
        printTextEx(p.x + p.width / 2, top + (p.y + p.height - top) / 2, p.z + 2, p.scale, p.scale, 0,
                    kind == kFriendTabPact ? "LevelingPactNotAMember" : "NoFriendsString");
        return 0;
    }
    friendFollowTarget(rows);
    float y = top + 3 * p.scale;
    for (const FriendRow& r : rows) {
        if (y + 20 * p.scale > p.y + p.height - 40 * p.scale) break;
        const uint32_t colour = r.dbId == friendSelectedId() ? 0xffffffffu : r.colour;
        fontColor(colour, colour);
        printTextRaw(p.x + 6 * p.scale, y + 18 * p.scale, p.z + 2, p.scale, p.scale, 0, r.name.c_str());
        if (kind == kFriendTabLocal)
            printTextRaw(p.x + p.width / 2, y + 18 * p.scale, p.z + 2, p.scale, p.scale, 0, r.status.c_str());
        CBox box;
        BuildCBox(&box, p.x, y, p.width, 20 * p.scale);
        if (mouseClickHit(&box, kMouseButtonLeft)) friendSelectRow(r);
        y += 20 * p.scale;
    }
    const float by = p.y + p.height - 23 * p.scale;
    if (kind == kFriendTabLocal) {
        if (button("RemoveString", p.x + p.width / 2, by, p.z + 2, 75, p.scale, friendSelectedId() != 0))
            friendRemoveSelected(player);
    } else if (button("LevelingPactLeaveBtn", p.x + p.width / 2, by, p.z + 2, 100, p.scale, player->levelingPactId != 0)) {
        friendPactLeave(player);
    }
    return 0;
}

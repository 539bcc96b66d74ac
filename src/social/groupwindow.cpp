/*
 * Holds the state and rules behind the team and league windows: member frame values, selection,
 * dragging, tabs, buttons, tooltips and the looking-for-group panel. Target, menu and HUD work
 * goes out through hook tables, and changes for the server leave as command lines. The tab
 * control, status box and comment box are built on first request and kept in file-level variables.
 * League views read the team and focus lists that leagueWindowRefresh builds, so counts and
 * columns follow the last refresh. groupWindowReset puts the shared state back to its start
 * values, after which the getters build again.
 */
#include "social/groupwindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/cmdparse.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "entity/tray.h"
#include "social/chatroute.h"
#include "social/gifts.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "core/language/msgformat.h"
#include "ui/uiart.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"

namespace {

constexpr int kChatTypeErrorLine = 15;
constexpr int kTabAll = kGroupViewAll;
constexpr int kTabFocus = kGroupViewFocus;
constexpr int kStatusComboWidth = 240;
// The header writes the tooltip slot ranges as plain numbers, so these two checks stop the build
// when the league size or the button sets change without them; otherwise slots of different kinds
// would overlap.
static_assert(kGroupTipLeader - kGroupTipFrame == kLeagueMembersMax);
static_assert(kGroupTipExit - kGroupTipButton == kGroupButtonSets * kGroupButtonsPerSet);

bool g_details = false;
UITabControl* g_tabs = nullptr;
// The view to select again after a rebuild. It is refreshed from the control just before the tabs
// are cleared, so between rebuilds it can lag behind the tab in view.
intptr_t g_lastTab = kTabAll;
// True from the first step with focus until the text is committed or the box is reset.
bool g_editing = false;
UIEdit* g_commentBox = nullptr;
ComboBox* g_statusCombo = nullptr;
int g_leagueFlags = 0;
// The wished column count, which may exceed the present team count; groupLeagueColumns limits it
// on reading.
int g_leagueColumns = 1;
int g_dragged = 0;
ToolTip g_tips[kGroupTipCount] = {};
std::unordered_map<int, AtlasTex*> g_icons[2];  // by database id (members are players), alive and dead

// The art when the atlas has it, else null (the atlas answers white for unknown names).
AtlasTex* artIfAny(const std::string& name) {
    AtlasTex* t = uiArt(name.c_str());
    return t && t != uiArtWhite() ? t : nullptr;
}

// A count that is fit for indexing the team's member arrays: it is held to kTeamMembersMax, and a
// missing entity, a missing team or a team of one gives 0.
int teamMembers(const Entity* e) {
    if (!e || !e->teamId || !e->teamup) return 0;
    const int n = std::clamp(e->teamup->memberCount, 0, kTeamMembersMax);
    return n < 2 ? 0 : n;
}

// A tab carries its view number in the pointer itself, so nothing is allocated and the pointer
// must not be followed. Going through intptr_t keeps the negative views -1 and -2 intact.
void* tabData(intptr_t id) { return reinterpret_cast<void*>(id); }

}  // namespace

float groupFraction(float value, float max) {
    // Written as a negated test so that a NaN maximum also gives 0 instead of reaching the
    // division.
    if (!(max > 0)) return 0;
    return std::clamp(value / max, 0.0f, 1.0f);
}

// Fills the frame from the vitals hook. With unknown vitals it clears the three fractions, sets a
// fixed border and leaves the name as the caller had it; with known vitals it leaves the border to
// the caller.
void groupMemberFrameFill(const Entity* e, GroupMemberFrame* frame) {
    SocialVitals v{};
    const SocialCharacterHooks& h = socialCharacterHooks();
    const bool known = e && VTR_CALL_HOOK(h, vitals, e, &v);
    frame->healthUnknown = !known;
    if (!known) {
        frame->health = frame->absorb = frame->endurance = 0;
        frame->borderColour = 0xffffff88u;
        return;
    }
    frame->health = groupFraction(v.hitPoints, v.maxHitPoints);
    // Absorb is measured against maximum hit points, not a maximum of its own, so it shares the
    // health bar's scale: 100 absorb on 400 hit points gives 0.25.
    frame->absorb = groupFraction(v.absorb, v.maxHitPoints);
    frame->endurance = groupFraction(v.endurance, v.maxEndurance);
    frame->name = e->name;
}

AtlasTex* groupMemberIcon(const Entity* e, bool dead) {
    if (!e) return nullptr;
    auto& cache = g_icons[dead ? 1 : 0];
    // A stored null counts as a hit too, so missing art is searched for once per member. An entry
    // stays until groupWindowReset, even if the member's class name would now differ.
    if (auto it = cache.find(e->dbId); it != cache.end()) return it->second;
    const SocialCharacterHooks& h = socialCharacterHooks();
    const CharacterClass* c = VTR_CALL_HOOK(h, entityClass, e);
    const char* name = c && VTR_HOOK_INSTALLED(h, className) ? h.className(c) : nullptr;
    if (!name) return nullptr;  // no class yet: asked again next time
    // Cuts after the first underscore and no further: "A_B_C" gives "B_C", and "B_C_dead" for a
    // dead member.
    const char* under = std::strchr(name, '_');
    const std::string suffix = std::string(under ? under + 1 : name) + (dead ? "_dead" : "");
    AtlasTex* icon = artIfAny("League_icon_v_" + suffix);
    if (!icon) icon = artIfAny("League_icon_" + suffix);
    if (!icon && dead) icon = uiArt("teamup_skull.tga");
    cache[e->dbId] = icon;
    return icon;
}

// A dead member's border ignores the health colour and pulses, dark for 45 frames and bright for
// 45. Each step in index runs 10 frames ahead: index 2 at frame 30 gives 50, which lies in the
// bright half.
uint32_t groupMemberBorder(const Entity* e, float health, int index, int frame) {
    if (groupMemberDead(e))
        return (index * 10 + frame) % kDeadCycle < kDeadCycle / 2 ? 0x990000ffu : 0xff0000ffu;
    const SocialHudHooks& h = socialHudHooks();
    return VTR_HOOK_INSTALLED(h, healthColour) ? h.healthColour(health) : 0xff6666ffu;
}

std::string groupHealthTip(const GroupMemberFrame& f) {
    auto percent = [](float v) { return int(std::lround(v * 100)); };
    std::string tip;
    // Unknown health is tested first because groupMemberFrameFill sets the fractions to 0 in that
    // case, which would otherwise read as a real 0 percent.
    if (f.healthUnknown) tip = localizedPrintf("teamUnknownHealthTip");
    else if (f.absorb > 0)
        tip = localizedPrintf("teamHealthAndAbsorbTip", percent(f.health), percent(f.absorb), percent(f.endurance));
    else tip = localizedPrintf("teamHealthTip", percent(f.health), percent(f.endurance));
    if (f.activePlayer) tip = tip + "\n" + localizedPrintf("ThisIsActivePlayer");
    return tip;
}

void groupToolTip(int slot, float x, float y, float width, float height, const char* text, bool verbatim, int window) {
    if (slot < 0 || slot >= kGroupTipCount || !text) return;
    ToolTip* tip = &g_tips[slot];
    // The list is given the address of a slot in the static array, so the same slot can be updated
    // on later frames without allocating.
    addToolTip(tip);
    // The tooltip area is stored as two corners, not as a corner and a size.
    const float area[4] = {x, y, x + width, y + height};
    setToolTipEx(tip, area, text, nullptr, kToolTipGameMenu, window, 0, verbatim ? kToolTipVerbatim : 0);
}

int groupLeagueFlags() { return g_leagueFlags; }
// The mask drops bits other than the two known flags, so a stray value cannot enter the stored
// state.
void groupLeagueToggle(int flag) { g_leagueFlags ^= flag & (kLeagueSeveralColumns | kLeagueCompact); }

// Limits the wish to the teams present without overwriting it: a wish of 4 with 2 teams shows 2,
// and shows 4 again once 4 teams exist. An empty league counts as one team.
int groupLeagueColumns() {
    const int teams = std::max(1, int(std::min(leagueTeamLists().size(), size_t(kLeagueTeamsMax))));
    return std::clamp(g_leagueColumns, 1, teams);
}

void groupLeagueStepColumns(int delta) {
    // Steps from the count in view, not from the stored wish: with 4 stored and 2 shown, a step of
    // -1 gives 1 and is visible at once.
    g_leagueColumns = std::clamp(groupLeagueColumns() + delta, 1, kLeagueTeamsMax);
}

int groupLeagueView() {
    return g_tabs ? int(reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(g_tabs))) : kTabAll;
}

int groupLeagueColumnOf(int team, int teams, int columns) {
    columns = std::clamp(columns, 1, std::max(teams, 1));
    // Rounds up so that every team finds a place: 5 teams in 2 columns make 3 per column, so teams
    // 0 to 2 go to column 0 and teams 3 and 4 to column 1.
    const int perColumn = (std::max(teams, 1) + columns - 1) / columns;
    return std::clamp(team / perColumn, 0, columns - 1);
}

int groupDraggedMember() { return g_dragged; }
void groupDragStart(int dbId) { g_dragged = dbId; }
void groupDragCancel() { g_dragged = 0; }

bool groupDragDrop(int team, int otherDbId) {
    const int dragged = g_dragged;
    // Cleared before the checks, so a drop ends the drag whether or not it leads to a move.
    g_dragged = 0;
    if (!dragged || otherDbId == dragged) return false;
    // A member under the pointer takes precedence, and the team index matters only when otherDbId
    // is 0.
    return otherDbId ? leagueDropOnMember(dragged, otherDbId) : leagueDropOnTeam(dragged, team);
}

// The scale grows with the window's height: scale 1 at height 200 dragged by 50 gives 1.25. A
// start height or scale of 0 or less skips the division. minScale must not exceed kGroupScaleMax,
// since std::clamp needs ordered bounds.
float groupResizeScale(float startScale, float startHeight, float dy, float minScale) {
    if (!(startHeight > 0) || !(startScale > 0)) return std::clamp(startScale, minScale, kGroupScaleMax);
    return std::clamp(startScale * (startHeight + dy) / startHeight, minScale, kGroupScaleMax);
}

ComboBox* groupStatusCombo() {
    if (!g_statusCombo) {
        g_statusCombo = new ComboBox{};
        comboboxInitMulti(g_statusCombo, 0, 0, 0, kStatusComboWidth, 20, 200, kWindowTeamId);
        // The status bits are handed over with each row because groupStatusComboSync later selects
        // by those bits, not by row number.
        for (int i = 0; i < kLfgStatusCount; ++i)
            comboboxAddElement(g_statusCombo, 0, uiArt(kLfgStatuses[i].icon), kLfgStatuses[i].key,
                               kLfgStatuses[i].titleKey, kLfgStatuses[i].bits, kLfgStatuses[i].colour, 0xffffffffu);
    }
    return g_statusCombo;
}

void groupStatusComboSync() {
    ComboBox* cb = groupStatusCombo();
    const Entity* e = entOwnPlayer();
    // Without a player the status for 0 is looked up, so the box still gets a selection.
    comboboxSetCurrentById(cb, lfgStatusFor(e && e->pl ? e->pl->lfgStatus : 0).bits);
}

UIEdit* groupCommentBox() {
    if (!g_commentBox) {
        g_commentBox = uiEditCreateSimple();
        // One less than the comment size, leaving room for the terminating zero.
        uiEditSetLimit(g_commentBox, kEditLimitChars, kGroupCommentMax - 1);
        const Entity* e = entOwnPlayer();
        // The stored comment is copied in at creation only; later calls return the box with
        // whatever has been typed.
        if (e && e->pl) uiEditSetUTF8Text(g_commentBox, e->pl->comment);
    }
    return g_commentBox;
}

// Meant to be called every frame: it notes the focus while it lasts and commits once on the first
// call without it. Further calls without focus do nothing.
void groupCommentFocusStep(bool focused) {
    if (focused) {
        g_editing = true;
        return;
    }
    if (!g_editing) return;
    g_editing = false;
    std::string text;
    uiEditGetUTF8Text(groupCommentBox(), &text);
    groupCommentCommit(text.c_str());
}

bool groupMemberDead(const Entity* e) {
    // Unknown vitals count as not dead, so a member without them gets no death pulse.
    SocialVitals v{};
    const SocialCharacterHooks& h = socialCharacterHooks();
    return e && VTR_CALL_HOOK(h, vitals, e, &v) && v.hitPoints <= 0;
}

std::string groupLeagueShownName(const char* name, bool leaderIcon) {
    const std::string n = name ? name : "";
    const size_t longest = leaderIcon ? 12 : 15;
    if (n.size() <= longest) return n;
    // The star takes the last permitted place, so the result stays within the limit: a
    // 13-character name beside an icon becomes 11 characters and the star.
    return n.substr(0, longest - 1) + "*";
}

float groupWindowWidth(int window, float scale, int columns, bool oldStyle) {
    // The old style sets one column width for both windows. Three league columns at scale 0.8 in
    // the new style give 125 * 0.8 * 3 = 300.
    const float column = oldStyle ? 220.0f : (window == kWindowLeagueId ? 125.0f : 165.0f);
    return column * scale * float(std::max(columns, 1));
}

int groupWindowMemberCount(int window, const Entity* player) {
    if (window != kWindowLeagueId) return teamMembers(player);
    if (!player || !player->leagueId || !player->league) return 0;
    const intptr_t tab = g_tabs ? reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(g_tabs)) : kTabAll;
    if (tab == kTabFocus) return int(leagueFocusIndices().size());
    const auto& teams = leagueTeamLists();
    // A tab number beyond the current team lists, like the "all" view, falls through to the count
    // of the whole league.
    if (tab >= 0 && size_t(tab) < teams.size()) return int(teams[size_t(tab)].size());
    return std::clamp(player->league->memberCount, 0, kLeagueMembersMax);
}

bool teamSelectMember(int position, int) {
    Entity* player = entOwnPlayer();
    const int n = teamMembers(player);
    // The range check comes before the arrays are read; teamMembers gives 0 without a team, so
    // every position fails then.
    if (!player || position < 1 || position > n) return false;
    return groupSelectMember(player->teamup->memberIds[position - 1], player->teamup->memberNames[position - 1]);
}

bool groupSelectMember(int dbId, const char* name) {
    Entity* player = entOwnPlayer();
    if (!player || !entIsSelectable(player)) return false;
    Entity* member = entFromDbId(dbId);
    // The player is known to be non-null here, so a member who has no entity cannot match and goes
    // on to selection by id.
    if (member == player) {
        addSystemChatMsgf(kChatTypeErrorLine, "CanSelectSelf");
        return false;
    }
    const SocialTargetHooks& h = socialTargetHooks();
    if (member) {
        VTR_CALL_HOOK(h, setEntity, member);
    } else if (VTR_HOOK_INSTALLED(h, setById)) {
        h.setById(name ? name : "", dbId);
    }
    return true;
}

void groupMemberMenu(int dbId, const char* name) {
    Entity* member = entFromDbId(dbId);
    const SocialTargetHooks& h = socialTargetHooks();
    if (member) {
        // The player's own frame opens the menu without changing the current target.
        if (member != entOwnPlayer() && VTR_HOOK_INSTALLED(h, setEntity)) h.setEntity(member);
        VTR_CALL_HOOK(h, openEntityMenu, member);
        return;
    }
    // openPlayerMenu takes no argument, so the target must be set before it is called.
    VTR_CALL_HOOK(h, setById, name ? name : "", dbId);
    VTR_CALL_HOOK(h, openPlayerMenu);
}

bool groupGiftDrop(int dbId) {
    const SocialHudHooks& hud = socialHudHooks();
    const TrayObj* obj = VTR_CALL_HOOK(hud, draggedTrayObj);
    if (!obj || (obj->type != kGiftInspiration && obj->type != kGiftEnhancement) || !entFromDbId(dbId)) return false;
    const int receiver = VTR_HOOK_INSTALLED(giftHooks(), serverIdOfDbId) ? giftHooks().serverIdOfDbId(dbId) : kGiftNoReceiver;
    // Leaving here keeps the drag running, since dragEnd has not been called yet.
    if (receiver == kGiftNoReceiver) return false;
    // The gift is taken from the tray object before the drag ends; obj belongs to the drag and is
    // not read afterwards.
    const GiftObject gift = giftObjectOfTray(obj);
    VTR_CALL_HOOK(hud, dragEnd);
    return giftSendTrayObj(receiver, gift);
}

namespace {
// Rows follow the order of GroupButtonSet, which groupButtons uses as the index. Every entry has
// either a menu row or a console line, and the other is null.
constexpr GroupButton kButtons[kGroupButtonSets][kGroupButtonsPerSet] = {
    {{"KickMemberToolTip", "CMKickFromTeam", "CMKickFromTeam", nullptr, "League_Icon_Boot", "KickMember", nullptr},
     {"PromoteToolTip", "CMKickFromTeam", "CMMakeLeader", nullptr, "League_Icon_Team_Leader", "PromoteString", nullptr},
     {"FindToolTip", nullptr, nullptr, "sea", "League_Icon_Mag_Glass", "FindString", nullptr}},
    {{"WithDrawTeamToolTip", nullptr, nullptr, "leagueWithdrawTeam", "League_Icon_Withdrawal_Arrow", nullptr,
      "League_Icon_Team"},
     {"ToggleTeamLockToolTip", nullptr, nullptr, "leagueToggleTeamLock", "League_Icon_Lock_Open", nullptr,
      "League_Icon_Team"},
     {"PromoteStringToolTip", "CMKickFromTeam", "CMMakeLeader", nullptr, "League_Icon_Team_Leader", nullptr, nullptr}},
    {{"KickMemberToolTip", "CMKickFromLeague", "CMKickFromLeague", nullptr, "League_Icon_Boot", nullptr, nullptr},
     {"PromoteToolTip", "CMLeagueMakeLeader", "CMLeagueMakeLeader", nullptr, "League_Icon_League_Leader", nullptr,
      nullptr},
     {"FindToolTip", nullptr, nullptr, "sea", "League_Icon_Mag_Glass", nullptr, nullptr}},
};
constexpr int kMenuAvailable = 3;
}  // namespace

const GroupButton* groupButtons(int set) { return set >= 0 && set < kGroupButtonSets ? kButtons[set] : nullptr; }

bool groupButtonEnabled(const GroupButton& b) {
    if (!b.checkRow) return true;
    const SocialTargetHooks& h = socialTargetHooks();
    // A button that names a row to check stays disabled while the hook is absent.
    return VTR_HOOK_INSTALLED(h, menuRowState) && h.menuRowState(b.checkRow) == kMenuAvailable;
}

void groupButtonPress(const GroupButton& b) {
    // The state is asked again at the press, as it may have changed since the button was drawn.
    if (!groupButtonEnabled(b)) return;
    if (b.menuRow) {
        if (const auto run = VTR_HOOK_MEMBER(socialTargetHooks(), menuRowRun)) run(b.menuRow);
        return;
    }
    if (b.line) cmdParseDefault(b.line);
}

bool groupShowsButtons(int window, const Entity* player, int set) {
    if (!player) return false;
    if (window == kWindowTeamId)
        return set == kGroupTeamButtons && teamMembers(player) && player->teamup->leaderId == player->dbId;
    if (!player->leagueId || !player->league) return false;
    const League* l = player->league;
    if (set == kGroupLeagueButtons) return l->leaderId == player->dbId;
    if (set != kGroupLeagueTeamButtons) return false;
    int mates = 0;
    bool leads = false;
    for (int i = 0; i < std::clamp(l->memberCount, 0, kLeagueMembersMax); ++i) {
        // A league member's team is identified by its leader's database id. For player 7 and teams
        // 7, 7, 9 this counts two mates, the player included, which is enough to show the set.
        if (l->memberTeams[i] != player->dbId) continue;
        ++mates;
        leads = leads || l->memberIds[i] == player->dbId;
    }
    return leads && mates >= 2;
}

bool groupDetails() { return g_details; }

// Stores the flag at once and reports it. groupDetailsFromServer only stores it, so a value from
// the server is not sent back.
void groupSetDetails(bool on) {
    g_details = on;
    cmdParsef("buffs %i", on ? 1 : 0);
}

void groupDetailsFromServer(bool on) { g_details = on; }

void groupLfgChoose(int row) {
    if (row < 0 || row >= kLfgStatusCount) return;
    // The status bits, not the row number, are what is stored and sent, so the row order stays a
    // local matter.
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
    // The stored comment has already been replaced by this point, so an empty text clears it
    // locally and sends no command.
    if (comment.empty()) return;
    // The comment is the line's rest: one pair of quotes keeps "$$" and quotes in it inert.
    cmdParseDefault(("comment " + chatQuotedArg(comment.c_str())).c_str());
}

void groupFindMember(int window) {
    // The mode is set before the search command runs, so the search starts with the right window's
    // mode in place.
    lfgSetMode(window);
    cmdParseDefault("sea +lfg");
}

UITabControl* groupTabControl() {
    if (!g_tabs) groupTabsRebuild();
    return g_tabs;
}

void groupTabsRebuild() {
    if (g_tabs) {
        // Must be read before the clear, which removes the tabs that hold the selection.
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
        // Labels count from 1 while the tab data counts from 0, so the tab "1" shows team index 0.
        std::snprintf(label, sizeof label, "%zu", t + 1);
        uiTabControlAdd(g_tabs, label, tabData(intptr_t(t)));
    }
    uiTabControlSelectByData(g_tabs, tabData(g_lastTab));
}

void leagueWindowRefresh() {
    const Entity* e = entOwnPlayer();
    // A player without a league id passes null even if a league record is still attached. The tabs
    // are not touched here; groupTabsRebuild is registered as the league's change callback.
    leagueBuildTeamLists(e && e->leagueId ? e->league : nullptr);
    leagueBuildFocusList(e);
}

void leagueWindowFree() { leagueBuildTeamLists(nullptr); }

void groupEditReset() {
    // Dropped together with the box, so the next step without focus does not commit text from a
    // box that is gone. The next groupCommentBox call fills a new box from the stored comment.
    g_editing = false;
    if (g_commentBox) uiEditDestroy(g_commentBox);
    g_commentBox = nullptr;
}

void groupWindowReset() {
    groupEditReset();
    if (g_tabs) uiTabControlDestroy(g_tabs);
    g_tabs = nullptr;
    // Without this, the next rebuild would try to select the view from before the reset.
    g_lastTab = kTabAll;
    g_details = false;
    delete g_statusCombo;
    g_statusCombo = nullptr;
    g_leagueFlags = 0;
    g_leagueColumns = 1;
    g_dragged = 0;
    g_icons[0].clear();
    g_icons[1].clear();
    // The slots themselves are static, so they are released one by one and can be registered again
    // by groupToolTip.
    for (ToolTip& t : g_tips) freeToolTip(&t);
}

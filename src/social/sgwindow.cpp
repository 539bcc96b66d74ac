// The supergroup window and the supergroup target actions.
#include "social/sgwindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "protocol/clientcmds.h"
#include "protocol/playersettings.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattypes.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/socialhooks.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Drives the supergroup window: it times the roster stats requests, answers which buttons and
// target menu entries apply, and turns clicks into commands. Actions go out as text through
// cmdParseDefault, mostly with the current target's name, and then set refreshRequested in g_sg.
// sgStatsRefreshTick picks that flag up and sends the next request, so it has to be called
// regularly. Kicking and leaving pass through a yes/no dialog first when started from the buttons,
// and the kick keeps its name in g_sg between question and answer.
struct WindowState13 {
    bool refreshRequested = false;
    float countdown = 0;
    int requests = 0;
    std::string kickName;
};
WindowState13 g_sg;

// Permission bits of the target actions.
constexpr int kPermPromote = 3, kPermDemote = 4, kPermKick = 5, kPermInvite = 6;
constexpr int kMenuHidden = 0, kMenuAvailable = 3;

void run(const char* verb, const char* name) {
    // Quoting keeps a name with spaces together as one argument.
    cmdParseDefault((std::string(verb) + " " + chatQuotedArg(name)).c_str());
}

void noTarget() { addSystemChatMsg(localizedPrintf("NoTargetError"), kChatError, 0); }

// Also asks for the player's own entry in the stats, so target actions stay hidden while the
// member list has not arrived or doesn't hold the player.
bool hasSgRecords(const Entity* me) {
    return me && me->supergroup && me->sgMemberList && sgRosterFind(me, me->dbId);
}

const SupergroupStats* rosterEntry(int dbId) {
    const Entity* me = entPlayerPtr();
    return me ? sgRosterFind(me, dbId) : nullptr;
}

// Tells a member of rank 0 from a stranger, which sgMemberRank can't. An id of 0 means no target
// and is refused.
bool inMemberRanks(const Entity* me, int dbId) {
    const Supergroup* sg = me ? me->supergroup : nullptr;
    if (!sg || !dbId) return false;
    for (int i = 0; i < eaSize(&sg->roster); ++i)
        if (sg->roster[i]->dbId == dbId) return true;
    return false;
}

int targetRank(const SocialTargetView& t) { return sgMemberRank(entPlayerPtr(), t.id); }

bool holdsBaseItem() {
    const SocialSupergroupHooks& h = socialSupergroupHooks();
    return VTR_CALL_HOOK(h, holdsBaseItem);
}

void kickYes(void*) {
    // Uses the name stored when the question was asked, so changing target while the dialog is
    // open doesn't change who is kicked.
    if (g_sg.kickName.empty()) return;
    run("sg_kick_yes", g_sg.kickName.c_str());
    g_sg.refreshRequested = true;
}

// Yes to the Remove question leads to sgKickTarget, which reads the target afresh and asks once
// more before kickYes sends the command.
void removeYes(void*) { sgKickTarget(); }

void yesNo(const char* text, DialogCallback yes) {
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text, nullptr, yes, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
              0, nullptr);
}

bool noSupergroup() {
    const Entity* me = entPlayerPtr();
    return !me || !me->supergroup;
}

bool targetMember() {
    const SocialTargetView t = socialTargetView();
    return inMemberRanks(entPlayerPtr(), t.id) && rosterEntry(t.id);
}

// A target without a stats entry counts as offline.
bool targetOffline() {
    const SupergroupStats* s = rosterEntry(socialTargetView().id);
    return !s || !s->online;
}

// The server's state bit 1: the character is defeated.
constexpr int32_t kStateDefeated = 2;
bool defeated(const Entity* me) { return me && (me->stateMode & kStateDefeated); }

}  // namespace

void sgStatsRequestNow() {
    cmdParseDefault("sgstats");
    ++g_sg.requests;
    g_sg.refreshRequested = false;
    // Starts the next wait one frame short. Clearing the flag above means several actions since
    // the last request share this one.
    g_sg.countdown = kSgRefreshSeconds - float(TIMESTEP / kTimestepsPerSecond);
}


void sgStatsRefreshTick(float seconds) {
    const int mode = windowGetMode(kWdwSupergroup);
    if (mode == kWdwGrowing || mode == kWdwOpen) {
        // The first opening asks at once, because no request has been counted yet; after that an
        // expired wait or a finished action does it.
        if (g_sg.countdown < 0 || g_sg.requests == 0 || g_sg.refreshRequested) sgStatsRequestNow();
        else g_sg.countdown -= seconds;
        return;
    }
    // While the window is closed the countdown is set to 0 and then drops just below it, so the
    // first tick after opening sends a request. Closed, only a flagged action does.
    g_sg.countdown = 0;
    if (g_sg.refreshRequested) sgStatsRequestNow();
    else g_sg.countdown -= seconds;
}

void sgKickConfirm(const char* name) {
    g_sg.kickName = name ? name : "";
    // Only the displayed name is escaped; the stored one stays as given, because it goes into the
    // command.
    const std::string shown = strEscapeMarkup(g_sg.kickName);
    yesNo(localizedPrintf("ReallySGKick", shown.c_str()), &kickYes);
}

void supergroupModeSet(bool on) {
    Entity* me = entPlayerPtr();
    // Stops when the mode is already as wanted. The toggle sent below carries no wanted state, so
    // sending it then would flip the mode the wrong way.
    if (!me || !me->pl || (me->pl->sgMode != 0) == on) return;
    me->pl->sgMode = on ? 1 : 0;
    addSystemChatMsg(localizedPrintf(on ? "sgInSGMode" : "sgExitSGMode"), kChatSystemPlain, 0);
    uiNet_sendSupergroupToggle();
}

int sgHasSupergroup(void*) { return noSupergroup() ? 0 : 1; }

int sgCanInviteTarget(void*) {
    const Entity* me = entPlayerPtr();
    const SocialTargetView t = socialTargetView();
    if (!hasSgRecords(me) || !t.id || inMemberRanks(me, t.id)) return kMenuHidden;
    if (!sgroup_HasPermission(me, kPermInvite)) return kMenuHidden;
    // Counts the stats list against the member limit, so a full supergroup hides the entry.
    return eaSize(&me->sgMemberList) < kSgMemberLimit ? kMenuAvailable : kMenuHidden;
}

int sgTargetIsJunior(void*) {
    const Entity* me = entPlayerPtr();
    const SocialTargetView t = socialTargetView();
    if (!hasSgRecords(me) || !inMemberRanks(me, t.id)) return kMenuHidden;
    // With an entity at hand, the target must rank strictly lower: for a player of rank 4, a rank
    // 3 target qualifies and another rank 4 doesn't. Without one the ranks are not compared.
    if (t.entity && targetRank(t) >= sgMemberRank(me, me->dbId)) return kMenuHidden;
    return kMenuAvailable;
}

// Permission and rank are separate tests, and this entry and the two below need both.
int sgCanKickTarget(void*) { return sgroup_HasPermission(entPlayerPtr(), kPermKick) ? sgTargetIsJunior() : 0; }
int sgCanPromoteTarget(void*) { return sgroup_HasPermission(entPlayerPtr(), kPermPromote) ? sgTargetIsJunior() : 0; }
int sgCanDemoteTarget(void*) { return sgroup_HasPermission(entPlayerPtr(), kPermDemote) ? sgTargetIsJunior() : 0; }

namespace {
void targetCommand(const char* verb) {
    const SocialTargetView t = socialTargetView();
    // Checked before anything is sent, so a missing target gives a chat error and no refresh.
    if (!t.name || !*t.name) return noTarget();
    run(verb, t.name);
    g_sg.refreshRequested = true;
}
}  // namespace

void sgInviteTarget(void*) { targetCommand("sgi"); }
void sgPromoteTarget(void*) { targetCommand("promote"); }
void sgDemoteTarget(void*) { targetCommand("demote"); }

void sgKickTarget(void*) {
    const SocialTargetView t = socialTargetView();
    if (!t.name || !*t.name) return noTarget();
    sgKickConfirm(t.name);
}

void sgLeave(void*) {
    cmdParseDefault("sgleave");
    g_sg.refreshRequested = true;
    // The local state is taken down without waiting for a reply: mode off, record freed and
    // nulled, form emptied. From then on noSupergroup is true and the buttons that need a
    // supergroup go off.
    supergroupModeSet(false);
    Entity* me = entPlayerPtr();
    if (me && me->supergroup) {
        sgroup_Free(me->supergroup);
        me->supergroup = nullptr;
    }
    sgRegistrationReset();
}

bool sgHeaderButtonsAvailable() {
    const Entity* me = entPlayerPtr();
    if (!me || !me->supergroup) return false;
    // A player without pl passes; otherwise the supergroup's type must match the player's.
    return !me->pl || me->supergroup->type == me->pl->playerType;
}

bool sgButtonAvailable(int button) {
    const bool none = noSupergroup();
    switch (button) {
    case kSgBtnPromote: {
        if (none || !targetMember() || targetOffline()) return false;
        const SocialTargetView t = socialTargetView();
        // Rank 4 is one step below the top, and that last step needs a member whose side equals
        // the supergroup's type. Ranks 0 to 3 skip this test.
        if (targetRank(t) != 4) return true;
        const SupergroupStats* s = rosterEntry(t.id);
        return s && s->side == entPlayerPtr()->supergroup->type;
    }
    case kSgBtnDemote: return !none && targetMember() && !targetOffline();
    case kSgBtnRemove: return !none && targetMember();
    case kSgBtnRefresh: return true;
    case kSgBtnRaid: return !none;
    case kSgBtnSettings: return !none && !defeated(entPlayerPtr());
    case kSgBtnQuit: return !none;
    default: return false;
    }
}

void sgButtonClick(int button) {
    // Tested again at the click, because the target or the player's state may have changed since
    // the button was drawn.
    if (!sgButtonAvailable(button)) return;
    switch (button) {
    case kSgBtnPromote: return sgPromoteTarget();
    case kSgBtnDemote: return sgDemoteTarget();
    case kSgBtnRemove: {
        const SocialTargetView t = socialTargetView();
        const std::string shown = strEscapeMarkup(t.name ? t.name : "");
        return yesNo(localizedPrintf("sgRemoveConfirm", shown.c_str()), &removeYes);
    }
    case kSgBtnRefresh: return sgStatsRequestNow();
    case kSgBtnRaid: return sgRaidListToggle();
    case kSgBtnSettings: return sgRegistrationOpen();
    case kSgBtnQuit:
        // Holding a base item picks the more detailed question; the answer leads to sgLeave either
        // way.
        return yesNo(localizedPrintf(holdsBaseItem() ? "sgQuitConfirmDetails" : "sgQuitConfirm"),
                     &sgLeave);
    default: return;
    }
}

// Cycles through three layouts: everything shown, header hidden, header and buttons hidden, then
// back. The changes over a full round add up to 0, so the list area keeps its height.
float sgCompactCycle() {
    const bool header = chatOption("HideHeader") != 0, buttons = chatOption("HideButtons") != 0;
    const ChatSettingsHooks& h = chatSettingsHooks();
    auto set = [&h](const char* name, int v) {
        VTR_CALL_HOOK(h, optionSet, name, v);
    };
    float change;
    if (!header) {
        set("HideHeader", 1);
        change = -kSgHeaderHeight;
    } else if (!buttons) {
        set("HideButtons", 1);
        change = -kSgButtonBarHeight;
    } else {
        set("HideHeader", 0);
        set("HideButtons", 0);
        change = kSgHeaderHeight + kSgButtonBarHeight;
    }
    if (WindowState* w = windowState(kWdwSupergroup)) {
        w->base.height = int32_t(float(w->base.height) + change);
        // Clamping may leave the window at another height than asked, while the return value stays
        // the unclamped change.
        windowClampSize(w);
    }
    uiNet_sendOptions(false);
    return change;
}

void sgWindowResetForTests() { g_sg = WindowState13{}; }

// Giving items: the client-side checks, the client command, the give entries and the
// combined-enhancement question.
#include "social/gifts.h"
#include "core/standin.h"

#include <cstdio>

#include "core/language/msgformat.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/mapcmds.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

GiftHooks g_hooks;

// The one open question: the receiver (server id, or team member index), the object, and the
// Boost it was asked about, so that "yes" gives that Boost and nothing that took its slot since.
struct Pending {
    bool open = false;
    bool toTeam = false;
    int receiver = kGiftNoReceiver;
    GiftObject object{};
    const void* identity = nullptr;
};
Pending g_pending;
ContextMenu* g_teamMenu = nullptr;

constexpr int kChatInformation = 3;

bool powerGivable(const GiftObject& o) {
    GiftPower p{};
    VTR_CALL_HOOK(g_hooks, power, o.iset, o.ipow, &p);
    if (p.state == GiftPowerState::Present) {
        if (p.recharging || p.rechargeFraction != 1.0f) return false;
        return p.tradeable;
    }
    // A set or power index that names nothing still goes: the server decides.
    return true;
}

bool salvageGivable(const GiftObject& o) {
    GiftSalvage s{};
    VTR_CALL_HOOK(g_hooks, salvage, o.index, &s);
    if (!s.inRange || !s.filled || !s.entryFound) return false;
    // Unsigned as the rule is written: an entry holding nothing is refused whenever a limit is set.
    if (s.maxInventoryAmount != 0 && uint32_t(s.held) - 1u > uint32_t(s.maxInventoryAmount)) return false;
    return !s.noTrade;
}

bool recipeGivable(const GiftObject& o) {
    GiftRecipe r{};
    VTR_CALL_HOOK(g_hooks, recipe, o.index, &r);
    return r.found && r.entryFound && r.count >= 1 && !r.noTrade;
}

void refuseUntradeable(const char* displayName) {
    addSystemChatMsgf(kChatInformation, "GiftFailedUntradeable", displayName ? localizedPrintf(displayName) : "");
}

bool isCombinedEnhancement(const GiftObject& o, const void** identity) {
    if (o.type != kGiftEnhancement || !VTR_HOOK_INSTALLED(g_hooks, enhancement)) return false;
    GiftEnhancement e{};
    g_hooks.enhancement(o.index, &e);
    if (identity) *identity = e.identity;
    return e.present && e.combines > 0;
}

int receiverOfMember(int index) {
    GiftTeamMember m{};
    const int count = VTR_CALL_HOOK(g_hooks, teamCount);
    if (index < 0 || index >= count || !VTR_HOOK_INSTALLED(g_hooks, teamMember) || !g_hooks.teamMember(index, &m)) return kGiftNoReceiver;
    return VTR_HOOK_INSTALLED(g_hooks, serverIdOfDbId) ? g_hooks.serverIdOfDbId(m.dbId) : kGiftNoReceiver;
}

void answerYes(void*) { giftConfirmAnswer(true); }
void answerNo(void*) { giftConfirmAnswer(false); }

void give(bool toTeam, int receiver, const GiftObject& object) {
    const int serverId = toTeam ? receiverOfMember(receiver) : receiver;
    if (serverId == kGiftNoReceiver) return;
    const void* identity = nullptr;
    if (isCombinedEnhancement(object, &identity)) {
        // One question at a time: a second combined enhancement waits for the first answer.
        if (g_pending.open) return;
        g_pending = Pending{true, toTeam, receiver, object, identity};
        dialogStd(DIALOG_YES_NO, 0, 0, kGiftConfirmKey, "YesString", &answerYes, "NoString", &answerNo, 0, nullptr,
                  nullptr, 0, 0, 0, nullptr);
        return;
    }
    giftSendTrayObj(serverId, object);
}

// Menu callbacks. An entry's data is the caller's own object, or (added without one) the tray
// object the menu was opened for, which the menu hands its rows as their data.
GiftObject ownObject(void* data) { return data ? *static_cast<const GiftObject*>(data) : GiftObject{}; }
GiftObject menuTrayObject(void* data) { return giftObjectOfTray(static_cast<const TrayObj*>(data)); }

// The team sub-menu gives what the row that opened it offered; that row is asked whether it
// shows every frame its menu is drawn, before the sub-menu can be used.
GiftObject g_teamMenuObject{};

template <GiftObject (*Read)(void*)>
int targetEntryVisible(void* data) {
    return giftTargetVisibility(Read(data));
}
template <GiftObject (*Read)(void*)>
int teamEntryVisible(void* data) {
    g_teamMenuObject = Read(data);
    return giftTeamVisibility(g_teamMenuObject);
}
template <GiftObject (*Read)(void*)>
void targetEntryCode(void* data) {
    giftToTarget(Read(data));
}
const char* targetEntryText(void*) {
    int id = 0;
    const char* name = nullptr;
    VTR_CALL_HOOK(g_hooks, targetPlayer, &id, &name);
    return localizedPrintf("CMGive", name ? name : "");
}

// Each member row carries a pointer to its index: a null row datum would stand for the menu's.
constexpr int kMemberIndex[kGiftTeamMax] = {0, 1, 2, 3, 4, 5, 6, 7};
int memberOf(void* data) { return *static_cast<const int*>(data); }
int memberVisible(void* data) { return giftTeamMemberVisibility(memberOf(data)); }
const char* memberText(void* data) { return giftTeamMemberText(memberOf(data)); }
void memberCode(void* data) { giftToTeamMember(memberOf(data), g_teamMenuObject); }

template <GiftObject (*Read)(void*)>
void addEntries(ContextMenu* menu, void* data) {
    contextMenu_addCodeVariableText(menu, &targetEntryVisible<Read>, data, &targetEntryCode<Read>, data,
                                    &targetEntryText, data, nullptr);
    contextMenu_addCode(menu, &teamEntryVisible<Read>, data, nullptr, nullptr, "CMGiveTo", giftTeamMenu());
}

int powerVisibility(const GiftObject& o, bool outsideSetsShown) {
    GiftPower p{};
    VTR_CALL_HOOK(g_hooks, power, o.iset, o.ipow, &p);
    if (p.state == GiftPowerState::OutsideSets) return outsideSetsShown ? CM_AVAILABLE : CM_HIDDEN;
    if (p.state == GiftPowerState::Missing || !p.tradeable) return CM_HIDDEN;
    if (p.recharging || p.rechargeFraction != 1.0f) return CM_UNAVAILABLE;
    return CM_AVAILABLE;
}

}  // namespace

void giftSetHooks(const GiftHooks& hooks) { g_hooks = hooks; }
const GiftHooks& giftHooks() { return g_hooks; }

void giftWriteCommand(int receiverId, const GiftObject& o) {
    // Enhancements go by their inventory slot, salvage and recipes by their index: both kept in
    // the object's index.
    uiNet_sendGiftsend(o.type, receiverId, o.iset, o.ipow, o.index, o.index);
}

bool giftSendTrayObj(int receiverId, const GiftObject& o) {
    switch (o.type) {
    case kGiftInspiration: {
        GiftInspiration i{};
        VTR_CALL_HOOK(g_hooks, inspiration, o.iset, o.ipow, &i);
        if (!i.present) return false;
        if (!i.tradeable || i.accountBound) {
            refuseUntradeable(i.displayName);
            return false;
        }
        VTR_CALL_HOOK(g_hooks, removeInspiration, o.iset, o.ipow);
        break;
    }
    case kGiftEnhancement: {
        GiftEnhancement e{};
        VTR_CALL_HOOK(g_hooks, enhancement, o.index, &e);
        if (!e.present) return false;
        if (!e.tradeable) {
            refuseUntradeable(e.displayName);
            return false;
        }
        VTR_CALL_HOOK(g_hooks, takeEnhancement, o.index);
        break;
    }
    case kGiftPower:
        if (!powerGivable(o)) return false;
        break;
    case kGiftSalvage:
        if (!salvageGivable(o)) return false;
        break;
    case kGiftRecipe:
        if (!recipeGivable(o)) return false;
        break;
    default: return false;
    }
    giftWriteCommand(receiverId, o);
    return true;
}

int giftTargetVisibility(const GiftObject& o) {
    int id = 0;
    if (!VTR_HOOK_INSTALLED(g_hooks, targetPlayer) || !g_hooks.targetPlayer(&id, nullptr)) return CM_HIDDEN;
    return o.type == kGiftPower ? powerVisibility(o, false) : CM_AVAILABLE;
}

int giftTeamVisibility(const GiftObject& o) {
    if (!VTR_HOOK_INSTALLED(g_hooks, teamCount) || g_hooks.teamCount() <= 1) return CM_HIDDEN;
    return o.type == kGiftPower ? powerVisibility(o, true) : CM_AVAILABLE;
}

ContextMenu* giftTeamMenu() {
    if (g_teamMenu) return g_teamMenu;
    g_teamMenu = contextMenu_Create(nullptr);
    for (const int& index : kMemberIndex) {
        void* data = const_cast<int*>(&index);
        contextMenu_addCodeVariableText(g_teamMenu, &memberVisible, data, &memberCode, data, &memberText, data,
                                        nullptr);
    }
    return g_teamMenu;
}

const char* giftTeamMemberText(int index) {
    static char name[kGiftNameMax + 1];
    GiftTeamMember m{};
    const int count = VTR_CALL_HOOK(g_hooks, teamCount);
    if (index < 0 || index >= count || !VTR_HOOK_INSTALLED(g_hooks, teamMember) || !g_hooks.teamMember(index, &m) || !m.name)
        return "ErrorFilter";
    std::snprintf(name, sizeof name, "%s", m.name);
    return name;
}

int giftTeamMemberVisibility(int index) {
    GiftTeamMember m{};
    const int count = VTR_CALL_HOOK(g_hooks, teamCount);
    if (index < 0 || index >= count || !VTR_HOOK_INSTALLED(g_hooks, teamMember) || !g_hooks.teamMember(index, &m) || m.isPlayer)
        return CM_HIDDEN;
    const bool here = VTR_HOOK_INSTALLED(g_hooks, serverIdOfDbId) && g_hooks.serverIdOfDbId(m.dbId) != kGiftNoReceiver;
    return here ? CM_AVAILABLE : CM_UNAVAILABLE;
}

void contextMenuAddGiveTo(ContextMenu* menu, const GiftObject* object) {
    if (!menu) return;
    if (object) addEntries<&ownObject>(menu, const_cast<GiftObject*>(object));
    else addEntries<&menuTrayObject>(menu, nullptr);
}

GiftObject giftObjectOfTray(const TrayObj* obj) {
    if (!obj) return GiftObject{};
    GiftObject o{obj->type, obj->iset, obj->ipow, 0};
    if (o.type == kGiftEnhancement) o.index = obj->itemIndex;
    else if (o.type == kGiftSalvage || o.type == kGiftRecipe) o.index = obj->invIndex;
    return o;
}

void giftToTarget(const GiftObject& object) {
    int serverId = kGiftNoReceiver;
    if (!VTR_HOOK_INSTALLED(g_hooks, targetPlayer) || !g_hooks.targetPlayer(&serverId, nullptr)) return;
    give(false, serverId, object);
}

void giftToTeamMember(int index, const GiftObject& object) { give(true, index, object); }

void giftConfirmAnswer(bool yes) {
    if (!g_pending.open) return;
    const Pending p = g_pending;
    g_pending = Pending{};
    if (!yes) return;
    // The slot must still hold the Boost the player was asked about.
    const void* identity = nullptr;
    if (!isCombinedEnhancement(p.object, &identity) || identity != p.identity) return;
    const int serverId = p.toTeam ? receiverOfMember(p.receiver) : p.receiver;
    if (serverId != kGiftNoReceiver) giftSendTrayObj(serverId, p.object);
}

bool giftConfirmPending() { return g_pending.open; }

void giftResetForTests() {
    g_pending = Pending{};
    g_teamMenuObject = GiftObject{};
}

// Power activation from the trays, the power commands, macros and the location pick.
#include "hud/activate.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "entity/entpowercmd.h"
#include "entity/entref.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "hud/trays.h"
#include "movement/floaters.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "system/rand.h"
#include "system/timing.h"
#include "ui/uimenu.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"

namespace {

// The pending object is held by value: the slot it came from may be freed or replaced (a tray
// receive, a drag) while the pick waits.
TrayObj g_pending;
// A pick is in progress only when this is set and the cursor's mode is not kPickNone;
// trayPickPending checks both.
bool g_hasPending = false;
Vec3 g_pickPoint = {0, 0, 0};
int (*g_draw)() = &crtRand;

constexpr float kPickLift = 0.02f;
constexpr float kFloaterTicks = 60.0f;
// Divisor that turns a draw into a fraction: 8192 becomes 0.25.
constexpr int kConfusionRange = 32768;

bool isLocationKind(int t) { return t == kTargetType_Location || t == kTargetType_Teleport; }
bool isLocationPower(const BasePower* def) {
    return def && (isLocationKind(def->eTargetType) || isLocationKind(def->eTargetTypeSecondary));
}

// Starts a packet with the command id; the caller appends the arguments. It returns null when
// there is no packet to write to, so callers that add data check for that first.
Packet* command(int id) {
    Packet* p = commInputPacket();
    if (p) pktSendBitsPack(p, 1, uint32_t(id));
    return p;
}

int buildOf(const Character* c) { return c ? c->currentBuild : 0; }

const BasePower* defOf(const Character* c, const TrayObj* obj) {
    const Power* p = obj ? trayCharPower(c, obj->iset, obj->ipow) : nullptr;
    return p ? p->pDefinition : nullptr;
}

void chatLine(int type, const char* key, const char* param = "") {
    VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf(key, param), type);
}

void floatOver(Entity* e, const char* key) {
    static constexpr uint32_t kWhite[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
    if (e) entAddFloater(e->serverId, localizedPrintf(key), kWhite, 1.0f, kFloaterTicks, 0, kFloaterConfused, nullptr);
}

void noteActivation() { entPower_SetRequestTime(timerServerSecondsSince2000()); }

// The level the power was bought at may not pass min(Level, CombatLevel + 5), unless it ignores
// that or is a temporary power outside the accolades.
bool levelAllows(const Character* c, const Power* p) {
    const BasePower* def = p->pDefinition;
    if (def->bIgnoreLevelBought) return true;
    const BasePowerSet* set = p->pOwnerSet ? p->pOwnerSet->pDefinition : nullptr;
    const char* category = set && set->pcatParent ? set->pcatParent->pchName : nullptr;
    // A temporary power skips the level test unless its set is named Accolades. A missing category
    // falls through to the level test.
    if (category && std::strcmp(category, "Temporary_Powers") == 0 && !(set->pchName && std::strcmp(set->pchName, "Accolades") == 0))
        return true;
    // At level 20 and combat level 12 the limit is min(20, 17) = 17, so a power taken at 18 is
    // refused.
    return p->iLevelTaken <= std::min(c->level, c->combatLevel + 5);
}

// Pressing the same power again while its pick waits cancels the pick. Another power replaces it.
void togglePick(const TrayObj* obj) {
    if (trayPickPending() && g_pending.iset == obj->iset && g_pending.ipow == obj->ipow) {
        trayPendingClear();
        return;
    }
    trayLocationPickStart(obj);
}

void nearestFor(const TrayObj* obj) {
    targetSelectNearestForPower(obj->iset, obj->ipow);
    // The choice is an entity or none: a player held by id or handle is dropped.
    TargetSelection& sel = targetSelection();
    if (!sel.target) targetClear();
}

// The server keeps a target of its own for the player's character.
bool serverTargetApplies(const Character* c) {
    // True when the server's target is the same as the one selected here, or nothing is selected.
    // A different local choice wins over it. Callers then send no target and leave the choice to
    // the server.
    if (!c->assistTargetRef) return false;
    Entity* target = targetSelection().target;
    return !target || target == erGetEnt(c->assistTargetRef);
}

void locationBranch(Entity* player, const TrayObj* obj, const BasePower* def) {
    // The power needs an entity as well as a place, so one is looked for before the pick begins.
    if (!targetSelection().target && isLocationKind(def->eTargetTypeSecondary)) {
        nearestFor(obj);
        if (!targetSelection().target) chatLine(kChatTypeActivation, "PowerCannotFindTarget");
    }
    (void)player;
    // A power whose main target is an entity cannot go on without one, so no pick starts.
    if (!isLocationKind(def->eTargetType) && !targetSelection().target) return;
    togglePick(obj);
}

// The stance power and the toggles: the server's own target, the current one, else the nearest.
void fireAtSomeone(Entity* player, const TrayObj* obj, const BasePower* def, bool toggle) {
    Character* c = player->pchar;
    Entity* target = targetSelection().target;
    // The order matters: the server's target comes first, then a suitable current one, and only
    // then a search that changes the player's selection.
    if (serverTargetApplies(c)) return traySendActivate(obj, player, nullptr);
    if (target && trayTargetSuitsPower(def)) return traySendActivate(obj, player, target);
    nearestFor(obj);
    // Whatever the search picked is sent without a second suitability check. With nothing found, a
    // toggle is still sent without a target, while a stance power does nothing.
    if (Entity* chosen = targetSelection().target) traySendActivate(obj, player, chosen);
    else if (toggle) traySendActivate(obj, player, nullptr);
}

// Cases run from most to least specific: self, location, the power already in stance, then the
// rest. A location power has to be caught before the stance test, because fireAtSomeone would send
// it without a point.
void activateClick(Entity* player, const TrayObj* obj, const Power* p, const BasePower* def) {
    Character* c = player->pchar;
    if (def->eTargetType == kTargetType_Caster) {
        if (!isLocationKind(def->eTargetTypeSecondary)) traySendActivate(obj, player, player);
        else togglePick(obj);
        return;
    }
    if (isLocationPower(def)) return locationBranch(player, obj, def);
    if (p == c->stancePower) return fireAtSomeone(player, obj, def, false);
    Entity* target = targetSelection().target;
    if (serverTargetApplies(c)) {
        traySetStance(player, obj, false);
        traySendActivate(obj, player, nullptr);
    } else if (target) {
        // With send false no stance packet goes out; the call still records the time and drops a
        // waiting pick.
        traySetStance(player, obj, false);
        // An unsuitable target is replaced by the nearest suitable choice, but nothing is fired on
        // this press.
        if (trayTargetSuitsPower(def)) traySendActivate(obj, player, target);
        else nearestFor(obj);
    } else {
        // The first press only chooses; the second fires through the stance.
        traySetStance(player, obj, true);
        nearestFor(obj);
    }
}


}  // namespace

// The pick mode and range live in the cursor's state, not here, so code working on the cursor sees
// and changes the same values.
int trayPickState() { return cursorState().targetMode; }
void traySetPickState(int state) { cursorState().targetMode = state; }
float trayPickRange() { return cursorState().targetRange; }
const TrayObj* trayPendingObj() { return g_hasPending ? &g_pending : nullptr; }
bool trayPickPending() { return trayPickState() != kPickNone && g_hasPending; }

// Ends the pick on both sides, the cursor mode and the flag. The old contents of g_pending stay in
// place but no longer count.
void trayPendingClear() {
    traySetPickState(kPickNone);
    g_hasPending = false;
}

// Leaves the cursor mode as it is. The next trayLocationPickUpdate finds nothing pending and
// resets the mode itself.
void trayPendingDrop() { g_hasPending = false; }

void trayLocationPickStart(const TrayObj* obj) {
    if (!obj) return;
    g_pending = *obj;
    g_hasPending = true;
    // Starts as out of range until trayLocationPickUpdate has measured the distance to a real
    // point.
    traySetPickState(kPickOutOfRange);
}

void activateResetForTests() {
    trayPendingClear();
    g_pending = TrayObj{};
    cursorState().targetRange = 0;
    g_draw = &crtRand;
}

// Null restores the default source. Draws are expected in 0..32767, since the confusion roll
// divides them by 32768.
void activateSetRandom(int (*draw)()) { g_draw = draw ? draw : &crtRand; }

uint32_t trayLastActivateTime() { return entPower_RequestTime(); }

// Runs a macro's command, or carries a power through the level, trade, confusion and taunt checks
// before its type decides how it fires. The order counts: confusion and taunt may change the
// selected target, which the later steps read afresh.
void trayPowerActivate(Entity* player, const TrayObj* obj) {
    if (!obj || !menuIsCurrent(MENU_GAME)) return;
    if (obj->type == kTrayItemType_Macro || obj->type == kTrayItemType_MacroHideName) {
        TrayModel& m = trayModel();
        // Set only while the command is being parsed, and cleared again before returning.
        m.runningMacro = true;
        int x = 0, y = 0;
        mouseGetPos(&x, &y);
        cmdParse(obj->command, x, y);
        m.runningMacro = false;
        return;
    }
    if (obj->type != kTrayItemType_Power) return;
    Character* c = player ? player->pchar : nullptr;
    const Power* p = c ? trayCharPower(c, obj->iset, obj->ipow) : nullptr;
    const BasePower* def = p ? p->pDefinition : nullptr;
    if (!def || !levelAllows(c, p)) return;
    const HudHooks& hooks = hudHooks();
    if (VTR_CALL_HOOK(hooks, tradeOffersPower, p)) {
        chatLine(kChatTypeCommandError, "CannotActivateTradePower", localizedPrintf(def->pchDisplayName));
        return;
    }
    TargetSelection& sel = targetSelection();
    const EntityRef taunterRef = player->pl ? player->pl->thirdRef : 0;
    // Confusion can redirect powers aimed at players, and those aimed at foes only while nobody is
    // taunting, since the taunt check below governs them then.
    if (character_IsConfused(c) && sel.target &&
        (def->eTargetType == kTargetType_Player || (def->eTargetType == kTargetType_Foe && !taunterRef))) {
        const int r = g_draw();
        // A draw of 8192 gives 0.25 and passes when the confusion chance is 0.3.
        if (float(r) / float(kConfusionRange) < targetConfusionChance()) {
            Entity* before = sel.target;
            targetCommandSelect(true, false, 1, 0, 0, 0, 0, nullptr);
            // The messages appear only if the forced selection really changed the target.
            // Activation then goes on with the new one.
            if (sel.target != before) {
                floatOver(player, "FloatConfused");
                chatLine(kChatTypeActivation, "YouAreConfused");
            }
        }
    }
    // A foe power aimed at anyone but the taunter loses its target, yet the activation itself
    // carries on below.
    if (def->eTargetType == kTargetType_Foe && taunterRef && sel.target != erGetEnt(taunterRef)) {
        targetClear();
        floatOver(player, "FloatTaunted");
        chatLine(kChatTypeActivation, "YouAreTaunted");
    }
    switch (def->eType) {
    case kPowerType_Click: return activateClick(player, obj, p, def);
    case kPowerType_Toggle:
        if (def->eTargetType == kTargetType_Caster) return traySendActivate(obj, player, player);
        if (isLocationKind(def->eTargetType)) {
            // Switching off needs no place, so it is sent at once; switching on waits for the
            // pick.
            if (trayObjPowerIsOn(obj, player)) return traySendActivate(obj, player, nullptr);
            trayLocationPickStart(obj);
            return;
        }
        return fireAtSomeone(player, obj, def, true);
    default: return;
    }
}

bool trayPowerUsable(Entity* e, const Power* power) {
    const Character* c = e ? e->pchar : nullptr;
    const BasePower* def = power ? power->pDefinition : nullptr;
    if (!c || !def || !character_ModesAllowPower(c, def) || !levelAllows(c, power)) return false;
    if (VTR_CALL_HOOK(hudHooks(), tradeOffersPower, power)) return false;
    // A nonzero access level skips only the power's own requirement expression; the mode, level
    // and trade checks above still apply.
    return e->accessLevel != 0 || !def->ppchActivateRequires ||
           chareval_Eval(def->pchFullName, def->ppchActivateRequires, c) != 0;
}

void trayExecSlot(Entity* e, int kind, int trayNum, int slot) {
    if (const TrayObj* obj = traySlotGet(e, kind, trayNum, slot)) trayPowerActivate(e, obj);
}

// A null target is allowed and leaves the choice to the server. The request time is recorded and a
// waiting pick ended even if no packet could be made.
void traySendActivate(const TrayObj* obj, Entity* e, Entity* target) {
    if (!obj || !e || !e->pchar) return;
    noteActivation();
    VTR_CALL_HOOK(hudHooks(), clearPendingInspirations);
    if (Packet* p = command(CLIENTINP_ACTIVATE_POWER))
        entPower_SendActivate(p, buildOf(e->pchar), obj->iset, obj->ipow, target);
    trayPendingClear();
}

void traySendActivateAtLocation(Entity* e, Entity* target, const Vec3 location) {
    // The power comes from g_pending and not from an argument, so this does nothing unless a pick
    // is waiting.
    if (!g_hasPending || !e || !e->pchar) return;
    noteActivation();
    if (Packet* p = command(CLIENTINP_ACTIVATE_POWER_AT_LOCATION))
        entPower_SendActivateAtLocation(p, buildOf(e->pchar), g_pending.iset, g_pending.ipow, target, location);
    trayPendingClear();
}

// Despite the send flag, the local stancePower is not changed here; callers compare against it on
// the next press. Both a mode that forbids the power and an unmet requirement leave everything
// untouched, including a waiting pick.
void traySetStance(Entity* e, const TrayObj* obj, bool send) {
    if (!e || !obj || !e->pchar) return;
    Character* c = e->pchar;
    const Power* p = trayCharPower(c, obj->iset, obj->ipow);
    const BasePower* def = p ? p->pDefinition : nullptr;
    if (!def || !character_ModesAllowPower(c, def)) return;
    if (e->accessLevel == 0 && def->ppchActivateRequires &&
        !chareval_Eval(def->pchFullName, def->ppchActivateRequires, c))
        return;
    // A power already in stance is not announced again.
    if (p != c->stancePower && send)
        if (Packet* pkt = command(CLIENTINP_STANCE)) entPower_SendStance(pkt, buildOf(c), obj->iset, obj->ipow);
    noteActivation();
    trayPendingClear();
}

void trayClearStance(Entity* e) {
    Character* c = e ? e->pchar : nullptr;
    if (!c) return;
    // The server is told only if there was a stance, so repeated calls send nothing more.
    if (c->stancePower)
        if (Packet* p = command(CLIENTINP_STANCE)) entPower_SendNoStance(p);
    c->stancePower = nullptr;
}

// A null obj clears the automatic power here and on the server. Otherwise the power must be an
// uninterruptible click without a location; the first rule it breaks is reported and the old
// choice stays.
void traySetDefaultPower(const TrayObj* obj, Entity* e) {
    Character* c = e ? e->pchar : nullptr;
    if (!c) return;
    if (!obj) {
        c->autoPower = nullptr;
        // The command id is the whole message, so the packet needs nothing more.
        command(CLIENTINP_CLEAR_DEFAULT_POWER);
        return;
    }
    Power* p = trayCharPower(c, obj->iset, obj->ipow);
    const BasePower* def = p ? p->pDefinition : nullptr;
    if (!def) return;
    if (def->fInterruptTime != 0) return chatLine(kChatTypeActivation, "PowerCannotAutoAttackWithInterruptible");
    if (isLocationPower(def)) return chatLine(kChatTypeActivation, "PowerCannotAutoAttackWithLocation");
    if (def->eType != kPowerType_Click) return chatLine(kChatTypeActivation, "PowerCannotAutoAttackWithNonClick");
    c->autoPower = p;
    if (Packet* pkt = command(CLIENTINP_SET_DEFAULT_POWER)) entPower_SendPowerRef(pkt, buildOf(c), obj->iset, obj->ipow);
}

bool trayIsDefaultPower(const TrayObj* obj) {
    Entity* e = entPlayerPtr();
    const Power* d = e && e->pchar ? e->pchar->autoPower : nullptr;
    // Compares set and power indices, since a tray object names its power by position and holds no
    // pointer to it.
    return obj && d && d->pOwnerSet && d->iIndex == obj->ipow && d->pOwnerSet->iIndex == obj->iset;
}

// Judges only whether the target's being alive or dead fits the power, not whether it is friend or
// foe. A target at 0 hit points suits DeadFoe but not Foe, a living one the reverse, and the
// DeadOrAlive kinds accept both.
bool trayTargetSuitsPower(const BasePower* power) {
    const Entity* target = targetSelection().target;
    if (!power || !target) return false;
    const int t = power->eTargetType;
    const bool deadOnly = t == kTargetType_DeadPlayer || t == kTargetType_DeadPlayerFriend ||
                          t == kTargetType_DeadPlayerFoe || t == kTargetType_DeadTeammate ||
                          t == kTargetType_DeadVillain || t == kTargetType_DeadFriend || t == kTargetType_DeadFoe ||
                          t == kTargetType_DeadMyPet || t == kTargetType_DeadMyCreation ||
                          t == kTargetType_DeadLeaguemate;
    const bool deadOrAlive = t == kTargetType_DeadOrAliveTeammate || t == kTargetType_DeadOrAliveFriend ||
                             t == kTargetType_DeadOrAliveFoe || t == kTargetType_DeadOrAliveMyPet ||
                             t == kTargetType_DeadOrAliveMyCreation || t == kTargetType_DeadOrAliveLeaguemate;
    // A target without a character counts as alive.
    const bool dead = target->pchar && target->pchar->attrCur.fHitPoints <= 0;
    if (dead)
        return t == kTargetType_Caster || deadOnly || deadOrAlive || t == kTargetType_Location || t == kTargetType_Any ||
               t == kTargetType_Teleport || t == kTargetType_Position;
    return t != kTargetType_None && !deadOnly;
}

void traySendCancelQueued() { command(CLIENTINP_CANCEL_QUEUED_POWER); }
void trayCancelWindup() { command(CLIENTINP_CANCEL_WINDUP_POWER); }

void trayAbortQueuedPower() {
    traySendCancelQueued();
    VTR_CALL_HOOK(hudHooks(), clearPendingInspirations);
    trayPendingClear();
}

// A positive direction acts only if the power is off, a negative one only if it is on, and 0 does
// nothing.
void trayTogglePower(const char* name, Entity* e, int direction) {
    if (!name || !*name) return;
    const TrayObj* obj = trayFindPowerByName(e, name);
    if (!obj) return;
    const bool on = trayObjPowerIsOn(obj, e);
    if ((direction > 0 && !on) || (direction < 0 && on)) trayPowerActivate(e, obj);
}

void traySetAutoPower(const char* name, Entity* e) {
    if (name && *name) {
        const TrayObj* obj = trayFindPowerByName(e, name);
        if (!obj) return;
        // Naming the power that is already automatic falls through and clears it, so the same
        // command works as a switch. An empty name clears too, while an unknown one changes
        // nothing.
        if (!trayIsDefaultPower(obj)) return traySetDefaultPower(obj, e);
    }
    traySetDefaultPower(nullptr, e);
}

void trayMacro(int slot, const char* name, const char* command) {
    Entity* e = trayPlayer();
    // -1 asks for the first free slot; other values must lie within the build's slots.
    if (!e || slot < -1 || slot >= kTrayBuildSlots) return;
    TrayObj macro{};
    trayobj_Init(false, &macro, command ? command : "", name ? name : "", nullptr);
    macro.iconName[0] = '\0';
    const int build = e->pchar->currentBuild;
    if (slot < 0) {
        for (int i = 0; i < kTrayBuildSlots && slot < 0; ++i)
            if (traySlotHasType(e, i / kTraySlots, i % kTraySlots, kTrayItemType_None)) slot = i;
        if (slot < 0) return;
    }
    // slot counts through all trays: with 10 slots to a tray, 23 would be tray 2, position 3. A
    // slot named by the caller is overwritten whatever it holds, while the search above takes only
    // an empty one.
    TrayObj* dest = tray_GetObj(e->pl->tray, kTrayKind_Main, build, slot / kTraySlots, slot % kTraySlots, true);
    trayObjCopy(dest, &macro, true);
}

void trayLocationPickRange() {
    if (!g_hasPending) return;
    // A pet command has no power to take a range from, so it uses a fixed one.
    if (g_pending.type == kTrayItemType_PetCommand) {
        cursorState().targetRange = kPetCommandPickRange;
        return;
    }
    Entity* e = entPlayerPtr();
    const Power* p = e && e->pchar ? trayCharPower(e->pchar, g_pending.iset, g_pending.ipow) : nullptr;
    if (!p) {
        // The power can vanish while the pick waits; without it there is no range, so the pick is
        // dropped.
        g_hasPending = false;
        return;
    }
    cursorState().targetRange = p->fRange;
}

void trayLocationPickUpdate(Entity* player, Mat4 cursor) {
    // Pending object, player and power are checked again on each call, because any of them may
    // have changed since the pick began.
    if (!trayPickPending() || !player || !player->pchar) return trayPendingClear();
    const bool pet = g_pending.type == kTrayItemType_PetCommand;
    const BasePower* def = pet ? nullptr : defOf(player->pchar, &g_pending);
    if (!pet && !isLocationPower(def)) return trayPendingClear();
    // The pick point lies just off the cursor's surface.
    for (int i = 0; i < 3; ++i) g_pickPoint[i] = cursor[3][i] + kPickLift * cursor[1][i];
    int state = trayPickState();
    // A point found along the ray is unusable for a power that must target near the ground.
    // Unusable and missing points keep their state; otherwise the distance decides.
    if (state == kPickAlongRay && def && def->bTargetNearGround == 1) state = kPickUnusable;
    else if (state != kPickUnusable && state != kPickNoPoint)
        state = distance3Squared(player->mat[3], g_pickPoint) <= trayPickRange() * trayPickRange() ? kPickInRange
                                                                                                    : kPickOutOfRange;
    traySetPickState(state);
    // Being out of range does not stop a click here: only an unusable or missing point does.
    if (mouseDown(kMouseButtonLeft) && state != kPickUnusable && state != kPickNoPoint) {
        if (pet) {
            // The hook is given a pointer to g_pending, so the pick is cleared only after it
            // returns.
            VTR_CALL_HOOK(hudHooks(), petCommandAtLocation, &g_pending, g_pickPoint);
            trayPendingClear();
            return;
        }
        // Self-targeted powers name the player; others use the current target and fall back to the
        // player when nothing is selected.
        Entity* target = def->eTargetType == kTargetType_Caster ? player : targetSelection().target;
        traySendActivateAtLocation(player, target ? target : player, g_pickPoint);
        return;
    }
    if (inpEdge(INP_ESCAPE)) trayPendingClear();
}

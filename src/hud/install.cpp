// The HUD's start-up install: the trays, the targeting and the activation behind the player's
// commands, the world clicks and the 3-D cursor's location pick, the entity code's target and
// tray hooks, the characters' server-tray list, and the tray window.
#include <cctype>
#include "core/standin.h"
#include <cstddef>
#include <cstring>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "character/attribdesc.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "hud/activate.h"
#include "hud/buffs.h"
#include "hud/combatmonitor.h"
#include "hud/combatnumbers.h"
#include "hud/contextmenus.h"
#include "hud/compass.h"
#include "hud/deathwindow.h"
#include "hud/eventqueue.h"
#include "hud/eventqueuewindow.h"
#include "hud/scriptwidgets.h"
#include "hud/waypoints.h"
#include "hud/zoneevent.h"
#include "hud/pets.h"
#include "hud/petwindow.h"
#include "hud/powerswindow.h"
#include "hud/plates.h"
#include "hud/plates.h"
#include "hud/powerinfopanel.h"
#include "hud/statuswindow.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "hud/targetwindow.h"
#include "hud/trays.h"
#include "hud/traysingle.h"
#include "hud/traywindow.h"
#include "hud/xpbar.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "hud/zonemap.h"
#include "protocol/playercmds.h"
#include "ui/uicustomwindow.h"
#include "widgets/uimouse.h"
#include "widgets/uiworldclick.h"

namespace {

// Fills the service tables through which the command, click, entity, network and character code
// reach the HUD, then runs the install routine of each HUD window. Most tables are handled alike:
// fetch the current one, replace chosen entries with HUD functions or captureless lambdas, and set
// it back, so entries placed earlier by others survive. The lambdas look up the player when
// called, not when installed, so nothing here needs a player to exist yet. A static registration
// at the end of the file hands the whole install to the subsystem start-up.
HudHooks g_hooks;

// The entity code reads the tray mode of the full update; the rows shown start from it.
void (*g_entityTrayMode)(Packet*, Entity*) = nullptr;

// Two flags encode the pick: Prev sets both, Next only cycle, Far only reverse, and the remaining
// case neither. Enemy and Friend differ just in the sign of the first number passed on. The words
// matter only to the Custom set, which parses them itself.
void selectCommand(TargetSet set, TargetPick pick, const char* words) {
    const bool cycle = pick == TargetPick::Next || pick == TargetPick::Prev;
    const bool reverse = pick == TargetPick::Far || pick == TargetPick::Prev;
    switch (set) {
    case TargetSet::Enemy: return targetCommandSelect(cycle, reverse, 1, 1, 0, 0, 0, nullptr);
    case TargetSet::Friend: return targetCommandSelect(cycle, reverse, -1, 1, 0, 0, 0, nullptr);
    case TargetSet::Custom: return targetCommandParseArgs(cycle, reverse, words);
    }
}

// A negative sticky flips the row, zero clears it and a positive value sets it. Row 0 is accepted
// only with a negative value, where it steps the sticky layout as a whole; any other use of row 0
// falls to the range check and does nothing.
void setSticky(int row, int sticky) {
    TrayModel& m = trayModel();
    if (row == 0 && sticky < 0) return trayStickyStep();
    if (row < 1 || row > kTrayRowExtra) return;
    // The row number is the bit number, so row 2 is the value 4 and bit 0 is never touched here.
    const int bit = 1 << row;
    if (sticky < 0) m.stickyFlags ^= bit;
    else if (sticky) m.stickyFlags |= bit;
    else m.stickyFlags &= ~bit;
}

void installPlayerCommands() {
    PlayerCmdServices s = commPlayerCmdServices();
    s.targetSelect = &selectCommand;
    s.targetClear = [](bool) { targetClear(); };
    s.targetAssist = &targetAssist;
    s.targetByName = &targetByName;
    s.setConfusionFactor = &targetSetConfusionChance;
    s.trayLayoutSwitch = &trayLayoutSwitched;
    s.traysFlag = [] { return trayModel().runningMacro; };
    // Answers 0 when there is no player, no character, a slot out of range or an empty slot. The
    // slot is checked before the tray is read; the tray number is passed on as it came.
    s.traySlotKind = [](int trayNum, int slot) {
        Entity* e = entPlayerPtr();
        const TrayObj* obj = e && e->pchar && slot >= 0 && slot < kTraySlots
                                 ? tray_GetObj(tray_Of(e), kTrayKind_Main, e->pchar->currentBuild, trayNum, slot, false)
                                 : nullptr;
        return obj ? int(obj->type) : 0;
    };
    // The loop condition tests the character as well, so without a player the list is never read
    // and the answer is false.
    s.characterHasTrayMode = [](int mode) {
        Entity* e = entPlayerPtr();
        Character* c = e ? e->pchar : nullptr;
        for (int i = 0; c && i < eaSize(&c->activeModes); ++i)
            if (c->activeModes[i] == mode) return true;
        return false;
    };
    s.trayRowTray = &trayRowTray;
    s.combatMonitorAttribute = [](const char* name, bool add) {
        AttribDescription* d = combatMonitorFindAttrib(name);
        if (!d) return;
        if (add) combatMonitorToggle(d);
        else combatMonitorRemove(d);
    };
    s.trayExecSlot = [](int trayNum, int slot) { trayExecSlot(entPlayerPtr(), kTrayKind_Main, trayNum, slot); };
    s.trayExecServerSlot = [](int slot) { trayExecSlot(entPlayerPtr(), kTrayKind_Server, 0, slot); };
    s.trayExecPowerByName = [](const char* name) {
        Entity* e = entPlayerPtr();
        trayPowerActivate(e, trayFindPowerByName(e, name));
    };
    s.trayTogglePower = [](const char* name, int direction) { trayTogglePower(name, entPlayerPtr(), direction); };
    s.traySetAutoPower = [](const char* name) { traySetAutoPower(name, entPlayerPtr()); };
    // Drops everything waiting to fire: first the inspirations through the HUD hook, then the
    // pending tray power, then the player's stance.
    s.trayClearQueuedPower = [] {
        VTR_CALL_HOOK(hudHooks(), clearPendingInspirations);
        trayPendingClear();
        trayClearStance(entPlayerPtr());
    };
    s.clearDefaultPower = [] {
        Entity* e = entPlayerPtr();
        if (e && e->pchar) e->pchar->autoPower = nullptr;
    };
    // Only the sign of the direction counts, and zero is taken as backwards.
    s.trayCycle = [](int row, int direction) { trayCycle(row, direction > 0); };
    // The command gives the row first, while the tray function wants the tray number first;
    // trayMacro below reorders its arguments in the same way.
    s.trayGoto = [](int row, int trayNum) { trayGotoVariant(trayNum, row); };
    s.trayAltToggle = [](int bits, int held) {
        TrayModel& m = trayModel();
        // Only the given bits change, so several held keys can each keep their own bit: with 1
        // held, pressing 2 gives 3, and releasing 1 leaves 2.
        m.heldFlags = held ? (m.heldFlags | bits) : (m.heldFlags & ~bits);
    };
    s.traySetSticky = &setSticky;
    s.trayClear = &trayClear;
    s.showNewTray = &trayShowNew;
    s.trayMacro = [](const char* name, const char* command, int slot) { trayMacro(slot, name, command); };
    commSetPlayerCmdServices(s);
}

bool kioskNameIsWord(const char* name) {
    constexpr std::size_t kKioskNameMax = 128;
    // A name of exactly 128 characters still passes; null and empty names do not.
    if (!name || !*name || std::strlen(name) > kKioskNameMax) return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (const char* c = name; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '-' && *c != '.') return false;
    return true;
}

void installWorldClicks() {
    WorldClickHooks w = worldClickHooks();
    // A click in the world selects the entity; a target that stopped being selectable goes.
    w.targetSetEntity = [](Entity* e) { worldClickTarget(e, mouseRightClick()); };
    w.abortQueuedPower = &trayAbortQueuedPower;
    w.targetingStep = &trayLocationPickRange;
    w.placementStep = [](const Mat4 mat) {
        Mat4 cursor;
        // The size must come from the local array: the parameter is only a pointer, and its sizeof
        // would copy just the first few bytes of the matrix.
        std::memcpy(cursor, mat, sizeof cursor);
        trayLocationPickUpdate(entPlayerPtr(), cursor);
    };
    // A critter that is no foe of the player is interacted with, not attacked.
    w.isFoe = [](Entity* critter) {
        const Entity* e = entPlayerPtr();
        return e && critter && character_TargetIsFoe(e->pchar, critter->pchar);
    };
    w.confused = [] {
        Entity* e = entPlayerPtr();
        return e && character_IsConfused(e->pchar);
    };
    // While the player's state mode empties the bars, only players answer the right click.
    w.contextMenuOpen = [](Entity* e) {
        const Entity* me = entPlayerPtr();
        if (me && (me->stateMode & kStateModeEmptyBars) && entKind(e) != kEntKindPlayer) return;
        entContextMenuOpen(e);
    };
    // A kiosk's "kiosk <name> home" goes to the map server. The name comes from the map, so it
    // must be one plain word: anything else could add a command or arguments of its own.
    w.kioskHome = [](const char* name) {
        // A name that fails the test is dropped silently and no command is sent.
        if (kioskNameIsWord(name)) cmdParsef("kiosk %s home", name);
    };
    // Works on the local table through its address, so it has to run before the table is set.
    trayWindowInstallDrops(&w);
    worldClickSetHooks(w);

    // A button dragged out of a custom window travels as a macro on the tray drag.
    CustomWindowHooks cw = customWindowHooks();
    cw.macroDragStart = [](const TrayObj* macro) {
        // The macro arrives const while the drag takes a modifiable object, so a local copy is
        // handed over.
        TrayObj copy = *macro;
        trayObjStartDrag(&copy, trayObjIcon(&copy, entPlayerPtr()), 0, 1.0f);
    };
    customWindowSetHooks(cw);
}

void installEntityHooks() {
    EntTargetServices t = entSvcTarget();
    t.selectTarget = [](Entity* e) {
        // A null entity is a request to drop the target, not an error.
        if (e) targetSetEntity(e);
        else targetClear();
    };
    entSvcSetTarget(t);

    EntHudServices h = entSvcHud();
    h.trayPendingClear = &trayPendingClear;
    h.entityFreed = [](Entity* e) {
        targetEntityFreed(e);
        buffFreeAll(e);
    };
    h.buffListBegin = &buffEndAll;
    h.buffListAdd = [](int uid, Entity* e, const BasePower* power, int flags, const int* attribs, const float* values,
                       int count) { buffAddOrUpdate(uid, e, power, uint32_t(flags), attribs, values, count); };
    h.buffListRemove = &buffEnd;
    h.buffListEnd = &buffRemoveEnded;
    entSvcSetHud(h);

    EntPlayerFullServices full = entPlayerFullServices();
    // The previous receiver is kept because the replacement calls it. This must run once only: a
    // second install would save the lambda as its own predecessor, and it would then call itself
    // without end.
    g_entityTrayMode = full.trayModeReceive;
    full.trayModeReceive = [](Packet* packet, Entity* e) {
        // The old receiver goes first, as it reads the packet; the mode fetched on the next line
        // is the one it has just stored.
        if (g_entityTrayMode) g_entityTrayMode(packet, e);
        trayModel().stickyFlags = entPlayerFullTrayMode();
    };
    entPlayerFullSetServices(full);

    // Unlike the other tables this one starts fresh, not from the current services, so its other
    // entries go in at their defaults.
    MapLinkServices map{};
    map.currentTarget = [](int* id) {
        const TargetSelection& sel = targetSelection();
        *id = sel.target ? sel.target->serverId : sel.targetDbId;
        // The result tells the caller which kind of id it got: true for the server id of a live
        // entity, false for the database id kept when no entity is held.
        return sel.target != nullptr;
    };
    commSetMapServices(map);

    // SERVER_SEND_TRAY_ADD: a power the server puts in the first free slot.
    GameCmdServices g = commGameCmdServices();
    g.combatStatsSet = &combatMonitorSet;
    // "FloatLeveled": the experience ring's sweep runs as for a new level.
    g.levelUpDisplayAtLeast = &xpSweepRaise;
    g.trayAdd = [](const TrayObject* object) {
        if (!object) return;
        // Only the power's set and the power itself are taken from the server's object. Kind, tray
        // and slot are set to -1 because the object has no place until a free slot is found.
        TrayObj obj{};
        trayobj_InitPower(&obj, object->powerSet, object->power, 0);
        obj.scale = 1.0f;
        obj.trayKind = obj.trayNum = obj.slotNum = -1;
        trayAddToFirstEmptySlot(&obj);
    };
    commSetGameCmdServices(g);

    CharServices c = charServices();
    c.trayAddServerPriorityPower = [](Power* p) { serverTrayListUpdatePower(p); };
    c.trayRemoveServerPriorityPower = &serverTrayListRemove;
    c.trayRefreshServerTrayPowers = &serverTrayListRebuild;
    charSetServices(c);
}

// The keyboard lights beat with the status window's heart glow.
void installHudWindowServices() {
    HudServices h = svcHud();
    // The ratio comes from the caller, but the frame count and time step are read at each call, so
    // the glow follows the running frame.
    h.lowHealthHeartbeat = [](float ratio) { return heartGlowUpdate(ratio, g_frame.frameCount, TIMESTEP); };
    svcSetHud(h);
}

// The shared tables are filled before the windows install themselves. The buff rows and the target
// window's lists are handed over right after or later than the install of the window that uses
// them, and should stay behind it.
void hudInstall() {
    installPlayerCommands();
    installWorldClicks();
    installEntityHooks();
    trayWindowInstall();
    traySingleInstall();
    statusWindowInstall();
    combatMonitorInstall();
    combatNumbersInstall();
    powerInfoPanelInstall();
    petsInstall();
    petWindowInstall();
    powersWindowInstall();
    statusSetBuffRows(&drawStatusBuffs);
    deathWindowInstall();
    targetWindowInstall();
    targetWindowSetLists(&entContextMenusBuild, &entActionListFor);
    platesInstall();
    entMenusInstall();
    waypointsInstall();
    compassInstall();
    scriptWidgetsInstall();
    eventQueueInstall();
    eventQueueWindowsInstall();
    zoneEventInstall();
    zoneMapNavigationInstall();
    installHudWindowServices();
}

}  // namespace

// Keeps a copy, so the caller's table may go away. hudHooks returns a reference to that copy, and
// a later set shows through references already held.
void hudSetHooks(const HudHooks& hooks) { g_hooks = hooks; }
const HudHooks& hudHooks() { return g_hooks; }

// The comma expression registers the install during static initialisation, before main, and then
// yields true. The linkage specification also gives the constant external linkage, which a
// namespace-scope const would otherwise lack, so other units can refer to it.
extern "C" const bool vtrSubsystemHud = (appRegisterSubsystem("hud", 22, &hudInstall), true);

// The control, control-debug and time/server tables, the handlers of the movement commands,
// the change and future-push pools with their queues, and the control log.
#include "app/cmdcontrol.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/mempool.h"
#include "platform/clock.h"
#include "system/timing.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

// The one record that the command tables, the key handlers and the queues share. A movement
// command stores its argument in settings, its handler turns that into a key bit through
// cmdSetBit, and a change that passes the tests there waits in keyQueue. Collision changes go to
// sendQueue instead. The tables hold addresses inside this object, so a reset must assign to it in
// place and never replace it.
ControlState g_controlState;
ServerTimeValues g_serverTimeValues;

namespace {

ControlSettings& S = g_controlState.settings;
ServerTimeValues& T = g_serverTimeValues;

// The type tag must match the variable, because the parser sees only an untyped row and writes
// through the pointer. pVec needs room for three floats.
constexpr CmdParam pInt(int32_t* v) { return {CMDTYPE_INT, v, 0}; }
constexpr CmdParam pFloat(float* v) { return {CMDTYPE_FLOAT, v, 0}; }
constexpr CmdParam pVec(float* v) { return {CMDTYPE_VEC3, v, 0}; }

// These ids pick the handler in cmdControlInstall and are what onMovementKey switches on, so a
// table row and its handler must agree on them. Rows with id 0 only store their value, as far as
// this module goes; kIdNoTimeout gets no handler here either.
enum : int {
    kIdThird = 1,
    kIdForward = 2,
    kIdBackward = 3,
    kIdLeft = 4,
    kIdRight = 5,
    kIdUp = 6,
    kIdDown = 7,
    kIdNoColl = 8,
    kIdFirst = 9,
    kIdNoTimeout = 10,
    kIdForwardMouse = 11,
};

}  // namespace

// "+name" runs a row with 1 and "-name" with 0 (key press and release).
Cmd g_controlCmdTable[] = {
    {0, "canlook", 0, {pInt(&g_canLook)}, 0, "Whether the player can use the mouse to look around."},
    {0, "camrotate", 0, {pInt(&g_camRotate)}, 0,
     "Camrotate is bound to the PageUp key to allow controlled camera rotation around the player.\nThis command should not be invoked through the console."},
    {0, "forward_mouse", kIdForwardMouse, {pInt(&S.keyCommand)}, 0, "Move forward.  Enable autorun after 2 seconds."},
    {0, "forward", kIdForward, {pInt(&S.keyCommand)}, 0, "Move forward."},
    {0, "backward", kIdBackward, {pInt(&S.keyCommand)}, 0, "Move backwards."},
    {0, "left", kIdLeft, {pInt(&S.keyCommand)}, 0, "Strafe left."},
    {0, "right", kIdRight, {pInt(&S.keyCommand)}, 0, "Strafe right."},
    {0, "up", kIdUp, {pInt(&S.keyCommand)}, 0, "Jump or fly up."},
    {0, "down", kIdDown, {pInt(&S.keyCommand)}, 0, "Move down (if flying)."},
    {1, "nocoll", kIdNoColl, {pInt(&S.nocoll)}, 0, "turns off collisions for player"},
    {9, "nosync", 0, {pInt(&S.nosync)}, 0, "disables syncing player position with the server"},
    {9, "lag", 0, {pInt(&S.lag)}, 0, "sets artificial lag for testing"},
    {9, "lag_vary", 0, {pInt(&S.lagVary)}, 0, "sets artificial lag variance for testing"},
    {9, "pl", 0, {pInt(&S.pl)}, 0, "sets artificial packet loss for testing"},
    {9, "oo_packets", 0, {pInt(&S.ooPackets)}, 0, "sets artificial out of order packets for testing"},
    {0, "turnleft", 0, {pInt(&S.turnleft)}, 0, "Rotate left a fixed number of degrees."},
    {0, "turnright", 0, {pInt(&S.turnright)}, 0, "Rotate right a fixed number of degrees."},
    {0, "zoomin", 0, {pInt(&S.zoomin)}, 0, "Zoom camera in."},
    {0, "zoomout", 0, {pInt(&S.zoomout)}, 0, "Zoom camera out."},
    {0, "lookup", 0, {pInt(&S.lookup)}, 0, "Pitch camera up."},
    {0, "lookdown", 0, {pInt(&S.lookdown)}, 0, "Pitch camera down."},
    {0, "third", kIdThird, {pInt(&S.firstPerson)}, 0, "Toggles between first and third person camera."},
    {0, "first", kIdFirst, {pInt(&S.firstPerson)}, 0, "Toggles between first and third person camera."},
    {9, "velscale", 0, {pFloat(&S.velscale)}, 0, "scales the speed at which the player runs"},
    {9, "pitch", 0, {pFloat(&g_controlState.pyr[0])}, 0, "pitch"},
    {9, "yaw", 0, {pFloat(&g_controlState.pyr[1])}, 0, "yaw"},
    {0, "autorun", 0, {pInt(&S.autorun)}, 0, "Toggles autorun."},
    {9, "no_ragdoll", 0, {pInt(&S.noRagdoll)}, 0, "disables client ragdoll sim"},
    {},
};

// Sent to the map server when changed, and all of them after every (re)connect.
Cmd g_controlDebugCmdTable[] = {
    {9, "controldebug", 0, {pInt(&S.controldebug)}, 0, "shows control information"},
    {9, "nostrafe", 0, {pInt(&S.nostrafe)}, 0, "enables experimental no-strafe mode"},
    {9, "alwaysmobile", 0, {pInt(&g_alwaysMobile)}, 0, "player is always mobile (can't be immobilized by powers)"},
    {9, "repredict", 0, {pInt(&S.repredict)}, 0, "client is out of sync with server, asking for new physics state info."},
    {0, "neterrorcorrection", 0, {pInt(&S.neterrorcorrection)}, CMDF_HIDDEN,
     "sets the level of error correction to use for input packets."},
    {1, "speed_scale", 0, {pFloat(&S.speedScale)}, 0, "debug option to make player move faster / slower"},
    {9, "svr_lag", 0, {pInt(&S.svrLag)}, 0, "sets artificial lag for testing"},
    {9, "svr_lag_vary", 0, {pInt(&S.svrLagVary)}, 0, "sets artificial lag variance for testing"},
    {9, "svr_pl", 0, {pInt(&S.svrPl)}, 0, "sets artificial packet loss for testing"},
    {9, "svr_oo_packets", 0, {pInt(&S.svrOoPackets)}, 0, "sets artificial out of order packets for testing"},
    {0, "client_pos_id", 0, {pInt(&S.clientPosId)}, CMDF_HIDDEN,
     "for letting the server know we got his position update command."},
    {9, "atest0", 0, {pInt(&S.atest[0])}, 0, "anim test flag"},
    {9, "atest1", 0, {pInt(&S.atest[1])}, 0, "anim test flag"},
    {9, "atest2", 0, {pInt(&S.atest[2])}, 0, "anim test flag"},
    {9, "atest3", 0, {pInt(&S.atest[3])}, 0, "anim test flag"},
    {9, "atest4", 0, {pInt(&S.atest[4])}, 0, "anim test flag"},
    {9, "atest5", 0, {pInt(&S.atest[5])}, 0, "anim test flag"},
    {9, "atest6", 0, {pInt(&S.atest[6])}, 0, "anim test flag"},
    {9, "atest7", 0, {pInt(&S.atest[7])}, 0, "anim test flag"},
    {9, "atest8", 0, {pInt(&S.atest[8])}, 0, "anim test flag"},
    {9, "atest9", 0, {pInt(&S.atest[9])}, 0, "anim test flag"},
    {1, "predict", 0, {pInt(&S.predict)}, 0, "turn client side prediction on/off"},
    {9, "notimeout", kIdNoTimeout, {pInt(&S.notimeout)}, 0,
     "tells server not to disconnect this client if he times out. used for debugging"},
    {0, "selected_ent_server_index", 0, {pInt(&S.selectedEntServerIndex)}, CMDF_HIDDEN, "send selected entity"},
    {9, "record_motion", 0, {pInt(&S.recordMotion)}, 0, "records physics, for posterity"},
    {},
};

// Never typed by the user: the server fills these through cmdReceiveValues.
Cmd g_timeServerCmdTable[] = {
    {9, "time", 31, {pFloat(&T.time)}, 0, "sets current time of day for this map"},
    {9, "timescale", 32, {pFloat(&T.timescale)}, 0, "sets rate time passes"},
    {9, "timestepscale", 33, {pFloat(&T.timestepscale)}, 0, "Runs simulation at this time scale."},
    {9, "pause", 0, {pInt(&T.pause)}, 0, "<0/1> pauses game logic on server"},
    {9, "disablegurneys", 0, {pInt(&T.disablegurneys)}, 0, "allows player to resurrect in place"},
    {9, "nodynamiccollisions", 0, {pInt(&T.nodynamiccollisions)}, 0, "disables placing dynamic collisions"},
    {9, "noentcollisions", 0, {pInt(&T.noentcollisions)}, 0, "disables entity-entity collisions"},
    {9, "pvpmap", 35, {pInt(&T.pvpmap)}, 0, "flags this map as pvp enabled"},
    {9, "svr_fog_dist", 36, {pFloat(&T.svrFogDist)}, 0, "Sets the fog on the server, overrides scene file"},
    {9, "svr_fog_color", 37, {pVec(T.svrFogColor)}, 0, "Sets the fog on the server, overrides scene file"},
    {},
};

namespace {

// Handed out by address to the parser, so it has to live as long as the process.
CmdList g_serverValues;
uint32_t (*g_clock)() = &clockMilliseconds;
void (*g_freeStep)(ControlStateChange*) = nullptr;
void (*g_movementReset)() = nullptr;
int g_autorunTimer = kTimerIdNone;

// The pools may be shared with player movement's threads.
std::mutex g_poolLock;
MemoryPool* g_changePool = nullptr;
MemoryPool* g_pushPool = nullptr;

// Call with g_poolLock held: two threads making their first allocation together could otherwise
// both create the pool. The slot is taken by reference so that the new pool is kept for later
// calls.
MemoryPool* pool(MemoryPool*& slot, const char* name, size_t size) {
    if (!slot) {
        slot = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(slot, size, kControlPoolChunk);
    }
    return slot;
}

int eventTime() {
    // The time carried by the running command is preferred, so the change is stamped with when the
    // key event happened; 0 means there is none, and the control clock stands in.
    uint32_t t = cmdCommandTime();
    return int(t ? t : cmdControlClockMs());
}

// The camera's yaw offset becomes the player's.
void alignToCamera() {
    if (!svcOptions().get(kOptionCamFree)) return;
    float yaw = g_controlState.pyr[1] + g_controlState.cameraYawOffset;
    // Brings the sum back into -pi to pi. A yaw of 3.0 with an offset of 1.0 makes 4.0, which
    // becomes about -2.28, the same direction.
    yaw = std::remainder(yaw, 2 * std::numbers::pi_v<float>);
    g_controlState.pyr[1] = yaw;
    // The offset is now part of the player's yaw; left in place, it would be added again at the
    // next movement key.
    g_controlState.cameraYawOffset = 0;
}

void onMovementKey(Cmd* row, CmdContext*) {
    // All these rows share keyCommand, so the value means something only for the row being run; it
    // is read before cmdParse runs another command.
    const int on = S.keyCommand ? 1 : 0;
    switch (row->id) {
        case kIdForward:
            alignToCamera();
            // Only the press of forward ends autorun; its release leaves the setting as it is.
            // Backward below ends it on press and release alike.
            if (on) cmdParse("autorun 0", 0, 0);
            cmdSetBit(kControlSourceKeys, kControlKeyForward, on, eventTime());
            break;
        case kIdBackward:
            alignToCamera();
            cmdParse("autorun 0", 0, 0);
            cmdSetBit(kControlSourceKeys, kControlKeyBackward, on, eventTime());
            break;
        case kIdLeft:
        case kIdRight:
            alignToCamera();
            cmdSetBit(kControlSourceKeys, row->id == kIdLeft ? kControlKeyLeft : kControlKeyRight, on, eventTime());
            break;
        case kIdUp:
        case kIdDown:
            // Up and down leave the view alone, unlike the four horizontal directions, which first
            // turn the player to the camera.
            cmdSetBit(kControlSourceKeys, row->id == kIdUp ? kControlKeyUp : kControlKeyDown, on, eventTime());
            break;
        default: break;
    }
}

void onForwardMouse(Cmd*, CmdContext*) {
    if (S.keyCommand) {
        // One timer is allocated at the first press and reused from then on; timerStart restarts
        // the measurement for each hold.
        if (g_autorunTimer == kTimerIdNone) g_autorunTimer = timerAlloc(__FILE__, __LINE__);
        timerStart(g_autorunTimer);
        cmdParse("autorun 0", 0, 0);
        cmdSetBit(kControlSourceKeys, kControlKeyForward, 1, eventTime());
        return;
    }
    if (g_autorunTimer != kTimerIdNone && timerElapsed(g_autorunTimer) > kAutorunHoldSeconds) {
        // The autorun bit is set before the key bit is cleared, so forward stays held by at least
        // one source. In the other order a change with value 0 would be queued in between, and the
        // player would stop for a moment. A hold of exactly 2.0 seconds does not count.
        cmdSetBit(kControlSourceAutorun, kControlKeyForward, 1, eventTime());
        cmdParse("autorun 1", 0, 0);
    }
    cmdSetBit(kControlSourceKeys, kControlKeyForward, 0, eventTime());
}

void onFirst(Cmd*, CmdContext*) {
    if (g_gameVars.camdist == 0) g_gameVars.camdist = kFirstPersonCamDistance;
}

// The parser just stored the argument; "third 1" means third person.
void onThird(Cmd* row, CmdContext* c) {
    // Both rows write firstPerson, so "third 1" has just stored 1 and needs flipping to 0; "third
    // 0" ends up as 1.
    S.firstPerson = !S.firstPerson;
    svcConnections().sendThird(S.firstPerson);
    onFirst(row, c);
}

void onNoColl(Cmd*, CmdContext*) {
    // Until the first input message after a reset nothing is queued; the setting itself is already
    // stored.
    if (!g_controlState.started) return;
    ControlStateChange* change = cmdControlStateQueue();
    change->kind = kControlChangeCollision;
    // Levels above 2 are cut to 2 before the low two bits are taken, so 5 is queued as 2. Masking
    // alone would turn 5 into 1.
    change->value = (S.nocoll < kControlNoCollMax ? S.nocoll : kControlNoCollMax) & 3;
    change->time = g_controlState.timeNow;
    cmdQueueAppend(&g_controlState.sendQueue, change, true);
}

// Seconds since 2000 moved to the Unix epoch, in 64 bits so that the sum cannot overflow.
int64_t wallSeconds() { return int64_t(timerSecondsSince2000()) + kUnixSeconds2000; }

}  // namespace

void cmdControlInstall() {
    cmdGameSetControlTables(g_controlCmdTable, g_controlDebugCmdTable, &S.firstPerson);
    cmdOldInitTable(g_timeServerCmdTable);
    // Starting from an empty list means a repeated install leaves the same two tables.
    g_serverValues = CmdList{};
    g_serverValues.entries[0].table = g_controlDebugCmdTable;
    g_serverValues.entries[1].table = g_timeServerCmdTable;
    cmdSetControlDebugTable(g_controlDebugCmdTable);
    cmdSetServerValueList(&g_serverValues);
    // One handler serves all six directions and tells them apart by the id of the row.
    for (int id : {kIdForward, kIdBackward, kIdLeft, kIdRight, kIdUp, kIdDown}) cmdGameSetHandler(id, &onMovementKey);
    cmdGameSetHandler(kIdForwardMouse, &onForwardMouse);
    cmdGameSetHandler(kIdThird, &onThird);
    cmdGameSetHandler(kIdFirst, &onFirst);
    cmdGameSetHandler(kIdNoColl, &onNoColl);
    // The shell table is copied, changed in one member and put back, so that whatever else is
    // installed in it is kept.
    ShellServices shell = svcShell();
    shell.controlQueueClear = [] { cmdQueueClear(&g_controlState.sendQueue); };
    svcSetShell(shell);
}

CmdList* cmdServerValueList() { return &g_serverValues; }

uint32_t cmdControlClockMs() { return g_clock(); }
void cmdControlSetClock(uint32_t (*milliseconds)()) { g_clock = milliseconds ? milliseconds : &clockMilliseconds; }

// ---- Key bits and queues

void cmdSetBit(int source, int bit, int on, int time) {
    // The source indexes keyBytes, which has two entries, and the bit becomes the kind of the
    // queued change, where 6 and up mean something other than a key.
    if (source != kControlSourceKeys && source != kControlSourceAutorun) return;
    if (bit < 0 || bit >= kControlKeyCount) return;
    ControlState& cs = g_controlState;
    // Counted ahead of the tests below, so releases, repeats and locked keys count as well; up and
    // down do not.
    if (source == kControlSourceKeys && bit <= kControlKeyRight) ++cs.movementKeyPresses;
    const uint8_t mask = uint8_t(1u << bit);
    const bool want = on != 0;
    // A key repeat changes nothing and queues nothing.
    if (((cs.keyBytes[source] & mask) != 0) == want) return;
    // The lock holds only the key source; the autorun bit can still change.
    if (source == kControlSourceKeys && cs.keyLock) return;
    if (want) cs.keyBytes[source] |= mask;
    else cs.keyBytes[source] &= uint8_t(~mask);
    // The queued value is the state of both sources together: letting go of forward while autorun
    // holds it gives 1, not 0.
    const int combined = ((cs.keyBytes[0] | cs.keyBytes[1]) & mask) ? 1 : 0;
    // A held state is queued only while the player may move, but a release always goes through, so
    // no key can stick in player movement. The key byte has already changed by this point, whether
    // or not a change follows.
    if (combined && !(cs.settings.nocoll || g_alwaysMobile || (cs.started && cs.inputAllowed))) return;
    ControlStateChange* change = cmdControlStateQueue();
    change->kind = bit;
    change->value = combined;
    change->time = time;
    // Unordered, so the event keeps its own time even when that lies before the tail's.
    cmdQueueAppend(&cs.keyQueue, change, false);
}

ControlStateChange* cmdControlStateQueue() {
    std::lock_guard<std::mutex> lock(g_poolLock);
    auto* change = static_cast<ControlStateChange*>(
        mpAlloc(pool(g_changePool, "ControlStateChange", sizeof(ControlStateChange))));
    // The pool hands freed records out again, so old links and values are wiped here. The optional
    // byte then needs its own marker, because 0 would read as a real value.
    std::memset(change, 0, sizeof *change);
    change->optionalByte = kControlNoOptionalByte;
    return change;
}

void cmdControlStateFree(ControlStateChange* change) {
    if (!change) return;
    // The pushes are detached, not freed: they belong to the control state's list and may outlive
    // the change. Clearing step keeps them from pointing at a freed record.
    for (FuturePush* push = change->pushes; push;) {
        FuturePush* next = push->nextAttached;
        push->step = nullptr;
        push->nextAttached = nullptr;
        push = next;
    }
    change->pushes = nullptr;
    // Runs while the change is still valid and before the lock is taken. The mutex is not
    // recursive, so a hook that allocates or frees a record under it would deadlock.
    if (change->stepData && g_freeStep) g_freeStep(change);
    std::lock_guard<std::mutex> lock(g_poolLock);
    mpFree(g_changePool, change);
}

void cmdQueueClear(ControlChangeQueue* queue) {
    if (!queue) return;
    for (ControlStateChange* change = queue->head; change;) {
        // Read before the free, after which the record may no longer be touched.
        ControlStateChange* next = change->next;
        cmdControlStateFree(change);
        change = next;
    }
    *queue = ControlChangeQueue{};
}

void cmdQueueAppend(ControlChangeQueue* queue, ControlStateChange* change, bool ordered) {
    if (!queue || !change) return;
    change->next = nullptr;
    if (ordered) {
        // Keeps times in the queue from running backwards. With the tail at 500, a change at 480
        // is raised to 500; in an empty queue with the control clock at 300, one at 250 becomes
        // 300.
        const int floor = queue->tail ? queue->tail->time : g_controlState.timeNow;
        if (change->time < floor) change->time = floor;
    }
    if (queue->tail) queue->tail->next = change;
    else queue->head = change;
    // From here the queue owns the change, and cmdQueueClear or cmdQueuePopFree returns it to the
    // pool.
    queue->tail = change;
    ++queue->count;
}

void cmdQueuePopFree(ControlChangeQueue* queue) {
    if (!queue || !queue->head) return;
    ControlStateChange* head = queue->head;
    queue->head = head->next;
    // Without this the next append would write its link into the freed record.
    if (!queue->head) queue->tail = nullptr;
    --queue->count;
    cmdControlStateFree(head);
}

FuturePush* cmdFuturePushAlloc() {
    std::lock_guard<std::mutex> lock(g_poolLock);
    auto* push = static_cast<FuturePush*>(mpAlloc(pool(g_pushPool, "FuturePush", sizeof(FuturePush))));
    std::memset(push, 0, sizeof *push);
    return push;
}

// Only returns the record to its pool. Taking it out of the state's list, and out of a change's
// chain, is up to the caller.
void cmdFuturePushFree(FuturePush* push) {
    if (!push) return;
    std::lock_guard<std::mutex> lock(g_poolLock);
    mpFree(g_pushPool, push);
}

FuturePush* cmdFuturePushAppend(ControlState* state) {
    if (!state) return nullptr;
    FuturePush* push = cmdFuturePushAlloc();
    // Walks the links rather than the records, so an empty list needs no case of its own: the new
    // push lands in futurePushes itself. Going to the end keeps the order of arrival.
    FuturePush** at = &state->futurePushes;
    while (*at) at = &(*at)->next;
    *at = push;
    return push;
}

void cmdFuturePushClear(ControlState* state) {
    if (!state) return;
    for (FuturePush* push = state->futurePushes; push;) {
        FuturePush* next = push->next;
        cmdFuturePushFree(push);
        push = next;
    }
    state->futurePushes = nullptr;
}

// ---- Control log

void cmdTimeLogEnable(ControlState* state, int seconds) {
    if (!state) return;
    state->log.enabled = 1;
    state->log.startSeconds = wallSeconds();
    state->log.durationSeconds = seconds;
}

void cmdTimeLogSample(ControlState* state) {
    if (!state || !state->log.enabled) return;
    ControlLog& log = state->log;
    const int64_t now = wallSeconds();
    // The last second still counts: a log started at 1000 for 10 seconds samples at 1010 and
    // switches itself off at 1011.
    if (now - log.startSeconds > log.durationSeconds) {
        log.enabled = 0;
        return;
    }
    // A full log keeps its first 100 samples and drops later ones; it stays enabled until its time
    // is over.
    if (log.count >= kControlLogSamples) return;
    ControlLogSample& s = log.samples[log.count++];
    s.wallSeconds = now;
    s.milliseconds = cmdControlClockMs();
    // Counter and frequency are stored together so that the ticks of two samples can be turned
    // into seconds from the log alone.
    s.counter = uint64_t(clockCounter());
    s.frequency = uint64_t(kClockCounterFrequency);
    s.frameStep = state->frameStep;
    s.rawFrameStep = state->rawFrameStep;
}

void cmdControlStateReset() {
    ControlState& cs = g_controlState;
    // The queues go before the pushes, because freeing a change writes to the pushes attached to
    // it; the other way round those writes would land in freed records.
    cmdQueueClear(&cs.sendQueue);
    cmdQueueClear(&cs.keyQueue);
    cmdFuturePushClear(&cs);
    // Copied before the record is cleared, since three of its values are put back afterwards.
    const ControlSettings kept = cs.settings;
    cs = ControlState{};
    cs.settings.neterrorcorrection = kept.neterrorcorrection;
    cs.settings.notimeout = kept.notimeout;
    cs.settings.nostrafe = kept.nostrafe;
    // These are factors, so the zero left by the clearing would not be a neutral value.
    cs.settings.speedScale = 1.0f;
    cs.settings.velscale = 1.0f;
    cs.settings.predict = 1;
    // Called last, so player movement resets its own state against a record that is already clean.
    if (g_movementReset) g_movementReset();
}

void cmdControlSetMovementHooks(void (*freeStep)(ControlStateChange* change), void (*reset)()) {
    g_freeStep = freeStep;
    g_movementReset = reset;
}

void cmdControlResetForTests() {
    // Done while the free hook is still installed, so that step data of queued changes is released
    // through it.
    cmdQueueClear(&g_controlState.sendQueue);
    cmdQueueClear(&g_controlState.keyQueue);
    cmdFuturePushClear(&g_controlState);
    g_controlState = ControlState{};
    g_serverTimeValues = ServerTimeValues{};
    g_clock = &clockMilliseconds;
    g_freeStep = nullptr;
    g_movementReset = nullptr;
    if (g_autorunTimer != kTimerIdNone) timerFree(g_autorunTimer);
    g_autorunTimer = kTimerIdNone;
    // Takes back the changed marks of all three tables, each walked up to its row without a name.
    for (Cmd* table : {g_controlCmdTable, g_controlDebugCmdTable, g_timeServerCmdTable})
        for (Cmd* row = table; row->name; ++row) row->changed = 0;
}

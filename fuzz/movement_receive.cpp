// Fuzzes the movement block of the own player's entity update (future pushes, the server's
// acknowledgement with its motion records, the server movement block and placement) read
// repeatedly against a queue of sent step records, each read followed by a frame of
// prediction. The queue stays well formed and no position becomes NaN.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "movement/control.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/controlencode.h"
#include "system/error.h"
#include "system/log.h"

namespace {

uint32_t g_now = 0;
uint32_t nowMs() { return g_now; }

// Keeps the fuzzed velocities from growing without bound: positions stay finite or are refused.
void step(Entity* e) {
    Vec3 pos;
    for (int k = 0; k < 3; ++k) {
        e->motion->vel[k] = std::clamp(e->motion->input_vel[k] + e->motion->vel[k] * 0.5f, -1e6f, 1e6f);
        pos[k] = e->mat[3][k] + e->motion->vel[k];
    }
    entSetPos(e, pos);
}

void checkQueue() {
    const ControlChangeQueue& q = g_controlState.sendQueue;
    int n = 0;
    const ControlStateChange* last = nullptr;
    for (const ControlStateChange* c = q.head; c; c = c->next) {
        ++n;
        last = c;
        for (const FuturePush* p = c->pushes; p; p = p->nextAttached) fuzz::check(p->step == c);
    }
    fuzz::check(n == q.count && last == q.tail);
}

using fuzz::packetOver;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        conSetLinePrinter([](const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    entResetForTests();
    playerResetForTests();
    cmdControlResetForTests();
    movementResetForTests();
    movementInstall();
    MovementHooks hooks;
    hooks.motionStep = &step;
    movementSetHooks(hooks);
    cmdControlSetClock(&nowMs);
    g_now = 100000;
    Entity* e = entCreate();
    playerSetEnt(e);
    g_controlState.started = 1;
    g_controlState.inputAllowed = 1;
    g_controlState.timeNow = int32_t(g_now);
    g_controlState.settings.recordMotion = data[0] & 1;
    g_controlState.settings.nosync = (data[0] >> 1) & 1;
    g_controlState.settings.neterrorcorrection = (data[0] >> 2) & 3;
    entReceiveState()->interpTime = 0;
    // A few sent steps, so acknowledgements and pushes find records.
    TIMESTEP = 6;
    g_now += 200;
    playerGetInput();
    Packet* out = pktCreate(__FILE__, __LINE__);
    commWriteControls(out, true);
    pktFree(out);

    Packet* packet = packetOver(data + 1, size - 1, 0);
    for (uint32_t round = 0; round < 32 && !pktEnd(packet) && packet->stream.errorFlags == 0; ++round) {
        packet->id = round % 5 == 4 ? round - 2 : round + 1;
        playerReceiveControlState(packet);
        checkQueue();
        entReceiveState()->interpTime += 700;
        TIMESTEP = 1.5f;
        g_now += 50;
        playerGetInput();
        checkQueue();
        for (int k = 0; k < 3; ++k) fuzz::check(std::isfinite(e->mat[3][k]));
        Packet* msg = pktCreate(__FILE__, __LINE__);
        commWriteControls(msg, true);
        pktFree(msg);
    }
    pktFree(packet);
    cmdControlResetForTests();
    movementResetForTests();
    playerResetForTests();
    entResetForTests();
    return 0;
}

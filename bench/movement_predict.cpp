// One busy frame of movement prediction: 15 prediction steps of the controlled entity through
// the entity motion tick, then an acknowledgement that misses and re-predicts 100 recorded
// steps; beside it a Bullet dynamics world stepping one capsule body the same 115 fixed steps.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "movement/control.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/controlencode.h"

namespace {

uint32_t g_now = 0;
int64_t g_ticks = 0;  // motion ticks run
uint32_t nowMs() { return g_now; }

void sendAll() {
    Packet* p = pktCreate(__FILE__, __LINE__);
    commWriteControls(p, true);
    pktFree(p);
}

// An acknowledgement of the oldest queued step, one unit away from its prediction.
Packet* missAck(uint16_t id, const float* pos, uint32_t packetId) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 1, 0);  // no pushes
    pktSendBits(p, 1, 1);
    pktSendBits(p, 16, id);
    pktSendF32(p, pos[0] + 1.0f);
    pktSendF32(p, pos[1]);
    pktSendF32(p, pos[2]);
    for (int k = 0; k < 3; ++k) pktSendBits(p, 1, 0);
    pktSendBits(p, 1, 0);  // no motion records
    pktSendBits(p, 1, 0);  // no block
    pktSendBits(p, 1, 0);  // no placement
    bsChangeMode(&p->stream, kBsModeRead);
    p->id = packetId;
    return p;
}

void BM_PredictAndRepredict(benchmark::State& state) {
    packetStartup(0);
    entResetForTests();
    playerResetForTests();
    cmdControlResetForTests();
    movementResetForTests();
    movementInstall();
    MovementHooks hooks;
    hooks.motionStep = [](Entity* e) {
        ++g_ticks;
        entMotionUpdate(e);
    };
    movementSetHooks(hooks);
    cmdControlSetClock(&nowMs);
    g_now = 100000;
    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindPlayer;
    e->moveFlags |= kEntMovePhysics;  // under client physics: the full motion tick
    playerSetEnt(e);
    g_controlState.started = 1;
    g_controlState.inputAllowed = 1;
    g_controlState.heldKeys = 1u << kControlKeyForward;
    g_controlState.settings.predict = 1;
    g_controlState.settings.velscale = 1.0f;
    g_controlState.timeNow = int32_t(g_now);
    uint32_t packetId = 1;
    int64_t replayed = 0, subSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 100 sent steps waiting for their acknowledgement.
        while (g_controlState.sendQueue.count < 101) {
            TIMESTEP = 15;
            g_now += 500;
            playerGetInput();
        }
        sendAll();
        ControlStateChange* oldest = controlStateNextStep(g_controlState.sendQueue.head);
        // With the timed frame's 15 steps, 100 records follow the acknowledged one.
        while (controlStateCountSteps(oldest) > 86) oldest = controlStateNextStep(oldest->next);
        Packet* ack = missAck(oldest->id, oldest->stepData->posAfter, ++packetId);
        state.ResumeTiming();

        TIMESTEP = 15;
        g_now += 500;
        playerGetInput();
        const int64_t before = g_ticks;
        playerReceiveControlState(ack);
        benchmark::DoNotOptimize(movementState().predPos[0]);
        subSteps += g_ticks - before;
        ++replayed;

        state.PauseTiming();
        pktFree(ack);
        cmdQueueClear(&g_controlState.sendQueue);
        state.ResumeTiming();
    }
    // Motion ticks of each re-prediction: one a replayed record.
    state.counters["replayedSteps"] = replayed ? double(subSteps) / double(replayed) : 0;
}
BENCHMARK(BM_PredictAndRepredict)->Unit(benchmark::kMicrosecond);

void BM_BulletCapsule115Steps(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -80, 0));
    btStaticPlaneShape groundShape(btVector3(0, 1, 0), 0);
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    world.addRigidBody(&ground);
    btCapsuleShape capsule(1.5f, 3.0f);
    btVector3 inertia;
    capsule.calculateLocalInertia(1, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 3, 0)));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1, &motion, &capsule, inertia));
    body.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&body);
    for (auto _ : state) {
        for (int i = 0; i < 115; ++i) {
            body.setLinearVelocity(btVector3(0, body.getLinearVelocity().y(), -30));
            world.stepSimulation(1.0f / 30.0f, 0, 1.0f / 30.0f);
        }
        benchmark::DoNotOptimize(body.getWorldTransform().getOrigin());
    }
    world.removeRigidBody(&body);
    world.removeRigidBody(&ground);
}
BENCHMARK(BM_BulletCapsule115Steps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

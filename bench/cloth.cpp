// Cloth: substeps of the 9 x 9 test cape per ms at each sub-level (attachments, integration,
// collision and relaxation), and with the render preparation of a draw; beside a Bullet soft-body
// patch of 9 x 9 nodes pinned along one edge, stepped alone in a soft-body world with the same
// two relaxation passes. Counter: substeps per ms.
#include "fx/clothcape.h"
#include "fx/cloth.h"

#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

namespace {

constexpr float kSubstep = 1.0f / 60.0f;

void setRate(benchmark::State& state) {
    state.counters["substeps/ms"] =
        benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

void BM_ClothSubstep(benchmark::State& state) {
    ClothLodSet* set = vtrtest::settledCape(30);
    Cloth* c = set->objects[0]->cloth;
    // A body-sized balloon behind the cape, as a character's would be.
    const Vec3 top = {0, -2, 1.5f}, bottom = {0, -6, 1.5f};
    ClothCollidableSetBalloon(top, bottom, ClothGetCollidable(ClothAddCollidable(c), c), 1.2f, 0, 0);
    ClothSetSubLod(c, int(state.range(0)));
    Vec3 hooks[9];
    for (int i = 0; i < 9; ++i) copyVec3(hooks[i], c->initialPos[i]);
    for (auto _ : state) {
        ClothUpdateAttachments(c, hooks, 1.0f, 0);
        ClothUpdate(c, kSubstep);
        benchmark::DoNotOptimize(c->current[80][1]);
    }
    setRate(state);
    ClothLodSetDestroy(set);
}
BENCHMARK(BM_ClothSubstep)->ArgName("sublevel")->DenseRange(0, 3);

void BM_ClothSubstepAndPrepare(benchmark::State& state) {
    ClothLodSet* set = vtrtest::settledCape(30);
    ClothLodSetSetSubLod(int(state.range(0)), set);
    for (auto _ : state) {
        ClothLodSetUpdateAndPrepare(set, kSubstep);
        benchmark::DoNotOptimize(set->objects[0]->cloth->render.normals[0][0]);
    }
    setRate(state);
    ClothLodSetDestroy(set);
}
BENCHMARK(BM_ClothSubstepAndPrepare)->ArgName("sublevel")->DenseRange(0, 3);

void BM_BulletSoftBodyPatch(benchmark::State& state) {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -32, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, -32, 0);
    info.m_sparsesdf.Initialize();
    // The cape's first row pinned (corners 1 and 2 fixed, the rest of the row heavy).
    std::unique_ptr<btSoftBody> patch(btSoftBodyHelpers::CreatePatch(
        info, btVector3(-4, 0, 0), btVector3(4, 0, 0), btVector3(-4, 0, 8), btVector3(4, 0, 8), 9, 9, 1 + 2, true));
    for (int i = 0; i < 9; ++i) patch->setMass(i, 0);
    patch->m_cfg.piterations = 2;
    patch->m_cfg.kDP = 0.1f;
    patch->getCollisionShape()->setMargin(0.5f);
    world.addSoftBody(patch.get());
    for (int i = 0; i < 30; ++i) world.stepSimulation(kSubstep, 0, kSubstep);
    for (auto _ : state) {
        world.stepSimulation(kSubstep, 0, kSubstep);
        benchmark::DoNotOptimize(patch->m_nodes[80].m_x.y());
    }
    setRate(state);
    world.removeSoftBody(patch.get());
}
BENCHMARK(BM_BulletSoftBodyPatch);

}  // namespace

BENCHMARK_MAIN();

// One step of 1,600 debris spheres over a world floor grown from its spore: the client's
// physics wrapper (queues, emissaries, spores, held writes) side by side with the same scene in
// raw Bullet.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "app/cmdgamevars.h"
#include "physics/nwwrapper.h"
#include "support/world/kitfloor.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupnovodex.h"
#include "world/tracker.h"

namespace {

constexpr int kDebris = 1600;
constexpr float kFrame = 1.0f / 30;

float debrisX(int i) { return float(i % 40) * 2.5f - 50; }
float debrisZ(int i) { return float(i / 40) * 2.5f - 50; }
float debrisY(int i) { return 2 + float(i % 7); }

int g_player;

void wrapperScene(benchmark::State& state) {
    errorSetCallback([](const char*) {});
    vtrtest::KitFloor floor(80, kCtriPhysicsFlag, kCtriPhysicsFlag);
    nwInstall();
    g_gameVars.physics = 1;
    NwServices s;
    s.controlledEntity = [](Vec3 pos) -> const void* {
        setVec3(pos, 0, 0, 0);
        return &g_player;
    };
    nwSetServices(s);
    GroupDef* def = groupDefNew(nullptr);
    groupDefAddName("grpBenchFloor", nullptr, def);
    setVec3(def->min, -80, -1, -80);
    setVec3(def->max, 80, 1, 80);
    def->radius = 114;
    def->model = &floor.model;
    DefTracker* ref = groupRefNew();
    ref->def = def;
    identityMat4(ref->mat);
    if (!nwCoreInit()) {
        state.SkipWithError("physics did not start");
        return;
    }
    nwCmdThreaded(0);
    const Vec3 zero = {0, 0, 0};
    for (int i = 0; i < kDebris; ++i) {
        const Vec3 pos = {debrisX(i), debrisY(i), debrisZ(i)};
        nwCreateSphereActor(pos, zero, zero, 1, 0.5f, kNwShapeGroupLargeDebris, nullptr, false);
    }
    nwEngineUpdate(kFrame);
    for (auto _ : state) nwEngineUpdate(kFrame);
    state.counters["bodies"] = nwCounters().dynamicActors + nwCounters().staticActors;
    nwCoreDeinit();
    groupResetWorld();
    g_gameVars.physics = 0;
}

void bulletScene(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -80, 0));
    const float half = 80;
    float pts[] = {-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half};
    int tris[] = {0, 2, 1, 0, 3, 2};
    btTriangleIndexVertexArray array(2, tris, 12, 4, pts, 12);
    btBvhTriangleMeshShape mesh(&array, true);
    mesh.setMargin(0.1f);
    btRigidBody ground(0, nullptr, &mesh);
    world.addRigidBody(&ground, 1, ~0);
    btSphereShape sphere(0.5f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    const float mass = 4.0f / 3 * 3.14159265f * 0.125f;
    btVector3 inertia;
    sphere.calculateLocalInertia(mass, inertia);
    for (int i = 0; i < kDebris; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &sphere, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(debrisX(i), debrisY(i), debrisZ(i)));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setAngularFactor(0);
        world.addRigidBody(bodies.back().get(), 2, ~0);
    }
    world.stepSimulation(kFrame, 8, 1.0f / 60);
    for (auto _ : state) world.stepSimulation(kFrame, 8, 1.0f / 60);
    state.counters["bodies"] = float(bodies.size() + 1);
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
}

BENCHMARK(wrapperScene)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(bulletScene)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();

// One step of 1,600 debris spheres over a world floor grown from its spore: the client's
// physics wrapper (queues, emissaries, spores, held writes) side by side with the same scene in
// raw Bullet, the engine under it, and in ODE (double precision as Debian builds it).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <memory>
#include <vector>

#include "app/cmdgamevars.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "movement/player.h"
#include "physics/nwwrapper.h"
#include "support/world/kitfloor.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupnovodex.h"
#include "world/tracker.h"

namespace {

constexpr int kDebris = 1600;
constexpr float kFrame = 1.0f / 30;

// A grid of 40 by 40, 2.5 apart, from -50 to 47.5 on both axes, shared by the three scenes. Sphere
// 41 starts at x = -47.5, z = -47.5 and y = 2 + 6 = 8. With a radius of 0.5 no two spheres touch
// at the start.
float debrisX(int i) { return float(i % 40) * 2.5f - 50; }
float debrisZ(int i) { return float(i / 40) * 2.5f - 50; }
float debrisY(int i) { return 2 + float(i % 7); }

void wrapperScene(benchmark::State& state) {
    errorSetCallback([](const char*) {});
    vtrtest::KitFloor floor(80, kCtriPhysicsFlag, kCtriPhysicsFlag);
    nwInstall();
    g_gameVars.physics = 1;
    nwSetServices({});
    // The spores grow around the controlled entity, a player at the origin.
    playerSetEnt(entCreate());
    GroupDef* def = groupDefNew(nullptr);
    groupDefAddName("grpBenchFloor", nullptr, def);
    setVec3(def->min, -80, -1, -80);
    setVec3(def->max, 80, 1, 80);
    // Covers the corners of the box: the square root of 80² + 1² + 80² is about 113.2.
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
    // One step outside the timing, so that the cost of the first step stays out of the figures.
    // The Bullet and ODE scenes do the same.
    nwEngineUpdate(kFrame);
    for (auto _ : state) nwEngineUpdate(kFrame);
    state.counters["bodies"] = nwCounters().dynamicActors + nwCounters().staticActors;
    int awake = 0;
    // Adds one for each body of scene 0 that is not asleep. Both counters must be read before
    // nwCoreDeinit takes the scene down.
    for (int i = 0; i < pxWorldBodyCount(nwScene(0)); ++i) awake += !pxBodySleeping(pxWorldBody(nwScene(0), i));
    state.counters["awake"] = awake;
    nwCoreDeinit();
    groupResetWorld();
    playerResetForTests();
    entResetForTests();
    g_gameVars.physics = 0;
}

void bulletScene(benchmark::State& state) {
    // The world keeps pointers to the four objects declared before it. Locals are destroyed in
    // reverse order, so the world goes first and they must stay declared above it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -80, 0));
    const float half = 80;
    // Two triangles sharing a diagonal, wound so that their normals point up. Bullet refers to
    // these arrays instead of copying them, so they have to outlive the mesh; 12 is the stride in
    // bytes of three ints and of three floats.
    float pts[] = {-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half};
    int tris[] = {0, 2, 1, 0, 3, 2};
    btTriangleIndexVertexArray array(2, tris, 12, 4, pts, 12);
    btBvhTriangleMeshShape mesh(&array, true);
    mesh.setMargin(0.1f);
    // A mass of 0 makes the body static.
    btRigidBody ground(0, nullptr, &mesh);
    // The wrapper's default material (restitution 0.5, friction 0.5, averaged): Bullet
    // multiplies, so each side carries the square root.
    const float side = 0.70710678f;
    ground.setRestitution(side);
    ground.setFriction(side);
    // The ground is in group 1 and the spheres in group 2, but the mask ~0 on both sides lets
    // every pair collide.
    world.addRigidBody(&ground, 1, ~0);
    btSphereShape sphere(0.5f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Volume of a sphere of radius 0.5 at density 1: 0.125 is 0.5 cubed, which gives about 0.524.
    // The ODE scene gets the same mass from dMassSetSphere.
    const float mass = 4.0f / 3 * 3.14159265f * 0.125f;
    btVector3 inertia;
    sphere.calculateLocalInertia(mass, inertia);
    for (int i = 0; i < kDebris; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &sphere, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(debrisX(i), debrisY(i), debrisZ(i)));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Keeps contacts from spinning the spheres; the ODE scene does it with a maximum angular
        // speed of 0.
        bodies.back()->setAngularFactor(0);
        bodies.back()->setRestitution(side);
        bodies.back()->setFriction(side);
        world.addRigidBody(bodies.back().get(), 2, ~0);
    }
    // A frame of 1/30 s is split into fixed steps of 1/60 s, two a frame; 8 is only the upper
    // limit.
    world.stepSimulation(kFrame, 8, 1.0f / 60);
    for (auto _ : state) world.stepSimulation(kFrame, 8, 1.0f / 60);
    state.counters["bodies"] = float(bodies.size() + 1);
    int awake = 0;
    for (auto& b : bodies) awake += b->isActive();
    state.counters["awake"] = awake;
    // The vector was declared after the world and is destroyed before it, so the bodies have to
    // leave the world first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
}

// ODE: two quick steps of 1/60 s per frame, at most four contacts a pair, friction 0.5 and
// bounce 0.5 as the wrapper's default material, bodies disabled when at rest.
struct OdeScene {
    dWorldID world;
    // Holds the contact joints of a single step; the frame empties it after each one.
    dJointGroupID contacts;
};

// dSpaceCollide calls this for each pair of geoms that may touch. It finds the real contact points
// and turns each into a joint for the next step.
void odeNear(void* data, dGeomID a, dGeomID b) {
    OdeScene* scene = static_cast<OdeScene*>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    // Skips pairs of resting spheres. The floor has no body, so its pairs pass this test even when
    // the sphere is disabled.
    if (ba && bb && !dBodyIsEnabled(ba) && !dBodyIsEnabled(bb)) return;
    dContact contact[4];
    // The stride makes dCollide write each point into the geom part of its own dContact, leaving
    // room for the surface set below. With n = 0 no joint is made.
    const int n = dCollide(a, b, 4, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contact[i].surface.mode = dContactBounce;
        contact[i].surface.mu = 0.5;
        contact[i].surface.bounce = 0.5;
        contact[i].surface.bounce_vel = 0.1;
        dJointID j = dJointCreateContact(scene->world, scene->contacts, &contact[i]);
        // The floor's null body attaches the joint to the static environment.
        dJointAttach(j, ba, bb);
    }
}

void odeScene(benchmark::State& state) {
    dInitODE();
    OdeScene scene;
    scene.world = dWorldCreate();
    scene.contacts = dJointGroupCreate(0);
    dWorldSetGravity(scene.world, 0, -80, 0);
    // New bodies take this flag from the world when they are created, so it is set before the
    // loop.
    dWorldSetAutoDisableFlag(scene.world, 1);
    dSpaceID space = dHashSpaceCreate(nullptr);
    static const float pts[] = {-80, 0, -80, 80, 0, -80, 80, 0, 80, -80, 0, 80};
    static const dTriIndex tris[] = {0, 2, 1, 0, 3, 2};
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    // ODE keeps pointers to both arrays, so they must live as long as the mesh data. The 6 counts
    // indices, not triangles, and each 12 is a stride in bytes.
    dGeomTriMeshDataBuildSingle(data, pts, 12, 4, tris, 6, 12);
    dCreateTriMesh(space, data, nullptr, nullptr, nullptr);
    std::vector<dBodyID> odeBodies;
    for (int i = 0; i < kDebris; ++i) {
        dBodyID body = dBodyCreate(scene.world);
        odeBodies.push_back(body);
        dMass m;
        dMassSetSphere(&m, 1, 0.5);
        dBodySetMass(body, &m);
        dBodySetPosition(body, debrisX(i), debrisY(i), debrisZ(i));
        dBodySetMaxAngularSpeed(body, 0);
        dGeomID g = dCreateSphere(space, 0.5);
        dGeomSetBody(g, body);
    }
    auto frame = [&] {
        // The order matters: collide makes the joints, the step uses them, and emptying the group
        // keeps old contacts from piling up in the next step.
        for (int k = 0; k < 2; ++k) {
            dSpaceCollide(space, &scene, odeNear);
            dWorldQuickStep(scene.world, 1.0 / 60);
            dJointGroupEmpty(scene.contacts);
        }
    };
    frame();
    for (auto _ : state) frame();
    int awake = 0;
    for (dBodyID b : odeBodies) awake += dBodyIsEnabled(b);
    state.counters["bodies"] = kDebris + 1;
    state.counters["awake"] = awake;
    dJointGroupDestroy(scene.contacts);
    // Destroying the space also destroys the geoms in it, so the mesh data they use is released
    // only afterwards. The bodies go with the world.
    dSpaceDestroy(space);
    dGeomTriMeshDataDestroy(data);
    dWorldDestroy(scene.world);
    dCloseODE();
}

BENCHMARK(wrapperScene)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(bulletScene)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(odeScene)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();

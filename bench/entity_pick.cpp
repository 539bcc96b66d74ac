// Picking and tab targeting over a crowd beside Bullet over the same capsules: one pick along a
// ray from the camera (cursorPickOnRay) and one tab step (targetSelectNext) for 500 and 2,000
// standing capsules in front of the camera, against Bullet's closest-hit ray test of the same
// rays through the same capsules in a collision world with its default broadphase.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entseq.h"
#include "entity/enttargetsvc.h"

namespace {

constexpr float kRadius = 1.0f, kLength = 4.0f;
constexpr float kCamZ = 20.0f, kCamY = 5.0f;
constexpr int kRays = 256;

struct Placed {
    float x, z;
};

// A crowd in front of the camera, about one capsule in 25 square units.
std::vector<Placed> scatter(int n) {
    std::mt19937 rng(7);
    const float half = 2.5f * std::sqrt(float(n));
    std::uniform_real_distribution<float> x(-half, half), z(-10 - 2 * half, -10);
    std::vector<Placed> out;
    for (int i = 0; i < n; ++i) out.push_back({x(rng), z(rng)});
    return out;
}

struct Ray {
    Vec3 start, end;
};

// Rays from the camera through points of the crowd's area at body height, 2,000 units long.
std::vector<Ray> rays(int n) {
    std::mt19937 rng(11);
    const float half = 2.5f * std::sqrt(float(n));
    std::uniform_real_distribution<float> x(-half, half), y(0.5f, 5.5f), z(-10 - 2 * half, -10);
    std::vector<Ray> out;
    for (int i = 0; i < kRays; ++i) {
        Ray r{{0, kCamY, kCamZ}, {}};
        Vec3 through = {x(rng), y(rng), z(rng)}, dir;
        subVec3(through, r.start, dir);
        scaleAddVec3(r.start, 2000.0f / lengthVec3(dir), dir, r.end);
        out.push_back(r);
    }
    return out;
}

struct SeqRecord {
    EntSeqData data{};
    EntSeqType type{};
};
std::vector<std::unique_ptr<SeqRecord>> g_records;

// The entity side: the player at the camera's feet and a critter per place, each with an
// upright capsule; the camera looks along minus z, sees everything in front of it, and the
// world blocks no line.
void fillTable(const std::vector<Placed>& at) {
    entResetForTests();
    g_records.clear();
    EntSeqServices seq;
    seq.data = [](SeqInst* s) { return &reinterpret_cast<SeqRecord*>(s)->data; };
    entSvcSetSeq(seq);
    EntTargetServices target;
    target.cameraMat = [](Mat4 m) {
        identityMat4(m);
        setVec3(m[3], 0, kCamY, kCamZ);
    };
    target.pointInView = [](const Vec3 p) { return p[2] < kCamZ; };
    target.lineBlocked = [](const Vec3, const Vec3, uint32_t, const void*) { return false; };
    entSvcSetTarget(target);
    auto add = [](float x, float z, int kind) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->serverId = e->slot;
        entFromServerId[e->slot] = e;
        auto r = std::make_unique<SeqRecord>();
        setVec3(r->type.capsuleSize, 2 * kRadius, kLength + 2 * kRadius, 2 * kRadius);
        r->type.selection = 2;
        r->data.type = &r->type;
        r->data.curMove = -1;
        e->seq = reinterpret_cast<SeqInst*>(r.get());
        g_records.push_back(std::move(r));
        const Vec3 pos = {x, 0, z};
        entSetPos(e, pos);
        return e;
    };
    Entity* player = add(0, kCamZ, kEntKindPlayer);
    entSetOwnPlayer(player);
    for (const Placed& p : at) add(p.x, p.z, kEntKindCritter);
}

void clearTable() {
    for (int slot = 1; slot < entitiesMax; ++slot)
        if (entities[slot]) entities[slot]->seq = nullptr;
    entResetForTests();
    g_records.clear();
}

void BM_CursorPickOnRay(benchmark::State& state) {
    fillTable(scatter(int(state.range(0))));
    const std::vector<Ray> rs = rays(int(state.range(0)));
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const Ray& r = rs[i++ % rs.size()];
        const int id = cursorPickOnRay(r.start, r.end, nullptr, nullptr);
        hits += id != 0;
        benchmark::DoNotOptimize(id);
    }
    state.counters["hit"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    clearTable();
}

void BM_TargetSelectNext(benchmark::State& state) {
    fillTable(scatter(int(state.range(0))));
    int current = 0;
    for (auto _ : state) {
        current = targetSelectNext(current, false, 0, 0, 0, 0, 0, "");
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    clearTable();
}

void BM_BulletRayTest(benchmark::State& state) {
    const std::vector<Placed> at = scatter(int(state.range(0)));
    const std::vector<Ray> rs = rays(int(state.range(0)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCapsuleShape shape(kRadius, kLength);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const Placed& p : at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p.x, kRadius + kLength * 0.5f, p.z));
        o->setWorldTransform(t);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const Ray& r = rs[i++ % rs.size()];
        const btVector3 from(r.start[0], r.start[1], r.start[2]), to(r.end[0], r.end[1], r.end[2]);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_collisionObject);
    }
    state.counters["hit"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

}  // namespace

BENCHMARK(BM_CursorPickOnRay)->Arg(500)->Arg(2000);
BENCHMARK(BM_TargetSelectNext)->Arg(500)->Arg(2000);
BENCHMARK(BM_BulletRayTest)->Arg(500)->Arg(2000);
BENCHMARK_MAIN();

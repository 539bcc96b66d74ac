// Entity-against-entity capsule collision beside Bullet over the same scene: every entity's
// push test (checkEntColl) for 50 and 500 standing capsules scattered over a plaza, against
// Bullet's broadphase and capsule contact tests of the same capsules.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entseq.h"

namespace {

// kLength is the straight part between the two round caps, so a capsule stands 4 + 2 * 1 = 6 units
// high.
constexpr float kRadius = 1.0f, kLength = 4.0f;


struct Placed {
    float x, z;
};

// The fixed seed gives both benchmarks the same places for the same n. The square's side grows
// with the root of n, so the density stays at one capsule in 36 square units.
std::vector<Placed> scatter(int n) {
    std::mt19937 rng(5);
    // About one neighbour in reach of each capsule: a crowd, not a pile.
    const float half = 3.0f * std::sqrt(float(n));
    std::uniform_real_distribution<float> coord(-half, half);
    std::vector<Placed> out;
    for (int i = 0; i < n; ++i) out.push_back({coord(rng), coord(rng)});
    return out;
}

// The entity side: one sequencer record and type per entity, behind the sequencer services.
struct SeqRecord {
    EntSeqData data{};
    EntSeqType type{};
};
// Owns the records the entities point to. Each is allocated on its own, so its address holds when
// the vector grows.
std::vector<std::unique_ptr<SeqRecord>> g_records;

void fillTable(const std::vector<Placed>& at) {
    entResetForTests();
    g_records.clear();
    EntSeqServices svc;
    // The SeqInst pointer of an entity is really a SeqRecord here; this service casts it back, so
    // the two casts must stay in step.
    svc.data = [](SeqInst* s) { return &reinterpret_cast<SeqRecord*>(s)->data; };
    entSvcSetSeq(svc);
    for (const Placed& p : at) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        e->serverId = e->slot;
        auto r = std::make_unique<SeqRecord>();
        // Full width, height and depth: 2, 6, 2.
        setVec3(r->type.capsuleSize, 2 * kRadius, kLength + 2 * kRadius, 2 * kRadius);
        r->data.type = &r->type;
        r->data.curMove = -1;
        e->seq = reinterpret_cast<SeqInst*>(r.get());
        g_records.push_back(std::move(r));
        const Vec3 pos = {p.x, 0, p.z};
        entSetPos(e, pos);
    }
}

void BM_CheckEntColl(benchmark::State& state) {
    const std::vector<Placed> at = scatter(int(state.range(0)));
    fillTable(at);
    int touched = 0;
    for (auto _ : state) {
        // Entity slots start at 1, so slot s belongs to at[s - 1]. This relies on fillTable
        // creating the entities in that order in an emptied table, with no gaps.
        for (int slot = 1; slot < entitiesMax; ++slot) {
            Entity* e = entities[slot];
            touched += checkEntColl(e, true);
            // Back where it stood, so that every round tests the same scene.
            const Vec3 pos = {at[size_t(slot - 1)].x, 0, at[size_t(slot - 1)].z};
            entSetPos(e, pos);
        }
    }
    benchmark::DoNotOptimize(touched);
    // Averaged over the rounds, since touched adds up across all of them.
    state.counters["touching"] = double(touched) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    // The records belong to g_records, so the entities let go of them before the table is reset.
    for (int slot = 1; slot < entitiesMax; ++slot) entities[slot]->seq = nullptr;
    entResetForTests();
}

void BM_BulletCapsules(benchmark::State& state) {
    const std::vector<Placed> at = scatter(int(state.range(0)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // Bullet also takes the length without the caps, so this is the same capsule. One shape serves
    // all the objects.
    btCapsuleShape shape(kRadius, kLength);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const Placed& p : at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        btTransform t;
        t.setIdentity();
        // Bullet places a capsule by its centre: 1 + 4 * 0.5 = 3 puts its foot at 0 and its top at
        // 6.
        t.setOrigin(btVector3(p.x, kRadius + kLength * 0.5f, p.z));
        o->setWorldTransform(t);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    int touching = 0;
    for (auto _ : state) {
        world.performDiscreteCollisionDetection();
        int n = 0;
        // A manifold can exist for a pair whose bounding boxes overlap while the capsules do not
        // touch, so only those holding a contact are counted.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
        touching += n;
    }
    state.counters["touching"] = double(touching) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    // The objects are declared after the world and so are destroyed before it; without this the
    // world would be left with pointers to freed objects.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

}  // namespace

BENCHMARK(BM_CheckEntColl)->Arg(50)->Arg(500);
BENCHMARK(BM_BulletCapsules)->Arg(50)->Arg(500);
BENCHMARK_MAIN();

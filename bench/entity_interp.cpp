// The per-frame entity work beside a plain glm loop over the same samples: one frame of
// position interpolation and client processing (fades, no sequencers, no services installed)
// for 1k, 5k and 10k entities, against glm::mix and glm::slerp between each entity's two
// samples at the same fraction.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <random>
#include <vector>

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpos.h"
#include "entity/entrecv.h"

namespace {

constexpr uint32_t kFirst = 1000, kSecond = 5000;
constexpr float kClientSeconds = 1.0f;  // interpolation at 3,000: seven sixteenths in

// Parallel arrays: index i in all four describes one entity, with its earlier sample in p0 and q0
// and its later one in p1 and q1.
struct Samples {
    std::vector<glm::vec3> p0, p1;
    std::vector<glm::quat> q0, q1;
};

// The fixed seed gives both benchmarks the same samples for the same n. The second position lies
// within 5 units of the first on each axis.
Samples makeSamples(int n) {
    Samples s;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-500, 500), unit(-1, 1);
    for (int i = 0; i < n; ++i) {
        s.p0.emplace_back(coord(rng), coord(rng), coord(rng));
        s.p1.push_back(s.p0.back() + glm::vec3(unit(rng), unit(rng), unit(rng)) * 5.0f);
        // Random components do not form a rotation, and slerp expects unit quaternions, hence the
        // normalising.
        s.q0.push_back(glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng))));
        s.q1.push_back(glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng))));
    }
    return s;
}

void fillTable(const Samples& s) {
    entResetForTests();
    for (size_t i = 0; i < s.p0.size(); ++i) {
        Entity* e = entCreate();
        // The samples go into history entries 1 and 2, and posHistoryIdx below names 2 as the
        // latest. Their times must rise in the same order.
        EntPosSample* h = e->posHistory;
        for (int c = 0; c < 3; ++c) {
            h[1].pos[c] = s.p0[i][c];
            h[2].pos[c] = s.p1[i][c];
        }
        const glm::quat* q[2] = {&s.q0[i], &s.q1[i]};
        for (int k = 0; k < 2; ++k) {
            // Copied by name because the orders differ: the history keeps x, y, z, w, while glm's
            // constructor takes w first.
            h[1 + k].quat[0] = q[k]->x;
            h[1 + k].quat[1] = q[k]->y;
            h[1 + k].quat[2] = q[k]->z;
            h[1 + k].quat[3] = q[k]->w;
        }
        h[1].time = kFirst;
        h[2].time = kSecond;
        e->posHistoryIdx = 2;
        // The first entity doubles as the player's own, so the frame runs with one set.
        if (i == 0) entSetOwnPlayer(e);
    }
    EntReceiveState* rs = entReceiveState();
    rs->serverTimeBase = 0;
    rs->absTime = 1u << 30;
    rs->interpDelay = 0;
}

void BM_EntityFrame(benchmark::State& state) {
    const Samples s = makeSamples(int(state.range(0)));
    fillTable(s);
    EntReceiveState* rs = entReceiveState();
    // No game time passes between passes, so anything stepped by it stays put and the passes
    // remain alike.
    TIMESTEP = 0;
    for (auto _ : state) {
        // The clock fields are put back before each update, so every pass interpolates at the same
        // moment and time does not run past the second sample.
        rs->clientSeconds = kClientSeconds;
        rs->interpTime = 0;
        benchmark::DoNotOptimize(entNetUpdate());
        entClientProcess();
        // Makes the compiler treat the entities' memory as read, so their updates cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    // Empties the table, so the next size starts without these entities.
    entResetForTests();
}

void BM_GlmMixSlerp(benchmark::State& state) {
    const Samples s = makeSamples(int(state.range(0)));
    std::vector<glm::vec3> pos(s.p0.size());
    std::vector<glm::quat> rot(s.p0.size());
    const float h = float(3000 - kFirst) / float(kSecond - kFirst);
    for (auto _ : state) {
        // The samples are only read and the results go to separate arrays, so each pass repeats
        // the same work.
        for (size_t i = 0; i < pos.size(); ++i) {
            pos[i] = glm::mix(s.p0[i], s.p1[i], h);
            rot[i] = glm::slerp(s.q0[i], s.q1[i], h);
        }
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(rot.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_EntityFrame)->Arg(1000)->Arg(5000)->Arg(10000);
BENCHMARK(BM_GlmMixSlerp)->Arg(1000)->Arg(5000)->Arg(10000);
BENCHMARK_MAIN();

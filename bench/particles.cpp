// Particles: simulation and quad building at 50,000 live particles beside Irrlicht's CPU
// particle node keeping as many alive; the back-to-front sort of 7,500 live systems (beside
// std::sort of the same keys, for scale); and the particle heap's churn of system-sized chunks
// beside glibc's malloc and jemalloc. Counters: particles per ms, systems, chunks.
#include "app/cmdgamevars.h"
#include "file/file.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "peers/particlesirrlicht.h"

#include <benchmark/benchmark.h>
#include <jemalloc/jemalloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The benchmarks come in groups that put the same kind of load on the game's code and on its
// rivals. A static sets up a temporary data folder and the particle engine on first use; the live
// systems and the camera are shared from then on, so a benchmark kills the leftover systems before
// it starts and again when it ends. The heap group runs one churn routine with different
// allocators, each called with the address of an owner's slot. These two names reach glibc's
// allocator directly, even where another library has taken over malloc.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* p);

namespace {

constexpr int kParticles = 50000;
constexpr int kSystems = 40;        // 1,250 particles each
constexpr int kSortSystems = 7500;

struct Scratch {
    Scratch() {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "vtr-bench-part-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::create_directories(folder + "/data/fx/bench");
        // 42 a time unit for 30 units: about 1,260 alive once full.
        std::ofstream(folder + "/data/fx/bench/spray.part")
            << "System\nNewPerFrame 42\nFadeOutStart 20\nFadeOutBy 30\nStartSize 0.5\nInitialVelocity 0 1 0\n"
               "InitialVelocityJitter 0.3 0.3 0.3\nGravity 0.02\nSpin 4\nStartColor 255 200 100\n"
               "BeColor1 255 40 0\nByTime1 30\nEnd\n";
        std::ofstream(folder + "/data/fx/bench/dot.part") << "System\nNewPerFrame 1\nFadeOutBy 30\nEnd\n";
        // The steps from here depend on their order: the .part files are written and the folder
        // entered before the file layer starts, and that is ready before the engine starts and the
        // systems are preloaded.
        std::filesystem::current_path(folder);
        fileResetForTests();
        fileDataDirInit();
        // Far above the 50,000 or so particles that these runs keep alive.
        g_gameVars.maxparticles = 10000000;
        identityMat4(cam_info.mat);
        identityMat4(cam_info.viewMat);
        partEngineInit();
        partPreloadSystems();
    }
    // The engine is shut down before the system infos are freed, and the process leaves the folder
    // before it is removed. The error_code forms keep the destructor from throwing.
    ~Scratch() {
        partEngineShutdown();
        partFreeSystemInfos();
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Asks for the head of the list again after each kill, so no pointer to a killed system is used.
void killAll() {
    while (partLiveList()) partKillSystem(partLiveList());
}

void BM_OursParticles50k(benchmark::State& state) {
    scratch();
    killAll();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < kSystems; ++i) {
        int id = 0;
        ParticleSystem* s = partCreateSystem(&id, "bench/spray.part", 0, 10, 0, 1);
        // Rows of eight, 3 units apart: system 13 stands at x = 5 * 3 = 15 and z = -20 - 3 = -23.
        setVec3(s->emitterMat[3], float(i % 8) * 3, 0, -20.f - float(i / 8) * 3);
        systems.push_back(s);
    }
    // 40 steps outlast the 30 units a particle lives, so births and deaths balance before timing
    // starts.
    for (int f = 0; f < 40; ++f)
        for (ParticleSystem* s : systems) partUpdateSystem(s, 1, 1);
    int64_t live = 0;
    for (auto _ : state) {
        live = 0;
        for (ParticleSystem* s : systems) {
            partUpdateSystem(s, 1, 1);
            partBuildVertices(s, partSharedPositions(), partSharedColors(), 1, 1);
            live += s->count;
        }
        // Makes the compiler treat the vertex writes as used, so it can't drop them.
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(live);
    // kIsRate divides by the elapsed seconds, and the 1000 turns that into milliseconds: 50,400
    // particles over 100 frames give 5,040, which at 0.5 seconds is 10,080 per ms.
    state.counters["particles_per_ms"] =
        benchmark::Counter(double(live) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    killAll();
}
BENCHMARK(BM_OursParticles50k)->Unit(benchmark::kMillisecond);

void BM_IrrlichtParticles50k(benchmark::State& state) {
    if (!irrParticlesStart(kParticles, kSystems)) {
        state.SkipWithError("no Irrlicht null device");
        return;
    }
    // As many frames of warming up as our own side gets.
    for (int f = 0; f < 40; ++f) irrParticlesFrame(33);
    int64_t live = 0;
    for (auto _ : state) live = irrParticlesFrame(33);
    // The rate is of the particles the node drew, as ours is of those alive.
    if (live == 0) state.SkipWithError("Irrlicht's node drew no particles");
    state.counters["particles"] = double(live);
    state.counters["particles_per_ms"] =
        benchmark::Counter(double(live) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    irrParticlesStop();
}
BENCHMARK(BM_IrrlichtParticles50k)->Unit(benchmark::kMillisecond);

// A frame's sort: the systems keep their places while the camera moves a little.
void BM_OursSort7500(benchmark::State& state) {
    scratch();
    killAll();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-500, 500);
    for (int i = 0; i < kSortSystems; ++i) {
        int id = 0;
        ParticleSystem* s = partCreateSystem(&id, "bench/dot.part", 0, 10, 0, 1);
        setVec3(s->emitterMat[3], at(rng), at(rng), at(rng));
    }
    // Sorted once before timing, so the timed calls begin with a list already ordered for nearly
    // the same camera position.
    partSortByDistance(partLiveList());
    float step = 0;
    for (auto _ : state) {
        step += 0.5f;
        setVec3(cam_info.mat[3], step, 0, 0);
        benchmark::DoNotOptimize(partSortByDistance(partLiveList()));
    }
    state.counters["systems"] = double(partLiveCount());
    // The camera is shared with the other benchmarks, so it is put back.
    identityMat4(cam_info.mat);
    killAll();
}
BENCHMARK(BM_OursSort7500)->Unit(benchmark::kMicrosecond);

void BM_StdSort7500(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-500, 500);
    std::vector<float> pos(size_t(kSortSystems) * 3);
    for (float& v : pos) v = at(rng);
    struct Key {
        float key;
        int id;
    };
    std::vector<Key> keys(kSortSystems);
    float step = 0;
    for (auto _ : state) {
        step += 0.5f;
        for (int i = 0; i < kSortSystems; ++i) {
            const float dx = pos[size_t(i) * 3] - step, dy = pos[size_t(i) * 3 + 1], dz = pos[size_t(i) * 3 + 2];
            // The squared distance orders the same as the distance and saves the root: offsets 2,
            // 2 and 1 give 9. The keys are refilled in id order in each iteration, so the sort
            // starts from unsorted input.
            keys[size_t(i)] = {dx * dx + dy * dy + dz * dz, i};
        }
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.key > b.key || (a.key == b.key && a.id > b.id); });
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["systems"] = kSortSystems;
}
BENCHMARK(BM_StdSort7500)->Unit(benchmark::kMicrosecond);

// Systems come and go: 512 owners, each a chunk of a system's particle memory (40 bytes a
// particle, 16 to 1,500 particles), freed and taken again at random.
template <typename Alloc, typename Free>
void churn(benchmark::State& state, Alloc alloc, Free release, bool compact) {
    constexpr int kOwners = 512;
    // The allocators get the addresses of these slots, so the vector must not be resized while
    // blocks are held.
    std::vector<void*> owners(kOwners, nullptr);
    std::mt19937 rng(11);
    std::vector<std::size_t> sizes(4096);
    // From 40 * 16 = 640 to 40 * 1,500 = 60,000 bytes. Sizes and picks are drawn beforehand so
    // that the random generator isn't timed, and the fixed seed gives each allocator the same
    // sequence.
    for (std::size_t& s : sizes) s = 40 * (16 + rng() % 1485);
    std::vector<int> picks(4096);
    for (int& p : picks) p = int(rng() % kOwners);
    // Fills each slot, so that the first release in the loop already has a block to free.
    for (int i = 0; i < kOwners; ++i) alloc(sizes[size_t(i)], &owners[size_t(i)]);
    std::size_t n = 0;
    int64_t ops = 0;
    for (auto _ : state) {
        const int i = picks[n % picks.size()];
        // Release comes first because the allocation overwrites the slot, which holds the only
        // pointer to the old block.
        release(&owners[size_t(i)]);
        alloc(sizes[n % sizes.size()], &owners[size_t(i)]);
        ++n;
        ops += 2;
        // Once per full pass through the 4,096 drawn sizes, and inside the timed loop, so the cost
        // of compaction is part of the result.
        if (compact && n % 4096 == 0) vhCompact();
    }
    for (void*& o : owners) release(&o);
    state.counters["ops_per_us"] = benchmark::Counter(double(ops) / 1e6, benchmark::Counter::kIsRate);
}

void BM_OursHeap(benchmark::State& state) {
    churn(
        state, [](std::size_t size, void** owner) { vhAlloc(size, owner); }, [](void** owner) { vhFree(owner); },
        true);
    // Runs after churn has released all its blocks.
    vhReset();
}
BENCHMARK(BM_OursHeap);

void BM_GlibcMalloc(benchmark::State& state) {
    churn(
        state, [](std::size_t size, void** owner) { *owner = __libc_malloc(size); },
        [](void** owner) {
            __libc_free(*owner);
            *owner = nullptr;
        },
        false);
}
BENCHMARK(BM_GlibcMalloc);

void BM_Jemalloc(benchmark::State& state) {
    churn(
        state, [](std::size_t size, void** owner) { *owner = mallocx(size, 0); },
        [](void** owner) {
            // dallocx, unlike free, must not be given a null pointer.
            if (*owner) dallocx(*owner, 0);
            *owner = nullptr;
        },
        false);
}
BENCHMARK(BM_Jemalloc);

}  // namespace

BENCHMARK_MAIN();

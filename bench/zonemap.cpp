// The zone map's hot paths. Icon separation over a crowded map of 513 icons (256 landmarks, 256
// people and markers, the thumbtack), each icon pushed by those within 30 pixels: our pairwise
// pass beside nanoflann's k-d tree answering the same radius searches and summing the same
// forces. The fog texture after one revealed cell on a 1000 x 1000 grid: rewriting only the
// rows that changed, rewriting every row, and a plain copy of the whole 4 MiB texel buffer.
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/cmdgamevars.h"
#include "hud/mapfog.h"
#include "hud/mapwindow.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "world/worldreceive.h"

namespace {

constexpr int kIcons = 2 * kAutomapIconsMax + 1;
constexpr float kMapSide = 800;  // pixels of the drawn map

// Landmarks and people crowded on one map, every record drawn this frame.
struct CrowdedMap {
    std::vector<float> anchors;  // x, z normalised, per icon
    CrowdedMap() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(0.3f, 0.7f);
        anchors.resize(size_t(kIcons) * 2);
        for (float& a : anchors) a = at(rng);
    }
    void place(Waypoint* w, int i) const {
        w->flags = kWaypointFlagMapDrawn;
        w->mapPlacement[0] = w->mapPlacement[2] = anchors[size_t(i) * 2];
        w->mapPlacement[1] = w->mapPlacement[3] = anchors[size_t(i) * 2 + 1];
    }
    void reset() const {
        int n = 0;
        Waypoint* s = automapStaticIcons(&n);
        Waypoint* d = automapDynamicIcons(&n);
        for (int i = 0; i < kAutomapIconsMax; ++i) {
            place(&s[i], i);
            place(&d[i], kAutomapIconsMax + i);
        }
        place(&automapThumbtack(), kIcons - 1);
    }
};

// The static and dynamic lists are filled by the map itself; the benchmark fills all 256 slots
// of each through the landmark and marker entry points.
void fillLists() {
    zoneMapResetForTests();
    AutomapView& v = automapView();
    setVec3(v.boundsMin, 0, 0, 0);
    setVec3(v.boundsMax, 1000, 10, 1000);
    v.worldWidth = v.worldDepth = 1000;
    Mat4 at;
    identityMat4(at);
    struct Gate {
        static const char* get(const void*, const char* name) {
            return name[0] == 'G' && name[1] == 'o' && name[4] == 'M' ? "Veraviri_Gate" : nullptr;
        }
    };
    for (int i = 0; i < kAutomapIconsMax; ++i)
        automapIconFromWorldDef({true, false, &Gate::get, nullptr, "maps/veraviri.txt"}, at);
    // The per-frame list: 256 item markers of a mission map, as the server sends them.
    worldMapState().mapType = 1;
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(p, 0);
    pktSendBitsAuto(p, kAutomapIconsMax);
    for (int i = 0; i < 3 * kAutomapIconsMax; ++i) pktSendF32(p, float(i % 997));
    bsChangeMode(&p->stream, kBsModeRead);
    receiveItemLocations(p, 0);
    pktFree(p);
    automapBuildDynamicIcons();
}

void spreadFrames(benchmark::State& state, bool binned) {
    fillLists();
    g_gameVars.mapsep = 1;
    const CrowdedMap map;
    map.reset();
    int statics = 0, dynamics = 0;
    Waypoint* s = automapStaticIcons(&statics);
    Waypoint* d = automapDynamicIcons(&dynamics);
    if (statics + dynamics + 1 != kIcons) state.SkipWithError("the lists are not full");
    for (auto _ : state) {
        // As a frame of the map window: the lists binned once, then every icon's step.
        if (binned) automapSpreadBegin(kMapSide, kMapSide);
        for (int i = 0; i < kAutomapIconsMax; ++i) automapSpreadIcon(&s[i], kMapSide, kMapSide, 0, 0, 0, 0);
        for (int i = 0; i < kAutomapIconsMax; ++i) automapSpreadIcon(&d[i], kMapSide, kMapSide, 0, 0, 0, 0);
        automapSpreadIcon(&automapThumbtack(), kMapSide, kMapSide, 0, 0, 0, 0);
        automapSpreadEnd();
        benchmark::DoNotOptimize(s[0].mapPlacement[2]);
    }
    state.SetItemsProcessed(state.iterations() * kIcons);
}
void BM_SpreadIcons513(benchmark::State& state) { spreadFrames(state, true); }
BENCHMARK(BM_SpreadIcons513)->Unit(benchmark::kMicrosecond);
// The same frames comparing every pair (what a frame does without the bins).
void BM_SpreadIcons513EveryPair(benchmark::State& state) { spreadFrames(state, false); }
BENCHMARK(BM_SpreadIcons513EveryPair)->Unit(benchmark::kMicrosecond);

// nanoflann over the same 513 points in pixels: the tree rebuilt each frame (icons move), one
// radius search per icon, the same repulsion summed over what it finds, the same pull to the
// anchor and leash (so that the crowd stays as dense as the map's).
struct Cloud {
    std::vector<float> pts;  // x, y pixels
    size_t kdtree_get_point_count() const { return pts.size() / 2; }
    float kdtree_get_pt(size_t i, size_t dim) const { return pts[i * 2 + dim]; }
    template <class B>
    bool kdtree_get_bbox(B&) const {
        return false;
    }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 2>;

void BM_NanoflannSpread513(benchmark::State& state) {
    const CrowdedMap map;
    Cloud cloud;
    cloud.pts.resize(size_t(kIcons) * 2);
    std::vector<float> anchors(cloud.pts.size());
    for (size_t i = 0; i < cloud.pts.size(); ++i) anchors[i] = cloud.pts[i] = map.anchors[i] * kMapSide;
    std::vector<std::pair<uint32_t, float>> found;
    nanoflann::SearchParams params;
    params.sorted = false;
    for (auto _ : state) {
        Tree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        for (int i = 0; i < kIcons; ++i) {
            float* p = &cloud.pts[size_t(i) * 2];
            const float* a = &anchors[size_t(i) * 2];
            tree.radiusSearch(p, 900.0f, found, params);
            float fx = 0, fy = 0;
            for (const auto& f : found) {
                if (f.second == 0) continue;
                const float* q = &cloud.pts[size_t(f.first) * 2];
                const float d = std::sqrt(f.second), k = (900 - f.second) * (900 - f.second) * 0.0002f / d;
                fx += (p[0] - q[0]) * k;
                fy += (p[1] - q[1]) * k;
            }
            // The same pull back to the anchor and the same 30-pixel leash as the map's.
            fx += 4 * (a[0] - p[0]);
            fy += 4 * (a[1] - p[1]);
            if (fx * fx + fy * fy > 0.1f) {
                p[0] += fx / 10;
                p[1] += fy / 10;
            }
            const float ox = p[0] - a[0], oy = p[1] - a[1], off = std::sqrt(ox * ox + oy * oy);
            if (off > 30) {
                p[0] = a[0] + ox * 30 / off;
                p[1] = a[1] + oy * 30 / off;
            }
        }
        benchmark::DoNotOptimize(cloud.pts[0]);
    }
    state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_NanoflannSpread513)->Unit(benchmark::kMicrosecond);

// ---- The fog texture on a 1000 x 1000 grid (64-unit cells outdoors)

void fogGrid() {
    mapFogResetForTests();
    zoneMapResetForTests();
    worldMapState().mapType = 0;  // outdoors: 64-unit cells
    worldMapState().mapType = 0;  // outdoors: 64-unit cells
    AutomapView& v = automapView();
    setVec3(v.boundsMin, 0, 0, 0);
    setVec3(v.boundsMax, 64000, 10, 64000);
    automapFogInit(v.boundsMin, v.boundsMax, false);
    automapFogDraw(1, nullptr, 0, false);  // makes the texel buffer (no renderer: no texture)
}

void walkPoint(int64_t i, Vec3 out) {
    out[0] = float(100 + (i * 131) % 63000);
    out[1] = 0;
    out[2] = float(100 + (i * 977) % 63000);
}

void BM_FogDirtyRows(benchmark::State& state) {
    fogGrid();
    int64_t i = 0;
    for (auto _ : state) {
        Vec3 p;
        walkPoint(i++, p);
        automapFogReveal(p, false);  // rewrites the rows it changed
        benchmark::DoNotOptimize(automapFogPixels());
    }
}
BENCHMARK(BM_FogDirtyRows)->Unit(benchmark::kMicrosecond);

void BM_FogEveryRow(benchmark::State& state) {
    fogGrid();
    int64_t i = 0;
    const FogGrid& g = automapFogGrid();
    for (auto _ : state) {
        Vec3 p;
        walkPoint(i++, p);
        automapFogReveal(p, false);
        // The whole texture again, as a rewrite per revealed cell would.
        mapFogMarkRowsForTests(0, g.height);
        automapFogUpdateTexture();
        benchmark::DoNotOptimize(automapFogPixels());
    }
}
BENCHMARK(BM_FogEveryRow)->Unit(benchmark::kMicrosecond);

void BM_PlainUpload4MiB(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(1024) * 1024 * 4, 0x7f), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_PlainUpload4MiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

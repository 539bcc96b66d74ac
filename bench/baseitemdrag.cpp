// The base editor's item-drag frame beside Recast on the same grid. A room of 8 x 8 blocks
// (256 x 256 one-foot cells) holds 100 crates (4 x 4 ft, a 10 x 10 lattice 16 ft apart); a new
// 40 x 40 ft platform is dragged. Two frames:
//   outside: the mouse past the room's edge, the off-floor search over 41 x 41 spots at each of
//            the three floor heights;
//   crates:  the mouse over the lattice's edge, the search over 41 x 41 spots at the mouse's height.
// Cold: the room changed before the frame (its cell grid rebuilt, every placement recomputed);
// warm: the same frame again (grid and placements cached).
// The peer: Recast rasterises the floor and the crates' tops into an rcHeightfield (1 ft cells),
// drops spans without 16 ft above them (rcFilterWalkableLowHeightSpans), compacts it
// (rcBuildCompactHeightfield, walkable height 16, climb 2), marks the cells standing
// above the floor as taken, and answers the same nearest-spot question over the same candidate
// spots, nearest first: the first spot whose footprint lies in the room on free cells. Cold builds
// the heightfield each frame; warm keeps it. What differs: our frame also casts the mouse ray,
// picks the target room, checks the category limit and, at the spot found, that doors and items
// stay reachable (the flood over the grid); Recast has no notion of those. The spots agree
// (counter "agree").
#include <benchmark/benchmark.h>

#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "anim/model.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/editenvkit.h"
#include "core/earray.h"
#include "protocol/clientcomm.h"
#include "support/world/worldkit.h"
#include "world/group.h"

namespace {

constexpr int kBlocks = 8;
constexpr int kBlockSize = 32;
constexpr int kCells = kBlocks * kBlockSize;
constexpr int kLattice = 10;
constexpr float kCrateHalf = 2, kCrateHeight = 4;
constexpr float kPlatformHalf = 20, kPlatformHeight = 4;
constexpr float kFloorHeights[3] = {0, 4, 8};

struct Frame {
    const char* name;
    int mouse[2];
};
constexpr Frame kFrames[2] = {{"outside", {270, 200}}, {"crates", {165, 80}}};

float crateAt(int i) { return 8 + 16 * float(i); }

struct Scene {
    vtrtest::WorldScope scope;
    std::deque<Model> models;
    std::deque<std::string> names;
    std::deque<Detail> kinds;
    basekit::EditorScene editor;
    BaseRoom* room = nullptr;
    Detail* platform = nullptr;

    Detail* kind(const std::string& name, float half, float height) {
        const Vec3 mn = {-half, 0, -half}, mx = {half, height, half};
        GroupDef* def = vtrtest::kitDef(name, mn, mx);
        Model& m = models.emplace_back();
        m.name = names.emplace_back(name + "_model").c_str();
        copyVec3(m.min, mn);
        copyVec3(m.max, mx);
        def->model = &m;
        Detail& d = kinds.emplace_back();
        d.pchGroupName = const_cast<char*>(names.emplace_back(name).c_str());
        d.pchCategory = const_cast<char*>("Furniture");
        d.eSurface = kSurfaceFloor;
        d.index = int(kinds.size()) - 1;
        return &d;
    }

    Scene() {
        editor.open("Hall_8x8", kBlockSize);
        room = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
        room->id = 1;
        room->size[0] = room->size[1] = kBlocks;
        room->blockSize = kBlockSize;
        room->info = &editor.roomTemplate;
        roomAllocArrays(room);
        roomReset(nullptr, room);
        auto* door = static_cast<BaseDoor*>(std::calloc(1, sizeof(BaseDoor)));
        door->pos[0] = -1;
        door->pos[1] = 3;
        door->height[0] = kBaseDoorFloor;
        door->height[1] = kBaseDoorCeiling;
        eaPush(&room->doors, door);
        eaPush(&g_base.rooms, room);
        Detail* crate = kind("Crate_Bench", kCrateHalf, kCrateHeight);
        platform = kind("Platform_Bench", kPlatformHalf, kPlatformHeight);
        for (int i = 0; i < kLattice * kLattice; ++i) {
            auto* item = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
            identityMat3(item->mat);
            item->mat[3][0] = crateAt(i % kLattice);
            item->mat[3][2] = crateAt(i / kLattice);
            item->info = crate;
            item->id = i + 2;
            eaPush(&room->details, item);
        }
        g_base.lastId = kLattice * kLattice + 1;
        // The world cast meets the floor inside the room.
        basekit::straightDownMouse([](const Vec3 start, const Vec3, int, BaseWorldHit* hit) {
            if (start[0] < 0 || start[2] < 0 || start[0] >= kCells || start[2] >= kCells) return false;
            basekit::floorHit(start, 0, hit);
            return true;
        });
        baseEditState().mode = 2;
        RoomDetail* fresh = roomDetailCreate(platform);
        baseItemDragStart(fresh, room);
        roomDetailDestroy(fresh);
    }
    ~Scene() {
        editor.close();
        for (Detail& d : kinds) d.pchGroupName = nullptr;
    }

    // One drag frame; the spot found (room-relative), or false.
    bool frame(const Frame& f, float spot[3]) {
        Vec3 grab;
        baseItemDragUpdate(grab, f.mouse[0], f.mouse[1]);
        const BaseEditState& s = baseEditState();
        for (int k = 0; k < 3; ++k) spot[k] = s.validMat[3][k] - room->pos[k];
        return s.itemValid;
    }
};

Scene& scene() {
    static Scene* s = new Scene;   // lives to the end: the world it holds has no order of teardown
    return *s;
}

// ---- The peer ----

struct Candidate {
    float pos[3];
    float distSq;
};

// The candidate spots the editor's search walks, nearest the wanted spot first: the platform's
// footprint at the wanted spot held to the room, 1 ft apart, at each height.
std::vector<Candidate> candidatesFor(const Frame& f, bool* outside) {
    const float wanted[3] = {float(f.mouse[0]), 0, float(f.mouse[1])};
    *outside = f.mouse[0] >= kCells || f.mouse[1] >= kCells || f.mouse[0] < 0 || f.mouse[1] < 0;
    const float clamped[3] = {std::clamp(wanted[0], 0.f, float(kCells)), 0, std::clamp(wanted[2], 0.f, float(kCells))};
    const float mn[2] = {std::max(clamped[0] - kPlatformHalf, 0.f), std::max(clamped[2] - kPlatformHalf, 0.f)};
    const float mx[2] = {clamped[0] + kPlatformHalf, clamped[2] + kPlatformHalf};
    std::vector<Candidate> out;
    const int heights = *outside ? 3 : 1;
    out.reserve(size_t(kBaseSpotGridMax) * kBaseSpotGridMax * size_t(heights));
    for (int gz = 0; gz < kBaseSpotGridMax; ++gz) {
        const float z = mn[1] + float(gz);
        if (z > mx[1]) break;
        for (int gx = 0; gx < kBaseSpotGridMax; ++gx) {
            const float x = mn[0] + float(gx);
            if (x > mx[0]) break;
            for (int h = 0; h < heights; ++h) {
                Candidate c{{x, *outside ? kFloorHeights[h] : 0.f, z}, 0};
                const float d[3] = {x - wanted[0], c.pos[1] - wanted[1], z - wanted[2]};
                c.distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                out.push_back(c);
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.distSq < b.distSq; });
    return out;
}

struct RecastGrid {
    rcContext ctx{false};
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    std::vector<int> taken;   // summed-area table of taken cells, (kCells + 1)^2

    void build() {
        free();
        hf = rcAllocHeightfield();
        chf = rcAllocCompactHeightfield();
        const float bmin[3] = {0, -1, 0}, bmax[3] = {float(kCells), 64, float(kCells)};
        rcCreateHeightfield(&ctx, *hf, kCells, kCells, bmin, bmax, 1, 1);
        std::vector<float> verts;
        std::vector<int> tris;
        auto quad = [&](float x0, float z0, float x1, float z1, float y) {
            const int b = int(verts.size() / 3);
            for (const float v : {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1}) verts.push_back(v);
            for (const int i : {0, 2, 1, 0, 3, 2}) tris.push_back(b + i);
        };
        quad(0, 0, float(kCells), float(kCells), 0);
        // The crates' tops, a hair inside their footprints so that no cell beside one is touched.
        const BaseRoom* room = scene().room;
        for (int i = 0; i < eaSize(&room->details); ++i) {
            const float* p = room->details[i]->mat[3];
            quad(p[0] - kCrateHalf + 0.001f, p[2] - kCrateHalf + 0.001f, p[0] + kCrateHalf - 0.001f,
                 p[2] + kCrateHalf - 0.001f, kCrateHeight);
        }
        std::vector<unsigned char> areas(tris.size() / 3, RC_WALKABLE_AREA);
        rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(), int(areas.size()), *hf);
        rcFilterWalkableLowHeightSpans(&ctx, 16, *hf);   // the floor under a crate is no place to stand
        rcBuildCompactHeightfield(&ctx, 16, 2, *hf, *chf);
        // A cell is free when its lowest walkable span is the floor's.
        const int floorY = lowestY(kCells - 1, kCells - 1);
        taken.assign(size_t(kCells + 1) * (kCells + 1), 0);
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const int t = lowestY(x, z) != floorY;
                taken[idx(x + 1, z + 1)] = t + taken[idx(x, z + 1)] + taken[idx(x + 1, z)] - taken[idx(x, z)];
            }
    }
    int lowestY(int x, int z) const {
        const rcCompactCell& c = chf->cells[x + z * chf->width];
        return c.count ? chf->spans[c.index].y : -1;
    }
    static size_t idx(int x, int z) { return size_t(x) + size_t(z) * (kCells + 1); }
    // Taken cells in [x0, x1) x [z0, z1).
    int takenIn(int x0, int z0, int x1, int z1) const {
        return taken[idx(x1, z1)] - taken[idx(x0, z1)] - taken[idx(x1, z0)] + taken[idx(x0, z0)];
    }
    bool nearest(const Frame& f, float spot[3]) const {
        bool outside = false;
        for (const Candidate& c : candidatesFor(f, &outside)) {
            const float x0 = c.pos[0] - kPlatformHalf, x1 = c.pos[0] + kPlatformHalf;
            const float z0 = c.pos[2] - kPlatformHalf, z1 = c.pos[2] + kPlatformHalf;
            if (x0 < 0 || z0 < 0 || x1 > kCells || z1 > kCells || c.pos[1] + kPlatformHeight > 48) continue;
            if (takenIn(int(std::floor(x0)), int(std::floor(z0)), int(std::ceil(x1)), int(std::ceil(z1)))) continue;
            std::memcpy(spot, c.pos, sizeof c.pos);
            return true;
        }
        return false;
    }
    void free() {
        if (hf) rcFreeHeightField(hf);
        if (chf) rcFreeCompactHeightfield(chf);
        hf = nullptr;
        chf = nullptr;
    }
    ~RecastGrid() { free(); }
};

bool sameSpot(const float a[3], const float b[3]) {
    return std::fabs(a[0] - b[0]) < 0.01f && std::fabs(a[1] - b[1]) < 0.01f && std::fabs(a[2] - b[2]) < 0.01f;
}

// Both sides' answers for a frame, once.
double agreement(const Frame& f) {
    float ours[3] = {}, theirs[3] = {};
    placementCacheClear();
    const bool a = scene().frame(f, ours);
    RecastGrid grid;
    grid.build();
    const bool b = grid.nearest(f, theirs);
    return a && b && sameSpot(ours, theirs) ? 1 : 0;
}

void BM_ItemDragFrame(benchmark::State& state) {
    const Frame& f = kFrames[state.range(0)];
    const bool cold = state.range(1) != 0;
    Scene& s = scene();
    float spot[3];
    placementCacheClear();
    s.frame(f, spot);
    for (auto _ : state) {
        if (cold) ++s.room->modTime;   // a room change: the grid and every placement are stale
        benchmark::DoNotOptimize(s.frame(f, spot));
    }
    state.counters["agree"] = agreement(f);
    state.SetLabel(std::string(f.name) + (cold ? " cold" : " warm"));
}
BENCHMARK(BM_ItemDragFrame)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_RecastNearestSpot(benchmark::State& state) {
    const Frame& f = kFrames[state.range(0)];
    const bool cold = state.range(1) != 0;
    scene();
    RecastGrid grid;
    grid.build();
    float spot[3];
    for (auto _ : state) {
        if (cold) grid.build();
        benchmark::DoNotOptimize(grid.nearest(f, spot));
    }
    state.counters["agree"] = agreement(f);
    state.SetLabel(std::string(f.name) + (cold ? " cold" : " warm"));
}
BENCHMARK(BM_RecastNearestSpot)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

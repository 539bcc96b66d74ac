// The third-person camera's collision search in a small city of boxes (buildings with awnings
// over the streets, on one ground plane): for each of 256 camera places in the streets, the
// 30 sample rays of the distance search (each a start ray towards the target, then the ray
// behind it) and the eye-height ray, beside Embree's rtcIntersect1 casting the same rays
// against the same triangles in one scene. The eye heights of both are compared before timing
// (counter: places where they differ by more than 0.01).
#include "graphics/camera.h"

#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "graphics/meshworld.h"
#include "movement/player.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using gfxtest::Tri;

constexpr int kBlocks = 16;          // buildings per side
constexpr float kPitch = 40;         // building spacing
constexpr float kAwningHeight = 6.5f;
constexpr int kPlaces = 256;
constexpr float kDistance = 20;

using P = std::array<float, 3>;

void quad(std::vector<Tri>& out, const P& a, const P& b, const P& c, const P& d) {
    out.push_back({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
    out.push_back({{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}});
}

// Twelve triangles facing out.
std::vector<Tri> box(float x0, float y0, float z0, float x1, float y1, float z1) {
    std::vector<Tri> t;
    quad(t, P{x0, y1, z0}, P{x0, y1, z1}, P{x1, y1, z1}, P{x1, y1, z0});
    quad(t, P{x0, y0, z0}, P{x1, y0, z0}, P{x1, y0, z1}, P{x0, y0, z1});
    quad(t, P{x1, y0, z0}, P{x1, y1, z0}, P{x1, y1, z1}, P{x1, y0, z1});
    quad(t, P{x0, y0, z0}, P{x0, y0, z1}, P{x0, y1, z1}, P{x0, y1, z0});
    quad(t, P{x0, y0, z1}, P{x1, y0, z1}, P{x1, y1, z1}, P{x0, y1, z1});
    quad(t, P{x0, y0, z0}, P{x0, y1, z0}, P{x1, y1, z0}, P{x1, y0, z0});
    return t;
}

struct City {
    std::vector<std::vector<Tri>> meshes;
    std::vector<Tri> all;
    struct Place {
        Vec3 feet;
        float yaw;
    };
    std::vector<Place> places;
};

const City& city() {
    static const City c = [] {
        City out;
        std::mt19937 rng(84);
        std::uniform_real_distribution<float> unit(0, 1);
        const float half = kBlocks * kPitch / 2;
        out.meshes.push_back({{{{-half, 0, -half}, {-half, 0, half}, {half, 0, half}}},
                              {{{-half, 0, -half}, {half, 0, half}, {half, 0, -half}}}});
        for (int i = 0; i < kBlocks; ++i)
            for (int j = 0; j < kBlocks; ++j) {
                const float x = -half + (float(i) + 0.5f) * kPitch, z = -half + (float(j) + 0.5f) * kPitch;
                const float side = 10 + 12 * unit(rng), height = 8 + 60 * unit(rng);
                std::vector<Tri> m = box(x - side, 0, z - side, x + side, height, z + side);
                // An awning over the street on one side, low enough to stop the eye.
                const std::vector<Tri> a = box(x + side, kAwningHeight, z - side, x + side + 6, kAwningHeight + 0.3f,
                                               z + side);
                m.insert(m.end(), a.begin(), a.end());
                out.meshes.push_back(m);
            }
        for (const auto& m : out.meshes) out.all.insert(out.all.end(), m.begin(), m.end());
        // Places in the streets between the buildings (the lines x or z = k * pitch).
        for (int p = 0; p < kPlaces; ++p) {
            const float along = -half + 20 + (2 * half - 40) * unit(rng);
            const float across = -half + kPitch * float(1 + int(unit(rng) * (kBlocks - 1))) + 3 * (unit(rng) - 0.5f);
            City::Place pl{};
            if (p & 1) {
                pl.feet[0] = across + 2.5f;  // beside the awnings on odd places
                pl.feet[2] = along;
            } else {
                pl.feet[0] = along;
                pl.feet[2] = across;
            }
            pl.yaw = unit(rng) * 2 * float(M_PI);
            out.places.push_back(pl);
        }
        return out;
    }();
    return c;
}

// The camera's rows for a yaw: side, up, back.
void cameraAt(const City::Place& p, CameraInfo* cam, Vec3 target) {
    identityMat4(cam->mat);
    const float s = std::sin(p.yaw), c = std::cos(p.yaw);
    cam->mat[0][0] = c, cam->mat[0][1] = 0, cam->mat[0][2] = -s;
    cam->mat[1][0] = 0, cam->mat[1][1] = 1, cam->mat[1][2] = 0;
    cam->mat[2][0] = s, cam->mat[2][1] = 0, cam->mat[2][2] = c;
    copyVec3(target, p.feet);
    target[1] += kCamDefaultHeight;
    cam->splat = nullptr;
    cam->collDistance = kDistance;
    cam->leftFirstPerson = 0;
}

// The program's player, whose eye height the camera searches.
struct PlayerScope {
    Entity* e = nullptr;
    PlayerScope() {
        MovementServices movement = svcMovement();
        movement.cameraHeight = &playerGetCameraHeight;
        svcSetMovement(movement);
        EntMovementServices control = entSvcMovement();
        control.playerPtr = &playerPtr;
        entSvcSetMovement(control);
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        identityMat4(e->mat);
        playerSetEnt(e);
    }
    ~PlayerScope() {
        playerResetForTests();
        entResetForTests();
        svcResetAll();
        entSvcSetMovement(EntMovementServices{});
    }
};

struct EmbreeCity {
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene scene = rtcNewScene(device);
    EmbreeCity() {
        const std::vector<Tri>& tris = city().all;
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), tris.size() * 3));
        auto* ix = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                  3 * sizeof(unsigned), tris.size()));
        for (size_t t = 0; t < tris.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                for (int a = 0; a < 3; ++a) v[(t * 3 + size_t(k)) * 3 + size_t(a)] = tris[t][size_t(k)][size_t(a)];
                ix[t * 3 + size_t(k)] = unsigned(t * 3 + size_t(k));
            }
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene);
    }
    ~EmbreeCity() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    // The hit distance along from -> to, or a negative value for none.
    float cast(const Vec3 from, const Vec3 to) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        Vec3 d;
        subVec3(to, from, d);
        const float len = lengthVec3(d);
        rh.ray.org_x = from[0], rh.ray.org_y = from[1], rh.ray.org_z = from[2];
        rh.ray.dir_x = d[0] / len, rh.ray.dir_y = d[1] / len, rh.ray.dir_z = d[2] / len;
        rh.ray.tnear = 0;
        rh.ray.tfar = len;
        rh.ray.mask = ~0u;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : rh.ray.tfar;
    }
    // The same rays as the camera's search; answers the eye height.
    float search(const City::Place& p, float* sink) const {
        CameraInfo cam{};
        Vec3 target;
        cameraAt(p, &cam, target);
        float sum = 0;
        for (int i = 0; i < kCamSamples; ++i) {
            float radius, angle;
            camSampleOffset(i, &radius, &angle);
            const float rad = angle * float(M_PI) / 180;
            Vec3 o, from, to;
            scaleVec3(cam.mat[1], radius * std::sin(rad), o);
            scaleAddVec3(o, radius * std::cos(rad), cam.mat[0], o);
            addVec3(target, o, from);
            if (cast(from, target) >= 0) continue;
            scaleAddVec3(from, kDistance, cam.mat[2], to);
            sum += cast(from, to);
        }
        *sink += sum;
        Vec3 from, to;
        copyVec3(from, p.feet);
        copyVec3(to, p.feet);
        from[1] += 1;
        to[1] += kCamDefaultHeight + kCamCeilingMargin;
        const float h = cast(from, to);
        return h < 0 ? kCamDefaultHeight : std::max(1 + h - kCamCeilingMargin, 0.0f);
    }
};

struct OursCity {
    gfxtest::MeshWorld world;
    PlayerScope player;
    OursCity() {
        for (const auto& m : city().meshes) world.add(m);
        camReset();
    }
    float search(const City::Place& p, float* sink) {
        Vec3 target;
        cameraAt(p, &cam_info, target);
        bool pushed = false;
        *sink += camFindDistance(&cam_info, target, kDistance, &pushed);
        copyVec3(player.e->mat[3], p.feet);
        return camCalcHeight();
    }
};

OursCity* g_ours = nullptr;
EmbreeCity* g_embree = nullptr;

void BM_OursCameraSearch(benchmark::State& state) {
    int differ = 0;
    float sink = 0;
    for (const auto& p : city().places)
        if (std::fabs(g_ours->search(p, &sink) - g_embree->search(p, &sink)) > 0.01f) ++differ;
    state.counters["eye_height_differs"] = differ;
    if (differ) {
        state.SkipWithError("the eye heights differ from Embree's");
        return;
    }
    for (auto _ : state) {
        for (const auto& p : city().places) benchmark::DoNotOptimize(g_ours->search(p, &sink));
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPlaces);
    state.counters["triangles"] = double(city().all.size());
}
BENCHMARK(BM_OursCameraSearch)->Unit(benchmark::kMicrosecond);

void BM_EmbreeCameraRays(benchmark::State& state) {
    float sink = 0;
    for (auto _ : state) {
        for (const auto& p : city().places) benchmark::DoNotOptimize(g_embree->search(p, &sink));
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPlaces);
}
BENCHMARK(BM_EmbreeCameraRays)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_ours = new OursCity;
    g_embree = new EmbreeCity;
    // Each place is one camera update's worth of rays: 30 start rays, the sample rays behind
    // those that reach the target, and the eye-height ray.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_embree;
    delete g_ours;
    return 0;
}

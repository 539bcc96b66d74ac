// The software occlusion buffer with a full occluder set (199 models of 10 triangles, the
// 2,000-triangle budget) and box queries against it, beside OSMesa drawing the same triangles
// depth-only into a 256 x 256 buffer and answering the same boxes with occlusion queries. Both
// ask the same question of a box: is its screen rectangle (widened by a pixel), at its nearest
// depth, behind the occluders everywhere? Before timing, both count the boxes they find hidden
// and the boxes whose answers differ (counters).
#include "anim/model.h"
#include "graphics/zocclusion.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace {

constexpr int kModels = 199;
constexpr int kQueries = 1000;

// Projection: 90 degrees, near 1, far 1000, columns first.
const float kProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1001.0f / 999.0f, -1, 0, 0, -2000.0f / 999.0f, 0};

struct Occluder {
    Model model{};
    std::vector<std::array<float, 3>> verts;
    std::vector<int32_t> tris;
    TexId run{};
    Mat4 modelView;
};

// A box front (five quads, ten triangles) facing the camera at a place of the view.
struct Scene {
    std::deque<Occluder> occluders;
    std::vector<std::array<Vec3, 8>> queries;

    Scene() {
        std::mt19937 rng(10);
        std::uniform_real_distribution<float> x(-40, 40), z(-120, -20), s(1, 6);
        for (int i = 0; i < kModels; ++i) {
            Occluder& o = occluders.emplace_back();
            const float w = s(rng), h = s(rng);
            const float cx = x(rng), cy = x(rng) * 0.5f, cz = z(rng);
            for (int q = 0; q < 5; ++q) {
                const float y0 = -h + 2 * h * float(q) / 5, y1 = -h + 2 * h * float(q + 1) / 5;
                const int base = int(o.verts.size());
                o.verts.push_back({-w, y0, 0});
                o.verts.push_back({-w, y1, 0});
                o.verts.push_back({w, y1, 0});
                o.verts.push_back({w, y0, 0});
                for (int k : {0, 1, 2, 0, 2, 3}) o.tris.push_back(base + k);
            }
            o.model.vertexCount = int(o.verts.size());
            o.model.triangleCount = int(o.tris.size() / 3);
            o.model.unpack.verts = reinterpret_cast<Vec3*>(o.verts.data());
            o.model.unpack.tris = o.tris.data();
            o.run.count = uint16_t(o.model.triangleCount);
            o.model.texIdx = &o.run;
            o.model.texCount = 1;
            for (int k = 0; k < 3; ++k) {
                o.model.min[k] = k == 0 ? -w : k == 1 ? -h : 0;
                o.model.max[k] = k == 0 ? w : k == 1 ? h : 0;
            }
            identityMat4(o.modelView);
            setVec3(o.modelView[3], cx, cy, cz);
        }
        std::uniform_real_distribution<float> qz(-400, -30), qs(0.5f, 3);
        for (int i = 0; i < kQueries; ++i) {
            std::array<Vec3, 8> c;
            const float cx = x(rng), cy = x(rng) * 0.5f, cz = qz(rng), r = qs(rng);
            for (int k = 0; k < 8; ++k) setVec3(c[size_t(k)], cx + ((k & 1) ? r : -r), cy + ((k & 2) ? r : -r), cz + ((k & 4) ? r : -r));
            queries.push_back(c);
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// The occluders offered to an empty buffer and drawn: the same occluders whatever frames came
// before (the buffer keeps candidates from frame to frame).
void freshOccluders();

void offerAll() {
    for (Occluder& o : scene().occluders) {
        Vec3 c[8];
        for (int k = 0; k < 8; ++k) {
            Vec3 p = {(k & 1) ? o.model.max[0] : o.model.min[0], (k & 2) ? o.model.max[1] : o.model.min[1], 0};
            mulVecMat4(o.modelView, p, c[k]);
        }
        zoTestBox(1, -1, 0, c);
        zoAddOccluder(o.modelView, &o.model, -1);
    }
}

int g_frames = 0;  // the buffer's frames begun: it jitters by half a pixel in two of every three

void frame() {
    ++g_frames;
    Mat4 identity;
    identityMat4(identity);
    zoInitFrame(identity, kProjection, identity, 1.0f);
}

void freshOccluders() {
    // Drawn in a frame of the unjittered slot (every third, from the first), as OSMesa draws.
    do {
        zoClearCache();
        frame();
    } while (g_frames % 3 != 2);
    offerAll();
    frame();
}

void BM_ZoRasterOccluders(benchmark::State& state) {
    frame();
    for (auto _ : state) {
        offerAll();
        frame();
    }
    state.counters["occluders"] = zoStats().occluders;
    state.counters["triangles"] = zoStats().occluderTriangles;
}
BENCHMARK(BM_ZoRasterOccluders)->Unit(benchmark::kMillisecond);

void BM_ZoQueries(benchmark::State& state) {
    freshOccluders();
    int hidden = 0;
    for (const auto& q : scene().queries) hidden += zoTestBox(0, -1, 0, q.data()) == 0;
    for (auto _ : state)
        for (const auto& q : scene().queries) benchmark::DoNotOptimize(zoTestBox(0, -1, 0, q.data()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_ZoQueries);

// ---- OSMesa ----

// The GL entry points of OSMesa's own context: the program also links the desktop GL library,
// whose functions would go to a context that is not there.
struct MesaGl {
#define VTR_MESA_FNS \
    VTR_MESA_FN(Viewport) \
    VTR_MESA_FN(MatrixMode) \
    VTR_MESA_FN(LoadMatrixf) \
    VTR_MESA_FN(LoadIdentity) \
    VTR_MESA_FN(Enable) \
    VTR_MESA_FN(Disable) \
    VTR_MESA_FN(CullFace) \
    VTR_MESA_FN(ColorMask) \
    VTR_MESA_FN(DepthMask) \
    VTR_MESA_FN(Clear) \
    VTR_MESA_FN(EnableClientState) \
    VTR_MESA_FN(VertexPointer) \
    VTR_MESA_FN(DrawArrays) \
    VTR_MESA_FN(Finish) \
    VTR_MESA_FN(GenQueries) \
    VTR_MESA_FN(BeginQuery) \
    VTR_MESA_FN(EndQuery) \
    VTR_MESA_FN(GetQueryObjectuiv)
#define VTR_MESA_FN(name) decltype(&gl##name) name = nullptr;
    VTR_MESA_FNS
#undef VTR_MESA_FN
    bool load() {
        bool ok = true;
#define VTR_MESA_FN(name)                                                      \
    name = reinterpret_cast<decltype(name)>(OSMesaGetProcAddress("gl" #name)); \
    ok = ok && name;
        VTR_MESA_FNS
#undef VTR_MESA_FN
        return ok;
    }
};

struct Mesa {
    OSMesaContext ctx = nullptr;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(256 * 256 * 4);
    std::vector<float> world;   // the occluders' triangles in view space
    GLuint query = 0;
    MesaGl gl;
    Mesa() {
        ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!ctx || !OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, 256, 256) || !gl.load()) {
            if (ctx) OSMesaDestroyContext(ctx);
            ctx = nullptr;
            return;
        }
        gl.Viewport(0, 0, 256, 256);
        // The occluders go in projected (clip space), so that the query rectangles can be drawn
        // in device space under the same identity matrices.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(GL_FRONT);   // the occluders are wound as the software rasteriser wants them
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // The occluders the software buffer kept (it takes the best scored within its budget).
        freshOccluders();
        for (Occluder& o : scene().occluders) {
            if (!zoIsOccluder(-1, &o.model)) continue;
            for (int32_t i : o.tris) {
                Vec3 p;
                mulVecMat4(o.modelView, o.model.unpack.verts[i], p);
                float clip[4];
                for (int r = 0; r < 4; ++r)
                    clip[r] = kProjection[r] * p[0] + kProjection[4 + r] * p[1] + kProjection[8 + r] * p[2] + kProjection[12 + r];
                world.insert(world.end(), {clip[0], clip[1], clip[2], clip[3]});
            }
        }
        gl.GenQueries(1, &query);
    }
    ~Mesa() {
        if (ctx) OSMesaDestroyContext(ctx);
    }
    void drawOccluders() {
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(4, GL_FLOAT, 0, world.data());
        gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(world.size() / 4));
        gl.Finish();
    }
    // The box's rectangle as the software buffer takes it: its corners' extent in normalised
    // device space widened by 1/256, clipped to the view, at the nearest corner's depth.
    bool hidden(const std::array<Vec3, 8>& c) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z = 1e30f;
        for (const Vec3& p : c) {
            float clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = kProjection[r] * p[0] + kProjection[4 + r] * p[1] + kProjection[8 + r] * p[2] + kProjection[12 + r];
            const float inv = clip[3] != 0 ? 1.0f / clip[3] : 0.0f;
            x0 = std::min(x0, clip[0] * inv), x1 = std::max(x1, clip[0] * inv);
            y0 = std::min(y0, clip[1] * inv), y1 = std::max(y1, clip[1] * inv);
            z = std::min(z, clip[2] * inv);
        }
        if (x0 >= 1 || x1 <= -1 || y0 >= 1 || y1 <= -1 || z >= 1) return true;
        constexpr float kWiden = 0.00390625f;
        x0 = std::max(x0 - kWiden, -1.0f), y0 = std::max(y0 - kWiden, -1.0f);
        x1 = std::min(x1 + kWiden, 1.0f), y1 = std::min(y1 + kWiden, 1.0f);
        const float quad[4 * 4] = {x0, y0, z, 1, x1, y0, z, 1, x1, y1, z, 1, x0, y1, z, 1};
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_CULL_FACE);
        gl.BeginQuery(GL_SAMPLES_PASSED, query);
        gl.VertexPointer(4, GL_FLOAT, 0, quad);
        gl.DrawArrays(GL_QUADS, 0, 4);
        gl.VertexPointer(4, GL_FLOAT, 0, world.data());
        gl.EndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        gl.GetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        gl.Enable(GL_CULL_FACE);
        gl.DepthMask(GL_TRUE);
        return samples == 0;
    }
};

Mesa& mesa() {
    static Mesa m;
    return m;
}

// Boxes the two find differently hidden, both buffers holding the occluders: hidden by ours
// alone, and by OSMesa alone.
int answersDiffering(int* oursAlone) {
    int differ = 0;
    *oursAlone = 0;
    for (const auto& q : scene().queries) {
        const bool ours = zoTestBox(0, -1, 0, q.data()) == 0, theirs = mesa().hidden(q);
        differ += ours != theirs;
        *oursAlone += ours && !theirs;
    }
    return differ;
}

void BM_OsMesaDepthOnly(benchmark::State& state) {
    if (!mesa().ctx) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state) mesa().drawOccluders();
    state.counters["triangles"] = double(mesa().world.size() / 12);
}
BENCHMARK(BM_OsMesaDepthOnly)->Unit(benchmark::kMillisecond);

void BM_OsMesaQueries(benchmark::State& state) {
    if (!mesa().ctx) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    mesa().drawOccluders();
    int hidden = 0;
    for (const auto& q : scene().queries) hidden += mesa().hidden(q);
    freshOccluders();
    int oursAlone = 0;
    state.counters["differ"] = answersDiffering(&oursAlone);
    state.counters["hidden_by_ours_alone"] = oursAlone;
    for (auto _ : state)
        for (const auto& q : scene().queries) benchmark::DoNotOptimize(mesa().hidden(q));
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OsMesaQueries);

}  // namespace

BENCHMARK_MAIN();

// The software occlusion buffer with a full occluder set (199 models of 10 triangles, the
// 2,000-triangle budget) and box queries against it, beside OSMesa drawing the same triangles
// depth-only into a 256 x 256 buffer and answering the same boxes with occlusion queries. Before
// timing, both count how many of the query boxes they find hidden (counters).
#include "anim/model.h"
#include "graphics/zocclusion.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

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

void frame() {
    Mat4 identity;
    identityMat4(identity);
    zoInitFrame(identity, kProjection, identity, 1.0f);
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
    frame();
    offerAll();
    frame();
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
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(kProjection);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(GL_FRONT);   // the occluders are wound as the software rasteriser wants them
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        for (const Occluder& o : scene().occluders)
            for (int32_t i : o.tris) {
                Vec3 p;
                mulVecMat4(o.modelView, o.model.unpack.verts[i], p);
                world.insert(world.end(), {p[0], p[1], p[2]});
            }
        gl.GenQueries(1, &query);
    }
    ~Mesa() {
        if (ctx) OSMesaDestroyContext(ctx);
    }
    void drawOccluders() {
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, 0, world.data());
        gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(world.size() / 3));
        gl.Finish();
    }
    bool hidden(const std::array<Vec3, 8>& c) {
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_CULL_FACE);
        gl.BeginQuery(GL_SAMPLES_PASSED, query);
        float quads[6 * 4 * 3];
        int n = 0;
        for (const auto& f : faces)
            for (int k : f)
                for (int a = 0; a < 3; ++a) quads[n++] = c[size_t(k)][a];
        gl.VertexPointer(3, GL_FLOAT, 0, quads);
        gl.DrawArrays(GL_QUADS, 0, 24);
        gl.VertexPointer(3, GL_FLOAT, 0, world.data());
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

void BM_OsMesaDepthOnly(benchmark::State& state) {
    if (!mesa().ctx) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state) mesa().drawOccluders();
    state.counters["triangles"] = double(mesa().world.size() / 9);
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
    for (auto _ : state)
        for (const auto& q : scene().queries) benchmark::DoNotOptimize(mesa().hidden(q));
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OsMesaQueries);

}  // namespace

BENCHMARK_MAIN();

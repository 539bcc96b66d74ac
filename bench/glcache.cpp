// GL calls per frame of a reference scene with and without the state cache, counted through the
// recording GL table: 400 draws over 6 materials, each setting blending, depth writes, colour,
// lighting, two texture units, fog and its vertex buffer as a draw loop does. Without the cache
// every request is a GL call.
#include "renderthread/rtcaps.h"
#include "renderthread/wcw.h"
#include "support/glrecord/glrecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr int kDraws = 400;
constexpr int kMaterials = 6;

struct Material {
    GLenum source, destination;
    GLboolean depthWrite;
    GLubyte gray;
    int lit;
    GLuint base, detail;
};

Material material(int i) {
    const int m = i % kMaterials;
    return Material{GLenum(m < 4 ? GL_SRC_ALPHA : GL_ONE), GLenum(m < 4 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE),
                    GLboolean(m < 4), GLubyte(200 + m), m & 1, GLuint(10 + m), GLuint(20 + m / 2)};
}

void drawCached(int i) {
    const Material m = material(i);
    WCW_BlendFunc(m.destination, m.source);
    WCW_DepthMask(m.depthWrite);
    WCW_Color4ub(m.gray, m.gray, m.gray, 255);
    WCW_SetLighting(m.lit);
    WCW_BindTexture(0, m.base, GL_TEXTURE_2D);
    WCW_BindTexture(1, m.detail, GL_TEXTURE_2D);
    WCW_EnableFog(1);
    WCW_BindBuffer(GLuint(100 + i / 40), GL_ARRAY_BUFFER_ARB);
    WCW_VertexPointer(nullptr, 3, 32);
}

void drawDirect(int i) {
    const PlatGlApi& gl = platGl();
    const Material m = material(i);
    gl.BlendFunc(m.source, m.destination);
    gl.Enable(GL_BLEND);
    gl.DepthMask(m.depthWrite);
    gl.Color4ub(m.gray, m.gray, m.gray, 255);
    if (m.lit) gl.Enable(GL_LIGHTING);
    else gl.Disable(GL_LIGHTING);
    gl.ActiveTextureARB(GL_TEXTURE0_ARB);
    gl.BindTexture(GL_TEXTURE_2D, m.base);
    gl.ActiveTextureARB(GL_TEXTURE1_ARB);
    gl.BindTexture(GL_TEXTURE_2D, m.detail);
    gl.Enable(GL_FOG);
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, GLuint(100 + i / 40));
    gl.VertexPointer(3, GL_FLOAT, 32, nullptr);
}

// The draws in submission order, or sorted by material as the render tree hands them over.
std::vector<int> drawOrder(bool sorted) {
    std::vector<int> order(kDraws);
    std::iota(order.begin(), order.end(), 0);
    if (sorted)
        std::stable_sort(order.begin(), order.end(), [](int a, int b) { return a % kMaterials < b % kMaterials; });
    return order;
}

template <bool Cached>
void BM_SceneGlCalls(benchmark::State& state) {
    PlatGlRecorder rec;
    rec.keepCalls = false;
    platGlRecordStart(&rec);
    rdr_caps.numTexUnits = 8;
    rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    const std::vector<int> order = drawOrder(state.range(0) != 0);
    uint64_t frames = 0;
    for (auto _ : state) {
        if (Cached) WCW_ResetState();  // every frame's lighting block invalidates the cache
        for (int i : order) {
            if (Cached) drawCached(i);
            else drawDirect(i);
        }
        ++frames;
    }
    state.counters["gl_calls_per_frame"] = double(rec.total) / double(frames);
    platGlRecordStop();
}
BENCHMARK(BM_SceneGlCalls<true>)->Name("SceneGlCalls/cache")->Arg(0)->Arg(1);
BENCHMARK(BM_SceneGlCalls<false>)->Name("SceneGlCalls/direct")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

// The reference scene: 2,000 draws a frame of the sample scene's meshes (tests/data/scene: the
// ground, the crate box and the figure) with texture and blend switches (every fourth draw at
// half alpha, blended), through the real model path on the render thread (model set-up from the
// bindings, the draw records of render commands 41 and 42 queued by the main thread, drawn by
// rtDrawModel), beside Irrlicht's OpenGL driver drawing the same vertex and index data with the
// same textures, placements and projection in the same virtual display (run under xvfb-run);
// the two pictures must cover the same pixels (ours is drawn first).
// Reported: frame ms (main and render threads overlapping as in the program), main-thread us
// to queue a frame, and render-thread us per draw (the render thread held until the whole
// frame is queued, so it never waits for the main thread).
#include "peers/sceneirrlicht.h"
#include "scenegen/scenedesc.h"

#include "anim/geo.h"
#include "anim/model.h"
#include "file/file.h"
#include "platform/media/glapi.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderer/modeldraw.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"
#include "system/workerthread.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kDraws = 2000;
constexpr int kModels = 3;
const char* const kModelNames[kModels] = {"Veraviri_ground", "Veraviri_box", "GEO_Veraviri_figure"};

using Clock = std::chrono::steady_clock;
double usSince(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Model to view: a turn about y at a world position, seen by a camera at (0, 12, 40) pitched
// down by 20 degrees. Rows of the 3x3, then the translation.
void placeMatrix(float yaw, float x, float y, float z, float out[12]) {
    const float a = yaw * float(M_PI) / 180, p = 20 * float(M_PI) / 180;
    const float W[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
    const float V[3][3] = {{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}};
    const float world[3] = {x, y - 12, z - 40};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += V[r][k] * W[k][c];
            out[3 * r + c] = s;
        }
        float t = 0;
        for (int k = 0; k < 3; ++k) t += V[r][k] * world[k];
        out[9 + r] = t;
    }
}

struct Draw {
    int model;
    bool blended;
    float matrix[12];
};

// The frame's draws: a 50 x 40 field, the three meshes in turn.
const std::vector<Draw>& frameDraws() {
    static const std::vector<Draw> draws = [] {
        std::vector<Draw> out;
        for (int i = 0; i < kDraws; ++i) {
            Draw d{};
            d.model = i % kModels;
            d.blended = i % 4 == 3;
            const float x = float(i % 50) * 1.6f - 40, z = -float(i / 50) * 1.6f;
            placeMatrix(float(i * 37 % 360), x, d.model == 0 ? 0.0f : 0.75f, z, d.matrix);
            out.push_back(d);
        }
        return out;
    }();
    return draws;
}

// GL column-major projection.
void projection(float out[16]) {
    const float n = 0.5f, f = 200, aspect = float(kWidth) / kHeight, t = n * 0.6f;
    const float p[16] = {n / (t * aspect), 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                         0, 0, -2 * f * n / (f - n), 0};
    std::copy(p, p + 16, out);
}

void writeFile(const std::filesystem::path& path, const textest::Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

PlatWindow* g_window = nullptr;

// ---- ours

struct Ours {
    Model* models[kModels] = {};
    RtSettings settings{};
    uint32_t ready = 1;
    std::filesystem::path dir;
    EntLight light{kEntLightOwnDirection, {0.08f, 0.08f, 0.08f, 1}, {0.17f, 0.17f, 0.17f, 1}, {0.35f, 0.8f, 0.5f, 0}, 1, 1};
};
Ours* g_ours = nullptr;

void runOnRenderThread(void (*fn)(void*)) {
    wtQueueCall(rdrQueueWorker(), fn, nullptr, 0);
}

void renderThreadSetUp(void*) {
    WCW_ReadState();
    WCW_ResetState();
    rtDrawStateReset();
    rtLoadTexEnvPrograms();
    rtState().defaultTexture = uint32_t(texWhite()->actual->id);
    for (int unit = 0; unit < 3; ++unit) WCW_BindTexture(unit, rtState().defaultTexture, GL_TEXTURE_2D);
    RtLightingBlock block{};
    block.color4[0] = block.color4[1] = block.color4[2] = block.color4[3] = 1;
    block.viewMatrix[0] = block.viewMatrix[4] = block.viewMatrix[8] = 1;
    rtSetLightingCmd(&block);
    const PlatGlApi& gl = platGl();
    gl.Viewport(0, 0, kWidth, kHeight);
    float proj[16];
    projection(proj);
    WCW_LoadProjection(proj);
    WCW_SetFogForcedOff(1);
    gl.ClearColor(0.35f, 0.45f, 0.6f, 0);
    gl.ClearDepth(1);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
}

void renderThreadClear(void*) {
    platGl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool oursStart() {
    rtResetHooks();
    RtHooks hooks;
    hooks.gameWindow = [] { return g_window; };
    rtSetHooks(hooks);
    rdrCreateQueue(0);
    rdrSetThreaded(true);
    rdrStartRenderThread();
    rdrQueue4(RDRCMD_SET_VSYNC, 0);
    rdrQueueFlush();

    g_ours = new Ours;
    char pattern[] = "/tmp/vtr_bench_scene.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_ours->dir = pattern;
    std::filesystem::copy(VTR_TEST_DATA_DIR "/scene", g_ours->dir, std::filesystem::copy_options::recursive);
    std::filesystem::current_path(g_ours->dir);
    fileResetForTests();
    geoResetForTests();
    const struct {
        const char* name;
        uint8_t c[4];
    } builtins[] = {{"white", {255, 255, 255, 255}}, {"grey", {128, 128, 128, 255}}, {"black", {0, 0, 0, 255}},
                    {"invisible", {0, 0, 0, 0}},     {"dummy_bump", {128, 128, 255, 255}}};
    for (const auto& b : builtins)
        writeFile(std::string("texture_library/system/") + b.name + ".texture",
                  scene::checkerTexture(std::string("system/") + b.name, b.c, b.c));
    if (texLoadHeaders() <= 0) return false;
    for (const char* name : {"white", "grey", "black", "dummy_bump", "Veraviri_grass", "Veraviri_crate"})
        if (!texLoadByName(name, kTexLoadNowFromMain, 0)) return false;
    rdrFeaturesEnabled = 0;
    g_ours->settings.rendererState = &g_ours->ready;
    rtSetSettings(g_ours->settings);
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    // The texture-environment path with buffer objects, as the model-draw tests run it.
    rdr_caps.chip = kRdrChipTexEnvCombine;
    rdr_caps.numTexUnits = 3;
    rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    runOnRenderThread(&renderThreadSetUp);
    rdrQueueFlush();
    rdrSceneLight().ambient[0] = rdrSceneLight().ambient[1] = rdrSceneLight().ambient[2] = 0.08f;
    rdrSceneLight().diffuse[0] = rdrSceneLight().diffuse[1] = rdrSceneLight().diffuse[2] = 0.17f;
    rdrSceneLight().ambient[3] = rdrSceneLight().diffuse[3] = 1;
    GeoLoadData* gld = geoLoad(scene::kGeoPath, kGeoLoadNow, 0);
    if (!gld) return false;
    for (int i = 0; i < gld->header.modelCount; ++i) {
        Model* m = gld->header.models[i];
        for (int k = 0; k < kModels; ++k) {
            if (std::string(m->name) != kModelNames[k]) continue;
            geoResolveTexBindsOfModel(m);
            for (int g = 0; g < m->texCount; ++g)
                for (BasicTexture* t : modelGroupBinds(m)[g]->layers)
                    if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
            g_ours->models[k] = m;
        }
    }
    for (Model* m : g_ours->models)
        if (!m) return false;
    rdrQueueFlush();
    return true;
}

void oursQueueFrame() {
    runOnRenderThread(&renderThreadClear);
    for (const Draw& d : frameDraws()) {
        Model* m = g_ours->models[d.model];
        ModelInstance inst{};
        inst.model = m;
        inst.binds = const_cast<TexBind**>(modelGroupBinds(m));
        inst.alpha = d.blended ? 128 : 255;
        inst.brightness = 1;
        inst.light = &g_ours->light;
        // The draw's rows are our matrix's columns: each of our first three vectors is where an
        // axis goes.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) inst.matrix[3 * c + r] = d.matrix[3 * r + c];
        for (int r = 0; r < 3; ++r) inst.matrix[9 + r] = d.matrix[9 + r];
        modelDrawInstance(&inst, 0, -1);
    }
}

// Pixels that are not the clear colour: both sides must draw the field.
bool covered(const std::vector<uint8_t>& rgba, size_t i) {
    return std::abs(rgba[i] - 89) > 3 || std::abs(rgba[i + 1] - 115) > 3 || std::abs(rgba[i + 2] - 153) > 3;
}
int coverage(const std::vector<uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += covered(rgba, i);
    return n;
}
// Our frame's picture, for the peer's to be compared with: the same pixels must be covered
// (the two light the scene by their own formulas, so the colours are not compared).
std::vector<uint8_t> g_oursPicture;

void BM_OursFrame(benchmark::State& state) {
    {
        // The counters of one frame alone.
        runOnRenderThread([](void*) { rtModelStats() = RtModelStats{}; });
        oursQueueFrame();
        std::vector<uint32_t> words(size_t(kWidth) * kHeight);
        RtReadFrameBufferCmd c{0, 0, kWidth, kHeight, words.data(), kRtReadRgba};
        rdrQueue(RDRCMD_READ_FRAME_BUFFER, &c, sizeof c);
        rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
        rdrQueueFlush();
        std::vector<uint8_t> rgba(words.size() * 4);
        std::memcpy(rgba.data(), words.data(), rgba.size());
        state.counters["drawn_pixels"] = coverage(rgba);
        state.counters["gl_draw_calls"] = rtModelStats().drawCalls;
        g_oursPicture = rgba;
    }
    double queueUs = 0;
    for (auto _ : state) {
        const Clock::time_point t = Clock::now();
        oursQueueFrame();
        queueUs += usSince(t);
        rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
        rdrQueueFlush();
    }
    state.counters["main_us_to_queue"] = queueUs / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OursFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

std::atomic<bool> g_go{false};
Clock::time_point g_renderStart, g_renderEnd;

void BM_OursRenderThread(benchmark::State& state) {
    double renderUs = 0;
    for (auto _ : state) {
        g_go = false;
        wtQueueCall(rdrQueueWorker(), [](void*) {
            while (!g_go.load(std::memory_order_acquire)) {}
            g_renderStart = Clock::now();
        }, nullptr, 0);
        oursQueueFrame();
        wtQueueCall(rdrQueueWorker(), [](void*) {
            glFinish();
            g_renderEnd = Clock::now();
        }, nullptr, 0);
        g_go.store(true, std::memory_order_release);
        rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
        rdrQueueFlush();
        renderUs += std::chrono::duration<double, std::micro>(g_renderEnd - g_renderStart).count();
    }
    state.counters["render_us_per_draw"] = renderUs / double(state.iterations()) / kDraws;
}
BENCHMARK(BM_OursRenderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Irrlicht

bool irrStart() {
    const vtrtest::GeoFileDesc desc = scene::geometry();
    std::vector<IrrSceneMesh> meshes;
    for (const char* name : kModelNames) {
        const vtrtest::GeoModelDesc* m = nullptr;
        for (const auto& md : desc.models)
            if (md.name == name) m = &md;
        if (!m) return false;
        IrrSceneMesh mesh{m->verts, m->norms, m->sts, m->tris, {}};
        for (const auto& run : m->texRuns) mesh.runs.push_back({run[0], run[1]});
        if (mesh.runs.empty()) mesh.runs.push_back({0, int(m->tris.size() / 3)});
        meshes.push_back(mesh);
    }
    // A ".texture" file ends with the 8 x 8 BGRA pixels of its plain DDS image.
    std::vector<std::vector<uint8_t>> textures;
    for (const textest::Bytes& file : {scene::grass(), scene::crate()})
        textures.emplace_back(file.end() - 256, file.end());
    return irrSceneStart(kWidth, kHeight, meshes, textures);
}

void BM_IrrlichtFrame(benchmark::State& state) {
    std::vector<IrrSceneDraw> draws;
    for (const Draw& d : frameDraws()) {
        IrrSceneDraw i{};
        i.mesh = d.model;
        i.blended = d.blended;
        std::copy(d.matrix, d.matrix + 12, i.matrix);
        draws.push_back(i);
    }
    float proj[16];
    projection(proj);
    std::vector<uint8_t> rgba;
    irrSceneFrame(draws, proj, &rgba);
    state.counters["drawn_pixels"] = coverage(rgba);
    if (g_oursPicture.size() == rgba.size()) {
        int differ = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) differ += covered(rgba, i) != covered(g_oursPicture, i);
        state.counters["pixels_covered_by_one"] = differ;
        if (differ > coverage(rgba) / 100) {
            state.SkipWithError("the two pictures cover different pixels");
            return;
        }
    }
    double drawUs = 0;
    for (auto _ : state) {
        const Clock::time_point t = Clock::now();
        irrSceneFrame(draws, proj);
        drawUs += usSince(t);
    }
    state.counters["us_per_draw"] = drawUs / double(state.iterations()) / kDraws;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IrrlichtFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY") || !platVideoStart()) {
        std::fprintf(stderr, "bench_scene needs a display with OpenGL (run it under xvfb-run)\n");
        return 0;
    }
    g_window = platWindowCreate("bench", 0, 0, kWidth, kHeight, kPlatWindowOpenGl);
    if (!g_window || !oursStart()) {
        std::fprintf(stderr, "bench_scene: the sample scene could not be set up\n");
        return 1;
    }
    if (!irrStart()) {
        std::fprintf(stderr, "bench_scene: Irrlicht could not open its OpenGL device\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    irrSceneStop();
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    rtWinReset();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(g_ours->dir);
    platWindowDestroy(g_window);
    platVideoStop();
    return 0;
}

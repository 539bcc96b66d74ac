// The world editor's VRML export beside Coin3D reading the exported text back. The selection is
// 24 placements (a 6 x 4 lattice 80 ft apart, each turned a further 15 degrees) of one terrain
// patch of 32 x 32 quads (1,089 vertices with their own normals and texture coordinates, 2,048
// triangles): 26,136 shared vertices and 49,152 triangles, about 7 MB of text.
//   ours:  each placed model's triangles moved into the mesh (equal vertices shared), the mesh
//          turned to VRML's axes and centred on its box, and its ".wrl" text made;
//   Coin3D: SoDB::readAll over the same text from memory, into a VRML 2.0 scene graph.
// Both run in memory (the file write and read are left out of both). Before timing, the scene
// Coin3D reads must hold as many points, normals, texture coordinates and faces as our mesh.
// The process is pinned to the CPU it starts on; three repetitions, interleaved, report medians.
#include <benchmark/benchmark.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoFullPath.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLImageTexture.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLNormal.h>
#include <Inventor/VRMLnodes/SoVRMLTextureCoordinate.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>
#include <sched.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/model.h"
#include "devtools/editfiles.h"
#include "system/trimesh.h"

namespace {

constexpr int kQuads = 32;
constexpr int kSide = kQuads + 1;
constexpr int kColumns = 6, kRows = 4;
constexpr float kSpacing = 80;

// A rolling patch 64 ft across, its heights and normals from one smooth function.
struct Patch {
    Model model{};
    std::vector<float> verts, norms, sts;   // 3, 3 and 2 floats a vertex
    std::vector<int32_t> tris;
    Patch() {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                const float fx = float(x) * 2, fz = float(z) * 2;
                const float h = 3 * std::sin(fx * 0.2f) * std::cos(fz * 0.15f);
                const float dx = 0.6f * std::cos(fx * 0.2f) * std::cos(fz * 0.15f);
                const float dz = -0.45f * std::sin(fx * 0.2f) * std::sin(fz * 0.15f);
                const float len = std::sqrt(dx * dx + 1 + dz * dz);
                verts.insert(verts.end(), {fx - 32, h, fz - 32});
                norms.insert(norms.end(), {-dx / len, 1 / len, -dz / len});
                sts.insert(sts.end(), {float(x) / kQuads, float(z) / kQuads});
            }
        for (int z = 0; z < kQuads; ++z)
            for (int x = 0; x < kQuads; ++x) {
                const int a = z * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
                tris.insert(tris.end(), {a, b, c, a, c, d});
            }
        model.name = "Veraviri_hill";
        model.fileName = "object_library/Veraviri/hills.geo";
        model.vertexCount = int32_t(verts.size() / 3);
        model.triangleCount = int32_t(tris.size() / 3);
        model.unpack.verts = reinterpret_cast<Vec3*>(verts.data());
        model.unpack.norms = reinterpret_cast<Vec3*>(norms.data());
        model.unpack.sts = reinterpret_cast<Vec2*>(sts.data());
        model.unpack.tris = tris.data();
    }
};

Patch& patch() {
    static Patch p;
    return p;
}

void placement(int i, Mat4 out) {
    const float yaw = float(i) * 0.2617994f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float rows[4][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c},
                              {float(i % kColumns) * kSpacing, float(i % 3), float(i / kColumns) * kSpacing}};
    std::memcpy(out, rows, sizeof rows);
}

// The export's work up to its text: the mesh built, turned and centred, then written out.
std::string exportText(int* verts = nullptr, int* tris = nullptr) {
    GenericMesh mesh{};
    for (int i = 0; i < kColumns * kRows; ++i) {
        Mat4 mat;
        placement(i, mat);
        editVrmlAddModel(&mesh, &patch().model, mat);
    }
    editVrmlCentre(&mesh, nullptr);
    std::string text = editVrmlText(&mesh);
    if (verts) *verts = mesh.vert_count;
    if (tris) *tris = mesh.tri_count;
    gmeshFreeData(&mesh);
    editFilesResetForTests();
    return text;
}

const std::string& exported() {
    static const std::string text = exportText();
    return text;
}

SoSeparator* coinRead(const std::string& text) {
    SoInput in;
    in.setBuffer(text.data(), text.size());
    return SoDB::readAll(&in);
}

struct CoinCounts {
    int points = -1, normals = -1, texCoords = -1, faces = -1;
};

CoinCounts coinCounts(SoSeparator* root) {
    CoinCounts out;
    SoSearchAction search;
    search.setType(SoVRMLIndexedFaceSet::getClassTypeId());
    search.setInterest(SoSearchAction::FIRST);
    search.apply(root);
    // The face set hangs from the shape's geometry field: only the full path reaches it.
    auto* path = static_cast<SoFullPath*>(search.getPath());
    if (!path || !path->getTail()->isOfType(SoVRMLIndexedFaceSet::getClassTypeId())) return out;
    auto* faces = static_cast<SoVRMLIndexedFaceSet*>(path->getTail());
    if (auto* c = static_cast<SoVRMLCoordinate*>(faces->coord.getValue())) out.points = c->point.getNum();
    if (auto* n = static_cast<SoVRMLNormal*>(faces->normal.getValue())) out.normals = n->vector.getNum();
    if (auto* t = static_cast<SoVRMLTextureCoordinate*>(faces->texCoord.getValue())) out.texCoords = t->point.getNum();
    // Each face is three indices and its -1.
    out.faces = faces->coordIndex.getNum() / 4;
    return out;
}

// Coin3D must read back what we wrote; a benchmark that disagrees stops the run.
bool checkReadBack() {
    int verts = 0, tris = 0;
    const std::string text = exportText(&verts, &tris);
    if (text != exported()) {
        std::fprintf(stderr, "the export is not repeatable\n");
        return false;
    }
    SoSeparator* root = coinRead(text);
    if (!root) {
        std::fprintf(stderr, "Coin3D read nothing\n");
        return false;
    }
    root->ref();
    const CoinCounts c = coinCounts(root);
    root->unref();
    std::fprintf(stderr, "ours: %d vertices, %d triangles, %zu bytes; Coin3D: %d points, %d normals, %d texture "
                         "coordinates, %d faces\n",
                 verts, tris, text.size(), c.points, c.normals, c.texCoords, c.faces);
    return c.points == verts && c.normals == verts && c.texCoords == verts && c.faces == tris &&
           tris == kColumns * kRows * kQuads * kQuads * 2;
}

void BM_OurVrmlExport(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = exportText();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(exported().size()));
}
BENCHMARK(BM_OurVrmlExport)->Unit(benchmark::kMillisecond);

void BM_CoinVrmlRead(benchmark::State& state) {
    const std::string& text = exported();
    for (auto _ : state) {
        SoSeparator* root = coinRead(text);
        if (!root) {
            state.SkipWithError("Coin3D read nothing");
            break;
        }
        root->ref();
        benchmark::DoNotOptimize(root);
        root->unref();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CoinVrmlRead)->Unit(benchmark::kMillisecond);

// One CPU for the whole run, so the two sides see the same core and cache.
void pinToThisCpu() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

}  // namespace

int main(int argc, char** argv) {
    pinToThisCpu();
    SoDB::init();
    // The exported appearance names "white.tga", which is not here: Coin3D says so once, in the
    // check, and is quiet while timed (the geometry is what is read back).
    SoVRMLImageTexture::setDelayFetchURL(TRUE);
    if (!checkReadBack()) {
        std::fprintf(stderr, "Coin3D did not read back what the export wrote\n");
        return 1;
    }
    SoReadError::setHandlerCallback([](const SoError*, void*) {}, nullptr);
    // Three repetitions, interleaved, medians reported, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=3", inter = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "--benchmark_repetitions")) given = true;
    if (!given) {
        args.push_back(reps.data());
        args.push_back(inter.data());
        args.push_back(aggregates.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

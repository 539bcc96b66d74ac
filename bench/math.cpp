// Matrix products, inverses and quaternion blends side by side with GLM; welding a large mesh.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

#include "system/mathutil.h"
#include "system/quat.h"
#include "system/trimesh.h"

namespace {

// Runs our routines and GLM's over the same prepared inputs. Transforms and Quats each hold one
// set in both libraries' layouts, made once from a fixed seed, so two runs with the same library
// see the same values. The loops step through a set with a wrapping index and pass results to
// DoNotOptimize, without which the compiler could drop the work. The weld benchmark shares none of
// this and builds a fresh mesh for each iteration.
constexpr int kSetSize = 1024;  // inputs cycled through, so nothing folds to a constant

struct Transforms {
    std::vector<float> ours;  // 12 floats per Mat4
    std::vector<glm::mat4> glms;
    Transforms() {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> angle(-3, 3), pos(-100, 100);
        for (int i = 0; i < kSetSize; i++) {
            Mat4 m;
            const Vec3 pyr = {angle(rng), angle(rng), angle(rng)};
            createMat3PYR(m, pyr);
            setVec3(m[3], pos(rng), pos(rng), pos(rng));
            // A Mat4 is four rows of three floats lying together, so twelve floats from its first
            // element copy it whole.
            ours.insert(ours.end(), &m[0][0], &m[0][0] + 12);
            // Our rows are GLM's columns: both put the position in the last one.
            glm::mat4 g(1.0f);
            // Three of the four values in each column are filled; the identity supplies the rest,
            // 0, 0, 0 and 1, which affineInverse takes for granted.
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 3; c++) g[r][c] = m[r][c];
            glms.push_back(g);
        }
    }
    // Wraps the index, so callers may pass i + 1 freely: mat(1025) is matrix 1 and starts at float
    // 12. The pointer stays good because ours no longer grows after the constructor.
    Vec3* mat(int i) { return reinterpret_cast<Vec3*>(&ours[size_t(i % kSetSize) * 12]); }
};

Transforms& transforms() {
    static Transforms t;
    return t;
}

struct Quats {
    std::vector<float> ours;
    std::vector<glm::quat> glms;
    Quats() {
        std::mt19937 rng(2);
        std::normal_distribution<float> n;
        for (int i = 0; i < kSetSize; i++) {
            // Four normally distributed values, once normalised, give rotations spread evenly over
            // all directions.
            Quat q = {n(rng), n(rng), n(rng), n(rng)};
            quatNormalize(q);
            ours.insert(ours.end(), q, q + 4);
            // GLM's constructor takes w first, while our Quat keeps it last, in q[3].
            glms.push_back(glm::quat(q[3], q[0], q[1], q[2]));
        }
    }
};

Quats& quats() {
    static Quats q;
    return q;
}

void BM_Mat4Multiply_Ours(benchmark::State& state) {
    Transforms& t = transforms();
    Mat4 out;
    int i = 0;
    for (auto _ : state) {
        mulMat4(t.mat(i), t.mat(i + 1), out);
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat4Multiply_Ours);

void BM_Mat4Multiply_Glm(benchmark::State& state) {
    Transforms& t = transforms();
    int i = 0;
    for (auto _ : state) {
        // a then b in our row form is b * a in GLM's column form.
        glm::mat4 out = t.glms[size_t((i + 1) % kSetSize)] * t.glms[size_t(i % kSetSize)];
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat4Multiply_Glm);

void BM_Mat4Invert_Ours(benchmark::State& state) {
    Transforms& t = transforms();
    Mat4 out;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(invertMat4(t.mat(i), out));
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat4Invert_Ours);

void BM_Mat4Invert_GlmAffine(benchmark::State& state) {
    Transforms& t = transforms();
    int i = 0;
    for (auto _ : state) {
        glm::mat4 out = glm::affineInverse(t.glms[size_t(i % kSetSize)]);
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat4Invert_GlmAffine);

void BM_Mat44Invert_Ours(benchmark::State& state) {
    Transforms& t = transforms();
    // Filled before the timed loop from GLM's matrices, so both 4x4 inverses work on the same
    // values; row r here is GLM's column r.
    std::vector<Mat44> full(kSetSize);
    for (int k = 0; k < kSetSize; k++)
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) full[size_t(k)][r][c] = t.glms[size_t(k)][r][c];
    Mat44 out;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(invertMat44(full[size_t(i % kSetSize)], out));
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat44Invert_Ours);

void BM_Mat44Invert_Glm(benchmark::State& state) {
    Transforms& t = transforms();
    int i = 0;
    for (auto _ : state) {
        // The general inverse, which assumes nothing about the last row, as the counterpart of
        // invertMat44.
        glm::mat4 out = glm::inverse(t.glms[size_t(i % kSetSize)]);
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_Mat44Invert_Glm);

void BM_QuatBlend_Ours(benchmark::State& state) {
    Quats& q = quats();
    Quat out;
    int i = 0;
    for (auto _ : state) {
        const float* a = &q.ours[size_t(i % kSetSize) * 4];
        const float* b = &q.ours[size_t((i + 1) % kSetSize) * 4];
        benchmark::DoNotOptimize(quatInterp(0.3f, a, b, out));
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_QuatBlend_Ours);

void BM_QuatBlend_GlmSlerp(benchmark::State& state) {
    Quats& q = quats();
    int i = 0;
    for (auto _ : state) {
        // Slerp turns at constant speed along the arc and needs trigonometry for it, so it does
        // more work than the normalised blend below.
        glm::quat out = glm::slerp(q.glms[size_t(i % kSetSize)], q.glms[size_t((i + 1) % kSetSize)], 0.3f);
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_QuatBlend_GlmSlerp);

// The same normalised linear blend as ours, written with GLM.
void BM_QuatBlend_GlmNlerp(benchmark::State& state) {
    Quats& q = quats();
    int i = 0;
    for (auto _ : state) {
        glm::quat a = q.glms[size_t(i % kSetSize)], b = q.glms[size_t((i + 1) % kSetSize)];
        // q and -q are the same rotation. Flipping one when the dot product is negative blends
        // along the shorter arc and keeps opposite inputs from cancelling to near zero before the
        // normalise.
        if (glm::dot(a, b) < 0) b = -b;
        glm::quat out = glm::normalize(a * 0.7f + b * 0.3f);
        benchmark::DoNotOptimize(out);
        i++;
    }
}
BENCHMARK(BM_QuatBlend_GlmNlerp);

// About 10^5 triangles over a height field, every triangle with corners of its own.
void buildLooseField(GenericMesh* mesh, int n) {
    *mesh = GenericMesh{};
    // The usage matches what corner passes: position, normal and one texture coordinate, with null
    // for the other pointers.
    gmeshSetUsage(mesh, GMESH_USE_POSITIONS | GMESH_USE_NORMALS | GMESH_USE_TEX1S);
    const Vec3 up = {0, 1, 0};
    auto corner = [&](int x, int z) {
        const Vec3 p = {float(x), std::sin(x * 0.1f) * std::cos(z * 0.1f) * 5, float(z)};
        const Vec2 uv = {x / float(n), z / float(n)};
        return gmeshAddVert(nullptr, mesh, p, up, uv, nullptr, nullptr, nullptr, false, 0);
    };
    for (int x = 0; x < n; x++)
        for (int z = 0; z < n; z++) {
            int a = corner(x, z), b = corner(x + 1, z), c = corner(x + 1, z + 1);
            gmeshAddTri(mesh, a, c, b, 0, false);
            // The shared diagonal's corners are added again, not reused, so a cell has six loose
            // corners. Equal x and z give exactly equal values, which leaves 225 * 225 = 50,625
            // distinct corners for the weld to find.
            a = corner(x, z), c = corner(x + 1, z + 1);
            int d = corner(x, z + 1);
            gmeshAddTri(mesh, a, d, c, 0, false);
        }
}

void BM_MeshWeld100kTriangles(benchmark::State& state) {
    const int n = 224;  // 100,352 triangles, 301,056 loose corners
    for (auto _ : state) {
        // Welding changes the mesh, so each pass needs a new loose one; building and freeing it
        // stay outside the timing.
        state.PauseTiming();
        GenericMesh mesh;
        buildLooseField(&mesh, n);
        state.ResumeTiming();
        gmeshWeld(&mesh, false);
        benchmark::DoNotOptimize(mesh.vert_count);
        state.PauseTiming();
        state.counters["verts"] = mesh.vert_count;
        gmeshFreeData(&mesh);
        state.ResumeTiming();
    }
    state.counters["tris"] = 2 * n * n;
}
// The fixed count also bounds the untimed building, which the library would not count when
// choosing its own number of iterations.
BENCHMARK(BM_MeshWeld100kTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

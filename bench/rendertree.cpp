// A view's 4,000 rigid models (a third of them alpha-blended, one to three texture groups each)
// added to the render tree and sorted, with the tree's own record sort beside std::sort running
// the very same comparisons on the same lists.
#include "anim/model.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/texbind.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// One fixed scene is made on first use and fed through the tree's shared lists: addAll() fills the
// building side and swaps it to the drawing side, and a sort then reorders the drawing lists in
// place. Two benchmarks time adding and sorting together, with the adding common to both. The
// other two time the sort alone, refilling the drawing lists from a snapshot before each pass.
// That snapshot has to be taken after the swap and before a sort, or ordered input would be
// measured.
constexpr int kModels = 4000;

// The vectors run in parallel, index i describing model i. Models point into renders, and renders
// into the inner arrays of binds and blends, so none of these may grow once the pointers are set.
struct Scene {
    std::vector<Model> models;
    std::vector<ModelRender> renders;
    std::vector<std::vector<TexBind*>> binds;
    std::vector<std::vector<uint32_t>> blends;
    std::vector<std::array<float, 12>> matrices;
    std::vector<uint8_t> alphas;
};

Scene& scene() {
    static Scene* s = [] {
        auto* out = new Scene;
        std::vector<TexBind*> pool;
        for (int i = 0; i < 64; ++i) {
            TexBind* b = texBindCreate("Veraviri_bench", "bench");
            b->blend = uint32_t(i % 9);
            // This picks 22 of the 64 binds (0, 3, up to 63), so about a third of the texture
            // groups carry the alpha flag.
            if (i % 3 == 0) b->state |= kBindNeedsAlpha;
            pool.push_back(b);
        }
        out->models.resize(kModels);
        out->renders.resize(kModels);
        out->binds.resize(kModels);
        out->blends.resize(kModels);
        out->matrices.resize(kModels);
        out->alphas.resize(kModels);
        unsigned seed = 12345;
        // The fixed seed and unsigned wraparound give the same scene on every run.
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
        for (int i = 0; i < kModels; ++i) {
            Model& m = out->models[std::size_t(i)];
            m = Model{};
            m.name = "Veraviri_piece";
            m.radius = 1 + float(next() % 8);
            const int groups = 1 + int(next() % 3);
            m.texCount = groups;
            for (int g = 0; g < groups; ++g) {
                out->binds[std::size_t(i)].push_back(pool[next() % pool.size()]);
                out->blends[std::size_t(i)].push_back(out->binds[std::size_t(i)].back()->blend);
            }
            ModelRender& r = out->renders[std::size_t(i)];
            r.binds = out->binds[std::size_t(i)].data();
            r.blends = out->blends[std::size_t(i)].data();
            r.count = groups;
            m.render = &r;
            auto& mat = out->matrices[std::size_t(i)];
            // Three identity rows, then the position: x from -100 to 99, y from 0 to 49, z from -1
            // down to -900.
            mat = {1, 0, 0, 0, 1, 0, 0, 0, 1, float(next() % 200) - 100, float(next() % 50), -1 - float(next() % 900)};
            out->alphas[std::size_t(i)] = next() % 5 == 0 ? uint8_t(next() % 255) : 255;
        }
        return out;
    }();
    return *s;
}

void addAll() {
    Scene& s = scene();
    rendertreeResetBuilding();
    for (int i = 0; i < kModels; ++i) {
        RenderTreeAddParams& p = rdrAddParams();
        p.model = &s.models[std::size_t(i)];
        p.matrix = s.matrices[std::size_t(i)].data();
        p.position = s.matrices[std::size_t(i)].data() + 9;
        p.alpha = s.alphas[std::size_t(i)];
        p.brightness = 1;
        rendertreeAddModel();
    }
    rendertreeSwapLists();
}

// The comparators return a signed int; testing for < 0 gives the strict ordering std::sort needs,
// where <= would break its contract on equal entries.
void stdSortLists() {
    RenderTreeLists* d = rendertreeDrawing();
    std::sort(d->opaque.data, d->opaque.data + d->opaque.count,
              [](const SortEntry& a, const SortEntry& b) { return rendertreeCompareOpaque(&a, &b) < 0; });
    std::sort(d->alpha.data, d->alpha.data + d->alpha.count,
              [](const SortEntry& a, const SortEntry& b) { return rendertreeCompareAlpha(&a, &b) < 0; });
}

void BM_AddsAndTreeSort(benchmark::State& state) {
    for (auto _ : state) {
        addAll();
        sortModels(true, true);
        benchmark::DoNotOptimize(rendertreeDrawing()->alpha.data);
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_AddsAndTreeSort);

void BM_AddsAndStdSort(benchmark::State& state) {
    for (auto _ : state) {
        addAll();
        stdSortLists();
        benchmark::DoNotOptimize(rendertreeDrawing()->alpha.data);
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_AddsAndStdSort);

// The sorts alone, each run on a fresh copy of one built view.
struct Built {
    std::vector<SortEntry> opaque, alpha;
};

Built& built() {
    static Built* b = [] {
        addAll();
        RenderTreeLists* d = rendertreeDrawing();
        auto* out = new Built;
        out->opaque.assign(d->opaque.data, d->opaque.data + d->opaque.count);
        out->alpha.assign(d->alpha.data, d->alpha.data + d->alpha.count);
        return out;
    }();
    return *b;
}

// Writes the entries but not the counts, so the drawing lists must still have the snapshot's
// sizes.
void restore() {
    RenderTreeLists* d = rendertreeDrawing();
    std::copy(built().opaque.begin(), built().opaque.end(), d->opaque.data);
    std::copy(built().alpha.begin(), built().alpha.end(), d->alpha.data);
}

void BM_TreeSortOnly(benchmark::State& state) {
    // Takes the snapshot before restore() can run. Left to restore(), the first call would swap
    // the lists after it had already fetched the drawing pointer.
    built();
    for (auto _ : state) {
        // A pass leaves the lists sorted, so they are refilled every time, off the clock.
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        sortModels(true, true);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(built().opaque.size() + built().alpha.size()));
}
BENCHMARK(BM_TreeSortOnly);

void BM_StdSortOnly(benchmark::State& state) {
    built();
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        stdSortLists();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(built().opaque.size() + built().alpha.size()));
}
BENCHMARK(BM_StdSortOnly);

}  // namespace

BENCHMARK_MAIN();

// The file layer against the system: folder-cache lookups in a 200,000-file tree beside a plain
// hash map, and whole-file reads through fileAlloc beside open, fstat, read and close.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "file/foldercache.h"

namespace {

constexpr int kTreeFiles = 200000;

// Spreads the files evenly, 20 to each of 10,000 Sub folders (250 by 40), with i itself in the
// name to keep every path distinct. For i = 12345 the folder is 12345 % 250 = 95 and the sub is 49
// % 40 = 9, giving Textures/Folder095/Sub09/file_012345.texture. Every path is 44 characters long,
// well within the buffer.
std::string treePath(int i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Textures/Folder%03d/Sub%02d/file_%06d.texture", i % 250, (i / 250) % 40, i);
    return buf;
}

// Holds the same files in both structures, so the two kinds of lookup answer the same queries. The
// paths keep their mixed case, while the keys of plain are lower case.
struct Tree {
    FolderCache* cache;
    std::vector<std::string> paths;   // in a shuffled order, so lookups do not walk the tree in order
    std::unordered_map<std::string, FolderNode*> plain;

    Tree() {
        FolderCacheSetUpdates(false);
        cache = FolderCacheCreate();
        FolderCacheSetMode(kPigModeSemiProduction);
        for (int i = 0; i < kTreeFiles; ++i) {
            std::string path = treePath(i);
            FolderNode* node = FolderNodeAddPath(&cache->first, &cache->last, nullptr, path.c_str(), 1, 100, 0, -1, nullptr);
            paths.push_back(path);
            // Folds path only after its mixed-case copy has gone into paths. The cast is needed
            // because tolower is undefined for a negative char.
            for (char& c : path) c = char(std::tolower(static_cast<unsigned char>(c)));
            plain.emplace(path, node);
        }
        // The fixed seed repeats the same order from run to run with the same standard library, so
        // entry 12345, which the hot benchmarks share, stays the same path.
        std::mt19937 rng(7);
        std::shuffle(paths.begin(), paths.end(), rng);
        // BM_NameTableProbeHot reads nameTable directly and depends on this query having run. It
        // also keeps the build out of the timed loops.
        FolderCacheQuery(cache, paths[0].c_str());   // builds the name table
    }
};

Tree& tree() {
    // Built on the first call and then shared. The benchmarks call it ahead of their timed loops,
    // so the set-up is not measured.
    static Tree t;
    return t;
}

void BM_FolderCacheQuery(benchmark::State& state) {
    Tree& t = tree();
    std::size_t i = 0;
    for (auto _ : state) {
        FolderNode* node = FolderCacheQuery(t.cache, t.paths[i].c_str());
        benchmark::DoNotOptimize(node);
        // The library picks the iteration count, which may exceed the number of paths, so the
        // index wraps.
        if (++i == t.paths.size()) i = 0;
    }
    state.counters["nodes"] = kTreeFiles;
}
BENCHMARK(BM_FolderCacheQuery);

// One path again and again: the cost of a lookup without the memory traffic of a large tree.
void BM_FolderCacheQueryHot(benchmark::State& state) {
    Tree& t = tree();
    const char* path = t.paths[12345].c_str();
    for (auto _ : state) benchmark::DoNotOptimize(FolderCacheQuery(t.cache, path));
}
BENCHMARK(BM_FolderCacheQueryHot);

void BM_UnorderedMapQueryHot(benchmark::State& state) {
    Tree& t = tree();
    const std::string& path = t.paths[12345];
    std::string key;
    for (auto _ : state) {
        // Assigning into a string kept outside the loop reuses its storage, so the copy and the
        // fold are timed without an allocation per lookup.
        key = path;
        for (char& c : key) c = char(nocase::fold(static_cast<unsigned char>(c)));
        benchmark::DoNotOptimize(t.plain.find(key));
    }
}
BENCHMARK(BM_UnorderedMapQueryHot);

// The name table's own probe for that path, which the query above includes.
void BM_NameTableProbeHot(benchmark::State& state) {
    Tree& t = tree();
    const char* path = t.paths[12345].c_str();
    for (auto _ : state) {
        void* node = nullptr;
        benchmark::DoNotOptimize(stashFindPointer(t.cache->nameTable, path, &node));
        benchmark::DoNotOptimize(node);
    }
}
BENCHMARK(BM_NameTableProbeHot);

// The same lookups in a standard hash map of lower-cased paths, folding each query first.
void BM_UnorderedMapQuery(benchmark::State& state) {
    Tree& t = tree();
    std::size_t i = 0;
    std::string key;
    for (auto _ : state) {
        key = t.paths[i];
        // Must give the same key as the tolower pass in the Tree constructor, or find would be
        // timing misses.
        for (char& c : key) c = char(nocase::fold(static_cast<unsigned char>(c)));
        auto it = t.plain.find(key);
        benchmark::DoNotOptimize(it);
        if (++i == t.paths.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapQuery);

// A game folder with one file of each size under "./data".
struct Files {
    std::string root;
    Files() {
        root = (std::filesystem::temp_directory_path() / "vtr_bench_filelayer").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/data/files");
        // Makes seven files, from 4096 and 16384 bytes up to 16777216, each named by its size. The
        // read benchmarks build their file names from ranges with the same ends and step, so all
        // three must change together.
        for (int size = 4096; size <= 16 << 20; size *= 4) {
            std::string bytes(std::size_t(size), 'x');
            FILE* f = std::fopen((root + "/data/files/" + std::to_string(size) + ".bin").c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // "./data" is relative to the working directory, so the move has to come before the data
        // folder is set up and before any raw read.
        std::filesystem::current_path(root);
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        FolderCacheSetUpdates(false);
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_FileAlloc(benchmark::State& state) {
    files();
    std::string path = "files/" + std::to_string(state.range(0)) + ".bin";
    for (auto _ : state) {
        int length = 0;
        void* bytes = fileAlloc(path.c_str(), &length);
        benchmark::DoNotOptimize(bytes);
        // The caller owns the buffer; without this the largest size would pile up 16 MB per
        // iteration.
        std::free(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FileAlloc)->RangeMultiplier(4)->Range(4096, 16 << 20);

void BM_RawRead(benchmark::State& state) {
    files();
    std::string path = "./data/files/" + std::to_string(state.range(0)) + ".bin";
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        fstat(fd, &st);
        char* bytes = static_cast<char*>(std::malloc(std::size_t(st.st_size) + 1));
        ssize_t done = 0;
        // read may return fewer bytes than asked, so the loop goes on from done until the whole
        // size is in. A zero or negative result ends it early, and the terminator then follows the
        // bytes that did arrive, in the extra byte allocated above.
        while (done < st.st_size) {
            ssize_t got = read(fd, bytes + done, std::size_t(st.st_size - done));
            if (got <= 0) break;
            done += got;
        }
        bytes[done] = '\0';
        close(fd);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawRead)->RangeMultiplier(4)->Range(4096, 16 << 20);

}  // namespace

BENCHMARK_MAIN();

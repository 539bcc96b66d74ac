// Pig archives beside libzip over the same 50,000 files: opening the archive, reading whole
// entries (stored and packed), and random ranges inside large packed entries.
#include "file/pig.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/pigwriter.h"
#include "archivefixture.h"

namespace {

using benchfix::entryName;
using benchfix::fileText;
using benchfix::kEntries;
using benchfix::sampleIndexes;

// These follow the small entries, at indexes kEntries to kEntries + 15.
constexpr int kLargeEntries = 16;
constexpr int kLargeSize = 1 << 20;

// The pig and zip of one kind are built from the same names and bytes. A position in names is also
// the entry's position in the list given to both writers.
struct Fixture {
    std::string folder;
    std::string pig[2], zip[2];   // [stored, packed]
    std::vector<std::string> names;
};

// Built on the first call and shared by every later one, so the benchmarks must not change it. The
// first call comes before a timing loop, which keeps the building out of the figures.
const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        out.folder = (std::filesystem::temp_directory_path() / "vtr_bench_pig").string();
        std::filesystem::create_directories(out.folder);
        std::vector<vtrtest::PigFixtureEntry> entries;
        for (int i = 0; i < kEntries + kLargeEntries; ++i) {
            bool large = i >= kEntries;
            std::string name = large ? "big/large_" + std::to_string(i) + ".txt" : entryName(i);
            out.names.push_back(name);
            entries.push_back({name, fileText(i, large ? kLargeSize : benchfix::entrySize(i)), false, -1});
        }
        for (int packed = 0; packed < 2; ++packed) {
            // The same entries serve both rounds; only the flag changes, so stored and packed
            // archives hold equal contents.
            for (auto& e : entries) e.packed = packed;
            std::string kind = packed ? "packed" : "stored";
            out.pig[packed] = out.folder + "/" + kind + ".pigg";
            std::ofstream(out.pig[packed], std::ios::binary) << vtrtest::buildPig(entries);
            out.zip[packed] = out.folder + "/" + kind + ".zip";
            std::vector<benchfix::NamedBytes> files;
            for (const auto& e : entries) files.push_back({e.name, e.data});
            benchfix::writeZip(out.zip[packed], files, packed);
        }
        return out;
    }();
    return f;
}

// The disk path form the file layer opens ("//" + absolute path).
std::string diskPath(const std::string& path) {
    // An absolute path already begins with one slash: "/tmp/a.pigg" becomes "//tmp/a.pigg".
    return "/" + path;
}

void BM_PigOpen(benchmark::State& state) {
    const Fixture& f = fixture();
    std::string path = diskPath(f.pig[state.range(0)]);
    for (auto _ : state) {
        PigFile* pig = PigFileCreate();
        PigArchiveError error{};
        // Any result other than 0 is a failed read and ends the benchmark with the archive's own
        // message.
        if (PigFileReadChecked(pig, path.c_str(), &error) != 0) state.SkipWithError(error.message);
        benchmark::DoNotOptimize(PigFileFindIndex(pig, f.names[0].c_str()));   // builds the name index
        PigFileDestroy(pig);
        // PigFileDestroy is followed by a separate free of the PigFile itself; both belong to the
        // timed round.
        std::free(pig);
    }
}
// The argument indexes pig[]: 0 is the stored archive, 1 the packed one.
BENCHMARK(BM_PigOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZipOpen(benchmark::State& state) {
    const Fixture& f = fixture();
    benchfix::zipOpenRounds(state, f.zip[state.range(0)], f.names[0]);
}
BENCHMARK(BM_ZipOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Find by name, open, read whole, close: 1,000 small entries a round.
void BM_PigReadEntries(benchmark::State& state) {
    const Fixture& f = fixture();
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    // Opened once outside the loop, so the rounds measure only the work on entries.
    PigFileReadChecked(pig, diskPath(f.pig[state.range(0)]).c_str(), &error);
    std::vector<int> sample = sampleIndexes(1000);
    // The read below asks for the entry's full size, so no sampled entry may be larger than these
    // 65,536 bytes.
    std::vector<char> buffer(1 << 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i : sample) {
            // Looked up by name in each round because the search is part of what is measured; the
            // large-entry benchmark uses the index directly.
            int index = PigFileFindIndex(pig, f.names[i].c_str());
            PigFileDescriptor d{f.names[i].c_str(), pig, index, PigFileGetFileSize(pig, index), 0};
            PigFileHandle* h = pigFileOpen(&d, "rb");
            bytes += pigFileRead(h, buffer.data(), d.size);
            pigFileClose(h);
        }
    }
    state.SetBytesProcessed(bytes);
    PigFileDestroy(pig);
    std::free(pig);
}
BENCHMARK(BM_PigReadEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZipReadEntries(benchmark::State& state) {
    const Fixture& f = fixture();
    benchfix::zipReadRounds(state, f.zip[state.range(0)], f.names);
}
BENCHMARK(BM_ZipReadEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fixed seed gives the pig and the zip side the same 50 places. Offsets stay below kLargeSize
// - 256, so a read of 256 bytes fits: the last possible offset, 1,048,319, ends at 1,048,575.
std::vector<std::pair<int, uint32_t>> largeSample() {
    std::mt19937 rng(13);
    std::vector<std::pair<int, uint32_t>> out;
    for (int i = 0; i < 50; ++i) out.push_back({kEntries + static_cast<int>(rng() % kLargeEntries), rng() % (kLargeSize - 256)});
    return out;
}

// 256 bytes at a random place of a 1 MB packed entry through a random-access handle.
void BM_PigRandomInPacked(benchmark::State& state) {
    const Fixture& f = fixture();
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    PigFileReadChecked(pig, diskPath(f.pig[1]).c_str(), &error);
    auto sample = largeSample();
    char buffer[256];
    for (auto _ : state) {
        for (auto [index, at] : sample) {
            // The sample's index serves as the archive's index without a lookup, which relies on
            // the archive keeping the order in which the fixture listed its entries.
            PigFileDescriptor d{f.names[index].c_str(), pig, index, PigFileGetFileSize(pig, index), 0};
            PigFileHandle* h = pigFileOpen(&d, "rbR");
            pigFileSeek(SEEK_SET, at, h);
            benchmark::DoNotOptimize(pigFileRead(h, buffer, sizeof buffer));
            pigFileClose(h);
        }
    }
    PigFileDestroy(pig);
    std::free(pig);
}
BENCHMARK(BM_PigRandomInPacked)->Unit(benchmark::kMillisecond);

// libzip cannot seek inside a deflated entry: it reads up to the place.
void BM_ZipRandomInPacked(benchmark::State& state) {
    const Fixture& f = fixture();
    int error = 0;
    zip_t* z = zip_open(f.zip[1].c_str(), ZIP_RDONLY, &error);
    auto sample = largeSample();
    std::vector<char> skip(16384);
    char buffer[256];
    for (auto _ : state) {
        for (auto [index, at] : sample) {
            zip_file_t* file = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
            // Reads and throws away everything before the wanted place, at most 16,384 bytes at a
            // time: an offset of 40,000 takes reads of 16,384, 16,384 and 7,232. An error or an
            // early end leaves the loop, as left would not shrink any more.
            for (uint32_t left = at; left > 0;) {
                zip_int64_t n = zip_fread(file, skip.data(), left < skip.size() ? left : skip.size());
                if (n <= 0) break;
                left -= static_cast<uint32_t>(n);
            }
            benchmark::DoNotOptimize(zip_fread(file, buffer, sizeof buffer));
            zip_fclose(file);
        }
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
}
BENCHMARK(BM_ZipRandomInPacked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

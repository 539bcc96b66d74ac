// Hog archives beside libzip and SQLite: opening an archive of 50,000 files, reading whole
// entries stored and packed, and adding files with each add on the disk before it counts,
// against blobs in an SQLite table in WAL mode with synchronous=FULL.
//
// What each side makes durable, so that the add rows compare like with like: both store the
// same name and the same 4 KB of bytes, and both count an add only once it survives a power cut.
// Both sync with fdatasync and nothing else (the file's times are not synced on either side).
// SQLite syncs its write-ahead log once a commit (the log grows: the sync also carries its new
// size), and the log and the database again at each automatic checkpoint (every 1,000 pages),
// which the timed loop includes. The hog syncs twice a run of adds: the data, the name-list
// append and the EA records, then the file records that make them visible; an add that grows
// the lists or rewrites the name list adds the journalled syncs of those changes.
#include "file/hog.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archivefixture.h"
#include "file/pig.h"

namespace {

using benchfix::kEntries;
using benchfix::sampleIndexes;

constexpr int kReadsPerRound = 1000;
constexpr size_t kAddSize = 4096;

struct Fixture {
    std::string folder;
    std::string hog[2], zip[2];   // [stored, packed]
    std::vector<std::string> names;
};

// The disk path form the file layer opens ("//" + absolute path).
std::string diskPath(const std::string& path) { return "/" + path; }

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        out.folder = (std::filesystem::temp_directory_path() / "vtr_bench_hog").string();
        std::filesystem::create_directories(out.folder);
        std::vector<benchfix::NamedBytes> files;
        for (int i = 0; i < kEntries; ++i) {
            out.names.push_back(benchfix::entryName(i));
            files.push_back({out.names.back(), benchfix::fileText(i, benchfix::entrySize(i))});
        }
        for (int packed = 0; packed < 2; ++packed) {
            std::string kind = packed ? "packed" : "stored";
            out.hog[packed] = out.folder + "/" + kind + ".hogg";
            std::vector<NewPigEntry> entries(files.size());
            for (size_t i = 0; i < files.size(); ++i) {
                NewPigEntry& e = entries[i];
                e = {};
                e.name = files[i].name.c_str();
                e.timestamp = 1000;
                e.size = static_cast<uint32_t>(files[i].data.size());
                e.data = static_cast<uint8_t*>(std::malloc(e.size));
                std::memcpy(e.data, files[i].data.data(), e.size);
                e.flags = packed ? kNewPigEntryKeepPacked : kNewPigEntryDontPack;
            }
            std::filesystem::remove(out.hog[packed]);
            if (!hogFileCreateFromEntries(entries.data(), static_cast<int>(entries.size()),
                                          diskPath(out.hog[packed]).c_str()))
                std::abort();
            // The entries' buffers (packed or not) stay with the caller.
            for (NewPigEntry& e : entries) std::free(e.data);
            out.zip[packed] = out.folder + "/" + kind + ".zip";
            benchfix::writeZip(out.zip[packed], files, packed);
        }
        return out;
    }();
    return f;
}

HogFile* openHog(const std::string& path) {
    HogFile* hog = hogFileAlloc();
    HogOpenError error{};
    if (hogFileReadChecked(hog, diskPath(path).c_str(), &error) != 0) {
        hogFileDestroy(hog);
        return nullptr;
    }
    return hog;
}

void BM_HogOpen(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        HogFile* hog = openHog(f.hog[state.range(0)]);
        if (!hog) {
            state.SkipWithError("the archive did not open");
            break;
        }
        benchmark::DoNotOptimize(hogFileFind(hog, f.names[0].c_str()));
        hogFileDestroy(hog);
    }
}
BENCHMARK(BM_HogOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZipOpen(benchmark::State& state) {
    const Fixture& f = fixture();
    benchfix::zipOpenRounds(state, f.zip[state.range(0)], f.names[0]);
}
BENCHMARK(BM_ZipOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Find by name and read the whole entry into a buffer: 1,000 entries a round.
void BM_HogReadEntries(benchmark::State& state) {
    const Fixture& f = fixture();
    HogFile* hog = openHog(f.hog[state.range(0)]);
    if (!hog) {
        state.SkipWithError("the archive did not open");
        return;
    }
    std::vector<int> sample = sampleIndexes(kReadsPerRound);
    std::vector<char> buffer(1 << 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i : sample) {
            int index = hogFileFind(hog, f.names[i].c_str());
            uint32_t size = hogFileGetLogicalSize(hog, index);
            bytes += hogFileReadEntry(hog, index, buffer.data(), 0, size);
        }
    }
    state.SetBytesProcessed(bytes);
    hogFileDestroy(hog);
}
BENCHMARK(BM_HogReadEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZipReadEntries(benchmark::State& state) {
    const Fixture& f = fixture();
    benchfix::zipReadRounds(state, f.zip[state.range(0)], f.names);
}
BENCHMARK(BM_ZipReadEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string addPath(const char* name) {
    std::string path = fixture().folder + "/" + name;
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    return path;
}

// One 4 KB file a step, written, synced and recorded by the archive thread before the add is
// counted (the wait), so every counted add survives a crash: two syncs an add.
void BM_HogAddDurable(benchmark::State& state) {
    std::string path = addPath("adds.hogg");
    bool created = false;
    HogFile* hog = hogFileReadOrCreate(diskPath(path).c_str(), &created);
    std::string bytes = benchfix::fileText(7, kAddSize);
    int n = 0;
    for (auto _ : state) {
        auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        std::string name = "adds/file_" + std::to_string(n++) + ".bin";
        if (hogFileModifyAdd(hog, name.c_str(), data, static_cast<uint32_t>(bytes.size()), 1000, nullptr, 0, 0,
                             nullptr) != 0 ||
            hogFileWaitForPendingMods(hog) != 0) {
            state.SkipWithError("the add failed");
            break;
        }
    }
    state.SetItemsProcessed(n);
    hogFileDestroy(hog);
}
BENCHMARK(BM_HogAddDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Adds queued back to back and waited for at the end of each batch of 100: the archive thread
// carries out what is queued as runs, two syncs a run, each add still wholly there or absent.
// The figure is for the 100; an add's share is a hundredth of it.
void BM_HogAddQueued(benchmark::State& state) {
    std::string path = addPath("queued.hogg");
    bool created = false;
    HogFile* hog = hogFileReadOrCreate(diskPath(path).c_str(), &created);
    std::string bytes = benchfix::fileText(8, kAddSize);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
            std::memcpy(data, bytes.data(), bytes.size());
            std::string name = "adds/file_" + std::to_string(n++) + ".bin";
            hogFileModifyAdd(hog, name.c_str(), data, static_cast<uint32_t>(bytes.size()), 1000, nullptr, 0, 0,
                             nullptr);
        }
        if (hogFileWaitForPendingMods(hog) != 0) {
            state.SkipWithError("an add failed");
            break;
        }
    }
    state.SetItemsProcessed(n);
    hogFileDestroy(hog);
}
BENCHMARK(BM_HogAddQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files as rows of one table, each insert its own transaction: in WAL mode with
// synchronous=FULL a commit returns once the log is synced (one fdatasync a commit).
void BM_SqliteAddDurable(benchmark::State& state) {
    std::string path = addPath("adds.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("sqlite3_open failed");
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE files(name TEXT PRIMARY KEY, data BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO files(name, data) VALUES(?, ?)", -1, &insert, nullptr);
    std::string bytes = benchfix::fileText(7, kAddSize);
    int n = 0;
    for (auto _ : state) {
        std::string name = "adds/file_" + std::to_string(n++) + ".bin";
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError("the insert failed");
            break;
        }
        sqlite3_reset(insert);
    }
    state.SetItemsProcessed(n);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteAddDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

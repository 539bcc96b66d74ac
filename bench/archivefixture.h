// The 50,000 small files that the archive benchmarks store, and the ZIP of them that libzip reads
// beside our archives, stored or deflated.
#pragma once

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace benchfix {

inline constexpr int kEntries = 50000;

inline std::string fileText(int i, size_t n) {
    std::mt19937 rng(static_cast<uint32_t>(i));
    std::string s;
    while (s.size() < n) s += "power " + std::to_string(rng() % 5000) + " zone " + std::to_string(i) + "\n";
    s.resize(n);
    return s;
}

inline std::string entryName(int i) {
    return "data/zone" + std::to_string(i % 97) + "/file_" + std::to_string(i) + ".txt";
}

inline size_t entrySize(int i) { return 500 + static_cast<size_t>(i % 3000); }

struct NamedBytes {
    std::string name;
    std::string data;
};

inline void writeZip(const std::string& path, const std::vector<NamedBytes>& entries, bool packed) {
    std::filesystem::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, index, packed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(z);
}

// n indexes among the first kEntries, the same on every run.
inline std::vector<int> sampleIndexes(int n) {
    std::mt19937 rng(11);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(rng() % kEntries));
    return out;
}

// The libzip side of the open and read benchmarks, the same for every archive measured.
inline void zipOpenRounds(benchmark::State& state, const std::string& zipPath, const std::string& firstName) {
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
        benchmark::DoNotOptimize(zip_name_locate(z, firstName.c_str(), 0));
        zip_discard(z);
    }
}

// Find by name, open, read whole, close: 1,000 small entries a round.
inline void zipReadRounds(benchmark::State& state, const std::string& zipPath, const std::vector<std::string>& names) {
    int error = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    std::vector<int> sample = sampleIndexes(1000);
    std::vector<char> buffer(1 << 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i : sample) {
            zip_int64_t index = zip_name_locate(z, names[i].c_str(), 0);
            zip_file_t* file = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
            bytes += zip_fread(file, buffer.data(), buffer.size());
            zip_fclose(file);
        }
    }
    state.SetBytesProcessed(bytes);
    zip_discard(z);
}

}  // namespace benchfix

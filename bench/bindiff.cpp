// Binary diffs beside librsync: diff size and time for a 1 MB text with a few small edits, built
// with the old bytes at hand and from the old block checksums alone (librsync's situation).
#include "net/bindiff.h"

#include <benchmark/benchmark.h>
#include <librsync.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Used by each row that makes a diff or signature, so the sizes compare like with like. The
// checksum row also derives its block count from it, so both of its calls need the same value.
constexpr int kBlockSize = 64;

struct Texts {
    std::string oldText, newText;
};

// Built on the first call and kept for the whole run, so each benchmark sees the same pair and the
// building stays outside the timed loops. The fixed seed repeats the same draws in every run.
const Texts& texts() {
    static const Texts t = [] {
        static const char* const words[] = {"power", "hero", "zone", "mission", "contact", "badge",
                                            "enhancement", "villain", "costume", "arena", "\n"};
        std::mt19937 rng(7);
        Texts out;
        // Stops at the first size of 1048576 or more. The longest word with its space is 12 bytes,
        // so the text ends at most 11 bytes over.
        while (out.oldText.size() < (1 << 20)) {
            out.oldText += words[rng() % 11];
            out.oldText += ' ';
        }
        out.newText = out.oldText;
        for (int e = 0; e < 20; ++e) {
            size_t at = rng() % out.newText.size();
            // Odd steps add 7 bytes and even steps remove up to 5, which moves the text behind an
            // edit off the old 64-byte grid. A small diff therefore needs old blocks to be found
            // at arbitrary offsets.
            if (e % 2) out.newText.insert(at, "edited ");
            else out.newText.erase(at, 5);
        }
        return out;
    }();
    return t;
}

const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

void BM_BinDiffWithOldData(benchmark::State& state) {
    const Texts& t = texts();
    int length = 0;
    for (auto _ : state) {
        uint8_t* diff = nullptr;
        length = bindiffCreate(bytes(t.oldText), bytes(t.newText), static_cast<int>(t.newText.size()), &diff,
                               kBlockSize, static_cast<int>(t.oldText.size()));
        benchmark::DoNotOptimize(diff);
        // The caller owns the diff and must free it in each pass, so its release is part of the
        // measured time.
        std::free(diff);
    }
    state.counters["diff_bytes"] = length;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * t.newText.size());
}
BENCHMARK(BM_BinDiffWithOldData)->Unit(benchmark::kMillisecond);

// Checksums of the old text, then the diff against them: what a peer without the new bytes
// sends and what the holder of the new bytes computes.
void BM_BinDiffFromChecksums(benchmark::State& state) {
    const Texts& t = texts();
    int length = 0;
    for (auto _ : state) {
        uint32_t* sums = bindiffBlockChecksums(kBlockSize, bytes(t.oldText), static_cast<int>(t.oldText.size()));
        uint8_t* diff = nullptr;
        // The division drops a partial last block: 1048580 old bytes give 16384 blocks, with 4
        // bytes outside the count.
        length = bindiffCreateFromChecksums(sums, bytes(t.newText), static_cast<int>(t.newText.size()), &diff,
                                            static_cast<int>(t.oldText.size()) / kBlockSize, kBlockSize);
        benchmark::DoNotOptimize(diff);
        std::free(diff);
        std::free(sums);
    }
    state.counters["diff_bytes"] = length;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * t.newText.size());
}
BENCHMARK(BM_BinDiffFromChecksums)->Unit(benchmark::kMillisecond);

void BM_BinDiffApply(benchmark::State& state) {
    const Texts& t = texts();
    uint8_t* diff = nullptr;
    // Made once before the loop, so only the rebuilding of the new text is timed.
    int length = bindiffCreate(bytes(t.oldText), bytes(t.newText), static_cast<int>(t.newText.size()), &diff,
                               kBlockSize, static_cast<int>(t.oldText.size()));
    for (auto _ : state) {
        uint8_t* out = nullptr;
        benchmark::DoNotOptimize(bindiffApply(diff, length, bytes(t.oldText), static_cast<int>(t.oldText.size()), &out));
        std::free(out);
    }
    std::free(diff);
}
BENCHMARK(BM_BinDiffApply)->Unit(benchmark::kMillisecond);

FILE* memoryFile(const std::string& s) {
    FILE* f = std::tmpfile();
    std::fwrite(s.data(), 1, s.size(), f);
    // Readers start at the current position, and C requires a repositioning between writing and
    // reading one stream.
    std::rewind(f);
    return f;
}

// Signature (blake2, the same block size) and delta through librsync's whole-file calls.
void BM_LibrsyncSignatureAndDelta(benchmark::State& state) {
    const Texts& t = texts();
    long length = 0;
    FILE* oldFile = memoryFile(t.oldText);
    FILE* newFile = memoryFile(t.newText);
    for (auto _ : state) {
        // The previous pass left both files at their end; without the rewinds, later passes would
        // diff empty input.
        std::rewind(oldFile);
        std::rewind(newFile);
        FILE* sig = std::tmpfile();
        rs_sig_file(oldFile, sig, kBlockSize, 8, RS_BLAKE2_SIG_MAGIC, nullptr);
        std::rewind(sig);
        rs_signature_t* loaded = nullptr;
        rs_loadsig_file(sig, &loaded, nullptr);
        // The delta search looks blocks up in this table, so it is built after loading and before
        // rs_delta_file.
        rs_build_hash_table(loaded);
        FILE* delta = std::tmpfile();
        rs_delta_file(loaded, newFile, delta, nullptr);
        // The delta was written from the start of an empty file, so the position is its size.
        length = std::ftell(delta);
        rs_free_sumset(loaded);
        std::fclose(delta);
        std::fclose(sig);
    }
    std::fclose(oldFile);
    std::fclose(newFile);
    state.counters["diff_bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * t.newText.size());
}
BENCHMARK(BM_LibrsyncSignatureAndDelta)->Unit(benchmark::kMillisecond);

void BM_LibrsyncPatch(benchmark::State& state) {
    const Texts& t = texts();
    FILE* oldFile = memoryFile(t.oldText);
    FILE* newFile = memoryFile(t.newText);
    FILE* sig = std::tmpfile();
    rs_sig_file(oldFile, sig, kBlockSize, 8, RS_BLAKE2_SIG_MAGIC, nullptr);
    std::rewind(sig);
    rs_signature_t* loaded = nullptr;
    rs_loadsig_file(sig, &loaded, nullptr);
    rs_build_hash_table(loaded);
    FILE* delta = std::tmpfile();
    rs_delta_file(loaded, newFile, delta, nullptr);
    for (auto _ : state) {
        // Only the delta is read in sequence and needs a rewind; librsync seeks in the old file
        // for each copy.
        std::rewind(delta);
        FILE* out = std::tmpfile();
        rs_patch_file(oldFile, delta, out, nullptr);
        std::fclose(out);
    }
    rs_free_sumset(loaded);
    for (FILE* f : {oldFile, newFile, sig, delta}) std::fclose(f);
}
BENCHMARK(BM_LibrsyncPatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

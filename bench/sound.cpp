// Sound: PCM decoded through our memory callbacks against libvorbisfile's file path on the same
// bytes, and a play request queued while the sound thread ticks against a locked deque push.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/sound/oggkit.h"
#include "file/file.h"
#include "sound/oggdecode.h"
#include "sound/sndfiles.h"
#include "sound/sound.h"

namespace {

constexpr int kChunk = 65536;
// Requests made between two untimed drains, so the backlog stays bounded while the cost of
// emptying it stays out of the figures.
constexpr int kBatch = 250;

// 441000 frames at 44100 Hz is 10 s of stereo. It is encoded once, on first use, so both decode
// benchmarks read identical bytes and neither times the encoder.
const oggkit::Bytes& tenSeconds() {
    static const oggkit::Bytes bytes = oggkit::sine(441000, 44100, 2);
    return bytes;
}

void BM_DecodeOurCallbacks(benchmark::State& state) {
    // SoundData holds a bare pointer into this copy, so the copy has to outlive every stream
    // opened in the loop.
    oggkit::Bytes bytes = tenSeconds();
    SoundData data;
    data.bytes = bytes.data();
    data.size = int32_t(bytes.size());
    std::vector<uint8_t> buffer(kChunk);
    int64_t total = 0;
    for (auto _ : state) {
        SoundStream stream;
        stream.data = &data;
        if (!oggInitDecoder(&stream)) state.SkipWithError("open failed");
        stream.buffer = buffer.data();
        stream.bufferSize = kChunk;
        // Zero or a negative result ends the loop. The total counts decoded output, so the
        // reported rate is PCM bytes and not compressed input.
        for (int got; (got = oggDecode(&stream)) > 0;) total += got;
        oggFreeDecoder(&stream);
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_DecodeOurCallbacks)->Unit(benchmark::kMillisecond);

void BM_DecodeLibraryFilePath(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / ("sndbench." + std::to_string(getpid()))).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ov_fopen reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(tenSeconds().data()), std::streamsize(tenSeconds().size()));
    std::vector<char> buffer(kChunk);
    int64_t total = 0;
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(path.c_str(), &vf) != 0) state.SkipWithError("open failed");
        int bitstream = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. ov_read returns
        // bytes, as few as it likes up to kChunk, hence the loop.
        for (long got; (got = ov_read(&vf, buffer.data(), kChunk, 0, 2, 1, &bitstream)) > 0;) total += got;
        ov_clear(&vf);
    }
    state.SetBytesProcessed(total);
    std::remove(path.c_str());
}
BENCHMARK(BM_DecodeLibraryFilePath)->Unit(benchmark::kMillisecond);

// A scratch game folder with one indexed sound and the thread running.
struct PlayFixture {
    PlayFixture() : root(std::filesystem::temp_directory_path() / ("sndbenchdir." + std::to_string(getpid()))) {
        std::filesystem::create_directories(root / "data/sound/ogg");
        const oggkit::Bytes click = oggkit::sine(1000);
        std::ofstream(root / "data/sound/ogg/Click.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(click.data()), std::streamsize(click.size()));
        // Saved before the change so the destructor can go back. The sound file is already written
        // when the two init calls run with root as working directory.
        saved = std::filesystem::current_path();
        std::filesystem::current_path(root);
        fileDataDirInit();
        sndInit();
    }
    ~PlayFixture() {
        sndFreeAll();
        // Leaves the scratch folder before it is deleted.
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root, saved;
};

void drain() {
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
        // The link is read first because destroying the request ends its life. An empty list skips
        // the loop.
        SoundPlaySpatialInfo* next = r->next;
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
}

void BM_PlaySpatialThreadTicking(benchmark::State& state) {
    PlayFixture fixture;
    const float at[3] = {10.0f, 0.0f, 5.0f};
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sndPlaySpatial(at, "Click", n, kSndDimensionPositional, 10.0f, 200.0f, 1.0f, 1.0f, 0, nullptr, 0.0f));
        if (++n % kBatch == 0) {
            state.PauseTiming();
            drain();
            state.ResumeTiming();
        }
    }
    // Frees the remainder of an unfinished batch while the fixture still exists: 1100 iterations
    // drain at 250, 500, 750 and 1000, leaving up to 100 here.
    drain();
}
BENCHMARK(BM_PlaySpatialThreadTicking);

void BM_LockedDequePush(benchmark::State& state) {
    std::mutex lock;
    std::deque<SoundPlaySpatialInfo> queue;
    SoundPlaySpatialInfo request{};
    int n = 0;
    for (auto _ : state) {
        request.id = n;
        {
            // The inner scope releases the mutex before the batch check, which locks the same
            // non-recursive mutex again to clear the queue.
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(request);
        }
        if (++n % kBatch == 0) {
            state.PauseTiming();
            std::lock_guard<std::mutex> guard(lock);
            queue.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LockedDequePush);

}  // namespace

BENCHMARK_MAIN();

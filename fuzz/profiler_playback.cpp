// Fuzzes profiler playback with arbitrary recordings (a recording is a file anyone can hand
// over): every input must end the playback with or without an error, never hang or crash.
#include "system/profiler.h"

#include "fuzzutil.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string g_folder;
std::string g_file;

void removeFolder() {
    std::remove(g_file.c_str());
    rmdir(g_folder.c_str());
}

// A name that holds ':' is opened as it stands, so the recording can live in a scratch folder.
const std::string& recordingPath() {
    if (!g_file.empty()) return g_file;
    char tmpl[] = "/tmp/vtr-fuzz-XXXXXX";
    fuzz::check(mkdtemp(tmpl) != nullptr);
    g_folder = tmpl;
    g_file = g_folder + "/fuzz:recording";
    std::atexit(removeFolder);
    // The player prints what it opens and every read error.
    fuzz::check(std::freopen("/dev/null", "w", stdout) != nullptr);
    return g_file;
}

void tick() {
    autoTimerTickBegin();
    autoTimerTickEnd();
}

}  // namespace

// The input is the recording's byte stream before scrambling, so that the fuzzer works on the
// structure rather than on the scramble.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = recordingPath();
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t start = 0; start < size; start += kProfilerBlockSize)
        profilerScrambleBlock(bytes.data() + start,
                              size - start < kProfilerBlockSize ? size - start : kProfilerBlockSize);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    fuzz::check(f != nullptr);
    if (size) std::fwrite(bytes.data(), 1, size, f);
    std::fclose(f);

    // Every frame read takes at least one byte, so this many frames reach the end.
    profilerSetPlaybackRate(int(size) + 2, false);
    profilerRequestPlayback(path.c_str());
    tick();
    fuzz::check(!profilerIsPlaying());

    profilerRequestStop();
    tick();
    tick();
    return 0;
}

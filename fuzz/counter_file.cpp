// Fuzzes the counter files of the runtime folder, which any process of the user may write:
// whatever a counter's file holds, opening, reading, peeking and adding answer consistent
// counts that wrap at 64 bits, with no undefined arithmetic.
#include "fuzzutil.h"
#include "platform/namedcounter.h"
#include "platform/namedmutex.h"
#include "platform/safename.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A runtime folder of this run's own, private as the lock folder must be.
    static const std::string file = [] {
        std::filesystem::path runtime = fuzz::tempPath("vtr_fuzz_counter_file");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        char folder[4096];
        namedMutexFolder(folder, sizeof folder);
        return std::string(folder) + "/" + safeNameFor("Fuzz\\Ver") + ".count";
    }();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    NamedCounter* counter = namedCounterOpen("Fuzz\\Ver", 5);
    fuzz::check(counter != nullptr);
    int64_t read = namedCounterRead(counter);
    fuzz::check(namedCounterPeek(counter) == read);
    int64_t up = namedCounterAdd(counter, 1);
    fuzz::check(uint64_t(up) == uint64_t(read) + 1 && namedCounterRead(counter) == up);
    int64_t down = namedCounterAdd(counter, -2);
    fuzz::check(uint64_t(down) == uint64_t(read) - 1 && namedCounterPeek(counter) == down);
    namedCounterClose(counter);
    return 0;
}

// Fuzzes the branch file ("Which Branch Is This.txt", which anyone may edit): the branch name
// found in any bytes fits its buffer, and the first line of the same bytes read as a file fits
// the room given.
#include "system/osutil.h"
#include "fuzzutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const uint8_t* g_data = nullptr;
std::size_t g_size = 0;

int readInput(const char*, char* buf, int size) {
    std::size_t n = g_size < std::size_t(size) ? g_size : std::size_t(size);
    if (n) std::memcpy(buf, g_data, n);
    return int(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (fuzz::tempPath("vtr_fuzz_branch.txt")).string();
    static const bool hooked = (osSetGameFileReadHook(readInput), true);
    (void)hooked;
    g_data = data;
    g_size = size;
    char name[kBranchNameSize];
    std::snprintf(name, sizeof name, "test");
    getBranchName(name);
    fuzz::check(std::memchr(name, '\0', sizeof name) != nullptr);

    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int room : {kBranchNameSize, 8, 1}) {
        char line[kBranchNameSize];
        if (readFirstLine(room, line, file.c_str())) fuzz::check(std::strlen(line) < std::size_t(room));
    }
    return 0;
}

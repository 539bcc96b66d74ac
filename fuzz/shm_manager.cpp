// Fuzzes the reader of the shared-memory manager block, which every other client writes: any
// bytes, read as the block mapped at a fixed address, are refused or walked without a read
// outside them, and the answer is the same wherever the bytes lie in memory.
#include "core/sharedmem.h"
#include "fuzzutil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr uintptr_t kBase = 0x10000;  // where the seeds' records point

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the end is caught, and one a byte off alignment.
    std::unique_ptr<uint8_t[]> aligned(new uint8_t[size ? size : 1]);
    std::unique_ptr<uint8_t[]> shifted(new uint8_t[size + 1]);
    if (size) {
        std::memcpy(aligned.get(), data, size);
        std::memcpy(shifted.get() + 1, data, size);
    }
    bool a = smmCheckManager(aligned.get(), size, kBase);
    bool b = smmCheckManager(shifted.get() + 1, size, kBase);
    fuzz::check(a == b);
    return 0;
}

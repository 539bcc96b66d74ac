// Fuzzes diff application with arbitrary diffs (they come from the server) over arbitrary old
// data, and checks that a diff built between two inputs rebuilds the second exactly.
#include "fuzzutil.h"
#include "net/bindiff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 20)) return 0;
    size_t split = 2 + (size - 2) * data[0] / 255;
    const uint8_t* old = data + 2;
    int oldLength = static_cast<int>(split - 2);
    const uint8_t* rest = data + split;
    int restLength = static_cast<int>(size - split);

    uint8_t* out = nullptr;
    int n = bindiffApply(rest, restLength, oldLength ? old : nullptr, oldLength, &out);
    if (n < 0 && out) std::abort();
    std::free(out);

    int blockSize = 1 + data[1] % 64;
    uint8_t* diff = nullptr;
    int diffLength = bindiffCreate(old, rest, restLength, &diff, blockSize, oldLength);
    n = bindiffApply(diff, diffLength, old, oldLength, &out);
    if (n != restLength || (n > 0 && std::memcmp(out, rest, n) != 0)) std::abort();
    std::free(out);
    std::free(diff);
    return 0;
}

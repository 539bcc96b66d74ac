// Fuzzes the data-pool item walk with arbitrary buffers and counts (pools come from archive
// files): every item it accepts lies inside the buffer, and the name index finds each item.
#include "fuzzutil.h"
#include "core/datapool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1 << 20)) return 0;
    DataPool pool;
    dataPoolInit(&pool);
    std::memcpy(&pool.count, data, 4);
    pool.byteSize = static_cast<int32_t>(size - 4);
    pool.data = static_cast<uint8_t*>(std::malloc(size - 4 + 1));
    std::memcpy(pool.data, data + 4, size - 4);
    pool.data[size - 4] = 0;
    if (dataPoolBuildIndex(&pool) == 0) {
        for (int i = 0; i < pool.count; ++i) {
            uint32_t length = 0;
            const uint8_t* item = dataPoolGetItemAndLength(&pool, i, &length);
            if (!item || item < pool.data || item + length > pool.data + pool.byteSize) std::abort();
            int found = dataPoolFindIndex(&pool, reinterpret_cast<const char*>(item));
            if (found > i) std::abort();
        }
    }
    dataPoolDestroy(&pool);
    return 0;
}

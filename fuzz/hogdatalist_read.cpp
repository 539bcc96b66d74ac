// Fuzzes the hog name list's reader and journal applier with arbitrary bytes (both come from
// archive files): an accepted list writes back its own prefix of the input, and a list changed
// by journal records survives a write and read.
#include "fuzzutil.h"
#include "file/hogdatalist.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    DataList list{};
    int length = static_cast<int>(size);
    if (dataListRead(&list, data, length) == length) {
        int written = 0;
        uint8_t* out = dataListWrite(&list, &written);
        if (written > length || std::memcmp(out, data, written) != 0) std::abort();
        std::free(out);
        for (int i = 0; i < dataListCount(&list); ++i) dataListGetString(&list, i);
    }
    DataListDiff diff{length, const_cast<uint8_t*>(data), 0};
    dataListApplyDiff(&diff, &list);
    dataListFind(&list, "a");
    int written = 0;
    uint8_t* out = dataListWrite(&list, &written);
    if (written != dataListWriteSize(&list)) std::abort();
    DataList back{};
    if (dataListRead(&back, out, written) != written || dataListNumUsed(&back) > dataListNumUsed(&list))
        std::abort();
    std::free(out);
    dataListDestroy(&back);
    dataListDestroy(&list);
    return 0;
}

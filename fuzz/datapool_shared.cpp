// Fuzzes the check a client makes of a data-pool block another client published (any client
// can write those blocks): whatever the bytes, the check stays inside the block, and a block it
// accepts holds items that lie wholly inside its buffer and are found by name.
//
// Input: one byte of switches, then the block image. Pointers in an image are addresses, which
// no input can guess, so the switches let the harness lay parts out as a publisher would:
// 1 points the record's arrays where the layout puts them, 2 fits the byte size to the image's
// size, 4 fills the item arrays from the buffer, 8 ends the buffer with its zero.
#include "core/datapool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stashtable.h"
#include "fuzzutil.h"

namespace {

constexpr std::size_t kAlign = alignof(uint8_t*);

std::size_t bufferBytes(int32_t byteSize) {
    return (static_cast<std::size_t>(byteSize) + 1 + kAlign - 1) & ~(kAlign - 1);
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Lays the record out as a publisher would, as far as the switches ask and the image allows.
void layOut(uint8_t* image, std::size_t size, unsigned switches) {
    DataPool h;
    std::memcpy(&h, image, sizeof h);
    if (h.count < 0 || h.count > int32_t(size)) return;
    std::size_t arrays = std::size_t(h.count) * (sizeof(uint8_t*) + sizeof(uint32_t));
    if (sizeof h + arrays + kAlign > size) return;
    if (switches & 2) {
        std::size_t room = size - sizeof h - arrays;
        if (room % kAlign) return;
        h.byteSize = int32_t(room - 1);
    }
    if (h.byteSize < 0 || sizeof h + bufferBytes(h.byteSize) + arrays > size) return;
    uint8_t* data = image + sizeof h;
    auto* items = reinterpret_cast<uint8_t**>(data + bufferBytes(h.byteSize));
    auto* lengths = reinterpret_cast<uint32_t*>(items + h.count);
    if (switches & 1) {
        h.data = data;
        h.items = items;
        h.lengths = lengths;
    }
    if (switches & 4) {
        int64_t at = 0;
        for (int32_t i = 0; i < h.count && at + 4 <= h.byteSize; ++i) {
            uint32_t length = le32(data + at);
            items[i] = data + at + 4;
            lengths[i] = length;
            at += 4 + int64_t(length);
        }
    }
    if (switches & 8) data[h.byteSize] = 0;
    std::memcpy(image, &h, sizeof h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    if (inputSize < 1 || inputSize > (1 << 20)) return 0;
    std::size_t size = inputSize - 1;
    std::vector<uint64_t> storage(size / 8 + 1);
    auto* image = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(image, input + 1, size);
    if (size >= sizeof(DataPool)) layOut(image, size, input[0]);
    DataPool pool;
    if (!dataPoolCheckShared(image, size, &pool)) return 0;
    fuzz::check(pool.nameIndex == nullptr);
    const uint8_t* end = pool.data + pool.byteSize;
    for (int i = 0; i < pool.count; ++i) {
        uint32_t length = 0;
        const uint8_t* item = dataPoolGetItemAndLength(&pool, i, &length);
        fuzz::check(item && item >= pool.data && item <= end && length <= std::size_t(end - item));
        // Texts end at the latest at the buffer's closing zero.
        fuzz::check(dataPoolFindIndex(&pool, reinterpret_cast<const char*>(item)) <= i);
    }
    // The pool lies in the image: only its private name index is freed.
    if (pool.nameIndex) stashTableDestroy(pool.nameIndex);
    return 0;
}

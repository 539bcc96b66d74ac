// Owned entity texts from size-class pools; longer texts go to the heap.
#include "entity/enttext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/mempool.h"

namespace {

// Each block starts with a header word naming its class, so that a free needs no size.
constexpr size_t kHeader = sizeof(std::max_align_t) < 16 ? 16 : sizeof(std::max_align_t);
// Room for the text with its terminator, without the header: 31 characters fit the first class, 32
// need 33 bytes and take the second. The order must stay ascending, as allocFor takes the first
// that fits, and must match kClassNames.
constexpr size_t kClassBytes[] = {32, 64, 128, 256, 1024};
constexpr const char* kClassNames[] = {"EntText32", "EntText64", "EntText128", "EntText256",
                                       "EntText1024"};
constexpr int kClasses = int(sizeof kClassBytes / sizeof kClassBytes[0]);
constexpr uint32_t kHeapClass = 0xffu;
constexpr int kPoolChunk = 64;

MemoryPool* g_pools[kClasses];

MemoryPool* pool(int c) {
    if (!g_pools[c]) {
        g_pools[c] = createMemoryPool(kClassNames[c], __FILE__, __LINE__);
        initMemoryPool(g_pools[c], kHeader + kClassBytes[c], kPoolChunk);
    }
    return g_pools[c];
}

// Valid only for pointers that allocFor returned, as it reads the bytes just before the text.
uint32_t& classOf(char* text) { return *reinterpret_cast<uint32_t*>(text - kHeader); }

size_t capacityOf(char* text) {
    const uint32_t c = classOf(text);
    // A heap block keeps its size 8 bytes into the header, beside the class word; a pooled block's
    // size follows from its class.
    return c == kHeapClass ? *reinterpret_cast<size_t*>(text - kHeader + sizeof(uint64_t))
                           : kClassBytes[c];
}

char* allocFor(size_t bytes) {
    for (int c = 0; c < kClasses; ++c) {
        if (bytes <= kClassBytes[c]) {
            char* block = static_cast<char*>(mpAlloc(pool(c)));
            *reinterpret_cast<uint32_t*>(block) = uint32_t(c);
            return block + kHeader;
        }
    }
    char* block = static_cast<char*>(std::malloc(kHeader + bytes));
    if (!block) std::abort();
    *reinterpret_cast<uint32_t*>(block) = kHeapClass;
    *reinterpret_cast<size_t*>(block + sizeof(uint64_t)) = bytes;
    return block + kHeader;
}

}  // namespace

char* entTextDup(const char* text) {
    if (!text) return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    char* out = allocFor(bytes);
    std::memcpy(out, text, bytes);
    return out;
}

void entTextFree(char* text) {
    if (!text) return;
    const uint32_t c = classOf(text);
    if (c == kHeapClass) std::free(text - kHeader);
    else mpFree(pool(int(c)), text - kHeader);
}

void entTextSet(char** slot, const char* text) {
    if (!text) {
        entTextFree(*slot);
        *slot = nullptr;
        return;
    }
    const size_t bytes = std::strlen(text) + 1;
    // The room counts, not the old length: a block from the 64-byte class takes up to 63
    // characters in place. memmove allows text to point inside the old copy.
    if (*slot && *slot != text && bytes <= capacityOf(*slot)) {
        std::memmove(*slot, text, bytes);
        return;
    }
    if (*slot == text) return;
    // Copied before the old block is freed, because text may point into it.
    char* copy = entTextDup(text);
    entTextFree(*slot);
    *slot = copy;
}

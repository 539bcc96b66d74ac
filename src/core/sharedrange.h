// Address ranges that a reader of data another client wrote may touch: the views of shared
// blocks mapped in this process. A pointer read from such data is used only when what it leads
// to lies wholly inside one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SharedRange {
    uintptr_t base;
    std::size_t size;
};

// The range holding [p, p + n) whole, or null.
inline const SharedRange* sharedRangeFind(const SharedRange* ranges, std::size_t count,
                                          const void* p, std::size_t n) {
    uintptr_t at = uintptr_t(p);
    for (std::size_t i = 0; i < count; ++i) {
        const SharedRange& r = ranges[i];
        if (at >= r.base && at - r.base <= r.size && n <= r.size - (at - r.base)) return &r;
    }
    return nullptr;
}

inline bool sharedRangeHolds(const SharedRange* ranges, std::size_t count, const void* p,
                             std::size_t n) {
    return p && sharedRangeFind(ranges, count, p, n);
}

// True when the text at p ends with its zero inside the range holding p, and within limit bytes
// of p (the zero included).
inline bool sharedRangeHoldsText(const SharedRange* ranges, std::size_t count, const void* p,
                                 std::size_t limit = SIZE_MAX) {
    const SharedRange* r = p ? sharedRangeFind(ranges, count, p, 1) : nullptr;
    if (!r) return false;
    std::size_t room = r->size - (uintptr_t(p) - r->base);
    return std::memchr(p, 0, room < limit ? room : limit) != nullptr;
}

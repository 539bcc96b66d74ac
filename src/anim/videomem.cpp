// Video memory estimate.
#include "anim/videomem.h"

#include <atomic>
#include <cstdlib>

namespace {

// Reads the card's memory through an installable query and snaps the megabyte count to a near
// power of two.
constexpr int kLargestPower = 1024;
std::atomic<VideoMemoryBytesQuery> g_query{nullptr};

}  // namespace

void rdrSetLocalVideoMemoryQuery(VideoMemoryBytesQuery query) { g_query.store(query, std::memory_order_release); }

int videoMemoryRoundMB(uint32_t megabytes) {
    const int mb = static_cast<int>(megabytes);
    for (int a = 1; a <= kLargestPower; a *= 2) {
        // 500 becomes 512, as 4 * 12 is below 512; 640 stays, as 4 * 128 only equals it.
        if (4 * std::abs(mb - a) < a) return a;
    }
    return mb;
}

int rdrVideoMemoryMB() {
    VideoMemoryBytesQuery query = g_query.load(std::memory_order_acquire);
    uint32_t bytes = query ? query() : 0;
    return videoMemoryRoundMB(bytes >> 20);
}

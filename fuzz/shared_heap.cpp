// Fuzzes the checks a client makes of the shared heap other clients wrote: the allocator's state
// with its chunks and bins, and the named blocks in it. A heap is built in two arenas by a
// script of allocations and frees, then bytes of it are overwritten. Whatever they become, the
// checks stay inside the arenas; a heap they accept can be allocated from and freed into
// without the allocator finding damage, and stays one they accept.
//
// Input: a count of script steps, three bytes a step (what, and a 16-bit argument), then
// patches of four bytes (a 16-bit offset into the arenas, a kind and a value).
#include "core/sharedalloc.h"
#include "core/sharedheap.h"
#include "core/sharedrange.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzzutil.h"

namespace {

constexpr std::size_t kArena = 32768;  // each of the two
constexpr std::size_t kSteps = 48;
constexpr char kBlockName[] = "Veraviri";

// Both arenas in one buffer, so that a patch offset reaches either; the second is the one
// page the state may grow by.
alignas(4096) uint8_t g_memory[2 * kArena];
bool g_pageGiven = false;

void* onePage(std::size_t size) {
    if (g_pageGiven || size > kArena) return nullptr;
    g_pageGiven = true;
    return g_memory + kArena;
}

struct Reader {
    const uint8_t* at;
    std::size_t left;
    bool take(std::size_t n, const uint8_t** out) {
        if (left < n) return false;
        *out = at;
        at += n;
        left -= n;
        return true;
    }
};

// The memory the heap has: the second arena only once it was given, as a client's pages are
// only those mapped, and a page given later never lies in them.
SharedRange g_range[1];
const SharedRange* ranges() {
    g_range[0] = {uintptr_t(g_memory), g_pageGiven ? 2 * kArena : kArena};
    return g_range;
}
constexpr std::size_t kRangeCount = 1;

bool sound(const SharedHeapState* state) {
    return sharedCheckSpace(state, ranges(), kRangeCount);
}
bool inUse(const SharedHeapState* state, const void* p, std::size_t bytes) {
    return sharedCheckInUse(state, p, bytes, ranges(), kRangeCount);
}
bool blockSound(const SharedHeapBlock* block, const SharedHeapState* state) {
    return sharedHeapCheckBlock(block, kBlockName, state, ranges(), kRangeCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // Small segments, so that the second arena can be one.
        sharedMallopt(4096, kSharedMalloptGranularity);
        sharedAllocSetSystemHook(onePage);
        return true;
    }();
    (void)ready;
    std::memset(g_memory, 0, sizeof g_memory);
    g_pageGiven = false;
    SharedHeapState* state = sharedCreateSpaceWithBase(g_memory, kArena);
    fuzz::check(state != nullptr);

    Reader in{data, size};
    const uint8_t* b = nullptr;
    std::size_t steps = in.take(1, &b) ? b[0] % (kSteps + 1) : 0;
    std::vector<void*> live;
    std::vector<SharedHeapBlock*> blocks;
    for (std::size_t i = 0; i < steps && in.take(3, &b); ++i) {
        std::size_t arg = std::size_t(b[1]) | std::size_t(b[2]) << 8;
        switch (b[0] % 5) {
            case 0:
            case 1:
                if (void* p = sharedMalloc(arg % 2048, state)) live.push_back(p);
                break;
            case 2:
                if (void* p = sharedMalloc(arg % 24000, state)) live.push_back(p);
                break;
            case 3:
                if (!live.empty()) {
                    std::size_t at = arg % live.size();
                    sharedFree(state, live[at]);
                    live.erase(live.begin() + std::ptrdiff_t(at));
                }
                break;
            default: {
                auto* block =
                    static_cast<SharedHeapBlock*>(sharedMalloc(sizeof(SharedHeapBlock), state));
                if (!block) break;
                std::memset(block, 0, sizeof *block);
                std::memcpy(block->name, kBlockName, sizeof kBlockName);
                block->size = uint32_t(arg % 4096);
                block->data = sharedMalloc(block->size, state);
                block->refCount = 1;
                blocks.push_back(block);
                break;
            }
        }
    }
    fuzz::check(sound(state));

    // What another client may have left behind.
    while (in.take(4, &b)) {
        std::size_t offset = (std::size_t(b[0]) | std::size_t(b[1]) << 8) % sizeof g_memory;
        if (b[2] & 1) {
            // A word that looks like an address in the arenas, or a size.
            offset &= ~(sizeof(void*) - 1);
            uintptr_t word = b[2] & 2 ? uintptr_t(g_memory) + std::size_t(b[3]) * 16 * (b[2] >> 2)
                                      : std::size_t(b[3]) << (b[2] >> 4);
            std::memcpy(g_memory + offset, &word, sizeof word);
        } else {
            g_memory[offset] = b[3];
        }
    }

    SharedHeapState* damaged = state;
    if (!sound(damaged)) return 0;
    for (SharedHeapBlock* block : blocks) {
        if (!blockSound(block, damaged)) continue;
        auto* bytes = static_cast<uint8_t*>(block->data);
        std::size_t room = bytes ? std::size_t(g_memory + sizeof g_memory - bytes) : 0;
        fuzz::check(!bytes || (bytes >= g_memory && block->size <= room));
    }
    // Accepted: the allocator can work in it.
    for (std::size_t request : {24, 300, 5000, 20000}) {
        void* p = sharedMalloc(request, damaged);
        if (!p) continue;
        fuzz::check(inUse(damaged, p, request));
        live.push_back(p);
    }
    for (void* p : live)
        if (inUse(damaged, p, 0)) sharedFree(damaged, p);
    for (SharedHeapBlock* block : blocks) {
        if (!blockSound(block, damaged)) continue;
        sharedFree(damaged, block->data);
        sharedFree(damaged, block);
    }
    fuzz::check(sound(damaged));
    return 0;
}

// The particle heap. A block is one allocation: its header, then chunks laid end to end. Each
// chunk is a header, the data and a trailer repeating the data size, so the chunk physically
// before any chunk is found from its header. A chunk sits on its block's used list (it has an
// owner) or on its free list.
#include "fx/partheap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Hands out variable-sized memory from a chain of large blocks and remembers, for each allocation,
// the address of the pointer that refers to it. vhAlloc goes to the first block whose largestFree
// is big enough, takes its first fitting free chunk, and adds a block when none will do. vhFree
// joins a chunk with its free neighbours, so free chunks do not lie side by side. vhCompact uses
// the remembered owner addresses to slide data and rewrite the pointers, so a raw copy of a data
// pointer goes stale across a compaction.
struct VhBlock;

// The size leaves out the header and trailer. It must not change while the chunk is on a list,
// because link and unlink add and subtract it from the list's byte total.
struct VhChunk {
    VhBlock* block;
    VhChunk* prev;
    VhChunk* next;
    void** owner;  // null while free
    uint32_t size; // data bytes
    uint32_t used;
};
struct VhTrailer {
    uint32_t size;
    uint32_t pad;  // keeps the following header on an 8-byte boundary
};

struct VhList {
    VhChunk* head;
    int count;
    std::size_t bytes;
};

// The alignment rounds this header to a multiple of 16, so the first chunk header behind it is
// aligned as well. largestFree is kept exact, which lets vhAlloc skip a block without walking its
// free list.
struct alignas(16) VhBlock {
    VhBlock* next;  // older
    std::size_t total;
    std::size_t largestFree;
    VhList used, free;
};

constexpr std::size_t kHeader = sizeof(VhChunk);
constexpr std::size_t kTrailer = sizeof(VhTrailer);
// With 8-byte pointers the header takes 40 bytes and the trailer 8, so a chunk costs 48 bytes
// beyond its data.
constexpr std::size_t kOverhead = kHeader + kTrailer;
constexpr std::size_t kBlockHeader = sizeof(VhBlock);
// 64-bit pointers in the headers: sizes round to 8 so every header stays aligned.
constexpr std::size_t kAlign = 8;

VhBlock* g_blocks = nullptr;  // newest first

char* bytes(void* p) { return static_cast<char*>(p); }
void* dataOf(VhChunk* c) { return bytes(c) + kHeader; }
VhChunk* chunkOf(void* data) { return reinterpret_cast<VhChunk*>(bytes(data) - kHeader); }
char* spaceBegin(VhBlock* b) { return bytes(b) + kBlockHeader; }
char* spaceEnd(VhBlock* b) { return bytes(b) + b->total; }
VhChunk* firstChunk(VhBlock* b) { return reinterpret_cast<VhChunk*>(spaceBegin(b)); }

void writeTrailer(VhChunk* c) {
    auto* t = reinterpret_cast<VhTrailer*>(bytes(dataOf(c)) + c->size);
    t->size = c->size;
    t->pad = 0;
}
VhChunk* nextPhys(VhChunk* c) {
    char* n = bytes(dataOf(c)) + c->size + kTrailer;
    return n < spaceEnd(c->block) ? reinterpret_cast<VhChunk*>(n) : nullptr;
}
// Steps back over the preceding trailer, whose size leads to that chunk's header. This works as
// long as writeTrailer follows each change of a chunk's size.
VhChunk* prevPhys(VhChunk* c) {
    if (bytes(c) == spaceBegin(c->block)) return nullptr;
    const auto* t = reinterpret_cast<const VhTrailer*>(bytes(c) - kTrailer);
    return reinterpret_cast<VhChunk*>(bytes(c) - kTrailer - t->size - kHeader);
}

void link(VhList* list, VhChunk* c) {
    c->prev = nullptr;
    c->next = list->head;
    if (list->head) list->head->prev = c;
    list->head = c;
    ++list->count;
    list->bytes += c->size;
}
void unlink(VhList* list, VhChunk* c) {
    if (c->prev) c->prev->next = c->next;
    else list->head = c->next;
    if (c->next) c->next->prev = c->prev;
    c->prev = c->next = nullptr;
    --list->count;
    list->bytes -= c->size;
}

void recomputeLargest(VhBlock* b) {
    std::size_t largest = 0;
    for (VhChunk* c = b->free.head; c; c = c->next)
        if (c->size > largest) largest = c->size;
    b->largestFree = largest;
}

VhBlock* newBlock(std::size_t request) {
    std::size_t total = kVhBlockSize;
    // A request that does not fit an ordinary block gets a block sized for it alone, which its one
    // chunk fills completely.
    if (request + kOverhead > kVhBlockSize - kBlockHeader) total = kBlockHeader + request + kOverhead;
    // aligned_alloc wants a multiple of the alignment, so the allocation is rounded up to 16 while
    // total keeps the exact end of the chunk space.
    void* mem = std::aligned_alloc(alignof(VhBlock), (total + 15) & ~std::size_t(15));
    if (!mem) return nullptr;
    auto* b = new (mem) VhBlock{};
    b->total = total;
    VhChunk* c = firstChunk(b);
    *c = VhChunk{b, nullptr, nullptr, nullptr, uint32_t(total - kBlockHeader - kOverhead), 0};
    writeTrailer(c);
    link(&b->free, c);
    b->largestFree = c->size;
    b->next = g_blocks;
    g_blocks = b;
    return b;
}

}  // namespace

std::size_t vhChunkOverhead() { return kOverhead; }

int vhAlloc(std::size_t size, void** owner) {
    if (!owner) return 0;
    *owner = nullptr;
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size == 0) size = kAlign;
    // Chunk sizes are 32-bit; the margin leaves room for the overhead added when chunks merge.
    if (size > UINT32_MAX - kOverhead) return 0;
    VhBlock* b = g_blocks;
    while (b && b->largestFree < size) b = b->next;
    if (!b && !(b = newBlock(size))) return 0;
    VhChunk* c = b->free.head;
    while (c && c->size < size) c = c->next;
    if (!c) return 0;
    const bool wasLargest = c->size == b->largestFree;
    unlink(&b->free, c);
    // Splits when the remainder can hold a header and trailer, even with no data bytes. A request
    // of 100 becomes 104: a free chunk of 160 leaves a free chunk of 8, while one of 144 is handed
    // over whole.
    if (c->size >= size + kOverhead) {
        const uint32_t rest = uint32_t(c->size - size - kOverhead);
        c->size = uint32_t(size);
        writeTrailer(c);
        VhChunk* split = nextPhys(c);
        *split = VhChunk{b, nullptr, nullptr, nullptr, rest, 0};
        writeTrailer(split);
        link(&b->free, split);
    }
    c->owner = owner;
    c->used = 1;
    link(&b->used, c);
    // Taking a smaller chunk leaves the largest one in place, so the free list is walked again
    // just when a chunk of the largest size was used.
    if (wasLargest) recomputeLargest(b);
    *owner = dataOf(c);
    return 1;
}

void vhFree(void** owner) {
    if (!owner || !*owner) return;
    VhChunk* c = chunkOf(*owner);
    VhBlock* b = c->block;
    unlink(&b->used, c);
    c->used = 0;
    c->owner = nullptr;
    VhChunk* into = c;
    // A free chunk before this one absorbs it and becomes the survivor, and the chunk behind is
    // then absorbed into that survivor. Each neighbour leaves the free list before its size
    // changes.
    if (VhChunk* p = prevPhys(c); p && !p->used) {
        unlink(&b->free, p);
        p->size += uint32_t(c->size + kOverhead);
        into = p;
    }
    if (VhChunk* n = nextPhys(into); n && !n->used) {
        unlink(&b->free, n);
        into->size += uint32_t(n->size + kOverhead);
    }
    writeTrailer(into);
    link(&b->free, into);
    // A merged chunk is larger than the pieces it swallowed, so comparing it with the old maximum
    // is enough.
    if (into->size > b->largestFree) b->largestFree = into->size;
    *owner = nullptr;
}

void vhCompact() {
    for (VhBlock* b = g_blocks; b; b = b->next) {
        // With at most one free chunk the free space is already in one piece, so the block stays
        // as it is, even if that chunk lies in the middle.
        if (b->free.count <= 1) continue;
        VhChunk* c = firstChunk(b);
        while (c) {
            VhChunk* n = nextPhys(c);
            if (c->used || !n || !n->used) {
                c = n;
                continue;
            }
            // The used chunk n moves down into the free chunk c; the free space goes up behind it.
            const uint32_t freeSize = c->size, usedSize = n->size;
            // The owner and both sizes are read first, since the move may overwrite n's header.
            void** owner = n->owner;
            unlink(&b->free, c);
            unlink(&b->used, n);
            // The ranges overlap when the data is longer than the gap, hence memmove. A free 64
            // before a used 200 becomes a used 200 before a free 64, in the same total space.
            std::memmove(bytes(c) + kHeader, dataOf(n), usedSize);
            *c = VhChunk{b, nullptr, nullptr, owner, usedSize, 1};
            writeTrailer(c);
            link(&b->used, c);
            *owner = dataOf(c);
            VhChunk* f = nextPhys(c);
            *f = VhChunk{b, nullptr, nullptr, nullptr, freeSize, 0};
            if (VhChunk* after = nextPhys(f); after && !after->used) {
                unlink(&b->free, after);
                f->size += uint32_t(after->size + kOverhead);
            }
            writeTrailer(f);
            link(&b->free, f);
            // Carries on from the free chunk just written, so the gap travels upward and gathers
            // further free chunks until it reaches the end of the block.
            c = f;
        }
        recomputeLargest(b);
    }
}

void vhReset() {
    while (g_blocks) {
        VhBlock* next = g_blocks->next;
        std::free(g_blocks);
        g_blocks = next;
    }
}

VhStats vhStats() {
    VhStats s{};
    for (VhBlock* b = g_blocks; b; b = b->next) {
        ++s.blocks;
        s.usedChunks += b->used.count;
        s.freeChunks += b->free.count;
        s.usedBytes += b->used.bytes;
        s.freeBytes += b->free.bytes;
        if (b->largestFree > s.largestFree) s.largestFree = b->largestFree;
    }
    return s;
}

std::size_t vhBlockSizeOf(const void* data) {
    for (VhBlock* b = g_blocks; b; b = b->next)
        if (data >= spaceBegin(b) && data < spaceEnd(b)) return b->total;
    return 0;
}

bool vhCheck() {
    for (VhBlock* b = g_blocks; b; b = b->next) {
        int used = 0, free = 0;
        std::size_t largest = 0;
        VhChunk* prev = nullptr;
        for (VhChunk* c = firstChunk(b); c; c = nextPhys(c)) {
            if (c->block != b) return false;
            // The end is tested before the trailer is read, so a damaged size does not lead the
            // read out of the block.
            if (bytes(dataOf(c)) + c->size + kTrailer > spaceEnd(b)) return false;
            const auto* t = reinterpret_cast<const VhTrailer*>(bytes(dataOf(c)) + c->size);
            if (t->size != c->size || prevPhys(c) != prev) return false;
            if (c->used) {
                if (!c->owner || *c->owner != dataOf(c)) return false;
                ++used;
            } else {
                if (prev && !prev->used) return false;  // two free neighbours were not merged
                ++free;
                if (c->size > largest) largest = c->size;
            }
            prev = c;
        }
        if (used != b->used.count || free != b->free.count || largest != b->largestFree) return false;
    }
    return true;
}

// The allocator of the shared heap: boundary tags, exact-size small bins, size-keyed tries for
// larger chunks, a designated victim (the last split remainder) and a top chunk, over segments
// that come from the shared heap's pages.
//
// A chunk is {size of the chunk before it when that one is free, size and flags} followed by
// the caller's bytes; an allocated chunk's bytes run on into the next chunk's first word, so it
// costs one word. Free chunks carry their list links in their own bytes and their size in the
// next chunk's first word, which lets a free join its free neighbours on both sides.
//
// Each segment ends in a small allocated chunk holding the segment's record, so that no chunk
// ever reaches past the segment; the state itself is an allocated chunk at the start of the
// first segment. The segment holding the top chunk is the first in the list.
#include "core/sharedalloc.h"

#include "core/sharedheap.h"
#include "core/sharedrange.h"
#include "platform/clock.h"
#include "platform/shm.h"
#include "system/strprintf.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// With 8-byte words and pointers the constants work out to kAlign 16, kMinChunkSize 32 and
// kFootSize 64. The worked numbers in the comments below assume that layout.
constexpr std::size_t kWord = sizeof(std::size_t);
constexpr std::size_t kWordBits = kWord * 8;
constexpr std::size_t kAlign = 2 * sizeof(void*);
constexpr std::size_t kAlignMask = kAlign - 1;
// An allocated chunk gives up just its head word, because its last bytes lie in the next chunk's
// prevFoot. A chunk with its own mapping has no such neighbour to borrow from and pays
// kOwnMappingOverhead.
constexpr std::size_t kChunkOverhead = kWord;
constexpr std::size_t kOwnMappingOverhead = 2 * kWord;

// The flags live in the low three bits of head, which are free because chunk sizes are multiples
// of kAlign. Reading a size without masking kFlagBits off gives a wrong address for the next
// chunk.
constexpr std::size_t kPinuse = 1;      // the chunk before is in use
constexpr std::size_t kCinuse = 2;      // this chunk is in use
constexpr std::size_t kOwnMapping = 4;  // a chunk with a system request of its own
constexpr std::size_t kFlagBits = kPinuse | kCinuse | kOwnMapping;

constexpr int kSmallBins = 32;
constexpr int kTreeBins = 32;
constexpr unsigned kSmallShift = 3;
constexpr unsigned kTreeShift = 8;
constexpr std::size_t kMinLargeSize = std::size_t(1) << kTreeShift;
constexpr std::size_t kMaxSmallSize = kMinLargeSize - 1;

constexpr uint32_t kUseOwnMappings = 1;   // state flag
constexpr uint32_t kExternalSegment = 1;  // segment flag: the caller's memory

// The view of a free chunk. Only head is valid while the chunk is allocated: fd and bk are then
// the caller's bytes, and prevFoot belongs to the chunk before unless that one is free or this
// chunk has its own mapping.
struct Chunk {
    std::size_t prevFoot;
    std::size_t head;
    Chunk* fd;
    Chunk* bk;
};

// The same start as Chunk, so one free chunk can be read through either type. The fields after bk
// are meaningful only for free chunks of at least kMinLargeSize.
struct TreeChunk {
    std::size_t prevFoot;
    std::size_t head;
    TreeChunk* fd;  // the ring of chunks of this size
    TreeChunk* bk;
    TreeChunk* child[2];
    TreeChunk* parent;  // null for a bin's root
    uint32_t index;
    uint32_t inTree;  // 0 for chunks only on the ring of a chunk in the trie
};

struct Segment {
    char* base;
    std::size_t size;
    Segment* next;
    Chunk* firstChunk;
    uint32_t flags;
};

constexpr std::size_t kMinChunkSize = (sizeof(Chunk) + kAlignMask) & ~kAlignMask;
constexpr std::size_t kMinRequest = kMinChunkSize - kChunkOverhead - 1;
// The negated minimum chunk size shifted left by two, so 2^64 - 128 here. Requests below it can be
// padded by the overhead and alignment without wrapping around.
constexpr std::size_t kMaxRequest = (~kMinChunkSize + 1) << 2;
// The largest request whose padded size still belongs to a small bin: 255 - 15 - 8 = 232 bytes,
// which pads to 240.
constexpr std::size_t kMaxSmallRequest = kMaxSmallSize - kAlignMask - kChunkOverhead;

// Adds the head word and rounds up to kAlign: 24 bytes become (24 + 8 + 15) & ~15 = 32, and 25
// bytes become 48.
constexpr std::size_t padRequest(std::size_t request) {
    return (request + kChunkOverhead + kAlignMask) & ~kAlignMask;
}
// Requests too small to reach the minimum size are raised to it, since a chunk must hold two links
// once it is freed. A request of 0 therefore still yields a real 32-byte chunk.
constexpr std::size_t requestToSize(std::size_t request) {
    return request < kMinRequest ? kMinChunkSize : padRequest(request);
}

// The chunk at a segment's end that holds its record, wholly inside the segment.
constexpr std::size_t kFootSize = (2 * kWord + sizeof(Segment) + kAlignMask) & ~kAlignMask;

static_assert(sizeof(TreeChunk) <= kMinLargeSize, "a large free chunk holds its trie links");
static_assert(kMinChunkSize == 4 * kWord, "a free chunk holds two links");

}  // namespace

// The state sits in the memory it manages and stores raw pointers, so each process using it must
// see that memory at the same addresses. Nothing here takes a lock on it; callers have to keep two
// threads or processes from changing one state at the same time.
struct SharedHeapState {
    uint32_t smallMap;
    uint32_t treeMap;
    // Zero exactly when dv is null. Requests are at least kMinChunkSize, so comparing them with
    // dvSize also rules out a missing victim.
    std::size_t dvSize;
    // The top is kept out of every bin and described only by top and topSize.
    std::size_t topSize;
    char* leastAddress;  // chunks and links below it are damage
    Chunk* dv;
    Chunk* top;
    std::size_t releaseChecks;
    std::size_t magic;
    Chunk* smallBins[kSmallBins];  // lists ending in null, newest first
    TreeChunk* treeBins[kTreeBins];
    std::size_t footprint;
    std::size_t maxFootprint;
    uint32_t flags;
    Segment* segments;  // the one holding the top chunk first
};

namespace {

constexpr std::size_t kStateSize = padRequest(sizeof(SharedHeapState));

// Settings of this process, not of the heap: defaultFlags and magic are copied into a state when
// it is created, while the granularity and the own-mapping threshold are read from here at each
// system request.
struct Params {
    std::size_t magic = 0;
    std::size_t pageSize = 0;
    std::size_t granularity = kSharedAllocGranularity;
    std::size_t trimThreshold = kSharedAllocTrimThreshold;
    std::size_t ownMappingThreshold = kSharedAllocOwnMappingThreshold;
    uint32_t defaultFlags = kUseOwnMappings;
};
Params g_params;
std::once_flag g_paramsOnce;
std::atomic<SharedAllocSystemHook> g_systemHook{nullptr};

void initParams() {
    std::call_once(g_paramsOnce, [] {
        std::size_t page = shmGranularity();
        // The page size must be a power of two, and sharedMallopt refuses granularities below it.
        if (page == 0 || (page & (page - 1)) != 0) std::abort();
        g_params.pageSize = page;
        std::size_t magic = std::size_t(clockMilliseconds()) ^ std::size_t(0x55555555);
        g_params.magic = (magic | 8) & ~std::size_t(7);
    });
}

// The one place where memory enters the allocator. An installed hook replaces the shared heap's
// pages for segments and own mappings alike, and null means failure.
void* systemAlloc(std::size_t size) {
    SharedAllocSystemHook hook = g_systemHook.load(std::memory_order_acquire);
    return hook ? hook(size) : sharedHeapAllocPage(size);
}

[[noreturn]] void damaged() {
    std::abort();
}

inline Chunk* memToChunk(const void* mem) {
    return (Chunk*)((char*)mem - 2 * kWord);
}
inline void* chunkToMem(const void* chunk) {
    return (char*)chunk + 2 * kWord;
}
inline std::size_t chunkSize(const void* c) {
    return ((const Chunk*)c)->head & ~kFlagBits;
}
inline Chunk* plusOffset(const void* c, std::size_t n) {
    return (Chunk*)((char*)c + n);
}
inline Chunk* minusOffset(const void* c, std::size_t n) {
    return (Chunk*)((char*)c - n);
}
inline bool cinuse(const Chunk* c) {
    return c->head & kCinuse;
}
inline bool pinuse(const Chunk* c) {
    return c->head & kPinuse;
}
inline bool ownMapped(const Chunk* c) {
    return c->head & kOwnMapping;
}
inline bool isInUse(const Chunk* c) {
    return cinuse(c) || ownMapped(c);
}
inline std::size_t overheadFor(const Chunk* c) {
    return ownMapped(c) ? kOwnMappingOverhead : kChunkOverhead;
}

// Only a lower bound. leastAddress must therefore drop whenever new memory lies below it, or valid
// chunks there would be reported as damage.
inline bool okAddress(const SharedHeapState* m, const void* p) {
    return (const char*)p >= m->leastAddress;
}

// Keeps the chunk's own kPinuse bit and sets the one in the following chunk. When a chunk is cut
// in two, the front part has to be set up before the rear one, because the rear then keeps the bit
// this call has just put into its head.
inline void setInuse(Chunk* p, std::size_t s) {
    p->head = (p->head & kPinuse) | s | kCinuse;
    plusOffset(p, s)->head |= kPinuse;
}
// May assert kPinuse outright because it is used on chunks that were free, and two free chunks are
// never neighbours: whatever lies before a free chunk is in use.
inline void setInuseAndPinuse(Chunk* p, std::size_t s) {
    p->head = s | kPinuse | kCinuse;
    plusOffset(p, s)->head |= kPinuse;
}
// Leaves the following chunk alone, so the caller must write that chunk's head itself or know that
// its kPinuse bit is already right.
inline void setSizeAndPinuseOfInuse(Chunk* p, std::size_t s) {
    p->head = s | kPinuse | kCinuse;
}
// Writes the size at both ends. The copy in the next chunk's prevFoot is what lets release step
// back from that chunk to this one. The next chunk's kPinuse bit is not cleared here.
inline void setSizeAndPinuseOfFree(Chunk* p, std::size_t s) {
    p->head = s | kPinuse;
    plusOffset(p, s)->prevFoot = s;
}
inline void setFreeWithPinuse(Chunk* p, std::size_t s, Chunk* next) {
    next->head &= ~kPinuse;
    setSizeAndPinuseOfFree(p, s);
}

inline uint32_t bitFor(unsigned i) {
    return uint32_t(1) << i;
}
// A mask of all bits above the lowest set bit of x: for 0b100 it is bit 3 and up. For bit 31 the
// shift leaves 0 and the result is 0, so a search above the last bin finds nothing.
inline uint32_t leftBits(uint32_t x) {
    return (x << 1) | (~(x << 1) + 1);
}
inline unsigned lowestIndex(uint32_t x) {
    return unsigned(__builtin_ctz(x));
}

// True for sizes below 32 * 8 = 256, which is also where the tree bins begin.
inline bool isSmall(std::size_t s) {
    return (s >> kSmallShift) < std::size_t(kSmallBins);
}
inline unsigned smallIndex(std::size_t s) {
    return unsigned(s >> kSmallShift);
}
inline std::size_t smallIndexSize(unsigned i) {
    return std::size_t(i) << kSmallShift;
}

// Two bins for each power of two, chosen by the bit below the highest one: 256 to 383 is bin 0,
// 384 to 511 bin 1, 512 to 767 bin 2, 768 to 1023 bin 3. Sizes of 2^24 and up all share the last
// bin.
unsigned treeIndex(std::size_t s) {
    std::size_t x = s >> kTreeShift;
    if (x == 0) return 0;
    if (x > 0xFFFF) return kTreeBins - 1;
    unsigned k = 31 - unsigned(__builtin_clz(unsigned(x)));
    return (k << 1) + unsigned((s >> (k + (kTreeShift - 1))) & 1);
}
// The shift that brings the first size bit not already fixed by the bin to the top of the word.
// For bin 0 it is 63 - 6 = 57, which moves bit 6 to bit 63. The last bin has no fixed bits and
// starts from the highest one.
inline unsigned leftShiftForTreeIndex(unsigned i) {
    return i == kTreeBins - 1 ? 0 : unsigned(kWordBits - 1) - ((i >> 1) + kTreeShift - 2);
}
inline TreeChunk* leftmostChild(const TreeChunk* t) {
    return t->child[0] ? t->child[0] : t->child[1];
}

// Returns 0 when rounding up would overflow; callers catch that with their size <= nb test. The
// mask works only because the granularity is a power of two.
std::size_t granularityAlign(std::size_t s) {
    std::size_t g = g_params.granularity;
    if (s > SIZE_MAX - (g - 1)) return 0;
    return (s + g - 1) & ~(g - 1);
}

// ---- Bins ----

void insertSmall(SharedHeapState* m, Chunk* p, std::size_t s) {
    // Pushes at the head of the list, so the chunk freed last is handed out first. A null bk marks
    // the head, which is how unlinkSmall knows to update the bin.
    unsigned i = smallIndex(s);
    Chunk* head = m->smallBins[i];
    if (head && !okAddress(m, head)) damaged();
    p->fd = head;
    p->bk = nullptr;
    if (head) head->bk = p;
    m->smallBins[i] = p;
    m->smallMap |= bitFor(i);
}

void unlinkSmall(SharedHeapState* m, Chunk* p, std::size_t s) {
    unsigned i = smallIndex(s);
    Chunk* f = p->fd;
    Chunk* b = p->bk;
    if (b) {
        // Both neighbours must point back at p before anything is written. A link overwritten by a
        // stray write stops the process here instead of being followed into the list.
        if (!okAddress(m, b) || b->fd != p) damaged();
        b->fd = f;
    } else {
        if (m->smallBins[i] != p) damaged();
        m->smallBins[i] = f;
    }
    if (f) {
        if (!okAddress(m, f) || f->bk != p) damaged();
        f->bk = b;
    }
    // The map bit must go with the last chunk: allocate picks bins by the map alone and would
    // otherwise unlink a null chunk.
    if (!m->smallBins[i]) m->smallMap &= ~bitFor(i);
}

// Walks down by the size bits from high to low, one bit per level. A node's own size need not be
// ordered against its children's; only the path to it is fixed by its bits. The first empty child
// slot takes the chunk, and a chunk of a size already present joins that node's ring instead.
void insertLarge(SharedHeapState* m, TreeChunk* x, std::size_t s) {
    unsigned i = treeIndex(s);
    TreeChunk** h = &m->treeBins[i];
    x->index = i;
    x->child[0] = x->child[1] = nullptr;
    if (!(m->treeMap & bitFor(i))) {
        m->treeMap |= bitFor(i);
        *h = x;
        x->parent = nullptr;
        x->inTree = 1;
        x->fd = x->bk = x;
        return;
    }
    TreeChunk* t = *h;
    std::size_t k = s << leftShiftForTreeIndex(i);
    for (;;) {
        if (!okAddress(m, t)) damaged();
        if (chunkSize(t) != s) {
            TreeChunk** c = &t->child[(k >> (kWordBits - 1)) & 1];
            k <<= 1;
            if (*c) {
                t = *c;
                continue;
            }
            *c = x;
            x->parent = t;
            x->inTree = 1;
            x->fd = x->bk = x;
            return;
        }
        // Joins the ring right after t. Chunks on the ring have no parent or children, so taking
        // one of them later leaves the trie untouched.
        TreeChunk* f = t->fd;
        if (!okAddress(m, f)) damaged();
        t->fd = f->bk = x;
        x->fd = f;
        x->bk = t;
        x->parent = nullptr;
        x->inTree = 0;
        return;
    }
}

// Removes x in two steps: find a replacement r, then put r in x's place. A ring neighbour is
// preferred because it has the same size. Without one, any leaf below x will do, since every node
// of the subtree shares the bits that lead to x's place.
void unlinkLarge(SharedHeapState* m, TreeChunk* x) {
    TreeChunk* xp = x->parent;
    TreeChunk* r = nullptr;
    if (x->bk != x) {
        TreeChunk* f = x->fd;
        r = x->bk;
        if (!okAddress(m, f) || !okAddress(m, r) || f->bk != x || r->fd != x) damaged();
        f->bk = r;
        r->fd = f;
    } else {
        TreeChunk** rp = &x->child[1];
        if ((r = *rp) != nullptr || (r = *(rp = &x->child[0])) != nullptr) {
            TreeChunk** cp;
            while (*(cp = &r->child[1]) != nullptr || *(cp = &r->child[0]) != nullptr)
                r = *(rp = cp);
            // The leaf is cut from its old parent before it inherits x's children. If it was a
            // direct child of x, that slot is now null and r cannot become its own child.
            if (!okAddress(m, r)) damaged();
            *rp = nullptr;
        }
    }
    // A chunk that was only on a ring is done once the ring is closed around it.
    if (!x->inTree) return;
    TreeChunk** h = &m->treeBins[x->index];
    if (x == *h) {
        // x was the bin's root. With no replacement the bin is empty and its map bit is cleared
        // along with it.
        if ((*h = r) == nullptr) m->treeMap &= ~bitFor(x->index);
    } else {
        if (!xp || !okAddress(m, xp)) damaged();
        if (xp->child[0] == x)
            xp->child[0] = r;
        else
            xp->child[1] = r;
    }
    if (!r) return;
    if (!okAddress(m, r)) damaged();
    r->parent = xp;
    r->inTree = 1;
    r->index = x->index;
    // A leaf chosen from below may leave one or both child slots empty; whatever children x still
    // has are hung under r and pointed back at it.
    for (int side = 0; side < 2; ++side) {
        if (TreeChunk* c = x->child[side]) {
            if (!okAddress(m, c)) damaged();
            r->child[side] = c;
            c->parent = r;
        }
    }
}

void insertChunk(SharedHeapState* m, Chunk* p, std::size_t s) {
    if (isSmall(s))
        insertSmall(m, p, s);
    else
        insertLarge(m, reinterpret_cast<TreeChunk*>(p), s);
}

void unlinkChunk(SharedHeapState* m, Chunk* p, std::size_t s) {
    if (isSmall(s))
        unlinkSmall(m, p, s);
    else
        unlinkLarge(m, reinterpret_cast<TreeChunk*>(p));
}

// Makes a remainder the designated victim, binning the one before.
void replaceDv(SharedHeapState* m, Chunk* p, std::size_t s) {
    // The old victim is binned whole, which is valid because it is already marked free at both
    // ends. p must have been set up as a free chunk by the caller.
    if (m->dvSize) insertChunk(m, m->dv, m->dvSize);
    m->dvSize = s;
    m->dv = p;
}

// ---- Segments ----

Chunk* footOf(const Segment* seg) {
    // The segment record is the payload of its foot chunk, so the foot lies two words before it.
    return memToChunk(seg);
}

void writeFoot(Chunk* foot, const Segment& record) {
    foot->head = kFootSize | kPinuse | kCinuse;
    *static_cast<Segment*>(chunkToMem(foot)) = record;
}

// The top gets no size copy in the chunk after it, and the foot behind it keeps kPinuse set
// although the top is free. addSegment corrects both when the top turns into an ordinary chunk.
void initTop(SharedHeapState* m, Chunk* p, std::size_t size) {
    m->top = p;
    m->topSize = size;
    p->head = size | kPinuse;
}

// New memory right after the segment holding the top chunk: the top grows over the old foot.
void extendTop(SharedHeapState* m, std::size_t size) {
    // The record is copied out first because it moves to a new foot at the new end. The old foot's
    // bytes become part of the top, which is why the top grows by exactly size: it ended at the
    // old foot and now ends at the new one.
    Segment record = *m->segments;
    record.size += size;
    Chunk* foot = reinterpret_cast<Chunk*>(record.base + record.size - kFootSize);
    writeFoot(foot, record);
    m->segments = static_cast<Segment*>(chunkToMem(foot));
    initTop(m, m->top, m->topSize + size);
}

// New memory elsewhere: the old top becomes an ordinary free chunk and the top moves.
void addSegment(SharedHeapState* m, char* base, std::size_t size) {
    // The old foot has to be found while segments still names the old segment; setFreeWithPinuse
    // needs it to clear its kPinuse bit and store the size of the chunk before it.
    Chunk* oldFoot = footOf(m->segments);
    Chunk* q = m->top;
    std::size_t t = m->topSize;
    if (t >= kMinChunkSize) {
        setFreeWithPinuse(q, t, oldFoot);
        insertChunk(m, q, t);
    } else if (t) {
        setInuseAndPinuse(q, t);  // too small to bin: it stays out of use for good
    }
    Chunk* foot = reinterpret_cast<Chunk*>(base + size - kFootSize);
    // The new record links to the old list and becomes its head, which keeps the segment with the
    // top first.
    writeFoot(foot, Segment{base, size, m->segments, reinterpret_cast<Chunk*>(base), 0});
    m->segments = static_cast<Segment*>(chunkToMem(foot));
    initTop(m, reinterpret_cast<Chunk*>(base), size - kFootSize);
    if (base < m->leastAddress) m->leastAddress = base;
}

void noteFootprint(SharedHeapState* m, std::size_t size) {
    m->footprint += size;
    if (m->footprint > m->maxFootprint) m->maxFootprint = m->footprint;
}

// A chunk with a system request of its own. Giving it back always fails, so it stays.
void* ownMappingAlloc(SharedHeapState* m, std::size_t nb) {
    // Room for the header, up to 15 bytes of alignment and the fence at the end. A result of 0
    // from the rounding fails the next test.
    std::size_t size = granularityAlign(nb + 4 * kWord + kAlignMask);
    if (size <= nb) return nullptr;
    char* mm = static_cast<char*>(systemAlloc(size));
    if (!mm) return nullptr;
    // Moves the chunk so that the caller's address, two words in, is aligned: if mm + 16 ends in
    // 8, the offset is 8.
    std::size_t offset = (kAlign - (std::size_t(mm + 2 * kWord) & kAlignMask)) & kAlignMask;
    Chunk* p = reinterpret_cast<Chunk*>(mm + offset);
    std::size_t psize = size - offset - 2 * kWord;
    // Here prevFoot is no neighbour's size but the distance back to the start of the mapping.
    // sharedMemalign keeps that meaning when it moves the chunk forward.
    p->prevFoot = offset;
    p->head = psize | kOwnMapping | kCinuse;
    plusOffset(p, psize)->head = kWord | kCinuse;  // a fence after it
    if (mm < m->leastAddress) m->leastAddress = mm;
    noteFootprint(m, size);
    return chunkToMem(p);
}

// Takes nb bytes from the front of the top. Callers ensure nb < topSize, so a top with a valid
// head remains after the cut.
void* splitTop(SharedHeapState* m, std::size_t nb) {
    std::size_t rsize = m->topSize -= nb;
    Chunk* p = m->top;
    Chunk* r = m->top = plusOffset(p, nb);
    r->head = rsize | kPinuse;
    setSizeAndPinuseOfInuse(p, nb);
    return chunkToMem(p);
}

void* systemAllocFor(SharedHeapState* m, std::size_t nb) {
    // Large requests first try a mapping of their own. If that fails, the request still goes on to
    // grow the segments.
    if ((m->flags & kUseOwnMappings) && nb >= g_params.ownMappingThreshold && m->topSize != 0) {
        if (void* mem = ownMappingAlloc(m, nb)) return mem;
    }
    if (nb > SIZE_MAX - kFootSize - 1) return nullptr;
    // The extra byte makes the new top larger than nb rather than equal to it, as the strict
    // comparison below requires. With a granularity of 65536, a chunk of 65472 plus 64 for the
    // foot would fit exactly; the added 1 pushes it to 131072.
    std::size_t size = granularityAlign(nb + kFootSize + 1);
    if (size <= nb) return nullptr;
    char* base = static_cast<char*>(systemAlloc(size));
    if (!base) return nullptr;
    noteFootprint(m, size);
    Segment* holder = m->segments;
    // Only the segment holding the top is tested for adjacency, and a segment in the caller's
    // memory is never extended, even if the new pages follow it directly.
    if (!(holder->flags & kExternalSegment) && base == holder->base + holder->size)
        extendTop(m, size);
    else
        addSegment(m, base, size);
    return nb < m->topSize ? splitTop(m, nb) : nullptr;
}

void releaseUnusedSegments(SharedHeapState* m) {
    // Pages are never given back, so a segment found empty stays; only the count is kept.
    std::size_t segments = 0;
    // Restarts the countdown that release decrements for each chunk it puts in a tree bin, at no
    // less than the configured rate, so a long segment list is walked less often.
    for (Segment* s = m->segments; s; s = s->next)
        ++segments;
    m->releaseChecks = segments > std::size_t(kSharedAllocReleaseCheckRate)
                           ? segments
                           : kSharedAllocReleaseCheckRate;
}

// ---- Allocation ----

void* takeFromSmallest(SharedHeapState* m, TreeChunk* v, std::size_t rsize, std::size_t nb,
                       bool toDv) {
    // Hands out v, cutting off the end when the rest can stand as a chunk. A smaller rest stays
    // with the caller: 16 spare bytes would have no room for links. toDv decides whether the rest
    // becomes the designated victim or is binned.
    Chunk* r = plusOffset(v, nb);
    unlinkLarge(m, v);
    Chunk* p = reinterpret_cast<Chunk*>(v);
    if (rsize < kMinChunkSize) {
        setInuseAndPinuse(p, rsize + nb);
    } else {
        setSizeAndPinuseOfInuse(p, nb);
        setSizeAndPinuseOfFree(r, rsize);
        if (toDv)
            replaceDv(m, r, rsize);
        else
            insertChunk(m, r, rsize);
    }
    return chunkToMem(p);
}

// The smallest tree chunk, for a small request.
void* treeAllocSmall(SharedHeapState* m, std::size_t nb) {
    // The lowest bin in use holds the smallest tree chunks, and within it the smallest lies on the
    // path that goes left whenever it can. A small request needs at most 240 bytes and tree chunks
    // have at least 256, so the subtraction cannot wrap.
    TreeChunk* t = m->treeBins[lowestIndex(m->treeMap)];
    TreeChunk* v = t;
    std::size_t rsize = chunkSize(t) - nb;
    while ((t = leftmostChild(t)) != nullptr) {
        std::size_t trem = chunkSize(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
    }
    if (!okAddress(m, v)) damaged();
    return takeFromSmallest(m, v, rsize, nb, true);
}

// The best-fitting tree chunk for a large request, unless the designated victim fits better.
void* treeAllocLarge(SharedHeapState* m, std::size_t nb) {
    TreeChunk* v = nullptr;
    // This is 2^64 - nb. A chunk smaller than nb wraps to a remainder at least that large, so the
    // plain comparison also rejects chunks that do not fit: for nb 512, a chunk of 480 gives 2^64
    // - 32.
    std::size_t rsize = ~nb + 1;  // everything is better than nothing
    unsigned idx = treeIndex(nb);
    TreeChunk* t = m->treeBins[idx];
    if (t) {
        std::size_t sizeBits = nb << leftShiftForTreeIndex(idx);
        TreeChunk* rst = nullptr;  // the deepest untaken right subtree
        for (;;) {
            std::size_t trem = chunkSize(t) - nb;
            if (trem < rsize) {
                v = t;
                // An exact fit cannot be beaten. The loop below then compares v's subtree again
                // and changes nothing.
                if ((rsize = trem) == 0) break;
            }
            TreeChunk* rt = t->child[1];
            t = t->child[(sizeBits >> (kWordBits - 1)) & 1];
            // Sizes in an untaken right subtree are all larger than nb, and the deeper the branch,
            // the longer the prefix they share with nb. The last one noted therefore holds the
            // smallest of them, so only that one needs searching.
            if (rt && rt != t) rst = rt;
            if (!t) {
                t = rst;
                break;
            }
            sizeBits <<= 1;
        }
    }
    // Nothing in the request's own bin fits. Chunks in every higher bin are large enough, so the
    // lowest of those bins that is in use must hold the best fit.
    if (!t && !v) {
        uint32_t bits = leftBits(bitFor(idx)) & m->treeMap;
        if (bits) t = m->treeBins[lowestIndex(bits)];
    }
    while (t) {
        std::size_t trem = chunkSize(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
        t = leftmostChild(t);
    }
    // When the victim is too small, dvSize - nb wraps to a huge value and the tree chunk wins.
    // When it fits at least as well, null sends allocate on to use the victim.
    if (!v || rsize >= m->dvSize - nb) return nullptr;
    if (!okAddress(m, v)) damaged();
    return takeFromSmallest(m, v, rsize, nb, false);
}

// Small requests try a near-exact bin, the victim if it is big enough, the next bin in use, the
// smallest tree chunk, then the top. Large ones try the best tree chunk, the victim, then the top.
// New memory is requested only when all of these fail.
void* allocate(SharedHeapState* m, std::size_t bytes) {
    std::size_t nb;
    if (bytes <= kMaxSmallRequest) {
        nb = requestToSize(bytes);
        unsigned idx = smallIndex(nb);
        uint32_t smallBits = m->smallMap >> idx;
        if (smallBits & 3) {  // an exact fit, or one of the next size
            // Moves on one bin when the exact one is empty. That bin's chunks are 8 bytes larger,
            // too little to split, so the chunk is handed out whole. With 16-byte alignment only
            // even bins fill, and the exact one is the one found.
            idx += ~smallBits & 1;
            Chunk* p = m->smallBins[idx];
            unlinkSmall(m, p, smallIndexSize(idx));
            setInuseAndPinuse(p, smallIndexSize(idx));
            return chunkToMem(p);
        }
        if (nb > m->dvSize) {
            if (smallBits) {  // the next bin that is not empty
                // Shifting back gives the map with the lower bins removed. For nb 48, idx is 6; if
                // the next bin in use is 10, its 80-byte chunk splits into 48 and a 32-byte rest,
                // while a 64-byte chunk from bin 8 would be given whole.
                uint32_t bits = (smallBits << idx) & leftBits(bitFor(idx));
                unsigned i = lowestIndex(bits);
                Chunk* p = m->smallBins[i];
                std::size_t psize = smallIndexSize(i);
                unlinkSmall(m, p, psize);
                std::size_t rsize = psize - nb;
                if (rsize < kMinChunkSize) {
                    setInuseAndPinuse(p, psize);
                } else {
                    setSizeAndPinuseOfInuse(p, nb);
                    Chunk* r = plusOffset(p, nb);
                    setSizeAndPinuseOfFree(r, rsize);
                    replaceDv(m, r, rsize);
                }
                return chunkToMem(p);
            }
            if (m->treeMap) return treeAllocSmall(m, nb);
        }
    } else if (bytes >= kMaxRequest) {
        nb = SIZE_MAX;  // no chunk is that large: ends in a failed system request
    } else {
        nb = padRequest(bytes);
        if (m->treeMap) {
            if (void* mem = treeAllocLarge(m, nb)) return mem;
        }
    }

    if (nb <= m->dvSize) {
        std::size_t rsize = m->dvSize - nb;
        Chunk* p = m->dv;
        if (rsize >= kMinChunkSize) {
            Chunk* r = m->dv = plusOffset(p, nb);
            m->dvSize = rsize;
            setSizeAndPinuseOfFree(r, rsize);
            setSizeAndPinuseOfInuse(p, nb);
        } else {
            // A rest below the minimum goes with the chunk, and the victim is then gone. The size
            // is saved first because the field is reset before it is used.
            std::size_t whole = m->dvSize;
            m->dvSize = 0;
            m->dv = nullptr;
            setInuseAndPinuse(p, whole);
        }
        return chunkToMem(p);
    }
    if (nb < m->topSize) return splitTop(m, nb);
    // The marker for oversized requests stops here, ahead of the arithmetic in systemAllocFor.
    if (nb == SIZE_MAX) return nullptr;
    return systemAllocFor(m, nb);
}

// Joins the chunk with a free chunk before it, then with a free chunk, the victim or the top after
// it, and bins the result unless it became part of the victim or the top. Freeing 48 bytes between
// free chunks of 64 and 96 leaves one chunk of 208 in small bin 26.
void release(SharedHeapState* m, void* mem) {
    Chunk* p = memToChunk(mem);
    if (!okAddress(m, p) || !isInUse(p)) damaged();
    if (ownMapped(p)) return;  // its system request cannot be given back
    std::size_t psize = chunkSize(p);
    Chunk* next = plusOffset(p, psize);
    if (!pinuse(p)) {
        std::size_t prevSize = p->prevFoot;
        Chunk* prev = minusOffset(p, prevSize);
        psize += prevSize;
        p = prev;
        if (!okAddress(m, prev)) damaged();
        if (p != m->dv) {
            unlinkChunk(m, p, prevSize);
        } else if ((next->head & (kPinuse | kCinuse)) == (kPinuse | kCinuse)) {
            m->dvSize = psize;
            setFreeWithPinuse(p, psize, next);
            return;
        }
    }
    // The next chunk must still record this one as in use. A chunk freed a second time usually
    // fails here or at the test above, because its neighbour's bit was already cleared.
    if (!(p < next) || !pinuse(next)) damaged();
    if (!cinuse(next)) {
        if (next == m->top) {
            std::size_t tsize = m->topSize += psize;
            m->top = p;
            p->head = tsize | kPinuse;
            // The victim was joined from behind and has now disappeared into the top. Leaving dv
            // set would hand out the same bytes twice.
            if (p == m->dv) {
                m->dv = nullptr;
                m->dvSize = 0;
            }
            return;  // trimming gives nothing back: pages stay
        }
        if (next == m->dv) {
            std::size_t dsize = m->dvSize += psize;
            m->dv = p;
            setSizeAndPinuseOfFree(p, dsize);
            return;
        }
        std::size_t nsize = chunkSize(next);
        psize += nsize;
        // The neighbour leaves its bin under its old size, before the joined size is written,
        // since that size selects the bin. The chunk beyond it already has kPinuse clear, so
        // nothing has to be cleared this time.
        unlinkChunk(m, next, nsize);
        setSizeAndPinuseOfFree(p, psize);
        if (p == m->dv) {
            m->dvSize = psize;
            return;
        }
    } else {
        setFreeWithPinuse(p, psize, next);
    }
    if (isSmall(psize)) {
        insertSmall(m, p, psize);
    } else {
        insertLarge(m, reinterpret_cast<TreeChunk*>(p), psize);
        if (--m->releaseChecks == 0) releaseUnusedSegments(m);
    }
}

SharedHeapState* initState(char* base, std::size_t size, uint32_t segmentFlags) {
    // Rounds the start up and the foot down to kAlign, so a caller's memory may begin and end at
    // any address. leastAddress and the segment record keep the unrounded base.
    char* start = base + ((kAlign - (std::size_t(base) & kAlignMask)) & kAlignMask);
    char* end = base + size;
    Chunk* foot = reinterpret_cast<Chunk*>(std::size_t(end - kFootSize) & ~kAlignMask);
    Chunk* stateChunk = reinterpret_cast<Chunk*>(start);
    // The state's own chunk claims that the chunk before it is in use, so nothing ever steps back
    // past the start of the segment.
    stateChunk->head = kStateSize | kPinuse | kCinuse;
    auto* m = static_cast<SharedHeapState*>(chunkToMem(stateChunk));
    std::memset(m, 0, sizeof *m);
    m->leastAddress = base;
    // Copied from this process's settings, so initParams must have run before this function.
    m->magic = g_params.magic;
    m->flags = g_params.defaultFlags;
    m->releaseChecks = kSharedAllocReleaseCheckRate;
    m->footprint = m->maxFootprint = size;
    writeFoot(foot, Segment{base, size, nullptr, stateChunk, segmentFlags});
    m->segments = static_cast<Segment*>(chunkToMem(foot));
    Chunk* top = plusOffset(stateChunk, kStateSize);
    initTop(m, top, std::size_t((char*)foot - (char*)top));
    return m;
}

// Lays out n chunks in one allocation: all of elementSize, or of sizes[i].
void** independentAlloc(SharedHeapState* m, std::size_t n, const std::size_t* sizes,
                        std::size_t elementSize, bool clear, void** chunks) {
    if (!m) return nullptr;
    std::size_t arraySize = 0;
    void** out = chunks;
    if (!chunks) {
        // With no elements and no array from the caller, the result is still a distinct
        // minimum-size allocation that the caller can free.
        if (n == 0) return static_cast<void**>(allocate(m, 0));
        if (n > (SIZE_MAX / 2) / sizeof(void*)) return nullptr;
        // The pointer array gets a chunk of its own behind the elements. Three 24-byte elements
        // need 3 * 32 = 96 bytes plus 32 for the array, 128 in all, with the array chunk at offset
        // 96.
        arraySize = requestToSize(n * sizeof(void*));
    } else if (n == 0) {
        return chunks;
    }
    std::size_t each = 0, contents = 0;
    if (sizes) {
        for (std::size_t i = 0; i < n; ++i) {
            if (sizes[i] >= kMaxRequest) return nullptr;
            std::size_t s = requestToSize(sizes[i]);
            if (contents > SIZE_MAX / 2 - s) return nullptr;
            contents += s;
        }
    } else {
        if (elementSize >= kMaxRequest) return nullptr;
        each = requestToSize(elementSize);
        if (each && n > (SIZE_MAX / 2) / each) return nullptr;
        contents = n * each;
    }
    std::size_t size = contents + arraySize;
    if (size >= kMaxRequest) return nullptr;
    // One piece inside the segments, whatever its size, so that it can be split.
    uint32_t savedFlags = m->flags;
    m->flags &= ~kUseOwnMappings;
    // The size already includes the head words, so one overhead is taken off for allocate to add
    // again: 128 - 8 = 120 pads back to 128.
    void* mem = allocate(m, size - kChunkOverhead);
    m->flags = savedFlags;
    if (!mem) return nullptr;
    Chunk* p = memToChunk(mem);
    std::size_t remainder = chunkSize(p);
    // Must come before the heads of the inner chunks are written, because it clears straight
    // across the places where they go.
    if (clear) std::memset(mem, 0, remainder - kWord - arraySize);
    if (!out) {
        Chunk* arrayChunk = plusOffset(p, contents);
        // Any slack allocate left in the chunk goes to the array here. When the caller supplied
        // the array, the last element receives it through remainder.
        std::size_t arrayChunkSize = remainder - contents;
        out = static_cast<void**>(chunkToMem(arrayChunk));
        setSizeAndPinuseOfInuse(arrayChunk, arrayChunkSize);
        remainder = contents;
    }
    for (std::size_t i = 0;; ++i) {
        out[i] = chunkToMem(p);
        if (i == n - 1) {
            setSizeAndPinuseOfInuse(p, remainder);
            break;
        }
        std::size_t s = each ? each : requestToSize(sizes[i]);
        remainder -= s;
        // Each piece becomes a full chunk, marked in use with its predecessor in use, so the
        // elements can be freed one by one and in any order.
        setSizeAndPinuseOfInuse(p, s);
        p = plusOffset(p, s);
    }
    return out;
}

}  // namespace

// Room for the state, the foot, one minimum chunk and the bytes lost to rounding at both ends: 624
// + 64 + 32 + 32 = 752. The capacity must exceed it.
const std::size_t kSharedSpaceMinCapacity = kStateSize + kFootSize + kMinChunkSize + 2 * kAlign;

SharedHeapState* sharedCreateSpace() {
    initParams();
    std::size_t size = g_params.granularity;
    char* base = static_cast<char*>(systemAlloc(size));
    return base ? initState(base, size, 0) : nullptr;
}

SharedHeapState* sharedCreateSpaceWithBase(void* base, std::size_t capacity) {
    initParams();
    if (!base || capacity <= kSharedSpaceMinCapacity) return nullptr;
    return initState(static_cast<char*>(base), capacity, kExternalSegment);
}

// Reports 0 bytes released, since pages are never returned.
std::size_t sharedDestroySpace(SharedHeapState*) {
    return 0;
}

void* sharedMalloc(std::size_t size, SharedHeapState* state) {
    if (!state) return nullptr;
    initParams();
    return allocate(state, size);
}

void sharedFree(SharedHeapState* state, void* p) {
    if (state && p) release(state, p);
}

void* sharedCalloc(std::size_t count, std::size_t size, SharedHeapState* state) {
    // Dividing avoids the overflow that the product could hide. A count of 0 skips the division
    // and ends in a minimum-size chunk.
    if (count && size > SIZE_MAX / count) return nullptr;
    std::size_t bytes = count * size;
    void* mem = sharedMalloc(bytes, state);
    if (mem) std::memset(mem, 0, bytes);
    return mem;
}

// Stays in place when the chunk is big enough or can grow into the top, otherwise allocates,
// copies and releases. On failure it returns null and the old block stays valid. A size of 0
// shrinks to the minimum chunk and does not free.
void* sharedRealloc(SharedHeapState* m, void* mem, std::size_t bytes) {
    if (!m) return nullptr;
    if (!mem) return sharedMalloc(bytes, m);
    if (bytes >= kMaxRequest) return nullptr;
    Chunk* oldp = memToChunk(mem);
    std::size_t oldSize = chunkSize(oldp);
    if (!okAddress(m, oldp) || !isInUse(oldp)) damaged();
    std::size_t nb = requestToSize(bytes);
    if (ownMapped(oldp)) {
        // An own mapping that still fits is kept as it is, without giving up its surplus.
        if (oldSize - kOwnMappingOverhead >= bytes) return mem;
    } else {
        Chunk* next = plusOffset(oldp, oldSize);
        if (!(oldp < next) || !pinuse(next)) damaged();
        if (oldSize >= nb) {
            std::size_t rsize = oldSize - nb;
            if (rsize >= kMinChunkSize) {
                Chunk* remainder = plusOffset(oldp, nb);
                // Shrinking 112 bytes to a request of 40 keeps 48 and cuts off 64. The tail is
                // first dressed as an allocated chunk so that release can join it with whatever
                // follows; this line must precede the next one, which preserves the kPinuse bit
                // set here.
                setInuse(oldp, nb);
                setInuse(remainder, rsize);
                release(m, chunkToMem(remainder));
            }
            return mem;
        }
        // The strict comparison leaves a non-empty top behind. Other free neighbours are not used
        // for growth; those cases copy.
        if (next == m->top && oldSize + m->topSize > nb) {
            std::size_t newTopSize = oldSize + m->topSize - nb;
            Chunk* newTop = plusOffset(oldp, nb);
            setInuse(oldp, nb);
            newTop->head = newTopSize | kPinuse;
            m->top = newTop;
            m->topSize = newTopSize;
            return mem;
        }
    }
    void* fresh = allocate(m, bytes);
    if (fresh) {
        // Copies the smaller of the old usable size and the new request, so neither block is
        // overrun.
        std::size_t keep = oldSize - overheadFor(oldp);
        std::memcpy(fresh, mem, keep < bytes ? keep : bytes);
        release(m, mem);
    }
    return fresh;
}

void* sharedMemalign(SharedHeapState* m, std::size_t alignment, std::size_t bytes) {
    if (!m) return nullptr;
    initParams();
    if (alignment <= kAlign) return allocate(m, bytes);
    // At least a minimum chunk, so that skipping one more alignment step always leaves a gap large
    // enough to be freed.
    if (alignment < kMinChunkSize) alignment = kMinChunkSize;
    if (alignment & (alignment - 1)) {
        std::size_t a = kAlign << 1;
        // Rounds an alignment that is not a power of two up to the next one: 48 becomes 64.
        while (a < alignment)
            a <<= 1;
        alignment = a;
    }
    if (bytes >= kMaxRequest - alignment) return nullptr;
    std::size_t nb = requestToSize(bytes);
    // Asks for enough extra to slide forward by one alignment step plus a minimum chunk and still
    // hold nb bytes.
    char* mem = static_cast<char*>(allocate(m, nb + alignment + kMinChunkSize - kChunkOverhead));
    if (!mem) return nullptr;
    Chunk* p = memToChunk(mem);
    void* leader = nullptr;
    void* trailer = nullptr;
    if (std::size_t(mem) % alignment != 0) {
        // The first aligned spot that leaves room for a chunk before it.
        char* br =
            (char*)memToChunk((void*)((std::size_t(mem) + alignment - 1) & ~(alignment - 1)));
        // With alignment 64 and mem 16 bytes short of an aligned address, the gap would be 16
        // bytes, too small for a chunk. The position moves on by 64, giving a leading chunk of 80.
        char* pos = std::size_t(br - (char*)p) >= kMinChunkSize ? br : br + alignment;
        Chunk* newp = reinterpret_cast<Chunk*>(pos);
        std::size_t leadSize = std::size_t(pos - (char*)p);
        std::size_t newSize = chunkSize(p) - leadSize;
        if (ownMapped(p)) {
            // The front of an own mapping cannot be freed separately. The distance back to the
            // mapping's start grows by the skipped bytes, and the size shrinks by the same amount,
            // so the fence still follows the chunk.
            newp->prevFoot = p->prevFoot + leadSize;
            newp->head = newSize | kOwnMapping | kCinuse;
        } else {
            setInuse(newp, newSize);
            // Comes after the new chunk's head is written and sets that chunk's kPinuse bit,
            // whatever the caller bytes left there.
            setInuse(p, leadSize);
            leader = chunkToMem(p);
        }
        p = newp;
    }
    if (!ownMapped(p)) {
        std::size_t size = chunkSize(p);
        if (size > nb + kMinChunkSize) {
            Chunk* remainder = plusOffset(p, nb);
            setInuse(p, nb);
            setInuse(remainder, size - nb);
            trailer = chunkToMem(remainder);
        }
    }
    // Both ends go through release like any allocated chunk, so they join free neighbours. p stays
    // in use throughout.
    if (leader) release(m, leader);
    if (trailer) release(m, trailer);
    return chunkToMem(p);
}

void** sharedIndependentCalloc(SharedHeapState* state, std::size_t n, std::size_t elementSize,
                               void** chunks) {
    initParams();
    return independentAlloc(state, n, nullptr, elementSize, true, chunks);
}

void** sharedIndependentComalloc(SharedHeapState* state, std::size_t n, const std::size_t* sizes,
                                 void** chunks) {
    initParams();
    // Null sizes are accepted only when there are no elements.
    if (!sizes && n) return nullptr;
    return independentAlloc(state, n, sizes, 0, false, chunks);
}

int sharedTrim(SharedHeapState*, std::size_t) {
    return 0;
}

void sharedMallocStats(SharedHeapState* m) {
    std::size_t maxFootprint = 0, footprint = 0, used = 0;
    if (m) {
        maxFootprint = m->maxFootprint;
        footprint = m->footprint;
        std::size_t spare = m->topSize;
        // Everything that is not the top, a foot or a free chunk counts as used. That includes the
        // state's own chunk and all own mappings, which are in the footprint but in no segment.
        for (const Segment* s = m->segments; s; s = s->next) {
            spare += kFootSize;
            const Chunk* foot = footOf(s);
            for (const Chunk* q = s->firstChunk; q < foot && q != m->top;) {
                std::size_t size = chunkSize(q);
                // A zero size would keep the walk on the same chunk forever.
                if (!size) break;
                if (!cinuse(q)) spare += size;
                q = plusOffset(q, size);
            }
        }
        used = footprint > spare ? footprint - spare : 0;
    }
    printfStderr("max system bytes = %10zu\n", maxFootprint);
    printfStderr("system bytes     = %10zu\n", footprint);
    printfStderr("in use bytes     = %10zu\n", used);
}

std::size_t sharedFootprint(const SharedHeapState* state) {
    return state ? state->footprint : 0;
}

std::size_t sharedMaxFootprint(const SharedHeapState* state) {
    return state ? state->maxFootprint : 0;
}

std::size_t sharedUsableSize(const void* p) {
    if (!p) return 0;
    const Chunk* c = memToChunk(p);
    // What the caller may really write, often more than was asked for: a 1-byte request has a
    // 32-byte chunk and 24 usable bytes.
    return isInUse(c) ? chunkSize(c) - overheadFor(c) : 0;
}

// Returns 1 when the value was taken and 0 when it was refused or the parameter is unknown. -1
// stands for no limit. The settings apply to this process only.
int sharedMallopt(int value, int parameter) {
    initParams();
    std::size_t v = value == -1 ? SIZE_MAX : std::size_t(value);
    switch (parameter) {
        case kSharedMalloptTrimThreshold:
            g_params.trimThreshold = v;
            return 1;
        case kSharedMalloptGranularity:
            // granularityAlign masks with this value, so anything but a power of two of at least a
            // page is refused, -1 included.
            if (value > 0 && v >= g_params.pageSize && (v & (v - 1)) == 0) {
                g_params.granularity = v;
                return 1;
            }
            return 0;
        case kSharedMalloptOwnMappingThreshold:
            g_params.ownMappingThreshold = v;
            return 1;
        default:
            return 0;
    }
}

// Enabling it turns own mappings off, so large chunks come from the segments and can be reused
// after being freed. The flag is part of the state and affects everyone using it. The return value
// is the setting before, 0 for a null state.
int sharedTrackLargeChunks(SharedHeapState* state, int enable) {
    if (!state) return 0;
    int previous = (state->flags & kUseOwnMappings) ? 0 : 1;
    if (enable)
        state->flags &= ~kUseOwnMappings;
    else
        state->flags |= kUseOwnMappings;
    return previous;
}

void sharedAllocSetSystemHook(SharedAllocSystemHook hook) {
    g_systemHook.store(hook, std::memory_order_release);
}

// ---- Checks of a state other clients wrote ----

namespace {

// More segments than pages could ever hold: a longer list has met a cycle.
constexpr std::size_t kSegmentsMax = 1 << 16;

// A segment record read from the state, with where its chunks run.
struct SegmentSpan {
    const char* base;
    const char* end;
    const char* first;  // the first chunk
    const char* foot;   // the chunk holding the record
};

inline bool aligned(const void* p) {
    return (uintptr_t(p) & kAlignMask) == 0;
}

// The record at s when it and its segment are sound: the segment lies in one range, and its
// record sits in the foot chunk at its end.
bool readSegment(const Segment* s, const SharedRange* ranges, std::size_t count, SegmentSpan* out) {
    // The record's address is checked against the ranges before a byte of it is read.
    if (!sharedRangeHolds(ranges, count, s, sizeof(Segment)) || !aligned(s)) return false;
    Segment seg;
    // The size, base and first chunk are checked and passed on from one copy, so later steps use
    // the very values that were tested.
    std::memcpy(&seg, s, sizeof seg);
    if (seg.size < kFootSize + kMinChunkSize ||
        !sharedRangeHolds(ranges, count, seg.base, seg.size))
        return false;
    const char* end = seg.base + seg.size;
    const char* foot = reinterpret_cast<const char*>(footOf(s));
    const char* first = reinterpret_cast<const char*>(seg.firstChunk);
    if (foot < seg.base || std::size_t(end - foot) < kFootSize) return false;
    if (first < seg.base || first > foot || !aligned(first)) return false;
    // kPinuse is ignored because it depends on the last chunk: set for the segment with the top,
    // clear when a segment ends in an ordinary free chunk.
    if ((reinterpret_cast<const Chunk*>(foot)->head & ~kPinuse) != (kFootSize | kCinuse))
        return false;
    *out = {seg.base, end, first, foot};
    return true;
}

// The segments in list order; false when the list leaves the ranges, loops or overlaps itself.
bool readSegments(const SharedHeapState* m, const SharedRange* ranges, std::size_t count,
                  std::vector<SegmentSpan>* out) {
    for (const Segment* s = m->segments; s;) {
        SegmentSpan span;
        if (out->size() >= kSegmentsMax || !readSegment(s, ranges, count, &span)) return false;
        if (span.base < m->leastAddress) return false;
        for (const SegmentSpan& other : *out)
            if (span.base < other.end && other.base < span.end) return false;
        out->push_back(span);
        s = s->next;
    }
    return !out->empty();
}

// Collects the free chunks by walking every segment, then requires each to be reached exactly once
// through the victim, a small bin or a tree bin. The order is fixed: all walks, then finishWalks,
// then the three link checks, and everyFreeChunkTaken last.
class SpaceCheck {
public:
    explicit SpaceCheck(const SharedHeapState* m) : m_(m) {}

    // Walks a segment's chunks end to end, noting its free chunks.
    bool walk(const SegmentSpan& seg, bool holdsTop) {
        const char* q = seg.first;
        bool prevInUse = true;
        std::size_t prevSize = 0;
        const char* stateChunk = reinterpret_cast<const char*>(memToChunk(m_));
        while (q != seg.foot) {
            if (std::size_t(seg.foot - q) < 2 * kWord) return false;
            const Chunk* c = reinterpret_cast<const Chunk*>(q);
            std::size_t size = chunkSize(c);
            // Own mappings never lie inside a segment, and each chunk's kPinuse bit must agree
            // with the chunk just passed. The first chunk has to claim a used predecessor.
            if ((c->head & kOwnMapping) || pinuse(c) != prevInUse) return false;
            if (!prevInUse && c->prevFoot != prevSize) return false;
            if (c == m_->top) {
                // The top runs to the foot of the first segment.
                if (!holdsTop || sawTop_ || cinuse(c) || size != m_->topSize) return false;
                if (size == 0 || size != std::size_t(seg.foot - q)) return false;
                sawTop_ = true;
                return true;
            }
            // The lower bound is kAlign and not the minimum chunk size, because addSegment may
            // leave a 16-byte remnant of an old top marked in use.
            if (size < kAlign || (size & kAlignMask) || size > std::size_t(seg.foot - q))
                return false;
            if (!cinuse(c)) {
                // Free chunks hold their links, and free neighbours are always joined.
                if (size < kMinChunkSize || !prevInUse) return false;
                free_.push_back(uintptr_t(c));
            } else if (q == stateChunk) {
                sawState_ = size == kStateSize;
            }
            prevInUse = cinuse(c);
            prevSize = size;
            q += size;
        }
        const Chunk* foot = reinterpret_cast<const Chunk*>(seg.foot);
        if (pinuse(foot) != prevInUse || (!prevInUse && foot->prevFoot != prevSize)) return false;
        return !holdsTop;  // the first segment ends in the top
    }

    bool finishWalks() {
        if (!sawTop_ || !sawState_) return false;
        // Sorting allows take to use a binary search; taken_ runs parallel to free_, so nothing
        // may be added after this.
        std::sort(free_.begin(), free_.end());
        taken_.assign(free_.size(), 0);
        return true;
    }

    // Marks a free chunk found through a link; false when the link leads anywhere else, or to
    // a chunk some other link already led to.
    bool take(const void* chunk) {
        auto it = std::lower_bound(free_.begin(), free_.end(), uintptr_t(chunk));
        if (it == free_.end() || *it != uintptr_t(chunk)) return false;
        uint8_t& t = taken_[std::size_t(it - free_.begin())];
        // Refusing a second visit is also what ends the list and ring loops below when links form
        // a cycle.
        if (t) return false;
        t = 1;
        ++takenCount_;
        return true;
    }

    bool victim() {
        if (m_->dvSize == 0) return m_->dv == nullptr;
        return take(m_->dv) && chunkSize(m_->dv) == m_->dvSize;
    }

    bool smallBins() {
        for (unsigned i = 0; i < unsigned(kSmallBins); ++i) {
            const Chunk* head = m_->smallBins[i];
            if (bool(m_->smallMap & bitFor(i)) != (head != nullptr)) return false;
            const Chunk* before = nullptr;
            // take comes first in the test, so c is read only once it is known to be a free chunk
            // from the walks.
            for (const Chunk* c = head; c; before = c, c = c->fd)
                if (!take(c) || chunkSize(c) != smallIndexSize(i) || c->bk != before) return false;
        }
        return true;
    }

    bool treeBins() {
        // An explicit stack instead of recursion, so the depth of a trie built by others does not
        // use up the call stack.
        std::vector<std::pair<const TreeChunk*, const TreeChunk*>> stack;  // node, parent
        for (unsigned i = 0; i < unsigned(kTreeBins); ++i) {
            const TreeChunk* root = m_->treeBins[i];
            if (bool(m_->treeMap & bitFor(i)) != (root != nullptr)) return false;
            if (root) stack.push_back({root, nullptr});
            while (!stack.empty()) {
                auto [t, parent] = stack.back();
                stack.pop_back();
                if (!take(t)) return false;
                std::size_t size = chunkSize(t);
                // The size is tested before index, parent and children are read: a 32-byte free
                // chunk would not contain those fields.
                if (size < kMinLargeSize || treeIndex(size) != i) return false;
                if (t->index != i || t->inTree != 1 || t->parent != parent) return false;
                // The ring of chunks of the same size, which hang off the trie node.
                const TreeChunk* before = t;
                for (const TreeChunk* u = t->fd; u != t; before = u, u = u->fd) {
                    if (!take(u) || chunkSize(u) != size || u->bk != before || u->inTree != 0 ||
                        u->child[0] || u->child[1])
                        return false;
                }
                if (t->bk != before) return false;
                for (const TreeChunk* child : t->child)
                    if (child) stack.push_back({child, t});
            }
        }
        return true;
    }

    // Catches free chunks that no link reaches, which could never be allocated again.
    bool everyFreeChunkTaken() const { return takenCount_ == free_.size(); }

private:
    const SharedHeapState* m_;
    std::vector<uintptr_t> free_;
    std::vector<uint8_t> taken_;
    std::size_t takenCount_ = 0;
    bool sawTop_ = false;
    bool sawState_ = false;
};

}  // namespace

bool sharedCheckSpace(const SharedHeapState* m, const SharedRange* ranges, std::size_t count) {
    if (!m || !aligned(m) || !sharedRangeHolds(ranges, count, m, sizeof *m)) return false;
    // The state is the payload of a chunk, so the two words before it must be readable too. The
    // address is compared first to keep the subtraction from wrapping.
    if (uintptr_t(m) <= 2 * kWord || !sharedRangeHolds(ranges, count, memToChunk(m), 2 * kWord))
        return false;
    std::vector<SegmentSpan> segments;
    if (!readSegments(m, ranges, count, &segments)) return false;
    SpaceCheck check(m);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!check.walk(segments[i], i == 0)) return false;
    // Links are followed only once every chunk they may lead to is known to be whole.
    return check.finishWalks() && check.victim() && check.smallBins() && check.treeBins() &&
           check.everyFreeChunkTaken();
}

bool sharedCheckInUse(const SharedHeapState* m, const void* p, std::size_t bytes,
                      const SharedRange* ranges, std::size_t count) {
    if (!m || !aligned(p) || uintptr_t(p) <= 2 * kWord) return false;
    const Chunk* c = memToChunk(p);
    if (!sharedRangeHolds(ranges, count, c, 2 * kWord)) return false;
    if (ownMapped(c)) {
        // Its fence follows it: a head of one word, in use.
        std::size_t size = chunkSize(c);
        // Bounds the size so that adding the fence's two words cannot overflow in the range check
        // that follows.
        if (!cinuse(c) || size < kOwnMappingOverhead || size > SIZE_MAX - 2 * kWord) return false;
        if (!sharedRangeHolds(ranges, count, c, size + 2 * kWord)) return false;
        if (plusOffset(c, size)->head != (kWord | kCinuse)) return false;
        return size - kOwnMappingOverhead >= bytes;
    }
    std::size_t segments = 0;
    for (const Segment* s = m->segments; s && segments < kSegmentsMax; s = s->next, ++segments) {
        SegmentSpan seg;
        if (!readSegment(s, ranges, count, &seg)) return false;
        const char* at = reinterpret_cast<const char*>(c);
        if (at < seg.first || at >= seg.foot) continue;
        // Walks from the segment's first chunk because only that proves p is the start of a chunk
        // and not an address inside one. If the walk steps past p, the loop ends and the answer is
        // false.
        for (const char* q = seg.first; q <= at && std::size_t(seg.foot - q) >= 2 * kWord;) {
            const Chunk* chunk = reinterpret_cast<const Chunk*>(q);
            std::size_t size = chunkSize(chunk);
            if (q == at)
                return chunk != m->top && cinuse(chunk) && size >= kMinChunkSize &&
                       size - kChunkOverhead >= bytes;
            if (chunk == m->top || size < kAlign || (size & kAlignMask) ||
                size > std::size_t(seg.foot - q))
                return false;
            q += size;
        }
        return false;
    }
    return false;
}

// Hash tables: open addressing with quadratic probing over {key, value} slots of one machine
// word each, keyed by strings, integers, addresses, fixed-length bytes or caller functions.
#include "core/stashtable.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/nocase.h"
#include "core/sharedrange.h"
#include "core/strtable.h"
#include "system/error.h"
#include "system/hash.h"
#include "system/strprintf.h"

// Keeps pointer-sized values under keys, with each table's slots and one tag byte per slot in a
// single block. An add, find or remove turns the key into a key word and a hash; probe then walks
// the tags and compares keys only where a tag matches. add writes the slot and its tag together
// and calls rebuild once three quarters of the slots count as taken, which moves the live elements
// to a new block, so element pointers and slot indexes may not outlive an add. Removal only marks
// a slot. The installed allocators are process-wide atomics, but a table has no lock of its own,
// so threads that share one must take turns.
struct StashElementImp {
    void* key;    // 0: the slot is empty
    void* value;  // kStashRemovedValue: removed, the key stays
};
static_assert(sizeof(StashElementImp) == 2 * sizeof(void*), "a slot is two machine words");

// After an add or a rebuild, occupied is at least the number of slots that are not empty, since an
// add that reuses a removed slot raises it again. Add A, remove A, then add B into the same slot:
// occupied is 2, live is 1, and one slot is taken. The count errs high, which only brings the next
// rebuild forward.
struct StashTableImp {
    uint32_t occupied;  // new keys since the last rebuild or clear; removals do not lower it
    uint32_t live;
    uint32_t size;             // a power of two, at least kStashMinSize
    StashElementImp* slots;    // followed in the same block by one tag byte per slot
    StringTable* stringTable;  // copied keys; null when keys are not copied
    // In bytes: the caller's length for fixed-size keys, 4 for integers, the pointer size for
    // addresses, and 0 for strings and callback keys. Strings are measured by keyLengthOf whenever
    // a length is needed.
    uint32_t keyLength;
    uint32_t keyType;
    StashHashFunc hashFn;
    StashCompareFunc compareFn;
    void* userData;
    uint32_t flags;
    uint32_t placement;  // whether the record and the slots live in a caller's block
    uint32_t changes;    // bumped by every new key, removal and clear: what a cache built on it checks
    // The shared allocator each came from (null: the heap). Kept so that a block goes back to
    // the allocator that gave it even when another one was installed since.
    const StashSharedAllocator* recordFrom;
    const StashSharedAllocator* slotsFrom;
};
static_assert(sizeof(StashTableImp) % alignof(StashElementImp) == 0,
              "a block copy's slots follow the record directly");

namespace {

// Stored flags.
constexpr uint32_t kFlagCopyKeys = 0x1;
constexpr uint32_t kFlagWide = 0x2;
constexpr uint32_t kFlagCaseSensitive = 0x4;
constexpr uint32_t kFlagShared = 0x8;
constexpr uint32_t kFlagSpare = 0x10;
constexpr uint32_t kFlagsBlockCopy = 0x20 | 0x40;

// A block copy's record and slots are the caller's memory; a rebuilt copy owns its new slots.
constexpr uint32_t kSlotsInBlock = 0x1;
constexpr uint32_t kRecordInBlock = 0x2;

// The highest power of two that fits in 32 bits. sizeFor stops doubling here, because one more
// shift would make the size 0 and its loop would not end.
constexpr uint32_t kLargestSize = 0x80000000u;

// Installed with a release store and read with an acquire load when memory is taken, so a thread
// that sees the pointer also sees what was written to the allocator before it was installed.
std::atomic<const StashSharedAllocator*> g_sharedAllocator{nullptr};
// Every allocator installed in this process: the only ones a record's allocator may be called
// through.
constexpr int kKnownAllocatorsMax = 16;
// Entries are added and not taken out again, so an allocator must stay valid as long as tables
// made from it may still be released.
std::atomic<const StashSharedAllocator*> g_knownAllocators[kKnownAllocatorsMax];

// The mark lives in the value word itself, so an element cannot stay live with this word as its
// value.
void* const kRemoved = reinterpret_cast<void*>(kStashRemovedValue);

// Each slot has a tag byte beside the slots: empty, removed, or 8 bits of the key's hash. A
// probe reads the small tag array and looks at a slot (and the key it points to) only when
// the tag matches, so misses and crowded probes rarely touch the keys. The slots themselves
// keep the meaning of their words: a tag-matched slot whose value is -2 still reads as removed.
constexpr uint8_t kTagEmpty = 0;
constexpr uint8_t kTagRemoved = 1;
constexpr uint8_t kTagFirstLive = 2;

// The tag takes the top 8 bits because the slot index comes from the low ones: keys that crowd the
// same slots still tend to differ in their tags. Top bytes 0 and 1 are moved up past the two
// reserved tags, so a hash of 0x01000000 gets tag 3, as does 0x03000000; such a clash only costs a
// key comparison.
inline uint8_t tagFor(uint32_t hash) {
    uint8_t tag = uint8_t(hash >> 24);
    return tag < kTagFirstLive ? uint8_t(tag + kTagFirstLive) : tag;
}

// The tags start where the slots end, so slots and size must change together; with only one of
// them updated this would point into the wrong memory.
inline uint8_t* tagsOf(const StashTableImp* t) {
    return reinterpret_cast<uint8_t*>(t->slots + t->size);
}

// With 8-byte pointers a slot costs 17 bytes, tag included: 1024 slots take 17408.
inline size_t slotBytes(uint32_t size) {
    return size_t(size) * (sizeof(StashElementImp) + 1);
}

// A removed slot keeps its key, so a key alone does not show that the element is still there.
inline bool isLive(const StashElementImp& slot) {
    return slot.key && slot.value != kRemoved;
}

// Rounds up to a power of two, which the index masks rely on. With a minimum below these numbers,
// 1000 gives 1024, 1024 stays 1024 and 1025 gives 2048.
uint32_t sizeFor(uint64_t n) {
    uint32_t size = kStashMinSize;
    while (size < n && size < kLargestSize)
        size <<= 1;
    return size;
}

const StashSharedAllocator* sharedAllocator(uint32_t flags) {
    return (flags & kFlagShared) ? g_sharedAllocator.load(std::memory_order_acquire) : nullptr;
}

// Zeroed memory from the shared allocator (shared tables, once it is installed) or the heap.
void* allocate(uint32_t flags, size_t bytes, const StashSharedAllocator** from) {
    // Loaded once, so that the allocator recorded in from is the one that gives the block, even
    // when another thread installs a different one in between.
    const StashSharedAllocator* a = sharedAllocator(flags);
    *from = a;
    void* block = a ? a->allocate(bytes) : std::calloc(1, bytes);
    // Callers use the block without testing it for null; running out of memory is dealt with here.
    if (!block) FatalErrorf("Out of memory: a hash table could not take %zu bytes", bytes);
    // calloc has already cleared a heap block. An allocator's block is cleared here, because zero
    // bytes are what make every key null and every tag empty.
    if (a) std::memset(block, 0, bytes);
    return block;
}

// Callers rule out null first: unused entries are null, so a null argument would count as known
// while any entry is free.
bool isKnownAllocator(const StashSharedAllocator* a) {
    for (const auto& known : g_knownAllocators)
        if (known.load(std::memory_order_acquire) == a) return true;
    return false;
}

// A null from means the heap. Any other pointer is followed only if this process installed it,
// since a record in shared memory may carry the address of an allocator that exists in another
// process and means nothing here.
void release(void* block, const StashSharedAllocator* from) {
    if (!from) {
        std::free(block);
    } else if (isKnownAllocator(from)) {
        from->release(block);
    } else if (const StashSharedAllocator* here = g_sharedAllocator.load()) {
        // Made by another client's allocator: the same shared memory, reached from here.
        here->release(block);
    }
    // Otherwise nothing here can give the block back; it stays where it is.
}

// Overwrites slotsFrom and clears the in-block bit, but leaves slots and size to the caller.
// Whoever must still give back the old slots has to save both values first, as rebuild does.
StashElementImp* newSlots(StashTableImp* table, uint32_t size) {
    auto* slots =
        static_cast<StashElementImp*>(allocate(table->flags, slotBytes(size), &table->slotsFrom));
    table->placement &= ~kSlotsInBlock;
    return slots;
}

void freeSlots(StashTableImp* table) {
    if (!(table->placement & kSlotsInBlock)) release(table->slots, table->slotsFrom);
    table->slots = nullptr;
}

// Integer keys keep their 32 bits in the key word, so that equality is word equality.
inline const void* keyWord(const StashTableImp* t, const void* key) {
    // Without the cut, a sign-extended -1 would be a word of 64 ones and would not equal the
    // 0xFFFFFFFF that intKey makes from -1. Integer key 0 becomes a null word, which adds refuse
    // and finds do not look up.
    if (t->keyType != kStashKeyInt) return key;
    return reinterpret_cast<const void*>(uintptr_t(uint32_t(reinterpret_cast<uintptr_t>(key))));
}

inline const void* intKey(int key) {
    return reinterpret_cast<const void*>(uintptr_t(uint32_t(key)));
}

// The length is in bytes and leaves out the terminator: the wide text "abc" gives 6, the narrow
// one 3. Only string keys are read here; for the other types the stored length is returned without
// touching the key.
size_t keyLengthOf(const StashTableImp* t, const void* key) {
    if (t->keyType != kStashKeyString) return t->keyLength;
    if (!key) return 0;
    if (t->flags & kFlagWide)
        return 2 * std::char_traits<char16_t>::length(static_cast<const char16_t*>(key));
    return std::strlen(static_cast<const char*>(key));
}

uint32_t hashKey(const StashTableImp* t, const void* key, size_t length) {
    switch (t->keyType) {
        case kStashKeyString:
            // The folding hash ORs every byte with 0x20, so ASCII letters of either case (also
            // in char16_t text) hash alike; equality below decides.
            if (t->flags & kFlagCaseSensitive) return hashJenkinsSeeded(kHashSeed, key, length);
            return hashJenkins(key, length);
        case kStashKeyInt: {
            uint32_t word = uint32_t(reinterpret_cast<uintptr_t>(key));
            return hashJenkinsWords(kHashSeed, &word, 1);
        }
        case kStashKeyFixedSize:
            return hashJenkinsSeeded(kHashSeed, key, length);
        case kStashKeyCallbacks:
            // Without a hash function every key hashes to 0 and starts at slot 0. The hash is
            // computed again at each rebuild, so the callback must give the same result for a key
            // as long as it is stored.
            return t->hashFn ? t->hashFn(t->userData, key, kHashSeed) : 0;
        case kStashKeyAddress:
        default: {
            uintptr_t word = reinterpret_cast<uintptr_t>(key);
            return hashJenkinsSeeded(kHashSeed, &word, sizeof word);
        }
    }
}

// Serves integer and address keys. For integers it relies on keyWord having cut both the stored
// and the sought key to 32 bits.
struct SameWord {
    const void* key;
    bool operator()(const void* stored) const { return stored == key; }
};
struct SameTextNoCase {
    const char* key;
    bool operator()(const void* stored) const {
        return stored == key || nocase::equal(key, static_cast<const char*>(stored));
    }
};
struct SameText {
    const char* key;
    bool operator()(const void* stored) const {
        return stored == key || std::strcmp(key, static_cast<const char*>(stored)) == 0;
    }
};
template <bool fold>
struct SameWideText {
    const char16_t* key;
    // Folds only the ASCII capitals, so 'Q' (81) meets 'q' (113) while accented letters keep their
    // case. What is folded here must also hash alike, or equal keys would start their probes at
    // different slots.
    static char16_t f(char16_t c) { return fold && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    bool operator()(const void* stored) const {
        const char16_t* a = key;
        const char16_t* b = static_cast<const char16_t*>(stored);
        for (;; ++a, ++b) {
            if (f(*a) != f(*b)) return false;
            if (!*a) return true;
        }
    }
};
// The table holds the address of the bytes and not a copy, so they must stay in place and
// unchanged while the key is stored.
struct SameBytes {
    const void* key;
    uint32_t length;
    bool operator()(const void* stored) const { return std::memcmp(key, stored, length) == 0; }
};
// Zero means equal, as with strcmp. Without a compare function no key matches, not even the same
// pointer.
struct SameByCallback {
    const StashTableImp* table;
    const void* key;
    bool operator()(const void* stored) const {
        return table->compareFn && table->compareFn(table->userData, key, stored) == 0;
    }
};

// Quadratic probe: index, index + 1, + 4, + 9, ... masked. Over a power-of-two table this
// visits every slot, and rebuilding at three-quarters occupancy keeps empty slots, so it ends.
template <class Same>
inline bool probe(const StashTableImp* t, uint32_t hash, Same same, int* foundIndex,
                  int* firstRemoved) {
    // On a hit foundIndex is the key's slot; on a miss it is the empty slot that ended the probe.
    // In both cases firstRemoved is the first removed slot passed on the way, or -1. Each step
    // adds i * i to the previous index, so a probe that starts at 10 in a large table looks at 10,
    // 11, 15 and 24.
    const uint32_t mask = t->size - 1;
    const StashElementImp* slots = t->slots;
    const uint8_t* tags = tagsOf(t);
    const uint8_t want = tagFor(hash);
    uint32_t index = hash & mask;
    int removed = -1;
    for (uint32_t i = 1;; ++i) {
        uint8_t tag = tags[index];
        // An empty tag proves the key absent: an add would have used this slot before going
        // further, and a removal leaves its own tag instead of an empty one. If removal emptied
        // the slot, keys placed beyond it would be lost.
        if (tag == kTagEmpty) {
            *foundIndex = int(index);
            *firstRemoved = removed;
            return false;
        }
        if (tag == kTagRemoved) {
            // The probe goes on after a removed slot, because the key may still lie further along;
            // stopping here would let an add store it twice.
            if (removed < 0) removed = int(index);
        } else if (tag == want) {
            const StashElementImp& slot = slots[index];
            if (slot.value == kRemoved) {
                if (removed < 0) removed = int(index);
            } else if (same(slot.key)) {
                *foundIndex = int(index);
                *firstRemoved = removed;
                return true;
            }
        }
        index = (index + i * i) & mask;
    }
}

// key is already a key word (keyWord) and not null.
bool findHashed(const StashTableImp* t, const void* key, uint32_t hash, int* foundIndex,
                int* firstRemoved) {
    // The comparison is chosen once, before the loop, so each key type gets its own probe with no
    // test of the type per slot.
    switch (t->keyType) {
        case kStashKeyString:
            if (t->flags & kFlagWide) {
                auto wide = static_cast<const char16_t*>(key);
                if (t->flags & kFlagCaseSensitive)
                    return probe(t, hash, SameWideText<false>{wide}, foundIndex, firstRemoved);
                return probe(t, hash, SameWideText<true>{wide}, foundIndex, firstRemoved);
            }
            if (t->flags & kFlagCaseSensitive)
                return probe(t, hash, SameText{static_cast<const char*>(key)}, foundIndex,
                             firstRemoved);
            return probe(t, hash, SameTextNoCase{static_cast<const char*>(key)}, foundIndex,
                         firstRemoved);
        case kStashKeyFixedSize:
            return probe(t, hash, SameBytes{key, t->keyLength}, foundIndex, firstRemoved);
        case kStashKeyCallbacks:
            return probe(t, hash, SameByCallback{t, key}, foundIndex, firstRemoved);
        default:
            return probe(t, hash, SameWord{key}, foundIndex, firstRemoved);
    }
}

bool findIndex(const StashTableImp* t, const void* key, size_t length, int* foundIndex,
               int* firstRemoved) {
    return findHashed(t, key, hashKey(t, key, length), foundIndex, firstRemoved);
}

// Takes the caller's key as given and returns null for a missing table, missing slots, a null key
// word or an absent key. The pointer leads into the slot block and goes stale when that block is
// replaced.
StashElementImp* findElement(StashTable t, const void* key, size_t length) {
    if (!t || !t->slots) return nullptr;
    key = keyWord(t, key);
    if (!key) return nullptr;
    int found, removed;
    return findIndex(t, key, length, &found, &removed) ? &t->slots[found] : nullptr;
}

// Puts an element known to be absent into the first empty slot of its probe.
void place(StashTableImp* t, const StashElementImp& element) {
    // Compares no keys and ignores removed slots, which is right only for rebuild: its slots are
    // fresh and its elements are already distinct. The hash is worked out anew, as the tag kept
    // just 8 bits of it.
    const uint32_t mask = t->size - 1;
    uint32_t hash = hashKey(t, element.key, keyLengthOf(t, element.key));
    uint8_t* tags = tagsOf(t);
    uint32_t index = hash & mask;
    for (uint32_t i = 1; tags[index] != kTagEmpty; ++i)
        index = (index + i * i) & mask;
    t->slots[index] = element;
    tags[index] = tagFor(hash);
    ++t->occupied;
    ++t->live;
    // Rebuilds come through here as well, so they raise the change count by the number of elements
    // moved though no key is new. Anything that remembers slots by this count is thereby told that
    // they moved.
    ++t->changes;
}

// Every live element goes into fresh slots in slot order; removed slots are dropped. Stored
// keys move as they are: copied keys are not copied again.
void rebuild(StashTableImp* t, uint32_t size) {
    // The old block, its size, its origin and its placement are all saved first, since newSlots
    // and the lines after it overwrite them. The new size must exceed the number of live elements,
    // or place would find no empty slot to end on.
    StashElementImp* old = t->slots;
    uint32_t oldSize = t->size;
    uint32_t oldPlacement = t->placement;
    const StashSharedAllocator* oldFrom = t->slotsFrom;
    t->slots = newSlots(t, size);
    t->size = size;
    t->occupied = t->live = 0;
    for (uint32_t i = 0; i < oldSize; ++i)
        if (isLive(old[i])) place(t, old[i]);
    if (!(oldPlacement & kSlotsInBlock)) release(old, oldFrom);
}

// A table of another key type may carry the copy flag and a string table too, but its keys are
// stored as given.
bool copiesKeys(const StashTableImp* t) {
    return (t->flags & kFlagCopyKeys) && t->stringTable && t->keyType == kStashKeyString;
}

const void* copyKey(StashTableImp* t, const void* key) {
    if (t->flags & kFlagWide) return strTableAdd(t->stringTable, static_cast<const char16_t*>(key));
    return strTableAdd(t->stringTable, static_cast<const char*>(key));
}

bool add(StashTable t, const void* key, size_t length, void* value, bool replace,
         StashElement* element) {
    // Fails on a missing table, a null key word, a key already present when replace is false, or a
    // failed key copy; element is written only on success. The length must be what keyLengthOf
    // gives for the key, because rebuild hashes stored keys with that length and would otherwise
    // move the element to a place where the same lookup no longer finds it.
    if (!t || !t->slots) return false;
    key = keyWord(t, key);
    if (!key) return false;
    int found, removed;
    uint32_t hash = hashKey(t, key, length);
    bool hit = findHashed(t, key, hash, &found, &removed);
    if (hit && !replace) return false;
    // A replace stores the new key too: in a copying table a fresh copy, so that a key given in
    // another case is what the table answers from then on.
    const void* stored = key;
    if (copiesKeys(t)) {
        stored = copyKey(t, key);
        // Nothing in the slots or counts has changed yet, so a failed copy leaves the table's
        // elements as they were.
        if (!stored) return false;
    }
    // A hit keeps its slot. A new key takes the first removed slot passed, which shortens later
    // probes, and else the empty one: if the probe passed removed slot 5 and ended at empty slot
    // 14, the key goes into 5.
    uint32_t index = uint32_t(hit ? found : (removed >= 0 ? removed : found));
    StashElementImp* slot = &t->slots[index];
    // -2 reads as removed, so its slot is tagged removed: other keys' probes then remember it
    // and an add reuses it.
    tagsOf(t)[index] = value == kRemoved ? kTagRemoved : tagFor(hash);
    slot->value = value;
    slot->key = const_cast<void*>(stored);
    ++t->changes;  // a replace may store the key in another case
    if (!hit) {
        ++t->live;
        ++t->occupied;
    }
    // With 1024 slots the limit is 512 + 256 = 768. If all 768 are live, the new size is 1536
    // rounded up to 2048. If only 200 are, 400 rounds up to 512 (given a minimum no larger), so a
    // table full of removals shrinks.
    if (t->occupied >= t->size / 2 + t->size / 4) {
        // Read before the rebuild, which gives up the block that slot points into. The element is
        // then looked up again, because its old address no longer belongs to the table.
        const void* moved = slot->key;
        rebuild(t, sizeFor(uint64_t(t->live) * 2));
        if (element) *element = findElement(t, moved, keyLengthOf(t, moved));
    } else if (element) {
        *element = slot;
    }
    return true;
}

StashTable createTable(int initialSize, uint32_t createFlags, uint32_t keyType,
                       uint32_t keyLength) {
    // The copy, case and shared bits are taken over as they are, so their create values must equal
    // the stored flags; only the wide bit is translated.
    uint32_t flags = (createFlags & (kStashCreateCopyKeys | kStashCreateCaseSensitive |
                                     kStashCreateSharedMemory)) |
                     ((createFlags & kStashCreateWideKeys) ? kFlagWide : 0);
    const StashSharedAllocator* from;
    auto* t = static_cast<StashTableImp*>(allocate(flags, sizeof(StashTableImp), &from));
    t->placement = 0;
    t->changes = 0;
    t->recordFrom = from;
    // Set before newSlots runs, which reads the flags to choose between the shared allocator and
    // the heap.
    t->flags = flags;
    t->keyType = keyType;
    t->keyLength = keyType == kStashKeyFixedSize ? keyLength
                   : keyType == kStashKeyInt     ? uint32_t(sizeof(uint32_t))
                   : keyType == kStashKeyAddress ? uint32_t(sizeof(void*))
                                                 : 0;
    // Counts slots, not elements: 1000 gives 1024 slots, and the table is rebuilt when the 768th
    // key is added. A negative size gives the minimum.
    t->size = sizeFor(uint64_t(std::max(initialSize, 0)));
    t->slots = newSlots(t, t->size);
    if (flags & kFlagCopyKeys)
        t->stringTable =
            strTableCreate(kStrTableIndexed | ((flags & kFlagWide) ? kStrTableWide : 0));
    return t;
}

// An empty heap table with t's key rules.
StashTable createLike(StashTable t, int initialSize) {
    // stashGetCopyFlags leaves out both the wide and the shared bit. The wide one is put back,
    // since without it the keys would be read as narrow text; the shared one stays off, which puts
    // the new table on the heap.
    uint32_t createFlags =
        stashGetCopyFlags(t) | ((t->flags & kFlagWide) ? kStashCreateWideKeys : 0);
    StashTable copy = createTable(initialSize, createFlags, t->keyType, t->keyLength);
    // The callbacks must be in place before the first add, as keys of callback tables are hashed
    // and compared through them.
    copy->hashFn = t->hashFn;
    copy->compareFn = t->compareFn;
    copy->userData = t->userData;
    return copy;
}

// Stops early when fn returns false. A callback may remove elements, which only marks their slots.
// One that adds may cause a rebuild, after which the walk goes on at the same index in the new
// slots and can miss elements or meet them twice.
template <class Fn>
void forEachLive(StashTable t, Fn fn) {
    if (!t || !t->slots) return;
    for (uint32_t i = 0; i < t->size; ++i)
        if (isLive(t->slots[i]) && !fn(&t->slots[i])) return;
}

void callOnValues(StashTable t, StashValueFunc fn) {
    if (fn)
        forEachLive(t, [fn](StashElementImp* e) {
            fn(e->value);
            return true;
        });
}

StashTable copyToBlock(StashTable src, void* block, size_t bytes) {
    // The block must be aligned for the record and hold the bytes that stashGetCopySize reports:
    // first the record, then slots and tags, then the packed strings.
    std::memset(block, 0, bytes);
    auto* copy = static_cast<StashTableImp*>(block);
    *copy = *src;
    copy->slots = reinterpret_cast<StashElementImp*>(copy + 1);
    // One copy takes the tags too, as they follow the slots directly. They stay right because keys
    // keep their text, and so their hashes and positions.
    std::memcpy(copy->slots, src->slots, slotBytes(src->size));
    copy->flags = (copy->flags & ~kFlagSpare) | kFlagsBlockCopy;
    copy->placement = kSlotsInBlock | kRecordInBlock;
    copy->recordFrom = copy->slotsFrom = nullptr;
    // Dropped so that the copy does not share the source's string table. When the source has none,
    // the copy keeps the source's key pointers, and the keys must outlive both tables.
    copy->stringTable = nullptr;
    if (!src->stringTable) return copy;
    size_t used = sizeof(StashTableImp) + slotBytes(src->size);
    copy->stringTable =
        strTableCopyToBlock(bytes - used, static_cast<char*>(block) + used, src->stringTable);
    // Point every key at the packed copy of its text, found by the address of the source text
    // (texts that differ only in case stay apart in a case-sensitive table).
    StashTable indexOf =
        stashTableCreateAddress(strTableCount(src->stringTable), __FILE__, __LINE__);
    for (int i = 0; i < strTableCount(src->stringTable); ++i)
        stashAddInt(indexOf, strTableGetString(src->stringTable, i), i, false);
    // Removed slots still hold a key, so they are redirected as well. This relies on the packed
    // table keeping the source's string order, since one index is used in both.
    for (uint32_t i = 0; i < copy->size; ++i) {
        int index;
        if (copy->slots[i].key && stashFindInt(indexOf, copy->slots[i].key, &index))
            copy->slots[i].key = const_cast<char*>(strTableGetString(copy->stringTable, index));
    }
    stashTableDestroy(indexOf);
    return copy;
}

}  // namespace

// ---- Creation ----

StashTable stashTableCreate(int initialSize, uint32_t createFlags, StashKeyType keyType,
                            uint32_t keyLength, const char*, int) {
    return createTable(initialSize, createFlags, keyType, keyLength);
}

StashTable stashTableCreateWithStringKeys(int initialSize, uint32_t createFlags, const char* file,
                                          int line) {
    return stashTableCreate(initialSize, createFlags, kStashKeyString, 0, file, line);
}

StashTable stashTableCreateInt(int initialSize, const char* file, int line) {
    return stashTableCreate(initialSize, 0, kStashKeyInt, 0, file, line);
}

StashTable stashTableCreateAddress(int initialSize, const char* file, int line) {
    return stashTableCreate(initialSize, 0, kStashKeyAddress, 0, file, line);
}

StashTable stashTableCreateFixedSize(int initialSize, uint32_t keyLength, const char* file,
                                     int line) {
    return stashTableCreate(initialSize, 0, kStashKeyFixedSize, keyLength, file, line);
}

void stashTableSetUserFunctions(StashTable table, StashHashFunc hash, StashCompareFunc compare,
                                void* userData) {
    // Stored keys are not hashed again, so the functions should be set before the first add;
    // afterwards, existing elements would sit where the new hash does not look.
    if (!table) return;
    table->hashFn = hash;
    table->compareFn = compare;
    table->userData = userData;
}

void stashTableSetFlags(StashTable table, uint32_t createFlags) {
    if (!table) return;
    uint32_t bits = ((createFlags & kStashCreateWideKeys) ? kFlagWide : 0) |
                    (createFlags & (kStashCreateCaseSensitive | kStashCreateSharedMemory));
    // Wide, case and shared are replaced by the new flags, while key copying can only be turned
    // on. No key is hashed again, so wide and case should change only while the table is empty. A
    // changed shared bit affects later allocations; blocks already held go back to where they came
    // from.
    table->flags = (table->flags & ~(kFlagWide | kFlagCaseSensitive | kFlagShared)) | bits;
    if (createFlags & kStashCreateCopyKeys) {
        table->flags |= kFlagCopyKeys;
        if (!table->stringTable)
            table->stringTable =
                strTableCreate(kStrTableIndexed | ((table->flags & kFlagWide) ? kStrTableWide : 0));
    }
}

void stashSetSharedAllocator(const StashSharedAllocator* allocator) {
    // Listed before it becomes current, so that a block taken from it finds it known at release.
    // Null makes later shared allocations use the heap and leaves the list alone.
    if (allocator && !isKnownAllocator(allocator)) {
        for (auto& known : g_knownAllocators) {
            // Reset for each entry, because a failed exchange writes the entry's value into it.
            // The exchange also keeps two threads from claiming the same entry.
            const StashSharedAllocator* none = nullptr;
            if (known.compare_exchange_strong(none, allocator)) break;
        }
    }
    g_sharedAllocator.store(allocator, std::memory_order_release);
}

// ---- Tables in memory that other clients write ----

bool stashTableCheckShared(StashTable t, const StashSharedCheck* check) {
    if (!check) return false;
    const SharedRange* ranges = check->ranges;
    size_t count = check->count;
    if (!t || uintptr_t(t) % alignof(StashTableImp) != 0 ||
        !sharedRangeHolds(ranges, count, t, sizeof *t))
        return false;
    StashTableImp r;
    // Other clients may write the record meanwhile, so the fields are tested and used from one
    // private copy; reading them again through t could give values that were not the ones tested.
    std::memcpy(&r, t, sizeof r);
    if (r.keyType != kStashKeyString || r.keyLength != 0 || !(r.flags & kFlagShared) ||
        (r.flags & (kFlagCopyKeys | kFlagWide | kFlagsBlockCopy)) || r.stringTable || r.hashFn ||
        r.compareFn || r.userData || r.placement)
        return false;
    // Made in shared memory by a shared allocator, whichever client's it was; a block without
    // one would go to this process's heap.
    if (!r.recordFrom || !r.slotsFrom) return false;
    // Clearing the lowest set bit leaves 0 only for a power of two: 1024 & 1023 is 0, while 1536 &
    // 1535 is 1024.
    if (r.size < kStashMinSize || r.size > kLargestSize || (r.size & (r.size - 1))) return false;
    if (uintptr_t(r.slots) % alignof(StashElementImp) != 0 ||
        !sharedRangeHolds(ranges, count, r.slots, slotBytes(r.size)))
        return false;
    // Adds write the slots and the record: neither may lie over the other, nor under a key.
    auto overlaps = [](const void* a, size_t aBytes, const void* b, size_t bBytes) {
        return uintptr_t(a) < uintptr_t(b) + bBytes && uintptr_t(b) < uintptr_t(a) + aBytes;
    };
    if (overlaps(t, sizeof *t, r.slots, slotBytes(r.size))) return false;
    if (check->inUse &&
        (!check->inUse(t, sizeof *t, check) || !check->inUse(r.slots, slotBytes(r.size), check)))
        return false;
    // Adds rebuild the table before three quarters of it is taken, so an empty slot is always
    // left, and the quadratic probe, which visits every slot, reaches one.
    if (r.occupied >= r.size / 2 + r.size / 4) return false;
    const uint8_t* tags = tagsOf(&r);
    uint32_t taken = 0, live = 0;
    for (uint32_t i = 0; i < r.size; ++i) {
        const StashElementImp& slot = r.slots[i];
        // Each tag must say what its slot holds: probes, walks and adds read one or the other.
        if (tags[i] == kTagEmpty) {
            if (slot.key) return false;
            continue;
        }
        ++taken;
        if (tags[i] == kTagRemoved) {
            if (slot.value != kRemoved) return false;
            continue;
        }
        if (!slot.key || slot.value == kRemoved) return false;
        if (!sharedRangeHoldsText(ranges, count, slot.key)) return false;
        size_t length = keyLengthOf(&r, slot.key);
        // The one added byte is the text's terminator.
        if (overlaps(slot.key, length + 1, t, sizeof *t) ||
            overlaps(slot.key, length + 1, r.slots, slotBytes(r.size)))
            return false;
        if (tags[i] != tagFor(hashKey(&r, slot.key, length))) return false;
        if (check->element && !check->element(slot.key, slot.value, check)) return false;
        ++live;
    }
    // taken may be lower than occupied, because reused slots are counted again at each add, but it
    // cannot be higher. live has to match exactly.
    return taken <= r.occupied && live == r.live;
}

StashTableShape stashTableShape(StashTable t) {
    if (!t) return {};
    return {t->slots, t->size, t->occupied, t->live};
}

// ---- Destruction and bulk changes ----

void stashTableDestroy(StashTable table) {
    if (!table) return;
    // The record goes last, since it holds the string table, the slots and the allocators they
    // came from. A block copy's record stays with the caller, but slots it gained in a rebuild are
    // released here, so block copies need this call too.
    strTableDestroy(table->stringTable);
    freeSlots(table);
    if (!(table->placement & kRecordInBlock)) release(table, table->recordFrom);
}

void stashTableDestroyEx(StashTable table, StashValueFunc destructor) {
    // Runs before anything is freed and sees live values only; those removed earlier are the
    // caller's to dispose of.
    callOnValues(table, destructor);
    stashTableDestroy(table);
}

void stashTableClear(StashTable table) {
    if (!table) return;
    // Zero bytes make every slot and tag empty at once. The size stays, so a refilled table need
    // not grow again, and the keys are gone before the string table they may point into is
    // cleared.
    if (table->slots) std::memset(table->slots, 0, slotBytes(table->size));
    table->occupied = table->live = 0;
    ++table->changes;
    strTableClear(table->stringTable);
}

void stashTableClearEx(StashTable table, StashValueFunc destructor) {
    callOnValues(table, destructor);
    stashTableClear(table);
}

void stashTableResize(StashTable table, int n) {
    if (!table) return;
    // Does not shrink the table: n is a number of slots, and a smaller one gives a rebuild at the
    // present size, which still drops removed slots. Element pointers are stale afterwards in
    // either case.
    rebuild(table, std::max(sizeFor(uint64_t(std::max(n, 0))), table->size));
}

void stashTableMerge(StashTable dst, StashTable src, bool) {
    // The integer-value and pointer-value adds are the same on the value word, so both store
    // the word whole (narrowing it to an int would cut pointers on a 64-bit build).
    if (!dst || dst == src) return;
    // Keys that dst already has keep their value there. Keys are measured by dst's rules, so both
    // tables need the same kind of key; a dst that does not copy keys ends up pointing at src's.
    forEachLive(src, [dst](StashElementImp* e) {
        stashAddWithLength(dst, e->key, keyLengthOf(dst, e->key), e->value, false);
        return true;
    });
}

StashTable stashTableCopy(StashTable src, StashBlockAllocator allocator, void* userData) {
    if (!src) return nullptr;
    if (allocator) {
        // With an allocator the copy is one block owned by the caller, and an allocator that
        // returns null makes the copy null. Without one it is an ordinary heap table, to be
        // destroyed as such.
        size_t bytes = stashGetCopySize(src);
        void* block = allocator(userData, bytes);
        return block ? copyToBlock(src, block, bytes) : nullptr;
    }
    StashTable copy = createLike(src, int(std::min<uint32_t>(src->live, 0x7fffffff)));
    stashTableMerge(copy, src, false);
    return copy;
}

StashTable stashTableIntersection(StashTable a, StashTable b, const char*, int) {
    // The result holds a's keys and values for keys found in both, and the caller must destroy it.
    // An empty intersection gives null, the same as a missing table does.
    if (!a || !b) return nullptr;
    StashTable both = createLike(a, int(std::min({a->live, b->live, 0x7fffffffu})));
    forEachLive(a, [both, b](StashElementImp* e) {
        if (findElement(b, e->key, keyLengthOf(b, e->key)))
            stashAddWithLength(both, e->key, keyLengthOf(both, e->key), e->value, false);
        return true;
    });
    if (both->live) return both;
    stashTableDestroy(both);
    return nullptr;
}

StashTable stashTableCreateNestedPath(StashTable table, int count, ...) {
    // Follows one string key per level and returns the innermost table: keys "a" and "b" lead to
    // the table stored under "b" in the table stored under "a". With count 0 the given table comes
    // back. Values already stored along the path are taken to be tables.
    va_list keys;
    va_start(keys, count);
    for (int i = 0; i < count && table; ++i) {
        const char* key = va_arg(keys, const char*);
        StashTable next = nullptr;
        if (!stashFindPointer(table, key, &next) || !next) {
            next = stashTableCreateWithStringKeys(kStashMinSize, kStashCreateCopyKeys, __FILE__,
                                                  __LINE__);
            // Replace is on because the key may be present with a null value. When the add fails,
            // as for a null key, the new table is destroyed and the null ends the loop and becomes
            // the result.
            if (!stashAddPointer(table, key, next, true)) {
                stashTableDestroy(next);
                next = nullptr;
            }
        }
        table = next;
    }
    va_end(keys);
    return table;
}

void stashTableDumpTracking() {
    consolePrintf("Hash table tracking is not compiled in.\n");
}

// ---- Adding ----

bool stashAddWithLength(StashTable table, const void* key, size_t keyLength, void* value,
                        bool replace) {
    return add(table, key, keyLength, value, replace, nullptr);
}

bool stashAddPointer(StashTable table, const void* key, void* value, bool replace) {
    return table && add(table, key, keyLengthOf(table, key), value, replace, nullptr);
}

bool stashAddInt(StashTable table, const void* key, int value, bool replace) {
    // Widened with its sign, so -1 reads back as -1. An int of -2 becomes the removed mark, and
    // such an element is not found afterwards.
    return stashAddPointer(table, key, reinterpret_cast<void*>(intptr_t(value)), replace);
}

bool stashAddPointerAndGetElement(StashTable table, const void* key, void* value,
                                  StashElement* element) {
    return table && add(table, key, keyLengthOf(table, key), value, false, element);
}

bool stashAddIntAndGetElement(StashTable table, const void* key, int value, StashElement* element) {
    return stashAddPointerAndGetElement(table, key, reinterpret_cast<void*>(intptr_t(value)),
                                        element);
}

bool stashAddKey(StashTable table, const void* key, StashElement* element) {
    return stashAddIntAndGetElement(table, key, kStashKeyPresentValue, element);
}

bool stashIntAddPointer(StashTable table, int key, void* value, bool replace) {
    return table && add(table, intKey(key), table->keyLength, value, replace, nullptr);
}

bool stashIntAddInt(StashTable table, int key, int value, bool replace) {
    return stashIntAddPointer(table, key, reinterpret_cast<void*>(intptr_t(value)), replace);
}

bool stashIntAddPointerAndGetElement(StashTable table, int key, void* value,
                                     StashElement* element) {
    return table && add(table, intKey(key), table->keyLength, value, false, element);
}

// ---- Finding ----

bool stashFindIndex(StashTable table, const void* key, size_t keyLength, int* foundIndex,
                    int* firstRemoved) {
    // Both results stay -1 when there is nothing to probe. After a probe that misses, foundIndex
    // is an empty slot and not -1, so only the return value tells a hit.
    int found = -1, removed = -1;
    bool hit = false;
    if (table && table->slots && (key = keyWord(table, key)))
        hit = findIndex(table, key, keyLength, &found, &removed);
    if (foundIndex) *foundIndex = found;
    if (firstRemoved) *firstRemoved = removed;
    return hit;
}

bool stashFindElementWithLength(StashTable table, const void* key, size_t keyLength,
                                StashElement* element) {
    StashElementImp* e = findElement(table, key, keyLength);
    if (element) *element = e;
    return e != nullptr;
}

bool stashFindElement(StashTable table, const void* key, StashElement* element) {
    return stashFindElementWithLength(table, key, stashKeyLength(table, key), element);
}

bool stashFindPointer(StashTable table, const void* key, void** value) {
    StashElementImp* e = table ? findElement(table, key, keyLengthOf(table, key)) : nullptr;
    // A miss clears value, which looks the same as a stored null; the return value tells them
    // apart.
    if (value) *value = e ? e->value : nullptr;
    return e != nullptr;
}

uint32_t stashKeyHash(StashTable table, const void* key) {
    if (!table) return 0;
    const void* word = keyWord(table, key);
    // The hash does not depend on the table's size, so it stays usable after rebuilds and in other
    // tables with the same key type, flags and callbacks. A missing table or null key word gives
    // 0, which can also be a real hash.
    return word ? hashKey(table, word, keyLengthOf(table, word)) : 0;
}

bool stashFindPointerHashed(StashTable table, const void* key, uint32_t hash, void** value) {
    // Saves hashing a key that is looked up often. The hash must be the one stashKeyHash gives for
    // this key in this table; with another, the probe starts elsewhere and can miss a key that is
    // present.
    StashElementImp* e = nullptr;
    if (table && table->slots) {
        if (const void* word = keyWord(table, key)) {
            int found, removed;
            if (findHashed(table, word, hash, &found, &removed)) e = &table->slots[found];
        }
    }
    if (value) *value = e ? e->value : nullptr;
    return e != nullptr;
}

bool stashFindInt(StashTable table, const void* key, int* value) {
    void* found;
    bool hit = stashFindPointer(table, key, &found);
    // Cut to int, with 0 on a miss; stashFindValue returns the whole word for values that need it.
    if (value) *value = int(reinterpret_cast<intptr_t>(found));
    return hit;
}

bool stashFindValue(StashTable table, const void* key, intptr_t* value) {
    void* found;
    bool hit = stashFindPointer(table, key, &found);
    if (value) *value = reinterpret_cast<intptr_t>(found);
    return hit;
}

void* stashFindPointerReturn(StashTable table, const void* key) {
    // A null result may mean an absent key or a stored null; stashFindPointer tells which.
    void* value;
    stashFindPointer(table, key, &value);
    return value;
}

bool stashGetKey(StashTable table, const void* key, const void** storedKey) {
    StashElementImp* e = table ? findElement(table, key, keyLengthOf(table, key)) : nullptr;
    // The key as stored, which in a case-insensitive table may differ in case from the one asked
    // for.
    if (storedKey) *storedKey = e ? e->key : nullptr;
    return e != nullptr;
}

size_t stashKeyLength(StashTable table, const void* key) {
    return table ? keyLengthOf(table, key) : 0;
}

bool stashIntFindPointer(StashTable table, int key, void** value) {
    StashElementImp* e = table ? findElement(table, intKey(key), table->keyLength) : nullptr;
    if (value) *value = e ? e->value : nullptr;
    return e != nullptr;
}

bool stashIntFindInt(StashTable table, int key, int* value) {
    void* found;
    bool hit = stashIntFindPointer(table, key, &found);
    if (value) *value = int(reinterpret_cast<intptr_t>(found));
    return hit;
}

bool stashIntFindElement(StashTable table, int key, StashElement* element) {
    StashElementImp* e = table ? findElement(table, intKey(key), table->keyLength) : nullptr;
    if (element) *element = e;
    return e != nullptr;
}

bool stashIntGetKey(StashTable table, int key, int* storedKey) {
    StashElementImp* e = table ? findElement(table, intKey(key), table->keyLength) : nullptr;
    // The 0 given on a miss cannot be mistaken for a stored key, because integer key 0 is refused
    // by add.
    if (storedKey) *storedKey = e ? int(reinterpret_cast<uintptr_t>(e->key)) : 0;
    return e != nullptr;
}

// ---- Removing ----

bool stashRemoveWithLength(StashTable table, const void* key, size_t keyLength, void** oldValue) {
    StashElementImp* e = findElement(table, key, keyLength);
    if (oldValue) *oldValue = e ? e->value : nullptr;
    if (!e) return false;
    // Only the value and the tag change, so later probes still pass over the slot. occupied stays
    // as it is for the same reason: the slot goes on lengthening probes until it is reused or a
    // rebuild drops it. A copied key's text stays in the string table.
    e->value = kRemoved;
    tagsOf(table)[e - table->slots] = kTagRemoved;
    --table->live;
    ++table->changes;
    return true;
}

bool stashRemovePointer(StashTable table, const void* key, void** oldValue) {
    return stashRemoveWithLength(table, key, stashKeyLength(table, key), oldValue);
}

bool stashRemove(StashTable table, const void* key) {
    return stashRemovePointer(table, key, nullptr);
}

bool stashIntRemovePointer(StashTable table, int key, void** oldValue) {
    return stashRemoveWithLength(table, intKey(key), table ? table->keyLength : 0, oldValue);
}

// ---- Iteration ----

void stashForEachElement(StashTable table, StashElementFunc fn) {
    if (fn)
        forEachLive(table, [fn](StashElementImp* e) {
            fn(e);
            return true;
        });
}

void stashForEachValue(StashTable table, StashValueFunc fn) {
    if (fn)
        forEachLive(table, [fn](StashElementImp* e) {
            fn(stashElementGetValue(e));
            return true;
        });
}

void stashForEachElementUntil(StashTable table, StashElementUntilFunc fn) {
    // The callback returns nonzero to go on and 0 to stop.
    if (fn) forEachLive(table, [fn](StashElementImp* e) { return fn(e) != 0; });
}

void stashForEachElementEx(StashTable table, StashElementExFunc fn, void* userData) {
    if (fn) forEachLive(table, [fn, userData](StashElementImp* e) { return fn(userData, e) != 0; });
}

void stashGetIterator(StashTable table, StashTableIterator* iterator) {
    iterator->table = table;
    iterator->position = 0;
}

bool stashGetNextElement(StashTableIterator* iterator, StashElement* element) {
    StashTable t = iterator->table;
    while (t && t->slots && iterator->position < t->size) {
        // The position moves on before the slot is examined, so the caller may remove the returned
        // element and continue. An add in between can rebuild the table, and the remaining walk
        // may then skip or repeat elements.
        StashElementImp* e = &t->slots[iterator->position++];
        if (isLive(*e)) {
            if (element) *element = e;
            return true;
        }
    }
    if (element) *element = nullptr;
    return false;
}

bool stashGetKeyAtIndex(StashTable table, int index, const void** key) {
    // The index counts slots, so empty and removed ones give false and a null key. To visit all
    // keys this way, run from 0 up to stashGetMaxSize.
    bool live = table && table->slots && index >= 0 && uint32_t(index) < table->size &&
                isLive(table->slots[index]);
    if (key) *key = live ? table->slots[index].key : nullptr;
    return live;
}

const void* stashElementGetKey(StashElement element) {
    return element ? element->key : nullptr;
}

void* stashElementGetValue(StashElement element) {
    return element ? element->value : nullptr;
}

void stashElementSetValue(StashElement element, void* value) {
    // Writes only the value word: the key, the tag and the table's change count stay as they were,
    // so a cache that watches the count does not learn of it.
    if (element) element->value = value;
}

// ---- Queries ----

uint32_t stashGetValidElementCount(StashTable table) {
    return table ? table->live : 0;
}

uint32_t stashGetOccupiedSlots(StashTable table) {
    return table ? table->occupied : 0;
}

uint32_t stashGetMaxSize(StashTable table) {
    return table ? table->size : 0;
}

bool stashTableIsInitialised(StashTable table) {
    return table && table->slots;
}

size_t stashGetMemoryUsage(StashTable table) {
    if (!table) return 0;
    return sizeof(StashTableImp) + slotBytes(table->size) +
           strTableGetMemoryUsage(table->stringTable);
}

size_t stashGetCopySize(StashTable table) {
    if (!table) return 0;
    // Must add up the same parts that copyToBlock lays out, as it is the size of the block
    // requested there. The strings count at their packed size here, whereas stashGetMemoryUsage
    // takes what the string table uses now.
    return sizeof(StashTableImp) + slotBytes(table->size) +
           (table->stringTable ? strTableGetPackedSize(table->stringTable) : 0);
}

// The count wraps at 32 bits, so compare it for equality with a remembered value and not for
// order.
uint32_t stashTableChangeCount(StashTable table) { return table ? table->changes : 0; }

uint32_t stashGetCopyFlags(StashTable table) {
    if (!table) return 0;
    return ((table->flags & kFlagCopyKeys) ? kStashCreateCopyKeys : 0) |
           ((table->flags & kFlagCaseSensitive) ? kStashCreateCaseSensitive : 0);
}

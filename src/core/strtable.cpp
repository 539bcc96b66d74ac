// String tables: append-only storage of many small texts in blocks, optionally numbered in
// insertion order, with a packed copy and a serial form; and the plain ASCII string routines.
#include "core/strtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "core/arrayold.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "system/strprintf.h"

// Appends texts back to back into a chain of blocks that never move, so a returned pointer stays
// valid until its table is cleared or destroyed. Narrow and wide adds share one routine that finds
// room, copies the bytes and, in indexed mode, appends the copy's address to the index. Lookup,
// packing and writing work from that index, so they see no texts of a table without one. A packed
// copy has the same structure inside the caller's memory, and its placement bits tell growth and
// destruction which parts must not be reallocated or freed. The ASCII routines share no state with
// the tables.
struct StringTableBlock {
    char* data;
    uint32_t capacity;
    // Bytes taken from the front, terminators included. The next text goes to data + used, and
    // used stays within capacity.
    uint32_t used;
    StringTableBlock* older;
};

struct StringTable {
    ArrayOld index;            // the stored texts in insertion order (indexed mode only)
    StringTableBlock* newest;  // each block links to the one made before it
    void* sharedHandle;        // the shared block holding the table; null on the heap
    uint32_t flags;            // kStrTableIndexed | kStrTableWide | kStrTableReadOnly
    uint32_t placement;        // which parts of a packed copy are the caller's memory
};

namespace {

// A packed copy's record and its oldest block lie in the caller's block...
constexpr uint32_t kPackedRecord = 1;
// ...and so does its index until the first text added afterwards moves it to the heap.
constexpr uint32_t kPackedIndex = 2;

// Leaves out kStrTableReadOnly, so creating a table cannot set that bit and changing the mode
// keeps it as it was.
constexpr int kModeBits = kStrTableIndexed | kStrTableWide;

bool isWide(const StringTable* table) {
    return table->flags & kStrTableWide;
}
bool isIndexed(const StringTable* table) {
    return table->flags & kStrTableIndexed;
}

// Bytes a text takes with its terminator in a table of the given width.
size_t textBytes(const void* text, bool wide) {
    // "ab" takes 3 bytes narrow and 6 wide. Wide sizes are always even, which keeps each char16_t
    // text in a block aligned after the one before it.
    return wide ? 2 * (std::char_traits<char16_t>::length(static_cast<const char16_t*>(text)) + 1)
                : std::strlen(static_cast<const char*>(text)) + 1;
}

// The record and the data share one zero-filled allocation.
StringTableBlock* newBlock(size_t capacity) {
    // One std::free of the record releases the data too. The capacity must fit 32 bits, since the
    // record stores it so; zero is valid and gives a block without room.
    auto* block =
        static_cast<StringTableBlock*>(std::calloc(1, sizeof(StringTableBlock) + capacity));
    if (!block) return nullptr;
    block->data = reinterpret_cast<char*>(block + 1);
    block->capacity = uint32_t(capacity);
    return block;
}

// Growth links new heap blocks in front of the chain, so the block without an older one stays the
// caller's for the whole life of a packed copy.
bool isCallersBlock(const StringTable* table, const StringTableBlock* block) {
    return (table->placement & kPackedRecord) && !block->older;
}

// A packed index cannot be reallocated in place: give it heap items of its own first.
void ownIndex(StringTable* table) {
    if (!(table->placement & kPackedIndex)) return;
    ArrayOld own{};
    // Room for the present entries and the one about to be pushed, since addText calls this just
    // before its push.
    arrayOldSetCapacity(&own, std::max(table->index.count + 1, kArrayOldFirstCapacity));
    if (table->index.count)
        std::memcpy(own.items, table->index.items, size_t(table->index.count) * sizeof(void*));
    own.count = table->index.count;
    table->index = own;
    // With the bit cleared, later calls return at once and dropIndex treats the items as heap
    // memory to free.
    table->placement &= ~kPackedIndex;
}

// A packed index is only forgotten, because its items lie inside the caller's block; heap items
// are freed. Either way the table is left without items, and the next push starts on the heap.
void dropIndex(StringTable* table) {
    if (table->placement & kPackedIndex)
        table->index = ArrayOld{};
    else
        arrayOldFreeItems(&table->index);
    table->placement &= ~kPackedIndex;
}

StringTableBlock* blockWithRoom(StringTable* table, size_t need) {
    // Older blocks are searched as well, so a short text can still fill the tail of a block that
    // was too small for an earlier, longer one.
    for (StringTableBlock* b = table->newest; b; b = b->older)
        if (b->capacity - b->used >= need) return b;
    // Blocks double, up to the largest size; a text longer than that gets a block of its own
    // exact size. Each new block is searched in turn until one holds the text.
    while (true) {
        // For a text of 300 bytes in a new table, the 128-byte block is followed by one of 256 and
        // then one of 512, which takes it. The 256-byte block stays in the chain for shorter
        // texts.
        size_t capacity = table->newest ? size_t(table->newest->capacity) * 2 : 0;
        capacity = std::clamp<size_t>(capacity, kStrTableFirstBlockBytes, kStrTableMaxBlockBytes);
        // A text of 200000 bytes gets its block on the first pass. The block after that is clamped
        // back to kStrTableMaxBlockBytes, so one huge text does not inflate later growth.
        if (need > kStrTableMaxBlockBytes) capacity = need;
        StringTableBlock* block = newBlock(capacity);
        if (!block) return nullptr;
        // Linked before the size test, so a block that proves too small still belongs to the table
        // and is freed with it.
        block->older = table->newest;
        table->newest = block;
        if (capacity >= need) return block;
    }
}

const void* addText(StringTable* table, const void* text, bool wide) {
    // Mixing widths is refused because a table records one width for all its texts, and textBytes
    // would measure the others wrongly.
    if (!table || !text || isWide(table) != wide) return nullptr;
    size_t need = textBytes(text, wide);
    // Block sizes and used counts are 32-bit, so a longer text could not be recorded.
    if (need > std::numeric_limits<uint32_t>::max()) return nullptr;
    StringTableBlock* block = blockWithRoom(table, need);
    if (!block) return nullptr;
    char* copy = block->data + block->used;
    std::memcpy(copy, text, need);
    block->used += uint32_t(need);
    if (isIndexed(table)) {
        ownIndex(table);
        arrayOldPush(&table->index, copy);
    }
    return copy;
}

int addIndexed(StringTable* table, const void* text, bool wide) {
    if (!addText(table, text, wide) || !isIndexed(table)) return -1;
    // The push in addText has just put the copy last, so its index is one less than the count.
    return table->index.count - 1;
}

// Bytes of every indexed text with its terminator.
size_t indexedTextBytes(const StringTable* table) {
    size_t bytes = 0;
    for (int i = 0; i < table->index.count; ++i)
        bytes += textBytes(table->index.items[i], isWide(table));
    return bytes;
}

}  // namespace

// ---- Tables ----

StringTable* strTableCreate(int mode) {
    auto* table = static_cast<StringTable*>(std::calloc(1, sizeof(StringTable)));
    if (!table) return nullptr;
    table->flags = uint32_t(mode & kModeBits);
    // The zeroed record already means an empty heap index and no packed parts; only the flags and
    // the first block need setting.
    table->newest = newBlock(kStrTableFirstBlockBytes);
    if (!table->newest) {
        std::free(table);
        return nullptr;
    }
    return table;
}

int strTableSetMode(StringTable* table, int mode) {
    if (!table) return 0;
    // Any stored text fixes the mode: its width could no longer be told, or it would be missing
    // from an index started later. After strTableClear the mode can change again.
    for (const StringTableBlock* b = table->newest; b; b = b->older)
        if (b->used) return 0;
    table->flags = (table->flags & ~uint32_t(kModeBits)) | uint32_t(mode & kModeBits);
    return 1;
}

int strTableGetMode(const StringTable* table) {
    return table ? int(table->flags & kModeBits) : 0;
}

void strTableSetReadOnly(StringTable* table) {
    if (table) table->flags |= kStrTableReadOnly;
}

const char* strTableAdd(StringTable* table, const char* text) {
    return static_cast<const char*>(addText(table, text, false));
}

const char16_t* strTableAdd(StringTable* table, const char16_t* text) {
    return static_cast<const char16_t*>(addText(table, text, true));
}

int strTableAddIndexed(StringTable* table, const char* text) {
    return addIndexed(table, text, false);
}

int strTableAddIndexed(StringTable* table, const char16_t* text) {
    return addIndexed(table, text, true);
}

const char* strTableGetString(const StringTable* table, int index) {
    if (!table || !isIndexed(table) || index < 0 || index >= table->index.count) return nullptr;
    return static_cast<const char*>(table->index.items[index]);
}

int strTableCount(const StringTable* table) {
    // Zero for an unindexed table even when it holds texts; the size and serial routines rely on
    // this to skip the index.
    return table && isIndexed(table) ? table->index.count : 0;
}

void strTableForEach(const StringTable* table, int (*fn)(const char* text)) {
    if (!table || !fn || !isIndexed(table)) return;
    bool readOnly = table->flags & kStrTableReadOnly;
    for (int i = 0; i < table->index.count; ++i) {
        const char* text = readOnly ? nullptr : static_cast<const char*>(table->index.items[i]);
        if (!fn(text)) return;
    }
}

void strTableClear(StringTable* table) {
    if (!table) return;
    // The blocks and their bytes stay, but later adds write over them, so pointers handed out
    // earlier must no longer be used.
    for (StringTableBlock* b = table->newest; b; b = b->older)
        b->used = 0;
    dropIndex(table);
}

void strTableDestroy(StringTable* table) {
    if (!table) return;
    for (StringTableBlock* b = table->newest; b;) {
        // Read before the free, which takes the link away with the record.
        StringTableBlock* older = b->older;
        if (!isCallersBlock(table, b)) std::free(b);
        b = older;
    }
    dropIndex(table);
    // For a packed copy the record stays in the caller's block, which the caller releases
    // afterwards.
    if (!(table->placement & kPackedRecord)) std::free(table);
}

size_t strTableGetMemoryUsage(const StringTable* table) {
    if (!table) return 0;
    // Counts index entries in use, not spare index capacity, and includes parts that lie in a
    // caller's block.
    size_t bytes = sizeof(StringTable);
    for (const StringTableBlock* b = table->newest; b; b = b->older)
        bytes += sizeof(StringTableBlock) + b->capacity;
    return bytes + size_t(strTableCount(table)) * sizeof(void*);
}

size_t strTableGetUsedBytes(const StringTable* table) {
    size_t bytes = 0;
    if (table)
        for (const StringTableBlock* b = table->newest; b; b = b->older)
            bytes += b->used;
    return bytes;
}

size_t strTableGetPackedSize(const StringTable* table) {
    if (!table) return 0;
    // Indexed narrow texts "ab" and "c" need the two records, two pointers and 5 bytes of text.
    return sizeof(StringTable) + sizeof(StringTableBlock) +
           size_t(strTableCount(table)) * sizeof(void*) +
           (isIndexed(table) ? indexedTextBytes(table) : 0);
}

StringTable* strTableCopyToBlock(size_t bytes, void* block, const StringTable* source) {
    if (!source || !block || !isIndexed(source)) return nullptr;
    size_t packed = strTableGetPackedSize(source);
    // Subtracting the fixed parts gives the text bytes without measuring every text again; they
    // become the capacity of the single block, which must fit 32 bits.
    size_t text = packed - sizeof(StringTable) - sizeof(StringTableBlock) -
                  size_t(source->index.count) * sizeof(void*);
    if (bytes < packed || text > std::numeric_limits<uint32_t>::max()) return nullptr;
    std::memset(block, 0, packed);
    static_assert(sizeof(StringTable) % alignof(StringTableBlock) == 0 &&
                      sizeof(StringTableBlock) % alignof(void*) == 0,
                  "the parts of a packed copy stay aligned back to back");
    // The layout is record, block record, index items, text bytes. The links between them are
    // absolute addresses, so the copy can be used only at the address where it was built.
    auto* copy = static_cast<StringTable*>(block);
    auto* only = reinterpret_cast<StringTableBlock*>(copy + 1);
    auto** items = reinterpret_cast<void**>(only + 1);
    only->data = reinterpret_cast<char*>(items + source->index.count);
    only->capacity = uint32_t(text);
    copy->newest = only;
    // The read-only bit is not carried over; strTableSetReadOnly has to mark the copy afterwards
    // if it is wanted.
    copy->flags = source->flags & kModeBits;
    copy->placement = kPackedRecord | kPackedIndex;
    // The capacity is exact and the count starts at zero; the loop raises it once each text is in
    // place, ending with count equal to capacity.
    copy->index = ArrayOld{0, source->index.count, items};
    for (int i = 0; i < source->index.count; ++i) {
        size_t need = textBytes(source->index.items[i], isWide(source));
        char* at = only->data + only->used;
        std::memcpy(at, source->index.items[i], need);
        only->used += uint32_t(need);
        items[copy->index.count++] = at;
    }
    return copy;
}

bool strTableCheckPacked(const void* image, size_t bytes) {
    constexpr size_t kHeader = sizeof(StringTable) + sizeof(StringTableBlock);
    if (!image || uintptr_t(image) % alignof(StringTable) != 0 || bytes < kHeader) return false;
    StringTable table;
    StringTableBlock only;
    // Copied into locals, so the tests on the two records all use one set of values.
    std::memcpy(&table, image, sizeof table);
    std::memcpy(&only, static_cast<const char*>(image) + sizeof table, sizeof only);
    auto* start = static_cast<const char*>(image);
    auto* items = reinterpret_cast<void* const*>(start + kHeader);
    if (table.flags != (kStrTableIndexed | kStrTableReadOnly) &&
        table.flags != (kStrTableIndexed | kStrTableReadOnly | kStrTableWide))
        return false;
    // The stored pointers must equal the addresses computed from image, so a copy seen at another
    // address than the one it was built at is refused.
    if (table.placement != (kPackedRecord | kPackedIndex) || table.sharedHandle ||
        reinterpret_cast<const char*>(table.newest) != start + sizeof table || only.older ||
        table.index.items != items || table.index.count < 0 ||
        table.index.count != table.index.capacity)
        return false;
    size_t count = size_t(table.index.count);
    // Dividing the space left, instead of multiplying the count, keeps the test free of overflow.
    if (count > (bytes - kHeader) / sizeof(void*)) return false;
    const char* data = start + kHeader + count * sizeof(void*);
    size_t room = size_t(start + bytes - data);
    if (only.data != data || only.capacity > room || only.used != only.capacity) return false;
    bool wide = table.flags & kStrTableWide;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each text must start exactly where the previous one ended. An entry beyond the last text
        // byte fails here too.
        if (items[i] != data + at || at >= only.used) return false;
        size_t left = only.used - at;
        size_t need = 0;
        if (wide) {
            // Steps by whole char16_t units, so two zero bytes that straddle units do not count as
            // a terminator: in 41 00 00 42 no unit is zero.
            for (size_t k = 0; k + 1 < left && !need; k += 2)
                if (data[at + k] == 0 && data[at + k + 1] == 0) need = k + 2;
        } else if (const void* end = std::memchr(data + at, 0, left)) {
            need = size_t(static_cast<const char*>(end) - (data + at)) + 1;
        }
        if (!need) return false;
        at += need;
    }
    // Bytes left after the last text make the image invalid. An empty table passes, with both
    // numbers zero.
    return at == only.used;
}

StashTable strTableMakeIndexTable(const StringTable* table) {
    if (!table || !isIndexed(table)) return nullptr;
    // The keys point into the table's own blocks, so the table must outlive the map and must not
    // be cleared while the map is in use.
    StashTable map = stashTableCreateWithStringKeys(
        table->index.count, isWide(table) ? kStashCreateWideKeys : 0, __FILE__, __LINE__);
    for (int i = 0; i < table->index.count; ++i)
        stashAddInt(map, table->index.items[i], i, false);
    return map;
}

// ---- Serial form ----

size_t serWriteU32(SimpleBuf* buffer, uint32_t value) {
    // Shifts fix the byte order whatever the machine's own: 0x01020304 is written as 04 03 02 01.
    unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return SimpleBufWrite(buffer, sizeof bytes, bytes);
}

size_t serReadU32(SimpleBuf* buffer, uint32_t* value) {
    // Zeroed first, so a short read still gives a defined value; callers compare the returned
    // count with 4 to notice it.
    unsigned char bytes[4] = {};
    size_t got = SimpleBufRead(buffer, sizeof bytes, bytes);
    *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
             uint32_t(bytes[3]) << 24;
    return got;
}

size_t strTableWrite(SimpleBuf* buffer, const StringTable* table) {
    if (!buffer || !table) return 0;
    size_t count = size_t(strTableCount(table));
    size_t bytes = isIndexed(table) ? indexedTextBytes(table) : 0;
    if (bytes > std::numeric_limits<uint32_t>::max()) return 0;
    // The extra 8 bytes are the two numbers in front. Texts "ab" and "c" give 2, 5 and then 5
    // bytes, 13 in all; an unindexed table gives two zeros.
    SimpleBufReserve(buffer, buffer->size + bytes + 8);
    size_t written = serWriteU32(buffer, uint32_t(count));
    written += serWriteU32(buffer, uint32_t(bytes));
    for (size_t i = 0; i < count; ++i) {
        const void* text = table->index.items[i];
        written += SimpleBufWrite(buffer, textBytes(text, isWide(table)), text);
    }
    return written;
}

StringTable* strTableRead(SimpleBuf* buffer) {
    if (!buffer) return nullptr;
    uint32_t count = 0, bytes = 0;
    if (serReadU32(buffer, &count) != 4 || serReadU32(buffer, &bytes) != 4) return nullptr;
    // The sizes come from a file: check them against what the buffer holds before allocating,
    // taking the bytes that are there as a short read would.
    size_t available = buffer->position < buffer->size ? buffer->size - buffer->position : 0;
    if (bytes > available) {
        buffer->position = buffer->size;
        return nullptr;
    }
    // Every text takes at least its terminator.
    if (count > bytes || count > uint32_t(std::numeric_limits<int>::max())) {
        // Skips the text bytes as a successful read would, so the position is the same for
        // whatever follows in the buffer.
        buffer->position += bytes;
        return nullptr;
    }
    auto* table = static_cast<StringTable*>(std::calloc(1, sizeof(StringTable)));
    StringTableBlock* block = newBlock(bytes);
    if (!table || !block) {
        // Either allocation may be the one that failed; std::free accepts null for it.
        std::free(table);
        std::free(block);
        buffer->position += bytes;
        return nullptr;
    }
    table->flags = kStrTableIndexed;
    table->newest = block;
    SimpleBufRead(buffer, bytes, block->data);
    block->used = bytes;
    arrayOldInit(&table->index, int(count));
    const char* at = block->data;
    const char* end = block->data + bytes;
    for (uint32_t i = 0; i < count; ++i) {
        // The search stops at the end of the block. With a count of 2 over the 3 bytes of "ab",
        // the second search covers no bytes and the data is refused.
        const void* zero = std::memchr(at, 0, size_t(end - at));
        if (!zero) {
            strTableDestroy(table);
            return nullptr;
        }
        arrayOldPush(&table->index, const_cast<char*>(at));
        at = static_cast<const char*>(zero) + 1;
    }
    // The count was reached but bytes remain, so the two numbers in the header disagree.
    if (at != end) {
        strTableDestroy(table);
        return nullptr;
    }
    return table;
}

void strTableDumpTracking() {
    consolePrintf("String table tracking is not compiled in.\n");
}

// ---- ASCII routines ----

int asciiStricmp(const char* a, const char* b) {
    return nocase::compare(a, b);
}

int asciiStrnicmp(const char* a, const char* b, size_t n) {
    return nocase::compareN(a, b, n);
}

void asciiStrupr(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - ('a' - 'A'));
}

int strCmpIgnoreUnderscore(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Skipping before each comparison also covers trailing underscores, so "my_Name_" equals
        // "MYNAME".
        while (*a == '_')
            ++a;
        while (*b == '_')
            ++b;
        unsigned ca = nocase::fold(static_cast<unsigned char>(*a));
        unsigned cb = nocase::fold(static_cast<unsigned char>(*b));
        // Once the characters are equal, testing ca alone is enough to know that both texts have
        // ended.
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}

const char* strStripUnderscores(const char* text) {
    thread_local char buffer[kStripUnderscoresBufferSize];
    size_t n = 0;
    // Stops at 1023 kept characters to leave room for the terminator; a null text gives an empty
    // result.
    for (; text && *text && n + 1 < sizeof buffer; ++text)
        if (*text != '_') buffer[n++] = *text;
    buffer[n] = '\0';
    return buffer;
}

size_t strCatLimited(char* buffer, const char* text) {
    // Looks at no more than the first 286 bytes, so the terminator lands at offset 286 at most,
    // the last byte of the buffer. A text already that long gains nothing.
    size_t length = strnlen(buffer, kStrCatLimitedMaxLength);
    while (length < kStrCatLimitedMaxLength && text && *text)
        buffer[length++] = *text++;
    buffer[length] = '\0';
    return length;
}

namespace {

// Unsigned arithmetic wraps as the original's unchecked int did, without undefined behaviour.
template <class Int>
Int simpleToInt(const char* text) {
    using U = std::make_unsigned_t<Int>;
    if (!text) return 0;
    while (*text == ' ')
        ++text;
    // The sign must touch the digits: "- 5" gives 0, because the blank after the sign ends the
    // number.
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    U value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = U(value * 10 + U(*text - '0'));
    // Negating while unsigned lets "-2147483648" come out exactly as an int, though its positive
    // value would not fit. Likewise "4294967301" wraps to 5.
    return Int(negative ? U(0) - value : value);
}

}  // namespace

int strToIntSimple(const char* text) {
    return simpleToInt<int>(text);
}

int64_t strToInt64Simple(const char* text) {
    return simpleToInt<int64_t>(text);
}

float strToFloatFast(const char* text) {
    if (!text) return 0.0f;
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        double weight = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, weight *= 0.1)
            value += (*p - '0') * weight;
    }
    // "12.5" and "12.5e0" use the value built here. "2e3", " 5" and "+5" stop at a character that
    // does not qualify.
    bool direct = *p == '\0' || ((*p == 'e' || *p == 'E') && strToIntSimple(p + 1) == 0);
    // Starts again from the beginning of the text, sign included, so nothing from the partial
    // conversion is used.
    if (!direct) return float(std::strtod(text, nullptr));
    return float(negative ? -value : value);
}

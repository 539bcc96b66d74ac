// Handlers of the token types that hold text and bytes: strings, file names, the source-file
// name, fixed characters, raw blocks, pointed-to blocks with a size field, the used-field bits,
// hash tables, and the types that store nothing.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/simplebuf.h"
#include "core/stashtable.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"
#include "textparser/tptext.h"

namespace {

// Dropped raw values up to this size are read into the stack.
constexpr size_t kScratchOnStack = 1024;

// Rounds offset up to the next multiple of alignment, which must not be zero: 13 with 4 gives 16 /
// 4 * 4 = 16, while 12 stays 12 because 15 / 4 is 3. The binary padding and the record layout both
// use it.
uint32_t align(uint32_t offset, uint32_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// Null for an absent text, else the text; an in-place buffer is never absent.
const char* textOf(const ParseTableRow* table, int row, const void* rec, int elem) {
    return tokenStoreGetString(row, table, rec, elem);
}

// Stores text as element elem, keeping an absent source absent in pointer arrays (an empty text
// there is a text of its own).
void storeCopy(const ParseTableRow* table, int row, void* rec, int elem, const char* text,
               StructAllocator allocator, void* context) {
    if (!text && tokenStoreKind(row, table) == STORE_PTR_EARRAY) {
        // With no allocator, the old text is freed before the slot becomes null. With an
        // allocator, the slot is only overwritten.
        if (!allocator) tokenStoreFreeString(row, table, rec, elem);
        tokenStoreSetPointer(row, table, rec, elem, nullptr);
        return;
    }
    tokenStoreSetString(row, table, rec, elem, text, allocator, context);
}

// The size integer of a POINTER or USEDFIELD row lies at offset param of the record.
int32_t* blockSizeOf(const ParseTableRow* table, int row, const void* rec) {
    // param is a byte offset from the start of the record here, not a size or a default. The
    // const_cast lets the writers and comparers, which hold a const record, share this helper with
    // the code that changes the integer.
    return reinterpret_cast<int32_t*>(const_cast<char*>(static_cast<const char*>(rec)) +
                                      table[row].param);
}
// Gives the address of the pointer field, not the block, so that callers can replace the block as
// well as read it.
void** blockOf(const ParseTableRow* table, int row, const void* rec) {
    return reinterpret_cast<void**>(tokenStoreField(row, table, rec));
}

// Frees the block when its size must change and makes a zeroed one of the new size.
void resizeBlock(const ParseTableRow* table, int row, void* rec, uint32_t size) {
    void** block = blockOf(table, row, rec);
    int32_t* current = blockSizeOf(table, row, rec);
    // A block that already has the right size is kept with its old contents, not zeroed, so a
    // caller has to overwrite all of it. In every other case the old block goes, and block and
    // size change together: size 0 or failed memory leaves a null pointer and a size of 0.
    if (*block && uint32_t(*current) == size) return;
    std::free(*block);
    *block = size ? std::calloc(1, size) : nullptr;
    *current = *block ? int32_t(size) : 0;
}

// The field holds the table handle itself. Its address is returned so that destroying and copying
// can put a new handle in the record.
StashTable* stashOf(const ParseTableRow* table, int row, const void* rec) {
    return reinterpret_cast<StashTable*>(tokenStoreField(row, table, rec));
}

}  // namespace

// ---- File names ----

char* tpNormaliseFileName(char* path) {
    // Null passes straight through. Other text is changed in place, so callers hand over a
    // writable copy of their own.
    if (!path) return nullptr;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which bytes above 127 give where char is signed.
    for (char* p = path; *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return forwardSlashes(path);
}

namespace tp {

// ---- Field meanings ----

int fieldMeaningIgnore(const ParseTableRow*, int, int) {
    return FIELD_NONE;
}

// In these functions, which 0 asks about the row's param and which 1 about its subtable. For
// strings the meaning of param follows the storage: an element count in a fixed array, nothing in
// a growing array, the address of a default text behind a pointer, the buffer size in place.
// FIXED_ARRAY is tested first, so it wins when other storage bits are set too.
int fieldMeaningString(const ParseTableRow* table, int row, int which) {
    uint32_t type = table[row].type;
    if (which == 1) return FIELD_STATICDEFINELIST;
    if (which != 0) return FIELD_NONE;
    if (type & FIXED_ARRAY) return FIELD_NUM_ELEMENTS;
    if (type & EARRAY) return FIELD_NONE;
    return (type & INDIRECT) ? FIELD_DEFAULT_STRING : FIELD_STRING_LENGTH;
}

// param is the number of bytes in place, which the raw handlers below use for every copy, read and
// write.
int fieldMeaningRaw(const ParseTableRow*, int, int which) {
    return which == 0 ? FIELD_SIZE : FIELD_NONE;
}

// param is the offset of the block's size integer within the record. pointerLayout fills it in for
// a table laid out at run time.
int fieldMeaningPointer(const ParseTableRow*, int, int which) {
    return which == 0 ? FIELD_SIZE_OFFSET : FIELD_NONE;
}

namespace {
// Unlike fieldMeaningString there is no length case: a row that is no array has a default text in
// param.
int linkParamMeaning(uint32_t type) {
    if (type & FIXED_ARRAY) return FIELD_NUM_ELEMENTS;
    if (type & EARRAY) return FIELD_NONE;
    return FIELD_DEFAULT_STRING;
}
}  // namespace

int fieldMeaningLink(const ParseTableRow* table, int row, int which) {
    if (which == 0) return linkParamMeaning(table[row].type);
    return which == 1 ? FIELD_LINK_DESC : FIELD_NONE;
}

int fieldMeaningReference(const ParseTableRow* table, int row, int which) {
    if (which == 0) return linkParamMeaning(table[row].type);
    return which == 1 ? FIELD_DICTIONARYNAME : FIELD_NONE;
}

int fieldMeaningStruct(const ParseTableRow*, int, int which) {
    if (which == 0) return FIELD_STRUCT_SIZE;
    return which == 1 ? FIELD_SUBTABLE : FIELD_NONE;
}

// ---- END: its keyword ends the record being read ----

int endParse(Tokenizer*, const ParseTableRow*, int, void*, int, ParserUnknownTokenFn) {
    // The only parse handler here that returns 1. The others return 0 even after an error, so that
    // reading goes on with the next field of the record.
    return 1;
}

// ---- Strings (FIXEDSTRING in place, STRING, STRINGARRAY elements; file names share most) ----

void stringSetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    // Only a pointer string takes a default text; in-place and array strings get nothing.
    if (tokenStoreKind(row, table) != STORE_PTR_SINGLE || !table[row].param) return;
    // param is an integer wide enough for a pointer, and for this storage it carries the address
    // of the default text. The check above has ruled out 0, which means no default.
    tokenStoreSetString(row, table, rec, elem, reinterpret_cast<const char*>(table[row].param),
                        nullptr, nullptr);
}

void stringDestroy(const ParseTableRow* table, int row, void* rec, int elem) {
    tokenStoreFreeString(row, table, rec, elem);
}

bool stringWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                    int* bytes, uint32_t, uint32_t) {
    *bytes += int(WritePascalString(out, textOf(table, row, rec, elem)));
    return true;
}

bool stringReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                   int* bytes) {
    // One buffer per thread for texts read from bin files, not a heap block for each text.
    thread_local char text[kBinStringMax];
    // Stays false unless ReadPascalString reports a whole text. The field then keeps its old value
    // and the read fails, though the bytes taken are still added to *bytes.
    bool complete = false;
    *bytes += int(ReadPascalString(in, text, kBinStringMax, &complete));
    if (complete) tokenStoreSetString(row, table, rec, elem, text, nullptr, nullptr);
    return complete;
}

void stringSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*,
                    const void* newRec, int elem, bool, bool, bool, uint32_t, uint32_t) {
    // The whole text, absolute or not.
    pktSendString(pkt, textOf(table, row, newRec, elem));
}

void stringRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem, bool,
                    ParseRecvSlot* slot) {
    // The text is taken from the packet before deciding whether to keep it. Returning earlier
    // would leave its bits in the stream and the next field would read them as its own.
    const char* text = parserRecvString(pkt);
    if (!rec || parserRecvDropped(pkt, slot)) return;
    tokenStoreSetString(row, table, rec, elem, text, nullptr, nullptr);
    // Reached only once the value is stored. A dropped value returns above and leaves the slot's
    // id as it was.
    parserRecvTakeId(pkt, slot);
}

// Copies the text into the caller's buffer, cutting it when it is too long, and still returns true
// then. An absent text gives an empty string. False means only that there was no room even for the
// terminator.
bool stringToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                    int size) {
    if (!buffer || size <= 0) return false;
    const char* text = textOf(table, row, rec, elem);
    if (!text) text = "";
    // One byte is kept for the terminator: with size 4, "hello" gives min(5, 3) = 3 and the buffer
    // holds "hel".
    size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return true;
}

// Null and empty text both free the stored string, so an empty input makes the field absent and is
// not stored as an empty text.
bool stringFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    if (text && text[0])
        tokenStoreSetString(row, table, rec, elem, text, nullptr, nullptr);
    else
        tokenStoreFreeString(row, table, rec, elem);
    return true;
}

int stringCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    const char* x = textOf(table, row, a, elem);
    const char* y = textOf(table, row, b, elem);
    // An absent text sorts before a present one: the result is 0 when both are absent, 1 when only
    // a has a text and -1 when only b has one.
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    return nocase::compare(x, y);
}

size_t stringMemSize(const ParseTableRow* table, int row, const void* rec, int elem) {
    // Pooled texts are counted too: a deep copy into one block copies them (another process
    // cannot read this one's string pool).
    return tokenStoreStringSize(row, table, rec, elem);
}

void stringLayout(ParseTableRow* table, int row, uint32_t* offset) {
    // An in-place buffer is plain characters, so it starts at the running offset with no alignment
    // and takes param bytes. The other storage kinds need only an aligned pointer slot.
    if (tokenStoreKind(row, table) == STORE_SINGLE) {
        table[row].offset = *offset;
        *offset += uint32_t(table[row].param);
        return;
    }
    pointerSlotLayout(table, row, offset);
}

void stringCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                     StructAllocator allocator, void* context) {
    if (tokenStoreKind(row, table) == STORE_SINGLE) return;  // copied with the record's bytes
    // dest's pointer is the source's own: drop it, never free it.
    tokenStoreClearString(row, table, dest, elem);
    const char* text = textOf(table, row, src, elem);
    // An absent source leaves the slot as cleared above. Otherwise the text goes through the
    // allocator, so that a copy into one block keeps its texts inside that block.
    if (text) tokenStoreSetString(row, table, dest, elem, text, allocator, context);
}

void stringCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                StructAllocator, void*, uint32_t, uint32_t) {
    // Passes no allocator whatever the caller gave. storeCopy keeps an absent array element
    // absent, where a plain store would not tell it from an empty one.
    storeCopy(table, row, dest, elem, textOf(table, row, src, elem), nullptr, nullptr);
}

// ---- File names (FIXEDFILENAME, FILENAME, and CURRENTFILE's string forms) ----

bool fileNameToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                      int size) {
    // The stored text is lower-cased in place, then copied.
    if (char* text = const_cast<char*>(textOf(table, row, rec, elem))) {
        for (char* p = text; *p; ++p)
            *p = char(std::tolower(static_cast<unsigned char>(*p)));
    }
    return stringToString(table, row, rec, elem, buffer, size);
}

bool fileNameFromString(const ParseTableRow* table, int row, void* rec, int elem,
                        const char* text) {
    if (!text || !text[0]) {
        tokenStoreFreeString(row, table, rec, elem);
        return true;
    }
    // text is const and the normalising writes in place, so it works on a private copy, which is
    // freed once the string has been stored.
    char* path = strdup(text);
    tpNormaliseFileName(path);
    tokenStoreSetString(row, table, rec, elem, path, nullptr, nullptr);
    std::free(path);
    return true;
}

// ---- FIXEDCHAR and RAW: param bytes in place ----

void fixedCharSetDefault(const ParseTableRow* table, int row, void* rec, int) {
    // Clears the whole field, not just the first character, because fixedCharWriteText looks at
    // all param bytes when deciding whether there is anything to write.
    std::memset(tokenStoreField(row, table, rec), 0, size_t(table[row].param));
}

bool rawWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int,
                 int* bytes, uint32_t, uint32_t) {
    size_t size = size_t(table[row].param);
    static const unsigned char zeros[4] = {};
    // The value is padded with zeros to a multiple of four bytes: a size of 6 gives 8 - 6 = 2, a
    // size of 8 gives 0. The padding is never more than 3, so the four zeros suffice.
    size_t padding = align(uint32_t(size), 4) - size;
    size_t n = size ? SimpleBufWrite(out, size, tokenStoreField(row, table, rec)) : 0;
    n += padding ? SimpleBufWrite(out, padding, zeros) : 0;
    *bytes += int(n);
    // A size of 0 writes nothing and succeeds. Otherwise a short write of either the value or its
    // padding makes the result false.
    return n == size + padding;
}

bool rawReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int, int* bytes) {
    size_t size = size_t(table[row].param);
    size_t got = SimpleBufRead(in, size, tokenStoreField(row, table, rec));
    // The padding skipped is limited to what the buffer still holds. With a size of 6 and one byte
    // left after the value, min(1, 2) = 1 is skipped, so the position never passes the end.
    size_t padding = std::min(SimpleBufRemaining(in), size_t(align(uint32_t(size), 4)) - size);
    in->position += padding;
    *bytes += int(got + padding);
    // Only the value's own bytes decide success; missing padding at the end of the data is
    // accepted.
    return got == size;
}

void rawSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*, const void* newRec,
                 int, bool, bool, bool, uint32_t, uint32_t) {
    // No size is sent with the bytes. The receiver takes the length from its own row, so both
    // sides must agree on param.
    pktSendBitsArray(pkt, int(table[row].param * 8), tokenStoreField(row, table, newRec));
}

void rawRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int, bool,
                 ParseRecvSlot* slot) {
    size_t size = size_t(table[row].param);
    // A size from a peer's table description may be damaged: never more than the packet holds.
    if (uint64_t(size) * 8 > pktBitsLeft(pkt)) {
        // Nothing has been read yet and the field keeps its value. The handler returns nothing, so
        // the mark on the packet is how the failure becomes known.
        pktMarkDamaged(pkt);
        return;
    }
    int bits = int(size * 8);
    if (rec && !parserRecvDropped(pkt, slot)) {
        pktGetBitsArray(pkt, bits, tokenStoreField(row, table, rec));
        parserRecvTakeId(pkt, slot);
        return;
    }
    // A value that is not kept must still be read, or the fields after it would start at the wrong
    // bit. It goes to the stack up to 1024 bytes and to a heap block above that, which is why the
    // free below tests the pointer first.
    unsigned char stack[kScratchOnStack];
    unsigned char* scratch =
        size <= sizeof stack ? stack : static_cast<unsigned char*>(std::malloc(size));
    pktGetBitsArray(pkt, bits, scratch);
    if (scratch != stack) std::free(scratch);
}

int rawCompare(const ParseTableRow* table, int row, const void* a, const void* b, int) {
    // First minus second at the first differing byte.
    return bytesCompare(tokenStoreField(row, table, b), int(table[row].param),
                        tokenStoreField(row, table, a));
}

void rawLayout(ParseTableRow* table, int row, uint32_t* offset) {
    // Bytes need no alignment, so the running offset may end up odd. Rows that need alignment
    // round it up themselves, as pointerSlotLayout does.
    table[row].offset = *offset;
    *offset += uint32_t(table[row].param);
}

void rawCopy(const ParseTableRow* table, int row, void* dest, const void* src, int, StructAllocator,
             void*, uint32_t, uint32_t) {
    // memmove, unlike memcpy, stays defined when source and destination are the same record.
    std::memmove(tokenStoreField(row, table, dest), tokenStoreField(row, table, src),
                 size_t(table[row].param));
}

// ---- POINTER (and USEDFIELD): a block whose size is an integer at offset param ----

void pointerDestroy(const ParseTableRow* table, int row, void* rec, int) {
    // Pointer and size are reset together, so the field reads as empty afterwards and a second
    // call does no harm. pointerParse relies on this for each of its failures.
    void** block = blockOf(table, row, rec);
    std::free(*block);
    *block = nullptr;
    *blockSizeOf(table, row, rec) = 0;
}

bool pointerWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int,
                     int* bytes, uint32_t, uint32_t) {
    void* block = *blockOf(table, row, rec);
    // The size integer counts only when there is a block: a null pointer is written as size 0
    // whatever the integer holds.
    uint32_t size = block ? uint32_t(*blockSizeOf(table, row, rec)) : 0;
    size_t n = SimpleBufWriteU32(out, size);
    if (size) n += SimpleBufWrite(out, size, block);
    *bytes += int(n);
    // The form is a four-byte size and then the bytes, with no padding, unlike RAW. A block of 10
    // bytes must therefore give 14.
    return n == 4 + size_t(size);
}

bool pointerReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int,
                    int* bytes) {
    uint32_t size = 0;
    size_t n = SimpleBufReadU32(in, &size);
    *bytes += int(n);
    if (n != 4) return false;
    // A size beyond the data left is a damaged file: nothing is allocated for it.
    if (size > SimpleBufRemaining(in)) return false;
    // May keep a block of the same size, whose old contents the read below replaces. A size of 0
    // frees the old block, and the next line reports that as success.
    resizeBlock(table, row, rec, size);
    if (!size) return true;
    void* block = *blockOf(table, row, rec);
    // The size is not 0 here, so a null block means that memory ran out.
    if (!block) return false;
    size_t got = SimpleBufRead(in, size, block);
    *bytes += int(got);
    return got == size;
}

void pointerSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*,
                     const void* newRec, int, bool, bool, bool, uint32_t, uint32_t) {
    void* block = *blockOf(table, row, newRec);
    uint32_t size = block ? uint32_t(*blockSizeOf(table, row, newRec)) : 0;
    // The size goes ahead of the bytes even when it is 0; the receiver then empties its own field.
    pktSendBitsAuto(pkt, size);
    if (size) pktSendBitsArray(pkt, int(size * 8), block);
}

void pointerRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int, bool,
                     ParseRecvSlot* slot) {
    // The check below widens the size to 64 bits before multiplying by 8. In 32 bits, a size of
    // 0x20000000 would wrap to 0 and pass.
    uint32_t size = pktGetBitsAuto(pkt);
    // A size the packet cannot hold comes from a damaged packet: nothing is allocated for it
    // and the field is left alone.
    if (uint64_t(size) * 8 > pktBitsLeft(pkt)) return;
    bool keep = rec && !parserRecvDropped(pkt, slot);
    // The bytes of a dropped value are read into a temporary block and thrown away, so that the
    // stream stands at the next field.
    if (!keep) {
        void* scratch = size ? std::malloc(size) : nullptr;
        if (size) pktGetBitsArray(pkt, int(size * 8), scratch);
        std::free(scratch);
        return;
    }
    // After this the block has the sent size, and a size of 0 has freed it.
    resizeBlock(table, row, rec, size);
    if (size) pktGetBitsArray(pkt, int(size * 8), *blockOf(table, row, rec));
    parserRecvTakeId(pkt, slot);
}

int pointerCompare(const ParseTableRow* table, int row, const void* a, const void* b, int) {
    void* x = *blockOf(table, row, a);
    void* y = *blockOf(table, row, b);
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    int32_t sx = *blockSizeOf(table, row, a), sy = *blockSizeOf(table, row, b);
    // Size is compared before contents: any block of 4 bytes sorts before any block of 8, with a
    // result of -4, whatever bytes they hold.
    if (sx != sy) return sx - sy;
    // The sizes are equal here, so one length serves both. The arguments are in the same swapped
    // order as in rawCompare, to give the sign of a minus b.
    return bytesCompare(y, sx, x);
}

size_t pointerMemSize(const ParseTableRow* table, int row, const void* rec, int) {
    // Counts only the block. The size integer and the pointer are part of the record's own bytes.
    return *blockOf(table, row, rec) ? size_t(uint32_t(*blockSizeOf(table, row, rec))) : 0;
}

void pointerLayout(ParseTableRow* table, int row, uint32_t* offset) {
    // The size integer first, then the pointer.
    *offset = align(*offset, 4);
    // Here param is a result: it receives the offset that blockSizeOf later uses. With 8-byte
    // pointers and a running offset of 13, the size lies at 16, the pointer at 24, and the next
    // row starts at 32.
    table[row].param = intptr_t(*offset);
    *offset += 4;
    pointerSlotLayout(table, row, offset);
}

void pointerCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int,
                      StructAllocator allocator, void* context) {
    void** to = blockOf(table, row, dest);
    *to = nullptr;  // the source's block: dropped, not freed
    void* from = *blockOf(table, row, src);
    uint32_t size = uint32_t(*blockSizeOf(table, row, src));
    // Nothing to copy leaves the pointer null. The size integer in dest is not written by this
    // function.
    if (!from || !size) return;
    *to = allocator ? allocator(context, size) : std::malloc(size);
    // When memory ran out the pointer stays null, and the other block handlers test the pointer
    // before they use the size, so the field counts as absent.
    if (*to) std::memcpy(*to, from, size);
}

void pointerCopy(const ParseTableRow* table, int row, void* dest, const void* src, int,
                 StructAllocator, void*, uint32_t, uint32_t) {
    void* from = *blockOf(table, row, src);
    uint32_t size = from ? uint32_t(*blockSizeOf(table, row, src)) : 0;
    void** to = blockOf(table, row, dest);
    int32_t* destSize = blockSizeOf(table, row, dest);
    // A destination block of the right size is reused. Otherwise it is replaced by one that is not
    // zeroed, since the copy below fills all of it. An absent source has size 0, which frees the
    // destination's block and sets its size to 0.
    if (!*to || uint32_t(*destSize) != size) {
        std::free(*to);
        *to = size ? std::malloc(size) : nullptr;
        *destSize = *to ? int32_t(size) : 0;
    }
    if (*to && size) std::memcpy(*to, from, size);
}

// Runs before the record's fields are read and leaves a set of cleared bits. A table of 40 rows
// gets 40 / 32 + 1 = 2 words, or 8 bytes; one of 32 rows also gets 2, as the division is not
// rounded up but always has one added.
void usedFieldPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer*) {
    // One bit per row of the table, in whole 32-bit words.
    uint32_t words = uint32_t(ParserTableRowCount(table)) / 32 + 1;
    void** block = blockOf(table, row, rec);
    // The old block is replaced even when the size is unchanged. resizeBlock would keep it then,
    // and with it the bits of an earlier read.
    std::free(*block);
    *block = std::calloc(words, 4);
    *blockSizeOf(table, row, rec) = int32_t(words * 4);
}

// ---- STASHTABLE ----

void stashDestroy(const ParseTableRow* table, int row, void* rec, int) {
    StashTable* stash = stashOf(table, row, rec);
    stashTableDestroy(*stash);
    *stash = nullptr;
}

size_t stashMemSize(const ParseTableRow* table, int row, const void* rec, int) {
    return stashGetCopySize(*stashOf(table, row, rec));
}

void stashLayout(ParseTableRow* table, int row, uint32_t* offset) {
    pointerSlotLayout(table, row, offset);
}

void stashCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int,
                    StructAllocator allocator, void* context) {
    // dest still holds the source's own handle here, so it is overwritten and not destroyed:
    // destroying it would take the table away from src.
    StashTable from = *stashOf(table, row, src);
    *stashOf(table, row, dest) = from ? stashTableCopy(from, allocator, context) : nullptr;
}

void stashCopy(const ParseTableRow* table, int row, void* dest, const void* src, int,
               StructAllocator allocator, void* context, uint32_t, uint32_t) {
    StashTable* to = stashOf(table, row, dest);
    // Unlike in stashCopyAlloc, dest has a table of its own here, which must be destroyed before
    // its handle is overwritten.
    stashTableDestroy(*to);
    StashTable from = *stashOf(table, row, src);
    *to = from ? stashTableCopy(from, allocator, context) : nullptr;
}

// Gives a row one pointer-sized slot at the next aligned offset and moves the running offset past
// it. Pointer strings, blocks, hash tables and nested records on the heap all get their slots
// here.
void pointerSlotLayout(ParseTableRow* table, int row, uint32_t* offset) {
    *offset = align(*offset, alignof(void*));
    table[row].offset = *offset;
    *offset += sizeof(void*);
}

}  // namespace tp

// ---- Text form (writetext) ----

namespace {

// Begins a line one level deeper than the record's own indent. Callers use it only when show is
// set and must then finish the line with parserEndLine.
void keywordThenBlank(FileWrapper* out, const ParseTableRow* table, int row, int indent) {
    parserWriteLine(indent + 1, out, table[row].name, false);
    parserWriteRawText(out, " ");
}

// True for n of 0 as well, so a field without bytes is left out of the text when show is set.
bool allZero(const void* bytes, size_t n) {
    auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// NOPATH keeps what follows the last '/', or else the last '\'.
const char* withoutPath(const char* text) {
    // A backslash counts only when there is no '/' at all: "a/b\c" gives "b\c". The result points
    // into text, and a path that ends in its separator gives an empty string.
    const char* slash = std::strrchr(text, '/');
    if (!slash) slash = std::strrchr(text, '\\');
    return slash ? slash + 1 : text;
}

}  // namespace

namespace tp {

void stringWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                     int elem, int show, int indent, uint32_t, uint32_t) {
    const char* text = textOf(table, row, rec, elem);
    // An in-place buffer (param is its size) is always written, a pointer text only when it
    // has text or a default.
    if (show && !table[row].param && (!text || !text[0])) return;
    // Reached with a null text when the row has a param or show is off. It is then written as an
    // empty string, so the value still has its place in the output.
    if (!text) text = "";
    // Shortens only what is written; the record keeps its full path.
    if (formatKindOf(table[row].format) == FORMAT_NOPATH) text = withoutPath(text);
    if (show) keywordThenBlank(out, table, row, indent);
    parserWriteString(out, text);
    if (show) parserEndLine(out);
}

void fixedCharWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                        int show, int indent, uint32_t, uint32_t) {
    const char* chars = static_cast<const char*>(tokenStoreField(row, table, rec));
    size_t size = size_t(table[row].param);
    // Looks at every byte, not only the first: a field with a zero first and other bytes after it
    // is still written, as an empty text.
    if (show && allZero(chars, size)) return;
    // The characters may fill the field with no terminator, so the length is bounded by size. The
    // std::string supplies the terminator that the writer needs.
    std::string text(chars, strnlen(chars, size));
    if (show) keywordThenBlank(out, table, row, indent);
    parserWriteString(out, text.c_str());
    if (show) parserEndLine(out);
}

void rawWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                  int show, int indent, uint32_t, uint32_t) {
    const void* bytes = tokenStoreField(row, table, rec);
    if (show && allZero(bytes, size_t(table[row].param))) return;
    if (show) keywordThenBlank(out, table, row, indent);
    parserEncodeRaw(int(table[row].param), out, bytes);
    if (show) parserEndLine(out);
}

void pointerWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                      int show, int indent, uint32_t, uint32_t) {
    void* block = *blockOf(table, row, rec);
    int32_t size = block ? *blockSizeOf(table, row, rec) : 0;
    // An empty block is left out only when show is set. Without show, a lone "0" is written, which
    // pointerParse reads back as no block.
    if (show && !size) return;
    if (show) keywordThenBlank(out, table, row, indent);
    char number[16];
    // The size comes before the encoded bytes because pointerParse must know it before it can make
    // the block. Sixteen characters hold any 32-bit integer, which needs at most 11 and a
    // terminator.
    std::snprintf(number, sizeof number, "%i", size);
    parserWriteRawText(out, number);
    if (size) {
        parserWriteRawText(out, " ");
        parserEncodeRaw(size, out, block);
    }
    if (show) parserEndLine(out);
}

}  // namespace tp

// ---- Reading text (parse) and the source-file name (preread) ----

namespace tp {

int ignoreParse(Tokenizer* tok, const ParseTableRow*, int, void*, int, ParserUnknownTokenFn) {
    // The rest of the line is passed over so that its values are not taken for keywords.
    parserSkipLine(tok);
    return 0;
}

int deprecatedParse(Tokenizer* tok, const ParseTableRow* table, int row, void*, int,
                    ParserUnknownTokenFn) {
    // A warning: the file still reads as it did.
    ErrorFilenamef(tokenizerFileName(tok), "deprecated field %s in %s\n", table[row].name,
                   tokenizerLocation(tok));
    parserSkipLine(tok);
    return 0;
}

int stringParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn) {
    // A keyword without a value leaves the field as it was, while rawParse zeroes its field and
    // pointerParse frees its block.
    if (const char* token = parserNextValue(tok))
        tokenStoreSetString(row, table, rec, elem, token, nullptr, nullptr);
    return 0;
}

int fileNameParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                  ParserUnknownTokenFn) {
    const char* token = parserNextValue(tok);
    if (!token) return 0;
    // The token is const and the normalising writes in place, so it needs its own copy, as in
    // fileNameFromString.
    std::string path = token;
    tpNormaliseFileName(path.data());
    tokenStoreSetString(row, table, rec, elem, path.c_str(), nullptr, nullptr);
    return 0;
}

int fixedCharParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                   ParserUnknownTokenFn) {
    const char* token = parserNextValue(tok);
    if (!token) return 0;
    size_t size = size_t(table[row].param);
    char* chars = static_cast<char*>(tokenStoreField(row, table, rec));
    // A text as long as the field or longer fills it with no terminator: with a size of 4, "HELLO"
    // is stored as "HELL". "AB" is followed by two zero bytes, so nothing of an earlier, longer
    // text remains.
    size_t n = strnlen(token, size);
    std::memcpy(chars, token, n);
    std::memset(chars + n, 0, size - n);
    return 0;
}

int rawParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
             ParserUnknownTokenFn) {
    void* bytes = tokenStoreField(row, table, rec);
    const char* token = parserNextValue(tok);
    if (!token)
        std::memset(bytes, 0, size_t(table[row].param));
    else
        parserDecodeRaw(bytes, tok, token, int(table[row].param), true);
    return 0;
}

int pointerParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn) {
    const char* sizeToken = parserNextValue(tok);
    if (!sizeToken) {
        pointerDestroy(table, row, rec, elem);
        return 0;
    }
    int size = parserParseInt(tok, sizeToken);
    // A negative size must stop here as well as 0, because the conversion to unsigned further down
    // would turn it into a huge one.
    if (size <= 0) {
        pointerDestroy(table, row, rec, elem);
        return 0;
    }
    // A positive size promises data on the same line. Without it the error is reported and the old
    // block is freed, so the record does not keep a stale value.
    if (!parserLineHasValue(tok)) {
        ErrorFilenamef(tokenizerFileName(tok),
                       "Parser: pointer parameter has size but no data %s\n",
                       tokenizerFileName(tok));
        parserSetErrorFlag();
        pointerDestroy(table, row, rec, elem);
        return 0;
    }
    const char* data = tokenizerGet(tok, false);
    // Each character of the token stands for at most four bytes ('z'): a larger size cannot be
    // filled, and nothing is allocated for it.
    bool fits = uint64_t(size) <= 4 * uint64_t(std::strlen(data));
    // With a size of 100, a token of 25 characters passes since 4 * 25 = 100, while one of 20
    // gives only 80. In the second case the size passed on is 0, which frees the old block.
    resizeBlock(table, row, rec, fits ? uint32_t(size) : 0);
    void* block = *blockOf(table, row, rec);
    if (!fits) {
        ErrorFilenamef(tokenizerFileName(tok), "Parser: raw data underrun in %s\n",
                       tokenizerLocation(tok));
        parserSetErrorFlag();
    }
    // The order of the tests matters: decoding runs only when the size fits and there is a block
    // to fill. Any failure frees the block, so a partly decoded one never stays in the record.
    if (!fits || !block || !parserDecodeRaw(block, tok, data, size, false))
        pointerDestroy(table, row, rec, elem);
    return 0;
}

void currentFilePreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok) {
    // When the text does not come from a file there is no name to record, and one left from an
    // earlier read is removed.
    if (!tokenizerReadsFile(tok)) {
        tokenStoreFreeString(row, table, rec, 0);
        return;
    }
    // The tokenizer's name is copied before it is normalised, so the tokenizer's own text stays
    // unchanged. The result has the same form as the names fileNameParse stores.
    std::string path = tokenizerFileName(tok);
    tpNormaliseFileName(path.data());
    tokenStoreSetString(row, table, rec, 0, path.c_str(), nullptr, nullptr);
}

}  // namespace tp

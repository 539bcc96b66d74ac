// The three element walkers (single, fixed array, growing array) through which every
// structure-level operation reaches the token types, and field access by keyword for editors.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "core/strtable.h"
#include "net/packet.h"
#include "system/mathutil.h"
#include "system/strprintf.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/tokenstore.h"

namespace {

// The token type found through the row supplies the operations for one element. The walkers below
// add only the loop over elements, the array storage and the element count, so a type needs no
// array code of its own unless one of the whole-array tests below names it.
const TokenOps& typeOps(const ParseTableRow* table, int row) {
    return tokenTypeOfRow(table[row]).ops;
}
int typeOf(const ParseTableRow* table, int row) {
    return tokenTypeOf(table[row].type);
}

// Types that read and write their whole fixed array in one call.
bool fixedWholeText(int type) {
    // These types get one call with index 0 when parsed, instead of one call per element. The
    // writer must use the same test as the parser, or the text written would not have the form the
    // parser expects.
    return type == TOK_FLAGARRAY_X || type == TOK_QUATPYR_X || type == TOK_MATPYR_X ||
           type == TOK_CONDRGB_X;
}
bool fixedWholeBin(int type) {
    // The answer also decides how differences are sent and received and how receive slots are
    // freed, so those paths must keep using this one test. TOK_MATPYR_X is the one type here; the
    // other types of fixedWholeText go element by element in binary.
    return type == TOK_MATPYR_X;
}
// Types that read and write the elements of their growing array themselves.
bool earrayWholeText(int type) {
    return type == TOK_FUNCTIONCALL_X || type == TOK_UNPARSED_X || type == TOK_EMBEDDEDSTRUCT;
}
bool earrayWholeBin(int type) {
    // TOK_UNPARSED_X and TOK_EMBEDDEDSTRUCT are absent on purpose of the format: in binary they
    // get the walker's leading count and one call per element, although in text they take the
    // whole array. Adding a type here changes its binary layout, because the leading count
    // disappears.
    return type == TOK_FUNCTIONCALL_X;
}
// Types that send and receive their whole growing array (or refuse to: an element count alone
// would leave the receiver looping over elements that carry nothing).
bool earrayWholeDiff(int type) {
    return type == TOK_FUNCTIONCALL_X || type == TOK_UNPARSED_X;
}

int fixedCount(const ParseTableRow* table, int row) {
    // For a fixed array the row's param is the element count. Zero or a negative value gives 0, so
    // the loops over elements do nothing.
    intptr_t n = table[row].param;
    return n > 0 ? int(n) : 0;
}
int earrayCount(const ParseTableRow* table, int row, const void* rec) {
    // A null record counts as an empty array. The difference sender relies on this when there is
    // no old record, and the comparison does too.
    return rec ? tokenStoreCount(row, table, rec) : 0;
}

// ---- Array to string and back, shared by both array walkers ----

bool arrayToString(const ParseTableRow* table, int row, void* rec, int count, char* buffer,
                   int size) {
    // An array of no elements succeeds with an empty string, even for a type without a tostring
    // operation. When a later element fails, the answer is false but the buffer still holds the
    // text of the elements before it.
    if (!buffer || size <= 0) return false;
    buffer[0] = '\0';
    TokenToStringFn op = typeOps(table, row).tostring;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (i) {
            // Three bytes are the comma, the blank and the terminator. Only two are added to used,
            // so the next element overwrites the terminator. Elements "10" and "20" give "10, 20":
            // used goes 2, 4, 6, and the whole needs a buffer of 7 bytes.
            if (size - used < 3) return false;
            std::memcpy(buffer + used, ", ", 3);
            used += 2;
        }
        if (size - used < 2) return false;
        if (!op || !op(table, row, rec, i, buffer + used, size - used)) return false;
        used += int(std::strlen(buffer + used));
    }
    return true;
}

// Sets elements 0.. from the comma-separated pieces of text (at most limit when it is not
// negative); answers the pieces used. *refused tells whether an element refused its piece.
int stringToArray(const ParseTableRow* table, int row, void* rec, const char* text, int limit,
                  bool* refused) {
    *refused = false;
    TokenFromStringFn op = typeOps(table, row).fromstring;
    // With no operation or no text nothing is set and 0 is returned with *refused false, so a
    // caller that needs a certain number of elements has to check the count as well.
    if (!op || !text) return 0;
    char* copy = strdup(text);  // the caller's text stays as it is
    int used = 0;
    char* piece = copy;
    // The limit is tested before a piece is handed on, so surplus text is ignored rather than
    // refused: "1,2,3,4" with limit 3 sets three elements and returns 3.
    while (piece && (limit < 0 || used < limit)) {
        char* comma = std::strchr(piece, ',');
        if (comma) *comma = '\0';
        while (*piece == ' ')
            ++piece;
        // Thus "1,2," yields two pieces and "1,,3" yields just one, since the 3 is never reached.
        // Only leading blanks are skipped, so "1 , 2" hands on "1 " and "2".
        if (!*piece) break;  // an empty piece ends the splitting
        // A refused piece still takes its index, which keeps the following pieces at their own
        // places in the array.
        if (!op(table, row, rec, used, piece)) *refused = true;
        ++used;
        piece = comma ? comma + 1 : nullptr;
    }
    std::free(copy);
    return used;
}

// ---- Receive-id slots of arrays ----

ParseRecvSlot* fixedSlots(ParseRecvSlot* slot) {
    // The slot's value is itself the address of a plain block with one slot per element, allocated
    // in fixedRecvDiff and released in fixedFreeRecvIds. The block has no stored length; both take
    // it from the row's param.
    return reinterpret_cast<ParseRecvSlot*>(*slot);
}
void*** earraySlots(ParseRecvSlot* slot) {
    // Here the slot's storage serves as the growable array's handle, so its address is passed on
    // without reading it. The array functions can then create, grow or destroy the array and
    // update the slot directly. Contrast fixedSlots, which follows the value.
    return reinterpret_cast<void***>(slot);
}
ParseRecvSlot* earraySlotAt(ParseRecvSlot* slot, int i) {
    // Each pointer-sized entry of the array is reused as the slot of one element. Fetch the
    // address again after any change of the array's size, because growing may move the entries.
    return reinterpret_cast<ParseRecvSlot*>(&(*earraySlots(slot))[i]);
}

// ================= Single walker: the type's operation with the caller's arguments =========

void singleSetDefault(const ParseTableRow* t, int r, void* rec, int e) {
    // A type may leave any operation null, and each single function then answers neutrally. For
    // the void operations that means doing nothing.
    if (auto op = typeOps(t, r).setdefault) op(t, r, rec, e);
}
void singleDestroy(const ParseTableRow* t, int r, void* rec, int e) {
    if (auto op = typeOps(t, r).destroy) op(t, r, rec, e);
}
int singleParse(Tokenizer* tok, const ParseTableRow* t, int r, void* rec, int e,
                ParserUnknownTokenFn cb) {
    auto op = typeOps(t, r).parse;
    // Without a parse operation the answer is 0, which lets the record go on; a nonzero answer
    // ends it, as the array walkers also assume.
    return op ? op(tok, t, r, rec, e, cb) : 0;
}
void singleWriteText(FileWrapper* out, const ParseTableRow* t, int r, const void* rec, int e,
                     int show, int indent, uint32_t inc, uint32_t exc) {
    if (auto op = typeOps(t, r).writetext) op(out, t, r, rec, e, show, indent, inc, exc);
}
bool singleWriteBin(SimpleBuf* out, const ParseTableRow* t, int r, const void* rec, int e,
                    int* bytes, uint32_t inc, uint32_t exc) {
    auto op = typeOps(t, r).writebin;
    // A type with nothing to write counts as success, because false would make the caller give up
    // on the whole record. Reading answers the same way, so both directions agree that such a row
    // takes no bytes.
    return op ? op(out, t, r, rec, e, bytes, inc, exc) : true;
}
bool singleReadBin(SimpleBuf* in, const ParseTableRow* t, int r, void* rec, int e, int* bytes) {
    auto op = typeOps(t, r).readbin;
    return op ? op(in, t, r, rec, e, bytes) : true;
}
void singleSendDiff(Packet* pkt, const ParseTableRow* t, int r, const void* o, const void* n, int e,
                    bool abs, bool all, bool delta, uint32_t inc, uint32_t exc) {
    if (auto op = typeOps(t, r).senddiff) op(pkt, t, r, o, n, e, abs, all, delta, inc, exc);
}
void singleRecvDiff(Packet* pkt, const ParseTableRow* t, int r, void* rec, int e, bool abs,
                    ParseRecvSlot* slot) {
    if (auto op = typeOps(t, r).recvdiff) op(pkt, t, r, rec, e, abs, slot);
}
void singleFreeRecvIds(const ParseTableRow* t, int r, ParseRecvSlot* slot) {
    if (auto op = typeOps(t, r).freerecvids) op(t, r, slot);
}
bool singleToString(const ParseTableRow* t, int r, void* rec, int e, char* buffer, int size) {
    auto op = typeOps(t, r).tostring;
    // Unlike the binary functions, a missing operation is a failure here: the caller asked for
    // text and the buffer has not been touched.
    return op ? op(t, r, rec, e, buffer, size) : false;
}
bool singleFromString(const ParseTableRow* t, int r, void* rec, int e, const char* text) {
    auto op = typeOps(t, r).fromstring;
    return op ? op(t, r, rec, e, text) : false;
}
int singleCompare(const ParseTableRow* t, int r, const void* a, const void* b, int e) {
    auto op = typeOps(t, r).compare;
    return op ? op(t, r, a, b, e) : 0;
}
size_t singleMemSize(const ParseTableRow* t, int r, const void* rec, int e) {
    auto op = typeOps(t, r).memsize;
    return op ? op(t, r, rec, e) : 0;
}
void singleLayout(ParseTableRow* t, int r, uint32_t* offset) {
    if (auto op = typeOps(t, r).layout) op(t, r, offset);
}
void singleCopyAlloc(const ParseTableRow* t, int r, void* d, const void* s, int e,
                     StructAllocator a, void* c) {
    if (auto op = typeOps(t, r).copyalloc) op(t, r, d, s, e, a, c);
}
void singleCopy(const ParseTableRow* t, int r, void* d, const void* s, int e, StructAllocator a,
                void* c, uint32_t inc, uint32_t exc) {
    if (auto op = typeOps(t, r).copy) op(t, r, d, s, e, a, c, inc, exc);
}
void singleByteSwap(const ParseTableRow* t, int r, void* rec, int e) {
    if (auto op = typeOps(t, r).byteswap) op(t, r, rec, e);
}

// ================= Fixed-array walker: param elements in place ==============================

void fixedDestroy(const ParseTableRow* t, int r, void* rec, int) {
    // The unnamed last parameter is the caller's element index, which the array walkers mostly
    // ignore because they supply their own indices.
    auto op = typeOps(t, r).destroy;
    if (!op) return;
    for (int i = fixedCount(t, r) - 1; i >= 0; --i)
        op(t, r, rec, i);
}

int fixedParse(Tokenizer* tok, const ParseTableRow* t, int r, void* rec, int,
               ParserUnknownTokenFn cb) {
    auto op = typeOps(t, r).parse;
    if (!op) return 0;
    if (fixedWholeText(typeOf(t, r))) return op(tok, t, r, rec, 0, cb);
    // Parsing starts at element 0 each time, so a keyword that appears twice overwrites the same
    // elements, whereas a growing array would be extended.
    for (int i = 0, n = fixedCount(t, r); i < n; ++i)
        if (op(tok, t, r, rec, i, cb)) return 1;  // the rest stays unread: the record ends
    return 0;
}

// Elements after the keyword, each preceded by a blank and all but the first by a comma.
void writeElements(FileWrapper* out, const ParseTableRow* t, int r, const void* rec, int count,
                   int show, int indent, uint32_t inc, uint32_t exc) {
    auto op = typeOps(t, r).writetext;
    // The keyword and the line end belong to the array as a whole, so elements are written with
    // show 0 and add neither themselves. Three integers come out as the name followed by " 1, 2,
    // 3".
    if (show) parserWriteLine(indent + 1, out, t[r].name, false);
    for (int i = 0; i < count; ++i) {
        parserWriteRawText(out, i ? ", " : " ");
        if (op) op(out, t, r, rec, i, 0, indent, inc, exc);
    }
    if (show) parserEndLine(out);
}

void fixedWriteText(FileWrapper* out, const ParseTableRow* t, int r, const void* rec, int e,
                    int show, int indent, uint32_t inc, uint32_t exc) {
    if (fixedWholeText(typeOf(t, r))) {
        singleWriteText(out, t, r, rec, e, show, indent, inc, exc);
        return;
    }
    writeElements(out, t, r, rec, fixedCount(t, r), show, indent, inc, exc);
}

bool fixedWriteBin(SimpleBuf* out, const ParseTableRow* t, int r, const void* rec, int, int* bytes,
                   uint32_t inc, uint32_t exc) {
    // No element count is written. The reader takes it from the param of its own row, so data can
    // only be read back with a table that has the same count.
    if (fixedWholeBin(typeOf(t, r))) return singleWriteBin(out, t, r, rec, 0, bytes, inc, exc);
    auto op = typeOps(t, r).writebin;
    if (!op) return true;
    // The first element that fails stops the writing, and bytes then still includes what the
    // earlier elements added.
    for (int i = 0, n = fixedCount(t, r); i < n; ++i)
        if (!op(out, t, r, rec, i, bytes, inc, exc)) return false;
    return true;
}

bool fixedReadBin(SimpleBuf* in, const ParseTableRow* t, int r, void* rec, int, int* bytes) {
    if (fixedWholeBin(typeOf(t, r))) return singleReadBin(in, t, r, rec, 0, bytes);
    auto op = typeOps(t, r).readbin;
    if (!op) return true;
    for (int i = 0, n = fixedCount(t, r); i < n; ++i)
        if (!op(in, t, r, rec, i, bytes)) return false;
    return true;
}

void fixedSendDiff(Packet* pkt, const ParseTableRow* t, int r, const void* o, const void* n, int,
                   bool abs, bool all, bool delta, uint32_t inc, uint32_t exc) {
    if (fixedWholeBin(typeOf(t, r))) {
        singleSendDiff(pkt, t, r, o, n, 0, abs, all, delta, inc, exc);
        return;
    }
    auto op = typeOps(t, r).senddiff;
    if (!op) return;
    for (int i = 0, count = fixedCount(t, r); i < count; ++i)
        op(pkt, t, r, o, n, i, abs, all, delta, inc, exc);
}

void fixedRecvDiff(Packet* pkt, const ParseTableRow* t, int r, void* rec, int, bool abs,
                   ParseRecvSlot* slot) {
    if (fixedWholeBin(typeOf(t, r))) {
        singleRecvDiff(pkt, t, r, rec, 0, abs, slot);
        return;
    }
    auto op = typeOps(t, r).recvdiff;
    if (!op) return;
    int count = fixedCount(t, r);
    // The block is made on the first receive and kept for later ones. It must be zeroed, since a
    // zero slot means that nothing has been received yet; the same zero is what fixedFreeRecvIds
    // leaves behind.
    if (slot && !*slot && count)
        *slot = reinterpret_cast<ParseRecvSlot>(std::calloc(size_t(count), sizeof(ParseRecvSlot)));
    // A null slot means the caller keeps no receive ids. The elements are still received, each
    // with a null slot.
    ParseRecvSlot* slots = slot ? fixedSlots(slot) : nullptr;
    // A count from a peer's table description may be damaged: the packet's data ends it.
    for (int i = 0; i < count && !pktEnd(pkt); ++i)
        op(pkt, t, r, rec, i, abs, slots ? &slots[i] : nullptr);
}

void fixedFreeRecvIds(const ParseTableRow* t, int r, ParseRecvSlot* slot) {
    // A type that receives its whole array keeps a plain packet id in the slot.
    if (fixedWholeBin(typeOf(t, r))) {
        singleFreeRecvIds(t, r, slot);
        return;
    }
    if (!slot || !*slot) return;
    ParseRecvSlot* slots = fixedSlots(slot);
    // Every element slot is released before the block that contains it, and clearing the slot
    // afterwards makes a second call return early.
    if (auto op = typeOps(t, r).freerecvids) {
        for (int i = 0, n = fixedCount(t, r); i < n; ++i)
            op(t, r, &slots[i]);
    }
    std::free(slots);
    *slot = 0;
}

bool fixedToString(const ParseTableRow* t, int r, void* rec, int, char* buffer, int size) {
    return arrayToString(t, r, rec, fixedCount(t, r), buffer, size);
}

bool fixedFromString(const ParseTableRow* t, int r, void* rec, int, const char* text) {
    int count = fixedCount(t, r);
    bool refused = false;
    // Success needs exactly as many pieces as the array has elements. For three elements "1,2"
    // answers false, yet the first two have already been set, so a failed call can leave the
    // record partly changed.
    return stringToArray(t, r, rec, text, count, &refused) == count && !refused;
}

int fixedCompare(const ParseTableRow* t, int r, const void* a, const void* b, int) {
    auto op = typeOps(t, r).compare;
    if (!op) return 0;
    // The first element that differs decides the result, so elements compare in index order like
    // the letters of a word.
    for (int i = 0, n = fixedCount(t, r); i < n; ++i)
        if (int c = op(t, r, a, b, i)) return c;
    return 0;
}

size_t fixedMemSize(const ParseTableRow* t, int r, const void* rec, int) {
    auto op = typeOps(t, r).memsize;
    size_t size = 0;
    if (op)
        for (int i = 0, n = fixedCount(t, r); i < n; ++i)
            size += op(t, r, rec, i);
    return size;
}

void fixedLayout(ParseTableRow* t, int r, uint32_t* offset) {
    auto op = typeOps(t, r).layout;
    int n = fixedCount(t, r);
    // An array without elements takes no room: neither the row nor the running offset is changed.
    if (!op || !n) return;
    op(t, r, offset);
    uint32_t first = t[r].offset;  // the row keeps the first element's offset
    // Each call moves the running offset past one more element and also rewrites the row's offset.
    // If three elements of 4 bytes start at 8, the row would end up at 16 and the running offset
    // at 20; the row is then put back to 8.
    for (int i = 1; i < n; ++i)
        op(t, r, offset);
    t[r].offset = first;
}

void fixedCopyAlloc(const ParseTableRow* t, int r, void* d, const void* s, int, StructAllocator a,
                    void* c) {
    if (auto op = typeOps(t, r).copyalloc)
        for (int i = 0, n = fixedCount(t, r); i < n; ++i)
            op(t, r, d, s, i, a, c);
}

void fixedCopy(const ParseTableRow* t, int r, void* d, const void* s, int, StructAllocator a,
               void* c, uint32_t inc, uint32_t exc) {
    if (auto op = typeOps(t, r).copy)
        for (int i = 0, n = fixedCount(t, r); i < n; ++i)
            op(t, r, d, s, i, a, c, inc, exc);
}

void fixedByteSwap(const ParseTableRow* t, int r, void* rec, int) {
    if (auto op = typeOps(t, r).byteswap)
        for (int i = 0, n = fixedCount(t, r); i < n; ++i)
            op(t, r, rec, i);
}

// ================= Growing-array walker: a growable array the field points to ==============

void earrayDestroy(const ParseTableRow* t, int r, void* rec, int) {
    // The elements release what they hold before the array's storage goes, because the operation
    // needs the storage to reach them. Going downwards keeps the remaining indices valid.
    if (auto op = typeOps(t, r).destroy)
        for (int i = earrayCount(t, r, rec) - 1; i >= 0; --i)
            op(t, r, rec, i);
    tokenStoreFreeArray(r, t, rec);
}

int earrayParse(Tokenizer* tok, const ParseTableRow* t, int r, void* rec, int e,
                ParserUnknownTokenFn cb) {
    auto op = typeOps(t, r).parse;
    if (!op) return 0;
    if (earrayWholeText(typeOf(t, r))) return op(tok, t, r, rec, e, cb);
    // One element a value, appended; a keyword on several lines appends to the same array.
    while (parserLineHasValue(tok)) {
        // The index equal to the current count is the place just past the end, where the operation
        // is expected to append. The count is read again on every turn since the operation itself
        // makes the array grow.
        int count = earrayCount(t, r, rec);
        if (op(tok, t, r, rec, count, cb)) return 1;
        if (earrayCount(t, r, rec) == count) break;  // nothing appended: guard against looping
    }
    return 0;
}

void earrayWriteText(FileWrapper* out, const ParseTableRow* t, int r, const void* rec, int e,
                     int show, int indent, uint32_t inc, uint32_t exc) {
    if (earrayWholeText(typeOf(t, r))) {
        singleWriteText(out, t, r, rec, e, show, indent, inc, exc);
        return;
    }
    int count = earrayCount(t, r, rec);
    // An empty array writes nothing at all, not even its keyword.
    if (count) writeElements(out, t, r, rec, count, show, indent, inc, exc);
}

bool earrayWriteBin(SimpleBuf* out, const ParseTableRow* t, int r, const void* rec, int e,
                    int* bytes, uint32_t inc, uint32_t exc) {
    if (earrayWholeBin(typeOf(t, r))) return singleWriteBin(out, t, r, rec, e, bytes, inc, exc);
    // Layout: a 32-bit element count, then the elements. earrayReadBin depends on this order, and
    // the count is present even when it is zero or the type writes no elements.
    int count = earrayCount(t, r, rec);
    size_t n = SimpleBufWriteU32(out, uint32_t(count));
    *bytes += int(n);
    // A short write still adds its bytes to the total before failing, so the caller's byte count
    // matches what really went out.
    if (n != 4) return false;
    auto op = typeOps(t, r).writebin;
    if (!op) return true;
    for (int i = 0; i < count; ++i)
        if (!op(out, t, r, rec, i, bytes, inc, exc)) return false;
    return true;
}

bool earrayReadBin(SimpleBuf* in, const ParseTableRow* t, int r, void* rec, int e, int* bytes) {
    if (earrayWholeBin(typeOf(t, r))) return singleReadBin(in, t, r, rec, e, bytes);
    uint32_t count = 0;
    size_t n = SimpleBufReadU32(in, &count);
    *bytes += int(n);
    if (n != 4) return false;
    auto op = typeOps(t, r).readbin;
    if (!op) return true;
    // Every element takes at least 4 bytes of the data, so room is made at once for no more
    // elements than the data that follows can hold: a damaged count cannot ask for more memory.
    size_t room = std::min(size_t(count), SimpleBufRemaining(in) / 4);
    // With 40 bytes left and a claimed count of 1000000, room is made for 10 elements. Reserving
    // is only a saving of repeated growth; the loop still follows the claimed count and stops when
    // an element fails to read.
    if (room > 1) tokenStoreReserveArray(r, t, rec, int(std::min(room, size_t(INT32_MAX))));
    // The index is checked because elements are addressed by int while the stored count is
    // unsigned.
    for (uint32_t i = 0; i < count; ++i)
        if (i > INT32_MAX || !op(in, t, r, rec, int(i), bytes)) return false;
    return true;
}

void earraySendDiff(Packet* pkt, const ParseTableRow* t, int r, const void* o, const void* n, int e,
                    bool abs, bool all, bool delta, uint32_t inc, uint32_t exc) {
    if (earrayWholeDiff(typeOf(t, r))) {
        singleSendDiff(pkt, t, r, o, n, e, abs, all, delta, inc, exc);
        return;
    }
    // The packet carries the new count, then one bit telling whether the count changed, then the
    // elements. earrayRecvDiff reads in exactly this order, and both parts are sent even if the
    // type has no senddiff operation.
    int count = earrayCount(t, r, n);
    int oldCount = earrayCount(t, r, o);
    bool changed = oldCount != count;
    pktSendBitsAuto(pkt, uint32_t(count));
    pktSendBits(pkt, 1, changed);
    auto op = typeOps(t, r).senddiff;
    if (!op) return;
    // Going from 3 to 4 elements sends all 4 whole; with 4 before and after, each element is
    // compared with its old one under the caller's flags. A null old record counts as 0 elements,
    // so any non-empty array is then sent whole.
    for (int i = 0; i < count; ++i) {
        // A changed count sends every element whole, against no old record.
        if (changed)
            op(pkt, t, r, nullptr, n, i, true, true, false, inc, exc);
        else
            op(pkt, t, r, o, n, i, abs, all, delta, inc, exc);
    }
}

void earrayRecvDiff(Packet* pkt, const ParseTableRow* t, int r, void* rec, int e, bool abs,
                    ParseRecvSlot* slot) {
    if (earrayWholeDiff(typeOf(t, r))) {
        singleRecvDiff(pkt, t, r, rec, e, abs, slot);
        return;
    }
    const TokenOps& ops = typeOps(t, r);
    uint32_t wire = pktGetBitsAuto(pkt);
    bool changed = pktGetBits(pkt, 1) != 0;
    // Clamping keeps the count from turning negative. A wire value of 4294967295 would otherwise
    // become -1, and the slot loop below would go on past an empty array because 0 is greater than
    // -1.
    int count = wire > INT32_MAX ? INT32_MAX : int(wire);
    // This mirrors the sender, which sends absolute values whenever the count changed, whatever
    // its caller asked for. Both sides must agree or the elements would be decoded in the wrong
    // form.
    bool absolute = abs || changed;
    if (slot) {
        void*** slots = earraySlots(slot);
        if (!*slots) eaCreateWithCapacity(slots, 1);
        // Slots past the new count go first, each releasing what it holds.
        while (eaSize(slots) > count) {
            int last = eaSize(slots) - 1;
            if (ops.freerecvids) ops.freerecvids(t, r, earraySlotAt(slot, last));
            eaSetSize(slots, last);
        }
    }
    // The record may be null; the element operations further down are still called, with that
    // null. Otherwise surplus elements are removed from the end, each one destroyed first so that
    // what it holds is released before its place disappears. Going from 5 to 3 removes indices 4
    // and 3.
    if (rec) {
        for (int size = earrayCount(t, r, rec); size > count; --size) {
            if (ops.destroy) ops.destroy(t, r, rec, size - 1);
            tokenStoreRemoveElement(r, t, rec, size - 1);
        }
    }
    if (!ops.recvdiff) return;
    // A damaged count ends with the packet's data, not after count elements.
    for (int i = 0; i < count && !pktEnd(pkt); ++i) {
        ParseRecvSlot* elementSlot = nullptr;
        if (slot) {
            void*** slots = earraySlots(slot);
            // Slots grow one at a time as elements arrive, so a large claimed count allocates
            // nothing in advance. The element's slot address is taken after the growth, never
            // before it.
            if (eaSize(slots) <= i) eaSetSize(slots, i + 1);
            elementSlot = earraySlotAt(slot, i);
        }
        ops.recvdiff(pkt, t, r, rec, i, absolute, elementSlot);
    }
}

void earrayFreeRecvIds(const ParseTableRow* t, int r, ParseRecvSlot* slot) {
    // The test matches the one in earrayRecvDiff. For these types the slot was filled by the type
    // itself and must not be treated as a growable array.
    if (earrayWholeDiff(typeOf(t, r))) {
        singleFreeRecvIds(t, r, slot);
        return;
    }
    if (!slot || !*slot) return;
    if (auto op = typeOps(t, r).freerecvids)
        for (int i = 0, n = eaSize(earraySlots(slot)); i < n; ++i)
            op(t, r, earraySlotAt(slot, i));
    eaDestroy(earraySlots(slot));
    *slot = 0;
}

bool earrayToString(const ParseTableRow* t, int r, void* rec, int, char* buffer, int size) {
    return arrayToString(t, r, rec, earrayCount(t, r, rec), buffer, size);
}

bool earrayFromString(const ParseTableRow* t, int r, void* rec, int, const char* text) {
    bool refused = false;
    // Existing elements are set in place and further pieces use the indices after them. An array
    // of 5 given "7,8" sets elements 0 and 1 and then drops 4, 3 and 2. Null or empty text empties
    // the array and still answers true.
    int used = stringToArray(t, r, rec, text, -1, &refused);
    // Elements past the pieces used go, from the last down.
    int count = earrayCount(t, r, rec);
    if (count > used) {
        if (auto destroy = typeOps(t, r).destroy)
            for (int i = count - 1; i >= used; --i)
                destroy(t, r, rec, i);
        tokenStoreSetArraySize(r, t, rec, used);
    }
    return !refused;
}

int earrayCompare(const ParseTableRow* t, int r, const void* a, const void* b, int) {
    int na = earrayCount(t, r, a), nb = earrayCount(t, r, b);
    // Length decides before content: 2 elements against 3 gives -1 whatever they hold. The equal
    // length that remains lets one index serve both records in the loop.
    if (na != nb) return na - nb;
    auto op = typeOps(t, r).compare;
    if (!op) return 0;
    for (int i = 0; i < na; ++i)
        if (int c = op(t, r, a, b, i)) return c;
    return 0;
}

size_t earrayMemSize(const ParseTableRow* t, int r, const void* rec, int) {
    // The array's own storage is counted first, then whatever each element reports in addition.
    size_t size = tokenStoreArrayMemSize(r, t, rec);
    if (auto op = typeOps(t, r).memsize)
        for (int i = 0, n = earrayCount(t, r, rec); i < n; ++i)
            size += op(t, r, rec, i);
    return size;
}

void earrayLayout(ParseTableRow* t, int r, uint32_t* offset) {
    *offset = (*offset + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    // The record holds just one pointer for the row, whatever the element type, so the type's
    // layout operation is not asked. With 8-byte pointers a running offset of 12 is rounded up to
    // 16 and ends at 24.
    t[r].offset = *offset;
    *offset += sizeof(void*);
}

void earrayCopyAlloc(const ParseTableRow* t, int r, void* d, const void* s, int, StructAllocator a,
                     void* c) {
    // The array itself has to be copied first, since the loop runs over the destination's count
    // and the element operations then work on places that exist there.
    tokenStoreCopyArray(r, t, d, s, a, c);
    if (auto op = typeOps(t, r).copyalloc)
        for (int i = 0, n = earrayCount(t, r, d); i < n; ++i)
            op(t, r, d, s, i, a, c);
}

void earrayCopy(const ParseTableRow* t, int r, void* d, const void* s, int, StructAllocator a,
                void* c, uint32_t inc, uint32_t exc) {
    int count = earrayCount(t, r, s);
    // A different length discards the destination's array, and the copy operations build it up
    // again from index 0. With equal lengths the elements are copied over the existing ones. An
    // empty source therefore leaves the destination empty.
    if (earrayCount(t, r, d) != count) earrayDestroy(t, r, d, 0);
    if (auto op = typeOps(t, r).copy)
        for (int i = 0; i < count; ++i)
            op(t, r, d, s, i, a, c, inc, exc);
}

void earrayByteSwap(const ParseTableRow* t, int r, void* rec, int) {
    if (auto op = typeOps(t, r).byteswap)
        for (int i = 0, n = earrayCount(t, r, rec); i < n; ++i)
            op(t, r, rec, i);
}

// The entries are positional and must follow the field order of TokenOps. Some operations, such as
// destroy and byteswap, have the same signature, so swapping them would still compile.
constexpr TokenOps kSingleWalker = {
    singleSetDefault, singleDestroy,  singleParse,    singleWriteText,   singleWriteBin,
    singleReadBin,    singleSendDiff, singleRecvDiff, singleFreeRecvIds, singleToString,
    singleFromString, singleCompare,  singleMemSize,  singleLayout,      singleCopyAlloc,
    singleCopy,       singleByteSwap,
};

// The null first entry means that callers have to test setdefault before calling it on a walker
// for an array.
constexpr TokenOps kFixedWalker = {
    nullptr,  // array elements have no default
    fixedDestroy,  fixedParse,       fixedWriteText, fixedWriteBin,   fixedReadBin, fixedSendDiff,
    fixedRecvDiff, fixedFreeRecvIds, fixedToString,  fixedFromString, fixedCompare, fixedMemSize,
    fixedLayout,   fixedCopyAlloc,   fixedCopy,      fixedByteSwap,
};

constexpr TokenOps kEArrayWalker = {
    nullptr,  // array elements have no default
    earrayDestroy,  earrayParse,      earrayWriteText, earrayWriteBin,
    earrayReadBin,  earraySendDiff,   earrayRecvDiff,  earrayFreeRecvIds,
    earrayToString, earrayFromString, earrayCompare,   earrayMemSize,
    earrayLayout,   earrayCopyAlloc,  earrayCopy,      earrayByteSwap,
};

// The by-name getter formats numbers here; the next call overwrites it.
char g_byNameNumber[32];

}  // namespace

const TokenOps& tokenWalker(uint32_t type) {
    // The type value carries its storage family as well as the token type, and the family alone
    // selects the walker. Anything that is not one of the two array families is handled as a
    // single value.
    switch (tokenHandlerFamily(type)) {
        case kTokenFamilyEArray:
            return kEArrayWalker;
        case kTokenFamilyFixedArray:
            return kFixedWalker;
        default:
            return kSingleWalker;
    }
}

const TokenOps& tokenWalkerOfFamily(TokenHandlerFamily family) {
    // For callers that already know the family; the mapping must stay the same as in tokenWalker.
    switch (family) {
        case kTokenFamilyEArray:
            return kEArrayWalker;
        case kTokenFamilyFixedArray:
            return kFixedWalker;
        default:
            return kSingleWalker;
    }
}

void ParserSetFieldByName(const ParseTableRow* table, const char* name, const char* text, void* rec,
                          const StaticDefine* defines) {
    if (!table || !name || !rec) return;
    // The search does not stop at a match: every row with this name is set, where the getter below
    // answers from the first one. Names are compared without regard to case, and an unknown name
    // changes nothing.
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (!table[i].name || !nocase::equal(table[i].name, name)) continue;
        StorageKind kind = tokenStoreKind(i, table);
        switch (typeOf(table, i)) {
            case TOK_FIXEDSTRING:
                tokenStoreSetString(i, table, rec, kind == STORE_PTR_EARRAY ? -1 : 0, text, nullptr,
                                    nullptr);
                break;
            case TOK_INT: {
                // A name in defines is turned into its number first, so with RED defined as "3"
                // the text "RED" stores 3. Text without a definition, such as "12", is read as a
                // number, and null text stores 0.
                const char* defined = defines && text ? StaticDefineLookup(defines, text) : nullptr;
                int value = defined ? std::atoi(defined) : -1;
                if (value < 0) value = text ? strToIntSimple(text) : 0;
                tokenStoreSetInt(i, table, rec, 0, value);
                break;
            }
            case TOK_F32:
                tokenStoreSetFloat(i, table, rec, 0, text ? float(std::atof(text)) : 0.0f);
                break;
            case TOK_EMBEDDEDSTRUCT:
                // text carries the nested record itself; an in-place record is left alone.
                if (kind == STORE_PTR_SINGLE || kind == STORE_PTR_EARRAY)
                    tokenStoreSetPointer(i, table, rec, 0, const_cast<char*>(text));
                break;
            default:
                break;
        }
    }
}

// What the pointer refers to depends on the row's type: a string for text and numbers, the nested
// record for an embedded structure. The caller must know which to expect. Null means a missing
// argument, an unknown name or a type that is not handled here.
const void* ParserGetFieldByName(const char* name, const ParseTableRow* table, const void* rec,
                                 const StaticDefine* defines) {
    if (!table || !name || !rec) return nullptr;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (!table[i].name || !nocase::equal(table[i].name, name)) continue;
        switch (typeOf(table, i)) {
            case TOK_FIXEDSTRING:
                if (tokenStoreKind(i, table) == STORE_PTR_EARRAY) return nullptr;
                return tokenStoreGetString(i, table, rec, 0);
            case TOK_INT: {
                int value = tokenStoreGetInt(i, table, rec, 0);
                // The reverse of the lookup in the setter: a stored 3 comes back as "RED" when the
                // same defines are given, and as "3" when they are not.
                if (const char* defined =
                        defines ? StaticDefineIntRevLookup(defines, value) : nullptr)
                    return defined;
                bufPrintf(g_byNameNumber, sizeof g_byNameNumber, "%d", value);
                // Numeric results share one buffer, so copy the first before asking for a second;
                // comparing two returned pointers directly would compare the buffer with itself.
                return g_byNameNumber;
            }
            case TOK_F32:
                return prettyPrintFloat(g_byNameNumber, tokenStoreGetFloat(i, table, rec, 0),
                                        sizeof g_byNameNumber);
            case TOK_EMBEDDEDSTRUCT:
                return tokenStoreGetStruct(i, table, rec, 0);
            default:
                return nullptr;
        }
    }
    return nullptr;
}

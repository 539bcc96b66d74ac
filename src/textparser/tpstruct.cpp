// Handlers of the nested-structure type: a record described by the row's subtable, in place
// (EMBEDDEDSTRUCT), behind an optional pointer (OPTIONALSTRUCT) or as a growing array of
// pointers (STRUCT). Each operation hands the nested record to the structure-level operation
// of the nested table, so a whole data set follows from its top table.
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "net/endian.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"

namespace {

const ParseTableRow* subtableOf(const ParseTableRow* table, int row) {
    return static_cast<const ParseTableRow*>(table[row].subtable);
}
size_t sizeOf(const ParseTableRow* table, int row) {
    return table[row].param > 0 ? size_t(table[row].param) : 0;
}

// The nested record of element elem, or null when it is absent (or past a growing array).
void* elementOf(const ParseTableRow* table, int row, const void* rec, int elem) {
    return tokenStoreGetElement(row, table, rec, elem);
}

bool onHeap(const ParseTableRow* table, int row) {
    return tokenStoreKind(row, table) != STORE_SINGLE;
}

// A fresh nested record for element elem: the in-place one emptied, the optional one replaced
// (the old one freed), a new one appended to the array. Zeroed; null when memory ran out.
void* newElement(const ParseTableRow* table, int row, void* rec, int elem) {
    const ParseTableRow* sub = subtableOf(table, row);
    switch (tokenStoreKind(row, table)) {
        case STORE_SINGLE: {
            void* field = tokenStoreField(row, table, rec);
            StructClearFields(sub, field);
            std::memset(field, 0, sizeOf(table, row));
            return field;
        }
        case STORE_PTR_SINGLE:
            tp::structDestroy(table, row, rec, elem);
            return tokenStoreNewStruct(row, table, rec, 0, sizeOf(table, row), nullptr, nullptr);
        case STORE_PTR_EARRAY:
            return tokenStoreNewStruct(row, table, rec, -1, sizeOf(table, row), nullptr, nullptr);
        default:
            return nullptr;
    }
}

}  // namespace

namespace tp {

void structSetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    // An absent optional record stays absent.
    if (void* nested = elementOf(table, row, rec, elem))
        StructInitFields(sizeOf(table, row), nested, subtableOf(table, row));
}

void structDestroy(const ParseTableRow* table, int row, void* rec, int elem) {
    void* nested = elementOf(table, row, rec, elem);
    if (!nested) return;
    // Through a table received from a peer (a record a packet removes), the local one's rows.
    StructClearFields(ParserRecvTableLocal(subtableOf(table, row)), nested);
    if (onHeap(table, row)) tokenStoreFreeElement(row, table, rec, elem);
}

int structParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                ParserUnknownTokenFn callback) {
    tp::NestedRead depth;
    if (depth.tooDeep()) {
        ErrorFilenamef(tokenizerFileName(tok), "Parser: records nested too deeply in %s\n",
                       tokenizerLocation(tok));
        parserSetErrorFlag();
        return 0;
    }
    void* nested = newElement(table, row, rec, elem);
    if (!nested) return 0;
    const ParseTableRow* sub = subtableOf(table, row);
    StructInitFields(sizeOf(table, row), nested, sub);
    // The nested END row ends only the nested record; what was read stays when it fails.
    if (!ParserReadTokenizer(tok, sub, nested, callback)) parserSetErrorFlag();
    return 0;
}

bool structWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                    int* bytes, uint32_t include, uint32_t exclude) {
    void* nested = elementOf(table, row, rec, elem);
    if (tokenStoreKind(row, table) == STORE_PTR_SINGLE) {
        size_t n = SimpleBufWriteU32(out, nested ? 1 : 0);
        *bytes += int(n);
        if (n != 4) return false;
    }
    if (!nested) return true;
    return ParserWriteBinaryTable(out, subtableOf(table, row), nested, bytes, include, exclude);
}

bool structReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                   int* bytes) {
    tp::NestedRead depth;
    if (depth.tooDeep()) return false;
    if (tokenStoreKind(row, table) == STORE_PTR_SINGLE) {
        uint32_t present = 0;
        size_t n = SimpleBufReadU32(in, &present);
        *bytes += int(n);
        if (n != 4) return false;
        if (!present) return true;
    }
    void* nested = newElement(table, row, rec, elem);
    if (!nested) return false;
    return ParserReadBinaryTable(in, subtableOf(table, row), nested, bytes);
}

void structWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                     int elem, int show, int indent, uint32_t include, uint32_t exclude) {
    bool array = tokenStoreKind(row, table) == STORE_PTR_EARRAY;
    int first = array ? 0 : elem;
    int last = array ? tokenStoreCount(row, table, rec) : elem + 1;
    for (int i = first; i < last; ++i) {
        const void* nested = elementOf(table, row, rec, i);
        if (!nested) continue;
        if (show) parserWriteLine(indent + 1, out, table[row].name, false);
        ParserWriteText(out, subtableOf(table, row), nested, indent + 1, include, exclude);
        if (show) parserEndLine(out);
    }
}

int structCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    const void* x = elementOf(table, row, a, elem);
    const void* y = elementOf(table, row, b, elem);
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    return StructCompare(subtableOf(table, row), x, y);
}

size_t structMemSize(const ParseTableRow* table, int row, const void* rec, int elem) {
    const void* nested = elementOf(table, row, rec, elem);
    if (!nested) return 0;
    // The in-place record's own bytes are the enclosing record's.
    return StructGetMemoryUsage(subtableOf(table, row), nested,
                                onHeap(table, row) ? sizeOf(table, row) : 0);
}

void structLayout(ParseTableRow* table, int row, uint32_t* offset) {
    if (onHeap(table, row)) {
        pointerSlotLayout(table, row, offset);
        return;
    }
    table[row].offset = *offset;
    *offset += uint32_t(sizeOf(table, row));
}

void structCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                     StructAllocator allocator, void* context) {
    const ParseTableRow* sub = subtableOf(table, row);
    size_t size = sizeOf(table, row);
    if (!onHeap(table, row)) {
        // The bytes came with the enclosing record's; what they point to is copied here.
        StructAllocInit(tokenStoreField(row, table, dest), size, sub,
                        tokenStoreField(row, table, src), allocator, context);
        return;
    }
    // dest holds the source's pointer: dropped, never freed.
    tokenStoreSetPointer(row, table, dest, elem, nullptr);
    const void* from = elementOf(table, row, src, elem);
    if (!from) return;
    tokenStoreSetPointer(row, table, dest, elem,
                         StructAllocInit(nullptr, size, sub, from, allocator, context));
}

void structCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                StructAllocator, void*, uint32_t include, uint32_t exclude) {
    const void* from = elementOf(table, row, src, elem);
    if (!from) {
        structDestroy(table, row, dest, elem);
        return;
    }
    const ParseTableRow* sub = subtableOf(table, row);
    void* to = elementOf(table, row, dest, elem);
    if (!to) {
        to = tokenStoreNewStruct(row, table, dest, elem, sizeOf(table, row), nullptr, nullptr);
        if (!to) return;
        StructInitFields(sizeOf(table, row), to, sub);
    }
    StructCopyFields(sub, from, to, include, exclude);
}

void structByteSwap(const ParseTableRow* table, int row, void* rec, int elem) {
    if (void* nested = elementOf(table, row, rec, elem))
        StructEndianSwap(subtableOf(table, row), nested);
}

void structSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                    const void* newRec, int elem, bool absolute, bool sendAll, bool allowDelta,
                    uint32_t include, uint32_t exclude) {
    const void* now = newRec ? elementOf(table, row, newRec, elem) : nullptr;
    pktSendBits(pkt, 1, now != nullptr);
    if (!now) return;
    const void* before = oldRec ? elementOf(table, row, oldRec, elem) : nullptr;
    // A record the old copy lacks has nothing to differ from: it travels whole.
    bool whole = absolute || !before;
    pktSendBits(pkt, 1, whole);
    ParserSendStructDiff(pkt, subtableOf(table, row), whole ? nullptr : before, now, sendAll,
                         whole ? false : allowDelta, include, exclude);
}

void structRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem, bool,
                    ParseRecvSlot* slot) {
    uint32_t present = pktGetBits(pkt, 1);
    // A damaged packet changes nothing: an unread presence bit must not destroy the record.
    if (bsGetErrorFlags(&pkt->stream) != kBsErrorNone) return;
    const ParseTableRow* sub = subtableOf(table, row);
    ParseRecvSlot** nestedIds = slot ? ParserNestedRecvIds(slot) : nullptr;
    if (!present) {
        ParserFreeRecvIds(sub, nestedIds);
        if (!rec) return;
        structDestroy(table, row, rec, elem);
        // An absent record inside an array keeps its place, so that the later ones keep theirs.
        if (tokenStoreKind(row, table) == STORE_PTR_EARRAY &&
            elem >= tokenStoreCount(row, table, rec))
            tokenStoreSetPointer(row, table, rec, elem, nullptr);
        return;
    }
    void* nested = nullptr;
    if (rec) {
        nested = elementOf(table, row, rec, elem);
        // Zeroed, appended past the end of an array; without memory the values are dropped.
        if (!nested)
            nested = tokenStoreNewStruct(row, table, rec, elem, sizeOf(table, row), nullptr,
                                         nullptr);
    }
    bool whole = pktGetBits(pkt, 1) == 1;
    ParserRecvStructFields(sub, pkt, nested, nestedIds, !whole);
}

void structFreeRecvIds(const ParseTableRow* table, int row, ParseRecvSlot* slot) {
    if (slot && *slot) ParserFreeRecvIds(subtableOf(table, row), ParserNestedRecvIds(slot));
}

}  // namespace tp

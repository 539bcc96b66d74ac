// Handlers of the token types whose values point elsewhere or keep structured text: links to
// records of other data sets (written as link paths), reference handles (written as the
// referenced object's name), function-call trees and unparsed lines kept as token lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserlink.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"

namespace {

// Reference texts and unparsed tokens are at most this long in bin files and in text buffers.
constexpr int kRefTextMax = 12000;

void keywordThenBlank(FileWrapper* out, const ParseTableRow* table, int row, int indent) {
    parserWriteLine(indent + 1, out, table[row].name, false);
    parserWriteRawText(out, " ");
}

// ---- Links ----

ParseLinkDesc* linkDescOf(const ParseTableRow* table, int row) {
    // The description carries its caches: the table's pointer to it is const only by type.
    return static_cast<ParseLinkDesc*>(const_cast<void*>(table[row].subtable));
}

void* linkOf(const ParseTableRow* table, int row, const void* rec, int elem) {
    return rec ? tokenStoreGetElement(row, table, rec, elem) : nullptr;
}

// The target's link text into text (kParserLinkTextMax bytes); false when it cannot be made.
bool linkText(const ParseTableRow* table, int row, const void* target, char* text) {
    return ParserLinkToString(text, linkDescOf(table, row), target, kParserLinkTextMax) != nullptr;
}

// ---- References ----

// The referenced name ("" for none) into one of two buffers per thread (compare needs both).
const char* refText(const ParseTableRow* table, int row, const void* rec, int elem, int which) {
    thread_local char buffers[2][kRefTextMax];
    char* text = buffers[which];
    if (!tokenStoreGetRefString(row, table, rec, elem, text, kRefTextMax)) text[0] = '\0';
    return text;
}

// An empty text sets no reference: the handle is released (an array keeps the element's place).
void setRef(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    tokenStoreSetRef(row, table, rec, elem, text && text[0] ? text : nullptr);
}

// ---- Function calls: the field is the growing array of top-level nodes ----

FunctionCallNode*** callsOf(const ParseTableRow* table, int row, const void* rec) {
    return static_cast<FunctionCallNode***>(tokenStoreField(row, table, rec));
}

FunctionCallNode* callOf(const ParseTableRow* table, int row, const void* rec, int elem) {
    return static_cast<FunctionCallNode*>(tokenStoreGetElement(row, table, rec, elem));
}

// ---- Unparsed lines: each element is a growing array of owned token texts ----

char** tokensOf(const ParseTableRow* table, int row, const void* rec, int elem) {
    return static_cast<char**>(tokenStoreGetElement(row, table, rec, elem));
}

char* copyText(const char* text, StructAllocator allocator, void* context) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocator ? allocator(context, n) : std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void freeTokens(char** tokens) {
    for (int i = 0, n = eaSize(&tokens); i < n; ++i)
        std::free(tokens[i]);
    eaDestroy(&tokens);
}

}  // namespace

namespace tp {

// ================= LINK =====================================================================

void linkSetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    if (tokenStoreKind(row, table) != STORE_PTR_SINGLE) return;
    const char* text = reinterpret_cast<const char*>(table[row].param);
    if (!text || !text[0]) return;
    if (void* target = ParserLinkFromString(linkDescOf(table, row), text))
        tokenStoreSetPointer(row, table, rec, elem, target);
    else
        Errorf("default value %s invalid for TOK_LINK", text);
}

int linkParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
              ParserUnknownTokenFn) {
    // An array element that does not resolve is left out and the next value tried, so that the
    // rest of the line is still read.
    bool array = tokenStoreKind(row, table) == STORE_PTR_EARRAY;
    while (const char* token = parserNextValue(tok)) {
        if (void* target = ParserLinkFromString(linkDescOf(table, row), token)) {
            tokenStoreSetPointer(row, table, rec, elem, target);
            return 0;
        }
        // A link to a record that is not loaded is a warning: the record is still read.
        ErrorFilenamef(tokenizerFileName(tok), "Parser: couldn't link to parameter %s. see %s",
                       token, tokenizerFileName(tok));
        if (!array || !parserLineHasValue(tok)) break;
    }
    return 0;
}

void linkWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                   int elem, int show, int indent, uint32_t, uint32_t) {
    const void* target = linkOf(table, row, rec, elem);
    if (!target) return;
    char text[kParserLinkTextMax];
    if (!linkText(table, row, target, text)) {
        Errorf("bad pointer given to ParserMakeLinkString!\n");
        return;
    }
    if (show) keywordThenBlank(out, table, row, indent);
    parserWriteString(out, text);
    if (show) parserEndLine(out);
}

bool linkWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int* bytes, uint32_t, uint32_t) {
    char text[kParserLinkTextMax] = "";
    const void* target = linkOf(table, row, rec, elem);
    if (target && !linkText(table, row, target, text)) {
        Errorf("bad pointer given to StructLinkToString!\n");
        return false;
    }
    *bytes += int(WritePascalString(out, text));
    return true;
}

bool linkReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                 int* bytes) {
    char text[kParserLinkTextMax];
    bool complete = false;
    *bytes += int(ReadPascalString(in, text, sizeof text, &complete));
    // No link text is that long: the file is damaged.
    if (!complete) return false;
    void* target = text[0] ? ParserLinkFromString(linkDescOf(table, row), text) : nullptr;
    tokenStoreSetPointer(row, table, rec, elem, target);
    return true;
}

void linkSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*,
                  const void* newRec, int elem, bool, bool, bool, uint32_t, uint32_t) {
    char text[kParserLinkTextMax] = "";
    const void* target = linkOf(table, row, newRec, elem);
    if (target && !linkText(table, row, target, text)) {
        Errorf("bad pointer given to StructLinkToString!\n");
        text[0] = '\0';
    }
    pktSendString(pkt, text);
}

void linkRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem, bool,
                  ParseRecvSlot* slot) {
    const char* text = parserRecvString(pkt);
    if (!rec || parserRecvDropped(pkt, slot)) return;
    void* target = text && text[0] ? ParserLinkFromString(linkDescOf(table, row), text) : nullptr;
    tokenStoreSetPointer(row, table, rec, elem, target);
    parserRecvTakeId(pkt, slot);
}

bool linkToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                  int size) {
    if (!buffer || size <= 0) return false;
    buffer[0] = '\0';
    const void* target = linkOf(table, row, rec, elem);
    if (!target) return true;
    return ParserLinkToString(buffer, linkDescOf(table, row), target, size_t(size)) != nullptr;
}

bool linkFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    void* target = nullptr;
    if (text && text[0]) {
        target = ParserLinkFromString(linkDescOf(table, row), text);
        if (!target) return false;
    }
    tokenStoreSetPointer(row, table, rec, elem, target);
    return true;
}

int linkCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    const void* x = linkOf(table, row, a, elem);
    const void* y = linkOf(table, row, b, elem);
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    if (x == y) return 0;
    char tx[kParserLinkTextMax], ty[kParserLinkTextMax];
    if (!linkText(table, row, x, tx)) tx[0] = '\0';
    if (!linkText(table, row, y, ty)) ty[0] = '\0';
    return nocase::compare(tx, ty);
}

void linkLayout(ParseTableRow* table, int row, uint32_t* offset) {
    pointerSlotLayout(table, row, offset);
}

void linkCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
              StructAllocator, void*, uint32_t, uint32_t) {
    // The target belongs to its data set: both records point to it.
    tokenStoreSetPointer(row, table, dest, elem, linkOf(table, row, src, elem));
}

// ================= REFERENCE ================================================================

void refSetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    if (tokenStoreKind(row, table) != STORE_PTR_SINGLE) return;
    const char* text = reinterpret_cast<const char*>(table[row].param);
    if (text && text[0]) setRef(table, row, rec, elem, text);
}

void refDestroy(const ParseTableRow* table, int row, void* rec, int elem) {
    tokenStoreClearRef(row, table, rec, elem);
}

int refParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn) {
    if (const char* token = parserNextValue(tok)) setRef(table, row, rec, elem, token);
    return 0;
}

void refWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                  int elem, int show, int indent, uint32_t, uint32_t) {
    const char* text = refText(table, row, rec, elem, 0);
    if (!text[0]) return;
    if (show) keywordThenBlank(out, table, row, indent);
    parserWriteString(out, text);
    if (show) parserEndLine(out);
}

bool refWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t, uint32_t) {
    *bytes += int(WritePascalString(out, refText(table, row, rec, elem, 0)));
    return true;
}

bool refReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes) {
    thread_local char text[kRefTextMax];
    bool complete = false;
    *bytes += int(ReadPascalString(in, text, sizeof text, &complete));
    if (!complete) return false;
    setRef(table, row, rec, elem, text);
    return true;
}

void refSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*, const void* newRec,
                 int elem, bool, bool, bool, uint32_t, uint32_t) {
    pktSendString(pkt, newRec ? refText(table, row, newRec, elem, 0) : "");
}

void refRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem, bool,
                 ParseRecvSlot* slot) {
    const char* text = parserRecvString(pkt);
    if (!rec || parserRecvDropped(pkt, slot)) return;
    setRef(table, row, rec, elem, text);
    parserRecvTakeId(pkt, slot);
}

bool refToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                 int size) {
    if (!buffer || size <= 0) return false;
    tokenStoreGetRefString(row, table, rec, elem, buffer, size);
    return true;
}

bool refFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    setRef(table, row, rec, elem, text);
    return true;
}

int refCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    return nocase::compare(refText(table, row, a, elem, 0), refText(table, row, b, elem, 1));
}

void refLayout(ParseTableRow* table, int row, uint32_t* offset) {
    pointerSlotLayout(table, row, offset);
}

void refCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                  StructAllocator, void*) {
    // dest's slot holds the bytes of src's handle, which the reference system does not know at
    // dest's address: copying registers it there.
    tokenStoreCopyRef(row, table, dest, src, elem);
}

void refCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreCopyRef(row, table, dest, src, elem);
}

// ================= FUNCTIONCALL =============================================================
// Text, binary and packet forms take the whole field; the rest one top-level node at a time.

int callParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
              ParserUnknownTokenFn) {
    parserReadFunctionCall(tok, callsOf(table, row, rec));
    return 0;
}

void callWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                   int show, int indent, uint32_t, uint32_t) {
    FunctionCallNode** nodes = *callsOf(table, row, rec);
    // Nodes without text are never written: a field of only such nodes writes no line at all.
    bool any = false;
    for (int i = 0, n = eaSize(&nodes); i < n && !any; ++i)
        any = nodes[i] && nodes[i]->text && nodes[i]->text[0];
    if (!any) return;
    if (show) parserWriteLine(indent + 1, out, table[row].name, false);
    // Also without the keyword: a value on an opening line starts with its own blank.
    parserWriteRawText(out, " ");
    parserWriteFunctionCall(out, nodes);
    if (show) parserEndLine(out);
}

bool callWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int,
                  int* bytes, uint32_t, uint32_t) {
    return FunctionCallWriteBin(out, *callsOf(table, row, rec), bytes);
}

bool callReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int, int* bytes) {
    FunctionCallNode*** nodes = callsOf(table, row, rec);
    FunctionCallFreeArray(nodes);
    return FunctionCallReadBin(in, nodes, bytes);
}

void callSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*,
                  const void* newRec, int, bool, bool, bool, uint32_t, uint32_t) {
    FunctionCallSend(pkt, newRec ? *callsOf(table, row, newRec) : nullptr);
}

void callRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int, bool,
                  ParseRecvSlot* slot) {
    FunctionCallNode** received = nullptr;
    FunctionCallRecv(pkt, &received);
    // A late or damaged tree leaves the field as it was.
    if (!rec || parserRecvDropped(pkt, slot)) {
        FunctionCallFreeArray(&received);
        return;
    }
    FunctionCallNode*** nodes = callsOf(table, row, rec);
    FunctionCallFreeArray(nodes);
    *nodes = received;
    parserRecvTakeId(pkt, slot);
}

void callDestroy(const ParseTableRow* table, int row, void* rec, int elem) {
    if (FunctionCallNode* node = callOf(table, row, rec, elem)) {
        FunctionCallFree(node);
        tokenStoreSetPointer(row, table, rec, elem, nullptr);
    }
}

int callCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    return FunctionCallCompare(callOf(table, row, a, elem), callOf(table, row, b, elem));
}

size_t callMemSize(const ParseTableRow* table, int row, const void* rec, int elem) {
    return FunctionCallMemSize(callOf(table, row, rec, elem));
}

void callCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                   StructAllocator allocator, void* context) {
    // dest's element is src's node: replaced, never freed.
    tokenStoreSetPointer(row, table, dest, elem,
                         FunctionCallCopy(callOf(table, row, src, elem), allocator, context));
}

void callCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
              StructAllocator, void*, uint32_t, uint32_t) {
    FunctionCallNode* copy = FunctionCallCopy(callOf(table, row, src, elem), nullptr, nullptr);
    if (elem < tokenStoreCount(row, table, dest)) FunctionCallFree(callOf(table, row, dest, elem));
    tokenStoreSetPointer(row, table, dest, elem, copy);
}

// ================= UNPARSED =================================================================
// Text forms take the whole field; binary forms and the rest one line (element) at a time.

int unparsedParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                  ParserUnknownTokenFn) {
    char** tokens = nullptr;
    eaCreateWithCapacity(&tokens, 1);  // an empty line keeps an empty list
    while (parserLineHasValue(tok))
        eaPush(&tokens, strdup(tokenizerGet(tok, false)));
    tokenStoreSetPointer(row, table, rec, -1, tokens);
    return 0;
}

void unparsedWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                       int, int show, int indent, uint32_t, uint32_t) {
    for (int i = 0, n = tokenStoreCount(row, table, rec); i < n; ++i) {
        char** tokens = tokensOf(table, row, rec, i);
        if (show) parserWriteLine(indent + 1, out, table[row].name, false);
        for (int j = 0, count = eaSize(&tokens); j < count; ++j) {
            parserWriteRawText(out, j ? ", " : " ");
            parserWriteString(out, tokens[j]);
        }
        if (show) parserEndLine(out);
    }
}

bool unparsedWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int* bytes, uint32_t, uint32_t) {
    char** tokens = tokensOf(table, row, rec, elem);
    int count = eaSize(&tokens);
    size_t n = SimpleBufWriteU32(out, uint32_t(count));
    *bytes += int(n);
    if (n != 4) return false;
    for (int j = 0; j < count; ++j)
        *bytes += int(WritePascalString(out, tokens[j]));
    return true;
}

bool unparsedReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                     int* bytes) {
    uint32_t count = 0;
    size_t n = SimpleBufReadU32(in, &count);
    *bytes += int(n);
    if (n != 4) return false;
    // Every token takes at least 4 bytes: a count the data cannot hold is a damaged file.
    if (count > SimpleBufRemaining(in) / 4) return false;
    thread_local char text[kRefTextMax];
    char** tokens = nullptr;
    eaCreateWithCapacity(&tokens, int(std::max(count, 1u)));
    bool ok = true;
    for (uint32_t j = 0; j < count && ok; ++j) {
        *bytes += int(ReadPascalString(in, text, sizeof text, &ok));
        if (ok) eaPush(&tokens, strdup(text));
    }
    // Kept also when incomplete: the record owns it and frees it.
    tokenStoreSetPointer(row, table, rec, elem, tokens);
    return ok;
}

void unparsedSendDiff(Packet*, const ParseTableRow*, int, const void*, const void*, int, bool,
                      bool, bool, uint32_t, uint32_t) {
    Errorf("Trying to send an invalid token type!  (xx_senddiff not implemented)");
}

void unparsedRecvDiff(Packet*, const ParseTableRow*, int, void*, int, bool, ParseRecvSlot*) {
    Errorf("Trying to receive an invalid token type!  (xx_recvdiff not implemented)");
}

void unparsedDestroy(const ParseTableRow* table, int row, void* rec, int elem) {
    if (char** tokens = tokensOf(table, row, rec, elem)) {
        freeTokens(tokens);
        tokenStoreSetPointer(row, table, rec, elem, nullptr);
    }
}

int unparsedCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    char** x = tokensOf(table, row, a, elem);
    char** y = tokensOf(table, row, b, elem);
    if (!x || !y) return (x != nullptr) - (y != nullptr);
    int nx = eaSize(&x), ny = eaSize(&y);
    if (nx != ny) return nx - ny;
    for (int j = 0; j < nx; ++j)
        if (int c = nocase::compare(x[j] ? x[j] : "", y[j] ? y[j] : "")) return c;
    return 0;
}

size_t unparsedMemSize(const ParseTableRow* table, int row, const void* rec, int elem) {
    // What a copy into one allocator takes: the list (header and slots) and the texts. The
    // element's own slot is counted with the field's array.
    char** tokens = tokensOf(table, row, rec, elem);
    if (!tokens) return 0;
    size_t size = eaMemUsage(&tokens);
    for (int j = 0, n = eaSize(&tokens); j < n; ++j)
        if (tokens[j]) size += std::strlen(tokens[j]) + 1;
    return size;
}

namespace {

char** copyTokens(char** from, StructAllocator allocator, void* context) {
    if (!from) return nullptr;
    char** copy = nullptr;
    eaCompress(&copy, &from, allocator, context);
    for (int j = 0, n = eaSize(&copy); j < n; ++j)
        copy[j] = from[j] ? copyText(from[j], allocator, context) : nullptr;
    return copy;
}

}  // namespace

void unparsedCopyAlloc(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                       StructAllocator allocator, void* context) {
    // dest's element is src's list: replaced, never freed.
    tokenStoreSetPointer(row, table, dest, elem,
                         copyTokens(tokensOf(table, row, src, elem), allocator, context));
}

void unparsedCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
                  StructAllocator, void*, uint32_t, uint32_t) {
    char** copy = copyTokens(tokensOf(table, row, src, elem), nullptr, nullptr);
    if (elem < tokenStoreCount(row, table, dest)) unparsedDestroy(table, row, dest, elem);
    tokenStoreSetPointer(row, table, dest, elem, copy);
}

}  // namespace tp

// Record operations over whole parse tables, and function-call trees.
#include "textparser/structops.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "net/packet.h"
#include "textparser/parserread.h"
#include "textparser/structnet.h"

namespace {

bool copiedRow(uint32_t type, uint32_t includeMask, uint32_t excludeMask) {
    if (type & REDUNDANTNAME) return false;
    if (!includeMask) return true;
    return (type & includeMask) && !(type & excludeMask);
}

// Texts of function-call nodes read from bin files are shorter than this.
constexpr size_t kFunctionCallTextMax = 12000;

void* allocate(StructAllocator allocator, void* context, size_t size) {
    return allocator ? allocator(context, size) : std::calloc(1, size ? size : 1);
}

}  // namespace

void StructInitFields(size_t size, void* rec, const ParseTableRow* table) {
    if (!rec || !table) return;
    if (size) std::memset(rec, 0, size);
    StructApplyDefaults(table, rec);
}

void StructApplyDefaults(const ParseTableRow* table, void* rec) {
    if (!rec || !table) return;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (TokenSetDefaultFn op = tokenWalker(table[i].type).setdefault) op(table, i, rec, 0);
    }
}

void StructClearFields(const ParseTableRow* table, void* rec) {
    if (!rec || !table) return;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        // A single field goes straight to its type, which for most types owns nothing.
        TokenDestroyFn op = tokenHandlerFamily(table[i].type) == kTokenFamilySingle
                                ? tokenTypeOfRow(table[i]).ops.destroy
                                : tokenWalker(table[i].type).destroy;
        if (op) op(table, i, rec, 0);
    }
}

void StructDestroy(const ParseTableRow* table, void* rec) {
    if (!rec) return;
    StructClearFields(table, rec);
    std::free(rec);
}

void* StructAllocInit(void* dest, size_t size, const ParseTableRow* table, const void* src,
                      StructAllocator allocator, void* context) {
    if (!src || !table) return dest;
    if (!dest) {
        dest = allocate(allocator, context, size);
        if (!dest) return nullptr;
    }
    // Every value stored in place arrives at once; copyalloc then replaces the copied pointers.
    if (dest != src) std::memcpy(dest, src, size);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (table[i].type & REDUNDANTNAME) continue;
        if (TokenCopyAllocFn op = tokenWalker(table[i].type).copyalloc)
            op(table, i, dest, src, 0, allocator, context);
    }
    return dest;
}

bool StructCopy(void* dest, const ParseTableRow* table, const void* src, size_t size) {
    StructClearFields(table, dest);
    StructAllocInit(dest, size, table, src, nullptr, nullptr);
    return true;
}

int StructCopyFields(const ParseTableRow* table, const void* src, void* dest, uint32_t includeMask,
                     uint32_t excludeMask) {
    if (!table || !src || !dest) return 1;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (!copiedRow(table[i].type, includeMask, excludeMask)) continue;
        if (TokenCopyFn op = tokenWalker(table[i].type).copy)
            op(table, i, dest, src, 0, nullptr, nullptr, includeMask, excludeMask);
    }
    return 1;
}

int StructCompare(const ParseTableRow* table, const void* a, const void* b) {
    if (!table || !a || !b) return (a != nullptr) - (b != nullptr);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (TokenCompareFn op = tokenWalker(table[i].type).compare) {
            if (int c = op(table, i, a, b, 0)) return c;
        }
    }
    return 0;
}

size_t StructGetMemoryUsage(const ParseTableRow* table, const void* rec, size_t size) {
    if (!table || !rec) return size;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (table[i].type & REDUNDANTNAME) continue;
        if (TokenMemSizeFn op = tokenWalker(table[i].type).memsize) size += op(table, i, rec, 0);
    }
    return size;
}

namespace {

// The used-field bit of a row: set when the record's text named it.
bool rowUsed(const uint32_t* words, int32_t bytes, int row) {
    return words && row / 32 < bytes / 4 && ((words[row / 32] >> (row % 32)) & 1);
}

bool keptFromText(int token) {
    return token == TOK_CURRENTFILE_X || token == TOK_TIMESTAMP || token == TOK_LINENUM ||
           token == TOK_USEDFIELD_X;
}

}  // namespace

bool StructApplyDefaultsFrom(const ParseTableRow* table, void* rec, const void* defaults) {
    if (!table || !rec || !defaults) return false;
    int usedRow = -1;
    for (int i = 0; !parseRowIsEnd(table[i]) && usedRow < 0; ++i)
        if (tokenTypeOf(table[i].type) == TOK_USEDFIELD_X) usedRow = i;
    if (usedRow < 0) return false;
    const char* base = static_cast<const char*>(rec);
    const uint32_t* words = *reinterpret_cast<uint32_t* const*>(base + table[usedRow].offset);
    int32_t bytes = *reinterpret_cast<const int32_t*>(base + table[usedRow].param);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        uint32_t type = table[i].type;
        if ((type & REDUNDANTNAME) || keptFromText(tokenTypeOf(type))) continue;
        // A field named in the text through a second name of its storage was specified too.
        bool used = rowUsed(words, bytes, i);
        for (int j = 0; !used && !parseRowIsEnd(table[j]); ++j)
            used = (table[j].type & REDUNDANTNAME) && table[j].offset == table[i].offset &&
                   tokenTypeOf(table[j].type) == tokenTypeOf(type) && rowUsed(words, bytes, j);
        if (used) continue;
        const TokenOps& walker = tokenWalker(type);
        if (walker.destroy) walker.destroy(table, i, rec, 0);
        if (walker.copy) walker.copy(table, i, rec, defaults, 0, nullptr, nullptr, 0, 0);
    }
    return true;
}

// ---- Function-call trees ----

void FunctionCallFree(FunctionCallNode* node) {
    if (!node) return;
    std::free(node->text);
    FunctionCallFreeArray(&node->children);
    std::free(node);
}

void FunctionCallFreeArray(FunctionCallNode*** nodes) {
    if (!nodes) return;
    eaDestroyEx(nodes, FunctionCallFree);
}

FunctionCallNode* FunctionCallCopy(const FunctionCallNode* node, StructAllocator allocator,
                                   void* context) {
    if (!node) return nullptr;
    auto* copy =
        static_cast<FunctionCallNode*>(allocate(allocator, context, sizeof(FunctionCallNode)));
    if (!copy) return nullptr;
    copy->text = nullptr;
    copy->children = nullptr;
    if (node->text) {
        size_t n = std::strlen(node->text) + 1;
        copy->text = static_cast<char*>(allocator ? allocator(context, n) : std::malloc(n));
        if (copy->text) std::memcpy(copy->text, node->text, n);
    }
    if (node->children) {
        FunctionCallNode** from = node->children;
        eaCompress(&copy->children, &from, allocator, context);
        for (int i = 0; i < eaSize(&copy->children); ++i)
            copy->children[i] = FunctionCallCopy(from[i], allocator, context);
    }
    return copy;
}

size_t FunctionCallMemSize(const FunctionCallNode* node) {
    if (!node) return 0;
    size_t size = sizeof(FunctionCallNode);
    if (node->text) size += std::strlen(node->text) + 1;
    if (node->children) {
        size += eaMemUsage(&node->children);
        for (int i = 0; i < eaSize(&node->children); ++i)
            size += FunctionCallMemSize(node->children[i]);
    }
    return size;
}

bool FunctionCallWriteBin(SimpleBuf* out, FunctionCallNode* const* nodes, int* bytes) {
    uint32_t count = uint32_t(eaSize(&nodes));
    size_t n = SimpleBufWriteU32(out, count);
    *bytes += int(n);
    if (n != 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const FunctionCallNode* node = nodes[i];
        *bytes += int(WritePascalString(out, node ? node->text : nullptr));
        if (!FunctionCallWriteBin(out, node ? node->children : nullptr, bytes)) return false;
    }
    return true;
}

namespace {

bool readCallsBin(SimpleBuf* in, FunctionCallNode*** nodes, int* bytes, int depth) {
    // A tree nested deeper than text can write it comes from a damaged file; the limit keeps
    // the reader (and everything that walks the tree later) off the end of the stack.
    if (depth > kFunctionCallDepthMax) return false;
    uint32_t count = 0;
    size_t n = SimpleBufReadU32(in, &count);
    *bytes += int(n);
    if (n != 4) return false;
    char* text = static_cast<char*>(std::malloc(kFunctionCallTextMax));
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        bool complete = false;
        *bytes += int(ReadPascalString(in, text, kFunctionCallTextMax, &complete));
        if (!complete) {
            ok = false;
            break;
        }
        auto* node = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
        ok = readCallsBin(in, &node->children, bytes, depth + 1);
        if (text[0] && ok) {
            node->text = strdup(text);
            eaPush(nodes, node);
        } else {
            FunctionCallFree(node);  // an empty text drops the node with its children
        }
    }
    std::free(text);
    return ok;
}

void recvCalls(Packet* pkt, FunctionCallNode*** nodes, int depth) {
    FunctionCallFreeArray(nodes);
    if (depth > kFunctionCallDepthMax) {
        pktMarkDamaged(pkt);
        return;
    }
    uint32_t count = pktGetBitsAuto(pkt);
    // Each node takes at least two bits: a count beyond that is a damaged packet.
    for (uint32_t i = 0; i < count && !pktEnd(pkt); ++i) {
        auto* node = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
        node->text = strdup(parserRecvString(pkt));
        recvCalls(pkt, &node->children, depth + 1);
        eaPush(nodes, node);
    }
}

}  // namespace

bool FunctionCallReadBin(SimpleBuf* in, FunctionCallNode*** nodes, int* bytes) {
    return readCallsBin(in, nodes, bytes, 0);
}

void FunctionCallSend(Packet* pkt, FunctionCallNode* const* nodes) {
    int count = eaSize(&nodes);
    pktSendBitsAuto(pkt, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        pktSendString(pkt, nodes[i] ? nodes[i]->text : nullptr);
        FunctionCallSend(pkt, nodes[i] ? nodes[i]->children : nullptr);
    }
}

void FunctionCallRecv(Packet* pkt, FunctionCallNode*** nodes) {
    recvCalls(pkt, nodes, 0);
}

int FunctionCallCompare(const FunctionCallNode* a, const FunctionCallNode* b) {
    if (!a || !b) return (a != nullptr) - (b != nullptr);
    const char* x = a->text ? a->text : "";
    const char* y = b->text ? b->text : "";
    if (int c = nocase::compare(x, y)) return c;
    int na = eaSize(&a->children), nb = eaSize(&b->children);
    if (na != nb) return na - nb;
    for (int i = 0; i < na; ++i)
        if (int c = FunctionCallCompare(a->children[i], b->children[i])) return c;
    return 0;
}

int bytesCompare(const void* a, int n, const void* b) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (int i = 0; i < n; ++i)
        if (x[i] != y[i]) return int(y[i]) - int(x[i]);
    return 0;
}

const char* parserRecvString(Packet* pkt) {
    return pktGetString(pkt);
}

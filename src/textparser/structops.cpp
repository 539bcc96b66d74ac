// Record operations over whole parse tables, and function-call trees.
#include "textparser/structops.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "net/packet.h"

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

bool FunctionCallReadBin(SimpleBuf* in, FunctionCallNode*** nodes, int* bytes) {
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
        ok = FunctionCallReadBin(in, &node->children, bytes);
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

void FunctionCallSend(Packet* pkt, FunctionCallNode* const* nodes) {
    int count = eaSize(&nodes);
    pktSendBitsAuto(pkt, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        pktSendString(pkt, nodes[i] ? nodes[i]->text : nullptr);
        FunctionCallSend(pkt, nodes[i] ? nodes[i]->children : nullptr);
    }
}

void FunctionCallRecv(Packet* pkt, FunctionCallNode*** nodes) {
    FunctionCallFreeArray(nodes);
    uint32_t count = pktGetBitsAuto(pkt);
    // Each node takes at least two bits: a count beyond that is a damaged packet.
    for (uint32_t i = 0; i < count && !pktEnd(pkt); ++i) {
        auto* node = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
        node->text = strdup(parserRecvString(pkt));
        FunctionCallRecv(pkt, &node->children);
        eaPush(nodes, node);
    }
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

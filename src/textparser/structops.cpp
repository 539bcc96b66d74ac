// Record operations over whole parse tables, and function-call trees.
#include "textparser/structops.h"

#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <utility>
#include <vector>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/simplebuf.h"
#include "net/packet.h"
#include "textparser/parserread.h"
#include "textparser/structnet.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"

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

// ---- Emptying records ----
// A row's destroy takes one of a few forms nearly always: nothing (numbers), a heap text, a
// growing array of numbers or texts, or a growing array of records. Those are done here, as the
// types' and walkers' destroys do them, and the records of an array follow the steps made for
// their table once rather than a walk of every row of every record.

struct ClearStep {
    enum Kind : uint8_t { kDestroy, kText, kWordArray, kTextArray, kRecord, kRecords };
    Kind kind;
    int row;
    uint32_t offset;
    TokenDestroyFn op;  // the type's destroy (or its walker's)
};
using ClearSteps = std::vector<ClearStep>;

// The step of a row, or none (op null) when its destroy does nothing.
ClearStep clearStepOf(const ParseTableRow* table, int i) {
    const ParseTableRow& row = table[i];
    const TokenHandlerFamily family = tokenHandlerFamily(row.type);
    const TokenDestroyFn typeOp = tokenTypeOfRow(row).ops.destroy;
    // A fixed array's walker destroys its elements through the type's destroy alone.
    const TokenDestroyFn walkerOp =
        family == kTokenFamilyEArray || typeOp ? tokenWalker(row.type).destroy : nullptr;
    ClearStep step{ClearStep::kDestroy, i, row.offset,
                   family == kTokenFamilySingle ? typeOp : walkerOp};
    const StorageKind store = tokenStoreGetStorageKind(row.type);
    const bool pooled = row.type & POOL_STRING;
    if (family == kTokenFamilySingle && typeOp == tp::stringDestroy && store == STORE_PTR_SINGLE &&
        !pooled) {
        step.kind = ClearStep::kText;
    } else if (family == kTokenFamilySingle && typeOp == tp::structDestroy && store == STORE_SINGLE &&
               row.subtable) {
        step.kind = ClearStep::kRecord;
    } else if (family == kTokenFamilyEArray && step.op) {
        if (!typeOp && store == STORE_EARRAY)
            step.kind = ClearStep::kWordArray;
        else if (typeOp == tp::stringDestroy && store == STORE_PTR_EARRAY && !pooled)
            step.kind = ClearStep::kTextArray;
        else if (typeOp == tp::structDestroy && store == STORE_PTR_EARRAY && row.subtable)
            step.kind = ClearStep::kRecords;
    }
    return step;
}

// The steps of the tables one emptying meets, made when first needed.
class ClearPlans {
public:
    const ClearSteps& of(const ParseTableRow* table) {
        for (const auto& [t, steps] : plans_)
            if (t == table) return steps;
        ClearSteps steps;
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            ClearStep step = clearStepOf(table, i);
            if (!step.op) continue;
            // A second name of a field emptied by an earlier step finds it empty.
            bool again = false;
            for (const ClearStep& before : steps)
                again = again || (step.kind != ClearStep::kDestroy && before.kind == step.kind &&
                                  before.offset == step.offset);
            if (!again) steps.push_back(step);
        }
        plans_.emplace_front(table, std::move(steps));
        return plans_.front().second;
    }

private:
    std::forward_list<std::pair<const ParseTableRow*, ClearSteps>> plans_;
};

void clearWithSteps(ClearPlans& plans, const ParseTableRow* table, const ClearSteps& steps,
                    void* rec);

void clearStep(ClearPlans& plans, const ParseTableRow* table, const ClearStep& step, void* rec) {
    char* field = static_cast<char*>(rec) + step.offset;
    switch (step.kind) {
        case ClearStep::kText: {
            auto** text = reinterpret_cast<char**>(field);
            if (*text) {
                std::free(*text);
                *text = nullptr;
            }
            return;
        }
        case ClearStep::kWordArray:
            // Most of a definition's arrays are empty.
            if (*reinterpret_cast<int**>(field)) eaiDestroy(reinterpret_cast<int**>(field));
            return;
        case ClearStep::kTextArray: {
            auto*** texts = reinterpret_cast<char***>(field);
            if (!*texts) return;
            for (int i = eaSize(texts) - 1; i >= 0; --i) {
                std::free((*texts)[i]);
                (*texts)[i] = nullptr;
            }
            eaDestroy(texts);
            return;
        }
        case ClearStep::kRecord: {
            // A record in place: its table's steps, made once for all the records that hold one
            // (most such records, a position or a colour, have nothing to free).
            const ParseTableRow* sub =
                ParserRecvTableLocal(static_cast<const ParseTableRow*>(table[step.row].subtable));
            if (sub) clearWithSteps(plans, sub, plans.of(sub), field);
            return;
        }
        case ClearStep::kRecords: {
            auto*** records = reinterpret_cast<void***>(field);
            if (!*records) return;
            if (const int count = eaSize(records)) {
                // Through a table received from a peer (a record a packet removes), the local
                // one's rows.
                const ParseTableRow* sub =
                    ParserRecvTableLocal(static_cast<const ParseTableRow*>(table[step.row].subtable));
                const ClearSteps* steps = sub ? &plans.of(sub) : nullptr;
                for (int i = count - 1; i >= 0; --i) {
                    void*& nested = (*records)[i];
                    // A loaded set's records are seldom in the cache: the fields the steps
                    // look at in the next record are fetched while this one is emptied.
                    if (steps && i > 0 && (*records)[i - 1])
                        for (const ClearStep& s : *steps)
                            __builtin_prefetch(static_cast<const char*>((*records)[i - 1]) + s.offset);
                    if (!nested) continue;
                    if (steps) clearWithSteps(plans, sub, *steps, nested);
                    std::free(nested);
                    nested = nullptr;
                }
            }
            eaDestroy(records);
            return;
        }
        case ClearStep::kDestroy:
            step.op(table, step.row, rec, 0);
            return;
    }
}

void clearWithSteps(ClearPlans& plans, const ParseTableRow* table, const ClearSteps& steps,
                    void* rec) {
    for (const ClearStep& step : steps)
        clearStep(plans, table, step, rec);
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
    // The record's own rows take their steps as they come (most records emptied are small and
    // alone); the tables of its arrays of records keep theirs.
    ClearPlans plans;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ClearStep step = clearStepOf(table, i);
        if (step.op) clearStep(plans, table, step, rec);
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

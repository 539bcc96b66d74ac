// Static define lists: name-to-value lookups over constant tables of marked rows.
#include "core/staticdefine.h"

#include "core/nocase.h"
#include "system/strprintf.h"

namespace {

// Lists may embed each other; a table that embeds itself must not hang the lookup.
constexpr int kMaxEmbedDepth = 16;

thread_local char t_valueText[kStaticDefineValueBufferSize];
thread_local char t_numberText[kStaticDefineValueBufferSize];

// The first row the predicate accepts, walking markers and embedded lists in order; kind
// tells what the row's marker made it.
template <class Accept>
const StaticDefine* walk(const StaticDefine* list, const Accept& accept, int* kind, int depth) {
    if (depth > kMaxEmbedDepth) return nullptr;
    int current = 0;
    for (const StaticDefine* row = list; row->key || row->marker; ++row) {
        if (row->marker == kStaticDefineList) {
            if (row->list) {
                if (const StaticDefine* found = walk(row->list, accept, kind, depth + 1)) return found;
            }
        } else if (row->marker) {
            current = row->marker;
        } else if (current && accept(row, current)) {
            *kind = current;
            return row;
        }
    }
    return nullptr;
}

}  // namespace

const char* StaticDefineLookup(const StaticDefine* list, const char* name) {
    if (!list || !name) return nullptr;
    int kind = 0;
    const StaticDefine* row =
        walk(list, [name](const StaticDefine* r, int) { return nocase::equal(r->key, name); }, &kind, 0);
    if (!row) return nullptr;
    if (kind == kStaticDefineString) return row->text;
    bufPrintf(t_valueText, sizeof t_valueText, "%lld", static_cast<long long>(row->value));
    return t_valueText;
}

const char* StaticDefineIntRevLookup(const StaticDefine* list, int value) {
    if (list) {
        int kind = 0;
        auto isValue = [value](const StaticDefine* r, int k) { return k == kStaticDefineInt && r->value == value; };
        if (const StaticDefine* row = walk(list, isValue, &kind, 0)) return row->key;
    }
    bufPrintf(t_numberText, sizeof t_numberText, "%i", value);
    return t_numberText;
}

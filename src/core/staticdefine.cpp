// Static define lists: name-to-value lookups over constant tables of marked rows.
#include "core/staticdefine.h"

#include "core/nocase.h"
#include "system/strprintf.h"

namespace {

// Lists may embed each other; a table that embeds itself must not hang the lookup.
constexpr int kMaxEmbedDepth = 16;

thread_local char t_valueText[kStaticDefineValueBufferSize];
thread_local char t_numberText[kStaticDefineValueBufferSize];

const StaticDefine* findByName(const StaticDefine* list, const char* name, int* kind, int depth) {
    if (depth > kMaxEmbedDepth) return nullptr;
    int current = 0;
    for (const StaticDefine* row = list; row->key || row->marker; ++row) {
        if (row->marker) {
            if (row->marker == kStaticDefineList) {
                if (row->list) {
                    if (const StaticDefine* found = findByName(row->list, name, kind, depth + 1)) return found;
                }
            } else {
                current = row->marker;
            }
            continue;
        }
        if (current && nocase::equal(row->key, name)) {
            *kind = current;
            return row;
        }
    }
    return nullptr;
}

const StaticDefine* findByValue(const StaticDefine* list, int value, int depth) {
    if (depth > kMaxEmbedDepth) return nullptr;
    int current = 0;
    for (const StaticDefine* row = list; row->key || row->marker; ++row) {
        if (row->marker) {
            if (row->marker == kStaticDefineList) {
                if (row->list) {
                    if (const StaticDefine* found = findByValue(row->list, value, depth + 1)) return found;
                }
            } else {
                current = row->marker;
            }
            continue;
        }
        if (current == kStaticDefineInt && row->value == value) return row;
    }
    return nullptr;
}

}  // namespace

const char* StaticDefineLookup(const StaticDefine* list, const char* name) {
    if (!list || !name) return nullptr;
    int kind = 0;
    const StaticDefine* row = findByName(list, name, &kind, 0);
    if (!row) return nullptr;
    if (kind == kStaticDefineString) return row->text;
    bufPrintf(t_valueText, sizeof t_valueText, "%lld", static_cast<long long>(row->value));
    return t_valueText;
}

const char* StaticDefineIntRevLookup(const StaticDefine* list, int value) {
    if (list) {
        if (const StaticDefine* row = findByValue(list, value, 0)) return row->key;
    }
    bufPrintf(t_numberText, sizeof t_numberText, "%i", value);
    return t_numberText;
}

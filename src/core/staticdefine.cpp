// Static define lists and dynamic define contexts: lookups by name and by value.
#include "core/staticdefine.h"

#include <cstdlib>
#include <cstring>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "net/crypt.h"
#include "system/strprintf.h"

namespace {

// Holds the last integer StaticDefineLookup answered on this thread; the next integer match there
// overwrites it, so a caller that needs the text longer must copy it.
thread_local char t_valueText[kStaticDefineValueBufferSize];
// Separate from t_valueText, so formatting an unnamed number leaves the result of an earlier name
// lookup intact.
thread_local char t_numberText[16];

// Both fields must be empty: a row with a null key but a kind set still belongs to the list, and
// the walk goes on past it.
bool isEndRow(const StaticDefine* row) {
    return !row->key && !row->kind;
}

// The decimal text integer rows are compared through.
struct DecimalText {
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes always
    // suffice.
    char text[16];
    explicit DecimalText(int value) { bufPrintf(text, sizeof text, "%d", value); }
};

// The first name row whose value the predicate accepts; a context row ends the walk with its
// chain's reverse lookup of text.
template <class Accept>
const StaticDefine* revWalk(const StaticDefine* list, const char* text, const Accept& accept,
                            const char** contextName) {
    // Name rows ahead of the first kind row are passed over, because their values have no type
    // yet.
    int kind = 0;
    for (const StaticDefine* row = list; !isEndRow(row); ++row) {
        // Tested before the general kind case, as a context is also a non-zero kind. Rows after it
        // are not reached, even when the chain has no match; StaticDefineLookup, in contrast,
        // carries on.
        if (row->kind == kStaticDefineContext) {
            *contextName = defineContextRevLookup(row->context ? *row->context : nullptr, text);
            return nullptr;
        }
        if (row->kind) {
            // Governs the name rows that follow until another kind row. With an int row, then Low
            // = 1 and High = 2, a search for 2 sets the kind, rejects Low and returns High.
            kind = row->kind;
        } else if (kind && accept(row, kind)) {
            return row;
        }
    }
    return nullptr;
}

// Reverse lookup by text; integer rows compare their decimal text.
const StaticDefine* revByText(const StaticDefine* list, const char* text,
                              const char** contextName) {
    return revWalk(
        list, text,
        [text](const StaticDefine* r, int kind) {
            if (kind == kStaticDefineInt) return nocase::equal(DecimalText(r->value).text, text);
            return r->text && nocase::equal(r->text, text);
        },
        contextName);
}

const StaticDefine* revByInt(const StaticDefine* list, int value, const char* text,
                             const char** contextName) {
    return revWalk(
        list, text,
        [value, text](const StaticDefine* r, int kind) {
            // Integer rows compare numbers directly; the decimal text serves string rows and
            // contexts. The value 5 thus matches a string row holding "5" but not one holding
            // "05".
            if (kind == kStaticDefineInt) return r->value == value;
            return r->text && nocase::equal(r->text, text);
        },
        contextName);
}

}  // namespace

// The first match in list order wins. The result may point into the list, into a context's table
// or into the thread's buffer, so the caller must not free it.
const char* StaticDefineLookup(const StaticDefine* list, const char* name) {
    if (!list || !name) return nullptr;
    int kind = 0;
    for (const StaticDefine* row = list; !isEndRow(row); ++row) {
        if (row->kind == kStaticDefineContext) {
            // A miss in the chain leaves kind as it was, so name rows after the context row are
            // still read by the last kind row's type.
            if (const char* found =
                    defineContextLookup(row->context ? *row->context : nullptr, name))
                return found;
        } else if (row->kind) {
            kind = row->kind;
        } else if (kind && nocase::equal(row->key, name)) {
            if (kind == kStaticDefineString) return row->text;
            bufPrintf(t_valueText, sizeof t_valueText, "%d", row->value);
            return t_valueText;
        }
    }
    return nullptr;
}

const char* StaticDefineIntRevLookup(const StaticDefine* list, int value) {
    if (!list) return nullptr;
    DecimalText text(value);
    const char* contextName = nullptr;
    const StaticDefine* row = revByInt(list, value, text.text, &contextName);
    // At most one of the two is set: a matching row leaves contextName null, and a context row
    // ends the walk without a row.
    return row ? row->key : contextName;
}

const char* StaticDefineIntRevLookupOrNumber(const StaticDefine* list, int value) {
    if (const char* name = StaticDefineIntRevLookup(list, value)) return name;
    bufPrintf(t_numberText, sizeof t_numberText, "%i", value);
    return t_numberText;
}

const char* StaticDefineRevLookupText(const StaticDefine* list, const char* text) {
    if (!list || !text) return nullptr;
    const char* contextName = nullptr;
    const StaticDefine* row = revByText(list, text, &contextName);
    return row ? row->key : contextName;
}

// Finds the row as StaticDefineIntRevLookup does but answers its extra field, which may be null. A
// match from a context still yields the name.
const char* StaticDefineIntRevLookupExtra(const StaticDefine* list, int value) {
    if (!list) return nullptr;
    DecimalText text(value);
    const char* contextName = nullptr;
    const StaticDefine* row = revByInt(list, value, text.text, &contextName);
    return row ? row->extra : contextName;
}

// The new context is searched before next, so its names hide equal ones further down. It only
// links to next and does not own it.
DefineContext* defineContextCreate(DefineContext* next, int initialSize) {
    auto* context = static_cast<DefineContext*>(std::calloc(1, sizeof(DefineContext)));
    context->table =
        stashTableCreateWithStringKeys(initialSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    context->next = next;
    return context;
}

void defineContextDestroy(DefineContext* context) {
    if (!context) return;
    // Values are the strdup copies made by defineContextAdd, hence free as the destructor. The
    // rest of the chain stays alive and must be destroyed separately.
    stashTableDestroyEx(context->table, std::free);
    std::free(context);
}

const char* defineContextLookup(const DefineContext* chain, const char* name) {
    if (!name) return nullptr;
    for (const DefineContext* c = chain; c; c = c->next) {
        void* value = nullptr;
        if (stashFindPointer(c->table, name, &value)) return static_cast<const char*>(value);
    }
    return nullptr;
}

// Scans every element, since the tables are keyed by name. If several names in one context share
// the text, the first in slot order is returned, whatever order they were added in.
const char* defineContextRevLookup(const DefineContext* chain, const char* text) {
    if (!text) return nullptr;
    for (const DefineContext* c = chain; c; c = c->next) {
        StashTableIterator it;
        stashGetIterator(c->table, &it);
        StashElement element;
        while (stashGetNextElement(&it, &element)) {
            auto* value = static_cast<const char*>(stashElementGetValue(element));
            if (value && nocase::equal(value, text))
                return static_cast<const char*>(stashElementGetKey(element));
        }
    }
    return nullptr;
}

bool defineContextAdd(DefineContext* context, const char* name, const char* text) {
    if (!context || !name || !name[0] || !text) return false;
    char* copy = strdup(text);
    // The table takes over the copy only when the add succeeds; for a name already present it
    // stays ours to free.
    if (stashAddPointer(context->table, name, copy, false)) return true;
    std::free(copy);  // the first value stays
    return false;
}

void DefineAddIntList(const StaticDefine* list, DefineContext* context) {
    if (!list) return;
    // The walk ends at the first null or empty key and ignores kind. The temporary DecimalText
    // lives until the call returns, which is enough because defineContextAdd duplicates the text.
    for (const StaticDefine* row = list; row->key && row->key[0]; ++row)
        defineContextAdd(context, row->key, DecimalText(row->value).text);
}

void DefineAddStrList(const StaticDefine* list, DefineContext* context) {
    if (!list) return;
    // A row with null text is refused by defineContextAdd and the walk continues.
    for (const StaticDefine* row = list; row->key && row->key[0]; ++row)
        defineContextAdd(context, row->key, row->text);
}

// Adds to a running checksum that is neither started nor finished here. Adler-32 depends on byte
// order, so chain order and slot order both affect the result.
void defineContextChecksum(const DefineContext* chain) {
    for (const DefineContext* c = chain; c; c = c->next) {
        StashTableIterator it;
        stashGetIterator(c->table, &it);
        StashElement element;
        while (stashGetNextElement(&it, &element)) {
            auto* name = static_cast<const char*>(stashElementGetKey(element));
            auto* value = static_cast<const char*>(stashElementGetValue(element));
            if (name) cryptAdler32Update(name, std::strlen(name));
            if (value) cryptAdler32Update(value, std::strlen(value));
        }
    }
}

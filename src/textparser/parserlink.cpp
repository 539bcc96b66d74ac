// Link paths: resolving a dotted path level by level through the forward caches, and making the
// path of a record by searching the levels.
#include "textparser/parserlink.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"

namespace {

constexpr int kReverseCacheSize = 1000;
constexpr int kLevelCacheSize = 32;
constexpr int kCacheEltsPerBlock = 64;

// One resolved name of one level: the element, and on inner levels where its next level is and
// the names already resolved there.
struct LinkCacheElt {
    void* element;
    void*** nextArray;     // the element's next-level array field; null on the last level
    StashTable nextCache;  // that level's names; made on first use
};

// One pool serves the elements of all link descriptions; clearing a description returns its
// elements here and leaves the pool itself standing.
MemoryPool* g_eltPool = nullptr;

LinkCacheElt* newElt() {
    if (!g_eltPool) {
        g_eltPool = createMemoryPool("LinkCacheElt", __FILE__, __LINE__);
        initMemoryPool(g_eltPool, sizeof(LinkCacheElt), kCacheEltsPerBlock);
    }
    return static_cast<LinkCacheElt*>(mpAlloc(g_eltPool));
}

// Declared ahead because the two functions call each other: an element frees the names cached
// below it before it goes itself.
void freeLevelCache(StashTable cache);

// Leaves the record in element alone, since that belongs to the data set.
void freeElt(void* value) {
    auto* elt = static_cast<LinkCacheElt*>(value);
    freeLevelCache(elt->nextCache);
    mpFree(g_eltPool, elt);
}

void freeLevelCache(StashTable cache) {
    if (cache) stashTableDestroyEx(cache, freeElt);
}

// Next offsets of 16, 24, 0, 0 give 3 levels. With four non-zero offsets the answer is 4, and the
// fourth offset goes unused because that level is not treated as inner.
int levelCount(const ParseLinkDesc* desc) {
    for (int i = 0; i < kParserLinkLevelsMax; ++i)
        if (!desc->levels[i].nextOffset) return i + 1;
    return kParserLinkLevelsMax;
}

const char* nameOf(const void* element, size_t nameOffset) {
    if (!element) return nullptr;
    return *reinterpret_cast<const char* const*>(static_cast<const char*>(element) + nameOffset);
}

// Gives the address of the field, not of the array in it, so a cached element still finds the
// array after growth has moved it.
void*** nextArrayOf(void* element, size_t nextOffset) {
    return reinterpret_cast<void***>(static_cast<char*>(element) + nextOffset);
}

// Empty slots and elements without a name match nothing.
bool named(const void* element, size_t nameOffset, const char* name) {
    const char* own = nameOf(element, nameOffset);
    return own && nocase::equal(own, name);
}

// The cached element of name on a level, searching the level's array and caching what it finds.
LinkCacheElt* findOnLevel(const ParseLinkLevel& level, bool inner, void*** array,
                          StashTable* cache, const char* name) {
    LinkCacheElt* elt = nullptr;
    // A hit skips the array and the duplicate report. A name that was not found is not cached, so
    // the next call searches for it again.
    if (*cache && stashFindPointer(*cache, name, &elt)) return elt;
    if (!array || !*array) return nullptr;
    void** items = *array;
    int found = -1;
    // Searching from the back makes the last one win: for "Fire" among "Fire", "Ice", "fire",
    // found is 2 and the loop below reports index 0.
    for (int i = eaSize(array) - 1; i >= 0 && found < 0; --i)
        if (named(items[i], level.nameOffset, name)) found = i;
    if (found < 0) return nullptr;
    for (int i = found - 1; i >= 0; --i)
        if (named(items[i], level.nameOffset, name))
            Errorf("Tokenizer: label '%s' is not unique in link path.", name);
    elt = newElt();
    elt->element = items[found];
    elt->nextArray = inner ? nextArrayOf(items[found], level.nextOffset) : nullptr;
    elt->nextCache = nullptr;
    // Keys are copied because name points into the caller's stack buffer.
    if (!*cache)
        *cache = stashTableCreate(kLevelCacheSize, kStashCreateCopyKeys, kStashKeyString, 0,
                                  __FILE__, __LINE__);
    stashAddPointer(*cache, name, elt, false);
    return elt;
}

// The first text stays: once "ranged.vokarim" has resolved, ParserLinkToString answers with that
// spelling even if the names themselves are capitalised.
void rememberText(ParseLinkDesc* desc, const void* record, const char* text) {
    if (!desc->reverse) desc->reverse = stashTableCreateAddress(kReverseCacheSize, __FILE__, __LINE__);
    void* known = nullptr;
    if (!stashFindPointer(desc->reverse, record, &known))
        stashAddPointer(desc->reverse, record, strdup(text), false);
}

// Appends the names of the path to record below this level to out[*used...]; false when the
// record is not below it or its path does not fit.
bool searchLevel(const ParseLinkDesc* desc, int level, int levels, void*** array,
                 const void* record, char* out, size_t* used, size_t outSize) {
    if (!array || !*array) return false;
    const ParseLinkLevel& info = desc->levels[level];
    bool inner = level < levels - 1;
    void** items = *array;
    for (int i = eaSize(array) - 1; i >= 0; --i) {
        const char* name = nameOf(items[i], info.nameOffset);
        if (!name) continue;
        size_t n = std::strlen(name);
        size_t start = *used;
        // The terminator needs room too: with outSize 16 and start 7, eight characters fit and
        // nine do not. Paths through this element would be longer still, so its whole branch is
        // skipped.
        if (start + n >= outSize) continue;
        std::memcpy(out + start, name, n + 1);
        *used = start + n;
        // Tested before descending, so a record on an inner level gets a path that stops there.
        if (items[i] == record) return true;
        if (inner && *used + 1 < outSize) {
            out[*used] = '.';
            ++*used;
            out[*used] = '\0';
            if (searchLevel(desc, level + 1, levels, nextArrayOf(items[i], info.nextOffset),
                            record, out, used, outSize))
                return true;
        }
        *used = start;
        // Cuts off the name and dot of the failed branch before the next element is tried.
        out[start] = '\0';
    }
    return false;
}

}  // namespace

void* ParserLinkFromString(ParseLinkDesc* desc, const char* text) {
    if (!desc || !desc->root || !text) return nullptr;
    size_t length = strnlen(text, kParserLinkTextMax);
    if (length >= size_t(kParserLinkTextMax)) return nullptr;
    char copy[kParserLinkTextMax];
    // The walk works on a copy because it overwrites each dot it splits at with a terminator.
    std::memcpy(copy, text, length + 1);

    int levels = levelCount(desc);
    void*** array = static_cast<void***>(desc->root);
    StashTable* cache = &desc->forward;
    char* rest = copy;
    for (int level = 0; level < levels; ++level) {
        bool inner = level < levels - 1;
        char* name = rest;
        rest = nullptr;
        if (inner) {
            // The last level is not split: with three levels, "A.B.C.D" looks for "A", then "B",
            // then "C.D".
            if (char* dot = std::strchr(name, '.')) {
                *dot = '\0';
                rest = dot + 1;
            }
        }
        LinkCacheElt* elt = findOnLevel(desc->levels[level], inner, array, cache, name);
        if (!elt) return nullptr;
        if (!rest) {
            rememberText(desc, elt->element, text);
            return elt->element;
        }
        array = elt->nextArray;
        cache = &elt->nextCache;
    }
    return nullptr;
}

char* ParserLinkToString(char* out, ParseLinkDesc* desc, const void* record, size_t outSize) {
    if (!out || !outSize) return nullptr;
    out[0] = '\0';
    if (!desc || !desc->root || !record) return nullptr;
    char* known = nullptr;
    if (desc->reverse && stashFindPointer(desc->reverse, record, &known)) {
        size_t n = std::strlen(known);
        // A remembered text that is too long fails at once, without a search; out is already an
        // empty string by then.
        if (n >= outSize) return nullptr;
        std::memcpy(out, known, n + 1);
        return out;
    }
    size_t used = 0;
    if (!searchLevel(desc, 0, levelCount(desc), static_cast<void***>(desc->root), record, out,
                     &used, outSize)) {
        out[0] = '\0';
        return nullptr;
    }
    rememberText(desc, record, out);
    return out;
}

void ParserLinkClearCaches(ParseLinkDesc* desc) {
    if (!desc) return;
    freeLevelCache(desc->forward);
    desc->forward = nullptr;
    // The values are strdup copies made by rememberText, hence std::free.
    if (desc->reverse) stashTableDestroyEx(desc->reverse, std::free);
    desc->reverse = nullptr;
}

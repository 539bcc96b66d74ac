// Def properties: records, tables, wire and file forms, and the questions asked of a def.
#include "world/groupprops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "textparser/structnet.h"
#include "world/group.h"

namespace {

MemoryPool* g_pool;

// Created on first use; records from every table come from this one pool.
MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("createPropertyEnt", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(PropertyEnt), kPropertyPoolChunk);
    }
    return g_pool;
}

// The fewest bits one received entry takes: two empty strings and the kind bit.
constexpr uint64_t kEntryMinBits = 8 + 8 + 1;

const char* orEmpty(const char* text) {
    return text ? text : "";
}

// The live records of a table in slot order.
std::vector<PropertyEnt*> entries(StashTable table) {
    std::vector<PropertyEnt*> out;
    StashTableIterator it;
    stashGetIterator(table, &it);
    StashElement element;
    while (stashGetNextElement(&it, &element))
        out.push_back(static_cast<PropertyEnt*>(stashElementGetValue(element)));
    return out;
}

// Enters a record under its own name. True means the table now owns it; false means it stays with
// the caller, who has to destroy or reuse it.
bool addRecord(StashTable table, PropertyEnt* prop, bool replace) {
    PropertyEnt* old = nullptr;
    const bool had = stashFindPointer(table, prop->name, &old);
    if (had && !replace) return false;
    // The key is the record's own name: a replaced record may go only once the table holds the
    // new one's name.
    if (!stashAddPointer(table, prop->name, prop, true)) return false;
    // Entering the same record twice must not free it while the table still points at it.
    if (had && old != prop) destroyPropertyEnt(old);
    return true;
}

}  // namespace

PropertyEnt* createPropertyEnt() {
    return static_cast<PropertyEnt*>(mpAlloc(pool()));
}

void destroyPropertyEnt(PropertyEnt* prop) {
    if (!prop) return;
    // The value is a separate allocation, so it is released before the record that holds the
    // pointer.
    estrDestroy(&prop->value);
    mpFree(pool(), prop);
}

void propertyEntSet(PropertyEnt* prop, const char* name, const char* value, int kind) {
    if (!prop) return;
    // snprintf cuts a long name and always terminates it; a null name or value is stored as an
    // empty string.
    std::snprintf(prop->name, sizeof prop->name, "%s", orEmpty(name));
    estrCopyCString(&prop->value, orEmpty(value));
    prop->kind = kind;
}

// ---- Tables ----

StashTable groupPropertiesCreate(int slots) {
    // A request for 3 slots gives 16, one for 40 gives 40.
    return stashTableCreateWithStringKeys(std::max(slots, kPropertyTableMinSlots), 0, __FILE__,
                                          __LINE__);
}

StashTable groupPropertiesCopy(StashTable table) {
    // None stays none rather than becoming an empty table, so groupDefCopyProperties can set the
    // def's flag from the result.
    if (!table) return nullptr;
    StashTable copy = groupPropertiesCreate(kPropertyTableMinSlots);
    for (PropertyEnt* p : entries(table)) {
        PropertyEnt* c = createPropertyEnt();
        propertyEntSet(c, p->name, p->value, p->kind);
        if (!addRecord(copy, c, false)) destroyPropertyEnt(c);
    }
    return copy;
}

void groupPropertiesDestroy(StashTable table) {
    if (!table) return;
    // Works from the list entries() has already gathered: the keys are the records' own names, so
    // no record may be freed while the table is still being iterated.
    for (PropertyEnt* p : entries(table))
        destroyPropertyEnt(p);
    stashTableDestroy(table);
}

StashTable groupPropertiesReceive(Packet* pkt) {
    const uint32_t count = pktGetBits(pkt, 32);
    if (count == 0) return nullptr;
    // Checked before anything is allocated, so a false count cannot cause a large table or a long
    // loop. With 200 bits left, 200 / 17 allows 11 entries and a count of 12 is refused.
    if (count > kPropertyReceiveMax || count > pktBitsLeft(pkt) / kEntryMinBits) {
        pktMarkDamaged(pkt);
        return nullptr;
    }
    StashTable table = groupPropertiesCreate(int(count));
    for (uint32_t i = 0; i < count; ++i) {
        PropertyEnt* p = createPropertyEnt();
        std::snprintf(p->name, sizeof p->name, "%s", orEmpty(pktGetString(pkt)));
        estrClear(&p->value);
        estrCopyCString(&p->value, orEmpty(pktGetString(pkt)));
        p->kind = int32_t(pktGetBits(pkt, 1));
        // Tested once after the three reads of an entry and before the record enters the table, so
        // the record has to be destroyed separately from the table.
        if (bsGetErrorFlags(&pkt->stream)) {
            // A list that ends early is not what the server sent: nothing of it is kept.
            destroyPropertyEnt(p);
            groupPropertiesDestroy(table);
            pktMarkDamaged(pkt);
            return nullptr;
        }
        // The first entry of a name wins; a later duplicate is dropped without failing the list.
        if (!addRecord(table, p, false)) destroyPropertyEnt(p);
    }
    return table;
}

void groupPropertiesSend(Packet* pkt, StashTable table) {
    // A missing table and an empty one both send a count of 0, which the receiver turns into no
    // table.
    const std::vector<PropertyEnt*> list = table ? entries(table) : std::vector<PropertyEnt*>{};
    pktSendBits(pkt, 32, uint32_t(list.size()));
    for (const PropertyEnt* p : list) {
        pktSendString(pkt, p->name);
        pktSendString(pkt, orEmpty(p->value));
        // Only the lowest bit travels: a kind of 3 arrives as 1, a kind of 2 as 0.
        pktSendBits(pkt, 1, uint32_t(p->kind) & 1);
    }
}

char* groupPropertiesLines(StashTable table) {
    if (!table) return nullptr;
    std::vector<PropertyEnt*> list = entries(table);
    // Sorting makes the lines independent of the table's slot order. strcmp compares bytes, so
    // "Zeta" comes before "alpha" although the table's keys ignore case.
    std::sort(list.begin(), list.end(), [](const PropertyEnt* a, const PropertyEnt* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    char* text = nullptr;
    // Created before the loop, so a table holding nothing but "SharedFrom" gives an empty string,
    // not none.
    estrCreate(&text);
    for (const PropertyEnt* p : list) {
        if (nocase::equal(p->name, "SharedFrom")) continue;
        estrConcatf(&text, "\tProperty\t\"%s\"\t\"%s\"\t%i\n", p->name, orEmpty(p->value), p->kind);
    }
    return text;
}

char* groupPropertiesToText(StashTable table) {
    char* text = nullptr;
    const std::vector<PropertyEnt*> list = table ? entries(table) : std::vector<PropertyEnt*>{};
    // No table gives "0\n". One property "Health" with value "50" and kind 0 gives
    // "1\nHealth\n50\n0\n", 14 characters.
    estrPrintf(&text, "%d\n", int(list.size()));
    for (const PropertyEnt* p : list)
        estrConcatf(&text, "%s\n%s\n%d\n", p->name, orEmpty(p->value), p->kind);
    return text;
}

int groupPropertiesTextLength(StashTable table) {
    // Builds the whole text and measures it, so the length cannot drift from what
    // groupPropertiesToText writes.
    char* text = groupPropertiesToText(table);
    const int n = estrLength(&text);
    estrDestroy(&text);
    return n;
}

// ---- A def's properties ----

bool groupDefHasProperty(const GroupDef* def, const char* name) {
    return groupDefFindProperty(def, name) != nullptr;
}

PropertyEnt* groupDefFindProperty(const GroupDef* def, const char* name) {
    if (!def || !def->properties || !name) return nullptr;
    // Stays null when the name is not in the table. The record found still belongs to the table,
    // so callers must not destroy it.
    PropertyEnt* p = nullptr;
    stashFindPointer(def->properties, name, &p);
    return p;
}

const char* groupDefFindPropertyValue(const GroupDef* def, const char* name) {
    const PropertyEnt* p = groupDefFindProperty(def, name);
    // Null means the def lacks the property; a property without a value gives an empty string.
    return p ? orEmpty(p->value) : nullptr;
}

bool groupDefIsSpawnArea(const GroupDef* def) {
    return groupDefHasProperty(def, "SpawnArea");
}
bool groupDefIsScenario(const GroupDef* def) {
    return groupDefHasProperty(def, "Scenario");
}
bool groupDefIsGenerator(const GroupDef* def) {
    return groupDefHasProperty(def, "Generator");
}
bool groupDefIsGeneratorGroup(const GroupDef* def) {
    return groupDefHasProperty(def, "GeneratorGroup");
}
bool groupDefIsActivateScenario(const GroupDef* def) {
    return groupDefHasProperty(def, "ActivateScenario");
}

// The property is taken as given: neither its name nor whether it belongs to this def is checked.
bool groupDefIsDoorGenerator(const GroupDef* def, const PropertyEnt* prop) {
    return groupDefIsGenerator(def) && prop && prop->value && strstri(prop->value, "Door");
}

bool groupDefAddPropertyEnt(GroupDef* def, PropertyEnt* prop, bool replace) {
    if (!def || !prop) return false;
    if (!def->properties) {
        def->properties = groupPropertiesCreate(kPropertyTableMinSlots);
        // Set together with the table, so code can test the flag instead of the pointer.
        def->contentFlags |= kGroupContentProperties;
    }
    return addRecord(def->properties, prop, replace);
}

bool groupDefSetProperty(GroupDef* def, const char* name, const char* value) {
    if (!def || !name) return false;
    PropertyEnt* p = createPropertyEnt();
    propertyEntSet(p, name, value, 0);
    // Replacing destroys the earlier record of that name, so pointers obtained before from
    // groupDefFindProperty or groupDefFindPropertyValue are no longer valid.
    if (groupDefAddPropertyEnt(def, p, true)) return true;
    destroyPropertyEnt(p);
    return false;
}

void groupDefFreeProperties(GroupDef* def) {
    if (!def) return;
    groupPropertiesDestroy(def->properties);
    // Pointer and flag are cleared together, so a later add starts a new table.
    def->properties = nullptr;
    def->contentFlags &= ~kGroupContentProperties;
}

void groupDefCopyProperties(GroupDef* dst, const GroupDef* src) {
    if (!dst || !src) return;
    // A def has its flag exactly when it has a table.
    dst->properties = groupPropertiesCopy(src->properties);
    if (dst->properties)
        dst->contentFlags |= kGroupContentProperties;
    else
        dst->contentFlags &= ~kGroupContentProperties;
}

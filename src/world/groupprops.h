// Def properties: free-form name/value pairs that give scenery behaviour ("Health", "DoWelding",
// "TexWordLayout", "SpawnArea" ...). The records, the per-def table keyed by name, their wire
// form (map-server lists and the editor's messages), their map-file lines, and the questions the
// rest of the client asks of a def's properties.
#pragma once

#include <cstdint>

#include "core/stashtable.h"

struct FileWrapper;
struct GroupDef;
struct Packet;

inline constexpr int kPropertyNameSize = 64;  // 63 characters and the terminator
inline constexpr int kPropertyPoolChunk = 1024;
inline constexpr int kPropertyTableMinSlots = 16;
// A received list longer than this is refused: no def carries more than a few dozen.
inline constexpr uint32_t kPropertyReceiveMax = 4096;

struct PropertyEnt {
    char name[kPropertyNameSize];
    char* value;   // EString
    int32_t kind;  // one bit on the wire; 0 for properties the client makes itself
};

// A zeroed record from the pool "createPropertyEnt", and its return (its value freed).
PropertyEnt* createPropertyEnt();
void destroyPropertyEnt(PropertyEnt* prop);
// Name cut to 63 characters, value copied.
void propertyEntSet(PropertyEnt* prop, const char* name, const char* value, int kind);

// ---- Tables ----

// An empty table (at least slots, never fewer than 16); keys are the records' own names,
// compared without case.
StashTable groupPropertiesCreate(int slots);
// A new table with a copied record for every live entry; none for none.
StashTable groupPropertiesCopy(StashTable table);
// Every record back to the pool, then the table.
void groupPropertiesDestroy(StashTable table);

// bits(32) count; none for 0. Otherwise n x {string name, string value, bits(1) kind}, each added
// under its name without replacing an earlier entry of that name. A count that the bits left
// cannot hold (or above kPropertyReceiveMax) and a list that ends early refuse the whole list:
// none comes back and the packet is marked damaged.
StashTable groupPropertiesReceive(Packet* pkt);
void groupPropertiesSend(Packet* pkt, StashTable table);
// The map file's lines as an EString the caller destroys (none for no table), sorted by name
// in byte order, "SharedFrom" (any case) left out.
char* groupPropertiesLines(StashTable table);
// "%d\n" (the count), then "%s\n%s\n%d\n" a property, in table order: an EString the caller
// destroys. And the length of that text.
char* groupPropertiesToText(StashTable table);
int groupPropertiesTextLength(StashTable table);

// ---- A def's properties ----

bool groupDefIsSpawnArea(const GroupDef* def);
bool groupDefIsScenario(const GroupDef* def);
bool groupDefIsGenerator(const GroupDef* def);
bool groupDefIsGeneratorGroup(const GroupDef* def);
bool groupDefIsActivateScenario(const GroupDef* def);
// A generator whose given property's value holds "Door" (any case).
bool groupDefIsDoorGenerator(const GroupDef* def, const PropertyEnt* prop);
bool groupDefHasProperty(const GroupDef* def, const char* name);
PropertyEnt* groupDefFindProperty(const GroupDef* def, const char* name);
const char* groupDefFindPropertyValue(const GroupDef* def, const char* name);
// Adds or replaces a property of kind 0, creating the table (and the has-properties flag) on
// first need; whether the table took it.
bool groupDefSetProperty(GroupDef* def, const char* name, const char* value);
// Enters a prepared record under its name, creating the table on first need; false (the
// record left to the caller) when the name is taken and replace is off.
bool groupDefAddPropertyEnt(GroupDef* def, PropertyEnt* prop, bool replace);
void groupDefFreeProperties(GroupDef* def);
// dst gets its own copy of src's table (none when src has none).
void groupDefCopyProperties(GroupDef* dst, const GroupDef* src);

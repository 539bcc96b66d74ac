// The start-up load of what entities need: effects and their network handles, villains, capes,
// body parts, NPC definitions and entity types, each step with its progress text; the early
// folder preload; and the NPC list's post-load steps (sorted by name, a "debug" entry first).
#pragma once

#include <cstddef>

struct ParseTableRow;

// The loaders of the subsystems above (effects, costumes and NPCs, entity types). Each member
// does nothing until its owner installs it.
struct EntLoadServices {
    void (*fxLoadInfos)() = nullptr;
    // Calls fn with the name of every loaded effect definition, in load order.
    void (*fxForEachName)(void (*fn)(const char* name, void* context), void* context) = nullptr;
    void (*fxLoadBehaviors)() = nullptr;
    void (*loadVillainDefs)() = nullptr;
    void (*fxLoadCapes)() = nullptr;
    void (*loadBodyParts)() = nullptr;
    void (*loadNpcs)() = nullptr;
    void (*loadEntTypes)() = nullptr;
};
void entSvcSetLoad(const EntLoadServices& table);
const EntLoadServices& entSvcLoad();

void clientPreloadFolders();
void clientLoadGameData();

// ---- Effect name handles: the 1-based positions of the loaded effects' names in their
// case-insensitive order, which network effects name on the wire.

// Adds every loaded effect's name once (a name already held, in any case, keeps its entry),
// sorts the list and rebuilds the name index.
void fxBuildStringHandles();
void fxHandlesAdd(const char* name);
void fxHandlesSort();
int fxHandleCount();
const char* fxNameFromHandle(int handle);  // null for 0 and past the end
int fxHandleFromName(const char* name);    // case ignored; 0 for none
void fxHandlesClear();

// ---- The NPC list's post-load steps, over the NPC loader's records.

struct NpcDefListView {
    void*** defs;                // EArray of definitions
    const ParseTableRow* table;  // a definition's parse table: copies and blanks go through it
    size_t size;                 // a definition's size
    const char* (*name)(const void* def);
    void (*setName)(void* def, const char* name);
    // Body types from the entity-type names, part colours opaque, part counts; the costumes of
    // the definition from last to first.
    void (*finishCostumes)(void* def);
};

// Sorts by name, case ignored; definitions with the same name keep their order.
void npcDefsSort(const NpcDefListView& list);
// Inserts "debug" at index 0, a deep copy of the first definition (a blank one when the list
// is empty), then finishes every definition from last to first.
void npcDefsAddDefault(const NpcDefListView& list);
inline constexpr const char* kNpcDefaultName = "debug";

// Installs the shell's load members and the effect-name lookup of network effects.
void clientLoadInstall();
void clientLoadResetForTests();

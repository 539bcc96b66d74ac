// NPC definitions: loading, the debug entry, the name index, lookups and reloads.
#include "costume/npcdef.h"
#include "core/standin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/stashtable.h"
#include "core/staticdefine.h"
#include "core/stringcache.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Keeps the NPC definitions in one list sorted by name, with a copy named "debug" at position 0
// and the real definitions from 1 on. A stash table maps names to positions, so whatever changes
// the list has to follow one order: drop the front copy, parse or clear, sort and put a copy in
// front, rebuild the table. Look-ups by index fall back to the front entry, and a file change on
// disk also gives the living entities their costumes anew.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
NpcHooks g_hooks;
// Holds positions and not pointers, so it is out of date as soon as the list is sorted or an entry
// is added or removed.
StashTable g_index;
bool g_debugInFront;  // index 0 is our own copy, named "debug"

// The flag keeps a real definition from being taken for the copy and destroyed. Removing the copy
// moves the other entries down by one, so the index must be rebuilt before the next look-up.
void dropDebugEntry() {
    if (g_debugInFront && eaSize(&g_NPCDefList.npcDefs) > 0) {
        NPCDef* front = g_NPCDefList.npcDefs[0];
        eaRemove(&g_NPCDefList.npcDefs, 0);
        StructDestroy(ParseNPCDef, front);
    }
    g_debugInFront = false;
}

// Body type from the type file, opaque part colours, the part count.
void completeCostumes(void* npc) {
    auto* def = static_cast<NPCDef*>(npc);
    for (int c = eaSize(&def->costumes) - 1; c >= 0; --c) {
        Costume* costume = def->costumes[c];
        costume->bodyType = costume_BodyTypeFromName(costume->entTypeFile);
        const int parts = eaSize(&costume->parts);
        // Sets the top byte of both colours: 0x00204060 becomes 0xFF204060. Running it again on a
        // finished costume changes nothing, which matters because a reload completes the whole
        // list again.
        for (int p = 0; p < parts; ++p)
            for (int k = 0; k < 2; ++k) costume->parts[p]->color[k] |= 0xFFu << 24;
        costume->numParts = parts;
    }
}

NpcDefListView listView() {
    NpcDefListView view;
    // The address of the list's own array pointer, so that an entry inserted through the view
    // shows up in g_NPCDefList.
    view.defs = reinterpret_cast<void***>(&g_NPCDefList.npcDefs);
    view.table = ParseNPCDef;
    view.size = sizeof(NPCDef);
    view.name = [](const void* def) { return static_cast<const NPCDef*>(def)->name; };
    // The Name row is a pooled string, so a name set from code has to come from the string cache
    // too.
    view.setName = [](void* def, const char* name) { static_cast<NPCDef*>(def)->name = stringCacheAdd(name); };
    view.finishCostumes = &completeCostumes;
    return view;
}

void buildIndex() {
    if (g_index) stashTableDestroy(g_index);
    const int count = eaSize(&g_NPCDefList.npcDefs);
    // Room for one and a half times the entries, at least 16: 100 definitions ask for 150, 5 would
    // give 7 and ask for 16.
    g_index = stashTableCreateWithStringKeys(std::max(count * 3 / 2, 16), 0, __FILE__, __LINE__);
    // Starts behind the debug copy, which therefore cannot be found by name. A duplicate name is
    // reported with both files and does not stop the build; both definitions stay in the list.
    for (int i = 1; i < count; ++i) {
        const NPCDef* def = g_NPCDefList.npcDefs[i];
        if (!def->name) continue;
        int other = 0;
        if (stashFindInt(g_index, def->name, &other)) {
            const NPCDef* prior = g_NPCDefList.npcDefs[other];
            ErrorFilenamef(def->fileName, "Duplicate NPC named '%s' found in:\n  %s\nand\n  %s\n", def->name,
                           def->fileName ? def->fileName : "", prior->fileName ? prior->fileName : "");
        }
        stashAddInt(g_index, def->name, i, true);
    }
}

// Sorted by name, the "debug" copy of the first in front, every costume completed.
void sortAndFront() {
    // Needs a list without the debug copy: one still in front would be sorted in among the others,
    // and a second one added. The sort comes first because the copy is made from the first entry
    // in sorted order.
    const NpcDefListView view = listView();
    npcDefsSort(view);
    npcDefsAddDefault(view);
    g_debugInFront = eaSize(&g_NPCDefList.npcDefs) > 0;
}

// The entities come last, as their costumes are looked up by position in the finished list.
void refreshAfterReload() {
    sortAndFront();
    buildIndex();
    npcRefreshEntityCostumes();
}

void npcFileChanged(const char* path, int) {
    if (!path) return;
    fileWaitForExclusiveAccess(path);
    consolePrintf("ERRORLOG FILERELOAD: %s\n", path);
    // Done before the parser touches the list, so that it works on real definitions only.
    dropDebugEntry();
    if (ParserReloadFile(path, ParseNPCDefList, &g_NPCDefList, sizeof g_NPCDefList, nullptr)) {
        refreshAfterReload();
        consolePrintf("Villain costumes reloaded.\n");
    } else {
        // The front copy is already gone here, so even a failed reload has to put one back and
        // index again; otherwise position 0 would be a real NPC and the stored positions would be
        // off by one.
        sortAndFront();
        buildIndex();
        Errorf("Error reloading villain costume: %s\n", path);
    }
}

}  // namespace

// Class, Level, Rank and XP are accepted but not stored. Costume blocks are collected in file
// order, which gives the costume indexes that npcGetDef takes.
const ParseTableRow ParseNPCDef[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(NPCDef, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(NPCDef, displayName), 0, nullptr, 0},
    {"Class", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Level", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Rank", TOK_IGNORE, 0, 0, nullptr, 0},
    {"XP", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Costume", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(NPCDef, costumes), sizeof(Costume),
     ParseCostumeBlock, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(NPCDef, fileName), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseNPCDefList[] = {
    {"NPC", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(NPCDefList, npcDefs), sizeof(NPCDef), ParseNPCDef,
     0},
    {},
};

NPCDefList g_NPCDefList;

void npcSetHooks(const NpcHooks& hooks) { g_hooks = hooks; }
const NpcHooks& npcHooks() { return g_hooks; }

// The caller owns the result and destroys it once the files are parsed, as load_NPCs does.
DefineContext* npc_CreateRankDefines() {
    DefineContext* defines = defineContextCreate(nullptr, 100);
    defineContextAdd(defines, "MINION", "2");
    defineContextAdd(defines, "LIEUTENAENT", "3");
    defineContextAdd(defines, "BOSS", "5");
    return defines;
}

void load_NPCs() {
    npc_Clear();
    DefineContext* defines = npc_CreateRankDefines();
    ParserLoadFiles("Defs", ".nd", "VillainCostume.bin", 0, ParseNPCDefList, &g_NPCDefList, defines, nullptr,
                    nullptr);
    npc_FinishLoad();
    defineContextDestroy(defines);
    // Changed files are watched only when the shared memory mode is not on, as a reload rewrites
    // the list in place.
    if (sharedMemoryGetMode() != kSharedMemoryOn) FolderCacheSetCallback(kFolderCacheReasonUpdated, "Defs/*.nd", &npcFileChanged);
}

// Can be repeated on a finished list, because it first removes the front copy of the previous run.
void npc_FinishLoad() {
    dropDebugEntry();
    sortAndFront();
    buildIndex();
}

void npc_Clear() {
    // Also resets the flag. Left set, it would make the next load destroy its first real
    // definition as if it were the copy.
    dropDebugEntry();
    StructClearAndZero(ParseNPCDefList, &g_NPCDefList, sizeof g_NPCDefList);
    if (g_index) stashTableDestroy(g_index);
    // Null makes npcFindByName answer "unknown" and keeps buildIndex from destroying the table
    // twice.
    g_index = nullptr;
}

// Counts the debug copy too: 200 loaded definitions give 201.
int npcDefCount() { return eaSize(&g_NPCDefList.npcDefs); }

const NPCDef* npcDefFromIndex(int index) {
    return index >= 0 && index < npcDefCount() ? g_NPCDefList.npcDefs[index] : nullptr;
}

// Falls back step by step: a bad index uses the debug entry, a fixed costume goes before the list,
// and a bad costume index uses the first costume. With 201 entries, index 9999 gives entry 0;
// costume 3 of a definition that has two gives costume 0. Null comes back for an empty list or a
// definition without costumes.
const Costume* npcGetDef(int index, int costumeIndex, const NPCDef** out) {
    if (out) *out = nullptr;
    // Asked before the list is, so the index need not be a valid position for a custom costume. In
    // that case *out stays null although a costume is returned.
    if (VTR_HOOK_INSTALLED(g_hooks, customContactCostume))
        if (const Costume* custom = g_hooks.customContactCostume(index)) return custom;
    if (!npcDefCount()) return nullptr;
    const NPCDef* def = npcDefFromIndex(index);
    if (!def) def = g_NPCDefList.npcDefs[0];
    if (out) *out = def;
    if (def->fixedCostume) return def->fixedCostume;
    const int count = eaSize(&def->costumes);
    if (costumeIndex >= 0 && costumeIndex < count) return def->costumes[costumeIndex];
    return count ? def->costumes[0] : nullptr;
}

const NPCDef* npcFindByName(const char* name, int* index) {
    int found = 0;
    const bool known = name && g_index && stashFindInt(g_index, name, &found);
    // An unknown name gives index 0, the debug entry's position, so callers tell a miss by the
    // null result.
    if (index) *index = known ? found : 0;
    return known ? npcDefFromIndex(found) : nullptr;
}

bool npcInitClassOrigin(Entity* e, const char* className) {
    if (!e || !e->pchar) return false;
    const EntCharacterServices& chars = entSvcCharacter();
    return VTR_CALL_HOOK(chars, createCharacter, e, className, "Villain_Origin");
}

void npcRefreshEntityCostumes() {
    for (int slot = 1; slot < entitiesMax; ++slot) {
        if (!entSlotInUse(slot)) continue;
        Entity* e = entities[slot];
        // Index 0 marks an entity without an NPC definition to look up; its costume is left alone.
        if (!e || !e->npcIndex) continue;
        const Costume* costume = npcGetDef(e->npcIndex, e->npcVariant, nullptr);
        // The old costume is let go before the new one is set. The entity is given the
        // definition's own costume and not a clone, which is why a reload has to visit the
        // entities.
        entDropCostume(e);
        entSetCostumeShared(e, const_cast<Costume*>(costume));
        if (e->seq) costume_Apply(e);
    }
}

// The start-up load of the entity data, the effect name handles and the NPC list's post-load
// steps.
#include "entity/clientload.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "entity/entclientsvc.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "system/loadprogress.h"
#include "textparser/structops.h"

namespace {

constexpr const char* kDataTrees[] = {"Defs", "Menu"};
constexpr const char* kAnimationTrees[] = {
    "player_library/animations/male",
    "player_library/animations/huge",
    "player_library/animations/fem",
    "player_library/animations/Vovadave",
};

EntLoadServices g_svc;
std::vector<const char*> g_names;  // string cache; sorted after every build
StashTable g_index;                // name (case ignored) -> handle

template <class F>
void step(const char* text, F load) {
    loadStartPrintf("%s", text);
    load();
    loadEndPrintf("done");
}

void call(void (*fn)()) {
    if (fn) fn();
}

void rebuildIndex() {
    if (g_index) stashTableDestroy(g_index);
    g_index = stashTableCreateWithStringKeys(std::max(int(g_names.size()) * 2, 16), 0, __FILE__, __LINE__);
    for (size_t i = 0; i < g_names.size(); ++i) stashAddInt(g_index, g_names[i], int(i + 1), true);
}

}  // namespace

void entSvcSetLoad(const EntLoadServices& table) { g_svc = table; }
const EntLoadServices& entSvcLoad() { return g_svc; }

// The folder cache indexes all its trees at its first query. The file layer's start has usually
// made one already; when not, these lookups build the index before the loads need it.
void clientPreloadFolders() {
    FolderCache* cache = fileFolderCache();
    for (const char* tree : kDataTrees) FolderCacheQuery(cache, tree);
    // The quick-load switch ("quickloadtextures") leaves the player animations out.
    if (g_gameVars.quickloadtextures) return;
    for (const char* tree : kAnimationTrees) FolderCacheQuery(cache, tree);
}

void clientLoadGameData() {
    step("Loading FX info.. ", [] { call(g_svc.fxLoadInfos); });
    step("Building FX string handles.. ", &fxBuildStringHandles);
    step("Loading FX behaviors.. ", [] { call(g_svc.fxLoadBehaviors); });
    step("Loading villain defs.. ", [] { call(g_svc.loadVillainDefs); });
    if (!g_gameVars.nofx) step("Loading FX capes.. ", [] { call(g_svc.fxLoadCapes); });
    step("Loading body parts.. ", [] { call(g_svc.loadBodyParts); });
    step("Loading NPC defs.. ", [] { call(g_svc.loadNpcs); });
    step("Loading ent_types.. ", [] { call(g_svc.loadEntTypes); });
}

// ---- Effect name handles

void fxHandlesAdd(const char* name) {
    if (!name || !*name) return;
    if (!g_index) g_index = stashTableCreateWithStringKeys(16, 0, __FILE__, __LINE__);
    int held = 0;
    if (stashFindInt(g_index, name, &held)) return;
    const char* kept = stringCacheAdd(name);
    g_names.push_back(kept);
    // Its handle is known once the list is sorted.
    stashAddInt(g_index, kept, 0, false);
}

void fxHandlesSort() {
    std::stable_sort(g_names.begin(), g_names.end(),
                     [](const char* a, const char* b) { return nocase::compare(a, b) < 0; });
    rebuildIndex();
}

void fxBuildStringHandles() {
    VTR_CALL_HOOK(g_svc, fxForEachName, [](const char* name, void*) { fxHandlesAdd(name); }, nullptr);
    fxHandlesSort();
}

int fxHandleCount() { return int(g_names.size()); }

const char* fxNameFromHandle(int handle) {
    return handle >= 1 && handle <= fxHandleCount() ? g_names[size_t(handle - 1)] : nullptr;
}

int fxHandleFromName(const char* name) {
    int handle = 0;
    return name && g_index && stashFindInt(g_index, name, &handle) ? handle : 0;  // 0 until sorted
}

void fxHandlesClear() {
    g_names.clear();
    if (g_index) stashTableDestroy(g_index);
    g_index = nullptr;
}

// ---- NPC list

void npcDefsSort(const NpcDefListView& list) {
    void** defs = *list.defs;
    const int count = eaSize(list.defs);
    std::stable_sort(defs, defs + count, [&](const void* a, const void* b) {
        const char* na = list.name(a);
        const char* nb = list.name(b);
        return nocase::compare(na ? na : "", nb ? nb : "") < 0;
    });
}

void npcDefsAddDefault(const NpcDefListView& list) {
    // An empty list gets a blank default rather than a copy of a definition that is not there.
    void* def = eaSize(list.defs) > 0 ? StructAllocInit(nullptr, list.size, list.table, (*list.defs)[0], nullptr, nullptr)
                                      : std::calloc(1, list.size);
    if (!def) return;
    if (eaSize(list.defs) == 0) StructInitFields(list.size, def, list.table);
    list.setName(def, kNpcDefaultName);
    eaInsert(list.defs, def, 0);
    if (!list.finishCostumes) return;
    for (int i = eaSize(list.defs) - 1; i >= 0; --i) list.finishCostumes((*list.defs)[i]);
}

// ---- Start-up and tests

void clientLoadInstall() {
    EntityServices shell = svcEntities();
    shell.cacheFolders = &clientPreloadFolders;
    shell.loadClientGameData = &clientLoadGameData;
    svcSetEntities(shell);

    // Network effects name their effects by these handles unless the effects install their own.
    EntFxServices fx = entSvcFx();
    if (!fx.name) {
        fx.name = &fxNameFromHandle;
        entSvcSetFx(fx);
    }
}

void clientLoadResetForTests() {
    g_svc = EntLoadServices{};
    fxHandlesClear();
}

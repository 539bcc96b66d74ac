// Effect geometry nodes, the part the engine needs: pooled records with handles in the
// effect's node list, their age and fade state, lookup by name.
#include "fx/fxgeo.h"

#include <cstdio>
#include <cstring>

#include "core/mempool.h"
#include "core/nocase.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "graphics/gfxframe.h"

namespace {

MemoryPool* g_pool = nullptr;
int g_live = 0;
constexpr size_t kNodesPerChunk = 200;

}  // namespace

void fxGeoInitPool() {
    fxGeoDestroyPool();
    g_pool = createMemoryPool("fxEngineInitialize", __FILE__, __LINE__);
    initMemoryPool(g_pool, sizeof(FxGeo), kNodesPerChunk);
}

void fxGeoDestroyPool() {
    if (g_pool) destroyMemoryPool(g_pool);
    g_pool = nullptr;
    g_live = 0;
}

int fxGeoLiveCount() { return g_live; }

FxGeo* fxGeoCreate(FxObject* fx, const FxEvent* event, int condition, int eventIndex, const char* name,
                   GfxNode* parent, const Mat4 mat, bool root) {
    if (!fx) return nullptr;
    if (!g_pool) fxGeoInitPool();
    auto* node = static_cast<FxGeo*>(mpAlloc(g_pool));
    if (!node) return nullptr;
    std::memset(node, 0, sizeof *node);
    node->handle = handleAlloc(node);
    if (!node->handle) {
        mpFree(g_pool, node);
        return nullptr;
    }
    node->fx = fx;
    node->event = event;
    node->condition = condition;
    node->eventIndex = eventIndex;
    std::snprintf(node->name, sizeof node->name, "%s", name ? name : "");
    node->parentNode = parent;
    fxCopyMat4(mat, node->mat);
    node->root = root ? 1 : 0;
    node->alpha = 255;
    node->tint[0] = node->tint[1] = node->tint[2] = 255;
    node->next = fx->nodes;
    if (fx->nodes) fx->nodes->prev = node;
    fx->nodes = node;
    ++fx->nodeCount;
    ++g_live;
    return node;
}

void fxGeoKill(FxGeo* node) {
    if (node && node->state == kFxGeoAlive) node->state = kFxGeoDying;
}

void fxGeoDestroy(FxGeo* node, bool hard) {
    if (!node || !g_pool) return;
    FxObject* fx = node->fx;
    if (node->childFx) fxDelete(node->childFx, hard);
    if (node->prev) node->prev->next = node->next;
    else if (fx && fx->nodes == node) fx->nodes = node->next;
    if (node->next) node->next->prev = node->prev;
    if (fx) --fx->nodeCount;
    handleFree(node->handle, node);
    mpFree(g_pool, node);
    --g_live;
}

bool fxGeoUpdate(FxGeo* node, uint32_t, int, float timeScale) {
    if (!node) return false;
    node->age += frameTimeStep * timeScale;
    // Without a behaviour's fade-out length a dying node is gone after its next frame.
    if (node->state == kFxGeoDying) node->state = kFxGeoDead;
    return node->state != kFxGeoDead;
}

FxGeo* fxGeoFind(FxObject* fx, const char* name) {
    if (!fx || !name) return nullptr;
    for (FxGeo* n = fx->nodes; n; n = n->next) {
        if (n->state != kFxGeoDead && nocase::equal(n->name, name)) return n;
    }
    return nullptr;
}

FxGeo* fxGeoFromHandle(uint32_t handle) { return static_cast<FxGeo*>(handleResolve(handle)); }

/*
 * Turns a cloth node into a queued draw command. clothDrawRequest asks the installed source hook
 * for the cloth's mesh, particles and bindings, gathers trick, view, light and debug bits around
 * them, and queues the result as one block: header, positions, then optional extra vectors. The
 * block is built in a single buffer that successive requests reuse, with no locking here, so
 * requests must not overlap.
 */
#include "renderer/clothdraw.h"

#include <cstdlib>
#include <cstring>

#include "anim/gfxtree.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/standin.h"
#include "renderer/modeldraw.h"
#include "renderer/rdrframe.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/treewalk.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "system/workerthread.h"

namespace {

RdrClothServices g_services;
constexpr uint16_t kNodeAlphaFlag = 0x10;  // the cloth code marks a node with alpha layers

// The payload is built here and copied into the ring; it grows to twice what a cloth needs.
unsigned char* g_buffer = nullptr;
// In bytes; zero until the first request, which therefore allocates.
std::size_t g_capacity = 0;

// Returns size zeroed bytes, or null when memory runs out, in which case the old buffer and
// capacity stay valid. A first request of 1000 bytes allocates 2000, so a later one of 1800 needs
// no growth. Growing may move the block, which ends the life of pointers returned earlier.
RtClothCmd* payloadFor(std::size_t size) {
    if (size > g_capacity) {
        void* grown = std::realloc(g_buffer, size * 2);
        if (!grown) return nullptr;
        g_buffer = static_cast<unsigned char*>(grown);
        g_capacity = size * 2;
    }
    // Clears what the previous cloth left behind; fields set only on some paths, such as the trick
    // and its flag, rely on starting at zero.
    std::memset(g_buffer, 0, size);
    return reinterpret_cast<RtClothCmd*>(g_buffer);
}

bool bumpLayer(int layer) { return layer == kLayerBumpMap1 || layer == kLayerBumpMap2; }

// A side's binding as GL names: "dummy_bump" for a missing bump layer; with "texoff" every present
// layer becomes "dummy_bump" or "white".
void sideEntry(TexBind* b, RtTexEntry* e) {
    *e = RtTexEntry{};
    if (!b) return;
    const bool plain = g_gameVars.texoff != 0;
    for (int i = 0; i < kTexLayerCount; ++i) {
        BasicTexture* t = b->layers[i] && b->layers[i]->actual ? b->layers[i]->actual : b->layers[i];
        // Only present layers are replaced, so a missing layer that is not a bump layer still
        // reaches texBindGLName as null.
        if (t && plain) t = bumpLayer(i) ? texDummyBump() : texWhite();
        if (!t && bumpLayer(i)) t = texDummyBump();
        e->layers[i] = texBindGLName(t);
    }
    // Gloss is read from the binding's own layers, not from the substitutes chosen above, so
    // "texoff" leaves it unchanged and a missing bump layer gives 0.
    BasicTexture* bump1 = b->layers[kLayerBumpMap1];
    BasicTexture* bump2 = b->layers[kLayerBumpMap2];
    e->gloss1 = bump1 ? bump1->gloss : 0;
    e->gloss2 = bump2 ? bump2->gloss : 0;
    e->blend = b->blend;
    e->material = b->scrolls_scales;
}

// The origin is turned (not moved) into view space: the view's translation is in the matrix.
void originToView(const float origin[3], const float view[12], float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = origin[0] * view[c] + origin[1] * view[3 + c] + origin[2] * view[6 + c];
}

void showAlphaColours(const GfxNode* node, RtClothMesh* mesh) {
    const bool translucent = node->alpha < 255 || (node->flags & kNodeAlphaFlag);
    const uint8_t red[3] = {255, 20, 20}, green[3] = {50, 255, 50};
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 2; ++k) std::memcpy(mesh->colors[side][k], translucent ? red : green, 3);
}

// Full-bright nodes get a fixed ambient of 0.25, no diffuse and the scene's light direction; the
// others go through gfxNodeComputeLight.
void nodeLight(GfxNode* node, RtClothCmd* cmd) {
    const bool fullBright = node->trickNode && node->trickNode->info &&
                            (node->trickNode->info->objFlags & kObjFullBright);
    if (fullBright) {
        for (int c = 0; c < 3; ++c) {
            cmd->ambient[c] = 0.25f;
            cmd->diffuse[c] = 0;
        }
        const RdrSceneLight& scene = rdrSceneLight();
        std::memcpy(cmd->lightDir, scene.directionView, sizeof cmd->lightDir);
        return;
    }
    BonedNodeDraw d{};
    d.node = node;
    const RenderTreeEntityServices* entity = rendertreeEntityServices();
    // The owner takes precedence: for an owned node without the storedLight hook the light stays
    // null, and the node's own light record is not tried.
    if (node->owner) d.light = entity && VTR_HOOK_INSTALLED(*entity, storedLight) ? entity->storedLight(node->owner) : nullptr;
    else if (node->light) d.light = entity && VTR_HOOK_INSTALLED(*entity, recordLight) ? entity->recordLight(node->light) : nullptr;
    float direction[4], ambient[4], diffuse[4];
    gfxNodeComputeLight(&d, direction, ambient, diffuse);
    std::memcpy(cmd->lightDir, direction, sizeof cmd->lightDir);
    std::memcpy(cmd->ambient, ambient, sizeof cmd->ambient);
    std::memcpy(cmd->diffuse, diffuse, sizeof cmd->diffuse);
}

}  // namespace

RdrClothServices& rdrClothServices() { return g_services; }

// Null before the first request; the next request overwrites the contents and may move them.
const RtClothCmd* clothLastRequest() { return reinterpret_cast<const RtClothCmd*>(g_buffer); }

// The rebuild bit decides whether the ordinary draw accompanies the debug draw. Wireframe 2 leaves
// it out, so only the debug shapes appear; wireframe 0 with gfxdebug 4 gives rebuild plus normals.
uint32_t clothDebugBits(int wireframe, int gfxdebug) {
    uint32_t bits = 0;
    if (wireframe == 1 || wireframe == 3) bits |= kRtClothDebugSpheres | kRtClothDebugExtraVerts | kRtClothRebuild;
    else if (wireframe == 2) bits |= kRtClothDebugSpheres | kRtClothDebugExtraVerts;
    if (wireframe == 3) bits |= kRtClothDebugSecond;
    if (wireframe == 0 && gfxdebug != 0) bits |= kRtClothRebuild;
    if (gfxdebug & 0x1) bits |= kRtClothDebugSecond;
    if (gfxdebug & 0x6) bits |= kRtClothDebugNormals;
    return bits;
}

void clothDrawRequest(GfxNode* node, uint32_t blend) {
    if (!node || !node->clothObject || !VTR_HOOK_INSTALLED(g_services, source)) return;
    RdrClothSource src{};
    if (!g_services.source(node->clothObject, &src) || !src.grid.mesh) return;
    // A negative count is treated as zero, which still queues the header.
    const int n = src.grid.particleCount > 0 ? src.grid.particleCount : 0;
    const bool extra = src.extraVectors != nullptr;
    const std::size_t size = rtClothCmdSize(n, extra);
    RtClothCmd* cmd = payloadFor(size);
    if (!cmd) return;

    const RdrViewFacts& facts = rdrViewFacts();
    cmd->alpha = float(node->alpha) / 255.0f;
    RtDrawTrick trick{};
    if (trickMerge(node->trickNode, nullptr, &trick)) {
        cmd->trick = trick.trick;
        cmd->drawFlags |= kRtClothHasTrick;
    }
    cmd->blend = blend;
    std::memcpy(cmd->view, facts.viewMatrix, sizeof cmd->view);
    originToView(src.origin, facts.viewMatrix, cmd->origin);
    cmd->flags = clothDebugBits(g_gameVars.wireframe, g_gameVars.gfxdebug) | src.debugBits;
    nodeLight(node, cmd);
    if (g_gameVars.showalpha) showAlphaColours(node, src.grid.mesh);
    cmd->grid = src.grid;
    cmd->grid.extraVectors = nullptr;  // the render thread points it at the payload's copy
    cmd->hasExtraVectors = extra ? 1 : 0;
    cmd->renderData = node->clothObject;
    cmd->cloth = src.renderData;
    // Positions come first and extra vectors directly after them: with 100 particles, floats 0 to
    // 299 are positions and 300 to 599 the extras. The size computed above has to cover both.
    float* out = rtClothPositions(cmd);
    if (n && src.particles) std::memcpy(out, src.particles, sizeof(float) * 3 * std::size_t(n));
    if (n && extra) std::memcpy(out + 3 * n, src.extraVectors, sizeof(float) * 3 * std::size_t(n));

    if (cmd->flags != 0) {
        // The debug call is queued before the side entries are filled in, so they are still zero
        // at this point. Without the rebuild bit the request ends here and no cloth command
        // follows.
        if (WorkerThread* wt = rdrQueueWorker()) wtQueueCall(wt, &clothDebugDraw, cmd, size);
        if (!(cmd->flags & kRtClothRebuild)) return;
    }
    for (int side = 0; side < 2; ++side) sideEntry(src.sides[side], &cmd->sides[side]);
    cmd->gloss = nullptr;
    rdrQueue(RDRCMD_DRAW_CLOTH, cmd, size);
}

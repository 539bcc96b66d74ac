// Feature changes: the queue drained before prepared data goes, material tricks reloaded when
// the features they depend on change, and the VBO switch with the caches it invalidates.
#include "renderer/rdrfeaturechange.h"

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/georeload.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/startup.h"
#include "core/standin.h"
#include "entity/entappear.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Requests that arrive before the capabilities are initialised, kept until
// rdrTakePendingFeatureChanges collects them.
uint32_t g_pendingEnable = 0, g_pendingDisable = 0;

void freeAllFiles() {
    geoFreeAll(~0);
}

const RdrFeatureChangeHooks kDefaults = {&trickReloadAll, &freeAllFiles, &entResetAllGraphics};
RdrFeatureChangeHooks g_hooks = kDefaults;

}  // namespace

void rdrSetFeatureChangeHooks(const RdrFeatureChangeHooks& hooks) {
    g_hooks = hooks;
}

const RdrFeatureChangeHooks& rdrFeatureChangeHooks() { return g_hooks; }

// Restores the default hooks and also discards any pending requests.
void rdrResetFeatureChangeHooks() {
    g_hooks = kDefaults;
    g_pendingEnable = g_pendingDisable = 0;
}

// Hands over the pending bits and clears them, even when a pointer is null and its value is
// therefore not returned.
void rdrTakePendingFeatureChanges(uint32_t* disable, uint32_t* enable) {
    if (disable) *disable = g_pendingDisable;
    if (enable) *enable = g_pendingEnable;
    g_pendingDisable = g_pendingEnable = 0;
}

uint32_t rdrApplyFeatureChanges(uint32_t disable, uint32_t enable, bool keepMaterials) {
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsInitialised)) {
        // The latest request wins for each bit: enabling 0x4 and then disabling it leaves 0x4 only
        // in the disable word. Within one call, disable wins.
        g_pendingEnable = (g_pendingEnable | enable) & ~disable;
        g_pendingDisable = (g_pendingDisable & ~enable) | disable;
        return 0;
    }
    // Lets the render thread finish queued work before the feature word changes and prepared data
    // is freed.
    rdrQueueFlush();
    if (keepMaterials) {
        disable &= ~kRdrMaterialFeatures;
        enable &= ~kRdrMaterialFeatures;
    }
    const uint32_t old = rdrFeaturesEnabled;
    // Only newly enabled bits are limited to the allowed ones, and disable is applied last. With
    // allowed 0x6, enable 0x3, old 0x8 and disable 0x2 the result is 0x8.
    uint32_t now = ((rdrFeaturesAllowed & enable) | old) & ~disable;
    if (!(now & kGfxFeatureBumpmaps)) now &= ~kRdrBumpDependentFeatures;
    rdrFeaturesEnabled = now;
    if (!(now & kGfxFeatureWater)) g_gameVars.useWater = 0;
    if (!(now & kGfxFeatureCubemap)) g_gameVars.useCubemap = 0;
    // Shadow modes from 2 up need the shadow map feature and drop to 1; modes 0 and 1 stay as they
    // are.
    if (!(now & kGfxFeatureShadowmap) && g_gameVars.shadowMode >= 2) g_gameVars.shadowMode = 1;
    const uint32_t changed = old ^ now;
    bool reloaded = false;
    if (changed & kRdrMaterialFeatures) {
        VTR_CALL_HOOK(rdrFeatureChangeHooks(), reloadTricks);
        // Remembered so that the VBO switch below does not free the geometry and reset the
        // entities again after a trick reload.
        reloaded = true;
    }
    if (g_gameVars.novertshaders || !(rdr_caps.rdrCapsFlags & kRdrCapsVertexPrograms)) g_gameVars.enablevbos = 0;
    const bool inUse = (rdr_caps.rdrCapsFlags & kRdrCapsVbo) != 0;
    const bool wanted = g_gameVars.enablevbos != 0;
    if (inUse != wanted && !g_noVbos) {
        // The order matters: geometry is freed, the render thread unbinds its buffers, entities
        // are reset and the queue is drained. Only then does the capability bit change, so queued
        // commands still run under the old setting.
        if (!reloaded) VTR_CALL_HOOK(rdrFeatureChangeHooks(), freeGeometry);
        rdrQueueCmd(RDRCMD_UNBIND_MODEL_BUFFERS);
        if (!reloaded) VTR_CALL_HOOK(rdrFeatureChangeHooks(), resetEntityGraphics);
        rdrQueueFlush();
    }
    if (wanted && !g_noVbos) rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    else rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
    // The bits that really changed; 0 also when the request was merely stored for later.
    return changed;
}

// The same release sequence as in the VBO switch, but unconditional and without a final flush.
void rdrFreeAllGeometry() {
    VTR_CALL_HOOK(rdrFeatureChangeHooks(), freeGeometry);
    rdrQueueCmd(RDRCMD_UNBIND_MODEL_BUFFERS);
    VTR_CALL_HOOK(rdrFeatureChangeHooks(), resetEntityGraphics);
}

void geoReloadAll() {
    geoWaitForLoads();
    std::printf("Reloading all geometry...");
    std::vector<std::string> names;
    // The names are copied first, because reloading a file may change the list and the records
    // being walked.
    for (GeoLoadData* gld : geoLoadedFiles()) names.emplace_back(gld->name);
    for (const std::string& name : names) geoReloadFile(name.c_str());
    // Entities are reset only once every reload has finished, so that they pick up the new
    // geometry.
    geoWaitForLoads();
    std::printf("done.\nResetting geometry on entities...");
    entResetAllGraphics();
    std::printf("done.\nResetting group bounds...");
    // Through the geometry code's release hooks, which the world installs: every group's bounds.
    constexpr int kResetBounds = 4;
    if (const GeoReleaseHooks* release = geoReleaseHooks(); release && release->groupResetAll)
        release->groupResetAll(kResetBounds);
    std::printf("done.\n");
}

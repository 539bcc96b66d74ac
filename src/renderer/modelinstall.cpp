// Start-up wiring of model drawing: the geometry code's renderer hooks, the trick reload's model
// caches, the developers' VBO and feature switches, and what the render thread reads of a
// binding's material.
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/seqskel.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "renderer/blendsel.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeaturechange.h"
#include "renderer/rdrinstall.h"
#include "renderer/texbind.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtmodel.h"

namespace {

bool materialLight(const void* material, RtMaterialLight* out) {
    const auto* s = static_cast<const ScrollsScales*>(material);
    for (int c = 0; c < 3; ++c) {
        out->ambientScale[c] = s->derivedAmbientScale[c];
        out->diffuseScale[c] = s->derivedDiffuseScale[c];
        out->ambientMin[c] = s->ambientMinVec[c];
    }
    out->reflectivity = s->reflectivity;
    out->reflectivityBase = s->reflectivityBase;
    out->reflectivityScale = s->reflectivityScale;
    out->reflectivityPower = s->reflectivityPower;
    return true;
}

void freeVbo(Model* model) {
    modelFreeVbo(model->vbo);
    model->vbo = nullptr;
}

}  // namespace

void rendererModelInstall() {
    static GeoRendererHooks geo{};
    if (const GeoRendererHooks* current = geoRendererHooks()) geo = *current;
    geo.resolveTexBinds = &geoResolveTexBindsOfModel;
    geo.freeVbo = &freeVbo;
    geo.freeUnpacked = &modelFreeUnpacked;
    geo.freeRenderSetup = &modelFreeRenderSetup;
    geo.redoRenderSetup = [](Model* model) { modelSetupFromTexBinds(model); };
    geoSetRendererHooks(&geo);

    static TrickServices tricks{};
    if (const TrickServices* current = trickServices()) tricks = *current;
    tricks.freeModelCaches = &geoFreeCollisionAndRenderCaches;
    trickSetServices(&tricks);

    DevCmdServices dev = devCmdServices();
    dev.vbosSupported = [] { return *rtSettings().novbos == 0; };
    dev.vbosInUse = &rdrVbosInUse;
    dev.setVbos = [](bool on) {
        if (on) rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
        else rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
    };
    dev.freeGeometry = &rdrFreeAllGeometry;
    // After the texture units changed: the current words again, with their clamps and the VBO switch.
    dev.reapplyFeatures = [] { rdrApplyFeatureChanges(0, 0, false); };
    dev.applyFeatureChanges = [](uint32_t off, uint32_t on) { rdrApplyFeatureChanges(off, on, false); };
    devCmdSetServices(dev);

    rtSetMaterialLightReader(&materialLight);

    static const SeqSkelServices skel{&gfxNodeComputeBlendMode, &modelNeedsAlpha};
    seqSkelSetServices(&skel);
}

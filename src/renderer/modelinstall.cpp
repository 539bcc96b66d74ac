// Start-up wiring of model drawing: the geometry code's renderer hooks, the trick reload's model
// caches, the developers' VBO and feature switches, and what the render thread reads of a
// binding's material.
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/seqskel.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "renderer/renderperf.h"
#include "renderer/blendsel.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeaturechange.h"
#include "renderer/rdrinstall.h"
#include "renderer/texbind.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtmaterial.h"
#include "renderthread/rtmodel.h"

#include <cstring>

namespace {

// Copies the light part of a material into the render thread's own structure. The material arrives
// as an untyped pointer and must be a non-null ScrollsScales. The scales are taken from the
// derived fields, so those have to be up to date before a draw reads them.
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

// The wider counterpart of materialLight, for texture scroll, glow, reflection and specular
// values. Everything is copied by value, so later edits to the material do not reach an already
// filled structure.
bool materialParams(const void* material, RtMaterialParams* out) {
    const auto* s = static_cast<const ScrollsScales*>(material);
    // The loop below indexes the material's per-pair arrays by render layer; with more layers than
    // pairs it would read past them.
    static_assert(kRtScrollLayers <= kScrollPairs);
    for (int l = 0; l < kRtScrollLayers; ++l) {
        for (int k = 0; k < 2; ++k) {
            out->scale[l][k] = s->scale[l][k];
            out->scroll[l][k] = s->scroll[l][k];
        }
        out->scrollType[l] = s->scrollType[l];
    }
    out->alphaMask = s->alphaMask;
    out->multiply1Reflect = s->multiply1Reflect;
    out->multiply2Reflect = s->multiply2Reflect;
    out->baseAddGlow = s->baseAddGlow;
    out->minAddGlow = s->minAddGlow;
    out->maxAddGlow = s->maxAddGlow;
    out->addGlowMat2 = s->addGlowMat2;
    out->addGlowTint = s->addGlowTint;
    out->reflectionTint = s->reflectionTint;
    out->reflectionDesaturate = s->reflectionDesaturate;
    out->alphaWater = s->alphaWater;
    out->ownColors = s->colorsOn;
    // Three bytes each: only red, green and blue are written, and no alpha is carried over.
    std::memcpy(out->color3, s->color3, 3);
    std::memcpy(out->color4, s->color4, 3);
    std::memcpy(out->specularColor1, s->specularColor1, 3);
    std::memcpy(out->specularColor2, s->specularColor2, 3);
    out->specularExponent1 = s->specularExponent1;
    out->specularExponent2 = s->specularExponent2;
    out->maskWeight = s->maskWeight;
    out->serial = s->serial;
    return true;
}

// Clears the pointer after the release, so that the model does not keep the address of a freed
// buffer.
void freeVbo(Model* model) {
    modelFreeVbo(model->vbo);
    model->vbo = nullptr;
}

}  // namespace

// Each service table is read, changed in a few entries and handed back, so entries that other
// modules installed earlier survive. The tables passed by address are static and therefore outlive
// this call.
void rendererModelInstall() {
    static GeoRendererHooks geo{};
    if (const GeoRendererHooks* current = geoRendererHooks()) geo = *current;
    geo.resolveTexBinds = &geoResolveTexBindsOfModel;
    geo.freeVbo = &freeVbo;
    geo.freeUnpacked = &modelFreeUnpacked;
    geo.freeRenderSetup = &modelFreeRenderSetup;
    // Rebuilds flags and blend words from the bindings the model already has; the returned flags
    // word is dropped.
    geo.redoRenderSetup = [](Model* model) { modelSetupFromTexBinds(model); };
    geoSetRendererHooks(&geo);

    static TrickServices tricks{};
    if (const TrickServices* current = trickServices()) tricks = *current;
    tricks.freeModelCaches = &geoFreeCollisionAndRenderCaches;
    trickSetServices(&tricks);

    DevCmdServices dev = devCmdServices();
    dev.vbosSupported = [] { return *rtSettings().novbos == 0; };
    dev.vbosInUse = &rdrVbosInUse;
    // Flips the capability bit alone. Geometry prepared under the old setting is released through
    // freeGeometry, a separate entry.
    dev.setVbos = [](bool on) {
        if (on) rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
        else rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
    };
    dev.freeGeometry = &rdrFreeAllGeometry;
    dev.perfTest = &rdrPerfTestCommand;
    // After the texture units changed: the current words again, with their clamps and the VBO switch.
    dev.reapplyFeatures = [] { rdrApplyFeatureChanges(0, 0, false); };
    // The order is off, then on. The final false lets the material features change too, which can
    // trigger a trick reload.
    dev.applyFeatureChanges = [](uint32_t off, uint32_t on) { rdrApplyFeatureChanges(off, on, false); };
    devCmdSetServices(dev);

    rtSetMaterialLightReader(&materialLight);
    rtSetMaterialParamsReader(&materialParams);

    static const SeqSkelServices skel{&gfxNodeComputeBlendMode, &modelNeedsAlpha};
    seqSkelSetServices(&skel);
}

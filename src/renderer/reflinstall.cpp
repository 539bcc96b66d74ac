// Start-up wiring of the cube maps and reflections: the render thread's reflection and cube-map
// menus edit the shell's console variables (and the cube map's own mode and size), and the draws
// take their Fresnel, override and shadow settings from the same variables.
#include "app/cmddebug.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "renderer/cubemapviews.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtcubeface.h"
#include "renderthread/rtmodelsettings.h"
#include "renderthread/rtreflmenu.h"

namespace {

// A water model's own reflection values are those of its object trick (percent); it has no
// Fresnel values of its own. Only the render thread asks, one draw at a time.
const RtWaterInfo* modelWaterInfo(const void* model) {
    const Model* m = static_cast<const Model*>(model);
    const TrickInfo* t = m && m->trick ? m->trick->info : nullptr;
    if (!t) return nullptr;
    static RtWaterInfo info;
    info = RtWaterInfo{t->waterReflectionSkew, t->waterReflectionStrength, -1, -1, -1};
    return &info;
}

}  // namespace

void rendererReflectionInstall() {
    GameCmdVars& g = g_gameVars;
    RtReflectionMenuVars& v = rtReflectionMenuVars();
    v.reflectionEnable = &g.reflectionEnable;
    v.separateViewports = &g.separateReflectionViewport;
    v.waterFresnel[0] = &g.waterFresnelBias;
    v.waterFresnel[1] = &g.waterFresnelScale;
    v.waterFresnel[2] = &g.waterFresnelPower;
    v.waterNightReduction = &g.waterReflectionNightReduction;
    v.waterSkewScale = &g.waterReflectionSkewScale;
    v.allowSimpleWater = &g.allowSimpleWaterReflection;
    v.reflectivityOverride = &g.reflectivityOverride;
    v.buildingFresnel[0] = &g.buildingFresnelBias;
    v.buildingFresnel[1] = &g.buildingFresnelScale;
    v.buildingFresnel[2] = &g.buildingFresnelPower;
    v.buildingNightReduction = &g.buildingReflectionNightReduction;
    v.reflectionDebug = &g.reflectionDebug;
    v.staticChars = &g.staticcubemapchars;
    v.staticTerrain = &g.staticcubemapterrain;
    v.dynamicMode = &cubemapSettings().mode;
    v.dynamicTextureSize = &cubemapSettings().size;
    v.staticGenFlags = &cubemapSettings().staticGenFlags;
    v.forceCubeFace = &g.forceCubeFace;
    v.displayFace = &g.cubeface;
    v.update4Faces = &g.cubemapUpdate4Faces;
    v.update3Faces = &g.cubemapUpdate3Faces;
    v.charsInCubemap = &g.charsInCubemap;
    v.skinnedFresnel[0] = &g.skinnedFresnelBias;
    v.skinnedFresnel[1] = &g.skinnedFresnelScale;
    v.skinnedFresnel[2] = &g.skinnedFresnelPower;
    v.mipBias = &g.cubemapReflectionMipBias;
    v.attenuationStart = &g.cubemapAttenuationStart;
    v.attenuationEnd = &g.cubemapAttenuationEnd;
    v.attenuationSkinStart = &g.cubemapAttenuationSkinStart;
    v.attenuationSkinEnd = &g.cubemapAttenuationSkinEnd;
    v.reflectNormals = &g.reflectNormals;

    RtModelSettingsSource& s = rtModelSettingsSource();
    s.shadowvol = &g.shadowvol;
    s.stippleFadeMode = &rdrViewFacts().stippleFadeMode;

    rtCubeFaceSettings().update3Faces = &g.cubemapUpdate3Faces;
    rtCubeFaceSettings().filterMode = v.faceFilter;

    rtWaterSettings().useWater = &g.useWater;
    rtWaterSettings().reflectivityOverride = &g.reflectivityOverride;
    rtWaterSettings().waterInfo = &modelWaterInfo;

    // The developers' cube-map commands: only a card that allows dynamic cube maps takes a mode.
    DevCmdServices dev = devCmdServices();
    dev.cubemapsSupported = [] { return (rdrFeaturesAllowed & kGfxFeatureCubemap) != 0; };
    dev.cubemapFlags = [] { return int(cubemapSettings().flags); };
    dev.setCubemapFlags = [](int flags) { cubemapSettings().flags = flags; };
    devCmdSetServices(dev);
}

/*
 * Gathers the values that steer model drawing from menu variables, optional console variables and
 * the enabled feature bits, and writes them into the shared settings the draw code reads. Asking
 * for the source object is what arms the refresh; before that a refresh leaves the defaults alone.
 * The same pass also updates the projection clip mode and the planar reflection settings.
 */
#include "renderthread/rtmodelsettings.h"

#include "renderthread/rtlighting.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtstate.h"

namespace {

constexpr uint32_t kFeatureBumpmaps = 0x400;

RtModelSettingsSource g_source;
bool g_installed = false;

// A variable that was not supplied reads as 0, the same as the default setting.
int32_t valueOf(const int32_t* p) {
    return p ? *p : 0;
}

}  // namespace

RtModelSettingsSource& rtModelSettingsSource() {
    // Any call counts as installing, even one that just reads the source.
    g_installed = true;
    return g_source;
}

void rtModelSettingsRefresh() {
    if (!g_installed) return;
    RtModelSettings& s = rtModelSettings();
    const RtReflectionMenuVars& v = rtReflectionMenuVars();
    for (int k = 0; k < 3; ++k) {
        // Read without a null check, so the menu variables must be set before the first armed
        // refresh.
        s.skinnedFresnel[k] = *v.skinnedFresnel[k];
        s.buildingFresnel[k] = *v.buildingFresnel[k];
    }
    s.reflectivityOverride = *v.reflectivityOverride;
    s.shadowVolumes = valueOf(g_source.shadowvol);
    s.stippleFade = valueOf(g_source.stippleFadeMode);
    s.singleDrawcallFullModels = valueOf(g_source.singleDrawcallFullModels) != 0;
    s.specularColorMode = valueOf(g_source.specularColorMode);
    const uint32_t features = rtState().featuresEnabled;
    s.cubemapsAvailable = (features & kRtFeatureCubemap) != 0;
    s.bumpmaps = (features & kFeatureBumpmaps) != 0;
    // The reflection menu's clipping mode is the one the oblique projection obeys.
    rtState().projectionClipMode = *v.projectionClipMode;
    RtPlanarReflectionSettings& r = rtPlanarReflectionSettings();
    r.distortionStrength = *v.distortionStrength;
    r.baseMapStrength = *v.baseMapStrength;
    r.distortMix = *v.distortMix;
    r.normalFadeBegin = *v.normalFadeBegin;
    r.normalFadeRange = *v.normalFadeRange;
}

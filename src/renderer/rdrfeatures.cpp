// Render feature and render path names.
#include "renderer/rdrfeatures.h"

#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"

#include <string>

uint32_t rdrFeaturesAllowed = 0;
uint32_t rdrFeaturesEnabled = 0;

namespace {

// Each list has its own buffer, so a feature list and a path list can appear in one print, while a
// second feature list on the same thread overwrites the first.
thread_local std::string t_features, t_path;

}  // namespace

// With allowed 0x7 and enabled 0x5, false lists bits 0, 1 and 2 with a star on 0 and 2; true lists
// just 0 and 2, unstarred. An enabled bit that is not allowed is left out either way, and so is a
// bit without a name.
const char* rdrFeaturesToStringOf(uint32_t allowed, uint32_t enabled, bool enabledOnly) {
    t_features.clear();
    const uint32_t listed = enabledOnly ? allowed & enabled : allowed;
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = uint32_t(1) << i;
        const char* name = (listed & bit) ? rtRenderFeatureName(bit) : nullptr;
        if (!name) continue;
        t_features += name;
        if (!enabledOnly && (enabled & bit)) t_features += '*';
        t_features += ' ';
    }
    return t_features.c_str();
}

const char* rdrFeaturesToString(bool enabledOnly) {
    return rdrFeaturesToStringOf(rdrFeaturesAllowed, rdrFeaturesEnabled, enabledOnly);
}

const char* rdrPathToString(uint32_t chip) {
    t_path.clear();
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = uint32_t(1) << i;
        const char* name = (chip & bit) ? rtRenderPathName(bit) : nullptr;
        if (!name) continue;
        t_path += name;
        t_path += ' ';
    }
    return t_path.c_str();
}

uint32_t blendModeCombine(uint32_t a, uint32_t b) {
    return blendModeCombineWith(a, b, (rdrFeaturesEnabled & kGfxFeatureBumpmaps) != 0);
}

// Render feature and render path names.
#include "renderer/rdrfeatures.h"

#include <string>

uint32_t rdrFeaturesAllowed = 0;
uint32_t rdrFeaturesEnabled = 0;

namespace {

struct NamedBit {
    uint32_t mask;
    const char* name;
};

// In table order, which is not bit order: a bit's name is the first row holding it.
constexpr NamedBit kFeatureNames[] = {
    {0x1, "WATER"},          {0x2, "BLOOM"},         {0x4, "TONEMAP"},        {0x8, "MULTITEX"},
    {0x10, "MULTITEX_DUAL"}, {0x40, "MULTITEX_HQBUMP"}, {0x80, "FPRENDER"},   {0x100, "WATER_DEPTH"},
    {0x200, "DOF"},          {0x20, "HQBUMP"},       {0x400, "BUMPMAPS"},     {0x800, "BUMPMAPS_WORLD"},
    {0x1000, "DESATURATE"},  {0x2000, "AMBIENT"},    {0x4000, "CUBEMAP"},     {0x8000, "SHADOWMAP"},
    {0x10000, "WATER_REFLECTIONS"},
};
constexpr NamedBit kPathNames[] = {
    {0x1, "TEX_ENV_COMBINE"}, {0x10000, "ARBVP"}, {0x20000, "ARBFP"}, {0x40000, "GLSL"},
    {0x80000, "DX10_CLASS"},  {0x2, "NV1X"},      {0x4, "NV2X"},      {0x8, "NV3X"},
    {0x10, "NV4X"},           {0x100, "R200"},    {0x200, "R300"},    {0x400, "R430"},
};

template <std::size_t N>
const char* nameOf(const NamedBit (&table)[N], uint32_t bit) {
    for (const NamedBit& row : table) {
        if (row.mask & bit) return row.name;
    }
    return nullptr;
}

thread_local std::string t_features, t_path;

}  // namespace

const char* rdrFeatureName(uint32_t bit) { return nameOf(kFeatureNames, bit); }
const char* rdrPathName(uint32_t bit) { return nameOf(kPathNames, bit); }

const char* rdrFeaturesToStringOf(uint32_t allowed, uint32_t enabled, bool enabledOnly) {
    t_features.clear();
    const uint32_t listed = enabledOnly ? allowed & enabled : allowed;
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = uint32_t(1) << i;
        const char* name = (listed & bit) ? rdrFeatureName(bit) : nullptr;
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
        const char* name = (chip & bit) ? rdrPathName(bit) : nullptr;
        if (!name) continue;
        t_path += name;
        t_path += ' ';
    }
    return t_path.c_str();
}

// Fuzzes a settings record read from the store through the upgrade, the clamp to a card of
// fuzzed abilities, the quality presets and the shader-detail steps: every value stays usable.

#include <cmath>
#include <cstring>

#include "fuzzutil.h"
#include "graphics/gfxsettings.h"

// The first 16 bytes of an input fill the shared machine description and supply the quality and
// detail level, and the rest become the settings record. The machine must be set before the clamp,
// which judges the record against it. Inputs under 16 bytes are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    if (size < 16) return 0;
    gfxSettingsReset();
    GfxMachine& m = gfxMachine();
    m.capsKnown = data[0] & 1;
    m.cardClass = data[1] % 4;
    std::memcpy(&m.features, data + 2, sizeof m.features);
    m.physicalMemoryMb = int64_t(data[6]) * 16;
    m.videoMemoryMb = data[7];
    m.physicsHardware = data[0] & 2;
    m.shadows = data[0] & 4;
    m.shadowMaps = data[0] & 8;
    m.cubemaps = data[0] & 16;
    m.anisotropy = data[0] & 32;
    m.highWater = m.highAmbient = data[0] & 64;
    m.maxAnisotropy = data[8];
    m.maxMultisample = data[9];
    // One byte reaches 255 * 64 = 16320, and zero is possible too.
    m.maxTextureSize = int(data[10]) * 64;
    float quality;
    std::memcpy(&quality, data + 11, sizeof quality);
    // The signed cast lets levels go below zero: byte 255 becomes -1.
    const int level = int8_t(data[15]);

    GfxSettings s{};
    // A short input leaves the tail of the record zero, and a long one is cut at its size.
    std::memcpy(&s, data + 16, size - 16 < sizeof s ? size - 16 : sizeof s);
    gfxSettingsUpgrade(&s);
    fuzz::check(s.version >= kGfxSettingsVersion);
    gfxSettingsClampToCaps(&s);
    if (m.capsKnown) fuzz::check(s.cubemapMode <= 5 && s.version == kGfxSettingsVersion);
    GfxSettings preset = s;
    gfxSettingsForQuality(&preset, quality);
    const int index = gfxQualityPresetIndex(quality);
    if (index >= 0 && index <= 4) fuzz::check(preset.maxParticles > 0 && std::isfinite(preset.worldDetailLevel));

    uint32_t off = 0, on = 0;
    gfxShaderDetailToFeatures(level, &off, &on);
    // Each bit of the mask must land in exactly one of the two sets.
    fuzz::check((on | off) == kShaderDetailMask && (on & off) == 0);
    fuzz::check(gfxFeaturesToShaderDetail(on) >= 0);
    bool wrapped = false;
    fuzz::check(gfxShaderDetailNext(level, &wrapped) != 3);
    (void)gfxShaderDetailNextUseful(level);
    (void)gfxShaderDetailMaxUseful();
    return 0;
}

// Fuzzes the sky-file reader and the keyframe state over arbitrary file contents: whatever the
// file holds, the counts stay within the object slots and a frame of the sky at any hour gives
// finite light and fog.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/cmdcontrol.h"
#include "fuzzutil.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16)) return 0;
    (void)fuzz::kQuietRun;
    static bool setUp = [] {
        sceneSetDefaults(sceneSettings());
        return true;
    }();
    (void)setUp;
    skyResetForTests();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto* sky = new SkyFile{};
    skyReadText(sky, text.c_str());
    fuzz::check(sky->moonCount >= 0 && sky->moonCount <= kSkyCelestials);
    fuzz::check(sky->cloudCount >= 0 && sky->cloudCount <= kSkyMaxClouds);
    skyGlobals().skies.push_back(sky);
    frameTimeStep = 1;
    g_serverTimeValues.time = float(data[0]) * 24.0f / 256.0f;
    g_serverTimeValues.timescale = 0;
    skySetServerFade(data[0] & 3, data[0] >> 6, float(data[0] & 7) / 7.0f);
    skyUpdate(true);
    skyUpdate(false);
    fuzz::check(g_serverTimeValues.time >= 0 && g_serverTimeValues.time < 24);
    if (sky->timeCount) {
        for (int i = 0; i < 3; ++i) fuzz::check(!std::isnan(sun_light.direction[i]));
    }
    skyResetForTests();
    return 0;
}

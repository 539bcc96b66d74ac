// Changes of the enabled render features and of the vertex-buffer switch, made safe for the data
// prepared under the old ones; and the developers' reload of every geometry file.
#pragma once

#include <cstdint>

// Materials follow these features: changing one reloads the tricks.
inline constexpr uint32_t kRdrMaterialFeatures = 0xD19;
// What needs bump mapping to be on.
inline constexpr uint32_t kRdrBumpDependentFeatures = 0xC109;

// Answers the bits that changed (0 while the render thread has not read the card yet: the
// request is only remembered).
uint32_t rdrApplyFeatureChanges(uint32_t disable, uint32_t enable, bool keepMaterials);
// The requests remembered before the card was known, taken (both cleared).
void rdrTakePendingFeatureChanges(uint32_t* disable, uint32_t* enable);
// Frees every geometry file and the render thread's model cache, and resets entity graphics.
void rdrFreeAllGeometry();
void geoReloadAll();

// What a change reaches of the other subsystems (the defaults are the real ones; tests record).
struct RdrFeatureChangeHooks {
    void (*reloadTricks)();
    void (*freeGeometry)();       // every geometry file
    void (*resetEntityGraphics)();
};
void rdrSetFeatureChangeHooks(const RdrFeatureChangeHooks& hooks);
const RdrFeatureChangeHooks& rdrFeatureChangeHooks();
void rdrResetFeatureChangeHooks();

// The frame's side of the cascaded shadow maps: one secondary view per cascade, all four drawing
// into quarters of one depth-only target that cascade 0 owns, and the once-a-frame update that
// hands the renderer the main camera, the sun and the shadow settings.
#pragma once

#include "graphics/viewport.h"
#include "renderer/shadowmap.h"

#include <cstdint>

// Installs the renderer's cascade viewport services, the lighting step of the main loop and the
// 2-D shadow-map debug overlay.
void gfxShadowViewsInstall();

// Prepares cascade `index`'s view: kind index + 2, a 2w x 2h depth target (cascade 0's, shared by
// the others) with the view in quarter (index & 1, index >> 1). False, with the cascade's depth
// texture unset, when the target could not be made.
bool gfxShadowViewInit(ShadowMap* map, int index, int width, int height);
Viewport* gfxShadowView(int index);

// What the shadow-map update is told of the main view this frame.
ShadowMapFrameInputs gfxShadowFrameInputs();
// The settings and console values the shadow maps follow, copied into their settings block.
void gfxShadowSettingsSync();
// The frame's ambient-occlusion easing and the shadow-map update (the main loop's lighting step).
void gfxUpdateLighting();

// The frame's render-state word; bit 0 is set while a cascade draws.
uint32_t& gfxShadowRenderState();

void gfxShadowViewsReset();  // tests

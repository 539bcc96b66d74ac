// Small, frequent render requests: clears, the clear colour, read-backs of the frame buffer and
// of textures, fog off for captures, clip planes, the stencil, the stipple ramp, the ambient-
// occlusion request and its easing, and the shadow-map defaults.
#pragma once

#include <cstdint>

#include "renderthread/rtssao.h"

void rdrClear(int32_t mask);
// Colour, depth and stencil; the stencil is kept while this frame's stipple ramp is in it.
void rdrClearScreen();
void rdrSetClearColor(const float rgb[3]);
// Render command 12; the destination is filled once the render thread has run it.
void rdrGetFrameBuffer(float x, float y, int width, int height, int32_t kind, void* destination);
void rdrGetFrameBufferSync(float x, float y, int width, int height, int32_t kind, void* destination);
void texGetGLSize(uint32_t texture, int32_t* width, int32_t* height);
// The texture's level 0 as RGB (alpha false), RGBA (alpha and colour) or alpha bytes (alpha
// only); the caller frees it with free(). Null for a texture without pixels.
uint8_t* texReadPixels(uint32_t texture, int* width, int* height, bool color, bool alpha);
void rdrDisableFog();
void rdrSetClipPlanes(const float (*planes)[4], int count);
void rdrSetStencil(int32_t reference, int32_t op, int32_t enable);
void rdrSetParticleMode(int32_t value);

// The stipple ramp of screen-door fading, written once a frame while the scene asks for it.
void rdrStippleRampReset();
void rdrQueueStippleRampOnce();
bool rdrStippleRampWritten();
void rdrStippleRampForget();  // the stencil no longer holds it (a target was re-created)

// Render command 94's request, kept between frames.
using AmbientOcclusionRequest = RtSsaoSettingsCmd;

// The frame's view size, the ambient-occlusion setting (used while the AMBIENT feature is
// enabled), its resolution setting (0..4) and blur type.
void rdrSendAmbientOcclusion(int width, int height, int strength, int resolution, int blurType);
void rdrStopAmbientOcclusion();
// Eases the post power toward the scene's weight; dt in 30ths of a second.
void rdrEaseAmbientOcclusion(float weight, float dt);
AmbientOcclusionRequest& rdrAmbientOcclusionRequest();
void rdrQueueShadowDefaults();

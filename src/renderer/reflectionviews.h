// The planar reflections of a frame: the water and building reflection views (mirrored cameras
// rendering into textures), the planes the render thread clips and projects with (render
// command 93), the screen-grab rings water refraction samples (render commands 92 and 91), and
// the grab of the finished frame that the 2-D stage draws back (render command 106).
#pragma once

#include "renderer/rdrview.h"
#include "renderer/reflection.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexture.h"

#include <cstdint>

// Filled by the render tree during a frame, reset at its end.
struct ReflectionCandidates {
    float waterScore = kReflectionNoCandidate;
    float waterPlane[4] = {};
    float buildingScore = kReflectionNoCandidate;
    float buildingPlane[4] = {};
};
ReflectionCandidates& reflectionCandidates();
// The render tree offers each plane it scores; only the player's own view keeps the best of the
// frame, since the reflection and shadow views see the same planes mirrored or from elsewhere.
void reflectionCandidateOffer(bool water, float score, const float plane[4]);

struct ReflectionState {
    RdrView water, building;
    bool waterActive = false, buildingActive = false;  // last frame
    float waterPlane[4] = {}, buildingPlane[4] = {};
    // Grab rings.
    int colorCount = 0, depthCount = 0;
    uint32_t color[kGrabTextures] = {}, depth[kGrabTextures] = {};
    int pendingAllocations = 0;
    RtScreenGrab grab = {};
    RtScreenGrab frameGrab = {};
    bool frameGrabName = false;
};
ReflectionState& reflectionState();
void reflectionReset();  // tests

// What the debug draw and the score line go through (the graphics frame installs them).
struct ReflectionDebugHooks {
    void (*text)(const char* line) = nullptr;
    void (*sprite)(uint32_t texture, float x, float y, float width, float height, const char* label) = nullptr;
};
ReflectionDebugHooks& reflectionDebugHooks();

// Render command 93's block: the planes of the reflections active last frame in view space.
RtReflectionParams reflectionParamsInView(const float view[12], const ReflectionState& s);

void reflectionUpdate();
void reflectionViewSetup(RdrView* view, const float plane[4], const char* name, bool water, bool skyOnly);
void waterTexturesUpdate(bool reflectionsWanted);
void screenGrab();
void screenGrabDraw(float alpha);
void reflectionDebugDraw();
// The grab texture size of a render size: itself with non-power-of-two textures, else the next
// power of two.
int reflectionTextureSize(int renderSize, bool nonPowerOfTwo);

// The secondary views the renderer adds to the frame (cube-map faces, planar reflections): the
// renderer describes each view here and the graphics frame, which owns the frame's view list,
// carries it out through the hooks it installs. Until installed, creating a view fails and the
// other hooks do nothing.
#pragma once

#include "renderthread/rtcubeface.h"

#include <cstdint>

struct RdrView;
using RdrViewBeforeDraw = bool (*)(RdrView* view);  // false skips the view this time
using RdrViewAfterDraw = void (*)(RdrView* view);

struct RdrView {
    char name[48];
    int size;               // square, in pixels
    float fov;              // degrees
    float farFactor;        // cube faces: scales the view distance
    float lodScale;
    int modelLodOverride;
    float entityDistance;
    int period, phase;      // drawn on frames whose number modulo period is phase
    int sortPriority;
    uint32_t glTarget;      // GL_TEXTURE_CUBE_MAP(_POSITIVE_X + i) or GL_TEXTURE_2D
    uint32_t targetFlags;   // render-target creation flags (kPb*)
    RdrView* shareTargetOf; // draw into that view's target instead of one of its own
    float rotation[9];      // camera rows
    float position[3];
    int clipPlaneCount;
    float clipPlane[4];
    bool reflection, waterReflection;
    bool drawSky, drawWorld, drawCharacters, drawOpaque, drawAlpha, drawWater;
    int clearMask;
    RdrViewBeforeDraw beforeDraw;
    RdrViewAfterDraw afterDraw;  // null: the frame's own after-draw of reflection views
    int index;                   // the owner's number for the view (cube faces: 0..5)
    // The face record of the face commands; face.target is the view's own render target.
    RtCubeFace face;
    bool created, inList;
};

// The render target a view draws into.
inline PBuffer* rdrViewTarget(RdrView* v) {
    return v->shareTargetOf ? rdrViewTarget(v->shareTargetOf) : &v->face.target;
}

struct RdrViewHooks {
    // Sets up the frame's record of the view and, unless it shares one, its render target
    // (into view->face.target); false when the target cannot be made.
    bool (*create)(RdrView* view) = nullptr;
    // Frees the frame's record and the view's own target.
    void (*destroy)(RdrView* view) = nullptr;
    bool (*add)(RdrView* view) = nullptr;
    void (*remove)(RdrView* view) = nullptr;
};
RdrViewHooks& rdrViewHooks();

// View-list helpers that keep view->inList true to the list.
bool rdrViewCreate(RdrView* view);
void rdrViewDestroy(RdrView* view);
void rdrViewAdd(RdrView* view);
void rdrViewRemove(RdrView* view);

// What the graphics frame tells the cube-map and reflection code each frame.
struct RdrFrameInputs {
    int gameMode = 1;  // 1 in game
    uint32_t frameNumber = 0;
    float cameraRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float cameraPosition[3] = {};
    float cameraPitch = 0, cameraYaw = 0;
    float viewMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // world to view, 3x4
    bool staticGenerating = false;  // the static cube-map pass runs: its object's position
    float staticObjectPosition[3] = {};
    bool editorCamera = false;      // the world editor's camera
    bool interfaceLowDetail = false;
    float night = 0;  // 0..255
    bool indoors = false;
    uint32_t viewFlags = 0;  // the current view's: 0x2 floating point, 0x200 cube-map matrices wanted
    int waterLevel = 0;
    float globalLodScale = 1;
    int renderWidth = 0, renderHeight = 0;
    bool nonPowerOfTwo = false;
    bool fpRender = false;
    const char* sceneCubemap = nullptr;  // the scene's static cube map, or null
};
RdrFrameInputs& rdrFrameInputs();
inline constexpr uint32_t kRdrViewFloatingPoint = 0x2;
inline constexpr uint32_t kRdrViewCubemapMatrices = 0x200;
inline constexpr uint32_t kRdrViewBuildingReflection = 0x400;

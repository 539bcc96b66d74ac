// Stencil shadows on the main thread (shadow mode 1): the light direction of the volumes, which
// volumes can be seen, the volume and darkening commands (51, 50), and the view-frustum sphere
// test the shadow code and the render tree share; and the projected splats (command 52).
#pragma once

#include <cstdint>

struct BasicTexture;
struct Model;
struct RtTexAnim;

// The frame's stencil light: world and view direction and the shadow strength (below 0.05 no
// stencil shadow is drawn). The symmetric frustum is used while the view gives no planes.
struct ShadowLight {
    float dir[3];
    float dirView[3];
    float strength;
    float nearZ, farZ;      // positive distances
    float fovX, fovY;       // full fields of view, degrees
};
ShadowLight& shadowLight();

// From the unit direction toward the sun and the view (world to view, 3x4).
void shadowLightDir(const float sunDirection[3], const float view[12]);

// 0 outside, else 64 plus 16 near, 32 far, 4 and 8 the X sides, 2 and 1 the Y sides crossed.
int frustumSphereTest(const float centre[3], float radius);
// Plane distance with values within 0.00001 of 0 as 0.
float planeDistance(const float n[3], float d, const float p[3]);
bool stencilShadowVolumeVisible(const float centre[3], float radius, float length);

void stencilShadowQueueVolume(Model* model, float modelView[12], int alpha, int stencilId);
void stencilShadowFinish();
bool stencilShadowFinishIfOn(int shadowMode);

// What the drawing code hands over of one splat (blob shadow or effect decal): its two texture
// layers, its flags (kRtSplat*), its texture scrolling and its world-space mesh. A splat of two
// layers chains its lower one, which is drawn first.
struct SplatDraw {
    BasicTexture* texture0;
    BasicTexture* texture1;
    uint32_t flags;
    const RtTexAnim* texAnim;  // or null
    int vertCount, triCount;
    const float (*positions)[3];
    const float (*texCoords0)[2];
    const float (*texCoords1)[2];
    const int32_t (*tris)[3];
    const uint8_t (*colours)[4];
    const SplatDraw* lower;
};
// Queues command 52 for the splat and every splat chained under it, lowest first; holderWord is
// the caller's matrix word, carried along for nobody in particular.
void splatQueue(uint32_t holderWord, const SplatDraw* splat);
// Splats queued since the start.
uint32_t splatQueuedCount();

// Views and projection: the view matrix from the camera, the 3-D viewport and its perspective or
// orthographic projection, the culling values and frustum planes the visibility tests read, the
// 4:3 screen mapping, and the conversions between screen and world.
#pragma once

#include "graphics/viewport.h"
#include "system/mathutil.h"

inline constexpr float kDefaultFov = 55.0f;
inline constexpr int kGameMenu = 30;

// What rdrSetPerspective leaves for the sphere and point tests.
struct GfxCullValues {
    float tanHalfH, cosHalfH, tanHalfV, cosHalfV;
    float negNear, negFar;
    float fovY, fovProduct;  // fovY x aspect
    bool ortho;
    Vec4 orthoPlanes[6];
};

// The frame camera: the camera matrix the camera code writes, the view matrix and its inverse.
struct GfxFrameCamera {
    Mat4 cameraMatrix;
    Mat4 viewMatrix;
    Mat4 inverseViewMatrix;
    float fov;            // the game's field of view in degrees (0: "fov_3rd", then 55)
    float specialViewFov;  // what portraits and captures ask for
    float frameFov;        // this frame's, after the shake
};

GfxCullValues& gfxCullValues();
GfxFrameCamera& gfxFrameCamera();
// The main view's frustum planes in view space: near, far, left, right, top, bottom.
const Vec4* gfxMainFrustumPlanes();
Viewport* gfxMainViewport();

// The size views use: the off-screen capture size while a capture renders into one, else the
// window's client size.
void gfxScreenSize(int* width, int* height);
void gfxSetCaptureSize(int width, int height);  // 0 x 0: none
bool gfxCaptureSizeActive();

void gfxCameraToViewMat(Mat4 view, const Mat4 camera, Mat4 inverseOut);
void gfxSetViewMat(const Mat4 camera);
void rdrSetPerspective(float fovY, float fovProduct, float nearPlane, float farPlane, bool send);
void gfxSetViewport3D(Viewport* viewport, int fovOverride);
void gfxSetup2DScreen();
void gfxClearToBlack();
void gfxWindowResized();
void gfxSetupFrustumPlanes();
void gfxSetupMainView(int loadOnly, int specialView, int clearFlags);

// Projection helpers.
void gfxWorldToScreen(Vec2 out, const Vec3 viewPoint);
void gfxScreenToWorldRay(float x, float y, float length, Vec3 start, Vec3 end);
void gfxFrustumPlanesFromFov(Vec4 planes[6], float fovRadians, float aspect, float nearPlane, float farPlane);
// 1 top, 2 bottom, 4 left, 8 right, 16 near, 32 far: the sides a view-space point lies beyond.
int gfxPointOutsideCode(const Vec3 p);
void gfxBoundsExpand(Vec3 minimum, Vec3 maximum, const Vec3 p);
bool gfxSegmentOutsidePlanes(const Vec4 planes[6], const Vec3 start, const Vec3 direction, float radius);
bool gfxSegmentOutsidePlanesFast(const Vec4 planes[6], const Vec3 start, const Vec3 direction, float radius);

// The shake's field-of-view reduction, drawn from the runtime library's generator.
float gfxShakeFovReduction(float cameraShake);

void gfxViewReset();  // everything back to the start of the process (tests)

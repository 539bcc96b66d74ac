// What the main thread tells the render thread once per view or frame besides the draws: the
// projection, the viewport, the frame settings and the lighting block; the scene-light defaults,
// the screen reads and the shader requests of the console.
#pragma once

#include <cstdint>
#include <vector>

// The normal-map test mode of a name or digit, compared without case ("off" or "0" ... "show
// test_materials" or "6"); -1 for anything else.
int rdrNormalMapTestMode(const char* name);
// Sends the mode to the render thread (render command 82); an unknown name is reported on the
// console and nothing is sent.
void rdrSetNormalMapTest(const char* name);
// Switches the shader mode (render command 81); the render thread reloads its sets for it.
void rdrSetShaderMode(int32_t mode);
// The console's "useCg": a new value is stored and the shaders are reloaded (render command 83
// with the value); the value in force sends nothing.
void rdrSetUseCg(int32_t value);
// The stored "useCg" value (0 before any).
int32_t rdrUseCg();
void rdrUseCgReset();

// ---- Projection ----
// The shared projection record (16 floats, column order) the builders overwrite completely.
float* rdrProjectionMatrix();
void rdrFrustumMatrix(float left, float right, float bottom, float top, float znear, float zfar);
void rdrSetOrthoMatrix(float left, float right, float bottom, float top, float znear, float zfar);
void rdrPerspectiveMatrix(float fovY, float aspect, float znear, float zfar, bool mirrorX, bool mirrorY);
void rdrOrthoViewMatrix(int width, int height, int zoom);
// "ortho" on: the orthographic view of the frame size; else the perspective; then sends it.
void rdrSetProjection(float fovY, float aspect, float znear, float zfar, bool mirrorX, bool mirrorY);
void rdrSetProjectionMatrix();  // render command 5
void rdrSetViewport(int x, int y, int width, int height, bool scissor);  // render command 6
void rdrSetDefaultState();  // render command 8
// Render command 76: the frame counter and the SLI words, clamped and stored back.
void rdrSendFrameSettings();
void mat3MirrorX(float basis[9]);

// ---- Lighting ----
// The scene light record: the sky and sun code fills it, the lighting block carries it.
struct RdrSceneLight {
    float diffuse[4], ambient[4];
    float playerAmbient[4], playerDiffuse[4];
    float color4[4];
    float luminance, bloomAmount, tonemapAmount, desaturation;
    float direction[4], directionView[4];
    float stencilDirection[3];
    uint32_t flags;  // bit 0 is sent
    float scale;
    float position[3];
    float night;  // 0..255
    float shadowColor[4];
    float dofFocusDistance, dofFocusValue, dofNearValue, dofNearDistance, dofFarValue, dofFarDistance;
};
RdrSceneLight& rdrSceneLight();
void lightingResetDefaults();

// What the graphics frame says of the view being drawn (the defaults: the main view, no fog).
struct RdrViewFacts {
    int viewType = 1;
    bool mainView = true;
    bool usesCubemaps = false;
    bool shadowMapView = false;     // the view renders a shadow map
    bool shadowMapsActive = false;  // shadow maps are drawn this frame
    bool sceneShadowMapsOff = false;
    bool cameraIndoors = false;
    float serverDesaturation = 0;
    float fogStart = 0, fogEnd = 0, fogColor[3] = {};
    float background[3] = {};
    float timeOfDay = 0;
    uint32_t frameTime = 0;  // ticks of 1/30 s
    int cubemapMode = 0;
    int orthoZoom = 0;  // the "ortho" camera's zoom
    // The scene's "StippleFadeMode" (non-zero: the stencil carries the stipple ramp) and
    // "AmbientOcclusionWeight".
    int stippleFadeMode = 0;
    float ambientOcclusionWeight = 1.0f;
    // The shadow-map parameters of the view.
    float shadowLightDirection[3] = {}, shadowProjectionStep[3] = {};
    float invLightDirectionY = 0, shadowReferenceHeight = 0;
    // The lighting-mode setting (1 and 3 light skinned nodes with their sequencers' own lights)
    // and the view (world to view, 3x4) they are turned by.
    int lightingMode = 0;
    float viewMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};
RdrViewFacts& rdrViewFacts();

struct RtLightingBlock;
// Fills the lighting block of the view: camera (view to world) and view (world to view), 3x4.
void rdrBuildLightingBlock(const float camera[12], const float view[12], RtLightingBlock* out);
// Render command 77 with the block, then render command 10 with the background colour.
void rdrSendLightingState(const float camera[12], const float view[12]);

// ---- Screen reads ----
// The whole frame as RGBA (width x height x 4 bytes, bottom row first); empty without a frame.
std::vector<uint8_t> rdrCaptureScreen(int* width, int* height);
// A 24-bit BMP of bottom-up RGB rows (each width x 3 bytes, unpadded).
std::vector<uint8_t> rdrBmpEncode(int width, int height, const uint8_t* rgb);
// Reads the frame and writes it as a BMP; false when the file cannot be written.
bool rdrScreenshotBmp(const char* path);
void rdrReadPixel(uint8_t rgb[3], int x, int y);
// Queues the read of one depth value; the caller waits for the render thread before reading it.
void rdrGetPixelDepth(float* out, float x, float y);

// Texture preloading: the scene around the player drawn four times, once each way, so that
// the textures it needs are loaded before the player sees it.
#include "app/console.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/loadscreen.h"
#include "renderer/texlib.h"

#include <cstring>

namespace {

// Borrows the shared frame camera, renders from the player's place in several directions, and puts
// the camera and the console back afterwards. gfxLoadFontTexture empties the texture library
// first, so the built-in textures and the font must return before those frames are drawn.
constexpr float kPreloadFov = 90.0f;
constexpr float kPreloadHeight = 5.0f;
constexpr const char* kPreloadStep = "gfxLoadRelevantTextures";

}  // namespace

void gfxLoadRelevantTextures() {
    GfxFrameCamera& cam = gfxFrameCamera();
    Mat4 savedCamera;
    std::memcpy(savedCamera, cam.cameraMatrix, sizeof savedCamera);
    const float savedFov = cam.fov;
    const bool consoleWasOpen = conIsOpen();
    if (consoleWasOpen) conEnterMode(false);

    Vec3 position;
    copyVec3(position, cam.cameraMatrix[3]);
    Entity* player = svcMovement().player();
    // With no player, or with a detached camera, the position stays the camera's own.
    if (player && !svcGraphics().detachedCamera()) svcEntities().position(player, position);
    cam.fov = kPreloadFov;
    svcGraphics().skyUpdate();
    for (int turn = 0; turn < 4; ++turn) {
        Mat4 camera;
        identityMat4(camera);
        // The headings are 0, 90, 180 and 270 degrees; with a 90 degree field of view they close
        // the circle.
        yawMat3(camera, float(turn) * kHalfPi);
        copyVec3(camera[3], position);
        camera[3][1] += kPreloadHeight;
        std::memcpy(cam.cameraMatrix, camera, sizeof camera);
        loadScreenAddDepth(2);
        gfxUpdateFrame(1, 0);
        // Must balance the increase above.
        loadScreenAddDepth(-2);
        svcGraphics().loadUpdate(kPreloadStep);
    }

    std::memcpy(cam.cameraMatrix, savedCamera, sizeof savedCamera);
    cam.fov = savedFov;
    if (consoleWasOpen) conEnterMode(true);
}

void gfxLoadFontTexture() {
    texFreeAll();
    texLoadBuiltins();
    if (BasicTexture* font = texFind("font")) texLoad(font, kTexLoadNowFromMain, kTexUseEditor, 0);
    gfxLoadRelevantTextures();
}

// Start-up wiring of the frame's outputs and developer tools: screenshots and movie frames,
// buffer dumps, the debug overlay and the detached camera.
#include "anim/georeload.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/services.h"
#include "entity/dooranim.h"
#include "entity/entservices.h"
#include "graphics/camera.h"
#include "graphics/colorbox.h"
#include "graphics/debugview.h"
#include "graphics/detachedcam.h"
#include "graphics/gfxframe.h"
#include "graphics/periphinstall.h"
#include "graphics/screenshot.h"
#include "graphics/warnlog.h"
#include "protocol/playercmds.h"

#include <cstring>

namespace {

// Reload results go to the on-screen warning log.
void screenLine(const char* text) { gfxWarningf(1, "%s", text ? text : ""); }

}  // namespace

// Each service set is read, changed in a few members and set again, so members filled elsewhere
// survive and other installers may run before or after this one.
void gfxPeripheryInstall() {
    DevCmdServices dev = devCmdServices();
    dev.setScreenFade = &dooranim_SetFade;
    dev.shaderPerfTest = &gfxShaderInstructionTiming;
    devCmdSetServices(dev);

    GraphicsServices g = svcGraphics();
    g.detachedCamera = &detachedCamActive;
    g.frameDebugText = &gfxDebugOverlay;
    g.drawSquare = [](int x, int y, int width, int height, uint32_t argb) {
        // Rotates the alpha byte from the top to the bottom: ARGB 0xFF102030 becomes RGBA
        // 0x102030FF. All four corners get the same value, which makes the square one flat colour.
        const uint32_t rgba = argb << 8 | argb >> 24;
        const uint32_t corners[4] = {rgba, rgba, rgba, rgba};
        drawFilledBox(x, y, x + width, y + height, corners);
    };
    svcSetGraphics(g);

    EntGraphicsServices ent = entSvcGraphics();
    // Answers false and leaves out untouched while the camera is not detached, so a caller must
    // test the result before reading the position. Row 3 of the camera matrix holds the position.
    ent.detachedCameraPos = [](Vec3 out) {
        if (!detachedCamActive()) return false;
        std::memcpy(out, cam_info.mat[3], sizeof(Vec3));
        return true;
    };
    entSvcSetGraphics(ent);

    PlayerCmdServices player = commPlayerCmdServices();
    player.detachCamera = [](int detach) { detachedCamInitCommands(detach != 0, &cam_info); };
    // Only the JPEG form carries the caller's app13 bytes; the TGA form passes none with size 0.
    player.screenshotJpeg = [](const uint8_t* app13, int size) { gfxScreenshot("screenshots", false, app13, size, "jpg"); };
    player.screenshotTga = [] { gfxScreenshot("screenshots", false, nullptr, 0, "tga"); };
    commSetPlayerCmdServices(player);

    CameraHooks camera = camHooks();
    camera.detachedActive = &detachedCamActive;
    camera.detachedUpdate = &detachedCamUpdate;
    camSetHooks(camera);

    DemoServices demo = svcDemo();
    demo.screenshot = [](const char* folder, bool tga) { gfxScreenshot(folder, true, nullptr, 0, tga ? "tga" : "jpg"); };
    svcSetDemo(demo);

    // The name goes in as an argument of "%s", so a percent sign in it is not read as a format.
    gfxFrameSteps().dumpBuffers = [](const char* name) { gfxRenderDump("%s", name ? name : ""); };
    gfxFrameSteps().entCollisionDebugDraw = &entCollisionDebugDraw;

    // Static because the setter takes an address; the copy keeps hooks that were already
    // installed. The trick services below follow the same pattern.
    static GeoReloadHooks reload{};
    if (const GeoReloadHooks* current = geoReloadHooks()) reload = *current;
    reload.screenMessage = &screenLine;
    geoReloadSetHooks(&reload);

    static TrickServices tricks{};
    if (const TrickServices* current = trickServices()) tricks = *current;
    tricks.screenMessage = &screenLine;
    trickSetServices(&tricks);
}

// Start-up wiring of the render path decision and the frame state: the shell's start-up and
// frame steps that send them, and the developers' texture-unit and fixed-function switches.
#include "app/cmddebug.h"
#include "app/services.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderer/rdrpath.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtwin.h"

namespace {

// The assembly-program shader mode: the effect layer the shadow maps, filters and ambient
// occlusion draw with.
constexpr int32_t kShaderModeArb = 1;

void rendererInit() {
    // Without a render thread (a desktop without OpenGL) there is no card to decide for.
    if (!rdrQueueExists() || rtContextFailed()) return;
    rdrDecideRenderPath();
    // The render thread is idle after the decision's drain; the next command publishes the word.
    rtState().featuresEnabled = rdrFeaturesEnabled;
    if (rdr_caps.chip & kRdrChipArbFp)
        rdrSetShaderMode(kShaderModeArb);
}

// Start-up's lighting state: the scene defaults seen from the origin.
void sendStartLightingState() {
    static const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    lightingResetDefaults();
    rdrSendLightingState(identity, identity);
}

bool toggleFixedFunction(bool fragment) {
    const uint32_t bit = fragment ? kRdrCapsFixedFunctionFp : kRdrCapsFixedFunctionVp;
    rdrQueueFlush();  // the render thread reads the word between commands
    rdr_caps.rdrCapsFlags ^= bit;
    return (rdr_caps.rdrCapsFlags & bit) != 0;
}

}  // namespace

void rendererPathInstall() {
    TextureServices t = svcTextures();
    t.rendererInit = &rendererInit;
    t.sendFrameSettings = &rdrSendFrameSettings;
    t.sendLightingState = &sendStartLightingState;
    svcSetTextures(t);

    DevCmdServices dev = devCmdServices();
    dev.rendererUp = &rdrRendererUp;
    dev.extendedTexUnits = [] { return (rdr_caps.chip & kRdrChipArbFp) != 0; };
    dev.applyTexUnits = &rdrSetMaxTexUnits;
    dev.toggleFixedFunction = &toggleFixedFunction;
    devCmdSetServices(dev);
}

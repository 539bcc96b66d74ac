// Start-up wiring of what the renderer gives the layers above it that it may not reach: the
// frame's 2-D pass draws the interface's sprites through the renderer's quad batches, and the
// interface measures the screen as the render target current on the main thread.
#include "app/subsystems.h"
#include "graphics/gfxframe.h"
#include "renderer/rdrsprite.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "ui/uihooks.h"

namespace {

void rendererUpperInstall() {
    // Depth mode 0 draws every sprite; 1 and 2 the ones in front of or behind the showcase's
    // figure. The list stays for the other half and is emptied when the frame ends.
    gfxUpperHooks().fontRender = [](int depthMode, float depth) {
        spriteSetDepthWindow(depthMode, depth);
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        spriteSubmitAll();
        rdrQueueCmd(RDRCMD_END_2D);
        spriteSetDepthWindow(0, 0);
    };
    UiLowerState lower = uiLowerState();
    lower.renderTargetSize = [](int* width, int* height) {
        if (!rdrPbufferCurrent()) return false;
        rdrPbufferCurrentSize(width, height);
        return true;
    };
    uiSetLowerState(lower);
}

}  // namespace

extern "C" const bool vtrSubsystemRendererUpper = (appRegisterSubsystem("renderer upper", 19, &rendererUpperInstall), true);

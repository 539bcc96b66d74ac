// The frame's overlay requests.
#include "renderer/rdroverlay.h"

#include "anim/model.h"
#include "renderer/blendsel.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtsunflare.h"

namespace {

bool g_screenTextBusy = false;

// The payload is the pointer itself, not the target's contents, so the target must still exist
// when the render thread runs the command.
void queueTarget(int command, PBuffer* scene) {
    if (scene) rdrQueue(command, &scene, sizeof scene);
}

}  // namespace

void rdrSunFlareUpdateDirect(const Model* occluder, const float nodeMatrix[12], const float viewMatrix[12],
                             float* visible) {
    if (!visible) return;
    if (!occluder || !occluder->vbo || !nodeMatrix || !viewMatrix) {
        *visible = 0.0f;
        return;
    }
    // The render thread writes through the result pointer later, so it must point to storage that
    // outlives this call. Until then the old value stays in place.
    RtSunFlareQuery q{};
    q.model = occluder->vbo;
    mat4x3Mul(nodeMatrix, viewMatrix, q.matrix);
    q.result = visible;
    rdrQueue(RDRCMD_SUN_FLARE_QUERY, &q, sizeof q);
}

void rdrDrawScreenText(int depthMode, float depth) {
    // The sprite list stays for the other half of a split draw; the frame's end empties it.
    spriteSetDepthWindow(depthMode, depth);
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    // Raised just around the submission, which is the time when the sprite batches must not
    // change.
    g_screenTextBusy = true;
    spriteSubmitAll();
    g_screenTextBusy = false;
    rdrQueueCmd(RDRCMD_END_2D);
    // Puts back mode 0, which lets every sprite through; otherwise the next submission would
    // inherit this half's depth window.
    spriteSetDepthWindow(0, 0);
}

bool rdrScreenTextBusy() {
    return g_screenTextBusy;
}

void rdrMainViewOpaqueDone() {
    rdrQueueCmd(RDRCMD_AMBIENT_OCCLUSION_DRAW);
}

void rdrPostprocessing(PBuffer* scene) {
    queueTarget(RDRCMD_POSTPROCESS, scene);
}

void rdrRenderScaled(PBuffer* scene) {
    queueTarget(RDRCMD_RENDER_SCALED, scene);
}

void rdrHDRThumbnailDebug() {
    rdrQueueCmd(RDRCMD_HDR_THUMBNAILS);
}

// The GL preview of layer compositing: targets, layer drawing and read-back through the render
// queue.
#include "renderer/twcomposegl.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "file/conprint.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtqueue.h"
#include "system/workerthread.h"

#include <cstring>

namespace {

// Draws the layers of a layout with the graphics card and hands each one back as pixels in memory.
// A drawing first gathers its own copies of the pictures, then quads that name them by index. The
// calls run in the order begin, layers, end: begin makes the shared off-screen target current,
// each layer is queued to the render thread and read back from the target, and end gives drawing
// back to the window.
PBuffer g_target{};  // the canvas; the main thread owns it, the render thread fills it

void announce(const char* text) {
    if (g_gameVars.texwordverbose) conPrintf("%s\n", text);
}

uint8_t channel(uint32_t rgba, int c) { return uint8_t(rgba >> (8 * c)); }

}  // namespace

int TwGlDrawing::addImage(const uint8_t* rgba, int width, int height, int pitch) {
    // -1 stands for no picture; addQuad skips a negative index, so the result can be passed on
    // unchecked.
    if (!rgba || width <= 0 || height <= 0) return -1;
    std::vector<uint8_t> copy(size_t(width) * size_t(height) * 4);
    // Copied row by row because pitch may exceed width x 4; the copy is packed without gaps.
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.data() + size_t(y) * size_t(width) * 4, rgba + size_t(y) * size_t(pitch), size_t(width) * 4);
    pixels.push_back(std::move(copy));
    // A moved vector keeps its buffer, so the pointer stays good while pixels grows.
    images.push_back(RtTwGlImage{pixels.back().data(), width, height});
    return int(images.size()) - 1;
}

void TwGlDrawing::addQuad(int image, int kind, float x, float y, float width, float height, float u1, float v1,
                          const uint32_t colours[4], float pivotX, float pivotY, float degrees) {
    if (image < 0 || width <= 0 || height <= 0) return;
    RtTwGlQuad q{};
    q.image = image;
    q.kind = kind;
    q.x = x, q.y = y, q.width = width, q.height = height;
    q.u0 = 0, q.v0 = 0, q.u1 = u1, q.v1 = v1;
    for (int corner = 0; corner < 4; ++corner)
        for (int c = 0; c < 4; ++c) q.rgba[corner][c] = channel(colours[corner], c);
    q.pivotX = pivotX, q.pivotY = pivotY, q.degrees = degrees;
    quads.push_back(q);
}

void twGlBegin(int canvasWidth, int canvasHeight) {
    announce("Initializing...");
    pbufferInit(&g_target, 0, canvasWidth, canvasHeight, kPbFbo | kPbAlpha | kPbColorTexture | kPbRenderTexture, 0, 0,
                24, 0, 0);
    rdrPbufferMakeCurrent(&g_target);
}

void twGlDrawLayer(const TwGlDrawing& drawing, int canvasWidth, int canvasHeight, int clipWidth, int clipHeight,
                   uint8_t* dest) {
    if (!dest || canvasWidth <= 0 || canvasHeight <= 0) return;
    // This struct holds only pointers to the images and quads, so drawing must stay alive and
    // unchanged until the read-back returns.
    RtTwGlLayer layer{canvasWidth, canvasHeight, clipWidth, clipHeight, int32_t(drawing.images.size()),
                      int32_t(drawing.quads.size()), drawing.images.data(), drawing.quads.data()};
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    if (WorkerThread* wt = rdrQueueWorker()) wtQueueCall(wt, &rtTexWordGlDrawLayerCall, &layer, sizeof layer);
    rdrQueueCmd(RDRCMD_END_2D);
    // The images and quads are read by the render thread: the read-back's flush covers them.
    const size_t row = size_t(canvasWidth) * 4;
    std::vector<uint8_t> bottomFirst(row * size_t(canvasHeight));
    rdrGetFrameBufferSync(0, 0, canvasWidth, canvasHeight, kRtReadRgba, bottomFirst.data());
    announce("Post-processing (flip)...");
    // With 4 rows, row 0 of dest takes row 3 of the read-back and row 3 takes row 0.
    for (int y = 0; y < canvasHeight; ++y)
        std::memcpy(dest + size_t(y) * row, bottomFirst.data() + size_t(canvasHeight - 1 - y) * row, row);
}

void twGlEnd() {
    rdrWindowMakeCurrent();
    rdrQueueFlush();
    VTR_CALL_HOOK(svcGraphics(), setup2DScreen);
    VTR_CALL_HOOK(svcGraphics(), setViewport3D);
}

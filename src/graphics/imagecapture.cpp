// Image capture: the pixel operations of a read-back capture, the two captures that take over the
// graphics state for one subject and give it back, and the map-picture step.
#include "graphics/imagecapture.h"
#include "core/standin.h"

#include "anim/enttype.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "anim/seqpose.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "file/conprint.h"
#include "file/fileutil.h"
#include "system/fsutil.h"
#include "fx/fxengine.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "graphics/entgfx.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/lighting.h"
#include "graphics/loadscreen.h"
#include "graphics/portraits.h"
#include "graphics/sky.h"
#include "graphics/skyobjects.h"
#include "renderer/rdrparticles.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/minimap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

ImageCaptureHooks g_hooks;
// Written by getMMSeqImage once the final render size is known, so with an off-screen buffer they
// hold that buffer's size and not the requested one.
int g_lastWidth = 0, g_lastHeight = 0;
struct CaptureSave;
CaptureSave* g_activeSave = nullptr;  // the save the take-over records the clip state in

// The cast to size_t comes before the multiplications, so the index of a large image does not
// overflow int. Nothing is range-checked here; callers keep x and y inside the image.
inline uint8_t alphaAt(const uint8_t* p, int w, int x, int y) { return p[(static_cast<size_t>(y) * w + x) * 4 + 3]; }

bool validImage(const uint8_t* p, int w, int h) { return p && w > 0 && h > 0; }

}  // namespace

void imageCaptureSetHooks(const ImageCaptureHooks& hooks) { g_hooks = hooks; }
void imageCaptureLastSize(int* width, int* height) {
    *width = g_lastWidth;
    *height = g_lastHeight;
}
bool imageCaptureSuspendClip() { return VTR_CALL_HOOK(g_hooks, suspendClip); }
void imageCaptureResumeClip() {
    VTR_CALL_HOOK(g_hooks, resumeClip);
}
const ImageCaptureHooks& imageCaptureHooks() { return g_hooks; }

// Scans rows from the top and stops at the first alpha strictly above kImageAlphaSolid, so a pixel
// at exactly 75 does not count. A result of 0 means either row 0 or no such pixel.
int imageAlphaFirstRow(const uint8_t* p, int w, int h) {
    if (!validImage(p, w, h)) return 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaAt(p, w, x, y) > kImageAlphaSolid) return y;
    return 0;
}

int imageAlphaLastRow(const uint8_t* p, int w, int h) {
    if (!validImage(p, w, h)) return 0;
    // Row 0 is left out of the scan because reaching it gives 0 anyway, the same answer as finding
    // nothing.
    for (int y = h - 1; y > 0; --y)
        for (int x = 0; x < w; ++x)
            if (alphaAt(p, w, x, y) > kImageAlphaSolid) return y;
    return 0;
}

int imageAlphaFirstColumn(const uint8_t* p, int w, int h) {
    if (!validImage(p, w, h)) return 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (alphaAt(p, w, x, y) > kImageAlphaSolid) return x;
    return 0;
}

// Unlike the other three scans this one tests its last candidate, column 0, and answers -1 for
// nothing. An empty image therefore measures left 0 and right -1, which tells it apart from one
// solid only in column 0.
int imageAlphaLastColumn(const uint8_t* p, int w, int h) {
    if (!validImage(p, w, h)) return -1;
    for (int x = w - 1; x >= 0; --x)
        for (int y = 0; y < h; ++y)
            if (alphaAt(p, w, x, y) > kImageAlphaSolid) return x;
    return -1;
}

// Works in two passes, since the scale depends on the largest alpha of the first. With offset 32,
// top 130 and threshold 8, brightness 100 gives alpha 32 + 100 - 8 = 124. If that is the largest,
// the scale is 130 / 124, about 1.048, and a pixel of brightness 50 goes from 74 to 77. Brightness
// 5 stays 5 in the first pass and is cleared in the second. Colours are only read.
void imageAlphaFromLuminance(uint8_t* p, int w, int h, int offset, int top, int threshold) {
    if (!validImage(p, w, h)) return;
    const size_t n = static_cast<size_t>(w) * h;
    int largest = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* px = p + i * 4;
        const int lum = static_cast<uint8_t>(static_cast<int>(px[0] * 0.3 + px[1] * 0.59 + px[2] * 0.11));
        const int alpha = lum < threshold ? lum : std::min(255, offset + lum - threshold);
        px[3] = static_cast<uint8_t>(alpha);
        largest = std::max(largest, alpha);
    }
    // A black image leaves the largest at 0 with its alphas already 0, and going on would divide
    // by zero.
    if (largest <= 0) return;
    const double scale = static_cast<double>(top) / largest;
    for (size_t i = 0; i < n; ++i) {
        uint8_t& a = p[i * 4 + 3];
        a = a < threshold ? 0 : static_cast<uint8_t>(std::min(255, static_cast<int>(scale * a)));
    }
}

// Mixes all four channels, alpha included. A capture alpha of 100 over a copy alpha of 130 gives
// 130 * 0.608 + 100 * 0.392, which truncates to 118. Pixels the copy marks clear keep what the
// capture has.
void imageBlendAlpha(uint8_t* capture, const uint8_t* copy, int w, int h) {
    if (!validImage(capture, w, h) || !copy) return;
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* c = capture + i * 4;
        const uint8_t* d = copy + i * 4;
        // Read before the channel loop, which overwrites the alpha as its last step; the weight
        // must come from the old value.
        const int a = c[3];
        if (a >= 250 || d[3] == 0) continue;
        const double f = a / 255.0;
        for (int k = 0; k < 4; ++k) c[k] = static_cast<uint8_t>(static_cast<int>(d[k] * (1.0 - f) + c[k] * f));
    }
}

// Lays four bands over the box, each capping alpha and not multiplying it. Where bands meet in a
// corner the lower cap wins, so their order does not matter, and a pixel already fainter than the
// cap is unchanged.
void imageFadeEdges(uint8_t* p, int w, int h, int left, int right, int top, int bottom) {
    if (!validImage(p, w, h) || bottom < top || right < left) return;
    if (right > w) right = w - 1;
    if (bottom > h) bottom = h - 1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    // The step is single precision, the products double: the falling band reads 255, 237, 220 ...
    const double c = 1.0f / 15.0f;
    // The bounds test is needed because the left and right bands do not stop at the opposite side
    // of a narrow box and may ask for columns outside the image.
    auto limit = [&](int x, int y, int lim) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t& a = p[(static_cast<size_t>(y) * w + x) * 4 + 3];
        a = static_cast<uint8_t>(std::min<int>(a, lim));
    };
    // Rises by 17 a step: 0, 17, 34 and so on up to 238 at k = 14, so the outermost row or column
    // becomes fully clear.
    auto rising = [&](int k) { return std::max(0, static_cast<int>(k * c * 255.0)); };
    auto falling = [&](int k) { return std::max(0, static_cast<int>((1.0 - k * c) * 255.0)); };
    for (int k = 0; k < 15 && top + k < bottom; ++k)
        for (int x = left; x < right; ++x) limit(x, top + k, rising(k));
    // This band has 16 rows, so k reaches 15 and the last row, bottom - 1, is capped at 0. The
    // test keeps bottom - 16 from going negative.
    if (bottom > 15)
        for (int k = 0; k < 16; ++k)
            for (int x = left; x < right; ++x) limit(x, bottom - 16 + k, falling(k));
    for (int k = 0; k < 15; ++k)
        for (int y = top; y < bottom; ++y) limit(left + k, y, rising(k));
    // Fifteen columns, from a cap of 255 at right - 15 down to 16 at right - 1.
    if (right > 14)
        for (int k = 0; k < 15; ++k)
            for (int y = top; y < bottom; ++y) limit(right - 15 + k, y, falling(k));
}

// Treats columns and rows separately, so one image may be the wider and the other the taller. Only
// the overlap is written; destination pixels outside it keep their contents, which is why callers
// clear the destination first.
void imageCopyRect(int dstW, int srcW, const uint8_t* src, int srcH, uint8_t* dst, int dstH, int xOff, int yOff) {
    if (!src || !dst || dstW <= 0 || srcW <= 0 || dstH <= 0 || srcH <= 0 || xOff < 0 || yOff < 0) return;
    // Returns how many pixels to copy along one axis. Source 100, destination 60 and offset 20
    // read from 20 and copy min(80, 60) = 60. Source 60, destination 100 and offset 20 write from
    // 20 and copy min(60, 80) = 60. With equal extents the offset shifts the destination.
    auto span = [](int srcExtent, int dstExtent, int off, int* srcStart, int* dstStart) {
        if (dstExtent < srcExtent) {
            *srcStart = off;
            *dstStart = 0;
            return std::min(srcExtent - off, dstExtent);
        }
        *srcStart = 0;
        *dstStart = off;
        return std::min(srcExtent, dstExtent - off);
    };
    int sx, dx, sy, dy;
    const int cols = span(srcW, dstW, xOff, &sx, &dx);
    const int rows = span(srcH, dstH, yOff, &sy, &dy);
    // An offset at or past the end of the larger image leaves a count of zero or less, and nothing
    // is copied.
    if (cols <= 0 || rows <= 0) return;
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + (static_cast<size_t>(dy + r) * dstW + dx) * 4,
                    src + (static_cast<size_t>(sy + r) * srcW + sx) * 4, static_cast<size_t>(cols) * 4);
}

// Both directions must fit before either is doubled, which keeps the proportions. On a 1920 x 1080
// screen a 400 x 500 request renders at 800 x 1000, but 400 x 600 stays as it is because 1200 rows
// do not fit.
void imageCaptureSize(int reqW, int reqH, int screenW, int screenH, int* w, int* h) {
    const bool doubled = screenW >= 2 * reqW && screenH >= 2 * reqH;
    *w = doubled ? 2 * reqW : reqW;
    *h = doubled ? 2 * reqH : reqH;
}

namespace {

// The initialiser follows the field order of ImageCaptureBox: left, right, top, bottom.
ImageCaptureBox alphaExtents(const uint8_t* p, int w, int h) {
    return {imageAlphaFirstColumn(p, w, h), imageAlphaLastColumn(p, w, h), imageAlphaFirstRow(p, w, h),
            imageAlphaLastRow(p, w, h)};
}

// Differences of edges, not pixel counts: a subject one row high has area 0. An empty scan also
// gives 0, since its height is 0 although its width is -1.
uint32_t boxArea(const ImageCaptureBox& b) {
    return static_cast<uint32_t>(b.bottom - b.top) * static_cast<uint32_t>(b.right - b.left);
}

// A negative extent is not small by itself, but an empty scan still counts as small through its
// height of 0.
bool smallSide(int d) { return d >= 0 && d < kImageCaptureSmallBox; }

}  // namespace

// The order matters: the box is measured on the capture's own alpha, the brightness alpha is then
// blended in, and the box is measured again to take in what has become solid. Margins and the
// aspect trim come last, when the content is settled.
void imageCaptureFrame(uint8_t* capture, uint8_t* copy, int W, int H, int reqW, int reqH, bool autoFrame,
                       const ImageCaptureBox& given, ImageCaptureBox* chosen, ImageCaptureBox* trimmed) {
    ImageCaptureBox b;
    if (autoFrame) {
        b = alphaExtents(capture, W, H);
    } else {
        // The margin is taken off here because it is added back below for both kinds of box. A
        // given left of 40 becomes 55 and then 40 again, so a given box comes out unchanged unless
        // it crosses the image limits.
        b = {given.left + kImageCaptureMargin, given.right - kImageCaptureMargin, given.top + kImageCaptureMargin,
             given.bottom - kImageCaptureMargin};
    }
    const bool small = smallSide(b.right - b.left) || smallSide(b.bottom - b.top);
    // A small or thin subject gets threshold 1 and a top of 255, so its faint pixels stay and its
    // brightest become strong. Others lose brightness below 8 and reach at most about half opacity
    // from this step.
    imageAlphaFromLuminance(copy, W, H, 32, small ? 255 : 130, small ? 1 : 8);
    imageBlendAlpha(capture, copy, W, H);
    if (autoFrame) {
        if (boxArea(b) < kImageCaptureSmallBox) {
            b = alphaExtents(capture, W, H);
        } else {
            const ImageCaptureBox e = alphaExtents(capture, W, H);
            // The larger growth of the two sides is applied to both, so the box keeps its
            // horizontal centre. A box of 100 to 200 whose new extents are 90 to 230 grows by 30
            // each way, to 70 to 230. Top and bottom move independently.
            const int g = std::max(std::max(b.left - e.left, 0), std::max(e.right - b.right, 0));
            b.left -= g;
            b.right += g;
            b.top = std::min(b.top, e.top);
            b.bottom = std::max(b.bottom, e.bottom);
        }
        // Still (almost) nothing solid, or no solid pixel at all (the last column then reads -1):
        // a centred box of the requested size rather than a crop to a corner.
        if (boxArea(b) < kImageCaptureSmallBox) {
            // With W 800 and a request of 400 this gives 200 to 600. A request wider than the
            // image falls back to its full width.
            b.left = std::max(0, (W - reqW) / 2);
            b.right = W - b.left;
            b.top = std::max(0, (H - reqH) / 2);
            b.bottom = H - b.top;
        }
    }
    // The limits are 0 and W - 1 or H - 1, so the resulting width is below W and the height below
    // H. The final crop relies on this: imageCopyRect then applies the box's corner as an offset
    // into the source.
    b.left = std::max(b.left - kImageCaptureMargin, 0);
    b.right = std::min(b.right + kImageCaptureMargin, W - 1);
    b.top = std::max(b.top - kImageCaptureMargin, 0);
    b.bottom = std::min(b.bottom + kImageCaptureMargin, H - 1);
    *chosen = b;
    const int w = b.right - b.left, h = b.bottom - b.top;
    // Only boxes that are too wide are trimmed; tall ones stay. A box of 400 x 200 exceeds 1.5 *
    // 200 = 300, so 50 columns go from each side.
    if (w > kImageCaptureMaxAspect * h) {
        const int t = static_cast<int>((w - kImageCaptureMaxAspect * h) * 0.5f);
        b.left += t;
        b.right -= t;
    }
    *trimmed = b;
}

// ---- The captures ----

bool imageCaptureCarriesFx(const SeqInst* seq) {
    // Each name is tested for null before its first character is read, and an empty name counts as
    // no effect.
    if (seq->typeFx && seq->typeFx[0]) return true;
    if (seq->costumeFx && seq->costumeFx[0]) return true;
    for (int fx : seq->fx)
        if (fx) return true;
    return seq->healthFx && seq->healthFx[0];
}

// Null while there is no controlled player or it has no sequencer, so callers must test the
// result.
GfxNode* imageCapturePlayerRoot() {
    Entity* p = entPlayerPtr();
    return p && p->seq ? p->seq->gfxRoot : nullptr;
}

// Blocks the caller until nothing is pending, with no time limit. Finished loads are processed
// inside the loop because this thread has to handle them while it waits, and once more after it,
// so that step also runs when nothing was pending on entry.
void imageCaptureWaitForLoads() {
    geoWaitForLoads();
    while (texPendingLoads() > 0) {
        gfxClock().sleepMs(1);
        texProcessFinishedLoads();
        loadUpdate("Loading textures", 10);
    }
    texProcessFinishedLoads();
}

// The yaw is in radians, and at 0 the camera's axes are the world's. The offset is added as it
// stands, so it must already be turned by the same yaw, as place does.
void imageCapturePlaceCamera(const Vec3 offset, const Vec3 target, float yaw) {
    identityMat3(cam_info.base);
    copyVec3(cam_info.base[3], target);
    const float c = std::cos(yaw), s = std::sin(yaw);
    Mat4& m = cam_info.mat;
    setVec3(m[0], c, 0, s);
    setVec3(m[1], 0, 1, 0);
    setVec3(m[2], -s, 0, c);
    addVec3(target, offset, m[3]);
    Mat4 inverse;
    // Built from the finished matrix, so it has to follow the position written above.
    gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
    cam_info.locked = 1;
}

void imageCaptureApplyPendingGamma() {
    if (g_gameWindow.pendingGamma == kGammaNonePending) return;
    winSetGamma(g_gameWindow.pendingGamma);
    // Cleared after use, so one pending value is applied once and later calls return at the top.
    g_gameWindow.pendingGamma = kGammaNonePending;
}

// Overwrites sun_light in place and saves nothing. Both captures call skyLightPush before they get
// here, and giveBack calls skyLightPop.
void setCaptureLight() {
    for (int i = 0; i < 4; ++i) sun_light.diffuse[i] = sun_light.playerDiffuse[i] = 0.19f;
    setVec3(sun_light.ambient, 0.15f, 0.15f, 0.15f);
    sun_light.ambient[3] = 1;
    copyVec4(sun_light.playerAmbient, sun_light.ambient);
    setVec3(sun_light.direction, 1, 1, 1);
    setVec3(sun_light.position, 10000, 10000, 10000);
    sun_light.luminance = 1;
    sun_light.bloomWeight = 1;
    sun_light.toneMapWeight = 0.4f;
    sun_light.desaturate = 0;
    sun_light.scaleSpecularity = 1;
    zeroVec3(sun_light.fogColor);
    sun_light.dof.nearValue = sun_light.dof.farValue = 0;
}

void imageCaptureOpaque(SeqInst* seq) {
    if (seq->entity) seq->entity->fadeByte = 255;
    // The tree walk takes its nodes' alpha from the entity's drawing record, which no entity
    // pass of a picture's view sets.
    if (EntSeqData* d = entSeqData(seq)) d->alphaByte = 255;
}

bool imageCaptureOffscreen() { return (rdr_caps.rdrCapsFlags & (kRdrCapsFbo | kRdrCapsPBuffer)) != 0; }

namespace {

// What a capture takes over, saved before and given back in the same call.
struct CaptureSave {
    SeqInst* seq = nullptr;
    Mat4 rootMat;
    Vec3 offset, target;
    // The caller's own arrays, kept because place changes them and giveBack writes the saved
    // values back through these pointers.
    float* offsetOut = nullptr;
    float* targetOut = nullptr;
    int32_t nothread = 0, disable2D = 0;
    float legScale = 0;
    float step = 0, stepUnscaled = 0;
    float fovCustom = 0;
    CameraInfo cam;
    int gameState = 0;
    // Filled in by takeOver, since only suspending the clip tells whether one was active.
    int clipActive = 0;
    // Filled in by isolate, just before it hides the player's root.
    bool playerWasHidden = false;
    float timestepscale = 1;
};

// Must run before takeOver and place, which overwrite most of what is recorded here. The sequencer
// and its root must not be null.
void saveState(CaptureSave* s, SeqInst* seq, float* offset, float* target) {
    s->seq = seq;
    std::memcpy(s->rootMat, seq->gfxRoot->mat, sizeof(Mat4));
    copyVec3(s->offset, offset);
    copyVec3(s->target, target);
    s->offsetOut = offset;
    s->targetOut = target;
    s->nothread = g_gameVars.nothread;
    s->disable2D = g_gameVars.disable2D;
    s->legScale = seq->legScale;
    s->step = frameTimeStep;
    s->stepUnscaled = frameTimeStepUnscaled;
    s->fovCustom = static_cast<float>(static_cast<int>(camVars().fovCustom));
    s->cam = cam_info;
    s->gameState = g_frame.gameState;
    s->clipActive = 0;
    s->timestepscale = g_serverTimeValues.timestepscale;
}

// The set-up both captures share.
void takeOver(SeqInst* seq, float fov) {
    GfxNode* root = seq->gfxRoot;
    // The subject is drawn at the world's origin without its own rotation; place then works from
    // this identity matrix.
    identityMat4(root->mat);
    g_gameVars.nothread = 1;
    g_gameVars.disable2D = 1;
    seq->legScale = 0;
    // The callers set g_activeSave only around this call, because it points at a local variable of
    // theirs.
    if (CaptureSave* s = g_activeSave) s->clipActive = imageCaptureSuspendClip();
    setGameState(1);
    root->flags &= ~kGfxNodeHidden;
    camVars().fovCustom = fov;
    gfx_state.flags &= ~(kGfxRenderScale | kGfxRenderToPBuffer);
    g_imageCaptureRunning = true;
}

// Reads the target's x and z as distances along the camera's first and third axes and turns them
// into the offset, leaving the target on the vertical axis. For target (0, 5, 10) and no yaw or
// height offset, the offset gets x 0 and z 10, and the target becomes (0, 5, 0).
void place(SeqInst* seq, float* offset, float* target, float heightOffset, float yaw) {
    offset[1] += heightOffset;
    target[1] += heightOffset;
    // Twice the height offset, because the camera stands at target + offset and both were just
    // raised by it. Subject and camera thus keep their relative height.
    seq->gfxRoot->mat[3][1] += 2 * heightOffset;
    const float c = std::cos(yaw), s = std::sin(yaw);
    offset[0] = c * target[0] - s * target[2];
    offset[2] = s * target[0] + c * target[2];
    target[0] = target[2] = 0;
}

// Lights the subject at its root's position, so place must have run. A subject without a type has
// a minimum ambient of 0.
void lightSubject(SeqInst* seq) {
    const float minAmbient = seq->type ? seq->type->minimumAmbient : 0;
    lightEnt(lightOfSeq(seq->handle), seq->gfxRoot->mat[3], minAmbient, 0.2f);
    seqChooseLod(seq, 1);
    imageCaptureOpaque(seq);
}

// Only the subject's characters are drawn; the player's root is hidden (remembered).
void isolate(CaptureSave* s, SeqInst* seq, bool touchOwn) {
    for (GfxNode* n = gfxTreeCharacters()->root; n; n = n->next) {
        if (!n->child) continue;
        // Top nodes are matched through their first child's owner handle; those without a child
        // are skipped above.
        if (n->child->owner == seq->handle) {
            if (touchOwn) n->flags &= ~kGfxNodeHidden;
        } else {
            n->flags |= kGfxNodeHidden;
        }
    }
    if (GfxNode* p = imageCapturePlayerRoot()) {
        // Remembered before the flag is set, so that giveBack does not reveal a player who was
        // already hidden.
        s->playerWasHidden = (p->flags & kGfxNodeHidden) != 0;
        p->flags |= kGfxNodeHidden;
    }
}

// The capture light, halved in its ambient, lighting from the direction it comes from; while
// "imageServerDebug" is on, a frame drawn to the window ends by waiting for the render queue.
void captureLight() {
    if (g_gameVars.imageServerDebug) gfx_state.waitQueueAfterSpecial = !imageCaptureOffscreen();
    setCaptureLight();
    // Takes the ambient from 0.15 to 0.075. playerAmbient was copied earlier and stays at 0.15.
    scaleVec3(sun_light.ambient, 0.5f, sun_light.ambient);
    copyVec4(sun_light.directionInView, sun_light.direction);
}

void lightForCapture() {
    skyLightPush();
    skyClearNodeAlpha();
    // On black, empty background has brightness 0, which imageAlphaFromLuminance turns into alpha
    // 0.
    const float black[3] = {0, 0, 0};
    rdrSetClearColor(black);
    captureLight();
}

// Needs the save filled by saveState, takeOver and isolate. Restoring cam_info as a whole also
// undoes the camera lock, and the step values cover the changes made while effects were advanced.
void giveBack(const CaptureSave& s) {
    SeqInst* seq = s.seq;
    setGameState(s.gameState);
    std::memcpy(seq->gfxRoot->mat, s.rootMat, sizeof(Mat4));
    copyVec3(s.offsetOut, s.offset);
    copyVec3(s.targetOut, s.target);
    g_gameVars.nothread = s.nothread;
    seq->legScale = s.legScale;
    cam_info = s.cam;
    camVars().fovCustom = s.fovCustom;
    frameTimeStep = s.step;
    frameTimeStepUnscaled = s.stepUnscaled;
    g_gameVars.disable2D = s.disable2D;
    // Resumed only when takeOver really suspended a clip, so the two hook calls stay paired.
    if (s.clipActive) imageCaptureResumeClip();
    setGameState(s.gameState);
    skyLightPop();
    if (GfxNode* p = imageCapturePlayerRoot(); p && !s.playerWasHidden) p->flags &= ~kGfxNodeHidden;
    g_imageCaptureRunning = false;
    gfxSetup2DScreen();
    if (imageCaptureOffscreen()) {
        gfxSetCaptureSize(0, 0);
        rdrWindowMakeCurrent();
    }
}

void drawFrame() {
    if (g_hooks.drawFrame) g_hooks.drawFrame();
    else gfxUpdateFrame(0, 2);
}

// A plain heap buffer above 10,000 bytes, else on the stack: a capture's two working images.
class WorkBuffer {
public:
    explicit WorkBuffer(size_t bytes) : heap_(bytes > sizeof small_ ? bytes : 0) {
        data_ = heap_.empty() ? small_ : heap_.data();
        // The array member starts uninitialised, and a read-back may fill only part of the image,
        // so the rest must read as clear black.
        std::memset(data_, 0, bytes);
    }
    uint8_t* data() { return data_; }

private:
    uint8_t small_[10000];
    std::vector<uint8_t> heap_;
    // May point into this very object, so a WorkBuffer must not be copied or moved: the new one
    // would still refer to the old one's array.
    uint8_t* data_;
};

}  // namespace

// Draws the subject once more after its geometry and textures have arrived, since the frame before
// this may have been drawn without them. A drawFrame hook replaces everything after the wait.
void imageCaptureSettle(SeqInst* seq) {
    imageCaptureWaitForLoads();
    if (g_hooks.drawFrame) {
        g_hooks.drawFrame();
        return;
    }
    const bool withFx = imageCaptureCarriesFx(seq);
    if (imageCaptureOffscreen()) rdrPbufferMakeCurrent(seqCaptureBuffer());
    rdrClear(15);
    const int32_t one = 1;
    // Queued ahead of the models because the framing measures the subject by the alpha left in the
    // target.
    rdrQueue(RDRCMD_SET_PRESERVE_ALPHA, &one, sizeof one);
    Viewport* view = gfxMainViewport();
    gfxSetViewport3D(view, static_cast<int>(camVars().fovCustom));
    if (auto draw = VTR_HOOK_MEMBER(gfxFrameSteps(), drawSortedModels)) {
        draw(0, view, 2, false);
        draw(2, view, 2, false);
    }
    if (withFx) {
        // The subject's particles, drawn into the capture.
        const bool setUp = rdrParticlesSetUp();
        // Particle state is set up and cleaned up here only if it was not already active, so a
        // set-up owned by someone else is left standing.
        if (!setUp) rdrPrepareToRenderParticleSystems(partSharedTexCoords());
        frameTimeStep = frameTimeStepUnscaled = 0.5f;
        fxForEachOnSeq(&fxUpdateParticles, seq);
        if (!setUp) rdrCleanUpAfterRenderingParticleSystems();
    }
}

void imageCaptureReadBack(float x0, float y0, int W, int H, uint8_t* pixels) {
    if (g_hooks.readPixels) {
        g_hooks.readPixels(x0, y0, W, H, pixels);
    } else if (imageCaptureOffscreen()) {
        const int room = W * H * 4;
        PBuffer* buffer = seqCaptureBuffer();
        uint8_t* got = pbufFrameGrab(buffer, pixels, room);
        // The grab may hand back a block of its own instead of filling the one offered. Its centre
        // is then copied, for example from column 112 when the buffer is 1024 wide and W is 800,
        // and the block is freed here. On null the caller's pixels stay as they were.
        if (got && got != pixels) {
            imageCopyRect(W, buffer->width, got, buffer->height, pixels, H, std::max(0, (buffer->width - W) / 2),
                          std::max(0, (buffer->height - H) / 2));
            std::free(got);
        }
    } else {
        rdrGetFrameBuffer(x0, y0, W, H, 2, pixels);
        // The caller reads the pixels as soon as this returns, so the queued read must not be left
        // waiting.
        rdrQueueFlush();
    }
    gfxSetCaptureSize(0, 0);
    rdrWindowMakeCurrent();
}

void imageCaptureReadPixels(SeqInst* seq, float x0, float y0, int H, uint8_t* pixels, int W) {
    imageCaptureSettle(seq);
    imageCaptureReadBack(x0, y0, W, H, pixels);
}

// Runs in a fixed order: choose the size, save and take over the state, pose and light the
// subject, draw, read back, frame and crop, then give everything back. The cropping works on this
// function's own buffers, so no graphics state is needed for it.
void getMMSeqImage(std::vector<uint8_t>* pixels, SeqInst* seq, Vec3 offset, Vec3 target, float heightOffset,
                   float yaw, float fov, int* width, int* height, int* left, int* right, int* top, int* bottom,
                   bool autoFrame) {
    const int reqW = std::max(1, *width), reqH = std::max(1, *height);
    const float savedScale = g_serverTimeValues.timestepscale;
    g_serverTimeValues.timestepscale = 0;
    const bool wasRendering = seqIsRendering();
    seqSetRendering(true);
    // The time scale and the rendering mark are changed before the subject is checked, so this
    // exit has to restore them too. It returns 64 zero bytes and a size of 0 x 0, and leaves the
    // box values alone.
    auto finishEmpty = [&] {
        pixels->assign(64, 0);
        *width = *height = 0;
        g_serverTimeValues.timestepscale = savedScale;
        seqSetRendering(wasRendering);
    };
    if (!seq || !seq->gfxRoot) return finishEmpty();

    int screenW = 0, screenH = 0;
    gfxScreenSize(&screenW, &screenH);
    int W = 0, H = 0;
    imageCaptureSize(reqW, reqH, screenW, screenH, &W, &H);
    if (imageCaptureOffscreen()) {
        seqSetupCaptureBuffer(W, H, 8, 2);
        const PBuffer* buffer = seqCaptureBuffer();
        const int s = std::max(1, buffer->supersample);
        // The buffer's real size wins over the computed one, because the working images and the
        // read-back must agree with it.
        W = buffer->width > 0 ? buffer->width : W * s;
        H = buffer->height > 0 ? buffer->height : H * s;
        offset[2] /= std::pow(static_cast<float>(s), 0.95f);
    }
    g_lastWidth = W;
    g_lastHeight = H;
    WorkBuffer capture(static_cast<size_t>(W) * H * 4), copy(static_cast<size_t>(W) * H * 4);
    // Centres the picture in the window; used when the pixels are read from there or by the hook.
    const float x0 = screenW * 0.5f - W * 0.5f, y0 = screenH * 0.5f - H * 0.5f;

    CaptureSave saved;
    saveState(&saved, seq, offset, target);
    g_activeSave = &saved;
    takeOver(seq, fov);
    g_activeSave = nullptr;
    place(seq, offset, target, heightOffset, yaw);
    lightSubject(seq);
    // Automatic framing measures the subject's pixels, so the subject is first put into a definite
    // move; without it the current move is kept.
    if (autoFrame) {
        seqAttachAnimations(seq, false);
        seqSetMoveImmediate(0, seq, 30, false);
        seq->timeInMove = 30;
        if (seq->info && seq->info->moves && seq->info->moves[0]) seqSetMove(seq->info->moves[0], seq, false);
    }
    seqAnimate(seq);
    imageCapturePlaceCamera(offset, target, yaw);
    isolate(&saved, seq, true);
    // About 11.5 degrees, applied to the subject only. It follows the camera placement, so the
    // camera does not turn with it.
    yawMat3(seq->gfxRoot->mat, -0.2f);
    lightForCapture();
    frameTimeStep = frameTimeStepUnscaled = 0.5f;
    // Two runs at a step of 0.5 each, before the frame that draws them.
    fxRunEngine();
    fxRunEngine();
    drawFrame();
    imageCaptureReadPixels(seq, x0, y0, H, capture.data(), W);
    // The framing rewrites the copy's alpha while the capture still needs its own for the blend.
    // Their colours are equal at this point, so the blend changes alpha and at most rounds the
    // colours.
    std::memcpy(copy.data(), capture.data(), static_cast<size_t>(W) * H * 4);

    const ImageCaptureBox given{*left, *right, *top, *bottom};
    ImageCaptureBox chosen{}, box{};
    imageCaptureFrame(capture.data(), copy.data(), W, H, reqW, reqH, autoFrame, given, &chosen, &box);
    *left = chosen.left;
    *right = chosen.right;
    *top = chosen.top;
    *bottom = chosen.bottom;
    // A given box may be narrower than nothing after clamping; the size then reads 0 and no pixels
    // are copied.
    const int w = std::max(0, box.right - box.left), h = std::max(0, box.bottom - box.top);
    *width = w;
    *height = h;
    pixels->assign(std::max<size_t>(static_cast<size_t>(w) * h * 4, 64), 0);
    // Done in the capture's coordinates, after the box is final and before the crop. A box given
    // by the caller keeps hard edges.
    if (autoFrame) imageFadeEdges(capture.data(), W, H, box.left, box.right, box.top, box.bottom);
    if (w > 0 && h > 0) imageCopyRect(w, W, capture.data(), H, pixels->data(), h, box.left, box.top);

    giveBack(saved);
    rdrQueueCmd(RDRCMD_FORGET_GAMMA);
    imageCaptureApplyPendingGamma();
    g_serverTimeValues.timestepscale = savedScale;
    seqSetRendering(wasRendering);
}

// Sizes are scaled by the supersampling the buffer already has: 256 becomes 512 at 2. The buffer
// is rebuilt only when its texture is too small or its sample settings differ; otherwise a larger
// texture is reused.
void imageCaptureEnsureBuffer(int width, PBuffer* buffer, int height) {
    if (buffer->supersample) {
        width *= buffer->supersample;
        height *= buffer->supersample;
    }
    if (buffer->textureWidth < width || buffer->textureHeight < height || buffer->requestedSamples != 8 ||
        buffer->requestedAaLevel != 2) {
        // 89 is 81 with the bit of value 8 added, which the next line tests to pass 8 or 0.
        const uint32_t flags = (rdr_caps.rdrCapsFlags & kRdrCapsPackedDepthStencil) ? 89u : 81u;
        pbufferInit(buffer, (flags & 8) ? 8 : 0, width, height, flags, 8, 2, 24, 0, 0);
        rdrPbufferMakeCurrent(buffer);
        rdrSetDefaultState();
        rdrQueueCmd(RDRCMD_SET_FOG);
    } else {
        // Work queued for the old size is flushed before the size fields change under it.
        rdrQueueFlush();
        buffer->width = width;
        buffer->height = height;
    }
}

// Follows the still capture's order but reads no pixels back and does no framing. All the checks
// come before the first change, so an early return leaves nothing to undo.
void updateMMSeqImage(SeqImageRequest* r) {
    if (!r || !r->entity || !r->entity->seq || !r->motion) return;
    SeqInst* seq = r->entity->seq;
    if (!seq->gfxRoot) return;
    r->entity->entFlags &= ~kEntFlagNoDraw;
    // The preview runs with time stopped; the player's own scale comes back afterwards.
    const float savedScale = g_serverTimeValues.timestepscale;
    g_serverTimeValues.timestepscale = 0;
    if (imageCaptureOffscreen()) {
        imageCaptureEnsureBuffer(r->width, &r->buffer, r->height);
        rdrPbufferMakeCurrent(&r->buffer);
        const int s = std::max(1, seqCaptureBuffer()->supersample);
        r->offset[2] /= std::pow(static_cast<float>(s), 0.95f);
        const PBuffer* target = &r->buffer;
        // The payload is the buffer's address, not its contents.
        rdrQueue(RDRCMD_PBUFFER_BIND_TEXTURE, &target, sizeof target);
    }
    CaptureSave saved;
    saveState(&saved, seq, r->offset, r->target);
    g_activeSave = &saved;
    takeOver(seq, r->fov);
    g_activeSave = nullptr;
    place(seq, r->offset, r->target, r->heightOffset, r->yaw);
    // Almost no time passes, so the preview's frame barely advances anything that moves by the
    // step.
    frameTimeStep = frameTimeStepUnscaled = 0.0001f;
    // Must precede captureLight, which overwrites the light that giveBack pops.
    skyLightPush();
    skyClearNodeAlpha();
    lightSubject(seq);
    seqAttachAnimations(seq, false);
    seqAnimate(seq);
    imageCapturePlaceCamera(r->offset, r->target, r->yaw);
    isolate(&saved, seq, false);
    yawMat3(seq->gfxRoot->mat, -0.2f);
    captureLight();
    drawFrame();
    imageCaptureSettle(seq);
    giveBack(saved);
    g_serverTimeValues.timestepscale = savedScale;
    const PBuffer* target = &r->buffer;
    rdrQueue(RDRCMD_PBUFFER_RELEASE_TEXTURE, &target, sizeof target);
}

// ---- Map pictures ----

void imageCaptureLoadMap(const char* path) {
    if (g_hooks.loadMap) return g_hooks.loadMap(path);
    g_gameVars.iamanartist = 1;
    groupLoadMap(path);
}

void imageCaptureMapTextureFile(const char* fileName, const char* directory) {
    if (!fileName) return;
    const char* firstDot = std::strchr(fileName, '.');
    // Counts dots in the whole string given: "plaza.txt" passes and "plaza.old.txt" is skipped.
    if (firstDot && std::strchr(firstDot + 1, '.')) return;
    std::string name;
    if (directory) {
        // "maps/city" and "plaza.geo" become "maps/city/plaza.txt", which is loaded and then also
        // names the minimap. Without a directory nothing is loaded, and "maps/city/plaza.txt" is
        // reduced to "plaza.txt".
        name = std::string(directory) + "/" + fileName;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        name += ".txt";
        imageCaptureLoadMap(name.c_str());
    } else {
        const char* slash = std::strrchr(fileName, '/');
        if (!slash) slash = std::strrchr(fileName, '\\');
        name = slash ? slash + 1 : fileName;
    }
    if (g_hooks.buildMinimap) g_hooks.buildMinimap(name.c_str());
    else minimapBuild(name.c_str());
}

// "maps/city/plaza.txt" splits into "maps/city" and "plaza.txt", so that map is loaded. A path
// without a slash has no folder and works on the world already loaded.
void imageCaptureMapImage(const char* path) {
    if (!path) return;
    const char* slash = std::strrchr(path, '/');
    if (!slash) return imageCaptureMapTextureFile(path, nullptr);
    const std::string folder(path, slash);
    imageCaptureMapTextureFile(slash + 1, folder.c_str());
}

// Takes the name from the world's first file and does nothing when no file or name is there. The
// null directory keeps the loaded world in place.
void imageCaptureCurrentMapTextures() {
    GroupInfo* g = groupInfo();
    if (!g || g->fileCount <= 0 || !g->files[0] || !g->files[0]->fullName) return;
    imageCaptureMapTextureFile(g->files[0]->fullName, nullptr);
}

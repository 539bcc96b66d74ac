// Source-file labels and the map server's debug points.
#include "devtools/debugpoints.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/earray.h"
#include "devtools/editsel.h"
#include "graphics/atlas.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxview.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "renderer/debugprim.h"
#include "system/color.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

constexpr float kDarkValue = 190.0f / 255.0f;
constexpr int kPulsePeriod = 60;
constexpr float kIconScale = 0.8f;
constexpr int kDebugCharWidth = 8;
constexpr uint32_t kMarkCollFlags = 192;

// Owns its points: debugPointsAdd allocates each one and debugPointsClear frees them all.
DebugPoint** g_points = nullptr;
// Clearing the points does not reset this, so a later point never takes the id of one cleared
// before it; only the test reset starts again from 0.
int g_nextId = 0;
int g_frame = 0;
// While a sink is set it receives the triangles or labels in place of the renderer; null brings
// normal drawing back.
DebugTriangleSink g_triangles = nullptr;
SourceLabelSink g_labels = nullptr;
void (*g_camera)(Vec3 out) = nullptr;

void cameraPosition(Vec3 out) {
    if (g_camera)
        g_camera(out);
    else
        copyVec3(out, cam_info.mat[3]);
}

uint8_t clampByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

void triangle(const float p0[3], const float p1[3], const float p2[3], uint32_t c0, uint32_t c1, uint32_t c2) {
    if (g_triangles)
        g_triangles(p0, p1, p2, c0, c1, c2);
    else
        drawTriangle3D(p0, p1, p2, c0, c1, c2);
}

// A forward slash is looked for first and a backslash only when there is none. "src/ui/menu.cpp"
// gives "menu.cpp", a path without separators is returned whole, and null gives an empty string.
// The result points into the path, so it lives no longer than that does.
const char* fileNameOf(const char* path) {
    if (!path) return "";
    if (const char* slash = std::strrchr(path, '/')) return slash + 1;
    if (const char* back = std::strrchr(path, '\\')) return back + 1;
    return path;
}

void drawLabel(const char* text, float x, float y, float z, float yOffset, bool debugText, int width) {
    if (g_labels) {
        // The sink gets the y that would have been drawn, including the 8 pixel shift of debug
        // text, and the icon is left out.
        g_labels(text, x, debugText ? y + yOffset - 8 : y + yOffset, z, debugText ? 1 : 0);
        return;
    }
    if (debugText) {
        debugTextAddEx(text, x, y + yOffset - 8, 255, 255, 255);
    } else {
        fontColor(0xffffffff, 0xffffffff);
        fontSet(&defaultFont);
        printTextRaw(x, y + yOffset, z, 1, 1, 0, text);
    }
    // The icon follows the text by its measured width plus one pixel, and is skipped when the
    // texture does not load.
    if (AtlasTex* icon = atlasLoadTexture(kSourceLabelIcon))
        displaySpriteClipped(icon, x + float(width) + 1, y + yOffset - 11, z, kIconScale, kIconScale, 0xffffffff);
}

}  // namespace

int clickToSourceMenu(const char* name, const char* path, float x, float y, float z, float yOffset, int mode) {
    const char* text = name ? name : fileNameOf(path);
    const bool debugText = mode == kSourceLabelDebug || mode == kSourceLabelWorldDebug;
    // With a label sink set, the width is estimated at 8 pixels a character so that no font is
    // measured: "main.cpp" counts as 64.
    const int width = debugText ? int(std::strlen(text)) * kDebugCharWidth
                                : (g_labels ? int(std::strlen(text)) * kDebugCharWidth
                                            : textWidthNoTranslate(text, &defaultFont, 1, 1));
    if (mode == kSourceLabelWorld2D || mode == kSourceLabelWorldDebug) {
        const Vec3 world = {x, y, z};
        Vec3 view;
        mulVecMat4(cam_info.viewMat, world, view);
        if (view[2] > 0) return 0;  // behind the camera
        Vec2 screen;
        gfxWorldToScreen(screen, view);
        int sw = 0, sh = 0;
        gfxScreenSize(&sw, &sh);
        // The projected y is turned over against the window height before the bounds test. A label
        // whose anchor is outside the window is dropped, not moved to the edge.
        const float sy = float(sh) - screen[1];
        if (screen[0] < 0 || screen[0] > float(sw) || sy < 0 || sy > float(sh)) return 0;
        // Centres the text on the point: a width of 64 at x 400 starts at 368. The world z has
        // done its work in the projection, so a fixed depth replaces it.
        x = screen[0] - float(width / 2);
        y = sy;
        z = 100;
    }
    drawLabel(text, x, y, z, yOffset, debugText, width);
    return 0;
}

void debugPointsReceive(Packet* packet) {
    // The leading bit decides whether this packet replaces the points already held or adds to
    // them.
    if (pktGetBits(packet, 1)) debugPointsClear();
    const uint32_t count = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 pos;
        for (float& c : pos) c = pktGetF32(packet);
        const uint32_t colour = pktGetBits(packet, 32);
        // Tested after a point is read and before it is added, so a short packet adds no half-read
        // point and a false count ends at the first error. Points added before that stay.
        if (bsGetErrorFlags(&packet->stream) != kBsErrorNone) return;
        debugPointsAdd(colour, pos);
    }
}

int debugPointsAdd(uint32_t rgba, const Vec3 pos) {
    auto* p = static_cast<DebugPoint*>(std::calloc(1, sizeof(DebugPoint)));
    p->id = ++g_nextId;
    copyVec3(p->pos, pos);
    // The colour arrives with red in the top byte and alpha in the lowest: 0xff800040 gives red
    // 255, green 128, blue 0 and alpha 64.
    p->red = float((rgba >> 24) & 0xff);
    p->green = float((rgba >> 16) & 0xff);
    p->blue = float((rgba >> 8) & 0xff);
    p->alpha = int(rgba & 0xff);
    const float rgb[3] = {p->red / 255, p->green / 255, p->blue / 255};
    rgbToHsv(rgb, p->hsv);
    // Dark colours pulse brighter and bright ones darker. The swing is at most 60/255, so a value
    // below 190/255 stays under 250/255 and one above it stays at or over 130/255.
    p->pulseStep = p->hsv[2] < kDarkValue ? 2 : -2;
    eaPush(reinterpret_cast<void***>(&g_points), p);
    return p->id;
}

int debugPointAlpha(const DebugPoint* point, const Vec3 camera) {
    // Far points (and positions that are not numbers) keep their own alpha.
    const float squared = distance3Squared(camera, point->pos);
    if (!(squared <= float(kDebugPointFadeDistance2))) return point->alpha;
    // Converting to int is sound only after the test above has turned away huge values and NaN.
    // Nearby points fade: a squared distance of 12500 works out at 127, and 50 is the floor.
    const int d2 = int(squared);
    return std::max(50, int(float(d2) * 255 * 0.00004f));
}

uint32_t debugPointColour(const DebugPoint* point, int frame, int alpha) {
    const int b = frame % kPulsePeriod;
    // A triangle wave over 60 frames: 30 at frame 0, 0 at frame 30, 29 at frame 59, then 30 again,
    // so it repeats without a jump.
    const int pulse = b < 31 ? 30 - b : b - 30;
    const float hsv[3] = {point->hsv[0], point->hsv[1], point->hsv[2] + float(pulse * point->pulseStep) / 255};
    float rgb[3];
    hsvToRgb(hsv, rgb);
    const uint32_t r = clampByte(rgb[0] * 255), g = clampByte(rgb[1] * 255), bl = clampByte(rgb[2] * 255);
    // The result has alpha in the top byte, unlike the order debugPointsAdd takes. Passing one
    // where the other is expected would mix up the channels.
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | r << 16 | g << 8 | bl;
}

void debugPointsDraw() {
    Vec3 camera;
    cameraPosition(camera);
    // The angle of one segment. Each segment's wall is a quad between two neighbouring angles,
    // split into two triangles along the diagonal from lowPrev to upCur; the tube has no end caps.
    const float step = float(M_PI) * 2 / kDebugPointTubeSegments;
    for (int n = 0; n < eaSize(reinterpret_cast<void***>(&g_points)); ++n) {
        const DebugPoint* p = g_points[n];
        const uint32_t c = debugPointColour(p, g_frame, debugPointAlpha(p, camera));
        for (int i = 0; i < kDebugPointTubeSegments; ++i) {
            const float a0 = float(i) * step, a1 = float(i + 1) * step;
            const float x0 = p->pos[0] + kDebugPointTubeRadius * std::sin(a0);
            const float z0 = p->pos[2] + kDebugPointTubeRadius * std::cos(a0);
            const float x1 = p->pos[0] + kDebugPointTubeRadius * std::sin(a1);
            const float z1 = p->pos[2] + kDebugPointTubeRadius * std::cos(a1);
            const float lowPrev[3] = {x0, p->pos[1], z0}, lowCur[3] = {x1, p->pos[1], z1};
            const float upPrev[3] = {x0, p->pos[1] + kDebugPointTubeHeight, z0};
            const float upCur[3] = {x1, p->pos[1] + kDebugPointTubeHeight, z1};
            triangle(lowPrev, lowCur, upCur, kDebugPointClearWhite, c, c);
            triangle(upPrev, lowPrev, upCur, kDebugPointClearWhite, c, kDebugPointClearWhite);
        }
    }
    // Advances once per draw, whatever the number of points, so all points pulse in step and the
    // speed follows the frame rate.
    ++g_frame;
}

void debugPointsClear() {
    // The points must be freed before the array that holds their addresses is destroyed. Pointers
    // handed out by debugPointAt are dead after this.
    for (int i = 0; i < eaSize(reinterpret_cast<void***>(&g_points)); ++i) std::free(g_points[i]);
    eaDestroy(reinterpret_cast<void***>(&g_points));
}

int debugPointsCount() { return eaSize(reinterpret_cast<void***>(&g_points)); }

const DebugPoint* debugPointAt(int index) {
    // An index outside the array gives null, so callers can probe without asking for the count
    // first.
    return index >= 0 && index < debugPointsCount() ? g_points[index] : nullptr;
}

void debugMarkTrackerAt(const Vec3 start, const Vec3 end, uint32_t rgb) {
    CollInfo ci{};
    // Casts the segment from start to end against the world; when nothing is hit, nothing is
    // marked.
    if (collGrid(nullptr, start, end, &ci, 0, kMarkCollFlags)) debugMarkHitTracker(ci.tracker, rgb);
}

void debugMarkHitTracker(DefTracker* hit, uint32_t rgb) {
    if (!hit) return;
    DefTracker* group = hit->parent;
    // Only a hit whose parent group carries the beacon content flag goes on. The checks run from
    // the pointer to its def to the flags, so a missing parent or def ends here.
    if (!group || !group->def || !(group->def->contentFlags & kGroupContentBeacon)) return;
    VTR_CALL_HOOK(worldSvcEditor(), layerList, hit, trackerGetRootId(hit), 0, 0);
    // The highlight goes on the parent group, while the layer list call takes the hit itself. The
    // mask drops the top byte, leaving a plain 24-bit colour.
    editSetHighlight(group, rgb & 0xFFFFFF);
}

void debugPointsSetTriangleSink(DebugTriangleSink sink) { g_triangles = sink; }
void sourceLabelSetSink(SourceLabelSink sink) { g_labels = sink; }
void debugPointsSetCamera(void (*camera)(Vec3 out)) { g_camera = camera; }

void debugPointsResetForTests() {
    // Frees the points first, then puts the counters, both sinks and the camera back to their
    // starting values, so no test sees another's state.
    debugPointsClear();
    g_nextId = 0;
    g_frame = 0;
    g_triangles = nullptr;
    g_labels = nullptr;
    g_camera = nullptr;
}

// The editor's guide shapes as debug lines: ruler, rotation circle, lasso, spheres and grids.
#include "devtools/editgizmo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "devtools/editstate.h"
#include "graphics/camera.h"
#include "graphics/gfxview.h"
#include "renderer/debugprim.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

// Builds the editor's guide shapes from single lines, which editLine passes to an installed sink
// or else to the renderer's debug lines. The ruler, rotation circle and lasso draw as soon as they
// are called. The grid and sound spheres are stored first and drawn by editDraw3D: a grid request
// is used up by one drawing, while the spheres stay until they are replaced. The circle's size is
// cached per selection, and optional hooks supply the screen ray and the radius of a pending
// placement.
EditLineFn g_sink = nullptr;
EditPlacementRadiusFn g_placementRadius = nullptr;
Vec3 g_rulerLast = {0, 0, 0};

// The size is measured once per selection, known by its count and first tracker. This keeps the
// circle steady while the selection turns, which would change its world box. A count of -1 matches
// no selection and so forces a new measurement.
struct CircleCache {
    int count = -1;
    const DefTracker* first = nullptr;
    float size = -1;
} g_circle;

struct GridRequest {
    bool pending = false;
    Mat4 frame;
    bool axis[2] = {true, true};
    bool highlight = false;
} g_grid;

std::vector<EditSoundSphere> g_sounds;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kPiD = 3.14159265358979323846;

// A negative value means no placement is pending; 0 is a real radius.
float placementRadius() { return g_placementRadius ? g_placementRadius() : -1; }

// The point moved toward the camera.
void towardCamera(const Vec3 point, float by, Vec3 out) {
    // d points from the camera to the point, hence the minus sign: the shape is drawn a little in
    // front of what lies at the point.
    Vec3 cam, d;
    editCameraPosition(cam);
    subVec3(point, cam, d);
    normalVec3(d);
    scaleAddVec3(point, -by, d, out);
}

// Allows for rounding in summed angles: the quotient may be about 0.00003 away from a whole
// number, which is under 0.003 degrees for 90.
bool wholeMultiple(double degrees, double of) {
    const double q = degrees / of;
    const double r = q - std::round(q);
    return r * r < 0.000000001;
}

}  // namespace

// Null sends the lines back to the renderer.
void editSetLineSink(EditLineFn fn) { g_sink = fn; }

void editLine(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1, float width) {
    if (g_sink) {
        g_sink(a, b, c0, c1, width);
        return;
    }
    // The render thread's primitives take alpha, red, green, blue from the top byte down.
    auto argb = [](uint32_t c) {
        // Colours here carry red in the lowest byte, so red and blue change places: 0xFF000080
        // becomes 0xFF800000. The sink above gets them unswapped.
        return (c & 0xFF000000u) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    };
    drawLine3DWidth(a, b, argb(c0), argb(c1), width);
}

void editCameraPosition(Vec3 out) { copyVec3(out, cam_info.mat[3]); }

namespace {
EditScreenRayFn g_ray = nullptr;
}

void editSetScreenRay(EditScreenRayFn fn) { g_ray = fn; }

// start and end are both filled by whichever function runs; length sets how far the ray reaches.
void editScreenRay(float x, float y, float length, Vec3 start, Vec3 end) {
    if (g_ray)
        g_ray(x, y, length, start, end);
    else
        gfxScreenToWorldRay(x, y, length, start, end);
}

void editSetPlacementRadius(EditPlacementRadiusFn fn) { g_placementRadius = fn; }

// Without an orientation the ruler follows the world axes. It is drawn from a point shifted toward
// the camera, but the unshifted point is what editRulerLastPoint reports.
void editDrawRuler(const Vec3 point, const Mat3* orientation) {
    Vec3 origin;
    towardCamera(point, kEditTowardCamera, origin);
    Mat3 axes;
    if (orientation)
        copyMat3(axes, *orientation);
    else
        identityMat3(axes);
    for (int a = 0; a < 3; ++a) {
        const float* dir = axes[a];
        const float* across1 = axes[(a + 1) % 3];
        const float* across2 = axes[(a + 2) % 3];
        // Each axis owns one channel: x blue, y green, z red.
        const int channel = 2 - a;
        // For the x axis, colour(255, 128) fills red and green with 128 and blue with 255, a pale
        // blue.
        auto colour = [channel](uint32_t axisValue, uint32_t others) {
            uint32_t c[3] = {others, others, others};
            c[channel] = axisValue;
            return editRgba(c[0], c[1], c[2]);
        };
        auto at = [&](float t, Vec3 out) { scaleAddVec3(origin, t, dir, out); };
        Vec3 p, q;
        // The positive half is pale and the negative half pure, so the direction of an axis can be
        // told from its colour.
        at(kEditRulerHalf, p);
        editLine(origin, p, colour(255, 128), colour(255, 128));
        at(-kEditRulerHalf, p);
        editLine(origin, p, colour(255, 0), colour(255, 0));
        // Arrow heads across the axis at -20 and +17.
        const float heads[2] = {-kEditRulerHalf, 17};
        const float lengths[2] = {1, 0.6f};
        for (float h : heads)
            for (int k = 0; k < 2; ++k) {
                const float* across = k == 0 ? across1 : across2;
                at(h, p);
                scaleAddVec3(p, lengths[k], across, q);
                editLine(p, q, colour(255, 192), colour(255, 192));
            }
        // The tick at the far positive end is left out, and the one at 0 is skipped because the
        // axes cross there. Every fifth tick is white and twice as long, and the half-unit ticks
        // are the shortest. The remainder test also holds for negative i, as -15 % 5 is 0.
        for (int i = -int(kEditRulerHalf); i < int(kEditRulerHalf); ++i) {
            if (i != 0) {
                const bool five = i % 5 == 0;
                const uint32_t c = colour(255, five ? 255 : 64);
                at(float(i), p);
                scaleAddVec3(p, five ? 0.4f : 0.2f, across1, q);
                editLine(p, q, c, c);
            }
            at(float(i) + 0.5f, p);
            scaleAddVec3(p, 0.1f, across1, q);
            editLine(p, q, colour(192, 64), colour(192, 64));
        }
    }
    copyVec3(g_rulerLast, point);
}

void editRulerLastPoint(Vec3 out) { copyVec3(out, g_rulerLast); }

bool editSelectionBox(Vec3 lo, Vec3 hi) {
    // The box starts inside out. If no entry has a tracker with a def, lo stays above hi and the
    // result is false, with lo and hi not usable as a box.
    setVec3(lo, 8e16f, 8e16f, 8e16f);
    setVec3(hi, -8e16f, -8e16f, -8e16f);
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        const DefTracker* t = sel.entries[i].tracker;
        if (!t || !t->def) continue;
        Vec3 corners[2];
        mulVecMat4(t->mat, t->def->min, corners[0]);
        mulVecMat4(t->mat, t->def->max, corners[1]);
        for (const Vec3& c : corners)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
    }
    return lo[0] <= hi[0];
}

// Gives -1 for no selection and 0 for one without a box. A pending placement radius takes
// precedence for a single item; otherwise the size is the box diagonal, so a 3 by 4 by 0 box gives
// 5.
float editSelectionSize() {
    const EditSel& sel = editSel();
    if (sel.count == 0) return -1;
    const float pending = placementRadius();
    if (sel.count == 1 && pending >= 0) return pending;
    Vec3 lo, hi;
    if (!editSelectionBox(lo, hi)) return 0;
    return distance3(lo, hi);
}

int editCircleSegments(float size) {
    const float n = size * 0.05f;
    // One segment per 20 units of size, so 1000 asks for 50 before the limits apply. The negated
    // test also sends a NaN to the minimum.
    if (!(n > kEditCircleMinSegments)) return kEditCircleMinSegments;
    if (n > kEditCircleMaxSegments) return kEditCircleMaxSegments;
    return int(n);
}

uint32_t editSpokeColour(double degrees) {
    // 90 must be tested before 45, since its multiples are multiples of 45 as well: 180 is white,
    // 135 gets the 45 colour.
    if (wholeMultiple(degrees, 90)) return kWhite;
    if (wholeMultiple(degrees, 45)) return kEditSpoke45Colour;
    return kEditCircleColour;
}

// Call this when the selection has changed size but not its members, as the cache cannot notice
// that itself.
void editRotationCircleForget() { g_circle = CircleCache{}; }

void editDrawRotationCircle(const Vec3 centre, const Mat3 orientation, int axis) {
    const EditSel& sel = editSel();
    float size;
    if (sel.count == 0) {
        size = placementRadius();
        // Emptied so that the next selection is measured afresh, even if it is the same one as
        // before.
        g_circle = CircleCache{};
    } else {
        const DefTracker* first = sel.entries[0].tracker;
        if (g_circle.count != sel.count || g_circle.first != first) {
            g_circle.count = sel.count;
            g_circle.first = first;
            g_circle.size = editSelectionSize();
        }
        size = g_circle.size;
    }
    // Covers -1 for nothing to show, 0 for an empty box, and NaN.
    if (!(size > 0)) return;
    axis = std::clamp(axis, 0, 2);
    // The circle lies in the plane of the two other axes, so it is turned about the given one.
    const float* u = orientation[(axis + 1) % 3];
    const float* v = orientation[(axis + 2) % 3];
    Vec3 c;
    towardCamera(centre, kEditTowardCamera, c);
    const float r = size * 0.5f;
    const int n = editCircleSegments(size);
    auto point = [&](double angle, float radius, Vec3 out) {
        Vec3 d;
        const float cs = float(std::cos(angle)), sn = float(std::sin(angle));
        for (int k = 0; k < 3; ++k) d[k] = cs * u[k] + sn * v[k];
        scaleAddVec3(c, radius, d, out);
    };
    Vec3 prev, cur;
    point(0, r, prev);
    for (int i = 1; i <= n; ++i) {
        point(2 * kPiD * i / n, r, cur);
        editLine(prev, cur, kEditCircleColour, kEditCircleColour);
        copyVec3(prev, cur);
    }
    Vec3 a, b;
    point(0, r, a);
    point(kPiD, r, b);
    editLine(a, b, kEditDiameterColour, kEditDiameterColour);
    // Without snapping there are no steps to show, so the circle and its diameter are all that is
    // drawn.
    if (editState().nosnap) return;
    const double step = editRotStep();
    // Each spoke is a full diameter, so half a turn covers the circle; a step of 45 draws 0, 45,
    // 90, 135 and 180. The small margin keeps the last one despite rounding in the sum. The step
    // must be positive for the loop to end.
    for (double deg = 0; deg <= 180 + 1e-9; deg += step) {
        const uint32_t colour = editSpokeColour(deg);
        point(deg * kPiD / 180, r, a);
        point(deg * kPiD / 180 + kPiD, r, b);
        editLine(a, b, colour, colour);
    }
}

void editDrawLassoRect(int x1, int y1, int x2, int y2) {
    // The corners go round the rectangle in order, so joining each to the next gives four sides
    // and no diagonal.
    const int xs[4] = {x1, x2, x2, x1};
    const int ys[4] = {y1, y1, y2, y2};
    Vec3 corners[4];
    for (int i = 0; i < 4; ++i) {
        Vec3 start;
        editScreenRay(float(xs[i]), float(ys[i]), kEditLassoDepth, start, corners[i]);
    }
    // Only the far ends of the rays are joined, which puts the rectangle at the lasso depth in the
    // world.
    for (int i = 0; i < 4; ++i) editLine(corners[i], corners[(i + 1) % 4], kEditLassoColour, kEditLassoColour);
}

void editDrawSphere(uint32_t rgb, const Mat4 mat, float radius, int rings) {
    if (rings < 1) return;
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // An alpha of 0 means opaque, so callers can pass a plain 0xRRGGBB value.
    const uint32_t alpha = (rgb >> 24) ? (rgb >> 24) : 255;
    const uint32_t colour = editRgba(r, g, b, alpha);
    const int n = rings;
    using Point = std::array<float, 3>;
    std::vector<Point> previous(static_cast<size_t>(n)), ring(static_cast<size_t>(n));
    bool havePrevious = false;
    // Rings are stacked along the local y axis. With 11 rings e runs from -5 to 5 and h from
    // -10/11 to 10/11; an even count reaches the poles at -1 and 1.
    for (int e = -n / 2; e <= n / 2; ++e) {
        const float h = float(e) * 2 / float(n);
        const float ringRadius = std::sqrt(std::max(0.f, 1 - h * h)) * radius;
        for (int i = 0; i < n; ++i) {
            const double angle = 2 * kPiD * i / n;
            const Vec3 local = {float(std::cos(angle)) * ringRadius, h * radius, float(std::sin(angle)) * ringRadius};
            mulVecMat4(mat, local, ring[size_t(i)].data());
        }
        for (int i = 0; i < n; ++i) {
            editLine(ring[size_t(i)].data(), ring[size_t((i + 1) % n)].data(), colour, colour);
            if (havePrevious) editLine(previous[size_t(i)].data(), ring[size_t(i)].data(), colour, colour);
        }
        // Swapping avoids a copy; ring then holds old points, which the next pass overwrites in
        // full.
        previous.swap(ring);
        havePrevious = true;
    }
}

void editDrawBoundsSphere(const Vec3 centre, float radius) {
    constexpr int kRings = 21, kSegments = 20;
    Vec3 previous[kSegments], ring[kSegments];
    // 21 levels from pole to pole in steps of a tenth of the radius, on world axes since only a
    // centre is given.
    for (int e = -10; e <= 10; ++e) {
        const float h = float(e) * 0.1f;
        const float rr = std::sqrt(std::max(0.f, 1 - h * h)) * radius;
        for (int i = 0; i < kSegments; ++i) {
            const double angle = 2 * kPiD * i / kSegments;
            setVec3(ring[i], centre[0] + float(std::cos(angle)) * rr, centre[1] + h * radius,
                    centre[2] + float(std::sin(angle)) * rr);
        }
        for (int i = 0; i < kSegments; ++i) {
            editLine(ring[i], ring[(i + 1) % kSegments], kEditBoundsColour, kEditBoundsColour);
            // Skipped on the first level, where previous has not been filled yet.
            if (e > -10) editLine(previous[i], ring[i], kEditBoundsColour, kEditBoundsColour);
        }
        std::memcpy(previous, ring, sizeof ring);
    }
    (void)kRings;
}

void editSoundSpheresSet(const EditSoundSphere* list, int count) {
    // A negative count gives an empty list. The spheres are copied, but the trackers they point to
    // are read at each drawing and must stay valid until the list is replaced.
    g_sounds.assign(list, list + std::max(count, 0));
}

void editDrawSoundSpheres() {
    for (const EditSoundSphere& s : g_sounds) {
        Mat4 m;
        identityMat4(m);
        copyVec3(m[3], s.pos);
        const bool excluded = s.tracker && s.tracker->def && (s.tracker->def->stateFlags & kGroupStateSoundExclude);
        // Red marks a group with the sound exclude flag, yellow the others.
        editDrawSphere(excluded ? 0xFF0000u : 0xFFFF00u, m, s.radius, 11);
    }
}

void editGridSet(const Mat4 frame, bool axis0, bool axis1, bool highlight) {
    g_grid.pending = true;
    // Copies the four rows of three floats, so the caller's matrix need not last until the
    // drawing. A second request before the drawing replaces the first.
    std::copy(&frame[0][0], &frame[0][0] + 12, &g_grid.frame[0][0]);
    g_grid.axis[0] = axis0;
    g_grid.axis[1] = axis1;
    g_grid.highlight = highlight;
}

bool editGridPending() { return g_grid.pending; }

// The lower bound keeps a tiny grid step from packing the lines together.
float editGridCell() { return std::max(0.5f, editGridStep()); }

void editGridDraw() {
    if (!g_grid.pending) return;
    // Used up here, so a grid that should stay visible must be requested again for each drawing.
    g_grid.pending = false;
    const float cell = editGridCell();
    const float span = cell * float(kEditGridLines / 2);
    // Family f runs along row (f ? 2 : 0) and is spaced along the other.
    for (int f = 0; f < 2; ++f) {
        if (!g_grid.axis[f]) continue;
        const float* along = g_grid.frame[f ? 2 : 0];
        const float* across = g_grid.frame[f ? 0 : 2];
        for (int i = 0; i < kEditGridLines; ++i) {
            uint32_t colour;
            if (i == kEditGridLines / 2)
                colour = kWhite;
            else if (i % 16 == 0)
                colour = kEditGrid16Colour;
            else if (i % 4 == 0)
                colour = kEditGrid4Colour;
            else
                colour = g_grid.highlight ? kEditGridHighlightColour : kEditGridPlainColour;
            Vec3 mid, a, b;
            // Lines are placed by their distance from the middle one: with a cell of 4, the third
            // line after it lies 12 units across.
            scaleAddVec3(g_grid.frame[3], cell * float(i - kEditGridLines / 2), across, mid);
            scaleAddVec3(mid, -span, along, a);
            scaleAddVec3(mid, span, along, b);
            editLine(a, b, colour, colour);
        }
    }
}

void editDrawGroundGrid() {
    for (int i = 0; i < kEditGridLines; ++i) {
        // Both directions share this offset, so one pass of the loop draws a line along x and one
        // along z.
        const float at = float(-kEditGroundHalf + kEditGroundSpacing * i);
        const Vec3 a = {-float(kEditGroundHalf), 0, at}, b = {float(kEditGroundHalf), 0, at};
        editLine(a, b, kEditGridPlainColour, kEditGridPlainColour);
        const Vec3 c = {at, 0, -float(kEditGroundHalf)}, d = {at, 0, float(kEditGroundHalf)};
        editLine(c, d, kEditGridPlainColour, kEditGridPlainColour);
    }
}

void editDraw3D() {
    editGridDraw();
    const EditState& s = editState();
    // Only the value 2 draws bounds for the selection here.
    if (s.showGroupBounds == 2) {
        const EditSel& sel = editSel();
        for (int i = 0; i < sel.count; ++i)
            if (const DefTracker* t = sel.entries[i].tracker) editDrawBoundsSphere(t->mid, t->radius);
    }
    editDrawSoundSpheres();
}

void editGizmoResetForTests() {
    g_sink = nullptr;
    g_ray = nullptr;
    g_placementRadius = nullptr;
    zeroVec3(g_rulerLast);
    g_circle = CircleCache{};
    g_grid = GridRequest{};
    g_sounds.clear();
}

/*
 * Packs boxes, lines, triangles and quads into DebugPrimitive payloads and passes each one to
 * drawDebugPrimitive, which either queues a render command at once or appends to one process-wide
 * batch. The 3-D helpers switch batching on for the length of their draw call, so their payloads
 * wait for debugPrimFlush; the 2-D helpers follow whatever the flag says at that moment. The batch
 * has no lock, so it relies on being used by one thread at a time.
 */
#include "renderer/debugprim.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <vector>

namespace {

// The two vectors run in parallel: payloads[i] goes out as command ids[i], so they must grow and
// empty together.
struct Batch {
    std::vector<DebugPrimitive> payloads;
    std::vector<int> ids;
    bool batching = false;
};

Batch& batch() {
    static Batch b;
    return b;
}

// Writes three consecutive floats; callers pass &p.x1 and the like, which relies on x, y and z of
// a point being adjacent in the payload.
void setPoint(float* out, const float p[3]) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

// 3-D primitives always join the batch, whatever the caller's flag.
class ForceBatching {
public:
    ForceBatching() : previous_(debugPrimSetBatching(true)) {}
    // Puts back the saved value instead of switching off, so a caller that had batching on keeps
    // it on.
    ~ForceBatching() { debugPrimSetBatching(previous_); }

private:
    bool previous_;
};

}  // namespace

void drawDebugPrimitive(int id, const DebugPrimitive& payload) {
    Batch& b = batch();
    if (b.batching) {
        b.payloads.push_back(payload);
        b.ids.push_back(id);
        return;
    }
    rdrQueue(id, &payload, sizeof payload);
}

bool debugPrimSetBatching(bool on) {
    const bool previous = batch().batching;
    batch().batching = on;
    return previous;
}

void debugPrimFlush() {
    Batch& b = batch();
    // Queues directly: going through drawDebugPrimitive with batching on would append to the
    // vectors being walked.
    for (std::size_t i = 0; i < b.payloads.size(); ++i) rdrQueue(b.ids[i], &b.payloads[i], sizeof b.payloads[i]);
    debugPrimDiscard();
}

// Drops the primitives but leaves the batching flag as it was.
void debugPrimDiscard() {
    batch().payloads.clear();
    batch().ids.clear();
}

int debugPrimBatched() {
    return int(batch().payloads.size());
}

bool debugPrimBatchedAt(int index, int* id, DebugPrimitive* out) {
    const Batch& b = batch();
    if (index < 0 || std::size_t(index) >= b.payloads.size()) return false;
    if (id) *id = b.ids[std::size_t(index)];
    if (out) *out = b.payloads[std::size_t(index)];
    return true;
}

void drawFilledBox(float x0, float y0, float x1, float y1, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    DebugPrimitive p{};
    // Corners may come in any order: (10, 40) and (2, 5) give x1 = 2, y1 = 5, x2 = 10, y2 = 40.
    // The colours keep their slots and do not follow a swap.
    p.x1 = std::min(x0, x1);
    p.y1 = std::min(y0, y1);
    p.x2 = std::max(x0, x1);
    p.y2 = std::max(y0, y1);
    p.z1 = p.z2 = -1.0f;
    p.color1 = c0;
    p.color2 = c1;
    p.color3 = c2;
    p.color4 = c3;
    drawDebugPrimitive(RDRCMD_DRAW_QUAD_2D, p);
}

void drawFilledBoxColor(float x0, float y0, float x1, float y1, uint32_t colour) {
    drawFilledBox(x0, y0, x1, y1, colour, colour, colour, colour);
}

void drawLine2D(float x0, float y0, float x1, float y1, uint32_t startColour, uint32_t endColour) {
    DebugPrimitive p{};
    p.x1 = x0;
    p.y1 = y0;
    p.x2 = x1;
    p.y2 = y1;
    p.z1 = p.z2 = -1.0f;
    p.color1 = startColour;
    p.color2 = endColour;
    p.width = 1.0f;
    drawDebugPrimitive(RDRCMD_DRAW_LINE_2D, p);
}

void drawLine2DColor(float x0, float y0, float x1, float y1, uint32_t colour) {
    drawLine2D(x0, y0, x1, y1, colour, colour);
}

void drawLine3DWidth(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour, float width) {
    DebugPrimitive p{};
    setPoint(&p.x1, start);
    setPoint(&p.x2, end);
    p.color1 = startColour;
    p.color2 = endColour;
    p.width = width;
    // Must be a named local, so that it lives until after the draw call below.
    ForceBatching forced;
    drawDebugPrimitive(RDRCMD_DRAW_LINE_3D, p);
}

void drawLine3D(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour) {
    drawLine3DWidth(start, end, startColour, endColour, 1.0f);
}

void drawLine3DColor(const float start[3], const float end[3], uint32_t colour) {
    drawLine3DWidth(start, end, colour, colour, 1.0f);
}

void drawLine3DColorWidth(const float start[3], const float end[3], uint32_t colour, float width) {
    drawLine3DWidth(start, end, colour, colour, width);
}

void drawTriangle3D(const float p0[3], const float p1[3], const float p2[3], uint32_t c0, uint32_t c1, uint32_t c2) {
    DebugPrimitive p{};
    setPoint(&p.x1, p0);
    setPoint(&p.x2, p1);
    setPoint(&p.x3, p2);
    p.color1 = c0;
    p.color2 = c1;
    p.color3 = c2;
    ForceBatching forced;
    drawDebugPrimitive(RDRCMD_DRAW_TRIANGLE_3D, p);
}

void drawTriangle3DColor(const float p0[3], const float p1[3], const float p2[3], uint32_t colour) {
    drawTriangle3D(p0, p1, p2, colour, colour, colour);
}

void drawQuad3D(const float a[3], const float b[3], const float c[3], const float d[3], uint32_t colour, float width) {
    if (width == 0.0f) {
        // The two triangles share the diagonal from a to c.
        drawTriangle3DColor(a, b, c, colour);
        drawTriangle3DColor(c, d, a, colour);
        return;
    }
    drawLine3DColorWidth(a, b, colour, width);
    drawLine3DColorWidth(b, c, colour, width);
    drawLine3DColorWidth(c, d, colour, width);
    drawLine3DColorWidth(d, a, colour, width);
}

void drawBox3D(const float m[12], const float min[3], const float max[3], uint32_t colour) {
    float corner[8][3];
    for (int i = 0; i < 8; ++i) {
        // Columns of the sum use m[0..8] as the three axes and m[9..11] as the translation: with
        // identity axes and translation (5, 0, 0), a local x of 1 lands at 6.
        const float local[3] = {(i & 1) ? max[0] : min[0], (i & 2) ? max[1] : min[1], (i & 4) ? max[2] : min[2]};
        for (int k = 0; k < 3; ++k)
            corner[i][k] = local[0] * m[k] + local[1] * m[3 + k] + local[2] * m[6 + k] + m[9 + k];
    }
    // Corner i has bit 0 for x, bit 1 for y, bit 2 for z at the maximum.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Neighbouring entries of a face differ in one bit (0, 1, 3, 2), so the outline follows edges
    // and never a diagonal. Each edge belongs to two faces and is drawn twice, 24 lines per box.
    for (const auto& f : kFaces) drawQuad3D(corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], colour, 2.0f);
}

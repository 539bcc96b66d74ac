/*
 * Decides which objects are hidden behind others by drawing the best occluders on the CPU.
 * zoInitFrame turns the candidates gathered since its last call into occluders, sends their
 * triangles through zoDraw, clipTriangle and zoDrawTriangle into the depth buffer, then builds the
 * min/max grids that testRect reads. Between two such calls zoTestBox answers queries and leaves a
 * score for the zoAddOccluder call that follows it. All state sits in one Module without locks. An
 * Occluder belongs to one of the two lists at a time and borrows its Model, so zoRemoveModel has
 * to run before a model is freed.
 */
#include "graphics/zocclusion.h"

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "app/window.h"
#include "core/mempool.h"
#include "graphics/debugtext.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texgen.h"
#include "renderer/texlib.h"
#include "textparser/bitarray.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Comes from the pool with no constructor run, so zoAddOccluder has to fill in each of the four
// fields.
struct Occluder {
    float score;
    Model* model;
    Mat4 matrix;   // model to world
    int id;
};

// A vertex on its way through the rasteriser.
struct ClipVertex {
    uint8_t done;
    uint8_t code;
    int16_t x, y;
    float depth;
    float clip[4];
};

// One bit per id: 2000000 / 8 = 250000 bytes for each of the three hidden arrays.
constexpr int kBitBytes = kZoMaxIds / 8;

struct Module {
    // 1.0 marks a cell with nothing drawn. The aligned SSE2 loads and stores need the 16-byte
    // alignment; a row is 256 floats, so each row starts aligned as well.
    alignas(16) float buffer[kZoSize * kZoSize];
    bool bufferMade = false;
    bool hierarchyMade = false;
    // Level 7 halves the 256-cell buffer to 128 a side, and each lower level halves again down to
    // the single cell of level 0.
    std::vector<float> levelMin[kZoLevels], levelMax[kZoLevels];
    float globalMin = 1.0f, globalMax = 1.0f;
    // Offers for the next zoInitFrame, which moves those it draws into occluders and frees the
    // rest.
    std::vector<Occluder*> candidates;   // highest score first
    std::vector<Occluder*> occluders;
    float lowestScore = 0.0f;
    int slot = 0;
    float jitter = 0.0f;
    // One bit array per jitter slot: hidden[slot] collects the ids hidden in this frame, while the
    // other two still hold those of the two frames before.
    BitArray* hidden[3] = {};
    float projection[16] = {};
    Mat4 view{}, camera{};
    float nearDist = 0.7f;
    // Left behind by the latest zoTestBox for zoAddOccluder; -1 means the box had no rectangle on
    // screen, and an offer is then refused.
    float lastScore = -1.0f;
    int bufferTests = 0, queries = 0, occluderTris = 0;
    MemoryPool* pool = nullptr;
    bool scalarSpans = false;
    BasicTexture* texture = nullptr;
    std::vector<ClipVertex> scratch;
};

Module& md() {
    static Module* m = new Module();   // lives for the process, like the buffer
    return *m;
}

Occluder* newOccluder() {
    Module& m = md();
    if (!m.pool) {
        m.pool = createMemoryPool("Occluder", __FILE__, __LINE__);
        initMemoryPool(m.pool, sizeof(Occluder), 100);
    }
    return static_cast<Occluder*>(mpAlloc(m.pool));
}

void freeOccluder(Occluder* o) {
    mpFree(md().pool, o);
}

void freeList(std::vector<Occluder*>& list) {
    for (Occluder* o : list) freeOccluder(o);
    list.clear();
}

// ---- Rasteriser ----

void spanScalar(float* row, int left, int right, float depth, float dzdx) {
    for (int x = left; x <= right; ++x) {
        const float d = depth + float(x - left) * dzdx;
        if (d < row[x]) row[x] = d;
    }
}

// Aligned loads fault on other addresses, so single cells are done first until row + x is a
// multiple of 16 bytes, then groups of four, then the rest. With left 5 and right 14, cells 5 to 7
// go singly, 8 to 11 as a group and 12 to 14 singly.
void spanSse2(float* row, int left, int right, float depth, float dzdx) {
    int x = left;
    for (; x <= right && (reinterpret_cast<uintptr_t>(row + x) & 15) != 0; ++x) {
        const float d = depth + float(x - left) * dzdx;
        if (d < row[x]) row[x] = d;
    }
    const __m128 base = _mm_set1_ps(depth), step = _mm_set1_ps(dzdx);
    const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    for (; x + 3 <= right; x += 4) {
        // Depth is worked out from the distance to left, as in the scalar loops, and not summed up
        // along the way, so a long span gathers no rounding drift.
        const __m128 k = _mm_add_ps(_mm_set1_ps(float(x - left)), lanes);
        const __m128 d = _mm_add_ps(base, _mm_mul_ps(k, step));
        _mm_store_ps(row + x, _mm_min_ps(_mm_load_ps(row + x), d));
    }
    for (; x <= right; ++x) {
        const float d = depth + float(x - left) * dzdx;
        if (d < row[x]) row[x] = d;
    }
}

void drawSpan(int y, int left, int right, float depth, float dzdx) {
    if (y < 0 || y >= kZoSize) return;
    if (left < 0) {
        // Moving the start into the buffer has to move the depth with it: from left -3 with dzdx
        // 0.01, cell 0 begins 0.03 deeper.
        depth += float(-left) * dzdx;
        left = 0;
    }
    right = std::min(right, kZoSize - 1);
    if (right < left) return;
    float* row = md().buffer + y * kZoSize;
    if (md().scalarSpans) spanScalar(row, left, right, depth, dzdx);
    else spanSse2(row, left, right, depth, dzdx);
}

// Columns per row in 16.16 fixed point: dx 3 over dy 4 gives 49152, which is 0.75. The 64-bit
// product keeps the multiplication from overflowing, and a flat edge gives 0 in place of a
// division by zero.
int edgeSlope(int dx, int dy) {
    return dy == 0 ? 0 : int((int64_t(dx) * 65536) / dy);
}

// A left edge: a whole column with an error term, and the depth at its cell.
struct LeftEdge {
    int x, error, slope;
    float depth;
    void start(const ZoVertex& from, const ZoVertex& to) {
        x = from.x;
        error = 0;
        slope = edgeSlope(to.x - from.x, to.y - from.y);
        depth = from.depth;
    }
    // Keeps x at the edge rounded up, while the right edge is rounded down by its shift. With
    // slope 16384 (0.25) the first step lifts error above 0, so x gains 1 and error drops to
    // -49152; three more steps bring error back to 0 with x unchanged, exactly one column after
    // four rows. The depth takes an extra dzdx whenever x does, so it stays the plane's depth at
    // that cell.
    void step(float dzdx, float dzdy) {
        const int whole = slope >> 16;
        error += slope & 0xFFFF;
        depth += dzdy + float(whole) * dzdx;
        x += whole;
        if (error > 0) {
            ++x;
            error -= 65536;
            depth += dzdx;
        }
    }
};

void drawClipped(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    zoDrawTriangle({a.x, a.y, a.depth}, {b.x, b.y, b.depth}, {c.x, c.y, c.depth});
}

// Sets one bit per plane the point lies beyond; bit p belongs to axis p / 2, the -w side for even
// p, which is the numbering clipToPlane uses. The cell and depth are filled in only for code 0, so
// they may be read only after checking the code.
void finishVertex(ClipVertex& v) {
    // The slightly larger w keeps rounding from flagging a point that clipToPlane has just put on
    // a plane.
    const float w = v.clip[3] * 1.00001f;
    uint8_t code = 0;
    if (v.clip[0] < -w) code |= 1;
    if (v.clip[0] > w) code |= 2;
    if (v.clip[1] < -w) code |= 4;
    if (v.clip[1] > w) code |= 8;
    if (v.clip[2] < -w) code |= 16;
    if (v.clip[2] > w) code |= 32;
    v.code = code;
    if (code == 0) {
        const auto cell = [](float ndc) {
            // Maps NDC -1 to cell 0 and 1 to cell 255; 0 gives 127.5, which rounds to 128. The
            // clamp catches points let through by the widened w.
            const int i = int(std::lround(0.5f * (ndc + 1.0f) * 255.0f));
            return int16_t(std::clamp(i, 0, kZoSize - 1));
        };
        v.x = cell(v.clip[0] / v.clip[3]);
        v.y = cell(v.clip[1] / v.clip[3]);
        v.depth = v.clip[2] / v.clip[3];
    }
}

// The point of edge s..e on plane p (axis p / 2, the -w side for even p), exactly on it.
ClipVertex clipToPlane(const ClipVertex& s, const ClipVertex& e, int p) {
    const int axis = p / 2;
    const float ds = s.clip[axis], de = e.clip[axis], ws = s.clip[3], we = e.clip[3];
    float t, denom;
    if (p % 2 == 0) {
        denom = (de - ds) + (we - ws);
        // Solves x + w = 0 along the edge. From x -3 to x 1 with w 1 at both ends, denom is 4 and
        // t is 2 / 4 = 0.5, which lands on x -1.
        t = denom == 0 ? 0.0f : -(ds + ws) / denom;
    } else {
        denom = (we - ws) - (de - ds);
        t = denom == 0 ? 0.0f : (ds - ws) / denom;
    }
    ClipVertex v{};
    for (int k = 0; k < 4; ++k) v.clip[k] = s.clip[k] + (e.clip[k] - s.clip[k]) * t;
    // The interpolated coordinate may miss the plane by a rounding error, so it is overwritten
    // with the exact value before the codes are computed.
    v.clip[axis] = p % 2 == 0 ? -v.clip[3] : v.clip[3];
    finishVertex(v);
    v.done = 1;
    return v;
}

// Each level clips one plane further on, so the recursion ends after the sixth.
void clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, int plane) {
    if ((a.code | b.code | c.code) == 0) {
        // The cell coordinates are valid here because no code bit is set. Only a negative cross
        // product is drawn, which drops the opposite winding and triangles that collapse to zero
        // area in whole cells: (0,0), (0,10), (10,0) gives -100 and is kept.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) drawClipped(a, b, c);
        return;
    }
    // All three corners lie beyond one common plane, so no part of the triangle can be inside.
    if (a.code & b.code & c.code) return;
    int p = plane;
    while (p < 6 && !(((a.code | b.code | c.code) >> p) & 1)) ++p;
    // The bits that remain belong to planes already passed, so there is nothing further to clip
    // and the triangle is dropped.
    if (p >= 6) return;
    const ClipVertex* v[3] = {&a, &b, &c};
    int outside = 0;
    // The count is 1 or 2: the shared-plane test above rules out 3, and the search for p rules out
    // 0.
    for (const ClipVertex* x : v) outside += (x->code >> p) & 1;
    if (outside == 1) {
        int o = 0;
        while (!((v[o]->code >> p) & 1)) ++o;
        const ClipVertex& out = *v[o];
        const ClipVertex& next = *v[(o + 1) % 3];
        const ClipVertex& last = *v[(o + 2) % 3];
        const ClipVertex e1 = clipToPlane(out, next, p), e2 = clipToPlane(out, last, p);
        // Cutting off one corner leaves a four-sided shape, split here into two triangles. Both
        // list their corners in the original turning direction, which the winding test depends on.
        clipTriangle(e1, next, last, p + 1);
        clipTriangle(e2, e1, last, p + 1);
    } else {
        int k = 0;
        while ((v[k]->code >> p) & 1) ++k;
        const ClipVertex& in = *v[k];
        const ClipVertex& next = *v[(k + 1) % 3];
        const ClipVertex& last = *v[(k + 2) % 3];
        const ClipVertex e1 = clipToPlane(in, next, p), e2 = clipToPlane(in, last, p);
        clipTriangle(in, e1, e2, p + 1);
    }
}

// Groups that are invisible or have alpha must not hide what is behind them. A group without a
// bind counts as solid.
bool groupSkipped(const Model* model, int group) {
    TexBind* const* binds = modelGroupBinds(model);
    const TexBind* bind = binds ? binds[group] : nullptr;
    if (!bind) return false;
    if (bind == texInvisibleBind() || (texInvisible() && bind->layers[0] == texInvisible())) return true;
    return texBindHasAlpha(bind, modelGroupBlend(model, group));
}

void zoDraw(const Mat4 modelView, Model* model) {
    Module& m = md();
    const float* P = m.projection;
    // Full matrix: projection x model-view, as 4 rows of (x, y, z, 1) coefficients.
    float full[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            full[r][c] = P[0 * 4 + r] * modelView[c][0] + P[1 * 4 + r] * modelView[c][1] + P[2 * 4 + r] * modelView[c][2];
        // The model-view matrix has an implied last row of 0, 0, 0, 1, so the projection's fourth
        // column adds to the translation alone.
        full[r][3] = P[0 * 4 + r] * modelView[3][0] + P[1 * 4 + r] * modelView[3][1] + P[2 * 4 + r] * modelView[3][2] +
                     P[3 * 4 + r];
    }
    const int vcount = model->vertexCount;
    const Vec3* verts = model->unpack.verts;
    const int32_t* tris = model->unpack.tris;
    if (!verts || !tris || vcount <= 0) return;
    // Clears the done flags of the previous model. The size stays fixed until the next model, so
    // the references prepare returns remain valid through clipTriangle.
    m.scratch.assign(size_t(vcount), ClipVertex{});
    const float c = m.jitter;
    const auto prepare = [&](int i) -> const ClipVertex& {
        ClipVertex& v = m.scratch[size_t(i)];
        if (v.done) return v;
        v.done = 1;
        for (int r = 0; r < 4; ++r)
            v.clip[r] = full[r][0] * verts[i][0] + full[r][1] * verts[i][1] + full[r][2] * verts[i][2] + full[r][3];
        // The jitter fades with clip depth: for jitter 0.5 the shift is 0.55 at z 0 and 0.5 * 0.81
        // * 1.1 = 0.4455 at z 2000. It is added before the divide by w, so 0.55 at w 100 moves the
        // point about 0.7 of a cell.
        const float f = 1.0f - 0.00005f * std::fabs(v.clip[2]);
        const float shift = c * f * f * 1.1f;
        v.clip[0] += shift;
        v.clip[1] += shift;
        finishVertex(v);
        return v;
    };
    int tri = 0;
    for (int g = 0; g < model->texCount && model->texIdx; ++g) {
        const int n = model->texIdx[g].count;
        const bool skip = groupSkipped(model, g);
        // tri runs on across groups, since the index list holds them one after another. A skipped
        // group must still advance it, or later groups would read the wrong triangles.
        for (int k = 0; k < n && tri < model->triangleCount; ++k, ++tri) {
            if (skip) continue;
            const int32_t* t = tris + size_t(tri) * 3;
            // Indices come from the model file: one past the vertices would read beyond them.
            if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= vcount || t[1] >= vcount || t[2] >= vcount) continue;
            const ClipVertex& a = prepare(t[0]);
            const ClipVertex& b = prepare(t[1]);
            const ClipVertex& cc = prepare(t[2]);
            clipTriangle(a, b, cc, 0);
        }
    }
}

// ---- Hierarchy and tests ----

void reduce(const float* finerMin, const float* finerMax, int finer, float* outMin, float* outMax) {
    const int n = finer / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // i and j are the two finer rows under one coarse row: with finer 256, cell x 3, y 2
            // reads columns 6 and 7 of rows 4 and 5.
            const int i = (2 * y) * finer + 2 * x, j = i + finer;
            outMin[y * n + x] = std::min(std::min(finerMin[i], finerMin[i + 1]), std::min(finerMin[j], finerMin[j + 1]));
            outMax[y * n + x] = std::max(std::max(finerMax[i], finerMax[i + 1]), std::max(finerMax[j], finerMax[j + 1]));
        }
}

// Returns 1 when some of the rectangle may be visible and 0 when it is hidden. Coordinates run
// from 0 to 1 and depth is the nearest point of the object. It goes from the whole screen to 8 x 8
// and then 16 x 16 cells, and a doubtful cell counts as visible.
int testRect(float x0, float y0, float x1, float y1, float depth) {
    const Module& m = md();
    if (!m.hierarchyMade) return 1;
    if (depth <= m.globalMin) return 1;
    if (depth > m.globalMax) return 0;
    const auto range = [](float lo, float hi, int cells, int* a, int* b) {
        *a = std::clamp(int(std::floor(lo * float(cells))), 0, cells - 1);
        *b = std::clamp(int(std::ceil(hi * float(cells))) - 1, 0, cells - 1);
    };
    int ax, bx, ay, by;
    // With 8 cells, 0.30 to 0.50 becomes cells 2 to 3: floor(2.4) is 2 and ceil(4.0) - 1 is 3, so
    // a right edge that just touches cell 4 does not include it.
    range(x0, x1, 8, &ax, &bx);
    range(y0, y1, 8, &ay, &by);
    bool anyMax = false;
    for (int y = ay; y <= by; ++y)
        for (int x = ax; x <= bx; ++x) {
            // Nothing in this whole cell is nearer than the object, so it shows wherever it
            // overlaps the cell.
            if (m.levelMin[3][size_t(y * 8 + x)] >= depth) return 1;
            anyMax = anyMax || m.levelMax[3][size_t(y * 8 + x)] >= depth;
        }
    if (!anyMax) return 0;
    // The coarse cells were mixed, so the finer grid decides. One cell whose farthest depth is not
    // in front of the object is enough to keep it, even if that gap lies outside the rectangle.
    range(x0, x1, 16, &ax, &bx);
    range(y0, y1, 16, &ay, &by);
    for (int y = ay; y <= by; ++y)
        for (int x = ax; x <= bx; ++x)
            if (m.levelMax[4][size_t(y * 16 + x)] >= depth) return 1;
    return 0;
}

void projectPoint(const float* p, float ndc[3]) {
    const float* P = md().projection;
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = P[r] * p[0] + P[4 + r] * p[1] + P[8 + r] * p[2] + P[12 + r];
    const float inv = clip[3] != 0 ? 1.0f / clip[3] : 0.0f;
    for (int k = 0; k < 3; ++k) ndc[k] = clip[k] * inv;
}

struct Rect {
    // Starts inside out, so the first point added sets every bound. z keeps the nearest depth,
    // which is what testRect compares.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z = 1e30f;
    void add(const float* p) {
        float n[3];
        projectPoint(p, n);
        x0 = std::min(x0, n[0]);
        x1 = std::max(x1, n[0]);
        y0 = std::min(y0, n[1]);
        y1 = std::max(y1, n[1]);
        z = std::min(z, n[2]);
    }
    bool outside() const { return x0 >= 1 || x1 <= -1 || y0 >= 1 || y1 <= -1 || z >= 1; }
    void toScreen(float widen) {
        // Clips to the screen in NDC before mapping -1..1 to 0..1, so the area used for the score
        // counts the on-screen part only.
        x0 = std::max(x0 - widen, -1.0f);
        y0 = std::max(y0 - widen, -1.0f);
        x1 = std::min(x1 + widen, 1.0f);
        y1 = std::min(y1 + widen, 1.0f);
        x0 = (x0 + 1) * 0.5f;
        y0 = (y0 + 1) * 0.5f;
        x1 = (x1 + 1) * 0.5f;
        y1 = (y1 + 1) * 0.5f;
    }
};

int projectBox(const Vec3 corners[8], Rect* r) {
    for (int i = 0; i < 8; ++i) r->add(corners[i]);
    if (r->outside()) return 0;
    // 0.00390625 is 1/256 in NDC, where a cell is 2/256 wide, so the rectangle grows by half a
    // buffer cell on each side.
    r->toScreen(0.00390625f);
    return 1;
}

// View space looks down -z, so a corner with z above -n is too near to project. Such corners are
// left out, and the points where their edges cross the near plane are added in their place.
int projectBoxNearClip(const Vec3 corners[8], Rect* r) {
    const float n = md().nearDist;
    bool flagged[8];
    int count = 0;
    for (int i = 0; i < 8; ++i) count += flagged[i] = corners[i][2] > -n;
    if (count == 8) return 0;
    for (int i = 0; i < 8; ++i) {
        if (flagged[i]) continue;
        r->add(corners[i]);
        for (int bit = 1; bit < 8; bit <<= 1) {
            const int j = i ^ bit;
            if (!flagged[j]) continue;
            // Finds z = -n between the near corner j and the far corner i. With n 0.7, j at 0.3
            // and i at -1.7, t is -1 / -2 = 0.5. The two corners lie on different sides, so the
            // divisor is not zero.
            const float t = (-n - corners[j][2]) / (corners[i][2] - corners[j][2]);
            Vec3 p;
            for (int k = 0; k < 3; ++k) p[k] = corners[j][k] + (corners[i][k] - corners[j][k]) * t;
            r->add(p);
        }
    }
    if (r->outside()) return 0;
    r->toScreen(0.0f);
    // A box cut by the near plane reports 2, which makes zoTestBox skip the buffer; its rectangle
    // still serves for the score.
    return count ? 2 : 1;
}

bool bitSetIn(const BitArray* a, int id) {
    return a && baTestBit(a, id) != 0;
}

}  // namespace

// ---- Rasteriser entry points ----

void zoUseScalarSpans(bool scalar) {
    md().scalarSpans = scalar;
}

void zoClearBuffer() {
    Module& m = md();
    const __m128 one = _mm_set1_ps(1.0f);
    for (int i = 0; i < kZoSize * kZoSize; i += 4) _mm_store_ps(m.buffer + i, one);
    m.bufferMade = true;
}

void zoDrawTriangle(const ZoVertex& a, const ZoVertex& b, const ZoVertex& c) {
    Module& m = md();
    // Counts triangles that reach the rasteriser, after clipping and culling. zoInitFrame measures
    // its triangle budget with this.
    ++m.occluderTris;
    // Sorted by row, ties in the given order.
    const ZoVertex* v[3] = {&a, &b, &c};
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    if (v[2]->y < v[1]->y) std::swap(v[1], v[2]);
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    const ZoVertex& top = *v[0];
    const ZoVertex& mid = *v[1];
    const ZoVertex& bot = *v[2];
    const int dx1 = mid.x - top.x, dy1 = mid.y - top.y, dx2 = bot.x - top.x, dy2 = bot.y - top.y;
    // Twice the signed area. It is positive when the middle vertex lies right of the long edge
    // from top to bottom, and zero for a sliver that has no depth plane.
    const int d = dx1 * dy2 - dx2 * dy1;
    if (d == 0) return;
    const float inv = 1.0f / float(d);
    const float dz1 = mid.depth - top.depth, dz2 = bot.depth - top.depth;
    // The plane's depth change per column and per row. For (0,0) at 0.5, (10,5) at 0.6 and (0,10)
    // at 0.5, d is 100, dzdx is 0.01 and dzdy is 0.
    const float dzdx = (dz1 * float(dy2) - dz2 * float(dy1)) * inv;
    const float dzdy = (float(dx1) * dz2 - float(dx2) * dz1) * inv;
    const bool midRight = inv > 0;
    LeftEdge left{};
    int right = 0, rightSlope = 0;
    if (midRight) {
        left.start(top, bot);
        right = top.x << 16;
        rightSlope = edgeSlope(mid.x - top.x, mid.y - top.y);
    } else {
        left.start(top, mid);
        right = top.x << 16;
        rightSlope = edgeSlope(bot.x - top.x, bot.y - top.y);
    }
    for (int y = top.y; y < mid.y; ++y) {
        drawSpan(y, left.x, right >> 16, left.depth, dzdx);
        left.step(dzdx, dzdy);
        right += rightSlope;
    }
    // Only the side with the middle vertex changes its edge here. The long edge runs on from the
    // first half, so its error and depth must not be restarted.
    if (midRight) {
        right = mid.x << 16;
        rightSlope = edgeSlope(bot.x - mid.x, bot.y - mid.y);
    } else {
        left.start(mid, bot);
    }
    // The last row is included, so a triangle with a flat bottom still fills it. A flat top skips
    // the first loop and is drawn entirely here.
    for (int y = mid.y; y <= bot.y; ++y) {
        drawSpan(y, left.x, right >> 16, left.depth, dzdx);
        left.step(dzdx, dzdy);
        right += rightSlope;
    }
}

void zoDrawClipTriangle(const float clipA[4], const float clipB[4], const float clipC[4]) {
    ClipVertex v[3]{};
    const float* src[3] = {clipA, clipB, clipC};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(v[i].clip, src[i], sizeof v[i].clip);
        finishVertex(v[i]);
        v[i].done = 1;
    }
    clipTriangle(v[0], v[1], v[2], 0);
}

void zoBuildHierarchy() {
    Module& m = md();
    if (!m.hierarchyMade) {
        for (int k = 0; k < kZoLevels; ++k) {
            // Level k holds 4^k cells, hence the shift by 2 * k: 16384 for level 7.
            m.levelMin[k].assign(size_t(1) << (2 * k), 1.0f);
            m.levelMax[k].assign(size_t(1) << (2 * k), 1.0f);
        }
        m.hierarchyMade = true;
    }
    // The buffer serves as both min and max of the finest step. Each later pass reads the level
    // just written, so the order has to run from 7 down to 0.
    reduce(m.buffer, m.buffer, kZoSize, m.levelMin[7].data(), m.levelMax[7].data());
    for (int k = 6; k >= 0; --k)
        reduce(m.levelMin[k + 1].data(), m.levelMax[k + 1].data(), 1 << (k + 1), m.levelMin[k].data(), m.levelMax[k].data());
    m.globalMin = m.levelMin[0][0];
    m.globalMax = m.levelMax[0][0];
}

// ---- Frame ----

void zoInitFrame(const Mat4 camera, const float projection[16], const Mat4 view, float nearDist) {
    Module& m = md();
    m.slot = (m.slot + 1) % 3;
    static const float kJitter[3] = {0.0f, 0.5f, -0.5f};
    m.jitter = kJitter[m.slot];
    if (!m.hidden[0]) {
        for (BitArray*& a : m.hidden) {
            a = baCreate(kBitBytes);
            a->top = kBitBytes - 1;   // the first clear wipes all of it
        }
    }
    zoClearBuffer();
    std::memcpy(m.projection, projection, sizeof m.projection);
    std::memcpy(m.view, view, sizeof(Mat4));
    std::memcpy(m.camera, camera, sizeof(Mat4));
    m.nearDist = nearDist;
    // This slot last held the frame three calls ago. Wiping only this one leaves the two previous
    // frames for zoTestBox to compare.
    baClearAll(m.hidden[m.slot]);
    freeList(m.occluders);
    m.occluderTris = 0;
    for (Occluder* o : m.candidates) {
        Model* model = o->model;
        // Candidates come best first, and one that doesn't fit is passed over while smaller ones
        // may still follow. With 1500 triangles rasterised so far, a model of 499 fits and one of
        // 500 does not.
        if (model && model->triangleCount + m.occluderTris < kZoMaxTriangles && model->vertexCount < kZoMaxVertices) {
            Mat4 mv;
            // The matrix was stored in world space, so a candidate offered under the last camera
            // is drawn under the present one.
            mulMat4(o->matrix, m.view, mv);
            modelUnpackVerts(model);
            zoDraw(mv, model);
            m.occluders.push_back(o);
        } else {
            freeOccluder(o);
        }
    }
    // Each pointer has been freed or handed to occluders, so the list is emptied without freeing
    // anything.
    m.candidates.clear();
    m.lowestScore = 0.0f;
    m.bufferTests = m.queries = 0;
    zoBuildHierarchy();
}

int zoTestBox(int nearClip, int id, int idCount, const Vec3 corners[8]) {
    Module& m = md();
    ++m.queries;
    m.lastScore = -1.0f;
    Rect rect;
    int r = nearClip ? projectBoxNearClip(corners, &rect) : projectBox(corners, &rect);
    if (r != 0) {
        // Screen area times nearness: a rectangle 0.5 by 0.4 at depth 0.9 scores 0.5 * 0.4 * 0.1 =
        // 0.02. Boxes crossing the near plane are scored too.
        m.lastScore = (rect.x1 - rect.x0) * (rect.y1 - rect.y0) * (1.0f - rect.z);
        if (r == 1) {
            ++m.bufferTests;
            // The tiny step towards the viewer keeps rounding from hiding an object behind its own
            // surface in the buffer.
            r = testRect(rect.x0, rect.y0, rect.x1, rect.y1, rect.z - 0.00001f);
        }
    }
    // Without an id there is no history to consult, so the result of this one frame is final.
    if (id < 0 || r != 0) return r;
    if (!m.hidden[0]) return 0;
    BitArray* current = m.hidden[m.slot];
    if (idCount) baSetRange(current, id, idCount + 1);
    else baSetBit(current, id);
    // The current slot was marked above, so the two others decide. An id first hidden in frame 10
    // still returns 1 in frames 10 and 11 and gets 0 in frame 12; a frame in which it is visible
    // leaves its bit clear and the wait starts over.
    const bool all = bitSetIn(m.hidden[(m.slot + 1) % 3], id) && bitSetIn(m.hidden[(m.slot + 2) % 3], id);
    return all ? 0 : 1;
}

int zoTestBoxMatrix(const Mat4 modelView, const Vec3 min, const Vec3 max, int id, int idCount) {
    Vec3 corners[8];
    frustumBoxCorners(modelView, min, max, corners);
    return zoTestBox(1, id, idCount, corners);
}

// Bounds the sphere by its nearest and farthest points and a square through its centre. It keeps
// no history and leaves lastScore alone, so it may run between a box test and the offer that
// belongs to it.
int zoIsVisible(const Vec3 c, float radius) {
    Module& m = md();
    Rect rect;
    const Vec3 pts[6] = {{c[0], c[1], c[2] + radius},          {c[0], c[1], c[2] - radius},
                         {c[0] - radius, c[1] - radius, c[2]}, {c[0] + radius, c[1] - radius, c[2]},
                         {c[0] + radius, c[1] + radius, c[2]}, {c[0] - radius, c[1] + radius, c[2]}};
    for (const Vec3& p : pts) rect.add(p);
    rect.toScreen(0.0f);
    ++m.bufferTests;
    return testRect(rect.x0, rect.y0, rect.x1, rect.y1, rect.z - 0.00001f);
}

bool zoIsOccluder(int id, const Model* model) {
    // A negative id falls back to comparing models, so any instance of the same model then
    // matches.
    for (const Occluder* o : md().occluders)
        if (id >= 0 ? o->id == id : o->model == model) return true;
    return false;
}

int zoAddOccluder(const Mat4 modelView, Model* model, int id) {
    Module& m = md();
    if (!model) return 0;
    if (model->texCount <= 0 || !(m.lastScore > 0)) return -1;
    const float score = m.lastScore;
    // A full list accepts only a strictly better score, and the last entry, which is the lowest,
    // makes room for it.
    if (int(m.candidates.size()) >= kZoMaxOccluders && !(score > m.lowestScore)) return -1;
    if (int(m.candidates.size()) >= kZoMaxOccluders) {
        freeOccluder(m.candidates.back());
        m.candidates.pop_back();
    }
    Occluder* o = newOccluder();
    o->score = score;
    o->model = model;
    o->id = id;
    mulMat4(modelView, m.camera, o->matrix);
    // Before every candidate of the same score: the newest offer comes first.
    const auto at = std::lower_bound(m.candidates.begin(), m.candidates.end(), score,
                                     [](const Occluder* c, float s) { return c->score > s; });
    // With scores 0.5, 0.3, 0.3, 0.1, a new 0.3 goes to index 1. zoInitFrame spends its triangle
    // budget in this order.
    m.candidates.insert(at, o);
    m.lowestScore = m.candidates.back()->score;
    // 1 only while showoccluders is set and the instance is among the occluders drawn for this
    // frame; other accepted offers return -1, just like refused ones.
    return g_gameVars.showoccluders && zoIsOccluder(id, model) ? 1 : -1;
}

// Both lists must let go of the model, because zoInitFrame and zoDebugDisplay read through these
// pointers later.
void zoRemoveModel(const Model* model) {
    Module& m = md();
    for (std::vector<Occluder*>* list : {&m.candidates, &m.occluders}) {
        auto keep = list->begin();
        // Compacts in place: keep never passes the element being read, so no unread pointer is
        // overwritten.
        for (Occluder* o : *list) {
            if (o->model == model) freeOccluder(o);
            else *keep++ = o;
        }
        list->erase(keep, list->end());
    }
    m.lowestScore = m.candidates.empty() ? 0.0f : m.candidates.back()->score;
}

void zoClearCache() {
    Module& m = md();
    freeList(m.candidates);
    freeList(m.occluders);
    m.lowestScore = 0.0f;
    m.occluderTris = 0;
    // Dropping the history means each id has to be hidden in three new frames before it is culled
    // again. The buffer and grids keep their contents until the next zoInitFrame.
    for (BitArray* a : m.hidden)
        if (a) baClearAll(a);
}

// ---- Debugging ----

void zoZBufferImage(uint8_t* rgba) {
    const Module& m = md();
    for (int y = 0; y < kZoSize; ++y)
        for (int x = 0; x < kZoSize; ++x) {
            const float d = m.buffer[y * kZoSize + x];
            uint8_t* p = rgba + (size_t(kZoSize - 1 - y) * kZoSize + size_t(x)) * 4;
            // Only depths from 0.9 up get a shade of red: 0.9 gives 0, 0.95 gives 127 and 1.0
            // gives 255, where alpha 0 makes the empty cell transparent.
            p[0] = d >= 0.9f ? uint8_t(std::clamp(int(d * 2550.0f - 2295.0f), 0, 255)) : 0;
            p[1] = p[2] = 0;
            p[3] = d < 1.0f ? 255 : 0;
        }
}

BasicTexture* zoGetZBufferTexture() {
    Module& m = md();
    if (!m.bufferMade) return nullptr;
    // Created once and then refilled on each call.
    if (!m.texture) m.texture = texGenNew("zOcclusion ZBuffer", kZoSize, kZoSize);
    if (!m.texture) return nullptr;
    std::vector<uint8_t> image(size_t(kZoSize) * kZoSize * 4);
    zoZBufferImage(image.data());
    texGenUpdateRGBA(image.data(), m.texture);
    return m.texture;
}

namespace {

struct DebugSprite {
    RdrSprite sprite;
    bool shown = false;
};
DebugSprite g_debugSprite;

}  // namespace

// Takes the sprite that zoDebugDisplay prepared and clears the flag, so one display call leads to
// one draw at most.
void zoDebugDraw() {
    if (!g_debugSprite.shown) return;
    g_debugSprite.shown = false;
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    spriteSubmitOne(g_debugSprite.sprite);
    rdrQueueCmd(RDRCMD_END_2D);
}

void zoDebugDisplay() {
    Module& m = md();
    if (!m.bufferMade) return;
    xyprintf(0, 10, "Z-Occlusion: %s", gfx_state.viewZocclusion ? "On" : "Off");
    const int count = int(m.occluders.size());
    // Turns red just short of the limits: 198 of 200 occluders here, 1980 of 2000 triangles below.
    if (count >= 198) xyprintfcolor(0, 11, 255, 0, 0, "Occluders: %d", count);
    else xyprintf(0, 11, "Occluders: %d", count);
    if (m.occluderTris >= 1980) xyprintfcolor(0, 12, 255, 0, 0, "Occluder Tris: %d", m.occluderTris);
    else xyprintf(0, 12, "Occluder Tris: %d", m.occluderTris);
    xyprintf(0, 13, "Occlusion Tests: %d/%d", m.bufferTests, m.queries);
    // Modes 2 and 3 lay the buffer over the whole screen (2 half see-through), 4 shows it unscaled;
    // the frame's 2-D stage draws it.
    const int mode = g_gameVars.zoDebug;
    g_debugSprite.shown = false;
    if (mode >= 2 && mode <= 4) {
        if (BasicTexture* texture = zoGetZBufferTexture()) {
            int width = 0, height = 0;
            gfxScreenSize(&width, &height);
            RdrSprite& sprite = g_debugSprite.sprite;
            sprite = RdrSprite{};
            sprite.texture = texture;
            sprite.depth = 1;
            sprite.uMax = sprite.vMax = 1;
            const float at = mode == 4 ? 128.0f : 0.0f;
            sprite.x0 = sprite.y0 = at;
            sprite.x1 = mode == 4 ? at + kZoSize : float(width);
            sprite.y1 = mode == 4 ? at + kZoSize : float(height);
            for (uint32_t& c : sprite.rgba) c = mode == 2 ? 0xFFFFFF7Fu : 0xFFFFFFFFu;
            g_debugSprite.shown = true;
        }
    }
    for (const Occluder* o : m.occluders) {
        Vec3 c[8];
        frustumBoxCorners(o->matrix, o->model->min, o->model->max, c);
        // Corners that differ in one index bit share an edge. Drawing only from the corner with
        // the bit clear gives each of the 12 edges once.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit)) debugLineAdd(c[i], c[i | bit], 0xFF, 0xFF, 0x00, 0x00, 1.0f);
    }
}

// ---- Inspection ----

ZoStats zoStats() {
    const Module& m = md();
    // Positional, so the order has to match the fields of ZoStats.
    return {int(m.occluders.size()), int(m.candidates.size()), m.occluderTris, m.bufferTests, m.queries,
            m.lastScore, m.lowestScore, m.slot};
}

const float* zoDepthBuffer() {
    return md().bufferMade ? md().buffer : nullptr;
}
const float* zoLevelMin(int level) {
    return md().hierarchyMade && level >= 0 && level < kZoLevels ? md().levelMin[level].data() : nullptr;
}
const float* zoLevelMax(int level) {
    return md().hierarchyMade && level >= 0 && level < kZoLevels ? md().levelMax[level].data() : nullptr;
}

const Model* zoCandidateModel(int i, float* score, int* id) {
    const Module& m = md();
    if (i < 0 || i >= int(m.candidates.size())) return nullptr;
    if (score) *score = m.candidates[size_t(i)]->score;
    if (id) *id = m.candidates[size_t(i)]->id;
    return m.candidates[size_t(i)]->model;
}

void zoReset() {
    Module& m = md();
    g_debugSprite.shown = false;
    zoClearCache();
    for (BitArray*& a : m.hidden) {
        baDestroy(a);
        a = nullptr;
    }
    // With both flags down, testRect reports everything visible and the accessors return null
    // until the next zoInitFrame rebuilds the grids.
    m.bufferMade = m.hierarchyMade = false;
    for (int k = 0; k < kZoLevels; ++k) {
        m.levelMin[k].clear();
        m.levelMax[k].clear();
    }
    m.slot = 0;
    m.jitter = 0;
    m.lastScore = -1.0f;
    m.nearDist = 0.7f;
    m.bufferTests = m.queries = 0;
    m.scalarSpans = false;
    m.texture = nullptr;
}

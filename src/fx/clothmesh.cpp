// The cloth's render side: the render copy of the grid, its normals, tangent frame and fold, the
// extra vertices of the finer sub-levels, the index lists, and the wire shapes of collision
// shapes. Normals and extra vertices are rebuilt on the render thread for every draw.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fx/cloth.h"
#include "fx/clothsample.h"
#include "renderthread/rtcloth.h"

namespace {

// Share of the rest length between two border vertices that pushAlongNormal applies, further
// scaled by the mean fold of those two vertices.
constexpr float kBorderPush = 0.667f;
constexpr float kEighthTurn = 0.7853982f;
const float kShapeColour[4] = {0, 1, 1, 0.75f};

// Where the extra vertices of a w x h grid start.
struct Layout {
    // Behind the count grid vertices come cell centres, horizontal midpoints, vertical midpoints
    // and border points. For a 3 x 3 grid these blocks start at 9, 13, 19 and 25, and the last
    // border point is 40. Subdivision, texture coordinates and indices all use these methods, so a
    // change here must also match the totals in ClothRenderVertexCount.
    int w, h, count;
    int centre(int j, int k) const { return count + j * (w - 1) + k; }
    int hmid(int j, int k) const { return count + (w - 1) * (h - 1) + j * (w - 1) + k; }
    int vmid(int j, int k) const { return count + (w - 1) * (h - 1) + h * (w - 1) + j * w + k; }
    int border() const { return count + (w - 1) * (2 * h - 1) + w * (h - 1); }
    // Border points come in pairs per edge segment: the first lies between the segment's start and
    // its midpoint, the one at + 1 between the midpoint and its end. Segments run left to right
    // and top to bottom.
    int top(int k) const { return border() + 2 * k; }
    int bottom(int k) const { return border() + 2 * (w - 1) + 2 * k; }
    int left(int j) const { return border() + 4 * (w - 1) + 2 * j; }
    int right(int j) const { return border() + 4 * (w - 1) + 2 * (h - 1) + 2 * j; }
    // Level-0 constraints: the horizontal pair right of (j, k) and the vertical pair below it.
    int hpair(int j, int k) const { return j * (w - 1) + k; }
    // Horizontal pairs come before vertical ones: for a 3 x 3 grid hpair covers 0 to 5 and vpair
    // starts at 6. The constraint array must keep this order, because fold and border push look up
    // their lengths by it.
    int vpair(int j, int k) const { return h * (w - 1) + j * w + k; }
};

Layout layoutOf(const ClothRenderData* rd) {
    return {rd->width, rd->height, rd->count};
}

void average(const Vec3 a, const Vec3 b, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = 0.5f * (a[i] + b[i]);
}

void averageNormal(const Vec3 a, const Vec3 b, Vec3 out) {
    average(a, b, out);
    normalVec3(out);
}

// The grid neighbours of (r, c): left, right, up and down, each the vertex itself at the edge.
struct Around {
    int l, r, u, d;
};
// At an edge the differences taken over these indices become one-sided and span one grid step
// instead of two, so no caller has to treat borders separately.
Around around(int w, int h, int r, int c) {
    const int k = r * w + c;
    return {c > 0 ? k - 1 : k, c < w - 1 ? k + 1 : k, r > 0 ? k - w : k, r < h - 1 ? k + w : k};
}

// The normal is the cross product of right minus left and down minus up, and all three vectors
// stay unnormalised. The length of n therefore follows grid spacing and stretch, which lets
// ClothRenderSetup record it at rest and gridNormals compare against it later.
void gridNormal(const Vec3* p, const Around& a, Vec3 binormal, Vec3 tangent, Vec3 n) {
    subVec3(p[a.r], p[a.l], binormal);
    subVec3(p[a.d], p[a.u], tangent);
    crossVec3(binormal, tangent, n);
}

// Both sources must already be complete, so subdivide handles border points after the midpoints
// they read. The normal is brought back to unit length; binormal and tangent are plain averages.
void copyFrame(ClothRenderData* rd, int dst, int a, int b) {
    average(rd->positions[a], rd->positions[b], rd->positions[dst]);
    averageNormal(rd->normals[a], rd->normals[b], rd->normals[dst]);
    average(rd->binormals[a], rd->binormals[b], rd->binormals[dst]);
    average(rd->tangents[a], rd->tangents[b], rd->tangents[dst]);
}

// Normals, tangent frame and fold of the grid vertices (steps after the hook normals).
void gridNormals(ClothRenderData* rd) {
    const int w = rd->width, h = rd->height;
    // With hook normals present, row 0 keeps what ClothRenderHookNormals wrote, while its
    // binormals and tangents are still refreshed. That call has to come first, because the fold
    // below reads the row 0 normals.
    const bool keepTop = rd->hookNormals != nullptr;
    const bool coarse = rd->subLod >= 3;
    const bool exact = rd->subLod <= 1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int k = r * w + c;
            Vec3 n;
            gridNormal(rd->positions, around(w, h, r, c), rd->binormals[k], rd->tangents[k], n);
            if (r == 0 && keepTop) continue;
            if (exact && !coarse) {
                normalVec3(n);
            } else {
                // Square-root free: exact at the rest shape, where |n| equals the build length.
                const float q = rd->restNormalLength ? rd->restNormalLength[k] : 0;
                // The factor 2q / (|n|^2 + q^2) gives length 1 at |n| = q and less on either side:
                // at |n| = 2q it is 0.4 / q, so the stored normal has length 0.8. When both
                // lengths are zero the normal becomes zero instead of dividing by zero.
                const float d = lengthVec3Squared(n) + q * q;
                scaleVec3(n, d != 0 ? 2 * q / d : 0, n);
            }
            copyVec3(rd->normals[k], n);
        }
    if (!rd->fold) return;
    // The value 1 moves nothing in subdivide: that returns early at these coarse levels, and
    // without constraints restLengthOf makes the push zero.
    if (coarse || !rd->constraints) {
        std::fill(rd->fold, rd->fold + rd->count, 1.0f);
        return;
    }
    const Layout lay = layoutOf(rd);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int k = r * w + c;
            float sum = 0;
            auto add = [&](int nb, int pair) {
                Vec3 d;
                subVec3(rd->positions[nb], rd->positions[k], d);
                sum += dotVec3(d, rd->normals[k]) * rd->constraints[pair].invDistance;
            };
            if (c > 0) add(k - 1, lay.hpair(r, c - 1));
            if (c < w - 1) add(k + 1, lay.hpair(r, c));
            if (r > 0) add(k - w, lay.vpair(r - 1, c));
            if (r < h - 1) add(k + w, lay.vpair(r, c));
            // The sign flips so that a bulge towards the normal gives a positive fold. Four
            // neighbours contributing -0.2 each sum to -0.8 and give 0.2; a flat patch gives 0.
            // The divisor stays 4 on borders, where fewer neighbours contribute.
            rd->fold[k] = -0.25f * sum;
        }
}

float restLengthOf(const ClothRenderData* rd, int pair) {
    return rd->constraints ? std::fabs(rd->constraints[pair].restLength) : 0.0f;
}

// Moves v along its own normal, so the outline of a folded cloth bends instead of following the
// straight line between a and b. With both folds 0.2 and a rest length of 3 the shift is 0.2 *
// 0.667 * 3, about 0.4; a negative fold moves it the other way. Position and normal of v must be
// set, and gridNormals must have filled fold.
void pushAlongNormal(ClothRenderData* rd, int v, int a, int b, int pair) {
    const float amount = 0.5f * (rd->fold[a] + rd->fold[b]) * kBorderPush * restLengthOf(rd, pair);
    scaleAddVec3(rd->positions[v], amount, rd->normals[v], rd->positions[v]);
}

// Centres and midpoints are built from grid vertices, then level-0 border points from the
// midpoints, so the order of the loops matters. Levels above 1 have no extra vertices, and a grid
// less than two vertices wide or high has no cells. Normals and fold from gridNormals must be
// current.
void subdivide(ClothRenderData* rd) {
    if (rd->subLod > 1 || rd->width < 2 || rd->height < 2) return;
    const Layout lay = layoutOf(rd);
    const int w = rd->width, h = rd->height;
    Vec3* p = rd->positions;
    for (int j = 0; j + 1 < h; ++j)
        for (int k = 0; k + 1 < w; ++k) {
            const int o = j * w + k, D = o + 1, v = o + w, B = v + 1, q = lay.centre(j, k);
            for (int i = 0; i < 3; ++i) p[q][i] = 0.25f * (p[o][i] + p[D][i] + p[v][i] + p[B][i]);
            Vec3 d1, d2;
            subVec3(p[B], p[o], d1);
            subVec3(p[D], p[v], d2);
            crossVec3(d2, d1, rd->normals[q]);  // (right - down) x (right + down) = 2 right x down
            normalVec3(rd->normals[q]);
            for (int i = 0; i < 3; ++i) {
                rd->binormals[q][i] = 0.5f * (p[D][i] - p[o][i] + p[B][i] - p[v][i]);
                rd->tangents[q][i] = 0.5f * (p[v][i] - p[o][i] + p[B][i] - p[D][i]);
            }
        }
    // Horizontal midpoints: row 0 keeps the averaged frame of its ends (the harness row).
    for (int j = 0; j < h; ++j)
        for (int k = 0; k + 1 < w; ++k) {
            const int a = j * w + k, b = a + 1, m = lay.hmid(j, k);
            // Rows below the first need just the position from this call. Their frame is
            // recomputed from the midpoints of the neighbouring rows, one-sided on the last row.
            copyFrame(rd, m, a, b);
            if (j > 0) {
                const int ua = (j - 1) * w + k, da = j + 1 < h ? a + w : a;
                Vec3 up, down;
                average(p[ua], p[ua + 1], up);
                average(p[da], p[da + 1], down);
                subVec3(p[b], p[a], rd->binormals[m]);
                subVec3(down, up, rd->tangents[m]);
                crossVec3(rd->binormals[m], rd->tangents[m], rd->normals[m]);
                normalVec3(rd->normals[m]);
            }
            // The push follows the finished normal, so it comes last. The top edge is not pushed
            // and stays straight between its ends.
            if (j == h - 1) pushAlongNormal(rd, m, a, b, lay.hpair(j, k));
        }
    // Vertical midpoints, pushed out on the side borders.
    for (int j = 0; j + 1 < h; ++j)
        for (int k = 0; k < w; ++k) {
            const int a = j * w + k, b = a + w, m = lay.vmid(j, k);
            const int la = k > 0 ? a - 1 : a, ra = k + 1 < w ? a + 1 : a;
            Vec3 l, r;
            average(p[la], p[la + w], l);
            average(p[ra], p[ra + w], r);
            average(p[a], p[b], p[m]);
            subVec3(r, l, rd->binormals[m]);
            subVec3(p[b], p[a], rd->tangents[m]);
            crossVec3(rd->binormals[m], rd->tangents[m], rd->normals[m]);
            normalVec3(rd->normals[m]);
            if (k == 0 || k == w - 1) pushAlongNormal(rd, m, a, b, lay.vpair(j, k));
        }
    // Quarter points belong to level 0 alone. They average an end with the already pushed
    // midpoint, so the finer outline follows the curve.
    if (rd->subLod > 0) return;
    auto segment = [&](int first, int a, int mid, int b) {
        copyFrame(rd, first, a, mid);
        copyFrame(rd, first + 1, mid, b);
    };
    for (int k = 0; k + 1 < w; ++k) {
        segment(lay.top(k), k, lay.hmid(0, k), k + 1);
        segment(lay.bottom(k), (h - 1) * w + k, lay.hmid(h - 1, k), (h - 1) * w + k + 1);
    }
    for (int j = 0; j + 1 < h; ++j) {
        segment(lay.left(j), j * w, lay.vmid(j, 0), (j + 1) * w);
        segment(lay.right(j), j * w + w - 1, lay.vmid(j, w - 1), (j + 1) * w + w - 1);
    }
}

// ClothBuildMesh gives levels 2 and 3 the same triangles, so an object that reaches 3 uses mesh 2
// unless its cloth starts at 3.
int meshTopOf(const ClothObj* o) {
    return (o->maxSubLod == 3 && o->cloth->minSubLod != 3) ? 2 : o->maxSubLod;
}

void setShapeVertex(ClothMesh* m, int i, float x, float y, float z, const Vec3 n) {
    setVec3(m->positions[i], x, y, z);
    copyVec3(m->normals[i], n);
}

// Builds a shape around z from rings of eight vertices plus two poles: 18 vertices with flat ends,
// 34 with rounded ones. a is the radius and b half the straight length; a sphere passes b = 0,
// which puts the first two rings on top of each other at the equator. After a failed allocation
// the mesh keeps what it got, and ClothMeshFree releases it.
void buildBody(ClothMesh* m, float a, float b, bool rounded) {
    const int rings = rounded ? 4 : 2;
    const int verts = rings * 8 + 2;
    if (!ClothMeshAllocVerts(m, verts)) return;
    const float lat = std::cos(kEighthTurn), latZ = std::sin(kEighthTurn);
    for (int m8 = 0; m8 < 8; ++m8) {
        const float x = std::cos(float(m8) * kEighthTurn), y = std::sin(float(m8) * kEighthTurn);
        const Vec3 side = {x, y, 0};
        setShapeVertex(m, m8, a * x, a * y, b, side);
        setShapeVertex(m, 8 + m8, a * x, a * y, -b, side);
        if (rounded) {
            Vec3 up = {x * lat, y * lat, latZ}, down = {x * lat, y * lat, -latZ};
            // The cap ring sits 45 degrees up the hemisphere. For a = 1 and b = 2 its radius is
            // 0.707 and its height 2.707, below the pole at 3.
            setShapeVertex(m, 16 + m8, a * lat * x, a * lat * y, b + a * latZ, up);
            setShapeVertex(m, 24 + m8, a * lat * x, a * lat * y, -(b + a * latZ), down);
        }
    }
    const float pole = rounded ? b + a : b;
    const Vec3 zUp = {0, 0, 1}, zDown = {0, 0, -1};
    setShapeVertex(m, verts - 2, 0, 0, pole, zUp);
    setShapeVertex(m, verts - 1, 0, 0, -pole, zDown);

    // This count must match the band and fan calls below, which take strips in order through s. A
    // sphere gets 2 bands and 2 fans, a balloon with length 3 and 2, a cylinder with length 1 and
    // 2.
    const int bands = (b > 0 ? 1 : 0) + (rounded ? 2 : 0);
    if (!ClothMeshAllocStrips(bands + 2, m, 0)) return;
    int s = 0;
    auto band = [&](int ringA, int ringB) {
        ClothMeshStrip& st = m->strips[s++];
        st.indices = static_cast<uint16_t*>(std::calloc(18, sizeof(uint16_t)));
        if (!st.indices) return;
        st.indexCount = 18;
        // Nine steps over eight ring vertices: i % 8 repeats the first pair and closes the band.
        for (int i = 0; i < 9; ++i) {
            st.indices[2 * i] = uint16_t(ringA + i % 8);
            st.indices[2 * i + 1] = uint16_t(ringB + i % 8);
        }
    };
    if (b > 0) band(0, 8);
    if (rounded) {
        band(16, 0);
        band(8, 24);
    }
    auto fan = [&](int poleIndex, int ring) {
        ClothMeshStrip& st = m->strips[s++];
        st.kind = 1;
        st.indices = static_cast<uint16_t*>(std::calloc(10, sizeof(uint16_t)));
        if (!st.indices) return;
        st.indexCount = 10;
        st.indices[0] = uint16_t(poleIndex);
        for (int i = 0; i < 9; ++i) st.indices[1 + i] = uint16_t(ring + i % 8);
    };
    fan(verts - 2, rounded ? 16 : 0);
    fan(verts - 1, rounded ? 24 : 8);
}

void setStrip(ClothMesh* m, int s, std::initializer_list<int> indices) {
    ClothMeshStrip& st = m->strips[s];
    st.indices = static_cast<uint16_t*>(std::calloc(indices.size(), sizeof(uint16_t)));
    if (!st.indices) return;
    st.indexCount = int(indices.size());
    int i = 0;
    for (int v : indices) st.indices[i++] = uint16_t(v);
}

// The radius is half the side of the square, replaced by 1 when zero or negative. Index order 0,
// 1, 3, 2 zigzags across it, so the strip's two triangles cover the whole square.
void buildPlane(ClothMesh* m, float radius) {
    const float s = radius <= 0 ? 1.0f : radius;
    if (!ClothMeshAllocVerts(m, 4) || !ClothMeshAllocStrips(1, m, 0)) return;
    const Vec3 n = {0, 0, 1};
    setShapeVertex(m, 0, -s, -s, 0, n);
    setShapeVertex(m, 1, s, -s, 0, n);
    setShapeVertex(m, 2, s, s, 0, n);
    setShapeVertex(m, 3, -s, s, 0, n);
    setStrip(m, 0, {0, 1, 3, 2});
}

void buildBox(ClothMesh* m, float x, float y, float z) {
    if (!ClothMeshAllocVerts(m, 8) || !ClothMeshAllocStrips(6, m, 0)) return;
    for (int i = 0; i < 8; ++i) {
        const int ring = i & 3;
        // n first serves as the corner's signs: corner 6 has ring 2 and gives (1, 1, 1), so its
        // position is (x, y, z). Normalised afterwards, it points out along the corner's diagonal,
        // because the three faces meeting there share one vertex.
        Vec3 n = {(ring == 1 || ring == 2) ? 1.0f : -1.0f, ring >= 2 ? 1.0f : -1.0f, i >= 4 ? 1.0f : -1.0f};
        setShapeVertex(m, i, n[0] * x, n[1] * y, n[2] * z, n);
        normalVec3(m->normals[i]);
    }
    const std::initializer_list<int> faces[6] = {{0, 3, 1, 2}, {4, 5, 7, 6}, {1, 5, 0, 4},
                                                 {3, 7, 2, 6}, {0, 4, 3, 7}, {2, 6, 1, 5}};
    for (int f = 0; f < 6; ++f) setStrip(m, f, faces[f]);
}

// The render thread's side of a draw: the queued record is a ClothRenderData whose positions
// already hold the draw's copy of the particles.
void hookAttachments(void* data) {
    if (data) ClothRenderHookNormals(static_cast<ClothRenderData*>(data));
}

void hookParticles(void* data) {
    if (!data) return;
    auto* rd = static_cast<ClothRenderData*>(data);
    // The attachments step has to run before this one: gridNormals leaves row 0 as that step wrote
    // it, and subdivide averages those normals.
    gridNormals(rd);
    subdivide(rd);
}

void hookFree(void* set) {
    clothLodSetFree(static_cast<ClothLodSet*>(set));
}

}  // namespace

// Follows the blocks of Layout. A 9 x 9 grid has 81 vertices at level 2 and above, 289 at level 1
// and 353 at level 0.
int ClothRenderVertexCount(int w, int h, int subLod) {
    int n = w * h;
    if (subLod <= 0) n += 4 * w + 4 * h - 8;
    if (subLod <= 1) n += (w - 1) * (2 * h - 1) + w * (h - 1);
    return n;
}

// Takes the current particles as the rest shape, so it must run before the cloth deforms. The
// normal lengths feed the square-root-free path in gridNormals, and texture coordinates of the
// extra vertices are set here once instead of per draw. With generate at zero the grid's own
// coordinates must already be filled in, since the extra ones are mixed from them.
void ClothRenderSetup(Cloth* c, int generate) {
    if (!c || c->count == 0) return;
    const int w = c->width, h = c->height;
    setVec3(c->boundsMax, -1e9f, -1e9f, -1e9f);
    setVec3(c->boundsMin, 1e9f, 1e9f, 1e9f);
    for (int k = 0; k < c->count; ++k)
        for (int i = 0; i < 3; ++i) {
            c->boundsMin[i] = std::min(c->boundsMin[i], c->current[k][i]);
            c->boundsMax[i] = std::max(c->boundsMax[i], c->current[k][i]);
        }
    for (int i = 0; i < 3; ++i) c->centre[i] = c->boundsMin[i] + 0.5f * (c->boundsMax[i] - c->boundsMin[i]);
    Vec2* uv = c->render.texCoords;
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) {
            const int k = r * w + col;
            Vec3 b, t, n;
            gridNormal(c->current, around(w, h, r, col), b, t, n);
            c->restNormalLength[k] = lengthVec3(n);
            if (generate) {
                uv[k][0] = w > 1 ? float(col) / float(w - 1) : 0.0f;
                uv[k][1] = h > 1 ? float(r) / float(h - 1) : 0.0f;
            }
        }
    if (c->minSubLod > 1 || w < 2 || h < 2) return;
    const Layout lay{w, h, c->count};
    auto mix = [&](int dst, int a, float wa, int b, float wb) {
        for (int i = 0; i < 2; ++i) uv[dst][i] = wa * uv[a][i] + wb * uv[b][i];
    };
    for (int j = 0; j + 1 < h; ++j)
        for (int k = 0; k + 1 < w; ++k) {
            const int o = j * w + k, q = lay.centre(j, k);
            for (int i = 0; i < 2; ++i) uv[q][i] = 0.25f * (uv[o][i] + uv[o + 1][i] + uv[o + w][i] + uv[o + w + 1][i]);
        }
    for (int j = 0; j < h; ++j)
        for (int k = 0; k + 1 < w; ++k) mix(lay.hmid(j, k), j * w + k, 0.5f, j * w + k + 1, 0.5f);
    for (int j = 0; j + 1 < h; ++j)
        for (int k = 0; k < w; ++k) mix(lay.vmid(j, k), j * w + k, 0.5f, (j + 1) * w + k, 0.5f);
    if (c->minSubLod > 0) return;
    auto segment = [&](int first, int a, int b) {
        // The weights place the points a quarter and three quarters along the edge, matching the
        // order in which subdivide fills each pair.
        mix(first, a, 0.75f, b, 0.25f);
        mix(first + 1, a, 0.25f, b, 0.75f);
    };
    for (int k = 0; k + 1 < w; ++k) {
        segment(lay.top(k), k, k + 1);
        segment(lay.bottom(k), (h - 1) * w + k, (h - 1) * w + k + 1);
    }
    for (int j = 0; j + 1 < h; ++j) {
        segment(lay.left(j), j * w, (j + 1) * w);
        segment(lay.right(j), j * w + w - 1, (j + 1) * w + w - 1);
    }
}

// Bit 1 copies the grid description and the particle positions, bit 2 replaces the hook normals.
// Constraints, attachments and rest lengths are passed as pointers, so the cloth's arrays must
// outlive the use of the render data. The extra vertices behind the grid are not touched;
// subdivide rebuilds them.
void ClothCopyToRender(Cloth* c, const Vec3* hookNormals, int bits) {
    if (!c) return;
    ClothRenderData& r = c->render;
    if (bits & 1) {
        r.width = c->width;
        r.height = c->height;
        r.count = c->count;
        r.subLod = c->subLod;
        r.constraints = c->constraints;
        r.attachmentCount = c->attachmentCount;
        r.hookCount = c->hookCount;
        r.attachments = c->attachments;
        r.restNormalLength = c->restNormalLength;
        if (r.positions && c->current) std::memcpy(r.positions, c->current, sizeof(Vec3) * std::size_t(c->count));
    }
    if (bits & 2) {
        // The block is sized from hookCount on first use and then reused. Null normals with bit 2
        // set free it, and gridNormals then computes the top row like the others.
        if (hookNormals && c->hookCount > 0) {
            if (!r.hookNormals) r.hookNormals = static_cast<Vec3*>(std::calloc(std::size_t(c->hookCount), sizeof(Vec3)));
            if (r.hookNormals) std::memcpy(r.hookNormals, hookNormals, sizeof(Vec3) * std::size_t(c->hookCount));
        } else {
            std::free(r.hookNormals);
            r.hookNormals = nullptr;
        }
    }
    c->renderSource = c;
}

void ClothRenderHookNormals(ClothRenderData* rd) {
    if (!rd || !rd->hookNormals) return;
    // The weight is hookA's share: at 0.25 the normal is a quarter of hookA's plus three quarters
    // of hookB's. At 1 or more hookB is not read. Attachments whose particle lies outside the grid
    // are skipped.
    for (int i = 0; i < rd->attachmentCount; ++i) {
        const ClothAttachment& a = rd->attachments[i];
        if (a.particle < 0 || a.particle >= rd->count) continue;
        float* n = rd->normals[a.particle];
        if (a.weight >= 1) {
            copyVec3(n, rd->hookNormals[a.hookA]);
        } else {
            scaleVec3(rd->hookNormals[a.hookA], a.weight, n);
            scaleAddVec3(n, 1 - a.weight, rd->hookNormals[a.hookB], n);
        }
    }
}

void ClothRenderCalcNormals(ClothRenderData* rd) {
    if (!rd || rd->count == 0 || !rd->positions) return;
    ClothRenderHookNormals(rd);
    gridNormals(rd);
}

void ClothRenderSubdivide(ClothRenderData* rd) {
    if (rd && rd->count && rd->positions) subdivide(rd);
}

void ClothRenderPrepare(ClothRenderData* rd) {
    ClothRenderCalcNormals(rd);
    ClothRenderSubdivide(rd);
}

// Builds the triangle list for sub-level s, raised to the cloth's minSubLod if lower. The vertex
// arrays are borrowed from the render data and ownsArrays stays 0, so freeing the mesh leaves them
// alone. Returns null for a grid without cells or when an allocation fails.
ClothMesh* ClothBuildMesh(Cloth* c, int s) {
    if (!c || c->width < 2 || c->height < 2) return nullptr;
    s = std::max(s, c->minSubLod);
    const int w = c->width, h = c->height;
    ClothMesh* m = ClothMeshCreate();
    if (!m) return nullptr;
    ClothRenderData& r = c->render;
    m->positions = r.positions;
    m->normals = r.normals;
    m->binormals = r.binormals;
    m->tangents = r.tangents;
    m->texCoords = r.texCoords;
    m->vertexCount = ClothRenderVertexCount(w, h, s);
    const int quads = (w - 1) * (h - 1);
    // Coarse cells take two triangles, fine ones eight. At level 0 each of the 2(w + h - 2)
    // outline edges splits two triangles, adding 6 indices. A 9 x 9 grid needs 384, 1536 and 1728
    // indices at levels 2, 1 and 0.
    const int n = s >= 2 ? 6 * quads : 24 * quads + (s == 0 ? 12 * (w + h - 2) : 0);
    if (!ClothMeshAllocStrips(1, m, 2)) {
        ClothMeshFree(m);
        return nullptr;
    }
    ClothMeshStrip& st = m->strips[0];
    st.indices = static_cast<uint16_t*>(std::calloc(std::size_t(n), sizeof(uint16_t)));
    if (!st.indices) {
        ClothMeshFree(m);
        return nullptr;
    }
    int i = 0;
    auto tri = [&](int a, int b, int d) {
        st.indices[i++] = uint16_t(a);
        st.indices[i++] = uint16_t(b);
        st.indices[i++] = uint16_t(d);
    };
    const Layout lay{w, h, c->count};
    for (int j = 0; j + 1 < h; ++j)
        for (int k = 0; k + 1 < w; ++k) {
            const int o = j * w + k, D = o + 1, v = o + w, B = v + 1;
            if (s >= 2) {
                tri(D, o, B);
                tri(B, o, v);
                continue;
            }
            const int q = lay.centre(j, k), u = lay.hmid(j, k), a = u + w - 1, t = lay.vmid(j, k);
            // A fan triangle on the border is split at the border point between its ends.
            auto fan = [&](int x, int y, bool onBorder, int point) {
                if (s == 0 && onBorder) {
                    tri(x, q, point);
                    tri(point, q, y);
                } else {
                    tri(x, q, y);
                }
            };
            const bool top = j == 0, bottom = j == h - 2, left = k == 0, right = k == w - 2;
            // The fan goes around the cell from o through D, B and v back to o, winding like the
            // coarse triangles. Bottom and left edges are walked against their storage order, so
            // their + 1 point comes first.
            fan(o, u, top, lay.top(k));
            fan(u, D, top, lay.top(k) + 1);
            fan(D, t + 1, right, lay.right(j));
            fan(t + 1, B, right, lay.right(j) + 1);
            fan(B, a, bottom, lay.bottom(k) + 1);
            fan(a, v, bottom, lay.bottom(k));
            fan(v, t, left, lay.left(j) + 1);
            fan(t, o, left, lay.left(j));
        }
    st.indexCount = i;
    ClothMeshCalcIndexRanges(m);
    return m;
}

// The mesh is limited to what the object built, the sub-level is not. With minSubLod 0, maxSubLod
// 3 and set->subLod 3 the mesh is number 2, while render.subLod 3 still selects the cheaper
// normals and constant fold in gridNormals. The inner max keeps the clamp's upper bound from
// falling below its lower one.
void ClothLodSetChooseRenderMesh(ClothLodSet* set) {
    if (!set || set->count <= 0) return;
    ClothObj* o = set->objects[std::clamp(set->current, 0, set->count - 1)];
    Cloth* c = o->cloth;
    const int sub = std::clamp(set->subLod, c->minSubLod, std::max(c->minSubLod, meshTopOf(o)));
    c->renderMesh = o->meshes[sub];
    c->renderSubLod = std::max(set->subLod, c->minSubLod);
    c->render.subLod = c->renderSubLod;
}

// The choice comes first because it sets the sub-level that normals and subdivision work from. The
// mesh is then pointed at the render arrays again; where an optional array is null, the mesh keeps
// its old pointer.
void ClothLodSetPrepareRender(ClothLodSet* set) {
    if (!set || set->count <= 0) return;
    ClothLodSetChooseRenderMesh(set);
    Cloth* c = set->objects[std::clamp(set->current, 0, set->count - 1)]->cloth;
    ClothRenderPrepare(&c->render);
    if (ClothMesh* m = c->renderMesh) {
        m->vertexCount = ClothRenderVertexCount(c->width, c->height, c->renderSubLod);
        m->positions = c->render.positions;
        if (c->render.normals) m->normals = c->render.normals;
        if (c->render.texCoords) m->texCoords = c->render.texCoords;
        if (c->render.binormals) m->binormals = c->render.binormals;
        if (c->render.tangents) m->tangents = c->render.tangents;
    }
}

void ClothLodSetUpdateAndPrepare(ClothLodSet* set, float dt) {
    Cloth* c = ClothLodSetCurrent(set);
    if (!c) return;
    ClothUpdate(c, dt);
    ClothCopyToRender(c, nullptr, 1);
    ClothLodSetPrepareRender(set);
}

// ---- Meshes ----

ClothMesh* ClothMeshCreate() {
    auto* m = static_cast<ClothMesh*>(std::calloc(1, sizeof(ClothMesh)));
    if (!m) return nullptr;
    for (float& v : m->colour) v = 1;
    for (int32_t& v : m->textureOptions) v = -1;
    return m;
}

void ClothMeshFree(ClothMesh* m) {
    if (!m) return;
    for (int i = 0; i < m->stripCount; ++i) std::free(m->strips[i].indices);
    std::free(m->strips);
    if (m->ownsArrays) {
        std::free(m->positions);
        std::free(m->normals);
        std::free(m->binormals);
        std::free(m->tangents);
        std::free(m->texCoords);
    }
    std::free(m->drawView);
    std::free(m);
}

// Returns 0 for a count outside 1 to kClothMaxVertices or a failed allocation. ownsArrays is set
// before the check so that ClothMeshFree also releases a partial set. Earlier arrays are not
// freed, so call it on a mesh that has none.
int ClothMeshAllocVerts(ClothMesh* m, int n) {
    if (!m || n <= 0 || n > kClothMaxVertices) return 0;
    m->positions = static_cast<Vec3*>(std::calloc(std::size_t(n), sizeof(Vec3)));
    m->normals = static_cast<Vec3*>(std::calloc(std::size_t(n), sizeof(Vec3)));
    m->binormals = static_cast<Vec3*>(std::calloc(std::size_t(n), sizeof(Vec3)));
    m->tangents = static_cast<Vec3*>(std::calloc(std::size_t(n), sizeof(Vec3)));
    m->texCoords = static_cast<Vec2*>(std::calloc(std::size_t(n), sizeof(Vec2)));
    m->ownsArrays = 1;
    if (!m->positions || !m->normals || !m->binormals || !m->tangents || !m->texCoords) return 0;
    m->vertexCount = n;
    return 1;
}

// The builders here use kind 0 for zigzag strips, 1 for a fan around its first index and 2 for
// separate triangles.
int ClothMeshAllocStrips(int count, ClothMesh* m, int kind) {
    if (!m || count <= 0) return 0;
    m->strips = static_cast<ClothMeshStrip*>(std::calloc(std::size_t(count), sizeof(ClothMeshStrip)));
    if (!m->strips) return 0;
    m->stripCount = count;
    for (int i = 0; i < count; ++i) m->strips[i].kind = kind;
    return 1;
}

void ClothMeshCalcIndexRanges(ClothMesh* m) {
    for (int s = 0; m && s < m->stripCount; ++s) {
        ClothMeshStrip& st = m->strips[s];
        st.minIndex = st.maxIndex = 0;
        if (st.indexCount <= 0 || !st.indices) continue;
        const auto [lo, hi] = std::minmax_element(st.indices, st.indices + st.indexCount);
        st.minIndex = *lo;
        st.maxIndex = *hi;
    }
}

void ClothCollidableFreeMesh(ClothCollidable* c) {
    if (!c) return;
    ClothMeshFree(c->debugMesh);
    c->debugMesh = nullptr;
}

// The new mesh is attached before it is filled, so an unknown type leaves an empty mesh in place.
// clothDebugView builds when the pointer is null and so does not repeat the attempt for such a
// shape. The shape is read from the low 12 bits of type.
void ClothCollidableBuildMesh(ClothCollidable* c) {
    if (!c) return;
    ClothCollidableFreeMesh(c);
    ClothMesh* m = ClothMeshCreate();
    if (!m) return;
    c->debugMesh = m;
    const int type = c->type & 0xfff;
    switch (type) {
    case kClothSphere: buildBody(m, c->radius, 0, true); break;
    case kClothCylinder: buildBody(m, c->radius, c->halfLength, false); break;
    case kClothBalloon: buildBody(m, c->radius, c->halfLength, true); break;
    case kClothPlane: buildPlane(m, c->radius); break;
    case kClothBox: buildBox(m, c->radius, c->extent3, c->halfLength); break;
    default: return;
    }
    std::memcpy(m->colour, kShapeColour, sizeof kShapeColour);
}

void ClothCollidableDrawMatrix(const ClothCollidable* c, Mat4 out) {
    // The shapes are built around the local z axis (boxes: x along axis2, y along axis3).
    if ((c->type & 0xfff) == kClothBox) {
        copyVec3(out[2], c->axis);
        copyVec3(out[1], c->axis3);
        crossVec3(out[1], out[2], out[0]);
    } else {
        createMat3FromZAxis(c->axis, out);
    }
    copyVec3(out[3], c->centre);
}

// Header and strip records share one block, so a changed strip count reallocates it and may move
// the view. Colours start at 255 and survive later calls, which clothNodeSetColors relies on,
// while the other fields are refilled. Vertex and index pointers are borrowed from the mesh. If
// the realloc fails, the old block stays with the mesh and null is returned.
RtClothMesh* clothMeshDrawView(ClothMesh* m) {
    if (!m) return nullptr;
    const std::size_t need = sizeof(RtClothMesh) + sizeof(RtClothStrip) * std::size_t(m->stripCount);
    if (!m->drawView) {
        m->drawView = static_cast<RtClothMesh*>(std::calloc(1, need));
        if (!m->drawView) return nullptr;
        std::memset(m->drawView->colors, 255, sizeof m->drawView->colors);
    } else if (m->drawView->stripCount != m->stripCount) {
        auto* grown = static_cast<RtClothMesh*>(std::realloc(m->drawView, need));
        if (!grown) return nullptr;
        m->drawView = grown;
    }
    RtClothMesh* v = m->drawView;
    auto* strips = reinterpret_cast<RtClothStrip*>(v + 1);
    for (int i = 0; i < m->stripCount; ++i) strips[i] = {m->strips[i].kind, m->strips[i].indexCount, m->strips[i].indices};
    v->stripCount = m->stripCount;
    v->strips = strips;
    v->vertexCount = m->vertexCount;
    v->positions = m->positions ? m->positions[0] : nullptr;
    v->normals = m->normals ? m->normals[0] : nullptr;
    v->tangents = m->tangents ? m->tangents[0] : nullptr;
    v->binormals = m->binormals ? m->binormals[0] : nullptr;
    v->texCoords = m->texCoords ? m->texCoords[0] : nullptr;
    return v;
}

void clothInstall() {
    RtClothHooks& hooks = rtClothHooks();
    hooks.updateAttachments = &hookAttachments;
    hooks.updateParticles = &hookParticles;
    hooks.freeObject = &hookFree;
    hooks.liveObjects = clothLiveSets();
}

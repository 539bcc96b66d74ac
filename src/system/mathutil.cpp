// Vectors, matrices and angle sets: products, inverses, angle conversions, builders and tests.
#include "system/mathutil.h"

#include "system/strprintf.h"

#include <cstring>
#include <mutex>

float nearSameVec3Tolerance = 0.001f;
// Both tables hold zeros until initSinCosTables has run, so code that reads them directly must
// call it first. Entry i belongs to the angle i/256 of a full turn, so the sine table has its 1 at
// entry 64 and the cosine table at entry 0.
float mathCosTable[256];
float mathSinTable[256];

namespace {

// The determinant limits are absolute, not relative to the size of the entries, so small matrices
// count as singular too. A uniform scale of 0.02 has the determinant 0.000008 and is refused by
// invertMat3, although it has an inverse.
constexpr float kInvertMat3MinDet = 0.00001f;
constexpr double kGimbalThreshold = 0.00001f;  // the float constant, compared in double
constexpr double kInvertMat44MinDet = 1e-8;
constexpr float kInvertMat2MinDet = 0.001f;
constexpr double kInvertMat2DMinDet = 1e-12;
constexpr float kNearZero = 0.001f;
// A unit direction whose y reaches this value is within about 0.08 degrees of vertical, where its
// cross product with the up axis is too short to give a reliable right vector.
constexpr float kVerticalAxis = 0.999999f;
constexpr float kPlaneCrossMinDistance = 0.01f;

// The products read everything before writing, so that out may alias either input. Written
// out in full: these run per bone and per object every frame.
inline void rowTimesMat3(float x, float y, float z, const Mat3 b, float* r) {
    // Vectors are rows on the left of the matrix, so the rows of b are the images of the x, y and
    // z axes. It follows that in a product a*b the rotation a acts first and b second.
    r[0] = x * b[0][0] + y * b[1][0] + z * b[2][0];
    r[1] = x * b[0][1] + y * b[1][1] + z * b[2][1];
    r[2] = x * b[0][2] + y * b[1][2] + z * b[2][2];
}

void mulMat3Into(const Mat3 a, const Mat3 b, Mat3 out) {
    float r[9];
    rowTimesMat3(a[0][0], a[0][1], a[0][2], b, r);
    rowTimesMat3(a[1][0], a[1][1], a[1][2], b, r + 3);
    rowTimesMat3(a[2][0], a[2][1], a[2][2], b, r + 6);
    std::memcpy(out, r, sizeof r);
}

// Four lanes at a time: each row of the product is x*b0 + y*b1 + z*b2 (+ b3), summed in the
// same order as rowTimesMat3, so the values are the same. A row is loaded as four floats (its
// own three and the next row's first); the fourth lane is never stored.
void mulMat4Into(const Mat4 a, const Mat4 b, Mat4 out) {
    using Quad = float __attribute__((vector_size(16)));
    // Besides the four rows of b, the four row products below are finished before the first store,
    // which is what lets out be a or b here as well.
    const float* bf = &b[0][0];
    Quad b0, b1, b2, b3;
    std::memcpy(&b0, bf, sizeof b0);
    std::memcpy(&b1, bf + 3, sizeof b1);
    std::memcpy(&b2, bf + 6, sizeof b2);
    // The last row has no float behind it: loaded with the one before it, then turned.
    std::memcpy(&b3, bf + 8, sizeof b3);
    // The load began at float 8, the z of the row before. The turn moves floats 9, 10 and 11 into
    // the first three lanes and leaves float 8 in the fourth, which is not stored.
    b3 = __builtin_shufflevector(b3, b3, 1, 2, 3, 0);
    const Quad r0 = a[0][0] * b0 + a[0][1] * b1 + a[0][2] * b2;
    const Quad r1 = a[1][0] * b0 + a[1][1] * b1 + a[1][2] * b2;
    const Quad r2 = a[2][0] * b0 + a[2][1] * b1 + a[2][2] * b2;
    // Only the last row adds b3: a Mat4 has no fourth column, and the code treats it as 0, 0, 0,
    // 1. The position of a is therefore rotated by b and then moved by b's position.
    const Quad r3 = a[3][0] * b0 + a[3][1] * b1 + a[3][2] * b2 + b3;
    // Rows overlap by a lane; each store covers the lane the previous one left wrong.
    float* o = &out[0][0];
    std::memcpy(o, &r0, sizeof r0);
    std::memcpy(o + 3, &r1, sizeof r1);
    std::memcpy(o + 6, &r2, sizeof r2);
    // Stores three floats, not four: a full lane set would write one float past the end of the
    // matrix.
    std::memcpy(o + 9, &r3, sizeof(Vec3));
}

void mulMat44Into(const Mat44 a, const Mat44 b, Mat44 out) {
    float r[16];
    for (int i = 0; i < 4; i++) {
        float x = a[i][0], y = a[i][1], z = a[i][2], w = a[i][3];
        r[4 * i + 0] = x * b[0][0] + y * b[1][0] + z * b[2][0] + w * b[3][0];
        r[4 * i + 1] = x * b[0][1] + y * b[1][1] + z * b[2][1] + w * b[3][1];
        r[4 * i + 2] = x * b[0][2] + y * b[1][2] + z * b[2][2] + w * b[3][2];
        r[4 * i + 3] = x * b[0][3] + y * b[1][3] + z * b[2][3] + w * b[3][3];
    }
    std::memcpy(out, r, sizeof r);
}

// Rotates two rows of m by the angle: ra' = c*ra - s*rb, rb' = s*ra + c*rb.
void rotateRows(Mat3 m, int ra, int rb, float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    for (int j = 0; j < 3; j++) {
        // Both old values are taken before either is written, since the second result needs the
        // old a as well.
        float a = m[ra][j], b = m[rb][j];
        m[ra][j] = c * a - s * b;
        m[rb][j] = s * a + c * b;
    }
}

// Rotates two columns of m by the angle: ca' = c*ca - s*cb, cb' = s*ca + c*cb.
void rotateColumns(Mat3 m, int ca, int cb, float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < 3; i++) {
        float a = m[i][ca], b = m[i][cb];
        m[i][ca] = c * a - s * b;
        m[i][cb] = s * a + c * b;
    }
}

// The signs in these three builders fix the sense of rotation for the whole file. With row
// vectors, a positive rotX lifts +z toward +y, a positive rotY turns +z toward +x, and a positive
// rotZ tips +y toward +x. The row and column turns below, the closed forms and the decompositions
// depend on the same signs.
void rotX(Mat3 m, float a) {
    float c = std::cos(a), s = std::sin(a);
    setVec3(m[0], 1, 0, 0); setVec3(m[1], 0, c, -s); setVec3(m[2], 0, s, c);
}
void rotY(Mat3 m, float a) {
    float c = std::cos(a), s = std::sin(a);
    setVec3(m[0], c, 0, -s); setVec3(m[1], 0, 1, 0); setVec3(m[2], s, 0, c);
}
void rotZ(Mat3 m, float a) {
    float c = std::cos(a), s = std::sin(a);
    setVec3(m[0], c, -s, 0); setVec3(m[1], s, c, 0); setVec3(m[2], 0, 0, 1);
}

void fillSinCosTables() {
    for (int i = 0; i < 256; i++) {
        float angle = float(i) / 256.0f * kTwoPi;
        mathCosTable[i] = std::cos(angle);
        mathSinTable[i] = std::sin(angle);
    }
}

std::once_flag g_tablesOnce;

// The argument counts 256ths of a turn, not radians. The result is a straight blend of two
// neighbouring entries: x = 64.25 gives three quarters of entry 64 and one quarter of entry 65.
float tableLookup(const float* table, float x) {
    if (!std::isfinite(x)) return x - x;  // NaN for a NaN or infinite argument
    float wrapped = std::fmod(x, 256.0f);  // exact, so the fraction below is x's own
    // Negative arguments move up one period, so -1 reads entry 255.
    if (wrapped < 0) wrapped += 256.0f;
    float whole = std::floor(wrapped);
    // The mask matters for tiny negative arguments: adding 256 can round to exactly 256, which
    // must read entry 0. In the blend below, the mask makes entry 255 run on into entry 0.
    int i = int(whole) & 255;
    float f = wrapped - whole;
    return (1 - f) * table[i] + f * table[(i + 1) & 255];
}

// Brings an angle into [0, 2pi]. fmod instead of repeated steps keeps huge angles from looping.
float wrapTwoPi(float a) {
    // An angle of exactly 2pi is kept as it is and not turned into 0, so both ends of the range
    // can come back.
    if (a < 0 || a > kTwoPi) {
        a = std::fmod(a, kTwoPi);
        if (a < 0) a += kTwoPi;
    }
    return a;
}

// Inverts the matrix with rows (a, b) and (c, d) by swapping the diagonal, negating the rest and
// dividing by the determinant. When the determinant lies strictly between -minDet and minDet it
// returns 0 and leaves row0 and row1 unwritten, so a caller must test the result before reading
// them.
template <typename T>
int invert2(T a, T b, T c, T d, T row0[2], T row1[2], T minDet) {
    T det = a * d - b * c;
    if (det > -minDet && det < minDet) return 0;
    row0[0] = d / det;
    row0[1] = -b / det;
    row1[0] = -c / det;
    row1[1] = a / det;
    return 1;
}

// Solves e1 = du1*tangent + dv1*binormal and e2 = du2*tangent + dv2*binormal, where e1 and e2 are
// the triangle's edges from p0 and the factors are the matching texture steps. The results are not
// normalized: their length tells how far the surface moves per unit of texture coordinate.
template <typename T>
int texBasis(const Vec3 p0, const Vec3 p1, const Vec3 p2, const Vec2 t0, const Vec2 t1,
             const Vec2 t2, Vec3 tangent, Vec3 binormal,
             int (*invert)(T, T, T, T, T*, T*)) {
    // Cleared before the inversion, so a triangle without usable texture area yields two zero
    // vectors together with the return value 0. The outputs must not share storage with the
    // points, which are read only afterwards.
    zeroVec3(tangent);
    zeroVec3(binormal);
    T e1[3], e2[3];
    for (int i = 0; i < 3; i++) {
        e1[i] = T(p1[i]) - T(p0[i]);
        e2[i] = T(p2[i]) - T(p0[i]);
    }
    T du1 = T(t1[0]) - T(t0[0]), dv1 = T(t1[1]) - T(t0[1]);
    T du2 = T(t2[0]) - T(t0[0]), dv2 = T(t2[1]) - T(t0[1]);
    T inv0[2], inv1[2];
    if (!invert(du1, dv1, du2, dv2, inv0, inv1)) return 0;
    for (int i = 0; i < 3; i++) {
        tangent[i] = float(inv0[0] * e1[i] + inv0[1] * e2[i]);
        binormal[i] = float(inv1[0] * e1[i] + inv1[1] * e2[i]);
    }
    return 1;
}

// Normalizes two components in place and returns their former length. A zero pair stays zero and
// returns 0, which avoids the division.
float normalPair(float& a, float& b) {
    float len = std::sqrt(a * a + b * b);
    if (len > 0) {
        a /= len;
        b /= len;
    }
    return len;
}

int invertMat2Float(float a, float b, float c, float d, float* r0, float* r1) {
    return invertMat2(a, b, c, d, r0, r1);
}

}  // namespace

// Keeps the square of the argument, so setting 0.1 stores 0.01.
void setNearSameVec3Tolerance(float tolerance) { nearSameVec3Tolerance = tolerance * tolerance; }

// ---- products and transforms ----

void mulMat3(const Mat3 a, const Mat3 b, Mat3 out) { mulMat3Into(a, b, out); }
void mulMat4(const Mat4 a, const Mat4 b, Mat4 out) { mulMat4Into(a, b, out); }
void mulMat44(const Mat44 a, const Mat44 b, Mat44 out) { mulMat44Into(a, b, out); }
// The swapped forms compute b*a: for row vectors, b acts first and then a.
void mulMat3Swapped(const Mat3 a, const Mat3 b, Mat3 out) { mulMat3Into(b, a, out); }
void mulMat4Swapped(const Mat4 a, const Mat4 b, Mat4 out) { mulMat4Into(b, a, out); }
void mulMat44Swapped(const Mat44 a, const Mat44 b, Mat44 out) { mulMat44Into(b, a, out); }

void mulVecMat3(const Mat3 m, const Vec3 v, Vec3 out) {
    float r[3];
    rowTimesMat3(v[0], v[1], v[2], m, r);
    copyVec3(out, r);
}

// Rotates and then adds the position row, as for a point. Directions go through mulVecMat3, which
// leaves the position out.
void mulVecMat4(const Mat4 m, const Vec3 v, Vec3 out) {
    float r[3];
    rowTimesMat3(v[0], v[1], v[2], m, r);
    setVec3(out, r[0] + m[3][0], r[1] + m[3][1], r[2] + m[3][2]);
}

// Dotting with the rows multiplies by the transpose. That undoes mulVecMat3 only while the rows
// are unit length and perpendicular; with scaled rows the scale is applied again instead of
// removed.
void mulVecMat3Transpose(const Mat3 m, const Vec3 v, Vec3 out) {
    Vec3 r;
    for (int i = 0; i < 3; i++) r[i] = dotVec3(m[i], v);
    copyVec3(out, r);
}

// Brings a point into the space of m: the position is taken off first and the rest is projected on
// the three axes, the reverse order of mulVecMat4. It is a true inverse only for a rotation
// without scale. Because the difference is held in d, out may be v itself.
void mulVecMat4Transpose(const Mat4 m, const Vec3 v, Vec3 out) {
    Vec3 d;
    subVec3(v, m[3], d);
    for (int i = 0; i < 3; i++) out[i] = dotVec3(m[i], d);
}

// ---- inverses, copies, transposes and scales ----

int invertMat3(const Mat3 m, Mat3 out) {
    // These are the cofactors of the first row. They give the determinant and then serve again as
    // the first column of the inverse.
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // On a singular matrix out is left exactly as it was, and invertMat4 builds on this.
    if (std::fabs(det) < kInvertMat3MinDet) return 0;
    float inv = 1.0f / det;
    float r[9] = {
        c00 * inv,
        (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv,
        (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv,
        c01 * inv,
        (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv,
        (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv,
        c02 * inv,
        (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv,
        (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv,
    };
    std::memcpy(out, r, sizeof r);
    return 1;
}

int invertMat4(const Mat4 m, Mat4 out) {
    // The position is saved first because out may be m, whose rows are overwritten below.
    float px = m[3][0], py = m[3][1], pz = m[3][2];
    // On failure the rotation in out is whatever it held before the call, so the position computed
    // next uses those old rows. A caller that goes on after a 0 should have put a usable rotation
    // there beforehand.
    int ok = invertMat3(m, out);
    // Callers rely on the position being written even when the rotation was singular.
    for (int j = 0; j < 3; j++) out[3][j] = -(px * out[0][j] + py * out[1][j] + pz * out[2][j]);
    return ok;
}

// Gauss-Jordan style inversion in double precision: the identity is carried along in the result
// pairs while the left side is brought to upper triangular form, then back substitution clears
// what is above the diagonal. Returns 0 without touching out when a pivot is zero or the
// determinant is too small.
int invertMat44(const Mat44 m, Mat44 out) {
    // Each row of the working copy and of the result is two pairs of doubles, so a row step is
    // two vector products. A step also runs over the columns left of the pivot where they share
    // a pair with live ones: those entries are never read again. An exchange swaps the places of
    // two rows, not their values, and each pivot's reciprocal serves the back substitution too;
    // every value is the one the element-by-element elimination gives.
    using Pair = double __attribute__((vector_size(16)));
    struct Row {
        Pair lo, hi, rlo, rhi;  // the working row, then the result's
    };
    Row rows[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++)
        rows[i] = Row{Pair{m[i][0], m[i][1]}, Pair{m[i][2], m[i][3]}, Pair{i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0},
                      Pair{i == 2 ? 1.0 : 0.0, i == 3 ? 1.0 : 0.0}};
    // Row order lives only in these pointers. From here on, rows are reached through at[], and
    // indexing rows[] directly would miss the exchanges.
    Row* at[4] = {&rows[0], &rows[1], &rows[2], &rows[3]};
    auto entry = [](const Row& r, int col) { return col < 2 ? r.lo[col] : r.hi[col - 2]; };
    double inverse[4];
    double det = 1;
#pragma GCC unroll 4
    for (int col = 0; col < 4; col++) {
        int pivot = col;
        double best = std::fabs(entry(*at[col], col));
#pragma GCC unroll 3
        // Takes the largest remaining entry of the column as pivot, which keeps the factors at or
        // below 1 in size and limits rounding. It also copes with a zero on the diagonal, as long
        // as a lower row has something in that column.
        for (int k = col + 1; k < 4; k++) {
            double v = std::fabs(entry(*at[k], col));
            pivot = v > best ? k : pivot;
            best = v > best ? v : best;
        }
        Row* const top = at[col];
        at[col] = at[pivot];
        at[pivot] = top;
        const Row& p = *at[col];
        const double pivotValue = entry(p, col);
        // This test only prevents a division by zero. Pivots that are merely tiny pass here and
        // are judged together through the determinant below.
        if (pivotValue == 0) return 0;
        // The determinant is the product of the pivots, and an exchange of two rows flips its
        // sign.
        det = (pivot != col ? -det : det) * pivotValue;
        const double inv = 1 / pivotValue;
        inverse[col] = inv;
#pragma GCC unroll 3
        for (int k = col + 1; k < 4; k++) {
            Row& r = *at[k];
            const double f = entry(r, col) * inv;
            if (col == 0) r.lo -= f * p.lo;  // from column 1 on, only the high pair is read again
            r.hi -= f * p.hi;
            r.rlo -= f * p.rlo;
            r.rhi -= f * p.rhi;
        }
    }
    if (std::fabs(det) < kInvertMat44MinDet) return 0;
#pragma GCC unroll 4
    // Works from the last column up. When a row is reached, the rows below it have already been
    // subtracted from its result, so dividing by its pivot finishes it, and it can then be removed
    // from the rows above.
    for (int col = 3; col >= 0; col--) {
        Row& rc = *at[col];
        rc.rlo *= inverse[col];
        rc.rhi *= inverse[col];
#pragma GCC unroll 3
        for (int k = 0; k < col; k++) {
            Row& r = *at[k];
            const double f = entry(r, col);
            r.rlo -= f * rc.rlo;
            r.rhi -= f * rc.rhi;
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        const Row& r = *at[i];
        out[i][0] = float(r.rlo[0]);
        out[i][1] = float(r.rlo[1]);
        out[i][2] = float(r.rhi[0]);
        out[i][3] = float(r.rhi[1]);
    }
    return 1;
}

int invertMat2(float a, float b, float c, float d, Vec2 row0, Vec2 row1) {
    return invert2<float>(a, b, c, d, row0, row1, kInvertMat2MinDet);
}

int invertMat2D(double a, double b, double c, double d, double row0[2], double row1[2]) {
    return invert2<double>(a, b, c, d, row0, row1, kInvertMat2DMinDet);
}

// memmove allows dst and src to be the same matrix or to overlap.
void copyMat3(Mat3 dst, const Mat3 src) { std::memmove(dst, src, sizeof(Mat3)); }
void copyMat44(Mat44 dst, const Mat44 src) { std::memmove(dst, src, sizeof(Mat44)); }
void zeroMat44(Mat44 m) { std::memset(m, 0, sizeof(Mat44)); }

void identityMat44(Mat44 m) {
    zeroMat44(m);
    for (int i = 0; i < 4; i++) m[i][i] = 1;
}

void transposeMat3(Mat3 m) {
    std::swap(m[0][1], m[1][0]);
    std::swap(m[0][2], m[2][0]);
    std::swap(m[1][2], m[2][1]);
}

void transposeMat3Copy(Mat3 dst, const Mat3 src) {
    // Built in a temporary, so dst may be src.
    Mat3 r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = src[j][i];
    copyMat3(dst, r);
}

void transposeMat44(Mat44 m) {
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++) std::swap(m[i][j], m[j][i]);
}

void transposeMat44Copy(Mat44 dst, const Mat44 src) {
    Mat44 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r[i][j] = src[j][i];
    copyMat44(dst, r);
}

void scaleMat3(const Mat3 src, Mat3 dst, float s) {
    for (int i = 0; i < 3; i++) scaleVec3(src[i], s, dst[i]);
}

void scaleMat3Vec3(Mat3 m, const Vec3 v) { scaleMat3Vec3Copy(m, v, m); }

// Multiplies the columns, so the scale acts along the axes the matrix maps into. scaleMat3Rows
// multiplies the rows instead, which scales along the matrix's own axes before the rotation.
void scaleMat3Vec3Copy(Mat3 dst, const Vec3 v, const Mat3 src) {
    float x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; i++) setVec3(dst[i], src[i][0] * x, src[i][1] * y, src[i][2] * z);
}

void scaleMat3Rows(Mat3 m, const Vec3 v) {
    // Copied first because v may be one of the rows being scaled.
    float s[3] = {v[0], v[1], v[2]};
    for (int i = 0; i < 3; i++) scaleVec3(m[i], s[i], m[i]);
}

// The scale is the length of each row, so it comes out positive: a mirrored axis with scale -2
// reports 2.
void getMat3Scale(const Mat3 m, Vec3 out) {
    float s[3] = {lengthVec3(m[0]), lengthVec3(m[1]), lengthVec3(m[2])};
    setVec3(out, s[0], s[1], s[2]);
}

// Splits a matrix into unit rows and their former lengths. A zero row stays zero and reports 0, so
// such a matrix is still no rotation afterwards.
void normalizeMat3RowsScale(Mat3 m, Vec3 out) {
    float s[3];
    for (int i = 0; i < 3; i++) s[i] = normalVec3(m[i]);
    setVec3(out, s[0], s[1], s[2]);
}

void normalizeMat3Rows(Mat3 m) {
    for (int i = 0; i < 3; i++) normalVec3(m[i]);
}

// ---- rotations and angles ----

void createMat3PYR(Mat3 out, const Vec3 pyr) {
    float sp = std::sin(pyr[0]), cp = std::cos(pyr[0]);
    float sy = std::sin(pyr[1]), cy = std::cos(pyr[1]);
    float sr = std::sin(pyr[2]), cr = std::cos(pyr[2]);
    setVec3(out[0], sy * sp * sr + cr * cy, -sr * cp, sr * sp * cy - sy * cr);
    setVec3(out[1], sr * cy - sy * sp * cr, cr * cp, -cr * sp * cy - sy * sr);
    setVec3(out[2], sy * cp, sp, cy * cp);
}

// Takes the same angle order as createMat3PYR but multiplies X*Y*Z, so pitch acts first and roll
// last. The two agree when roll is 0 and generally differ otherwise.
void createMat3RYP(Mat3 out, const Vec3 pyr) {
    Mat3 x, y, z;
    rotX(x, pyr[0]);
    rotY(y, pyr[1]);
    rotZ(z, pyr[2]);
    // Writing the product back into y is allowed because mulMat3Into works in a temporary.
    mulMat3Into(y, z, y);
    mulMat3Into(x, y, out);
}

// Multiplies Z*Y*X, so a row vector turns about z first, then y, then x.
void createMat3FromAngles(Mat3 out, const Vec3 v) {
    Mat3 x, y, z;
    rotX(x, v[0]);
    rotY(y, v[1]);
    rotZ(z, v[2]);
    mulMat3Into(y, x, y);
    mulMat3Into(z, y, out);
}

// In both decompositions the cosine of the second angle is taken as the length of the two
// entries it scales, not as one entry divided by the cosine of the first angle found: the
// same value (never negative), but the quotient loses all precision when that first angle
// is near a quarter turn.
void getMat3PYR(const Mat3 m, Vec3 pyr) {
    double pitch, yaw, roll;
    // Within about a quarter of a degree of straight up or down, yaw and roll turn about the same
    // axis and only their combination can be found. Roll is set to 0 and the whole turn is given
    // to yaw, so the angles can differ from those that built the matrix.
    if (std::fabs(1.0 - std::fabs(double(m[2][1]))) < kGimbalThreshold) {
        pitch = m[2][1] > 0 ? kHalfPi : -kHalfPi;
        yaw = std::atan2(-double(m[0][2]), double(m[0][0]));
        roll = 0;
    } else {
        roll = std::atan2(-double(m[0][1]), double(m[1][1]));
        double c = std::hypot(double(m[0][1]), double(m[1][1]));
        pitch = std::atan2(double(m[2][1]), c);
        yaw = std::atan2(double(m[2][0]), double(m[2][2]));
    }
    setVec3(pyr, float(pitch), float(yaw), float(roll));
}

// Recovers the angles of createMat3RYP, where entry [0][2] is minus the sine of the second angle.
// Hence the reversed sign near the pole: -1 there means plus a quarter turn. In that case z is set
// to 0 and x takes the combined turn.
void getMat3AnglesAlt(const Mat3 m, Vec3 out) {
    double x, y, z;
    if (std::fabs(1.0 - std::fabs(double(m[0][2]))) < kGimbalThreshold) {
        x = std::atan2(double(m[2][1]), double(m[1][1]));
        y = m[0][2] <= 0 ? kHalfPi : -kHalfPi;
        z = 0;
    } else {
        x = std::atan2(-double(m[1][2]), double(m[2][2]));
        double c = std::hypot(double(m[1][2]), double(m[2][2]));
        y = std::atan2(-double(m[0][2]), c);
        z = std::atan2(-double(m[0][1]), double(m[0][0]));
    }
    setVec3(out, float(x), float(y), float(z));
}

// Yaw, pitch and roll are multiplied on from the left in that order, giving Z*X*Y*m, which is
// createMat3PYR(pyr) times m. Changing the order of the calls changes the result. The angles are
// read first, and zero angles skip their sine and cosine.
void rotateMat3(const Vec3 pyr, Mat3 m) {
    float p = pyr[0], y = pyr[1], r = pyr[2];
    if (y != 0) yawMat3(m, y);
    if (p != 0) pitchMat3(m, p);
    if (r != 0) rollMat3(m, r);
}

// m = Y(a)*m: rows 0 and 2 turn, row0' = c*row0 - s*row2.
void yawMat3(Mat3 m, float angle) { rotateRows(m, 0, 2, angle); }
// m = X(a)*m: row1' = c*row1 - s*row2.
void pitchMat3(Mat3 m, float angle) { rotateRows(m, 1, 2, angle); }
// m = Z(a)*m: row0' = c*row0 - s*row1.
void rollMat3(Mat3 m, float angle) { rotateRows(m, 0, 1, angle); }
// m = m*Y(-a): col0' = c*col0 - s*col2.
void yawMat3World(Mat3 m, float angle) { rotateColumns(m, 0, 2, angle); }
// m = m*X(-a): col1' = c*col1 - s*col2.
void pitchMat3World(Mat3 m, float angle) { rotateColumns(m, 1, 2, angle); }
// m = m*Z(-a): col0' = c*col0 - s*col1.
void rollMat3World(Mat3 m, float angle) { rotateColumns(m, 0, 1, angle); }

void pyrToRight(const Vec3 pyr, Vec3 out) {
    float sp = std::sin(pyr[0]), cp = std::cos(pyr[0]);
    float sy = std::sin(pyr[1]), cy = std::cos(pyr[1]);
    float sr = std::sin(pyr[2]), cr = std::cos(pyr[2]);
    setVec3(out, sy * sp * sr + cr * cy, -sr * cp, sr * sp * cy - sy * cr);
}

void pyrToUp(const Vec3 pyr, Vec3 out) {
    float sp = std::sin(pyr[0]), cp = std::cos(pyr[0]);
    float sy = std::sin(pyr[1]), cy = std::cos(pyr[1]);
    float sr = std::sin(pyr[2]), cr = std::cos(pyr[2]);
    setVec3(out, sr * cy - sy * sp * cr, cr * cp, -cr * sp * cy - sy * sr);
}

// The forward axis does not depend on roll, which turns about it.
void pyrToForward(const Vec3 pyr, Vec3 out) {
    float sp = std::sin(pyr[0]), cp = std::cos(pyr[0]);
    float sy = std::sin(pyr[1]), cy = std::cos(pyr[1]);
    setVec3(out, sy * cp, sp, cy * cp);
}

// The direction becomes the third row of out, scaled to unit length. With roll 0 the first row
// stays horizontal.
void mat3FromDirection(const Vec3 dir, Mat3 out) {
    Vec3 pyr;
    dirToYawPitch(dir, &pyr[1], &pyr[0]);
    pyr[2] = 0;
    createMat3RYP(out, pyr);
}

// The length of dir does not matter. Direction (1, 0, 0) gives a yaw of a quarter turn and pitch
// 0. Straight up gives a pitch of a quarter turn and, for positive zeros in x and z, yaw 0.
void dirToYawPitch(const Vec3 dir, float* yaw, float* pitch) {
    float x = dir[0], y = dir[1], z = dir[2];
    *yaw = std::atan2(x, z);
    *pitch = std::atan2(y, std::sqrt(x * x + z * z));
}

// Turns the horizontal part around but keeps the sign of the height, so this is not dirToYawPitch
// of the negated vector, whose pitch would be negated too.
void dirToYawPitchBack(const Vec3 dir, float* yaw, float* pitch) {
    float x = dir[0], y = dir[1], z = dir[2];
    *yaw = std::atan2(-x, -z);
    *pitch = std::atan2(y, std::sqrt(x * x + z * z));
}

// Splits the direction the other way round: a is the turn about x, and b is the sideways angle out
// of the y-z plane.
void dirToPitchYawX(const Vec3 dir, float* a, float* b) {
    float x = dir[0], y = dir[1], z = dir[2];
    *a = std::atan2(y, z);
    *b = std::atan2(x, std::sqrt(y * y + z * z));
}

// Takes at most one step each way, so the result lies in (-pi, pi] only for inputs from above -3pi
// up to 3pi. The sum or difference of two angles already in range fits; angles that have built up
// over many turns do not, and angleDiff handles those.
float angleWrapPi(float a) {
    if (a > kPi) a -= kTwoPi;
    if (a <= -kPi) a += kTwoPi;
    return a;
}

float subAngle(float a, float b) { return angleWrapPi(a - b); }
float addAngle(float a, float b) { return angleWrapPi(a + b); }
// Goes the short way round and does not wrap the result. From 3.0 to -3.0 the step is about
// +0.283, so t = 1 returns about 3.283, the same direction as -3.0.
float interpAngle(float t, float from, float to) { return from + t * angleWrapPi(to - from); }

void interpPYR(const Vec3 to, const Vec3 from, Vec3 out, float t) {
    for (int i = 0; i < 3; i++) {
        float f = from[i], d = angleWrapPi(to[i] - f);
        out[i] = f + t * d;
    }
}

// Returns b minus a, the opposite sense to subAngle. Both angles are first brought into one turn,
// so their size does not matter: a = 0.1 and b = 6.2 differ by 6.1, which becomes about -0.183.
float angleDiff(float a, float b) {
    float d = wrapTwoPi(b) - wrapTwoPi(a);
    if (d > kPi) d -= kTwoPi;
    else if (d < -kPi) d += kTwoPi;
    return d;
}

void angleDiffVec3(const Vec3 a, const Vec3 b, Vec3 out) {
    for (int i = 0; i < 3; i++) out[i] = angleDiff(a[i], b[i]);
}

void sinCos(float angle, float* s, float* c) {
    *s = std::sin(angle);
    *c = std::cos(angle);
}

// ---- orientation builders ----

void createMat3FromZAxis(const Vec3 dir, Mat3 out) {
    Vec3 d;
    copyVec3(d, dir);
    normalVec3(d);
    if (d[1] >= kVerticalAxis) {
        setVec3(out[0], 1, 0, 0); setVec3(out[1], 0, 0, -1); setVec3(out[2], 0, 1, 0);
        return;
    }
    if (d[1] <= -kVerticalAxis) {
        setVec3(out[0], 1, 0, 0); setVec3(out[1], 0, 0, 1); setVec3(out[2], 0, -1, 0);
        return;
    }
    const Vec3 up = {0, 1, 0};
    crossVec3(up, d, out[0]);
    normalVec3(out[0]);
    crossVec3(d, out[0], out[1]);
    normalVec3(out[1]);
    copyVec3(out[2], d);
}

// The direction fwd is kept exactly, while up is only a hint: the second row is recomputed to be
// perpendicular. The two inputs must not be parallel, because their cross product then has no
// direction to normalize.
void mat3FromTwoVecs(const Vec3 fwd, const Vec3 up, Mat3 out) {
    Vec3 f, u;
    copyVec3(f, fwd);
    copyVec3(u, up);
    normalVec3(f);
    normalVec3(u);
    crossVec3(u, f, out[0]);
    normalVec3(out[0]);
    crossVec3(f, out[0], out[1]);
    normalVec3(out[1]);
    copyVec3(out[2], f);
}

void mat3FromNormal(const Vec3 n, Mat3 out) {
    Vec3 normal, seed;
    // The normal is copied first, so n may be a row of out. For (0, 1, 0) the seed is +x and the
    // result is the identity.
    copyVec3(normal, n);
    if (normal[0] == 1) setVec3(seed, 0, 0, 1);
    else setVec3(seed, 1, 0, 0);
    copyVec3(out[1], normal);
    crossVec3(seed, normal, out[2]);
    crossVec3(normal, out[2], out[0]);
}

// ---- distances, boxes and tests ----

float normalVec3(Vec3 v) {
    float len = lengthVec3(v);
    if (len > 0) scaleVec3(v, 1.0f / len, v);
    return len;
}

float normalVec2XZ(Vec3 v) { return normalPair(v[0], v[2]); }
float normalVec2(Vec2 v) { return normalPair(v[0], v[1]); }

float distance3(const Vec3 a, const Vec3 b) { return std::sqrt(distance3Squared(a, b)); }
float distance3XZ(const Vec3 a, const Vec3 b) { return std::sqrt(distance3XZSquared(a, b)); }

float distance3XZSquared(const Vec3 a, const Vec3 b) {
    float x = b[0] - a[0], z = b[2] - a[2];
    return x * x + z * z;
}

// With b as the first row the sign is the reverse of the usual a, b, c order: the x, y and z axes
// passed in turn give -1.
float det3(const Vec3 a, const Vec3 b, const Vec3 c) {
    // rows b, a, c
    return b[0] * (a[1] * c[2] - a[2] * c[1]) - b[1] * (a[0] * c[2] - a[2] * c[0]) +
           b[2] * (a[0] * c[1] - a[1] * c[0]);
}

// Runs from b to a: t = 0 gives b and t = 1 gives a.
void lerpVec3(Vec3 out, const Vec3 a, float t, const Vec3 b) {
    for (int i = 0; i < 3; i++) out[i] = b[i] + t * (a[i] - b[i]);
}

// Points on a face count as inside. The comparison is negated so that a NaN coordinate makes it
// fail, which puts such a point outside.
bool pointInBox(const Vec3 p, const Vec3 min, const Vec3 max) {
    for (int i = 0; i < 3; i++)
        if (!(min[i] <= p[i] && p[i] <= max[i])) return false;
    return true;
}

bool boxesOverlap(const Vec3 minA, const Vec3 maxA, const Vec3 minB, const Vec3 maxB) {
    for (int i = 0; i < 3; i++)
        if (!(minA[i] <= maxB[i] && minB[i] <= maxA[i])) return false;
    return true;
}

// Adds up only the axes on which p is outside. For a box from 0 to 1 and the point (2, 0.5, -1)
// this is 1 + 0 + 1 = 2; inside the box it is 0.
float distanceSqToBox(const Vec3 p, const Vec3 min, const Vec3 max) {
    float sum = 0;
    for (int i = 0; i < 3; i++) {
        float d = 0;
        if (p[i] < min[i]) d = min[i] - p[i];
        else if (p[i] > max[i]) d = p[i] - max[i];
        sum += d * d;
    }
    return sum;
}

// Follows the ray from origin through toward, and on beyond it, so a hit farther away than toward
// still counts. An origin inside the box is returned as the hit. When the result is false, out is
// not written.
bool lineHitsBox(const Vec3 origin, const Vec3 toward, const Vec3 min, const Vec3 max, Vec3 out) {
    Vec3 d, hit;
    subVec3(toward, origin, d);
    normalVec3(d);
    float t[3] = {-1, -1, -1};
    bool inside = true;
    for (int i = 0; i < 3; i++) {
        float plane;
        if (origin[i] < min[i]) plane = min[i];
        else if (origin[i] > max[i]) plane = max[i];
        else {
            hit[i] = origin[i];
            continue;
        }
        inside = false;
        hit[i] = plane;
        // A ray parallel to the slab never reaches its plane: leave the axis without a t.
        if (d[i] != 0) t[i] = (plane - origin[i]) / d[i];
    }
    if (inside) {
        copyVec3(out, origin);
        return true;
    }
    // Only faces that the origin lies outside of are candidates, and the ray is inside all those
    // slabs only after the last crossing, so the largest t decides. For a box from 0 to 3, origin
    // (-1, -2, 0.5) and direction (1, 1, 0) normalized, t is about 1.41 for x and 2.83 for y; at
    // the latter x is 1, so the hit is (1, 0, 0.5).
    int axis = 0;
    for (int i = 1; i < 3; i++)
        if (t[i] > t[axis]) axis = i;
    // A negative t is a face behind the origin (or an axis without a candidate).
    if (!(t[axis] >= 0)) return false;
    for (int i = 0; i < 3; i++) {
        // The chosen axis keeps the plane's own value, so rounding cannot push the hit off the
        // face.
        if (i == axis) continue;
        hit[i] = origin[i] + t[axis] * d[i];
        if (hit[i] < min[i] || hit[i] > max[i]) return false;
    }
    copyVec3(out, hit);
    return true;
}

// Works in the space of m, where the plane is y = 0, and brings the point back at the end. The way
// in uses the transpose, so m must have unit, perpendicular rows. An end that lies on the plane
// counts as a crossing.
int lineCrossMat4Plane(const Vec3 a, const Mat4 m, const Vec3 b, Vec3 out) {
    Vec3 la, lb;
    mulVecMat4Transpose(m, a, la);
    mulVecMat4Transpose(m, b, lb);
    float ya = la[1], yb = lb[1];
    if ((ya > 0 && yb > 0) || (ya < 0 && yb < 0)) return 0;
    Vec3 p = {la[0], 0, la[2]};
    float dx = lb[0] - la[0], dz = lb[2] - la[2];
    // For a segment almost perpendicular to the plane, the crossing is taken directly at a's
    // projection, without interpolating.
    if (std::sqrt(dx * dx + dz * dz) > kPlaneCrossMinDistance) {
        float sum = std::fabs(ya) + std::fabs(yb);
        if (sum > 0) {
            // The share of the way from a is its height over the sum of both heights: heights 1
            // and -3 give 0.25. When both ends lie on the plane the sum is 0 and a's own position
            // stands.
            float f = std::fabs(ya) / sum;
            p[0] += f * dx;
            p[2] += f * dz;
        }
    }
    mulVecMat4(m, p, out);
    return 1;
}

// In these three tests the limit itself is not near zero, and neither is NaN.
bool nearZero(float x) { return std::fabs(x) < kNearZero; }
bool nearZeroD(double x) { return std::fabs(x) < double(kNearZero); }
bool nearZeroD12(double x) { return std::fabs(x) < 1e-12; }

bool nearSameDVec2(const double a[2], const double b[2]) {
    for (int i = 0; i < 2; i++) {
        double d = a[i] - b[i];
        if (!(d > -0.001 && d < 0.001)) return false;
    }
    return true;
}

// Only NaN fails; infinities pass as numbers.
int vec3IsNumber(const Vec3 v) { return !(std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2])); }

int vec4IsNumber(const Vec4 v) {
    return !(std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || std::isnan(v[3]));
}

int texBasisFromTri(const Vec3 p0, const Vec3 p1, const Vec3 p2, const Vec2 t0, const Vec2 t1,
                    const Vec2 t2, Vec3 tangent, Vec3 binormal) {
    return texBasis<float>(p0, p1, p2, t0, t1, t2, tangent, binormal, invertMat2Float);
}

// Differs from the float form in its determinant limit as well as in precision. Texture steps of
// 0.01 by 0.01 have the determinant 0.0001, which the float form refuses and this one solves.
int texBasisFromTriD(const Vec3 p0, const Vec3 p1, const Vec3 p2, const Vec2 t0, const Vec2 t1,
                     const Vec2 t2, Vec3 tangent, Vec3 binormal) {
    return texBasis<double>(p0, p1, p2, t0, t1, t2, tangent, binormal, invertMat2D);
}

// ---- tables and integers ----

// Filled exactly once even when two threads arrive first together.
void initSinCosTables() { std::call_once(g_tablesOnce, fillSinCosTables); }

// Takes 256ths of a turn like tableLookup, so tableSin(64) is 1. The tables are set up on demand,
// so no earlier call is needed.
float tableSin(float x) {
    initSinCosTables();
    return tableLookup(mathSinTable, x);
}

float tableCos(float x) {
    initSinCosTables();
    return tableLookup(mathCosTable, x);
}

// Rows run from the highest first value down. The search carries no row count, so the last row's
// first value must be at or below x. For rows (10, 1) and (5, 0), x = 7.5 gives 0.5.
float lerpTableDesc(const Vec2* table, float x) {
    // Outside the table's top (or a NaN) there is no interval to interpolate in.
    if (!(x < table[0][0])) return table[0][1];
    int i = 1;
    while (!(table[i][0] <= x)) i++;
    const float* hi = table[i - 1];
    const float* lo = table[i];
    // The divisor cannot be zero: the search stopped with lo[0] <= x < hi[0].
    return lo[1] + (x - lo[0]) / (hi[0] - lo[0]) * (hi[1] - lo[1]);
}

// Smallest i with 2^i >= n: 5 gives 3, and values of 1 or less give 0. The loop ends at 30 because
// 2^31 does not fit an int, so larger n return -1, which callers must not use as a shift.
int log2Ceil(int n) {
    for (int i = 0; i <= 30; i++)
        if ((1 << i) >= n) return i;
    return -1;
}

// 5 gives 8, and values of 1 or less give 1. Above 2^30 the answer is 2^31, which is why the
// result is unsigned.
uint32_t pow2Ceil(int n) {
    for (int i = 0; i <= 30; i++)
        if ((1 << i) >= n) return uint32_t(1) << i;
    return uint32_t(1) << 31;
}

// Counts the digits of n in binary, with at least one for 0: 8 gives 4 and 255 gives 8.
int bitsNeeded(uint32_t n) {
    int count = 1;
    while (n > 1) {
        n >>= 1;
        count++;
    }
    return count;
}

// Halves the distance of the float's bit pattern from that of 1.0, which halves the exponent and
// treats the mantissa as a straight line. 4 gives exactly 2, while 2 gives 1.5 instead of 1.414.
// Zero gives a tiny positive number, not 0.
float sqrtApprox(float x) {
    int32_t i, one;
    const float unit = 1.0f;
    std::memcpy(&i, &x, sizeof i);
    std::memcpy(&one, &unit, sizeof one);
    // 64-bit so that a negative argument's bits cannot overflow the subtraction.
    int32_t bits = int32_t(((int64_t(i) - one) >> 1) + one);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// Tests c against a cylinder around the line from a through b, with radius len + margin, reaching
// that far behind b and 2*len + margin ahead of it. With a at the origin, b = (0, 0, 2) and margin
// 1, the radius is 3 and the reach 5, so (0, 0, 6) passes and (4, 0, 2) does not.
bool sphereSegmentTest(const Vec3 a, const Vec3 b, float margin, const Vec3 c) {
    Vec3 d, e;
    subVec3(b, a, d);
    float len = lengthVec3(d);
    // When a and b coincide, d stays zero and the whole test becomes a sphere of radius margin
    // around b.
    if (len != 0) scaleVec3(d, 1.0f / len, d);
    subVec3(c, b, e);
    float reach = 2 * len + margin;
    // A cheap rejection on the squared distance from b, made before the projection. It also cuts
    // off the far rim of the cylinder.
    if (lengthVec3Squared(e) > reach * reach) return false;
    float p = dotVec3(d, e);
    if (p < -(len + margin) || p > reach) return false;
    Vec3 closest;
    scaleAddVec3(b, p, d, closest);
    float r = len + margin;
    return distance3Squared(c, closest) < r * r;
}

// Returns the caller's own buffer, so the call can be used directly as an argument of another.
char* prettyPrintFloat(char* buffer, float value, int size) {
    // One implementation of the compact form: the engine's own directive.
    bufPrintf(buffer, size, "%F", double(value));
    return buffer;
}

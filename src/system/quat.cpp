// Quaternions: conversions to and from Mat3, angle sets and axis-angle pairs, products, blending.
#include "system/quat.h"

namespace {

// Both angle readers treat w above this as no rotation. acos(0.9999) is about 0.0141, so turns
// below about 0.028 radians (1.6 degrees) come back as 0.
constexpr float kNoRotationW = 0.9999f;
// Applied to the squared length, so the length itself may be off by about half of this.
constexpr float kUnitTolerance = 0.0001f;

float quatDot(const Quat a, const Quat b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

}  // namespace

void quatXAxis(const Quat q, Vec3 out) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    setVec3(out, 1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w));
}

void quatYAxis(const Quat q, Vec3 out) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    setVec3(out, 2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w));
}

void quatZAxis(const Quat q, Vec3 out) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    setVec3(out, 2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y));
}

// Nothing is normalised here, so q must have unit length: (0, 0, 1, 0) gives -1 for out[0][0],
// while (0, 0, 2, 0) gives 1 - 2 * 4 = -7.
void quatToMat3(const Quat q, Mat3 out) {
    // The three axes at once (the per-frame posing of every bone comes through here).
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, xw = x * w, yw = y * w,
                zw = z * w;
    setVec3(out[0], 1 - 2 * (yy + zz), 2 * (xy - zw), 2 * (xz + yw));
    setVec3(out[1], 2 * (xy + zw), 1 - 2 * (xx + zz), 2 * (yz - xw));
    setVec3(out[2], 2 * (xz - yw), 2 * (yz + xw), 1 - 2 * (xx + yy));
}

// The trace branch yields w < 0, the negation of the usual choice: the same rotation, and
// quatMakeWPositive gives the other sign where a caller wants it.
void mat3ToQuat(const Mat3 m, Quat out) {
    float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4 * w * w - 1, so here |w| is above 0.5 and the division by root
    // is well conditioned. The identity has trace 3, root 2, s 0.25 and yields (0, 0, 0, -1).
    if (trace > 0) {
        float root = std::sqrt(trace + 1);
        float s = 0.5f / root;
        out[3] = -0.5f * root;
        out[0] = s * (m[1][2] - m[2][1]);
        out[1] = s * (m[2][0] - m[0][2]);
        out[2] = s * (m[0][1] - m[1][0]);
        return;
    }
    // With w small, the largest diagonal element picks the largest of x, y and z to divide by,
    // which keeps root at 1 or more. A half turn about x, diag(1, -1, -1), gives i = 0, root 2 and
    // r[0] = 1.
    int i = 0;
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    float root = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1);
    float s = root != 0 ? 0.5f / root : 0;
    Quat r;
    r[i] = 0.5f * root;
    r[3] = -s * (m[j][k] - m[k][j]);
    r[j] = s * (m[i][j] + m[j][i]);
    r[k] = s * (m[i][k] + m[k][i]);
    for (int n = 0; n < 4; n++) out[n] = r[n];
}

void quatFromPYR(const Vec3 pyr, Quat out) {
    Mat3 m;
    createMat3PYR(m, pyr);
    mat3ToQuat(m, out);
}

// The sign of q has no effect, as each matrix entry is built from products of two components.
void quatToAngles(const Quat q, Vec3 out) {
    Mat3 m;
    quatToMat3(q, m);
    getMat3AnglesAlt(m, out);
}

void quatFromAngleX(Quat out, float angle) {
    out[0] = std::sin(angle / 2); out[1] = 0; out[2] = 0; out[3] = std::cos(angle / 2);
}

void quatFromAngleY(Quat out, float angle) {
    out[0] = 0; out[1] = std::sin(angle / 2); out[2] = 0; out[3] = std::cos(angle / 2);
}

// In this row-vector convention a positive angle, in radians, turns +x towards -y.
void quatFromAngleZ(Quat out, float angle) {
    out[0] = 0; out[1] = 0; out[2] = std::sin(angle / 2); out[3] = std::cos(angle / 2);
}

void quatToAxisAngle(const Quat q, Vec3 axis, float* angle) {
    float w = q[3];
    float sinHalfSquared = 1 - w * w;
    // w near -1 (which mat3ToQuat produces for near-identity matrices) is a full turn about an
    // undefined axis: dividing by its zero sine would give NaNs.
    if (w > kNoRotationW || !(sinHalfSquared > 0)) {
        // Any unit axis would do for a turn this close to none or to a full one; callers still get
        // a usable direction.
        setVec3(axis, 0, 1, 0);
        *angle = w > kNoRotationW ? 0 : 2 * std::acos(w < -1 ? -1.0f : w);
        return;
    }
    *angle = 2 * std::acos(w);
    float inv = 1 / std::sqrt(sinHalfSquared);
    setVec3(axis, q[0] * inv, q[1] * inv, q[2] * inv);
}

float quatGetAngle(const Quat q) {
    float w = q[3];
    if (w > kNoRotationW) return 0;
    // Only the low side needs a clamp, since w above 1 has already returned 0. Negative w gives
    // angles beyond pi: w = -0.5 reads as 240 degrees, not 120.
    return 2 * std::acos(w < -1 ? -1.0f : w);
}

void quatMultiply(const Quat a, const Quat b, Quat out) {
    Vec3 cross;
    // The operand order b, a makes b the first rotation applied; swapping it would reverse the
    // order.
    crossVec3(b, a, cross);
    float x = a[3] * b[0] + b[3] * a[0] + cross[0];
    float y = a[3] * b[1] + b[3] * a[1] + cross[1];
    float z = a[3] * b[2] + b[3] * a[2] + cross[2];
    float w = a[3] * b[3] - dotVec3(a, b);
    // Written only after all four are computed, so out may be a or b.
    out[0] = x; out[1] = y; out[2] = z; out[3] = w;
}

void quatConjugate(Quat dst, const Quat src) {
    dst[0] = -src[0]; dst[1] = -src[1]; dst[2] = -src[2]; dst[3] = src[3];
}

void quatRotateVec3(const Quat q, const Vec3 v, Vec3 out) {
    Mat3 m;
    quatToMat3(q, m);
    mulVecMat3(m, v, out);
}

void quatRotateVec2Z(const Quat q, const Vec3 v, Vec3 out) {
    float z = q[2], w = q[3];
    // Double-angle formulas turn the half-angle sine and cosine into those of the full angle. With
    // z = w = 0.7071, c is 0 and s is 1, so (1, 0, 5) becomes (0, -1, 5).
    float c = w * w - z * z, s = 2 * w * z;
    float x = v[0], y = v[1];
    setVec3(out, x * c + s * y, y * c - s * x, v[2]);
}

void quatNormalize(Quat q) {
    float lenSquared = quatDot(q, q);
    if (lenSquared <= 0) {
        q[0] = 0; q[1] = 0; q[2] = 0; q[3] = 1;
        return;
    }
    float inv = 1 / std::sqrt(lenSquared);
    for (int i = 0; i < 4; i++) q[i] *= inv;
}

float quatInterp(float t, const Quat from, const Quat to, Quat out) {
    float d = quatDot(from, to);
    // A negative dot product means that from and -to lie closer together, so to is blended in
    // negated; at t = 1 the result is then -to, the same rotation.
    float u = d >= 0 ? t : -t;
    for (int i = 0; i < 4; i++) out[i] = (1 - t) * from[i] + u * to[i];
    quatNormalize(out);
    return d;
}

// Rebuilds w for a unit quaternion from the other three: (0.6, 0, 0) gives 0.8. The root is never
// negative, so x, y and z must come from a quaternion whose w was not negative, as
// quatMakeWPositive leaves it.
void quatCalcW(Quat q) {
    float w2 = 1 - q[0] * q[0] - q[1] * q[1] - q[2] * q[2];
    q[3] = w2 > 0 ? std::sqrt(w2) : 0;
}

void quatMakeWPositive(Quat q) {
    if (q[3] < 0)
        for (int i = 0; i < 4; i++) q[i] = -q[i];
}

bool quatIsUnit(const Quat q) { return std::fabs(quatDot(q, q) - 1) < kUnitTolerance; }

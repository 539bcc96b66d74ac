// Vectors, matrices and angle sets: the geometric conventions every module that places things uses.
//
// Vectors are rows: p' = p.x*row0 + p.y*row1 + p.z*row2 (+ row3 for a Mat4), so the product A*B
// applies A first, then B. +Y is up and an unrotated object faces +Z: Mat3 row 0 is the object's
// x axis, row 1 its up axis and row 2 the direction it faces. Angle sets are radians read as
// (pitch, yaw, roll). Nothing here allocates or locks.
#pragma once

#include <cmath>
#include <cstdint>

typedef float Vec2[2];
typedef float Vec3[3];
typedef float Vec4[4];  // planes (normal, distance) and colours
typedef Vec3 Mat3[3];
typedef Vec3 Mat4[4];  // a Mat3 followed by the position row
typedef Vec4 Mat44[4];

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;
inline constexpr float kHalfPi = 1.57079632679489661923f;

// Squared distance at or below which two points are the same (set through
// setNearSameVec3Tolerance with a plain distance). Starts at 0.001.
extern float nearSameVec3Tolerance;
void setNearSameVec3Tolerance(float tolerance);

// cos and sin of i/256 of a full turn; filled by initSinCosTables (or the first tableSin/tableCos).
extern float mathCosTable[256];
extern float mathSinTable[256];

// ---- short vector operations ----

inline void setVec3(Vec3 v, float x, float y, float z) { v[0] = x; v[1] = y; v[2] = z; }
inline void zeroVec3(Vec3 v) { v[0] = v[1] = v[2] = 0; }
inline void copyVec3(Vec3 dst, const Vec3 src) { dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2]; }
inline void copyVec2(Vec2 dst, const Vec2 src) { dst[0] = src[0]; dst[1] = src[1]; }
inline void copyVec4(Vec4 dst, const Vec4 src) {
    dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2]; dst[3] = src[3];
}
inline void addVec3(const Vec3 a, const Vec3 b, Vec3 out) {
    out[0] = a[0] + b[0]; out[1] = a[1] + b[1]; out[2] = a[2] + b[2];
}
inline void subVec3(const Vec3 a, const Vec3 b, Vec3 out) {
    out[0] = a[0] - b[0]; out[1] = a[1] - b[1]; out[2] = a[2] - b[2];
}
inline void scaleVec3(const Vec3 v, float s, Vec3 out) {
    out[0] = v[0] * s; out[1] = v[1] * s; out[2] = v[2] * s;
}
// out = a + s*b
inline void scaleAddVec3(const Vec3 a, float s, const Vec3 b, Vec3 out) {
    out[0] = a[0] + s * b[0]; out[1] = a[1] + s * b[1]; out[2] = a[2] + s * b[2];
}
inline float dotVec3(const Vec3 a, const Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void crossVec3(const Vec3 a, const Vec3 b, Vec3 out) {
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x; out[1] = y; out[2] = z;
}
inline float lengthVec3Squared(const Vec3 v) { return dotVec3(v, v); }
inline float lengthVec3(const Vec3 v) { return std::sqrt(dotVec3(v, v)); }
inline float distance3Squared(const Vec3 a, const Vec3 b) {
    float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}
inline bool nearSameVec3(const Vec3 a, const Vec3 b) {
    return distance3Squared(a, b) <= nearSameVec3Tolerance;
}
inline void identityMat3(Mat3 m) {
    m[0][0] = 1; m[0][1] = 0; m[0][2] = 0;
    m[1][0] = 0; m[1][1] = 1; m[1][2] = 0;
    m[2][0] = 0; m[2][1] = 0; m[2][2] = 1;
}
inline void identityMat4(Mat4 m) { identityMat3(m); zeroVec3(m[3]); }

// ---- products and transforms (outputs may alias inputs) ----

void mulMat3(const Mat3 a, const Mat3 b, Mat3 out);
void mulMat4(const Mat4 a, const Mat4 b, Mat4 out);
void mulMat44(const Mat44 a, const Mat44 b, Mat44 out);
void mulMat3Swapped(const Mat3 a, const Mat3 b, Mat3 out);  // b applied first
void mulMat4Swapped(const Mat4 a, const Mat4 b, Mat4 out);
void mulMat44Swapped(const Mat44 a, const Mat44 b, Mat44 out);
void mulVecMat3(const Mat3 m, const Vec3 v, Vec3 out);
void mulVecMat4(const Mat4 m, const Vec3 v, Vec3 out);
void mulVecMat3Transpose(const Mat3 m, const Vec3 v, Vec3 out);
void mulVecMat4Transpose(const Mat4 m, const Vec3 v, Vec3 out);

// ---- inverses, copies, transposes and scales ----

int invertMat3(const Mat3 m, Mat3 out);  // 0 (out untouched) when |det| < 0.00001
int invertMat4(const Mat4 m, Mat4 out);
int invertMat44(const Mat44 m, Mat44 out);
int invertMat2(float a, float b, float c, float d, Vec2 row0, Vec2 row1);
int invertMat2D(double a, double b, double c, double d, double row0[2], double row1[2]);
void copyMat3(Mat3 dst, const Mat3 src);
void copyMat44(Mat44 dst, const Mat44 src);
void zeroMat44(Mat44 m);
void identityMat44(Mat44 m);
void transposeMat3(Mat3 m);
void transposeMat3Copy(Mat3 dst, const Mat3 src);
void transposeMat44(Mat44 m);
void transposeMat44Copy(Mat44 dst, const Mat44 src);
void scaleMat3(const Mat3 src, Mat3 dst, float s);
void scaleMat3Vec3(Mat3 m, const Vec3 v);                       // columns
void scaleMat3Vec3Copy(Mat3 dst, const Vec3 v, const Mat3 src);  // columns
void scaleMat3Rows(Mat3 m, const Vec3 v);
void getMat3Scale(const Mat3 m, Vec3 out);
void normalizeMat3RowsScale(Mat3 m, Vec3 out);
void normalizeMat3Rows(Mat3 m);

// ---- rotations and angles ----

void createMat3PYR(Mat3 out, const Vec3 pyr);  // Z(roll)*X(pitch)*Y(yaw)
void createMat3RYP(Mat3 out, const Vec3 pyr);  // X(pitch)*Y(yaw)*Z(roll)
void createMat3FromAngles(Mat3 out, const Vec3 v);  // Z(v.z)*Y(v.y)*X(v.x)
void getMat3PYR(const Mat3 m, Vec3 pyr);
void getMat3AnglesAlt(const Mat3 m, Vec3 out);
void rotateMat3(const Vec3 pyr, Mat3 m);
void yawMat3(Mat3 m, float angle);  // about the object's own axes
void pitchMat3(Mat3 m, float angle);
void rollMat3(Mat3 m, float angle);
void yawMat3World(Mat3 m, float angle);  // about the parent's axes
void pitchMat3World(Mat3 m, float angle);
void rollMat3World(Mat3 m, float angle);
void pyrToRight(const Vec3 pyr, Vec3 out);
void pyrToUp(const Vec3 pyr, Vec3 out);
void pyrToForward(const Vec3 pyr, Vec3 out);
void mat3FromDirection(const Vec3 dir, Mat3 out);
void dirToYawPitch(const Vec3 dir, float* yaw, float* pitch);
void dirToYawPitchBack(const Vec3 dir, float* yaw, float* pitch);
void dirToPitchYawX(const Vec3 dir, float* a, float* b);
float angleWrapPi(float a);
float subAngle(float a, float b);
float addAngle(float a, float b);
float interpAngle(float t, float from, float to);
void interpPYR(const Vec3 to, const Vec3 from, Vec3 out, float t);
float angleDiff(float a, float b);
void angleDiffVec3(const Vec3 a, const Vec3 b, Vec3 out);
void sinCos(float angle, float* s, float* c);

// ---- orientation builders ----

void createMat3FromZAxis(const Vec3 dir, Mat3 out);
void mat3FromTwoVecs(const Vec3 fwd, const Vec3 up, Mat3 out);
void mat3FromNormal(const Vec3 n, Mat3 out);

// ---- distances, boxes and tests ----

float normalVec3(Vec3 v);  // returns the former length; a zero vector is left as it is
float normalVec2XZ(Vec3 v);
float normalVec2(Vec2 v);
float distance3(const Vec3 a, const Vec3 b);
float distance3XZ(const Vec3 a, const Vec3 b);
float distance3XZSquared(const Vec3 a, const Vec3 b);
float det3(const Vec3 a, const Vec3 b, const Vec3 c);
void lerpVec3(Vec3 out, const Vec3 a, float t, const Vec3 b);  // b + t*(a - b)
bool pointInBox(const Vec3 p, const Vec3 min, const Vec3 max);
bool boxesOverlap(const Vec3 minA, const Vec3 maxA, const Vec3 minB, const Vec3 maxB);
float distanceSqToBox(const Vec3 p, const Vec3 min, const Vec3 max);
// The face of the box first met by the ray from origin through toward (out: the hit point; the
// origin itself when it is inside). Faces behind the origin are never reported.
bool lineHitsBox(const Vec3 origin, const Vec3 toward, const Vec3 min, const Vec3 max, Vec3 out);
int lineCrossMat4Plane(const Vec3 a, const Mat4 m, const Vec3 b, Vec3 out);
bool nearZero(float x);  // |x| < 0.001
// The compact float text of the printf engine's "%F": "%f" without trailing zeros and then
// without a trailing '.', "0" when nothing is left or the value is not finite. Answers buffer.
char* prettyPrintFloat(char* buffer, float value, int size);
bool nearZeroD(double x);
bool nearZeroD12(double x);
bool nearSameDVec2(const double a[2], const double b[2]);
int vec3IsNumber(const Vec3 v);
int vec4IsNumber(const Vec4 v);
int texBasisFromTri(const Vec3 p0, const Vec3 p1, const Vec3 p2, const Vec2 t0, const Vec2 t1,
                    const Vec2 t2, Vec3 tangent, Vec3 binormal);
int texBasisFromTriD(const Vec3 p0, const Vec3 p1, const Vec3 p2, const Vec2 t0, const Vec2 t1,
                     const Vec2 t2, Vec3 tangent, Vec3 binormal);

// ---- tables and integers ----

void initSinCosTables();
float tableSin(float x);  // x in table units: 256 per full turn, x >= 0
float tableCos(float x);
// table: (x, y) pairs by falling x, ending with an entry at or below every input.
float lerpTableDesc(const Vec2* table, float x);
int log2Ceil(int n);
uint32_t pow2Ceil(int n);
int bitsNeeded(uint32_t n);
float sqrtApprox(float x);
bool sphereSegmentTest(const Vec3 a, const Vec3 b, float margin, const Vec3 c);

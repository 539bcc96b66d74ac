// Quaternions (x, y, z, w; w the scalar part): conversions to and from Mat3, products, blending.
//
// Rotating a vector by q means transforming it, as a row, by quatToMat3(q); q and -q are the
// same rotation.
#pragma once

#include "system/mathutil.h"

typedef float Quat[4];

void quatToMat3(const Quat q, Mat3 out);
void quatXAxis(const Quat q, Vec3 out);  // row 0 of quatToMat3
void quatYAxis(const Quat q, Vec3 out);  // row 1
void quatZAxis(const Quat q, Vec3 out);  // row 2
void mat3ToQuat(const Mat3 m, Quat out);
void quatFromPYR(const Vec3 pyr, Quat out);
void quatToAngles(const Quat q, Vec3 out);  // the angle set of createMat3RYP
void quatFromAngleX(Quat out, float angle);
void quatFromAngleY(Quat out, float angle);
void quatFromAngleZ(Quat out, float angle);
void quatToAxisAngle(const Quat q, Vec3 axis, float* angle);
float quatGetAngle(const Quat q);
// Rotating by out equals rotating by b, then by a.
void quatMultiply(const Quat a, const Quat b, Quat out);
void quatConjugate(Quat dst, const Quat src);
void quatRotateVec3(const Quat q, const Vec3 v, Vec3 out);
void quatRotateVec2Z(const Quat q, const Vec3 v, Vec3 out);  // about z, from q.z and q.w only
void quatNormalize(Quat q);  // a zero quaternion becomes the identity (0, 0, 0, 1)
// Normalised linear blend along the shorter way; returns the dot product of from and to.
float quatInterp(float t, const Quat from, const Quat to, Quat out);
void quatCalcW(Quat q);
void quatMakeWPositive(Quat q);
bool quatIsUnit(const Quat q);

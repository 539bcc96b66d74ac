// Quaternions: matrix conversions both ways, products, vector rotation and blending.
#include "system/quat.h"

#include <gtest/gtest.h>

#include "support/vecliteral.h"

#include <random>

namespace {

// Compares component by component, so q and -q fail here although they are the same rotation.
// Where the sign may differ, compare matrices instead. A tolerance of 0 demands equal values.
void expectQuatNear(const Quat a, const Quat b, float tol = 1e-5f) {
    for (int i = 0; i < 4; i++) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

void expectMat3Near(const Mat3 a, const Mat3 b, float tol = 1e-5f) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

// Four independent normal draws, once normalised, favour no direction, so the rotations are spread
// evenly. The callers use fixed seeds, which keeps a failure repeatable.
void randomQuat(std::mt19937& rng, Quat q) {
    std::normal_distribution<float> n;
    for (int i = 0; i < 4; i++) q[i] = n(rng);
    quatNormalize(q);
}

// Ties each single-axis constructor to the matrix builder. X and Z take the same angle on both
// sides, while Y needs it negated.
TEST(Quat, AxisQuaternionsMatchTheMatrixConvention) {
    Quat q;
    Mat3 fromQuat, expected;
    const float a = 0.7f;
    quatFromAngleY(q, a);
    quatToMat3(q, fromQuat);
    createMat3PYR(expected, V3{0, -a, 0});
    expectMat3Near(fromQuat, expected);

    // The elementary Y rotation is written the other way round from X and Z.
    quatFromAngleX(q, a);
    quatToMat3(q, fromQuat);
    createMat3PYR(expected, V3{a, 0, 0});
    expectMat3Near(fromQuat, expected);

    quatFromAngleZ(q, a);
    quatToMat3(q, fromQuat);
    createMat3PYR(expected, V3{0, 0, a});
    expectMat3Near(fromQuat, expected);

    // q still holds the Z rotation here, and fromQuat is its matrix. The axis helpers must return
    // that matrix's rows, not its columns.
    Vec3 x, y, z;
    quatXAxis(q, x);
    quatYAxis(q, y);
    quatZAxis(q, z);
    for (int j = 0; j < 3; j++) {
        EXPECT_FLOAT_EQ(x[j], fromQuat[0][j]);
        EXPECT_FLOAT_EQ(y[j], fromQuat[1][j]);
        EXPECT_FLOAT_EQ(z[j], fromQuat[2][j]);
    }
}

TEST(Quat, MatrixRoundTripOnEveryBranch) {
    Mat3 id;
    identityMat3(id);
    Quat q;
    // The identity comes back with w = -1, not +1. Both signs mean the same rotation, but the
    // exact sign is pinned here, and the axis-angle test relies on this case.
    mat3ToQuat(id, q);
    const Quat negIdentity = {0, 0, 0, -1};
    expectQuatNear(q, negIdentity, 0);

    // Half turns have a trace of -1 and take the largest-diagonal branch for each axis.
    const Vec3 angles[] = {{kPi, 0, 0}, {0, kPi, 0}, {0, 0, kPi}, {0.3f, 2.9f, -0.2f},
                           {2.8f, 0.1f, 3.0f}, {0, 0, 0}};
    // The round trip is judged on matrices because the quaternion's sign is free. The unit check
    // matters separately, as a quaternion of another length would not describe a pure rotation.
    for (const Vec3& a : angles) {
        Mat3 m, back;
        createMat3PYR(m, a);
        mat3ToQuat(m, q);
        EXPECT_TRUE(quatIsUnit(q));
        quatToMat3(q, back);
        expectMat3Near(back, m);
    }
    std::mt19937 rng(17);
    for (int n = 0; n < 500; n++) {
        Quat r;
        Mat3 m, back;
        randomQuat(rng, r);
        quatToMat3(r, m);
        mat3ToQuat(m, q);
        quatToMat3(q, back);
        expectMat3Near(back, m, 2e-5f);
    }
}

// Checks that rotating by quaternion, by matrix and by a product all agree, which fixes the
// multiplication order as well as the formulas.
TEST(Quat, RotationProductsAndVectors) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-4, 4);
    for (int n = 0; n < 100; n++) {
        Quat a, b, ab;
        randomQuat(rng, a);
        randomQuat(rng, b);
        const Vec3 v = {u(rng), u(rng), u(rng)};
        Mat3 m;
        Vec3 viaQuat, viaMat, viaB, viaBA, direct;
        quatToMat3(a, m);
        quatRotateVec3(a, v, viaQuat);
        mulVecMat3(m, v, viaMat);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(viaQuat[i], viaMat[i], 1e-5f);

        // Swapping the arguments would give a different rotation for most random pairs. The
        // tolerance is looser than above because the compared value passes through two rotations
        // and their rounding.
        quatMultiply(a, b, ab);  // b, then a
        quatRotateVec3(b, v, viaB);
        quatRotateVec3(a, viaB, viaBA);
        quatRotateVec3(ab, v, direct);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(direct[i], viaBA[i], 1e-4f);

        Quat conj, none;
        // The destination comes first here but last in quatMultiply. A unit quaternion times its
        // conjugate is the identity; fabs accepts either sign of w.
        quatConjugate(conj, a);
        quatMultiply(a, conj, none);
        EXPECT_NEAR(std::fabs(none[3]), 1, 1e-5f);
    }

    Quat z;
    quatFromAngleZ(z, 1.2f);
    const Vec3 v = {1, 2, 3};
    Vec3 full, flat;
    quatRotateVec3(z, v, full);
    // The Z-only shortcut must match the full rotation in all three components, so it also has to
    // write the unchanged z of 3.
    quatRotateVec2Z(z, v, flat);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(flat[i], full[i], 1e-5f);
}

TEST(Quat, AnglesAndAxisAngle) {
    const Vec3 pyr = {0.4f, -1.0f, 0.6f};
    Quat q;
    Mat3 m, back;
    quatFromPYR(pyr, q);
    quatToMat3(q, back);
    createMat3PYR(m, pyr);
    expectMat3Near(back, m);

    // quatToAngles returns angles in the order createMat3RYP takes, not the PYR order used just
    // above. Mixing the two would fail, since rotations about different axes do not commute.
    const Vec3 ryp = {0.2f, 0.5f, -0.9f};
    Vec3 out;
    createMat3RYP(m, ryp);
    mat3ToQuat(m, q);
    quatToAngles(q, out);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], ryp[i], 1e-5f);

    Vec3 axis;
    float angle;
    quatFromAngleX(q, 1.0f);
    quatToAxisAngle(q, axis, &angle);
    EXPECT_NEAR(angle, 1.0f, 1e-5f);
    EXPECT_NEAR(axis[0], 1, 1e-5f);
    EXPECT_NEAR(quatGetAngle(q), 1.0f, 1e-5f);

    struct Case { Quat q; float angle; };
    // With no vector part there is no axis to recover, so a fixed one with y = 1 is expected. The
    // angle is 2 * acos(w): 0 for w = 1 and 2 pi for w = -1. The last w lies just outside acos's
    // domain, as rounding can produce, and would give NaN without clamping.
    const Case noAxis[] = {{{0, 0, 0, 1}, 0}, {{0, 0, 0, -1}, 2 * kPi}, {{0, 0, 0, -1.0000001f}, 2 * kPi}};
    for (const Case& c : noAxis) {
        quatToAxisAngle(c.q, axis, &angle);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        EXPECT_EQ(axis[1], 1);  // never NaN, even for the w of -1 that mat3ToQuat yields
        EXPECT_FALSE(std::isnan(quatGetAngle(c.q)));
    }
}

TEST(Quat, InterpolationTakesTheShortWay) {
    Quat a, b, out;
    quatFromAngleY(a, 0.2f);
    quatFromAngleY(b, 1.0f);
    quatInterp(0, a, b, out);
    expectQuatNear(out, a);
    quatInterp(1, a, b, out);
    expectQuatNear(out, b);

    // negB is the same rotation as b, but its dot product with a is about -0.92 (minus the cosine
    // of half the 0.8 difference). The blend must still take the short arc, so both midpoints are
    // compared as matrices.
    Quat negB = {-b[0], -b[1], -b[2], -b[3]};
    Quat viaNeg;
    float d = quatInterp(0.5f, a, negB, viaNeg);
    EXPECT_LT(d, 0);
    quatInterp(0.5f, a, b, out);
    Mat3 m1, m2;
    quatToMat3(out, m1);
    quatToMat3(viaNeg, m2);
    expectMat3Near(m1, m2);

    // q and -q blend to q, not to a zero quaternion.
    Quat negA = {-a[0], -a[1], -a[2], -a[3]};
    quatInterp(0.5f, a, negA, out);
    expectQuatNear(out, a);
}

TEST(Quat, NormaliseAndComponentHelpers) {
    // A zero quaternion has no direction to keep and dividing by its length would give NaN, so it
    // becomes the identity.
    Quat zero = {0, 0, 0, 0};
    quatNormalize(zero);
    const Quat identity = {0, 0, 0, 1};
    expectQuatNear(zero, identity, 0);

    // The length is sqrt(9 + 16) = 5, giving 3/5 and 4/5.
    Quat q = {0, 3, 0, 4};
    quatNormalize(q);
    const Quat unit = {0, 0.6f, 0, 0.8f};
    expectQuatNear(q, unit);
    EXPECT_TRUE(quatIsUnit(q));
    const Quat longer = {0, 0, 0, 1.001f};
    EXPECT_FALSE(quatIsUnit(longer));

    // The incoming w is ignored and rebuilt as sqrt(1 - 0.36) = 0.8. For the second input 1 - 1 -
    // 1 is negative, so w becomes 0 instead of the root's NaN.
    Quat w = {0.6f, 0, 0, 123};
    quatCalcW(w);
    EXPECT_FLOAT_EQ(w[3], 0.8f);
    Quat over = {1, 1, 0, 5};
    quatCalcW(over);
    EXPECT_EQ(over[3], 0);

    // All four components flip together, which keeps the rotation; flipping w alone would invert
    // it. Negation is exact, hence the zero tolerance.
    Quat neg = {0.1f, -0.2f, 0.3f, -0.9f};
    quatMakeWPositive(neg);
    const Quat pos = {-0.1f, 0.2f, -0.3f, 0.9f};
    expectQuatNear(neg, pos, 0);
}

}  // namespace

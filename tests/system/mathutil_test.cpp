// Vector and matrix math: conventions, angle round trips, inverses, builders, box tests, helpers.
#include "system/mathutil.h"

#include <gtest/gtest.h>

#include "support/vecliteral.h"

#include <cmath>
#include <cstring>
#include <random>
#include <utility>

namespace {

// Default tolerance, absolute and per component. Tests pass a larger one where values are big or
// several roundings add up, and 0 where the result must be exact.
constexpr float kTol = 1e-5f;

void expectVec3Near(const Vec3 a, const Vec3 b, float tol = kTol) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

void expectMat3Near(const Mat3 a, const Mat3 b, float tol = kTol) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i << "," << j;
}

// A Mat4 may be passed here too: it is four rows of three floats, so the parameter sees its first
// three rows and the offset row is left out of the check.
void expectIdentity3(const Mat3 m, float tol = kTol) {
    Mat3 id;
    identityMat3(id);
    expectMat3Near(m, id, tol);
}

// Packs loose radians in the order pitch, yaw, roll. Given a Mat4, it fills the three rotation
// rows and leaves row 3 for the caller to set.
void pyrMat(Mat3 m, float p, float y, float r) {
    const Vec3 pyr = {p, y, r};
    createMat3PYR(m, pyr);
}

// Angles with every corner of the range: gimbal poles, quarter-turn rolls, the wrap at pi.
void randomPyr(std::mt19937& rng, Vec3 pyr) {
    // Pitch is drawn from a half turn and the other two from a full turn, which already covers
    // every orientation.
    std::uniform_real_distribution<float> full(-kPi, kPi), half(-kHalfPi, kHalfPi);
    static const float specials[] = {0, kHalfPi, -kHalfPi, kPi, -kPi, kHalfPi - 1e-4f, 1e-7f};
    for (int i = 0; i < 3; i++) {
        pyr[i] = i == 0 ? half(rng) : full(rng);
        // About one component in five is replaced by a special angle. Pitch can then become plus
        // or minus pi, outside its usual half turn, so callers compare rebuilt matrices and not
        // angles. The modulus 7 must match the length of specials.
        if (rng() % 5 == 0) pyr[i] = specials[rng() % 7];
    }
}

TEST(MathConventions, PyrMatrixRowsAndAxes) {
    Mat3 m;
    pyrMat(m, 0, 0, 0);
    expectIdentity3(m);

    pyrMat(m, 0, kHalfPi, 0);  // yaw turns the facing from +Z to +X
    const Vec3 plusX = {1, 0, 0}, plusY = {0, 1, 0}, minusY = {0, -1, 0};
    expectVec3Near(m[2], plusX);
    pyrMat(m, kHalfPi, 0, 0);  // pitch raises it to +Y
    expectVec3Near(m[2], plusY);
    pyrMat(m, 0, 0, kHalfPi);  // roll turns the x axis toward -Y
    expectVec3Near(m[0], minusY);

    // Every orientation is a proper rotation: row0 x row1 = row2.
    std::mt19937 rng(7);
    // A mirrored basis also has perpendicular unit rows, but its cross product comes out as minus
    // row 2, so this check catches a flipped axis.
    for (int n = 0; n < 50; n++) {
        Vec3 pyr, cross;
        randomPyr(rng, pyr);
        createMat3PYR(m, pyr);
        crossVec3(m[0], m[1], cross);
        expectVec3Near(cross, m[2]);
    }
}

// Vectors are rows: v times a times b means a acts first. Random rotations with offsets hardly
// ever commute, so a product taken in the wrong order misses the point reached by applying the two
// matrices one after the other.
TEST(MathConventions, ProductsApplyLeftFirst) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-5, 5);
    for (int n = 0; n < 20; n++) {
        Mat4 a, b, ab, ba;
        Vec3 pa, pb;
        randomPyr(rng, pa);
        randomPyr(rng, pb);
        createMat3PYR(a, pa);
        createMat3PYR(b, pb);
        scaleMat3(a, a, 1.5f);
        setVec3(a[3], u(rng), u(rng), u(rng));
        setVec3(b[3], u(rng), u(rng), u(rng));
        const Vec3 v = {u(rng), u(rng), u(rng)};
        Vec3 viaA, viaAB, direct, viaB, viaBA;
        mulMat4(a, b, ab);
        mulVecMat4(a, v, viaA);
        mulVecMat4(b, viaA, viaAB);
        mulVecMat4(ab, v, direct);
        // Looser than kTol because coordinates grow: v is at most 8.7 long, the scale of 1.5 makes
        // that 13, and two offsets of up to 8.7 bring it to about 30, with rounding in each of the
        // products.
        expectVec3Near(direct, viaAB, 1e-4f);

        mulMat4Swapped(a, b, ba);  // b first, then a
        mulVecMat4(b, v, viaB);
        mulVecMat4(a, viaB, viaBA);
        mulVecMat4(ba, v, direct);
        expectVec3Near(direct, viaBA, 1e-4f);
    }
}

TEST(MathConventions, RotationBuildersAgreeWithElementaryProducts) {
    std::mt19937 rng(11);
    for (int n = 0; n < 30; n++) {
        Vec3 a;
        randomPyr(rng, a);
        Mat3 x, y, z, yz, xyz, zy, zyx, got;
        pyrMat(x, a[0], 0, 0);
        pyrMat(y, 0, a[1], 0);
        pyrMat(z, 0, 0, a[2]);

        // createMat3RYP must equal x times y times z: the turn by a[0] acts first, then a[1], then
        // a[2].
        mulMat3(y, z, yz);
        mulMat3(x, yz, xyz);
        createMat3RYP(got, a);
        expectMat3Near(got, xyz);

        // The same three angles composed the other way round: the a[2] turn acts first and the
        // a[0] turn last.
        const Vec3 v = {a[0], a[1], a[2]};
        mulMat3(z, y, zy);
        mulMat3(zy, x, zyx);
        createMat3FromAngles(got, v);
        expectMat3Near(got, zyx);

        // rotateMat3 on the identity rebuilds createMat3PYR step by step.
        Mat3 pyr;
        createMat3PYR(pyr, a);
        identityMat3(got);
        rotateMat3(a, got);
        expectMat3Near(got, pyr);

        // The three direction helpers must agree with the rows of the full matrix: right is row 0,
        // up is row 1 and forward is row 2.
        Vec3 right, up, fwd;
        pyrToRight(a, right);
        pyrToUp(a, up);
        pyrToForward(a, fwd);
        expectVec3Near(right, pyr[0]);
        expectVec3Near(up, pyr[1]);
        expectVec3Near(fwd, pyr[2]);
    }
}

TEST(MathConventions, LocalAndWorldRotations) {
    Mat3 m, expected, r;
    // All three angles are non-zero so that the matrix's own axes differ from the world's. From
    // the identity, the local and world forms could not be told apart by axis.
    pyrMat(m, 0.3f, -1.1f, 0.8f);
    const float a = 0.6f;
    // The axis is laid out like a pitch, yaw, roll triple, so multiplying it by the angle gives
    // the input for pyrMat: {0, 1, 0} becomes a pure yaw of 0.6.
    struct Case { void (*local)(Mat3, float); void (*world)(Mat3, float); Vec3 axis; };
    const Case cases[] = {
        {yawMat3, yawMat3World, {0, 1, 0}},
        {pitchMat3, pitchMat3World, {1, 0, 0}},
        {rollMat3, rollMat3World, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Mat3 elem, elemNeg, got;
        pyrMat(elem, c.axis[0] * a, c.axis[1] * a, c.axis[2] * a);
        pyrMat(elemNeg, -c.axis[0] * a, -c.axis[1] * a, -c.axis[2] * a);
        copyMat3(got, m);
        c.local(got, a);
        mulMat3(elem, m, expected);  // R(a)*m
        expectMat3Near(got, expected);
        // Both functions turn the matrix in place, so the second call needs a fresh copy of m.
        copyMat3(got, m);
        c.world(got, a);
        // The world form multiplies on the other side and with the opposite sign. Code that swaps
        // a local call for a world one must allow for both differences.
        mulMat3(m, elemNeg, r);  // m*R(-a)
        expectMat3Near(got, r);
    }
}

TEST(MathAngles, GetPyrKnownCases) {
    struct Case { Vec3 in, out; };
    // At the upper pole only yaw minus roll can be recovered: 0.5 - 0.3 = 0.2. At the lower pole
    // it is the sum, 0.5 + 0.3 = 0.8. A pitch of 2.0 is past the pole, so it comes back as pi -
    // 2.0 = 1.1416 with yaw and roll both turned by half a turn.
    const Case cases[] = {
        {{0.3f, 0.7f, -0.4f}, {0.3f, 0.7f, -0.4f}},
        {{kHalfPi, 0.5f, 0.3f}, {kHalfPi, 0.2f, 0}},  // the pole: yaw absorbs the roll
        {{-kHalfPi, 0.5f, 0.3f}, {-kHalfPi, 0.8f, 0}},
        {{2.0f, 0.4f, 0.1f}, {kPi - 2.0f, 0.4f - kPi, 0.1f - kPi}},  // beyond the pole
    };
    for (const Case& c : cases) {
        Mat3 m;
        Vec3 got;
        createMat3PYR(m, c.in);
        getMat3PYR(m, got);
        expectVec3Near(got, c.out, 1e-4f);
    }
}

TEST(MathAngles, GetPyrRoundTripsOverRandomRotations) {
    std::mt19937 rng(2024);
    for (int n = 0; n < 2000; n++) {
        Vec3 pyr, back;
        Mat3 m, again;
        randomPyr(rng, pyr);
        createMat3PYR(m, pyr);
        // Different triples can name one orientation, so the angles are not compared with the
        // input. Rebuilding a matrix from them and comparing that is the real round trip.
        getMat3PYR(m, back);
        EXPECT_GE(back[0], -kHalfPi - 1e-6f);
        EXPECT_LE(back[0], kHalfPi + 1e-6f);
        createMat3PYR(again, back);
        // Within the pole's band (|1 - |sin pitch|| < 0.00001, a cosine of pitch up to about
        // 0.0045) roll is folded into yaw and the terms scaled by that cosine are dropped.
        bool pole = std::fabs(1.0 - std::fabs(double(m[2][1]))) < 0.00001;
        // The terms dropped inside the band can reach 0.0045, just under 5e-3. The special pitch
        // of half pi less 1e-4 lands in it: its sine is about 5e-9 short of 1.
        float tol = pole ? 5e-3f : 2e-4f;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                ASSERT_NEAR(again[i][j], m[i][j], tol)
                    << "pyr " << pyr[0] << " " << pyr[1] << " " << pyr[2];
    }
}

TEST(MathAngles, AnglesAltInvertsRyp) {
    const Vec3 plain = {0.4f, -0.9f, 1.3f};
    Mat3 m;
    Vec3 got;
    createMat3RYP(m, plain);
    getMat3AnglesAlt(m, got);
    expectVec3Near(got, plain, 1e-5f);

    // Here the middle angle is the one at the pole, and the first angle absorbs the third: 0.7 -
    // 0.2 = 0.5, with the third reported as 0.
    const Vec3 pole = {0.7f, kHalfPi, 0.2f};
    createMat3RYP(m, pole);
    getMat3AnglesAlt(m, got);
    const Vec3 expected = {0.5f, kHalfPi, 0};
    expectVec3Near(got, expected, 1e-4f);

    // randomPyr draws the middle angle from a full turn, so the recovered triple may differ from
    // a. The rebuilt matrices are what must match.
    std::mt19937 rng(5);
    for (int n = 0; n < 500; n++) {
        Vec3 a;
        Mat3 again;
        randomPyr(rng, a);
        createMat3RYP(m, a);
        getMat3AnglesAlt(m, got);
        createMat3RYP(again, got);
        expectMat3Near(again, m, 2e-4f);
    }
}

TEST(MathAngles, WrapsDifferencesAndBlends) {
    struct Wrap { float in, out; };
    // The range is open at -pi and closed at pi: -pi comes back as pi. 4.0 becomes 4.0 - 6.2832 =
    // -2.2832.
    const Wrap wraps[] = {{-kPi, kPi}, {kPi, kPi}, {0.5f, 0.5f}, {4.0f, 4.0f - kTwoPi}, {-4.0f, kTwoPi - 4.0f}};
    for (const Wrap& w : wraps) EXPECT_NEAR(angleWrapPi(w.in), w.out, 1e-6f) << w.in;
    EXPECT_NEAR(addAngle(3, 1), 4 - kTwoPi, 1e-6f);
    EXPECT_NEAR(subAngle(-3, 1), kTwoPi - 4, 1e-6f);

    // The short way round through pi.
    EXPECT_NEAR(interpAngle(0.5f, 3.0f, -3.0f), 3.0f + (kTwoPi - 6.0f) / 2, 1e-5f);
    const Vec3 from = {3.0f, 0, -0.5f}, to = {-3.0f, 1, 0.5f};
    Vec3 mid;
    interpPYR(to, from, mid, 0.5f);
    // From 3 to -3 the short way is 2 pi - 6 = 0.2832, not 6, so halfway lies at 3 + 0.1416, which
    // is pi. The other two components are plain averages.
    const Vec3 expected = {3.0f + (kTwoPi - 6.0f) / 2, 0.5f, 0};
    expectVec3Near(mid, expected);

    struct Diff { float a, b, out; };
    // The result is b minus a, brought into the half turn either side: from 3 to -3 is -6 + 6.2832
    // = 0.2832. Ten whole turns in a must cancel out, and near 63 a float is coarser, hence the
    // tolerance of 1e-4. A difference of exactly pi keeps its sign.
    const Diff diffs[] = {
        {0.1f, -0.1f, -0.2f}, {3.0f, -3.0f, kTwoPi - 6.0f}, {-3.0f, 3.0f, 6.0f - kTwoPi},
        {10 * kTwoPi + 0.5f, 0.25f, -0.25f}, {0, kPi, kPi},
    };
    for (const Diff& d : diffs) EXPECT_NEAR(angleDiff(d.a, d.b), d.out, 1e-4f) << d.a << " " << d.b;
    // Huge angles still come back (no stepping by 2 pi).
    EXPECT_LE(std::fabs(angleDiff(1e30f, -1e30f)), kPi + 1e-5f);
}

TEST(MathAngles, DirectionsToAngles) {
    const Vec3 dir = {1, 1, 1};
    float yaw, pitch;
    // Yaw is measured from +Z toward +X, so equal x and z give a quarter of pi. Pitch is the
    // height 1 over the horizontal length, the square root of 2.
    dirToYawPitch(dir, &yaw, &pitch);
    EXPECT_NEAR(yaw, kPi / 4, 1e-6f);
    EXPECT_NEAR(pitch, std::atan2(1.0f, std::sqrt(2.0f)), 1e-6f);
    // The back form gives the heading of the opposite direction: pi / 4 - pi = -3 pi / 4.
    dirToYawPitchBack(dir, &yaw, &pitch);
    EXPECT_NEAR(yaw, -3 * kPi / 4, 1e-6f);

    Mat3 m;
    mat3FromDirection(dir, m);
    Vec3 n = {1, 1, 1};
    normalVec3(n);
    expectVec3Near(m[2], n);
    EXPECT_NEAR(m[0][1], 0, 1e-6f);  // no roll: the x axis stays level
}

TEST(MathInverse, Mat3AndMat4) {
    Mat3 singular = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0.000005f}};
    Mat3 out;
    // Filled with a marker value so that the check below can prove a refused inversion leaves the
    // output untouched. The determinant here is 5e-6.
    for (auto& row : out) setVec3(row, 7, 7, 7);
    EXPECT_EQ(invertMat3(singular, out), 0);
    for (auto& row : out)
        for (float v : row) EXPECT_EQ(v, 7);

    Mat4 m, inv, prod;
    pyrMat(m, 0.5f, 1.0f, -0.3f);
    // Unequal scales make the matrix non-orthonormal, so a mere transpose would not pass as its
    // inverse. The determinant is 2 * 3 * 0.5 = 3.
    scaleMat3Rows(m, V3{2, 3, 0.5f});
    setVec3(m[3], 4, -5, 6);
    ASSERT_EQ(invertMat4(m, inv), 1);
    mulMat4(m, inv, prod);
    expectIdentity3(prod, 1e-5f);
    const Vec3 zero = {0, 0, 0};
    expectVec3Near(prod[3], zero, 1e-4f);

    // For an orthonormal transform the transposed product is the inverse.
    Mat4 rigid;
    // Unit, perpendicular rows are what let the transposed product undo the forward one. With a
    // scale in the matrix this round trip would fail.
    pyrMat(rigid, -0.2f, 2.0f, 0.9f);
    setVec3(rigid[3], 1, 2, 3);
    const Vec3 p = {0.3f, -7, 2};
    Vec3 world, back;
    mulVecMat4(rigid, p, world);
    mulVecMat4Transpose(rigid, world, back);
    expectVec3Near(back, p, 1e-5f);
    mulVecMat3(rigid, p, world);
    mulVecMat3Transpose(rigid, world, back);
    expectVec3Near(back, p, 1e-5f);
}

TEST(MathInverse, Mat44WithPivotingAndSingular) {
    // A zero on the diagonal needs a row exchange.
    Mat44 m = {{0, 2, 0, 1}, {1, 0, 0, 0}, {0, 0, 3, 0}, {0, 1, 0, 1}};
    Mat44 inv, prod;
    ASSERT_EQ(invertMat44(m, inv), 1);
    mulMat44(m, inv, prod);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(prod[i][j], i == j ? 1 : 0, 1e-6f);

    // Row 1 is twice row 0, so elimination leaves a row of zeros and no pivot for it.
    Mat44 singular = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 1, 0}};
    EXPECT_EQ(invertMat44(singular, inv), 0);
    Mat44 tiny;
    identityMat44(tiny);
    // No pivot is zero here, yet the matrix is refused: its determinant of 1e-9 lies below the
    // bound of 1e-8 that referenceInvertMat44 applies as well.
    tiny[3][3] = 1e-9f;
    EXPECT_EQ(invertMat44(tiny, inv), 0);

    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int n = 0; n < 20; n++) {
        for (auto& row : m)
            for (float& v : row) v = u(rng);
        if (!invertMat44(m, inv)) continue;
        mulMat44Swapped(inv, m, prod);
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) EXPECT_NEAR(prod[i][j], i == j ? 1 : 0, 1e-3f);
    }
}

// The elimination written element by element, rows moved on exchange: the vector form must give
// the very same floats and the same answer.
int referenceInvertMat44(const Mat44 m, Mat44 out) {
    // All steps run in double and are rounded to float once, at the end. The result is compared
    // bit for bit, so changing the order of operations here can break the match.
    double a[4][4], r[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            a[i][j] = m[i][j];
            r[i][j] = i == j ? 1.0 : 0.0;
        }
    double det = 1;
    for (int col = 0; col < 4; col++) {
        // The comparison is strict, so among equal magnitudes the topmost row stays the pivot.
        // Another tie rule would still give a valid inverse, but with different rounding.
        int pivot = col;
        for (int row = col + 1; row < 4; row++)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        if (a[pivot][col] == 0) return 0;
        if (pivot != col) {
            // The right-hand side must be exchanged together with the left, or r would no longer
            // record the operations done on a.
            for (int j = 0; j < 4; j++) {
                std::swap(a[pivot][j], a[col][j]);
                std::swap(r[pivot][j], r[col][j]);
            }
            det = -det;
        }
        // The determinant builds up as the product of the pivots, with a sign change for each row
        // exchange.
        det *= a[col][col];
        double inv = 1 / a[col][col];
        for (int row = col + 1; row < 4; row++) {
            double f = a[row][col] * inv;
            // Starting at col is enough in a, since entries to its left take no part in later
            // arithmetic. In r all four columns can hold values and must be updated.
            for (int j = col; j < 4; j++) a[row][j] -= f * a[col][j];
            for (int j = 0; j < 4; j++) r[row][j] -= f * r[col][j];
        }
    }
    // Tested before out is written, so both refusals leave the output as it was.
    if (std::fabs(det) < 1e-8) return 0;
    // Runs from the last column up: r[col] must be final before it is subtracted from the rows
    // above. The upper entries of a can be read unchanged, because the rows being subtracted have
    // nothing left in the other columns.
    for (int col = 3; col >= 0; col--) {
        double inv = 1 / a[col][col];
        for (int j = 0; j < 4; j++) r[col][j] *= inv;
        for (int row = 0; row < col; row++) {
            double f = a[row][col];
            for (int j = 0; j < 4; j++) r[row][j] -= f * r[col][j];
        }
    }
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) out[i][j] = float(r[i][j]);
    return 1;
}

// Treats Mat4 as a 4x4 matrix with an implied last column of 0, 0, 0, 1, so b's offset is added to
// row 3 alone. It writes out while still reading a and b, so out must be a separate matrix.
// Results are compared by bits, so the order of the sums matters; a fused multiply-add on one side
// would round differently.
void referenceMulMat4(const Mat4 a, const Mat4 b, Mat4 out) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) {
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
            if (i == 3) out[i][j] += b[3][j];
        }
}

// Random matrices of every shape the pivoting meets: dense, affine, with zero and tied entries
// in a column, permutations, singular and nearly singular ones.
TEST(MathInverse, Mat44MatchesElementByElementElimination) {
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> u(-3, 3);
    std::uniform_int_distribution<int> pick(0, 5);
    int inverted = 0, refused = 0;
    for (int n = 0; n < 4000; n++) {
        Mat44 m;
        // Shape 0 has no branch below and stays dense. Each shape gets about 666 of the 4000
        // matrices.
        const int shape = n % 6;
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                float v = u(rng);
                if (shape == 1 && j == 3) v = i == 3 ? 1.0f : 0.0f;           // affine
                if (shape == 2 && pick(rng) < 2) v = 0;                        // sparse
                // Whole numbers from -2 to 3 often give equal magnitudes in a column, such as -2
                // and 2, which exercises the tie rule of the pivot search.
                if (shape == 3) v = float(pick(rng) - 2);                      // small integers: ties
                if (shape == 4) v = (pick(rng) == 0) ? 1.0f : 0.0f;            // mostly permutations
                m[i][j] = v;
            }
        if (shape == 5) {  // two rows nearly alike
            // Row 2 becomes twice row 0, with 1e-7 added in one column. For values above 4 that
            // addend is lost in float rounding and the rows are exactly proportional; for small
            // ones it survives and the matrix is nearly singular.
            for (int j = 0; j < 4; j++) m[2][j] = m[0][j] * 2 + (j == 1 ? 1e-7f : 0);
        }
        Mat44 fast, slow;
        // Both outputs start with the same known bytes. On success the reference writes all
        // sixteen elements, so an element the fast form failed to store would show up as a
        // difference.
        std::memset(fast, 0x5A, sizeof fast);
        std::memset(slow, 0x5A, sizeof slow);
        const int gotFast = invertMat44(m, fast), gotSlow = referenceInvertMat44(m, slow);
        ASSERT_EQ(gotFast, gotSlow) << "matrix " << n;
        if (gotSlow) {
            // Comparing bytes is stricter than comparing values: 0 and -0 count as different.
            ASSERT_EQ(std::memcmp(fast, slow, sizeof fast), 0) << "matrix " << n;
            inverted++;
        } else {
            refused++;
        }
    }
    // Guards the test itself: if the random shapes drifted to one outcome, the loop would pass
    // while hardly checking the other.
    EXPECT_GT(inverted, 1000);
    EXPECT_GT(refused, 100);
}

TEST(MathProduct, Mat4MatchesRowByRowProduct) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> u(-100, 100);
    for (int n = 0; n < 1000; n++) {
        Mat4 a, b, fast, slow;
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 3; j++) a[i][j] = u(rng), b[i][j] = u(rng);
        referenceMulMat4(a, b, slow);
        mulMat4(a, b, fast);
        ASSERT_EQ(std::memcmp(fast, slow, sizeof fast), 0) << n;
        // The output may be either input.
        Mat4 a2, b2;
        // Work on copies, because each aliased call overwrites one of its inputs and a and b are
        // needed again.
        std::memcpy(a2, a, sizeof a);
        std::memcpy(b2, b, sizeof b);
        mulMat4(a2, b, a2);
        mulMat4(a, b2, b2);
        EXPECT_EQ(std::memcmp(a2, slow, sizeof slow), 0) << n;
        EXPECT_EQ(std::memcmp(b2, slow, sizeof slow), 0) << n;
        // With its arguments exchanged, the swapped form must give the very product a times b.
        mulMat4Swapped(b, a, fast);
        EXPECT_EQ(std::memcmp(fast, slow, sizeof slow), 0) << n;
    }
}

TEST(MathInverse, Mat2AndTextureBasis) {
    Vec2 r0, r1;
    // The determinant of 0.0009 is refused. The next matrix, {2, 1} over {1, 1}, has determinant 1
    // and the inverse {1, -1} over {-1, 2}.
    EXPECT_EQ(invertMat2(1, 0, 0, 0.0009f, r0, r1), 0);
    EXPECT_EQ(invertMat2(2, 1, 1, 1, r0, r1), 1);
    EXPECT_FLOAT_EQ(r0[0], 1); EXPECT_FLOAT_EQ(r0[1], -1);
    EXPECT_FLOAT_EQ(r1[0], -1); EXPECT_FLOAT_EQ(r1[1], 2);
    double d0[2], d1[2];
    // The double version has a far lower limit, somewhere between 1e-13 and 1e-11.
    EXPECT_EQ(invertMat2D(1, 0, 0, 1e-13, d0, d1), 0);
    EXPECT_EQ(invertMat2D(1, 0, 0, 1e-11, d0, d1), 1);

    // u runs along +X over 2 units, v along +Z over 4.
    const Vec3 p0 = {0, 0, 0}, p1 = {2, 0, 0}, p2 = {0, 0, 4};
    const Vec2 t0 = {0, 0}, t1 = {1, 0}, t2 = {0, 1};
    Vec3 tangent, binormal;
    // Both functions must share one signature for this list to compile, so the float and double
    // forms stay interchangeable.
    for (auto fn : {texBasisFromTri, texBasisFromTriD}) {
        ASSERT_EQ(fn(p0, p1, p2, t0, t1, t2, tangent, binormal), 1);
        // The basis vectors keep their length, the distance covered per unit of texture
        // coordinate: u goes from 0 to 1 over 2 units of x, so the tangent is 2 long.
        const Vec3 et = {2, 0, 0}, eb = {0, 0, 4};
        expectVec3Near(tangent, et);
        expectVec3Near(binormal, eb);
        // Two corners with the same texture coordinates span no texture area. The call reports 0
        // and must clear the vectors left from the successful call.
        EXPECT_EQ(fn(p0, p1, p2, t0, t0, t2, tangent, binormal), 0);
        const Vec3 zero = {0, 0, 0};
        expectVec3Near(tangent, zero, 0);
    }
}

TEST(MathBuilders, OrientationFromAxes) {
    Mat3 m;
    // Straight up and straight down leave no horizontal heading to derive the x axis from, so a
    // fixed x axis is expected, exactly. The -5 below shows that the input need not have unit
    // length.
    createMat3FromZAxis(V3{0, 1, 0}, m);
    const Mat3 up = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    expectMat3Near(m, up, 0);
    createMat3FromZAxis(V3{0, -5, 0}, m);
    const Mat3 down = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    expectMat3Near(m, down, 0);

    const Vec3 dir = {3, 1, -2};
    Vec3 n, cross;
    copyVec3(n, dir);
    normalVec3(n);
    createMat3FromZAxis(dir, m);
    expectVec3Near(m[2], n);
    crossVec3(m[0], m[1], cross);
    expectVec3Near(cross, m[2]);
    EXPECT_NEAR(m[0][1], 0, 1e-6f);  // x axis level

    mat3FromTwoVecs(dir, V3{0, 2, 0}, m);
    expectVec3Near(m[2], n);
    crossVec3(m[0], m[1], cross);
    expectVec3Near(cross, m[2]);

    const Vec3 normal = {0, 1, 0};
    mat3FromNormal(normal, m);
    expectVec3Near(m[1], normal, 0);
    EXPECT_NEAR(dotVec3(m[0], m[1]), 0, 1e-6f);
    EXPECT_NEAR(dotVec3(m[2], m[1]), 0, 1e-6f);
    // A normal along x would make a cross product with an x seed vanish. A row 0 longer than 0.5
    // shows that it did not collapse.
    mat3FromNormal(V3{1, 0, 0}, m);  // the other seed
    EXPECT_GT(lengthVec3(m[0]), 0.5f);
}

TEST(MathVectors, NormalsDistancesAndScales) {
    Vec3 zero = {0, 0, 0};
    // A zero vector must report length 0 and stay zero; dividing by the length would have turned
    // it into NaN.
    EXPECT_EQ(normalVec3(zero), 0);
    EXPECT_EQ(zero[0], 0);
    EXPECT_FALSE(std::isnan(zero[0]));
    Vec3 v = {3, 0, 4};
    EXPECT_FLOAT_EQ(normalVec3(v), 5);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    // Only x and z take part: the length is 5 in spite of y = 9, and y is left alone.
    Vec3 xz = {3, 9, 4};
    EXPECT_FLOAT_EQ(normalVec2XZ(xz), 5);
    EXPECT_FLOAT_EQ(xz[1], 9);

    const Vec3 a = {1, 2, 3}, b = {4, 6, 3};
    EXPECT_FLOAT_EQ(distance3(a, b), 5);
    EXPECT_FLOAT_EQ(distance3XZ(a, b), 3);
    EXPECT_FLOAT_EQ(distance3XZSquared(a, b), 9);
    // Rows b, a, c: swapping the first two rows of the identity flips the sign.
    EXPECT_FLOAT_EQ(det3(V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}), -1);
    Vec3 l;
    // The weight belongs to the vector before it: 0.25 * 1 + 0.75 * 4 = 3.25 for x.
    lerpVec3(l, a, 0.25f, b);
    const Vec3 el = {3.25f, 5, 3};
    expectVec3Near(l, el);

    Mat3 m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, c;
    // The copy scales by column, 6 * 100 = 600, while scaleMat3Rows scales by row, 6 * 10 = 60.
    // The copy comes first because the second call changes m.
    scaleMat3Vec3Copy(c, V3{1, 10, 100}, m);
    EXPECT_EQ(c[1][2], 600);
    scaleMat3Rows(m, V3{1, 10, 100});
    EXPECT_EQ(m[1][2], 60);
    Mat3 r = {{2, 0, 0}, {0, 0, 3}, {0, 0.5f, 0}};
    Vec3 s;
    // Returns the old row lengths in s and leaves unit rows behind, so reading the scale again
    // gives ones.
    normalizeMat3RowsScale(r, s);
    const Vec3 es = {2, 3, 0.5f};
    expectVec3Near(s, es);
    getMat3Scale(r, s);
    const Vec3 ones = {1, 1, 1};
    expectVec3Near(s, ones);
    transposeMat3Copy(c, r);
    transposeMat3(c);
    expectMat3Near(c, r, 0);
}

TEST(MathTests, NearZeroRejectsLargeNegatives) {
    struct Case { float x; bool near; };
    // The limit of 0.001 is itself excluded, on both sides. The large negatives catch a comparison
    // made without the absolute value.
    const Case cases[] = {{0, true}, {0.0009f, true}, {-0.0009f, true}, {0.001f, false},
                          {-0.001f, false}, {-5, false}, {-1e30f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(nearZero(c.x), c.near) << c.x;
        EXPECT_EQ(nearZeroD(c.x), c.near) << c.x;
    }
    EXPECT_TRUE(nearZeroD12(5e-13));
    EXPECT_FALSE(nearZeroD12(-2e-12));
    const double p[2] = {1.0, 2.0}, q[2] = {1.0009, 1.9991}, r[2] = {1.0011, 2.0};
    EXPECT_TRUE(nearSameDVec2(p, q));
    EXPECT_FALSE(nearSameDVec2(p, r));

    // Infinity counts as a number here; NaN alone is rejected.
    const Vec3 inf = {INFINITY, 0, 0}, nan = {0, NAN, 0};
    EXPECT_EQ(vec3IsNumber(inf), 1);
    EXPECT_EQ(vec3IsNumber(nan), 0);
    const Vec4 nan4 = {0, 0, 0, NAN};
    EXPECT_EQ(vec4IsNumber(nan4), 0);

    // The setter stores the square, 0.1 becoming 0.01, for comparison with squared distances: 0.09
    // squared is 0.0081 and passes, 0.11 squared is 0.0121 and fails. The variable is global, so
    // it is put back at the end by direct assignment; the setter would square it again.
    float saved = nearSameVec3Tolerance;
    setNearSameVec3Tolerance(0.1f);
    EXPECT_FLOAT_EQ(nearSameVec3Tolerance, 0.01f);
    EXPECT_TRUE(nearSameVec3(V3{0, 0, 0}, V3{0.09f, 0, 0}));
    EXPECT_FALSE(nearSameVec3(V3{0, 0, 0}, V3{0.11f, 0, 0}));
    nearSameVec3Tolerance = saved;
}

TEST(MathBoxes, PointsOverlapsAndDistances) {
    const Vec3 mn = {0, 0, 0}, mx = {2, 2, 2};
    EXPECT_TRUE(pointInBox(V3{2, 0, 1}, mn, mx));  // bounds included
    EXPECT_FALSE(pointInBox(V3{2.01f, 0, 1}, mn, mx));
    EXPECT_TRUE(boxesOverlap(mn, mx, V3{2, 2, 2}, V3{3, 3, 3}));  // touching corner
    EXPECT_FALSE(boxesOverlap(mn, mx, V3{2.1f, 0, 0}, V3{3, 3, 3}));
    EXPECT_FLOAT_EQ(distanceSqToBox(V3{1, 1, 1}, mn, mx), 0);
    // x is 3 beyond the box and y is 1 below it, so 9 + 1 = 10; z lies inside and adds nothing.
    EXPECT_FLOAT_EQ(distanceSqToBox(V3{5, -1, 1}, mn, mx), 10);
}

TEST(MathBoxes, LineHitsBox) {
    const Vec3 mn = {-1, -1, -1}, mx = {1, 1, 1};
    struct Case { const char* name; Vec3 origin, toward; bool hit; Vec3 at; };
    // The second point gives a direction, not an end: in the last case the ray runs from z = 5
    // through 4 and still hits the face at z = 1. An origin inside the box is itself the hit. For
    // the slanted ray x reaches -1 after two thirds of the way, where y is -2/3.
    const Case cases[] = {
        {"front face", {-5, 0.5f, 0}, {0, 0.5f, 0}, true, {-1, 0.5f, 0}},
        {"origin inside", {0.2f, 0.3f, 0}, {9, 9, 9}, true, {0.2f, 0.3f, 0}},
        {"slanted", {-3, -2, 0}, {0, 0, 0}, true, {-1, -2.0f / 3, 0}},
        {"passes by", {-5, 2, 0}, {0, 2, 0}, false, {}},
        {"pointing away", {-5, 0, 0}, {-6, 0, 0}, false, {}},
        {"face just behind", {1.5f, 0, 0}, {2.5f, 0, 0}, false, {}},  // t = -0.5 beats the -1s
        {"away diagonal", {3, 3, 3}, {4, 5, 6}, false, {}},
        {"parallel outside", {-5, 2, 0}, {-5, 2, 1}, false, {}},
        {"parallel toward", {0, 0, 5}, {0, 0, 4}, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Vec3 out = {99, 99, 99};
        EXPECT_EQ(lineHitsBox(c.origin, c.toward, mn, mx, out), c.hit) << c.name;
        if (c.hit) expectVec3Near(out, c.at);
    }
}

TEST(MathBoxes, LineCrossesFramePlane) {
    Mat4 frame;
    identityMat4(frame);
    setVec3(frame[3], 0, 10, 0);
    Vec3 out;
    // Heights 11 and 12 both lie above the plane at 10, so there is no crossing. Going from 11 to
    // 7 crosses after a quarter of the way, at x = 1.
    EXPECT_EQ(lineCrossMat4Plane(V3{0, 11, 0}, frame, V3{4, 12, 0}, out), 0);
    ASSERT_EQ(lineCrossMat4Plane(V3{0, 11, 0}, frame, V3{4, 7, 0}, out), 1);
    const Vec3 cross = {1, 10, 0};
    expectVec3Near(out, cross);
    // Ends closer than 0.01 across the plane give the start's spot.
    ASSERT_EQ(lineCrossMat4Plane(V3{2, 11, 3}, frame, V3{2.001f, 9, 3}, out), 1);
    const Vec3 start = {2, 10, 3};
    expectVec3Near(out, start);
}

TEST(MathTables, SinCosTablesInterpolate) {
    // Must run before the tables are read. A full turn is 256 steps, so index 64 is a quarter turn
    // and 128 a half.
    initSinCosTables();
    EXPECT_FLOAT_EQ(mathCosTable[0], 1);
    EXPECT_NEAR(mathSinTable[64], 1, 1e-6f);
    EXPECT_NEAR(tableSin(64), 1, 1e-6f);
    EXPECT_NEAR(tableCos(128), -1, 1e-6f);
    EXPECT_NEAR(tableSin(256 + 64), 1, 1e-6f);  // a full turn wraps
    float mid = tableSin(0.5f);
    EXPECT_NEAR(mid, 0.5f * mathSinTable[1], 1e-7f);
    // Halfway past the last entry the blend must wrap round to entry 0, whose cosine is 1, rather
    // than read beyond the table.
    EXPECT_NEAR(tableCos(255.5f), 0.5f * (mathCosTable[255] + 1), 1e-6f);
    // NaN has to come out as NaN. Converting it to an integer index would be undefined behaviour.
    EXPECT_TRUE(std::isnan(tableSin(NAN)));
}

TEST(MathIntegers, PowersBitsAndApproximations) {
    struct Case { int n, log2, pow2; };
    // Anything up to 1 gives exponent 0. Past 2^30 the next power, 2^31, does not fit an int, so
    // the table holds 0 as a marker that the loop turns into 0x80000000, and the logarithm is
    // expected to be -1.
    const Case cases[] = {{-3, 0, 1}, {0, 0, 1}, {1, 0, 1}, {2, 1, 2}, {5, 3, 8},
                          {1 << 30, 30, 1 << 30}, {(1 << 30) + 1, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(log2Ceil(c.n), c.log2) << c.n;
        EXPECT_EQ(pow2Ceil(c.n), c.pow2 ? uint32_t(c.pow2) : 0x80000000u) << c.n;
    }
    struct Bits { uint32_t n; int bits; };
    // Zero still needs one bit; the count grows at each power of two, so 7 takes 3 and 8 takes 4.
    const Bits bits[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {0xffffffffu, 32}};
    for (const Bits& b : bits) EXPECT_EQ(bitsNeeded(b.n), b.bits) << b.n;

    struct Sqrt { float x, r; };
    // The powers of four come out exact; between them the error shows, as 2 gives 1.5 instead of
    // 1.414.
    const Sqrt roots[] = {{1, 1}, {4, 2}, {16, 4}, {0.25f, 0.5f}, {2, 1.5f}};
    for (const Sqrt& s : roots) EXPECT_FLOAT_EQ(sqrtApprox(s.x), s.r) << s.x;
    (void)sqrtApprox(-4);  // out of its domain, but well defined

    // Rows hold a key and a value, with keys falling. 2.5 lies halfway between the keys 0 and 5,
    // so the result is halfway between 20 and 50, which is 35.
    const Vec2 table[] = {{10, 100}, {5, 50}, {0, 20}, {-100, 0}};
    EXPECT_FLOAT_EQ(lerpTableDesc(table, 7.5f), 75);
    EXPECT_FLOAT_EQ(lerpTableDesc(table, 5), 50);
    EXPECT_FLOAT_EQ(lerpTableDesc(table, 2.5f), 35);
    EXPECT_FLOAT_EQ(lerpTableDesc(table, 10), 100);  // at the top: no interval to read
}

TEST(MathTests, SphereSegment) {
    const Vec3 a = {0, 0, 0};
    // Equal ends make a segment of no length, and the test becomes a plain distance check against
    // the radius.
    EXPECT_TRUE(sphereSegmentTest(a, a, 1, V3{0.9f, 0, 0}));
    EXPECT_FALSE(sphereSegmentTest(a, a, 1, V3{1.1f, 0, 0}));
    const Vec3 b = {0, 0, 10};
    // A coarse test: this point is about 6.4 from the nearer end, far more than the radius of 0.5,
    // and is still accepted. True therefore means possibly near, while the refused points are
    // certainly outside.
    EXPECT_TRUE(sphereSegmentTest(a, b, 0.5f, V3{5, 0, 14}));
    EXPECT_FALSE(sphereSegmentTest(a, b, 0.5f, V3{11, 0, 10}));
    EXPECT_FALSE(sphereSegmentTest(a, b, 0.5f, V3{0, 0, 40}));
}

}  // namespace

TEST(MathUtil, PrettyPrintFloat) {
    struct Case { float value; const char* text; };
    // Trailing zeros and a bare decimal point are dropped: 100 prints without a fraction. The
    // values have exact binary forms, so the expected text does not depend on rounding.
    const Case cases[] = {{1.5f, "1.5"}, {100.f, "100"}, {0.f, "0"}, {-2.25f, "-2.25"}};
    for (const Case& c : cases) {
        char buf[32];
        EXPECT_STREQ(prettyPrintFloat(buf, c.value, sizeof(buf)), c.text) << c.value;
    }
}

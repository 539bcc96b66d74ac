// Random generators (first values from their start states, ranges, errors) and value noise.
#include "system/rand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/errorcapture.h"

namespace {

using vtrtest::ErrorCapture;


// The states are process-wide and start only once, so the first values are checked in a
// freshly started copy of this program.
void expectFromStartState(bool (*check)(std::string& why)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string why;
            bool ok = check(why);
            std::fputs(why.c_str(), stderr);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

template <typename T, size_t N>
bool sameSequence(const char* name, T (*next)(), const T (&expected)[N], std::string& why) {
    for (size_t i = 0; i < N; i++) {
        T got = next();
        if (got != expected[i]) {
            why += std::string(name) + " value " + std::to_string(i) + " is " + std::to_string(got) + "\n";
            return false;
        }
    }
    return true;
}

uint32_t generalLcgDefault() { return randomU32(nullptr, RandType_LCG); }

TEST(RandFirstValues, QuickLcg) {
    expectFromStartState([](std::string& why) {
        const int expected[] = {41, 18467, 6334, 26500, 19169};
        return sameSequence("qrand", qrand, expected, why);
    });
    expectFromStartState([](std::string& why) {
        const uint32_t expected[] = {0x0029e2c0, 0xc823f683, 0x18be873a};
        return sameSequence("qrandU32", qrandU32, expected, why);
    });
}

TEST(RandFirstValues, ParkMillerAndZeroBound) {
    expectFromStartState([](std::string& why) {
        if (randInt(0) != 0 || randInt(-5) != 0) why += "randInt of a bound <= 0 is not 0\n";
        // Neither call stepped the state: the sequence still starts at x = 1.
        const uint32_t expected[] = {48270, 182605793, 1291394885};
        bool ok = sameSequence("park-miller", randParkMillerNext, expected, why);
        if (randInt(1000) != 1914720636 % 1000) why += "randInt does not reduce the next value\n";
        return ok && why.empty();
    });
}

TEST(RandFirstValues, Rule30GeneralLcgAndMersenne) {
    expectFromStartState([](std::string& why) {
        const uint32_t expected[] = {0x0fef8e66, 0x180859dd, 0xb41cd711};
        return sameSequence("rule30", rule30Next, expected, why);
    });
    expectFromStartState([](std::string& why) {
        const uint32_t expected[] = {0x22463449, 0xdc1280b9, 0xd84b3635};
        return sameSequence("general lcg", generalLcgDefault, expected, why);
    });
    expectFromStartState([](std::string& why) {
        // Never seeded: initialised from 0x8f8f8f8f at first use, read from word 0.
        const uint32_t expected[] = {0x006e5354, 0x36633609, 0x962643d2};
        return sameSequence("mersenne", randomMersenneU32, expected, why);
    });
}

TEST(Rand, RuntimeGeneratorMatchesItsLcg) {
    crtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(crtRand(), v);
    for (int i = 0; i < 200; i++) {
        int r = randCrt();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 32767);
        int n = randIntCrt(7);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 7);
    }
    EXPECT_EQ(randIntCrt(0), 0);
}

// The twist and tempering are MT19937's: loaded with the same words, the standard engine
// produces the same stream (ours reads word 1 first after a seeding).
TEST(Rand, MersenneMatchesTheStandardTwister) {
    const uint32_t seed = 12345;
    std::ostringstream state;
    uint32_t w = seed;
    for (int i = 0; i < 624; i++) {
        state << w << ' ';
        w = w * 69069 + 1;
    }
    state << 624;  // the engine's position: twist before the next value
    std::mt19937 reference;
    std::istringstream in(state.str());
    in >> reference;
    ASSERT_FALSE(in.fail());
    reference.discard(1);

    seedMersenneGenerator(seed);
    const uint32_t first[] = {0xdb981f65, 0x8210dfb9, 0xb7194a27};
    for (uint32_t v : first) {
        EXPECT_EQ(randomMersenneU32(), v);
        EXPECT_EQ(uint32_t(reference()), v);
    }
    for (int i = 0; i < 2000; i++) ASSERT_EQ(randomMersenneU32(), uint32_t(reference())) << i;
}

TEST(Rand, GeneralGeneratorKindsAndErrors) {
    ErrorCapture errors;
    uint32_t state = 0x8f8f8f8f;
    EXPECT_EQ(randomU32(&state, RandType_LCG), 0x22463449u);
    EXPECT_EQ(state, 0x22463449u);

    EXPECT_EQ(randomU32(nullptr, static_cast<RandType>(3)), 0u);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.texts()[0], "Unsupported RandType: 3\n");

    uint32_t seed = 12345;
    EXPECT_EQ(randomU32(&seed, RandType_Mersenne), 0xdb981f65u);  // reseeds, with a complaint
    ASSERT_EQ(errors.count(), 2u);
    EXPECT_NE(errors.texts()[1].find("seedMersenneGenerator()"), std::string::npos);
    EXPECT_EQ(randomMersenneU32(), 0x8210dfb9u);

    // The table kind wraps its index at 16,384 entries and builds itself on first use.
    uint32_t a = 5, b = 5 + 16384, c = 5;
    uint32_t va = randomU32(&a, RandType_Table);
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(randomU32(&b, RandType_Table), va);
    EXPECT_NE(randomU32(&c, RandType_Table), randomU32(&c, RandType_Table));
    randomInit();
    EXPECT_EQ(errors.count(), 2u);
}

TEST(Rand, CallerStatesAndRanges) {
    uint32_t s = 1;
    EXPECT_EQ(qrandState15(&s), 41);
    uint32_t t = 1;
    EXPECT_EQ(qrandState16(&t), 41);  // bit 15 of the first state is clear
    EXPECT_EQ(s, t);

    for (int i = 0; i < 1000; i++) {
        float f = qfrand();
        ASSERT_GE(f, 0);
        ASSERT_LT(f, 1);
        float n = randomNoiseF32(), sn = randomNoiseF32Signed();
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 1);
        ASSERT_GE(sn, -1);
        ASSERT_LT(sn, 1);
        ASSERT_LT(randInt(17), 17);
        ASSERT_LT(randU64Mod(1000000007), 1000000007u);
    }
    EXPECT_EQ(randU64Mod(0), 0u);
    EXPECT_EQ(randInt(1), 0);
    rule30Seed(0);
    EXPECT_EQ(rule30Next(), 0u);
    rule30Seed(0x80000000);
    EXPECT_EQ(rule30Next(), 0xc0000001u);  // each live bit spreads to its neighbours
    EXPECT_EQ(rule30Step(0x80000000), 0xc0000001u);  // the same step on a caller's state
    EXPECT_EQ(rule30Step(0), 0u);
}

TEST(Rand, GeometricDraws) {
    const Vec3 base = {1, 2, 3};
    for (int i = 0; i < 200; i++) {
        Vec3 p;
        randomPointOnCylinder(p, base, 2, 5);
        float dx = p[0] - base[0], dz = p[2] - base[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2, 1e-4f);
        EXPECT_GE(p[1], 2);
        EXPECT_LT(p[1], 7);

        const Vec3 a = {0, 0, 0}, b = {2, 4, 6};
        randomPointOnSegment(a, b, p);
        EXPECT_NEAR(p[1], 2 * p[0], 1e-5f);
        EXPECT_NEAR(p[2], 3 * p[0], 1e-5f);

        float theta, phi;
        randomSphereAngles(&theta, &phi);
        EXPECT_GE(theta, 0);
        EXPECT_LT(theta, kTwoPi);
        EXPECT_GE(phi, 0);
        EXPECT_LE(phi, kPi);

        // The cone parameter is linear in the cosine: pi would cover the whole sphere.
        randomConeDir(p, 0.5f);
        EXPECT_NEAR(lengthVec3(p), 1, 1e-5f);
        EXPECT_GE(p[2], 1 - 2 * 0.5f / kPi - 1e-5f);
    }
    Vec3 v;
    sphericalToVec3(v, kHalfPi, kHalfPi, 3);
    EXPECT_NEAR(v[0], 3, 1e-5f);
    EXPECT_NEAR(v[1], 0, 1e-5f);
    EXPECT_NEAR(v[2], 0, 1e-5f);
}

TEST(Noise, ShapeSymmetryAndRange) {
    EXPECT_EQ(noiseFade(0), 0);
    EXPECT_EQ(noiseFade(1), 1);
    EXPECT_FLOAT_EQ(noiseFade(0.5f), 0.5f);
    const float corners[4] = {1, 2, 3, 4};
    EXPECT_FLOAT_EQ(lerp2d(corners, 0, 0), 1);
    EXPECT_FLOAT_EQ(lerp2d(corners, 1, 1), 4);
    EXPECT_FLOAT_EQ(lerp2d(corners, 0.5f, 0.5f), 2.5f);
    const float cube[8] = {0, 0, 0, 0, 8, 8, 8, 8};
    EXPECT_FLOAT_EQ(lerp3d(cube, 0.3f, 0.6f, 0.25f), 2);

    for (int i = -70; i < 70; i += 7) {
        EXPECT_GE(noiseHash2(i, -i), 0);
        EXPECT_LT(noiseHash3(i, 3 * i, -i), 64);
    }
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-500, 500);
    for (int i = 0; i < 300; i++) {
        float x = u(rng), y = u(rng), z = u(rng);
        float n = noise2(x, y, 7.5f);
        EXPECT_GE(n, -1);
        EXPECT_LT(n, 1);
        EXPECT_EQ(n, noise2(-x, y, 7.5f));
        EXPECT_EQ(n, noise2(x, -y, 7.5f));
        EXPECT_EQ(noise3(x, y, z, 3), noise3(-x, y, -z, 3));
        // Smooth: a tiny step changes the value only a little.
        EXPECT_NEAR(noise2(x + 0.001f, y, 7.5f), n, 0.01f);
        EXPECT_NEAR(noise3(x, y, z + 0.001f, 3), noise3(x, y, z, 3), 0.01f);
    }
    // The lattice repeats every 64 cells.
    EXPECT_EQ(noise2(10.25f, 3.5f, 1), noise2(10.25f + 64, 3.5f, 1));
    // Coordinates far outside or not numbers still give a value.
    EXPECT_FALSE(std::isnan(noise2(1e30f, NAN, 1)));
    EXPECT_FALSE(std::isnan(noise3(3, 4, 5, 0)));
}

TEST(Noise, FractalSums) {
    EXPECT_EQ(fractalNoise2(3, 4, 8, 8, 1), 0);
    EXPECT_EQ(fractalNoise2(3, 4, 9, 8, 1), 0);
    EXPECT_EQ(fractalNoise3(3, 4, 5, 16, 8, 1), 0);
    // One octave is the plain noise; two add the half scale with its weight.
    EXPECT_FLOAT_EQ(fractalNoise2(3, 4, 4, 8, 1), noise2(3, 4, 8));
    EXPECT_FLOAT_EQ(fractalNoise2(3, 4, 2, 8, 1), noise2(3, 4, 8) + noise2(3, 4, 4) / 2);
    EXPECT_FLOAT_EQ(fractalNoise3(3, 4, 5, 2, 8, 2), noise3(3, 4, 5, 8) + noise3(3, 4, 5, 4) / 4);
    // A negative smallest scale ends once the scale reaches zero instead of halving forever.
    EXPECT_FALSE(std::isnan(fractalNoise2(3, 4, -1, 8, 0)));
    EXPECT_EQ(fractalNoise2(3, 4, 1, INFINITY, 1), 0);
}

}  // namespace

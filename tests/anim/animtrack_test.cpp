// Animation tracks: every key encoding round-trips through our writer, damaged files count as
// missing, names and base chains resolve, and sampling clamps and blends as it should.
#include "anim/animtrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "entity/bones.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/animwriter.h"
#include "support/world/geowriter.h"

namespace {

using vtrtest::AnimFileDesc;
using vtrtest::AnimTrackDesc;

// Rotations of unit length with each component the largest once, and both signs.
const std::array<float, 4> kRotations[] = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {-0.8f, 0.36f, 0.48f, 0.0f},
    {0.1f, 0.9f, -0.3f, -0.3f},
    {0.2f, -0.3f, -0.9f, 0.2449490f},
};
// Three positions against five rotations, so a track's two key counts differ and a mix-up between
// them shows when sampling past the end.
const std::array<float, 3> kPositions[] = {{0, 0, 0}, {0.75f, -0.25f, 0.5f}, {-0.5f, 0.125f, 0.9f}};

// The flags choose the encoding the writer uses. Positions are filled in just when a position flag
// is set, so a track with kAnimRotShort4 alone ends up with posCount 0.
AnimTrackDesc trackOf(int8_t bone, uint8_t flags) {
    AnimTrackDesc t;
    t.boneId = bone;
    t.flags = flags;
    t.rotations.assign(std::begin(kRotations), std::end(kRotations));
    if (flags & (kAnimPosFull | kAnimPosShort3)) t.positions.assign(std::begin(kPositions), std::end(kPositions));
    return t;
}

// q and -q are the same rotation.
float quatDistance(const Quat q, const std::array<float, 4>& r) {
    // Takes the largest component error against r and against -r, then returns the smaller. For q
    // = (0, 0, 0, -1) and r = (0, 0, 0, 1), same is 2 and opposite is 0, so the distance is 0.
    float same = 0, opposite = 0;
    for (int i = 0; i < 4; ++i) {
        same = std::max(same, std::fabs(q[i] - r[i]));
        opposite = std::max(opposite, std::fabs(q[i] + r[i]));
    }
    return std::min(same, opposite);
}

class AnimTest : public ::testing::Test {
protected:
    // The resets run after cwd has entered the temporary folder, so each test starts with an empty
    // animation table and relative paths that lead into its own files.
    AnimTest() : cwd(dir.path()) {
        fileResetForTests();
        animResetForTests();
    }
    ~AnimTest() override { animResetForTests(); }

    // Nothing is put between folder and name, so kAnimFolder has to end in a separator. The name's
    // case is kept on disk, and writing a name again replaces the earlier file.
    void put(const std::string& name, const std::string& bytes) {
        dir.write(std::string(kAnimFolder) + name + ".anim", bytes);
    }

    // Order matters: members are built in the order declared and cwd needs dir.path(). They are
    // destroyed in reverse, so cwd goes before the folder it points into.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST_F(AnimTest, EveryKeyEncodingRoundTrips) {
    // The index of a case is also the bone id of its track, so one file carries all four encodings
    // and track i is checked against cases[i].
    struct Case {
        uint8_t flags;
        float rotTolerance;
        float posTolerance;
    } cases[] = {
        {kAnimRotFull | kAnimPosFull, 0.0f, 0.0f},
        {kAnimRotLinear5 | kAnimPosShort3, 0.0012f, 1.0f / 32000},
        {kAnimRotSine5 | kAnimPosFull, 0.0012f, 0.0f},
        {kAnimRotShort4, 0.0001f, 0.0f},
    };
    AnimFileDesc desc;
    // Naming itself as base means no second file has to exist for the load to succeed without
    // errors.
    desc.name = "ROUNDTRIP";
    desc.baseName = "ROUNDTRIP";
    desc.length = 4;
    for (int i = 0; i < 4; ++i) desc.tracks.push_back(trackOf(static_cast<int8_t>(i), cases[i].flags));
    put("RoundTrip", vtrtest::animWriteFile(desc));

    SkeletonAnimTrack* skeleton = animGetAnimTrack("roundtrip", kAnimLoadPrivate, "test");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_FLOAT_EQ(skeleton->length, 4.0f);
    ASSERT_EQ(skeleton->boneTrackCount, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(int(cases[i].flags));
        const BoneAnimTrack* bt = animFindTrackInSkeleton(skeleton, i);
        ASSERT_NE(bt, nullptr);
        // Stops the test here on a wrong count, as the loop below uses k to index the five entries
        // of kRotations.
        ASSERT_EQ(bt->rotCount, 5);
        for (int k = 0; k < bt->rotCount; ++k) {
            Quat q;
            animDecodeRotKey(bt, k, q);
            // The comparison includes equality, so a tolerance of 0 demands the exact stored
            // floats, give or take the sign of the whole quaternion.
            EXPECT_LE(quatDistance(q, kRotations[k]), cases[i].rotTolerance) << "key " << k;
        }
        for (int k = 0; k < bt->posCount; ++k) {
            Vec3 p;
            animDecodePosKey(bt, k, p);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kPositions[k][c], cases[i].posTolerance);
        }
        // For kAnimRotShort4 the loop above should not run at all, so this count is what checks
        // that case.
        EXPECT_EQ(bt->posCount, (cases[i].flags & (kAnimPosFull | kAnimPosShort3)) ? 3 : 0);
    }
    EXPECT_EQ(animFindTrackInSkeleton(skeleton, 50), nullptr);
    EXPECT_TRUE(errors.texts().empty());
}

// Fixed bytes with known answers, independent of our writer. A mistake made alike in encoder and
// decoder would pass the round trip but fail here.
TEST(AnimQuat5, GoldenDecodes) {
    // {byte 0, W} -> the quaternion; 2048 is the middle of the 12-bit range (value 0).
    struct Case {
        const char* what;
        uint8_t key[5];
        // Picks the decoding curve. The first two cases decode the same bytes both ways, because
        // the middle of the range is 0 on either curve.
        bool sine;
        float expected[4];
    } cases[] = {
        {"w left out, linear", {0x38, 0x00, 0x08, 0x80, 0x00}, false, {0, 0, 0, 1}},
        {"w left out, sine", {0x38, 0x00, 0x08, 0x80, 0x00}, true, {0, 0, 0, 1}},
        {"x left out", {0x08, 0x00, 0x08, 0x80, 0x00}, false, {1, 0, 0, 0}},
        // Only an omitted z gets the 0.001 added to the sum of squares.
        {"z left out", {0x28, 0x00, 0x08, 0x80, 0x00}, false, {0, 0, std::sqrt(0.999f), 0}},
        // All three at 0: each is -sqrt(2)/2, the sum exceeds 1 and the omitted one is 0.
        {"y left out, the rest at the low end", {0x10, 0x00, 0x00, 0x00, 0x00}, false,
         {-0.70710678f, 0.0f, -0.70710678f, -0.70710678f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quat q;
        animDecodeQuat5(c.key, c.sine, q);
        // Signs count here, unlike in quatDistance: the omitted component must come back as zero
        // or positive.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.expected[i], 1e-6f) << i;
    }
    // Our encoder writes what the decoder reads back.
    auto key = vtrtest::animEncodeQuat5({0, 0, 0, 1}, false);
    EXPECT_EQ(key[0], 0x38);
}

TEST_F(AnimTest, NamesAreUpperCasedIntoOneEntry) {
    AnimFileDesc desc;
    desc.name = "VERAVIRI";
    desc.baseName = "VERAVIRI";
    desc.tracks.push_back(trackOf(0, kAnimRotFull));
    put("Veraviri", vtrtest::animWriteFile(desc));   // the disk spells it in mixed case
    SkeletonAnimTrack* a = animGetAnimTrack("veraviri", kAnimLoadPrivate, "test");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "VERAVIRI");
    // Neither the other spelling nor the other load kind makes a second entry; the first track is
    // handed out again.
    EXPECT_EQ(animGetAnimTrack("VERAVIRI", kAnimLoadShared, "test"), a);
    EXPECT_EQ(animLoadedCount(), 1);
    // A base naming itself is the track itself.
    EXPECT_EQ(a->base, a);
}

// SKEL has the hierarchy and is its own base, WALK borrows from SKEL, and PING and PONG name each
// other.
TEST_F(AnimTest, BaseChainsAttachTheBaseSkeleton) {
    AnimFileDesc base;
    base.name = "SKEL";
    base.baseName = "SKEL";
    base.tracks.push_back(trackOf(0, kAnimRotFull));
    base.hasHierarchy = true;
    base.hierarchy.root = 0;
    // The last number of an entry is its bone id: entry 1 gives bone 2 below. With two entries,
    // index 2 is the first one that must be refused.
    base.hierarchy.entries = {{1, -1, 0}, {-1, -1, 2}};
    put("SKEL", vtrtest::animWriteFile(base));
    // The copy keeps baseName SKEL and the tracks. With hasHierarchy off, the file has no
    // hierarchy of its own and can only get one from its base.
    AnimFileDesc walk = base;
    walk.name = "WALK";
    walk.hasHierarchy = false;
    put("WALK", vtrtest::animWriteFile(walk));
    // Two animations naming each other end the chain at the table.
    AnimFileDesc ping = walk, pong = walk;
    // Both copies still carry WALK in their name field. The file names given to put are what these
    // base names refer to.
    ping.baseName = "PONG";
    pong.baseName = "PING";
    put("PING", vtrtest::animWriteFile(ping));
    put("PONG", vtrtest::animWriteFile(pong));

    SkeletonAnimTrack* w = animGetAnimTrack("walk", kAnimLoadPrivate, "test");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->base, nullptr);
    EXPECT_STREQ(w->base->name, "SKEL");
    EXPECT_FLOAT_EQ(w->baseAttached, kAnimBaseAttachedValue);
    ASSERT_NE(w->hierarchy, nullptr);
    // The same pointer, not an equal copy: WALK shares the hierarchy that belongs to SKEL, so it
    // is valid no longer than SKEL's data.
    EXPECT_EQ(w->hierarchy, w->base->hierarchy);
    SkeletonHierarchyEntry e;
    ASSERT_TRUE(animHierarchyEntry(w->hierarchy, 1, &e));
    EXPECT_EQ(e.boneId, 2);
    EXPECT_FALSE(animHierarchyEntry(w->hierarchy, 2, &e));

    SkeletonAnimTrack* p = animGetAnimTrack("PING", kAnimLoadPrivate, "test");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->base, nullptr);
    // PING leads to PONG and back to the very same PING. That holds only if PING can already be
    // found in the table when PONG asks for its base.
    EXPECT_EQ(p->base->base, p);
}

TEST_F(AnimTest, MissingNamesAndFilesAreReported) {
    // An empty name gets its own message and never becomes a path. The message for a missing file
    // below shows the name already upper-cased.
    EXPECT_EQ(animGetAnimTrack("", kAnimLoadPrivate, "seq.txt"), nullptr);
    EXPECT_TRUE(errors.saw("ANIM: animGetAnimTrack called with no name"));
    EXPECT_EQ(animGetAnimTrack("Nowhere", kAnimLoadPrivate, "seq.txt"), nullptr);
    EXPECT_TRUE(errors.saw("ANIM: animation file 'player_library/animations/NOWHERE.anim' doesn't exist!"));
    // A base that does not exist leaves the track without one.
    AnimFileDesc desc;
    // Unlike a missing animation, a missing base does not fail the load: the track comes back
    // usable, with base and hierarchy null.
    desc.baseName = "GONE";
    desc.tracks.push_back(trackOf(0, kAnimRotFull));
    put("ORPHAN", vtrtest::animWriteFile(desc));
    SkeletonAnimTrack* t = animGetAnimTrack("orphan", kAnimLoadPrivate, "seq.txt");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->base, nullptr);
    EXPECT_EQ(t->hierarchy, nullptr);
}

TEST_F(AnimTest, DamagedFilesCountAsMissing) {
    AnimFileDesc desc;
    desc.baseName = "DAMAGED";
    desc.tracks.push_back(trackOf(0, kAnimRotLinear5 | kAnimPosFull));
    desc.tracks.push_back(trackOf(1, kAnimRotFull));
    vtrtest::AnimFileLayout layout;
    // The writer also fills layout with the offsets of the track table and keys. This has to
    // happen before the cases are built, since they read both layout and good.size().
    const std::string good = vtrtest::animWriteFile(desc, &layout);
    struct Case {
        const char* what;
        size_t at;
        // Raw 32 bits written over the file, so floats are given as bit patterns and negatives in
        // two's complement: 0xFFFFFFFF is a count of -1. The offset good.size() - 2 starts inside
        // the file, but the 25 bytes of five 5-byte keys run past its end.
        uint32_t value;
        const char* message;
    } cases[] = {
        {"track table outside", 524, 0x7FFFFFF0u, "tables lie outside"},
        {"track count beyond the file", 528, 100000u, "tables lie outside"},
        {"negative track count", 528, 0xFFFFFFFFu, "tables lie outside"},
        {"hierarchy outside", 540, 0x7FFFFFF0u, "tables lie outside"},
        {"rotation keys outside", layout.tableOffset + 0, static_cast<uint32_t>(good.size() - 2), "keys of track 0"},
        {"position keys before the file", layout.tableOffset + 4, 0xFFFFFFF0u, "keys of track 0"},
        {"5-byte key with a first byte of 64", layout.rotOffsets[0], 0x40u, "Bad animation data loaded."},
        {"NaN quaternion", layout.rotOffsets[1], 0x7FC00000u, "Bad animation data loaded."},
        {"position of 2,000,000", layout.posOffsets[0] + 12, 0x49F42400u, "Bad animation data loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the good bytes each time, so a case has exactly one damaged field.
        std::string bytes = good;
        vtrtest::setU32(bytes, c.at, c.value);
        put("DAMAGED", bytes);
        // Without this, a message left by an earlier case could satisfy the check below; several
        // cases expect the same text.
        errors.clear();
        EXPECT_EQ(animGetAnimTrack("damaged", kAnimLoadPrivate, "test"), nullptr);
        EXPECT_TRUE(errors.saw(c.message));
        // A refused file must leave no entry behind. Otherwise the next round would be answered
        // from the table instead of the newly written bytes.
        EXPECT_EQ(animLoadedCount(), 0);
    }
    // An all-zero quaternion and a file shorter than its header.
    std::string zero = good;
    // Sixteen bytes are the four floats of track 1's first rotation. All zero, they have no length
    // and so describe no rotation.
    for (int i = 0; i < 16; ++i) zero[layout.rotOffsets[1] + i] = 0;
    put("DAMAGED", zero);
    EXPECT_EQ(animGetAnimTrack("damaged", kAnimLoadPrivate, "test"), nullptr);
    put("DAMAGED", good.substr(0, 300));
    EXPECT_EQ(animGetAnimTrack("damaged", kAnimLoadPrivate, "test"), nullptr);
    put("DAMAGED", good);
    // The undamaged file loads under the same name, which shows that the refusals came from the
    // damage and that a failure is not remembered.
    EXPECT_NE(animGetAnimTrack("damaged", kAnimLoadPrivate, "test"), nullptr);
}

TEST_F(AnimTest, SamplingClampsAtTheLastKeyAndBlendsBetweenKeys) {
    AnimFileDesc desc;
    desc.baseName = "SAMPLE";
    AnimTrackDesc t = trackOf(0, kAnimRotFull | kAnimPosFull);
    // One key in each list, so there is never a second key to blend with.
    AnimTrackDesc single;
    single.boneId = 1;
    single.flags = kAnimRotFull | kAnimPosFull;
    single.rotations = {kRotations[1]};
    single.positions = {kPositions[1]};
    AnimTrackDesc noPos;
    noPos.boneId = 2;
    noPos.flags = kAnimRotFull;
    noPos.rotations = {kRotations[0]};
    desc.tracks = {t, single, noPos};
    put("SAMPLE", vtrtest::animWriteFile(desc));
    SkeletonAnimTrack* s = animGetAnimTrack("sample", kAnimLoadPrivate, "test");
    ASSERT_NE(s, nullptr);
    const BoneAnimTrack* bt = animFindTrackInSkeleton(s, 0);
    const int n = bt->posCount;   // 3 positions, 5 rotations

    Vec3 p;
    // Past the last key: key n - 1 exactly, interpolation on or off.
    for (bool interpolate : {true, false}) {
        // Frame 2 is the last of three positions, so the fraction 0.5 has no next key to move
        // towards and must be ignored.
        animGetBonePosition(bt, n - 1, 0.5f, p, interpolate);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], kPositions[n - 1][c]);
        animGetBonePosition(bt, n + 7, 0.0f, p, interpolate);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], kPositions[n - 1][c]);
    }
    // Halfway between the last two keys, or the current key without interpolation.
    animGetBonePosition(bt, n - 2, 0.5f, p, true);
    // From (0.75, -0.25, 0.5) and (-0.5, 0.125, 0.9) this expects (0.125, -0.0625, 0.7).
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], 0.5f * (kPositions[n - 2][c] + kPositions[n - 1][c]));
    animGetBonePosition(bt, n - 2, 0.5f, p, false);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], kPositions[n - 2][c]);

    Quat q;
    // Rotations clamp by their own count: frame 4 is the last of five, though positions already
    // end at frame 2.
    animGetBoneRotation(4, 0.5f, bt, q, true);
    EXPECT_LE(quatDistance(q, kRotations[4]), 1e-6f);
    animGetBoneRotation(0, 0.5f, bt, q, true);
    Quat expected;
    Quat a = {kRotations[0][0], kRotations[0][1], kRotations[0][2], kRotations[0][3]};
    Quat b = {kRotations[1][0], kRotations[1][1], kRotations[1][2], kRotations[1][3]};
    // The expected value comes from quatInterp itself, so this checks which keys and fraction are
    // used, not the blending formula.
    quatInterp(0.5f, a, b, expected);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(q[i], expected[i]);

    // One key answers for every time; no position flag gives zero.
    const BoneAnimTrack* one = animFindTrackInSkeleton(s, 1);
    for (int frame : {0, 3, 100}) {
        animGetBonePosition(one, frame, 0.75f, p, true);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], kPositions[1][c]);
        animGetBoneRotation(frame, 0.75f, one, q, true);
        EXPECT_LE(quatDistance(q, kRotations[1]), 1e-6f);
    }
    const BoneAnimTrack* none = animFindTrackInSkeleton(s, 2);
    // The nines make sure the zero is really written and not just left over.
    setVec3(p, 9, 9, 9);
    animGetBonePosition(none, 0, 0, p, true);
    EXPECT_EQ(lengthVec3(p), 0.0f);
    // The base pose: the first keys; a track without positions leaves the output alone.
    Mat3 m;
    // The track's one rotation is kRotations[1], the same values as b, so b serves as the
    // reference.
    animGetBaseRotation(one, m);
    Mat3 fromQuat;
    quatToMat3(b, fromQuat);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], fromQuat[r][c], 1e-6f);
    }
    setVec3(p, 9, 9, 9);
    animGetBasePosition(none, p);
    // Differs from animGetBonePosition, which writes zero for the same track. Callers must set the
    // output beforehand.
    EXPECT_FLOAT_EQ(p[0], 9.0f);
    animGetBasePosition(one, p);
    EXPECT_FLOAT_EQ(p[0], kPositions[1][0]);
}

TEST(Bones, NamesAndIds) {
    struct Case {
        const char* name;
        // Matches a bone name at the start of the text, ignoring case: hips_extra gives 0 here but
        // -1 from the exact lookup. NECKLINE must give 49, not the 3 of the shorter NECK.
        int prefixId;   // boneIdFromName
        // The whole text must match. COUNT answers 99, one past the last bone, so a result of 0 or
        // more is not always a bone.
        int exactId;    // boneIdLookup
    } cases[] = {
        {"HIPS", 0, 0},        {"hips_extra", 0, -1},     {"NECKLINE", 49, 49}, {"neck", 3, 3},
        {"HIND_ULEGLx", 79, -1}, {"LEG_R_JET2", 98, 98},  {"", -1, -1},         {"Zorvane", -1, -1},
        {"COUNT", -1, 99},     {"invalid", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boneIdFromName(c.name), c.prefixId);
        EXPECT_EQ(boneIdLookup(c.name), c.exactId);
    }
    EXPECT_EQ(boneIdFromName(nullptr), -1);
    EXPECT_STREQ(boneNameFromId(0), "HIPS");
    EXPECT_STREQ(boneNameFromId(98), "LEG_R_JET2");
    // Ids without a bone differ: 99 gives null, -1 gives INVALID, and -5 comes back as its number
    // in text.
    EXPECT_EQ(boneNameFromId(99), nullptr);
    EXPECT_STREQ(boneNameFromId(-1), "INVALID");
    EXPECT_STREQ(boneNameFromId(-5), "-5");
}

}  // namespace

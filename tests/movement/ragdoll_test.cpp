// Ragdoll poses: the bone tree, codes in walk order, the history and its interpolation, and the
// component reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/demodata.h"
#include "entity/entdemo.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "movement/control.h"
#include "movement/ragdoll.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "support/packetcopy.h"
#include "system/quat.h"

namespace {

// Bone trees are built from a bone list or an entity, filled with three codes per bone,
// interpolated at a chosen time and compared as quaternions. This fixture also sends whole
// components through a packet into entGetRagdoll, which needs the operations that movementInstall
// provides. The posing tests extend it with a fake skeleton that records the rotations it is
// given. A tree attached to an entity is destroyed by the teardown, while a tree held only by a
// test must be destroyed there.
class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        *entReceiveState() = EntReceiveState{};
        movementInstall();
    }
    void TearDown() override {
        for (int i = 1; i < kEntTableSize; ++i)
            if (entities[i] && entities[i]->ragdoll) {
                // The tree is destroyed and the pointer cleared before the entities are reset, so
                // the reset never meets a freed tree.
                ragdollDestroy(entities[i]->ragdoll);
                entities[i]->ragdoll = nullptr;
            }
        entResetForTests();
    }
    // The layout is a presence bit, the bone count and then the codes; an absent component is the
    // single bit 0. The count is not derived from the codes, so callers must pass three per bone.
    // The caller frees the returned packet.
    static Packet* component(int n, const std::vector<int>& codes, bool present = true) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        pktSendBits(p, 1, present);
        if (present) {
            pktSendBits(p, kRagdollCountBits, uint32_t(n));
            for (int c : codes) pktSendBits(p, kRagdollCodeBits, uint32_t(c));
        }
        Packet* r = vtrtest::receivedCopy(p);
        pktFree(p);
        return r;
    }
    // Read by the entity code through the ragdoll operations the movement code installs.
    static void read(Entity* e, int n, const std::vector<int>& codes, bool present = true) {
        Packet* p = component(n, codes, present);
        entGetRagdoll(p, e);
        EXPECT_EQ(p->stream.errorFlags, 0u);
        // The reader must stop exactly at the end, since leftover or extra bits would shift
        // whatever is read next from a packet.
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
        pktFree(p);
    }
};

TEST_F(RagdollTest, OnlyTheElevenBodyBonesAreRagdollBones) {
    int count = 0;
    // The sweep starts at -1 so that an id for no bone is refused too; adding the results counts
    // the accepted ids.
    for (int id = -1; id < 100; ++id) count += ragdollIsBone(id);
    EXPECT_EQ(count, kRagdollBoneCount);
    EXPECT_TRUE(ragdollIsBone(0));
    EXPECT_TRUE(ragdollIsBone(26));
    EXPECT_FALSE(ragdollIsBone(13));
    EXPECT_FALSE(ragdollIsBone(93));
}

TEST_F(RagdollTest, TheTreeSkipsOtherBonesAndIsWalkedChildrenFirst) {
    // hips > waist(1) > chest > neck(3) > head; chest > upper arm > forearm > hand(11)
    const RagdollSkeletonBone bones[] = {
        {0, -1, {0, 0, 0, 1}}, {1, 0, {0, 0, 0, 1}}, {2, 1, {0, 0, 0, 1}}, {3, 2, {0, 0, 0, 1}},
        {4, 3, {0, 0, 0, 1}},  {7, 2, {0, 0, 0, 1}}, {9, 7, {0, 0, 0, 1}}, {11, 9, {0, 0, 0, 1}},
    };
    // Bones 1, 3 and 11 are not ragdoll bones, so eight entries give five nodes. A child of a
    // skipped bone hangs from the nearest kept ancestor: the head, under bone 3, becomes a child
    // of the chest, bone 2.
    Ragdoll* root = ragdollCreate(bones, 8);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->boneId, 0);
    EXPECT_EQ(root->boneCount, 5);
    ASSERT_NE(root->firstChild, nullptr);
    EXPECT_EQ(root->firstChild->boneId, 2);  // the waist is skipped
    std::vector<int> order;
    ragdollForEach(root, [](Ragdoll* n, void* c) { static_cast<std::vector<int>*>(c)->push_back(n->boneId); }, &order);
    // The head comes first, then the arm from its far end inwards, then chest and hips. The codes
    // follow this walk too, so another order would hand rotations to the wrong bones.
    EXPECT_EQ(order, (std::vector<int>{4, 9, 7, 2, 0}));
    ragdollDestroy(root);
}

struct Rotation {
    float axis[3];
    float angle;
};
// The walk's lambda captures nothing, so the current case reaches it through this pointer.
const Rotation* g_rotation = nullptr;

TEST_F(RagdollTest, RotationsSurviveTheCodesWithinOneCode) {
    Entity* e = entCreate();
    // With no sequencer on the entity, the tree gets the full set of ragdoll bones.
    Ragdoll* root = ragdollCreateForEnt(e);
    ASSERT_EQ(root->boneCount, kRagdollBoneCount);
    // Beyond +-pi the rotation's w is negative: it is sent as -q.
    const Rotation cases[] = {{{1, 0, 0}, 0.3f}, {{0, 1, 0}, -1.2f}, {{0, 0, 1}, 2.5f},
                              {{0.6f, 0.8f, 0}, 3.6f}, {{0.48f, 0.6f, 0.64f}, -4.0f}};
    uint32_t time = 100;
    for (const Rotation& c : cases) {
        g_rotation = &c;
        ragdollForEach(root, [](Ragdoll* n, void*) {
            // A quaternion holds the sine and cosine of half the angle. The factor varies with the
            // bone id, up to 1.2, so that codes landing on the wrong bone show up: angle 0.3 on
            // bone 4 gives h = 0.15 x 1.2 = 0.18.
            const float h = g_rotation->angle * 0.5f * (1 + 0.05f * float(n->boneId % 5));
            for (int k = 0; k < 3; ++k) n->rotation[k] = g_rotation->axis[k] * std::sin(h);
            n->rotation[3] = std::cos(h);
        }, nullptr);
        std::vector<int32_t> codes(3 * kRagdollBoneCount), again(3 * kRagdollBoneCount);
        ASSERT_EQ(ragdollPackBoneRotations(root, codes.data(), int(codes.size())), 3 * kRagdollBoneCount);
        ragdollUnpackBoneRotations(root, codes.data(), int(codes.size()), time);
        // Asking for exactly the sample's own time gives that sample without blending. The time
        // then moves on, so each case adds a newer sample than the last.
        ragdollInterpolate(root, time++);
        ragdollPackBoneRotations(root, again.data(), int(again.size()));
        // Packing the restored rotation quantizes it a second time, which may move a value to the
        // neighbouring code.
        for (size_t k = 0; k < codes.size(); ++k) EXPECT_NEAR(again[k], codes[k], 1) << "code " << k;
    }
    ragdollDestroy(root);
}

TEST_F(RagdollTest, InterpolationSlerpsBetweenTheSamplesAroundTheTime) {
    const RagdollSkeletonBone one[] = {{0, -1, {0, 0, 0, 1}}};
    Ragdoll* r = ragdollCreate(one, 1);
    const int32_t identity[3] = {512, 512, 512};  // sin(0) on each axis
    ragdollUnpackBoneRotations(r, identity, 3, 1000);
    // 90 degrees about y: y = sin 45.
    const int32_t quarter[3] = {512, quantizeSinAngle(kRagdollCodeBits, std::sqrt(0.5f)), 512};
    ragdollUnpackBoneRotations(r, quarter, 3, 2000);
    // Halfway from 1000 to 2000, so half of the 90 degrees: 45, or pi / 4.
    ragdollInterpolate(r, 1500);
    Vec3 axis;
    float angle = 0;
    quatToAxisAngle(r->rotation, axis, &angle);
    EXPECT_NEAR(angle, 3.14159265f / 4, 0.01f);
    ragdollInterpolate(r, 1250);  // a quarter of the way: a quarter of the angle (spherical)
    quatToAxisAngle(r->rotation, axis, &angle);
    EXPECT_NEAR(angle, 3.14159265f / 8, 0.005f);
    ragdollInterpolate(r, 500);  // before every sample: the newest
    EXPECT_NEAR(r->rotation[1], std::sqrt(0.5f), 0.01f);
    ragdollInterpolate(r, 9000);  // after the newest: the newest
    EXPECT_NEAR(r->rotation[1], std::sqrt(0.5f), 0.01f);
    EXPECT_EQ(ragdollOldestTime(r), 1000u);
    EXPECT_EQ(ragdollSecondOldestTime(r), 2000u);
    for (uint32_t t = 3000; t < 3000 + 100; ++t) ragdollUnpackBoneRotations(r, identity, 3, t);
    // The times run to 3099, so the oldest of the 64 kept is 3100 - 64 = 3036; the two early
    // samples have been overwritten.
    EXPECT_EQ(ragdollOldestTime(r), 3000u + 100 - kRagdollHistory);  // the ring keeps 64
    ragdollDestroy(r);
}

TEST_F(RagdollTest, TheComponentCreatesBlendsInKeepsEveryUpdateAndFades) {
    Entity* e = entCreate();
    read(e, 0, {}, false);
    read(e, 0, {});
    EXPECT_EQ(e->ragdoll, nullptr);  // n = 0 without a ragdoll does nothing

    entReceiveState()->interpTime = 400;
    entReceiveState()->absTime = 700;
    std::vector<int> codes(3 * kRagdollBoneCount, 512);
    // One code off the middle value makes the received pose differ from a pose with no rotation.
    codes[0] = 700;
    read(e, kRagdollBoneCount, codes);
    ASSERT_NE(e->ragdoll, nullptr);
    // The shown pose as the start (time 0, kept as 1: 0 marks an empty sample) and at A, then
    // the received one: the first pose is blended in.
    EXPECT_EQ(ragdollOldestTime(e->ragdoll), 1u);
    EXPECT_EQ(ragdollSecondOldestTime(e->ragdoll), 400u);
    EXPECT_EQ(e->ragdoll->lastCodeCount, 3 * kRagdollBoneCount);

    // 31 bones make 93 codes, far more than the tree has nodes for, yet lastCodes must keep them
    // up to index 92.
    std::vector<int> more(3 * 31, 300);
    entReceiveState()->absTime = 800;
    read(e, 31, more);  // more bones than the first update: kept whole
    EXPECT_EQ(e->ragdoll->lastCodeCount, 93);
    EXPECT_EQ(e->ragdoll->lastCodes[92], 300);

    // Now that a ragdoll exists, the same n = 0 starts the fade instead of being ignored. Timer
    // and total begin equal, so their ratio starts at 1.
    read(e, 0, {});
    EXPECT_FLOAT_EQ(e->ragdollTimer, kRagdollBlendOutSeconds);
    EXPECT_FLOAT_EQ(e->ragdollBlendTotal, kRagdollBlendOutSeconds);
}

TEST_F(RagdollTest, TheDemoLineCarriesTheCodesAsPlaybackReadsThem) {
    const int32_t codes[] = {1, 2, 0x3ff, 4, 5, 6};
    // Each code is written as eight upper-case hex digits, so 0x3ff becomes 000003FF and two bones
    // give 6 x 8 = 48 digits.
    const std::string line = entDemoRagdollLine(2, 90, 80, codes);
    EXPECT_EQ(line, "EntRagdoll 2 90 80 \"0000000100000002000003FF000000040000000500000006\"");
    // With a count of 0 no code is read, so the pointer may be null.
    EXPECT_EQ(entDemoRagdollLine(0, 90, 80, nullptr), "EntRagdoll 0 90 80 \"\"");
    // Read back as a demo would, every value arrives.
    std::string text = "1   0   Version 2\n1   7   " + line + "\n";
    ASSERT_TRUE(demoReadText(text.data(), int(text.size()), "ragdoll.vtrdemo"));
    // The id is the second field of the demo line, here 7.
    const DemoSubject* s = demoData().byId[7];
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0].ragdollCount, 2);
    EXPECT_EQ(s->keys[0].ragdollFirst, 90);
    EXPECT_EQ(s->keys[0].ragdollValues, (std::vector<uint32_t>{1, 2, 0x3ff, 4, 5, 6}));
    // The parsed demo is global and would otherwise be seen by later tests.
    demoDataClear();
}

// ---- Posing a skeleton

// A skeleton of five bones in the sequencer's terms, and what posing set on it.
struct FakeSkeleton {
    std::vector<EntSeqBoneRotation> bones;
    // Keyed by bone id, with later calls overwriting earlier ones. Reading with at() throws for a
    // bone that was never posed, so an omission fails the test.
    std::map<int, std::array<float, 4>> set;
    std::map<int, bool> cleared;
};
FakeSkeleton g_skel;

void installSkeleton() {
    g_skel = FakeSkeleton{};
    // Hips at the root, the waist (not driven) and chest above, a finger and the head.
    g_skel.bones = {{0, -1, {0, 0, 0, 1}}, {1, 0, {0, 0, 0, 1}}, {2, 1, {0, 0, 0, 1}},
                    {13, 2, {0, 0, 0, 1}}, {4, 2, {0, 0, 0, 1}}};
    // Starting from the installed table replaces only the two services the posing tests observe.
    EntSeqServices seq = entSvcSeq();
    seq.skeletonBones = [](const SeqInst*, EntSeqBoneRotation* out, int max) {
        // The caller's buffer holds max entries, so a longer skeleton is cut off there.
        const int n = std::min(max, int(g_skel.bones.size()));
        for (int i = 0; i < n; ++i) out[i] = g_skel.bones[size_t(i)];
        return n;
    };
    seq.setBoneRotation = [](SeqInst*, int bone, const float q[4], bool clear) {
        g_skel.set[bone] = {q[0], q[1], q[2], q[3]};
        g_skel.cleared[bone] = clear;
    };
    entSvcSetSeq(seq);
}

// q and -q are the same rotation, so the absolute dot product is compared with 1. The tolerance of
// 1e-5 allows about half a degree between the two.
void expectQuat(const std::array<float, 4>& got, const Quat want) {
    float d = 0;
    for (int k = 0; k < 4; ++k) d += got[size_t(k)] * want[k];
    EXPECT_NEAR(std::fabs(d), 1.0f, 1e-5f);
}

// Gives null when the tree has no such bone; otherwise the node stays owned by the tree.
Ragdoll* node(Ragdoll* root, int bone) {
    struct Find {
        int bone;
        Ragdoll* found;
    } f{bone, nullptr};
    ragdollForEach(root, [](Ragdoll* n, void* c) {
        auto& x = *static_cast<Find*>(c);
        if (n->boneId == x.bone) x.found = n;
    }, &f);
    return f.found;
}

class RagdollPose : public RagdollTest {
protected:
    Entity* e = nullptr;
    Ragdoll* root = nullptr;
    SeqInst* seq = reinterpret_cast<SeqInst*>(&g_skel);
    void SetUp() override {
        RagdollTest::SetUp();
        cmdControlResetForTests();
        installSkeleton();
        e = entCreate();
        e->seq = seq;
        // The skeleton services and the entity's sequencer have to be in place by now, because the
        // tree is built from the bones they report. Attaching it to the entity lets the base
        // teardown destroy it.
        root = ragdollCreateForEnt(e);
        e->ragdoll = root;
    }
    void TearDown() override {
        // The sequencer pointer is really the address of g_skel, so it is removed before the base
        // teardown resets the entities.
        e->seq = nullptr;
        entSvcSetSeq(EntSeqServices{});
        cmdControlResetForTests();
        RagdollTest::TearDown();
    }
};

TEST_F(RagdollPose, TheTreeComesFromTheSequencersSkeleton) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->boneId, 0);
    // Of the five skeleton bones, the waist and finger 13 get no node.
    EXPECT_EQ(root->boneCount, 3);  // hips, chest, head
    EXPECT_EQ(root->owner, e);
    ASSERT_NE(node(root, 2), nullptr);
    EXPECT_EQ(node(root, 2)->parent, root);  // the waist is skipped
    EXPECT_EQ(node(root, 4)->parent, node(root, 2));
}

TEST_F(RagdollPose, PosingDrivesTheBonesRelaxesTheRestAndTurnsTheBody) {
    Quat lying, bent;
    quatFromAngleX(lying, kHalfPi);
    quatFromAngleY(bent, 0.5f);
    std::memcpy(root->rotation, lying, sizeof(Quat));
    std::memcpy(node(root, 2)->rotation, bent, sizeof(Quat));
    g_controlState.settings.noRagdoll = 1;
    ragdollPoseSkeleton(root, seq);
    EXPECT_TRUE(g_skel.set.empty());  // stored, never posed
    g_controlState.settings.noRagdoll = 0;
    ragdollPoseSkeleton(root, seq);
    static constexpr Quat kIdentity = {0, 0, 0, 1};
    // The root's rotation turns the entity's matrix instead, so the hip bone gets none; setting it
    // on both would apply the turn twice.
    expectQuat(g_skel.set.at(0), kIdentity);
    EXPECT_TRUE(g_skel.cleared.at(0));  // the hips sit on the body's origin
    expectQuat(g_skel.set.at(1), kIdentity);
    expectQuat(g_skel.set.at(2), bent);
    EXPECT_FALSE(g_skel.cleared.at(2));
    Quat curl;
    ragdollRelaxedRotation(13, curl);
    // The finger has no ragdoll node, so it takes the relaxed hand pose rather than its animated
    // rotation.
    expectQuat(g_skel.set.at(13), curl);
    Quat body;
    mat3ToQuat(e->mat, body);
    float d = 0;
    for (int k = 0; k < 4; ++k) d += body[k] * lying[k];
    EXPECT_NEAR(std::fabs(d), 1.0f, 1e-5f);
}

TEST_F(RagdollPose, TheRelaxedHandsMirrorLeftAndRight) {
    Quat r, l, axis;
    const struct {
        int right, left;
    } pairs[] = {{13, 14}, {15, 16}, {21, 22}};
    for (const auto& p : pairs) {
        ragdollRelaxedRotation(p.right, r);
        ragdollRelaxedRotation(p.left, l);
        EXPECT_GT(quatGetAngle(r), 1.0f) << p.right;
        EXPECT_NEAR(quatGetAngle(r), quatGetAngle(l), 1e-4f) << p.right;
        // Equal angles alone would also pass for identical rotations; a dot product below 0.999
        // shows that left and right differ.
        EXPECT_LT(r[0] * l[0] + r[1] * l[1] + r[2] * l[2] + r[3] * l[3], 0.999f) << p.right;
    }
    ragdollRelaxedRotation(17, r);
    ragdollRelaxedRotation(18, l);
    EXPECT_NEAR(quatGetAngle(r), kHalfPi, 1e-4f);
    EXPECT_EQ(std::memcmp(r, l, sizeof(Quat)), 0);  // both thumbs fold the same way
    // Bones without a relaxed pose, and ids such as -1, give the identity, whose w is 1.
    for (int bone : {0, 11, 19, 98, 99, -1}) {
        ragdollRelaxedRotation(bone, axis);
        EXPECT_FLOAT_EQ(axis[3], 1.0f) << bone;
    }
}

TEST_F(RagdollPose, TheFadeBlendsFromTheRagdollToTheAnimation) {
    Quat bent, animated;
    quatFromAngleY(bent, 1.0f);
    quatFromAngleY(animated, 0.2f);
    std::memcpy(node(root, 2)->rotation, bent, sizeof(Quat));
    std::memcpy(g_skel.bones[2].rotation, animated, sizeof(Quat));
    // The fraction runs from 0, all ragdoll, to 1, all animation. Both turns are about y, so
    // halfway between 1.0 and 0.2 is 0.6.
    ragdollBlend(root, seq, 0.0f);
    expectQuat(g_skel.set.at(2), bent);
    Quat curl;
    ragdollRelaxedRotation(13, curl);
    expectQuat(g_skel.set.at(13), curl);
    ragdollBlend(root, seq, 0.5f);
    Quat half;
    quatFromAngleY(half, 0.6f);
    expectQuat(g_skel.set.at(2), half);
    ragdollBlend(root, seq, 1.0f);
    expectQuat(g_skel.set.at(2), animated);
    // Index 3 of the list is finger 13. It has no node, so its fade starts at the relaxed curl and
    // also ends at the animation.
    expectQuat(g_skel.set.at(13), g_skel.bones[3].rotation);
}

TEST_F(RagdollPose, TheEntityFramePosesOnlyOnceTheOldestSampleIsBeforeTimeA) {
    movementInstall();
    const EntPhysicsServices& phys = entSvcPhysics();
    ASSERT_TRUE(phys.ragdollTime && phys.clock && phys.ragdollStepTo && phys.ragdollPose);
    entReceiveState()->interpTime = 5000;
    entReceiveState()->absTime = 5300;
    // A second tree, apart from the entity's own, so its history holds nothing but the sample
    // added below.
    Ragdoll* fresh = ragdollCreateForEnt(e);
    // Three bones with three codes each fill the nine exactly.
    int32_t codes[9];
    const int n = ragdollPackBoneRotations(fresh, codes, 9);
    ragdollUnpackBoneRotations(fresh, codes, n, 5000);
    EXPECT_FALSE(phys.ragdollTime(fresh) < phys.clock());  // at A, not before it
    entReceiveState()->interpTime = 5001;
    EXPECT_TRUE(phys.ragdollTime(fresh) < phys.clock());
    // This tree was never attached to the entity, so the fixture's teardown would not find it.
    ragdollDestroy(fresh);
    entSvcSetPhysics(EntPhysicsServices{});
    movementResetForTests();
}

}  // namespace

// The entity code's sequencer table over real instances: an entity gets a sequencer by type
// name, the per-frame walk drives it, and the entity's states and moves reach the instance.
#include "anim/entseqadapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <algorithm>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "anim/seqpose.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "entity/entappear.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entseq.h"
#include "entity/entseqdrive.h"
#include "entity/motion.h"
#include "system/quat.h"
#include "world/group.h"
#include "seqinstfixture.h"

namespace {

constexpr char kMoves[] =
    "Move Idle\nFlags Cycle\nType Zavori\nAnim zavori/stand 0 0\nTEnd\nMEnd\n"
    "Move HitA\nRequires HIT\nInterrupts Idle\nPriority 2\nNextMove Idle\nType Zavori\nAnim zavori/half 0 0\nTEnd\nMEnd\n"
    "Move Walk\nFlags Cycle MoveScale\nMoveRate 4\nNextMove Idle\nType Zavori\nAnim zavori/walk 0 0\nTEnd\nMEnd\n";

class EntSeqAdapter : public vtrtest::SeqBody {
protected:
    void SetUp() override {
        SeqBody::SetUp();
        entResetForTests();
        entSeqAdapterInstall();
        TIMESTEP = 1;
        load(kMoves);
    }
    void TearDown() override {
        // The entities free their sequencers through the installed swap.
        entResetForTests();
        entSeqAdapterResetForTests();
        entSvcResetClient();
        entSvcSetCostume(EntCostumeServices{});
        SeqBody::TearDown();
    }
    Entity* critter(const char* type = "Zavori") {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        entSetSeqByName(e, type);
        return e;
    }
    static const char* curName(const SeqInst* s) {
        const EntSeqData* d = entSeqData(const_cast<SeqInst*>(s));
        const EntSeqMove* m = d ? entSeqMove(s, d->curMove) : nullptr;
        return m ? m->name : "(none)";
    }
};

TEST_F(EntSeqAdapter, AnEntityGetsARealSequencerAndItsViews) {
    const int live = seqLiveInstCount();
    Entity* e = critter();
    ASSERT_NE(e->seq, nullptr);
    EXPECT_EQ(seqLiveInstCount(), live + 1);
    EXPECT_EQ(e->seq->entity, e);
    const EntSeqData* d = entSeqData(e->seq);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->type, nullptr);
    EXPECT_STRCASEEQ(d->type->name, "zavori");
    EXPECT_STRCASEEQ(curName(e->seq), "Idle");

    // The moves as the entity code reads them: flags, rates, next moves, required states and
    // the last frame of the animation the instance's type plays.
    ASSERT_EQ(entSeqMoveCount(e->seq), 3);
    const EntSeqMove* hit = entSeqMove(e->seq, moveIndex(e->seq, "HitA"));
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(hit->requiredStates, nullptr);
    EXPECT_TRUE(entSeqStateTest(hit->requiredStates, kStateHit));
    EXPECT_FALSE(entSeqStateTest(hit->requiredStates, kStateForward));
    EXPECT_EQ(hit->related[0], moveIndex(e->seq, "Idle"));
    EXPECT_EQ(hit->lastFrame, 10.0f);
    const EntSeqMove* walk = entSeqMove(e->seq, moveIndex(e->seq, "Walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->requiredStates, nullptr);
    EXPECT_TRUE(walk->flags & kSeqMoveCycle);
    EXPECT_TRUE(walk->flags & kSeqMoveMoveScale);
    EXPECT_EQ(walk->moveRate, 4.0f);
    EXPECT_EQ(entSeqMove(e->seq, 3), nullptr);
    EXPECT_EQ(entSeqMove(e->seq, -1), nullptr);

    // Replacing the sequencer frees the old instance with its record.
    SeqInst* old = e->seq;
    entSetSeq(e, nullptr);
    EXPECT_EQ(seqLiveInstCount(), live);
    EXPECT_EQ(entSeqData(old), nullptr);
}

TEST_F(EntSeqAdapter, OnlyLoadedTypesMakeSequencers) {
    const EntSeqServices& svc = entSvcSeq();
    EXPECT_TRUE(svc.typeLoaded("ZAVORI"));  // case ignored
    // An unknown name is refused, not replaced by the fallback body.
    for (const char* name : {"Roreduzaro", "", "../zavori"}) {
        EXPECT_FALSE(svc.typeLoaded(name)) << name;
        EXPECT_EQ(svc.load(name, 1, nullptr), nullptr) << name;
        EXPECT_EQ(critter(name)->seq, nullptr) << name;
    }
}

TEST_F(EntSeqAdapter, TheWalkDrivesTheServerMoveAndPlacesTheBody) {
    Entity* e = critter();
    SeqInst* s = e->seq;
    setVec3(e->mat[3], 5, 2, -3);
    copyVec3(e->lastPos, e->mat[3]);
    e->curMove = moveIndex(s, "Walk");
    e->moveTimer = 0;
    entClientUpdate(e);
    EntSeqData* d = entSeqData(s);
    ASSERT_NE(d, nullptr);
    EXPECT_STRCASEEQ(curName(s), "Walk");
    EXPECT_STRCASEEQ(s->anim.move->name, "Walk");
    EXPECT_EQ(e->appliedMove, d->curMove);
    // The entity placed the root; the sequencer's graphics root follows it.
    EXPECT_EQ(s->gfxRoot->mat[3][0], 5.0f);
    EXPECT_EQ(s->gfxRoot->mat[3][2], -3.0f);

    // Frames advance the animation the record reports.
    const float before = d->animFrame;
    entClientUpdate(e);
    EXPECT_GT(d->animFrame, before);
    EXPECT_EQ(d->prevAnimFrame, before);

    // Posing puts the bones below the placed root.
    entSvcSeq().animate(s);
    entSvcSeq().finishFrame(s);
    Vec3 neck;
    ASSERT_TRUE(entSvcSeq().bonePos(s, kBoneNeck, neck));
    EXPECT_NEAR(neck[0], 5.0f, 3.0f);
    EXPECT_NEAR(neck[2], -3.0f, 3.0f);
    EXPECT_FALSE(entSvcSeq().bonePos(s, kBoneHandL, neck));
}

TEST_F(EntSeqAdapter, TheSkeletonIsListedParentsFirstAndItsBonesTakeRotations) {
    Entity* e = critter();
    SeqInst* s = e->seq;
    EntSeqBoneRotation bones[128];
    const int n = entSvcSeq().skeletonBones(s, bones, 128);
    ASSERT_GT(n, 1);
    bool neck = false;
    for (int i = 0; i < n; ++i) {
        neck = neck || bones[i].boneId == kBoneNeck;
        if (bones[i].parentBoneId < 0) continue;
        bool before = false;  // the parent came first
        for (int j = 0; j < i; ++j) before = before || bones[j].boneId == bones[i].parentBoneId;
        EXPECT_TRUE(before) << bones[i].boneId;
    }
    EXPECT_TRUE(neck);
    EXPECT_EQ(entSvcSeq().skeletonBones(s, bones, 1), 1);

    GfxNode* node = seqFindBoneNode(s, kBoneNeck, false);
    ASSERT_NE(node, nullptr);
    node->mat[3][1] = 2.5f;
    Quat q;
    quatFromAngleY(q, 0.7f);
    entSvcSeq().setBoneRotation(s, kBoneNeck, q, false);
    Quat back;
    mat3ToQuat(node->mat, back);
    EXPECT_NEAR(std::fabs(back[0] * q[0] + back[1] * q[1] + back[2] * q[2] + back[3] * q[3]), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(node->mat[3][1], 2.5f);
    entSvcSeq().setBoneRotation(s, kBoneNeck, q, true);
    EXPECT_FLOAT_EQ(node->mat[3][1], 0.0f);
}

TEST_F(EntSeqAdapter, TheFramesStatesReachTheSelectionAndStartAfresh) {
    Entity* e = critter();
    SeqInst* s = e->seq;
    EntSeqData* d = entSeqData(s);
    const EntSeqServices& svc = entSvcSeq();
    // HIT lets HitA interrupt Idle.
    entSeqStateSet(d->state, kStateHit);
    EXPECT_TRUE(svc.selectMove(s, 1));
    EXPECT_STRCASEEQ(curName(s), "HitA");
    EXPECT_TRUE(seqGetState(s->state, kStateHit));
    // The set was consumed: the frames after it choose without HIT, so once the hit has
    // played out, Idle stays rather than being interrupted by a HIT of long ago.
    EXPECT_FALSE(entSeqStateTest(d->state, kStateHit));
    int frames = 0;
    while (!svc.selectMove(s, 1) && ++frames < 50) {
    }
    EXPECT_FALSE(seqGetState(s->state, kStateHit));
    EXPECT_STRCASEEQ(curName(s), "Idle");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(svc.selectMove(s, 1)) << i;
    EXPECT_STRCASEEQ(curName(s), "Idle");
}

TEST_F(EntSeqAdapter, TriggeredMovesAndInterrupts) {
    Entity* e = critter();
    SeqInst* s = e->seq;
    const EntSeqServices& svc = entSvcSeq();
    const int idle = moveIndex(s, "Idle"), hit = moveIndex(s, "HitA"), walk = moveIndex(s, "Walk");
    struct {
        int move, current;
        bool may;
    } cases[] = {{hit, idle, true}, {walk, idle, false}, {idle, hit, false}, {hit, -1, true}, {99, idle, false}};
    for (const auto& c : cases) EXPECT_EQ(svc.mayInterrupt(s, c.move, c.current), c.may) << c.move << " over " << c.current;

    // A triggered move waits its delay, counted in frames.
    TriggeredMove t{};
    t.move = hit;
    t.delay = 2;
    svc.queueTriggeredMoves(s, &t, 1);
    EXPECT_EQ(svc.nextTriggeredMove(s), -1);
    EXPECT_EQ(svc.nextTriggeredMove(s), hit);
    EXPECT_EQ(svc.nextTriggeredMove(s), -1);
}

}  // namespace

namespace {

// The type's NotSelectable reaches the picking rules through the entity's type view.
TEST_F(EntSeqAdapter, ANotSelectableTypeCannotBePicked) {
    entSetOwnPlayer(entCreate());  // the one who looks
    Entity* plain = critter();
    ASSERT_NE(entSeqData(plain->seq), nullptr);
    EXPECT_FALSE(entSeqData(plain->seq)->type->notSelectable);
    EXPECT_TRUE(entIsSelectable(plain));

    load(kMoves, "NotSelectable 1\n");
    Entity* barred = critter();
    ASSERT_NE(entSeqData(barred->seq), nullptr);
    EXPECT_TRUE(entSeqData(barred->seq)->type->notSelectable);
    EXPECT_FALSE(entIsSelectable(barred));
    entSetOwnPlayer(nullptr);
}

}  // namespace

namespace {

std::vector<std::pair<uint32_t, uint32_t>> g_moves;

// A change of sequencer keeps the costume effects of the parts that keep their look, moving
// the effects from the old body's graphics to the new one's, frees the rest with the old body,
// and the entity's collision capsule is made again from the new body.
TEST_F(EntSeqAdapter, ANewSequencerTakesTheKeptPartEffectsAndRemakesTheCapsule) {
    g_moves.clear();
    SeqInstServices s = seqInstServices();
    s.fxMoveToSeq = [](uint32_t from, uint32_t to) { g_moves.push_back({from, to}); };
    seqSetInstServices(&s);
    EntCostumeServices costumes = entSvcCostume();
    costumes.partFxKept = [](int part) { return part == 2; };
    entSvcSetCostume(costumes);
    Entity* e = critter();
    ASSERT_NE(e->seq, nullptr);
    ASSERT_NE(e->motion, nullptr);
    SeqInst* old = e->seq;
    SeqCostumePartFx cape{};
    cape.fxName = "Costume/Cape.fx";
    SeqCostumePartFx aura{};
    aura.fxName = "Costume/Aura.fx";
    ASSERT_EQ(addCostumeFx(old, &cape, 2, false, e), 1);
    ASSERT_EQ(addCostumeFx(old, &aura, 5, false, e), 1);
    const int kept = old->costumeFx[2];
    const uint32_t oldHandle = old->handle;
    e->motion->capsule.radius = 99;

    SeqInst* next = entSvcSeq().load("Zavori", 3, e);
    ASSERT_NE(next, nullptr);
    entSetSeq(e, next);
    ASSERT_EQ(e->seq, next);
    ASSERT_GE(eaSize(&next->costumeFx), 3);
    EXPECT_EQ(next->costumeFx[2], kept);
    EXPECT_TRUE(vtrtest::FxDouble::live.count(kept)) << "the cape lives on";
    EXPECT_EQ(std::count(vtrtest::FxDouble::deleted.begin(), vtrtest::FxDouble::deleted.end(), "Costume/Aura.fx hard"), 1);
    EXPECT_EQ(g_moves, (std::vector<std::pair<uint32_t, uint32_t>>{{oldHandle, next->handle}}));
    EXPECT_EQ(addCostumeFx(next, &cape, 2, false, e), 0) << "the same part's effect is not made again";
    EXPECT_NE(e->motion->capsule.radius, 99) << "the old body's capsule is gone";
    EXPECT_GT(e->motion->capsule.range, 0) << "and the new body's made";
}

// A dynamic library piece whose def carries both world flags makes the world run its
// world-changed steps; a piece with one of them leaves the world as it was.
TEST_F(EntSeqAdapter, ADynamicPieceTheWorldMustSeeRefreshesTheWorld) {
    load(kMoves, "Flags UseDynamicLibraryPiece\n");
    static uint32_t pieceFlags = 0;
    static const int pieceDef = 0;
    SeqInstServices s = seqInstServices();
    ASSERT_NE(s.worldRefresh, nullptr);
    s.findGroupDef = [](const char*) -> const void* { return &pieceDef; };
    s.groupDefFlags = [](const void*) { return pieceFlags; };
    seqSetInstServices(&s);
    const struct {
        uint32_t flags;
        int refreshes;
    } cases[] = {{0x40000 | 0x400000, 1}, {0x40000, 0}, {0x400000, 0}};
    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindCritter;
    e->dynLib = "Kesuno_Wreck";
    for (const auto& c : cases) {
        pieceFlags = c.flags;
        const int version = groupWorldVersion();
        SeqInst* inst = seqCreateInst(nullptr, "Zavori", 1, e);
        ASSERT_NE(inst, nullptr);
        made.push_back(inst);
        EXPECT_EQ(inst->libraryPiece, &pieceDef);
        EXPECT_EQ(groupWorldVersion(), version + c.refreshes) << std::hex << c.flags;
    }
}

}  // namespace

// What a costume sets on the entity's bones is what the instance builds and draws its bones with
// once its animations are bound again.
TEST_F(EntSeqAdapter, TheCostumesBoneLooksReachTheInstance) {
    Entity* e = critter();
    SeqInst* s = e->seq;
    ASSERT_NE(s, nullptr);
    const unsigned char skin[3] = {200, 150, 120}, trim[3] = {10, 20, 30};
    entSetBoneColors(e, kBoneNeck, skin, trim);
    ASSERT_EQ(entSetBoneGeometry("NONE", e, kBoneChest), 1);
    EXPECT_EQ(s->bones[kBoneNeck].rgb1[0], 0) << "not before the animations are bound";
    entSvcSeq().attachAnimations(s);
    const SeqBoneLook& neck = s->bones[kBoneNeck];
    EXPECT_EQ((std::vector<int>{neck.rgb1[0], neck.rgb1[1], neck.rgb1[2], neck.rgb2[2]}),
              (std::vector<int>{200, 150, 120, 30}));
    ASSERT_NE(s->bones[kBoneChest].modelName, nullptr);
    EXPECT_STRCASEEQ(s->bones[kBoneChest].modelName, "NONE");
    EXPECT_EQ(s->bones[kBoneChest].geoFile, nullptr);
    // The skeleton's neck node carries the colours.
    GfxNode* node = seqFindBoneNode(s, kBoneNeck, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->rgb1[1], 150);
}

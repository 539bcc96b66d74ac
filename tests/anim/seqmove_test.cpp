// Move selection, the frame advance and speed scale, move FX, posing with its blend, and the
// sequencer trace.
#include "anim/seqmove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "anim/seqpose.h"
#include "seqinstfixture.h"

namespace {

using vtrtest::FxDouble;

std::string lower(std::string s) {
    // The cast is needed because tolower is undefined for a negative char other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class Selection : public vtrtest::SeqBody {
protected:
    void setState(SeqInst* i, std::initializer_list<int> states) {
        // The given states replace the old ones; an empty list leaves no state set.
        seqClearAllStates(i->state);
        for (int s : states) seqSetState(i->state, s);
    }
    // The index is not checked, so the name must be one of the moves that were loaded.
    const SeqMove* move(SeqInst* i, const char* name) { return i->info->moves[moveIndex(i, name)]; }
};

// HitA and HitB differ only in name, which makes them a tie for the same state. Idle, Walk, Stroll
// and Raw cycle. Sized and Full differ in one flag, as do Stroll and Raw apart from Stroll's
// Interpolate line, so a test can compare two moves of a pair.
constexpr char kMoves[] =
    "Move Idle\nFlags Cycle\nType Zavori\nAnim zavori/stand 0 0\nPlayFx Zapor/Start.fx 0\nTEnd\nMEnd\n"
    "Move HitA\nRequires HIT\nInterrupts Idle\nPriority 2\nNextMove Idle\nType Zavori\nAnim zavori/half 0 0\nTEnd\nMEnd\n"
    "Move HitB\nRequires HIT\nInterrupts Idle\nPriority 2\nNextMove Idle\nType Zavori\nAnim zavori/half 0 0\nTEnd\nMEnd\n"
    "Move Walk\nFlags Cycle FinishCycle\nRequires FORWARD\nNextMove Idle\nType Zavori\nAnim zavori/walk 0 0\nTEnd\nMEnd\n"
    "Move Fall\nNextMove Idle\nType Zavori\nAnim zavori/stand 0 0\nRagdoll 20\nTEnd\nMEnd\n"
    "Move Sized\nFlags AlwaysSizeScale\nType Zavori\nAnim zavori/stand 0 0\nTEnd\nMEnd\n"
    "Move Full\nFlags AlwaysSizeScale FullSizeScale\nType Zavori\nAnim zavori/stand 0 0\nTEnd\nMEnd\n"
    "Move Stroll\nFlags Cycle\nInterpolate 5\nType Zavori\nAnim zavori/walk 0 0\nTEnd\nMEnd\n"
    "Move Raw\nFlags Cycle NoInterp\nType Zavori\nAnim zavori/walk 0 0\nTEnd\nMEnd\n";

TEST_F(Selection, EqualInterruptsTakeTurns) {
    load(kMoves);
    SeqInst* a = create();
    setState(a, {kStateHit});
    const SeqMove* idle = move(a, "Idle");
    std::string seen;
    for (int i = 0; i < 4; ++i) seen += lower(moveName(seqFindInterrupt(a, idle, a->state)));
    // Which of the two comes first is left open; what is checked is that they alternate from then
    // on.
    EXPECT_TRUE(seen == "hitahitbhitahitb" || seen == "hitbhitahitbhita") << seen;
    // The selection takes one of them and the interrupt bit of Idle lets it in.
    const SeqMove* chosen = seqSelectMove(a, 1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(lower(chosen->name).rfind("hit", 0), 0u);
    // Unchanged state and move: no new test, the hit plays on.
    EXPECT_EQ(seqSelectMove(a, 1), nullptr);
    // Without HIT nothing interrupts Idle.
    setState(a, {});
    EXPECT_EQ(seqFindInterrupt(a, idle, a->state), nullptr);
    // The previews' pick ignores the interrupt rule: HIT gives a hit even from Walk.
    seqSetMove(move(a, "Walk"), a, false);
    setState(a, {kStateHit});
    EXPECT_EQ(lower(moveName(seqPickMoveForState(a, a->state))).rfind("hit", 0), 0u);
    // HitA and HitB name only Idle under Interrupts, so with Walk playing the interrupt search
    // finds nothing, although HIT is set and the preview pick above took a hit.
    EXPECT_EQ(seqFindInterrupt(a, a->anim.move, a->state), nullptr);
}

TEST_F(Selection, FinishCycleKeepsPlayingUntilTheCycleEnds) {
    load(kMoves);
    SeqInst* a = create();
    seqSetMove(move(a, "Walk"), a, false);
    setState(a, {});   // FORWARD is gone
    // Walk has keys 0 to 20. Twenty ticks of 1 bring it to frame 20, which is still inside the
    // cycle, so a null result means that the move plays on even though its required state is gone.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(seqSelectMove(a, 1), nullptr) << i;
    EXPECT_STRCASEEQ(moveName(seqSelectMove(a, 1)), "Idle");   // frame 21 is past the last (20)
}

TEST_F(Selection, RagdollFrameEndsTheMove) {
    load(kMoves);
    SeqInst* a = create();
    // The Ragdoll line takes effect only on an instance that allows it; b below plays the same
    // move without this flag.
    a->ragdollAllowed = 1;
    seqSetMove(move(a, "Fall"), a, false);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(seqSelectMove(a, 1), nullptr) << i;
    EXPECT_STRCASEEQ(moveName(seqSelectMove(a, 1)), "Idle");   // past 20: the last frame + 0.1
    EXPECT_TRUE(a->anim.goneLimp);

    SeqInst* b = create();
    seqSetMove(move(b, "Fall"), b, false);
    // Without the flag, frame 20 is nothing special and the move runs on to the last key of STAND,
    // 30, before NextMove brings Idle.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(seqSelectMove(b, 1), nullptr) << i;   // plays to 30
    EXPECT_STRCASEEQ(moveName(seqSelectMove(b, 1)), "Idle");
}

TEST_F(Selection, SizeScalesTheSpeedWithinHalfToOneAndAHalf) {
    load(kMoves, "AnimScale 2\nGeomScale 1 3.3333333 1\n");
    SeqInst* a = create();
    // The size factor is the inverse of the y scale: 1 / 3.3333333 is 0.3.
    EXPECT_NEAR(a->sizeFactor, 0.3f, 1e-5);
    struct Case {
        const char* move;
        float want;
    } cases[] = {{"HitA", 2}, {"Sized", 1}, {"Full", 0.6f}};
    for (const Case& c : cases) {
        seqSetMove(move(a, c.move), a, false);
        EXPECT_NEAR(seqGetAnimScale(a), c.want, 1e-5) << c.move;
    }
    // The upper limit is 1.5, so a factor of 4 gives 2 * 1.5 = 3.
    a->sizeFactor = 4;
    seqSetMove(move(a, "Sized"), a, false);
    EXPECT_NEAR(seqGetAnimScale(a), 3, 1e-5);
}

TEST_F(Selection, CyclingMovesHandOverTheFrame) {
    load(kMoves);
    SeqInst* a = create();
    a->anim.frame = 10;
    // Both Idle and Stroll have the Cycle flag, and the old frame is kept only when it also lies
    // within the new animation.
    seqSetMove(move(a, "Stroll"), a, false);   // 0..20 holds 10
    EXPECT_EQ(a->anim.frame, 10);
    seqSetMove(move(a, "Idle"), a, false);
    a->anim.frame = 25;
    seqSetMove(move(a, "Stroll"), a, false);   // 25 lies outside: restart
    EXPECT_EQ(a->anim.frame, 0);
    EXPECT_EQ(a->anim.prevFrame, -1);
    EXPECT_STRCASEEQ(moveName(a->anim.prevMove), "Idle");
}

TEST_F(Selection, PlayFxAtFrameZeroFiresWhenTheMoveStarts) {
    load(kMoves);
    SeqInst* a = create();
    // No tick has passed yet, so the move still stands at frame 0, where Idle has its PlayFx.
    seqProcessMoveFx(a, true, nullptr);
    EXPECT_EQ(std::count(FxDouble::made.begin(), FxDouble::made.end(), "Zapor/Start.fx"), 1);
    seqSelectMove(a, 1);
    seqProcessMoveFx(a, false, nullptr);   // 0 is behind now
    // The count is still 1 and not 2: once the frame has moved on, the same entry does not fire
    // again.
    EXPECT_EQ(std::count(FxDouble::made.begin(), FxDouble::made.end(), "Zapor/Start.fx"), 1);
}

TEST_F(Selection, BlendFactorsRiseToOne) {
    // At tick t the factor is 1 / (5 - t + 1), held at 1 afterwards. Applied to the gap that is
    // left, it closes equal shares for a target at rest: 1/5 at first, then 1/4 of the remaining
    // 4/5, which is 1/5 again.
    const float want[] = {1 / 5.f, 1 / 4.f, 1 / 3.f, 1 / 2.f, 1, 1};
    for (int t = 1; t <= 6; ++t) EXPECT_FLOAT_EQ(seqBlendFactor(5, float(t)), want[t - 1]) << t;
}

// The z angle of a node's rotation.
float zAngle(const GfxNode* n) { return std::atan2(-n->mat[0][1], n->mat[0][0]); }

TEST_F(Selection, PosesSampleTheTrackAndEaseIntoTheNextMove) {
    load(kMoves);
    SeqInst* a = create();
    GfxNode* neck = seqFindBoneNode(a, kBoneNeck, false);
    GfxNode* waist = seqFindBoneNode(a, kBoneWaist, false);
    gfxNodeAddFxUse(neck);   // something hangs on the neck: its chain is posed
    // One step of 3 takes the move from frame 0 to 3, where STAND is turned by 0.1 * 3 = 0.3.
    seqSelectMove(a, 3);
    seqAnimate(a);
    // Stand turns 0.1 a frame; the first pose is the raw sample.
    EXPECT_NEAR(zAngle(waist), 0.3f, 1e-4);
    // putAnim places each bone as far up as its place in the list, and WAIST is number 1.
    EXPECT_NEAR(waist->mat[3][1], 1, 1e-5);
    // Stroll turns 0.2 a frame: the next pose starts from the last shown one.
    seqSetMove(move(a, "Stroll"), a, false);
    seqAttachAnimations(a, false);
    // The nodes are looked up and the neck marked again after the animations are attached, so the
    // test does not depend on the old nodes or their use marks surviving.
    waist = seqFindBoneNode(a, kBoneWaist, false);
    gfxNodeAddFxUse(seqFindBoneNode(a, kBoneNeck, false));
    // The blend starts from the last shown angle. Stroll takes over frame 3, so its first tick
    // stands at frame 4 with a raw angle of 0.8; a fifth of the way from 0.3 shows about 0.4.
    float prev = 0.3f;
    for (int tick = 1; tick <= 6; ++tick) {
        seqSelectMove(a, 1);
        seqAnimate(a);
        const float raw = 0.2f * a->anim.frame;
        // Up to tick 4 the shown angle has to be nearer to the raw one than the angle before it
        // was, yet not equal to it. From tick 5 the factor is 1 and the raw sample shows. The last
        // angle, 0.2 * 9 = 1.8, is below pi, so zAngle does not wrap.
        if (tick < 5) {
            EXPECT_LT(std::fabs(zAngle(waist) - raw), std::fabs(prev - raw) + 1e-6f) << tick;
            EXPECT_GT(std::fabs(zAngle(waist) - raw), 1e-3f) << tick;
        } else {
            EXPECT_NEAR(zAngle(waist), raw, 1e-4) << tick;
        }
        prev = zAngle(waist);
    }
    // A node marked off keeps its matrix.
    waist->flags |= kGfxNodeNoPose;
    // The track would put WAIST back at height 1, so a 42 that survives proves that the pose step
    // left the node alone.
    waist->mat[3][1] = 42;
    seqSelectMove(a, 1);
    seqAnimate(a);
    EXPECT_EQ(waist->mat[3][1], 42);
}

TEST_F(Selection, NoInterpShowsRawSamplesAndKeepsTheLastPose) {
    load(kMoves);
    SeqInst* a = create();
    gfxNodeAddFxUse(seqFindBoneNode(a, kBoneNeck, false));
    seqSelectMove(a, 2);
    seqAnimate(a);
    Quat before;
    // The rotation stored for blending is copied now, to be compared byte for byte after the Raw
    // move has been posed.
    std::memcpy(before, a->lastBones->rot[kBoneWaist], sizeof before);
    seqSetMove(move(a, "Raw"), a, false);
    seqAttachAnimations(a, false);
    GfxNode* waist = seqFindBoneNode(a, kBoneWaist, false);
    gfxNodeAddFxUse(seqFindBoneNode(a, kBoneNeck, false));
    // No seqSelectMove follows the change of move here, so the test sets both the frame and the
    // time step itself.
    a->anim.frame = 3.5f;   // whole frames only: key 3
    a->timeStep = 1;
    seqAnimate(a);
    // Mixing keys 3 and 4 would give 0.7 at frame 3.5; key 3 alone gives 0.6.
    EXPECT_NEAR(zAngle(waist), 0.2f * 3, 1e-4);
    EXPECT_EQ(std::memcmp(before, a->lastBones->rot[kBoneWaist], sizeof before), 0);
}

TEST_F(Selection, LegScaleStretchesThighsAndShrinksHips) {
    load(kMoves, "LegScaleRatio 0.5\n");
    SeqInst* a = create();
    gfxNodeAddFxUse(seqFindBoneNode(a, kBoneNeck, false));
    // The type's ratio of 0.5 halves the leg scale of 0.2, so the hips' y scale is 1 / (1 + 0.1),
    // about 0.909, while x stays at 1. The skeleton from load has no leg bones, so the hips are
    // what this test can check.
    a->legScale = 0.2f;
    seqSelectMove(a, 0);
    seqAnimate(a);
    GfxNode* hips = seqFindBoneNode(a, kBoneHips, false);
    Vec3 s;
    getMat3Scale(hips->mat, s);
    EXPECT_NEAR(s[1], 1 / 1.1f, 1e-4);
    EXPECT_NEAR(s[0], 1, 1e-4);
}

class Trace : public Selection {
protected:
    void SetUp() override {
        Selection::SetUp();
        lines.clear();
        // The hook is set after the base SetUp because that one resets the debug state. The lambda
        // captures nothing, which is why lines is static and has to be cleared for each test.
        seqDebugSetPrintHook([](int, const char* t) { lines += t; });
    }
    static inline std::string lines;
};

TEST_F(Trace, SixtyFramesThenAndSoOn) {
    load(kMoves);
    SeqInst* a = create();
    seqDebugSetSelection("avor", true);   // a fragment of the type name
    ASSERT_TRUE(seqIsDebugSelected(a));
    // One call more than the 60 that are traced; the last one yields the closing text in place of
    // a number.
    for (int i = 0; i < 61; ++i) seqSetMoveImmediate(0, a, 0.1f, false);
    const std::string frames = lines.substr(0, lines.find("..."));
    // Each traced number comes with one space, so counting the spaces before the dots counts the
    // numbers.
    const int numbers = int(std::count(frames.begin(), frames.end(), ' '));
    EXPECT_EQ(numbers, 60);
    // Equal first and last positions mean that the text occurs once. They would also be equal if
    // it were absent, which the next check rules out.
    EXPECT_EQ(lines.find("...and so on"), lines.rfind("...and so on"));
    EXPECT_NE(lines.find("...and so on"), std::string::npos);
    lines.clear();
    setState(a, {kStateHit});
    seqSelectMove(a, 1);
    EXPECT_NE(lower(lines).find("\t interrupted idle"), std::string::npos) << lines;

    lines.clear();
    seqDebugPrintState(a, a->state);
    EXPECT_NE(lines.find("HIT \n"), std::string::npos);
    lines.clear();
    seqDebugPrintState(a, a->state);   // unchanged: nothing
    EXPECT_EQ(lines, "");
    EXPECT_EQ(seqStateNamesText(a->state), "HIT, ");

    lines.clear();
    seqSetMoveImmediate(moveIndex(a, "Walk"), a, 0, true);
    EXPECT_NE(lines.find("(light)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\t move commanded from on high"), std::string::npos) << lines;

    // "Kesuno" is no part of the type name Zavori, so the new selection no longer matches this
    // instance.
    seqDebugSetSelection("Kesuno", true);
    EXPECT_FALSE(seqIsDebugSelected(a));
    // "selected" follows the entity the client selected.
    static SeqInst* chosen = nullptr;
    chosen = a;
    seqDebugSetSelectedHook([] { return chosen; });
    seqDebugSetSelection("selected", true);
    EXPECT_TRUE(seqIsDebugSelected(a));
    chosen = nullptr;
    // Clearing the pointer is enough: the hook is asked on each check, so no new
    // seqDebugSetSelection call is needed.
    EXPECT_FALSE(seqIsDebugSelected(a));
}

TEST_F(Trace, BoneCountersCountPosedAndRejectedNodes) {
    load(kMoves);
    SeqInst* a = create();
    // Static for the text hook below, and cleared because its contents would outlive the test.
    static std::vector<std::string> shown;
    shown.clear();
    seqDebugSetTextHook([](int, int, const char* t) { shown.push_back(t); });
    seqDebugSetBoneInst(a);
    gfxNodeAddFxUse(seqFindBoneNode(a, kBoneWaist, false));   // HIPS and WAIST posed; CHEST > NECK not
    seqSelectMove(a, 1);
    seqAnimate(a);
    seqDebugBoneCounters();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Animated: 1 WAIST"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "BonesAnimated: 2  NodesProcessed: 2 "), shown.end());
    // Skipping CHEST counts as one rejected bone but two rejected nodes, because NECK below it is
    // left out as well.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "BonesRejected: 1  NodesRejected:  2 "), shown.end());
    shown.clear();
    seqDebugBoneCounters();   // reset once shown
    EXPECT_EQ(shown[0], "BonesAnimated: 0  NodesProcessed: 0 ");
}

}  // namespace

namespace {

// Arms: CHEST > COL > UARM > LARM > HAND > WEP on each side, bent a little at the elbow.
class Arms : public vtrtest::SeqBody {
protected:
    // The skeleton and REACH get the same tracks with no turn, so any change to an arm comes from
    // the scales and the fix. The z offset of the hands keeps shoulder, elbow and hand off a
    // straight line, and the two sides mirror each other in x.
    void putArmAnim(const std::string& name, bool skeleton) {
        vtrtest::AnimFileDesc desc;
        desc.name = name;
        desc.baseName = "ZAVORI/ARMSKEL";
        desc.length = 1;
        struct B {
            int bone;
            std::array<float, 3> pos;
        };
        const B bones[] = {{kBoneHips, {0, 0, 0}}, {kBoneWaist, {0, 1, 0}}, {kBoneChest, {0, 1, 0}},
                           {kBoneColL, {-1, 0, 0}}, {kBoneUArmL, {-1, 0, 0}}, {kBoneLArmL, {-2, 0, 0}},
                           {kBoneHandL, {-2, 0, -0.5f}}, {kBoneWepL, {-0.5f, 0, 0}},
                           {kBoneColR, {1, 0, 0}}, {kBoneUArmR, {1, 0, 0}}, {kBoneLArmR, {2, 0, 0}},
                           {kBoneHandR, {2, 0, -0.5f}}, {kBoneWepR, {0.5f, 0, 0}}};
        for (const B& b : bones) desc.tracks.push_back(track(b.bone, 2, 0, b.pos));
        if (skeleton) {
            desc.hasHierarchy = true;
            // 0 HIPS 1 WAIST 2 CHEST; 3..7 the left chain, 8..12 the right, both under CHEST.
            desc.hierarchy.entries = {{1, -1, kBoneHips}, {2, -1, kBoneWaist}, {3, -1, kBoneChest},
                                      {4, 8, kBoneColL}, {5, -1, kBoneUArmL}, {6, -1, kBoneLArmL},
                                      {7, -1, kBoneHandL}, {-1, -1, kBoneWepL},
                                      {9, -1, kBoneColR}, {10, -1, kBoneUArmR}, {11, -1, kBoneLArmR},
                                      {12, -1, kBoneHandR}, {-1, -1, kBoneWepR}};
        }
        put(std::string("data/") + kAnimFolder + name + ".anim", vtrtest::animWriteFile(desc));
    }
    void loadArms() {
        putArmAnim("ZAVORI/ARMSKEL", true);
        putArmAnim("ZAVORI/REACH", false);
        // No test on this fixture makes an instance from player.txt, so an empty Idle is enough
        // there.
        put("data/sequencers/player.txt", "Sequencer\nMove Idle\nMEnd\nSeqEnd\n");
        // The order of the moves matters: HideWeaponHidesBothWeaponBones reaches Sheathe as
        // moves[1].
        put("data/sequencers/arms.txt",
            "Sequencer\nTypeDef Arms\nBaseSkeleton zavori/armskel\nTypeDefEnd\n"
            "Move Reach\nFlags Cycle FixArmReg\nType Arms\nAnim zavori/reach 0 0\nTEnd\nMEnd\n"
            "Move Sheathe\nFlags HideWeapon\nType Arms\nAnim zavori/reach 0 0\nTEnd\nMEnd\nSeqEnd\n");
        loadSequencers();
        // With ShoulderScaleFat 1 0 0 a shoulder scale moves the collars along x only, and by its
        // full amount.
        put("data/ent_types/arms.txt", "Type\nSequencer arms.txt\nSequencerType Arms\nShoulderScaleFat 1 0 0\nEnd\n");
        makeBin<EntTypeList>(ParseEntTypeList, "ent_types", ".txt", "ent_types.bin");
        entTypeLoadAll();
    }
    SeqInst* posed(float shoulder, float arm, float step = 1) {
        SeqInst* a = create("Arms");
        // Marking both hands gets their whole chains up to HIPS posed, which the fix works on.
        for (int b : {kBoneHandL, kBoneHandR}) gfxNodeAddFxUse(seqFindBoneNode(a, b, false));
        // The scales must be set before seqAnimate, and seqFixRegistration comes last because it
        // corrects arms that are already posed. The step also sets how far the fix weight rises:
        // 0.5 leaves it at half.
        a->shoulderScale = shoulder;
        a->armScale = arm;
        seqSelectMove(a, step);
        seqAnimate(a);   // the arm fix weight reaches 1 in one tick
        seqFixRegistration(a);
        return a;
    }
    // World positions are compared because a hand's own matrix is relative to its forearm and
    // would not show where the hand ends up.
    static void worldPos(const SeqInst* a, int bone, Vec3 out) {
        Mat4 m;
        gfxTreeFindWorldSpaceMat(seqFindBoneNode(a, bone, false), m);
        copyVec3(out, m[3]);
    }
};

TEST_F(Arms, BroadShouldersKeepTheHandsWhereTheAnimationPutThem) {
    loadArms();
    SeqInst* plain = posed(0, 0);
    // The right hand is at x = 1 + 1 + 2 + 2 = 6. The scale pushes the collar from 1 to 1.8 and
    // would carry the hand to 6.8; the full fix brings it back to 6.
    SeqInst* broad = posed(0.8f, 0);
    EXPECT_FLOAT_EQ(broad->armFixWeight, 1);
    for (int side : {kBoneHandL, kBoneHandR}) {
        Vec3 want, got, collar, collarPlain;
        worldPos(plain, side, want);
        worldPos(broad, side, got);
        EXPECT_NEAR(got[0], want[0], 1e-3) << side;
        EXPECT_NEAR(got[1], want[1], 1e-3) << side;
        EXPECT_NEAR(got[2], want[2], 1e-3) << side;
        // The shoulders themselves did move out.
        worldPos(plain, side == kBoneHandL ? kBoneColL : kBoneColR, collarPlain);
        worldPos(broad, side == kBoneHandL ? kBoneColL : kBoneColR, collar);
        // The absolute values let one check serve both sides, as the left collar moves towards
        // negative x.
        EXPECT_NEAR(std::fabs(collar[0]) - std::fabs(collarPlain[0]), 0.8f, 1e-4);
    }
    // Half the weight: the hand lands halfway between the shaped and the unshaped place.
    SeqInst* half = posed(0.8f, 0, 0.5f);
    EXPECT_FLOAT_EQ(half->armFixWeight, 0.5f);
    Vec3 want, got;
    worldPos(plain, kBoneHandR, want);
    worldPos(half, kBoneHandR, got);
    // Halfway between 6, where the animation puts the hand, and 6.8, where the shoulders carry it,
    // is 6.4.
    EXPECT_NEAR(got[0], want[0] + 0.4f, 1e-3);
    EXPECT_NEAR(got[2], want[2], 1e-3);
}

TEST_F(Arms, TinyShoulderScaleLeavesTheArmsAlone) {
    loadArms();
    SeqInst* a = create("Arms");
    for (int b : {kBoneHandL, kBoneHandR}) gfxNodeAddFxUse(seqFindBoneNode(a, b, false));
    // Reach has FixArmReg, so it is the tiny scale that keeps the fix from running. The bytes of
    // the upper arm must be the same before and after, not merely close.
    a->shoulderScale = 0.005f;
    seqSelectMove(a, 1);
    seqAnimate(a);
    GfxNode* uarm = seqFindBoneNode(a, kBoneUArmL, false);
    Mat4 before;
    std::memcpy(before, uarm->mat, sizeof before);
    seqFixRegistration(a);
    EXPECT_EQ(std::memcmp(before, uarm->mat, sizeof before), 0);
}

TEST_F(Arms, HideWeaponHidesBothWeaponBones) {
    loadArms();
    SeqInst* a = create("Arms");
    // The first move, Reach, has no HideWeapon flag, so the weapon bones start out visible.
    EXPECT_FALSE(seqFindBoneNode(a, kBoneWepL, false)->flags & kGfxNodeHidden);
    seqSetMove(a->info->moves[1], a, false);
    seqAttachAnimations(a, false);
    // The bones are hidden by the time seqAttachAnimations returns; no seqAnimate is needed.
    EXPECT_TRUE(seqFindBoneNode(a, kBoneWepL, false)->flags & kGfxNodeHidden);
    EXPECT_TRUE(seqFindBoneNode(a, kBoneWepR, false)->flags & kGfxNodeHidden);
}

}  // namespace

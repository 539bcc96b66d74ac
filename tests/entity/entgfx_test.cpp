// The graphics pass: opacity from its six sources, visibility with the occlusion grace,
// animation only when visible, aim pitch, ragdoll blend weights and the ground shadow.
#include <cmath>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "app/services.h"
#include "entfixture.h"
#include "entity/entclientsvc.h"
#include "entity/entgfx.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/entshell.h"
#include "support/entity/seqkit.h"

using namespace enttest;

namespace {

// The hooks installed in SetUp capture nothing, so what they share with the tests lives in these
// variables. This one is the answer to every occlusion query, inverted.
bool g_occluded;
// Counts animate calls over all passes since SetUp, not per pass.
int g_animated;
// Log of the shadow hooks: a create is stored as its two texts, an update as size, alpha and
// quality in whole numbers.
std::vector<std::string> g_splats;

class EntGfx : public EntTest {
protected:
    // The base SetUp resets the table, so it has to run before the player is created. The player
    // must be the controlled entity and have a sequence before a graphics pass runs.
    void SetUp() override {
        EntTest::SetUp();
        // One pass counts as one tick, which lets the occlusion test count time in passes.
        TIMESTEP = 1;
        g_occluded = false;
        g_animated = 0;
        g_splats.clear();
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        Doubles::setControlled(player);
        SeqDoubles::attach(player);
        EntDrawServices draw;
        draw.occlusionCulling = [] { return true; };
        draw.zoIsVisible = [](const float*, float) { return !g_occluded; };
        draw.simpleShadows = [] { return true; };
        draw.splatCreate = [](const char* base, const char* tex) -> void* {
            g_splats.push_back(std::string(base) + " " + tex);
            // Any non-null address will do as a handle, because the update hook below ignores it.
            return &g_splats;
        };
        draw.splatUpdate = [](void*, const float*, const float* size, float alpha, float quality, bool) {
            // Size is scaled by 10 and quality by 100 before truncation, so 2.0 is logged as 20
            // and 0.8 as 80. Only the first size component is kept.
            g_splats.push_back("update " + std::to_string(int(size[0] * 10)) + " " + std::to_string(int(alpha)) + " " +
                               std::to_string(int(quality * 100)));
        };
        entSvcSetDraw(draw);
        // The current services are copied and one hook replaced, so the others keep working.
        EntSeqServices s = entSvcSeq();
        s.animate = [](SeqInst*) { ++g_animated; };
        entSvcSetSeq(s);
    }
    // Makes a critter at x on the axis and hands its fake sequence back through seq. The position
    // goes into both the entity's matrix and the sequence's root matrix, so the two agree.
    Entity* critter(float x, FakeSeq** seq) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        const Vec3 pos = {x, 0, 0};
        entSetPos(e, pos);
        *seq = SeqDoubles::attach(e);
        copyVec3((*seq)->data.rootMat[3], pos);
        setVec3((*seq)->type.capsuleSize, 2, 6, 2);
        // Fade byte, opacity and effect alpha all start at their maximum, so a test can lower one
        // source and know it decides the result.
        e->fadeByte = 255;
        e->currOpacity = 1;
        (*seq)->data.fxAlpha = 255;
        return e;
    }
    SeqDoubles seqs;
    Entity* player = nullptr;
};

TEST_F(EntGfx, AlphaIsTheSmallestOfItsSources) {
    FakeSeq* s = nullptr;
    Entity* e = critter(0, &s);
    // The fade band runs from start to finish: at 75 between 50 and 100 half is left, 127.5,
    // rounded to 128. Equal limits make a hard step and must not divide by zero. A reverse
    // distance of 20 at distance 0 gives 55, which fits 255 - 20 x 10; with 40 that would be -145,
    // held at 0. A type maximum of 0 means no limit.
    struct Case {
        const char* name;
        float start, finish, d, reverse, opacity;
        int fade, fx;
        float maxAlpha;
        int want;
    } cases[] = {
        {"opaque", 50, 100, 10, 0, 1, 255, 255, 0, 255},
        {"half way through the fade", 50, 100, 75, 0, 1, 255, 255, 0, 128},
        {"no fade band: before the step", 100, 100, 99, 0, 1, 255, 255, 0, 255},
        {"no fade band: at the step", 100, 100, 100, 0, 1, 255, 255, 0, 0},
        {"reverse fade close up", 50, 100, 0, 20, 1, 255, 255, 0, 55},
        {"half opacity", 50, 100, 10, 0, 0.5f, 255, 255, 0, 128},
        {"fading in", 50, 100, 10, 0, 1, 30, 255, 0, 30},
        {"an effect lowers it", 50, 100, 10, 0, 1, 255, 90, 0, 90},
        {"type maximum", 50, 100, 10, 0, 1, 255, 255, 200, 200},
        {"never below 0", 50, 100, 0, 40, 1, 255, 255, 0, 0},
    };
    // Each case sets every source again, so nothing carries over from the one before.
    for (const Case& c : cases) {
        s->type.fadeOutStart = c.start;
        s->type.fadeOutFinish = c.finish;
        s->type.reverseFadeOutDist = c.reverse;
        s->type.maxAlpha = c.maxAlpha;
        e->currOpacity = c.opacity;
        e->fadeByte = uint8_t(c.fade);
        s->data.fxAlpha = uint8_t(c.fx);
        EXPECT_EQ(entAlpha(e, c.d), c.want) << c.name;
    }
}

TEST_F(EntGfx, BrieflyOccludedEntitiesKeepDrawing) {
    FakeSeq* s = nullptr;
    Entity* e = critter(10, &s);
    entClientGfxUpdateAll();
    ASSERT_EQ(s->data.visibility, kEntVisible);
    g_occluded = true;
    // The entity stays visible for 29 occluded ticks and turns occluded on the 30th, the pass
    // after this loop.
    for (int tick = 1; tick <= 29; ++tick) {
        entClientGfxUpdateAll();
        EXPECT_EQ(s->data.visibility, kEntVisible) << tick;
    }
    entClientGfxUpdateAll();
    EXPECT_EQ(s->data.visibility, kEntOccluded);
    EXPECT_EQ(SeqDoubles::of(player)->data.visibility, kEntVisible);  // the player always is
    g_occluded = false;
    entClientGfxUpdateAll();
    EXPECT_EQ(s->data.visibility, kEntVisible);
    // The timer must return to 0 once the entity is seen, or the next short occlusion would get
    // less than the full grace.
    EXPECT_FLOAT_EQ(s->data.occludedTime, 0);
    (void)e;
}

TEST_F(EntGfx, FarEntitiesAreNeitherShownNorAnimated) {
    FakeSeq* s = nullptr;
    Entity* e = critter(110, &s);
    s->type.fadeOutStart = 50;
    s->type.fadeOutFinish = 100;
    entClientGfxUpdateAll();
    EXPECT_EQ(s->data.visibility, kEntNotInFront);
    EXPECT_EQ(g_animated, 1);  // the player only
    // The flag outranks distance: the same critter, still too far away, now reports hidden and not
    // merely out of view.
    e->entFlags |= kEntFlagNoDraw;
    entClientGfxUpdateAll();
    EXPECT_EQ(s->data.visibility, kEntHidden);
    // Two passes have each drawn the player, so a count of 1 shows that drawn starts again with
    // every pass.
    EXPECT_EQ(entGfxFrame().drawn, 1);
}

// The shell's showcase hides what its copy of the player must not share the screen with, and
// gives everything back when it ends.
TEST_F(EntGfx, TheShowcaseHidesAllButItsCopyAndWhatIsKeptVisible) {
    // The services are emptied before the shell installs its own, and again at the end so that no
    // later test finds them.
    svcResetAll();
    entShellInstall();
    FakeSeq *near = nullptr, *kept = nullptr, *copy = nullptr;
    critter(10, &near);
    // The localPreview mark is what exempts this critter from hideAllBut.
    critter(12, &kept)->localPreview = 1;
    Entity* showcase = critter(14, &copy);
    entTypes[showcase->slot].slotFlags |= kEntSlotHidden;  // left over from an earlier showcase
    setVec3(player->mat[3], 1, 2, 3);
    const EntityServices& s = svcEntities();
    s.hideAllBut(showcase);
    s.keepMatrix(showcase, player);
    entClientGfxUpdateAll();
    EXPECT_EQ(near->data.visibility, kEntHidden);
    EXPECT_EQ(SeqDoubles::of(player)->data.visibility, kEntHidden);
    EXPECT_EQ(kept->data.visibility, kEntVisible);
    EXPECT_EQ(copy->data.visibility, kEntVisible);
    // The showcase was placed at z 0, so the 3 can only come from the player's matrix passed to
    // keepMatrix.
    EXPECT_FLOAT_EQ(showcase->mat[3][2], 3);
    s.showAll();
    entClientGfxUpdateAll();
    EXPECT_EQ(near->data.visibility, kEntVisible);
    EXPECT_EQ(SeqDoubles::of(player)->data.visibility, kEntVisible);
    svcResetAll();
}

TEST_F(EntGfx, RagdollBlendWeights) {
    EXPECT_FLOAT_EQ(entRagdollBlendWeight(2, 2), 0.05f);
    EXPECT_FLOAT_EQ(entRagdollBlendWeight(0, 2), 1.0f);
    // At half time the remaining half is squared, 0.25, and scaled into the range from 0.05 to 1:
    // 0.2375 + 0.05 = 0.2875. Past the end the weight stays at 0.05.
    EXPECT_FLOAT_EQ(entRagdollBlendWeight(1, 2), 0.25f * 0.95f + 0.05f);
    EXPECT_FLOAT_EQ(entRagdollBlendWeight(3, 2), 0.05f);
}

TEST_F(EntGfx, AimPitchApproachesTheTarget) {
    FakeSeq* s = nullptr;
    Entity* e = critter(0, &s);
    // A rate of 10 is more than the whole angle, so one call reaches the target. The share of 0.5
    // splits the angle evenly over the two pitch values.
    s->moves[kMoveAttack].pitchToTarget = true;
    s->moves[kMoveAttack].pitchAngle = 0.5f;
    s->moves[kMoveAttack].pitchRate = 10;
    s->moves[kMoveAttack].pitchEnd = -1;
    s->rebuildViews();
    s->data.curMove = kMoveAttack;
    s->data.aimAtPos = true;
    setVec3(s->data.aimPos, 10, 10, 0);  // 45 degrees up
    entUpdateAimPitch(e);
    const float d = std::asin(std::sqrt(0.5f));
    EXPECT_NEAR(s->data.pitch[0], d * 0.5f, 1e-5f);
    EXPECT_NEAR(s->data.pitch[1], d * 0.5f, 1e-5f);
    // Slowly: shared in proportion, no overshoot.
    s->moves[kMoveAttack].pitchRate = 0.1f;
    s->rebuildViews();
    // Without an aim position the target pitch is 0. The 0.1 step is shared between the two
    // values, so each falls by 0.05, from about 0.393 to 0.343.
    s->data.aimAtPos = false;
    entUpdateAimPitch(e);
    EXPECT_NEAR(s->data.pitch[0], d * 0.5f - 0.05f, 1e-5f);
    EXPECT_NEAR(s->data.pitch[1], d * 0.5f - 0.05f, 1e-5f);
}

TEST_F(EntGfx, SplatShadows) {
    FakeSeq* s = nullptr;
    Entity* e = critter(5, &s);
    s->type.shadowType = 1;
    s->type.shadowQuality = 3;
    setVec3(s->type.shadowSize, 4, 1, 4);
    s->data.alphaByte = 255;
    s->data.shadowStrength = 1;
    entUpdateSimpleShadow(e, 10);
    ASSERT_GE(g_splats.size(), 2u);
    EXPECT_EQ(g_splats[0], "white PlayerShadowCircle");
    // The shadow size of 4 arrives as 2, logged as 20, and quality 3 as 0.8, logged as 80.
    EXPECT_EQ(g_splats[1], "update 20 255 80");
    // Beyond 16.67 x 4 + 40 it has faded out.
    entUpdateSimpleShadow(e, 16.67f * 4 + 40);
    // Only the alpha drops to 0 with distance; the splat is still updated at its old size.
    EXPECT_EQ(g_splats.back(), "update 20 0 80");
}

TEST_F(EntGfx, TheEntityListDisplay) {
    static std::vector<std::string> lines;
    // The list is static because the hook cannot capture it, so it must be emptied in case the
    // test runs again in the same process.
    lines.clear();
    EntGraphicsServices g = entSvcGraphics();
    g.xyprintf = [](int column, int row, const char* text) {
        lines.push_back(std::to_string(column) + "," + std::to_string(row) + " " + text);
    };
    entSvcSetGraphics(g);
    EntAnimationServices a = entSvcAnimation();
    a.forEachStateBit = [](void (*fn)(const char*, int, void*), void* context) {
        fn("PLAYER", kSeqStatePlayer, context);
        fn("GROUND", kSeqStateGround, context);
    };
    entSvcSetAnimation(a);
    FakeSeq* s = nullptr;
    Entity* e = critter(3, &s);
    entGfxFrame().entityList = true;
    entClientGfxUpdateAll();
    ASSERT_EQ(lines.size(), 2u);  // the player and the critter: none selected
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix: column 25, row 9.
    EXPECT_EQ(lines[1].rfind("25,9 ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("Vekkori_Tall: FRAME  0.0   SEQ: READY LOD: 0 VIS: ENT_VISIBLE ALPHA: 255"), std::string::npos)
        << lines[1];
    // One selected: only it and the player, with its states.
    EntSeqServices svc = entSvcSeq();
    static const SeqInst* chosen;
    chosen = e->seq;
    svc.isDebugSelected = [](const SeqInst* q) { return q == chosen; };
    entSvcSetSeq(svc);
    entSeqStateSet(s->data.state, kSeqStateGround);
    lines.clear();
    entClientGfxUpdateAll();
    // Two entity lines and one state line. PLAYER is offered by the hook too, but its bit is not
    // set on the critter.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "10,14 GROUND");
    // The frame record is global; left as it is, the list would stay switched on for later tests.
    entGfxFrame() = {};
}

TEST_F(EntGfx, FindAtPos) {
    FakeSeq* s = nullptr;
    Entity* e = critter(7, &s);
    const Vec3 near = {7.05f, 0, 0}, away = {7.5f, 0, 0};
    // The search allows a small offset: 0.05 still finds the critter, 0.5 does not.
    EXPECT_EQ(entFindAtPos(near), e);
    EXPECT_EQ(entFindAtPos(away), nullptr);
}

}  // namespace

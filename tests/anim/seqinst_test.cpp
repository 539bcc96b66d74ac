// Sequencer instances: loading for an entity type, handles, attachment to the base skeleton,
// health FX ranges, triggered moves and the bone nodes' FX use counts.
#include "anim/seqinst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "seqinstfixture.h"

namespace {

using vtrtest::FxDouble;

// The tests load sequencer text and entity type text with load(), make bodies with create(), and
// then read FxDouble, whose made, deleted and live lists stand for the FX system. The deleted
// entries carry "soft" or "hard" after the name, telling how the FX was ended.
class Instances : public vtrtest::SeqBody {};

// The smallest usable sequencer: one cycling move, which is therefore move 0, the one a new body
// starts in.
constexpr char kIdle[] = "Move Idle\nFlags Cycle\nType Zavori\nAnim zavori/stand 0 0\nTEnd\nMEnd\n";

TEST_F(Instances, LoadingSetsTypeMoveZeroAndScale) {
    load(kIdle, "GeomScale 1 2 1\nGeomScaleMax 1.5 3 2\nFx Zapor/Hum.fx\n");
    SeqInst* a = create("Zavori", 7);
    ASSERT_NE(a->type, nullptr);
    EXPECT_STREQ(a->typeName, "Zavori");
    EXPECT_STRCASEEQ(moveName(a->anim.move), "Idle");
    EXPECT_EQ(a->anim.frame, 0);
    EXPECT_EQ(a->anim.prevFrame, -1);
    EXPECT_EQ(a->cycleSeed, kSeqCycleSeedStart);
    EXPECT_EQ(a->lastHealth, -1);
    // One draw r in [0, 1) spreads every component between GeomScale and GeomScaleMax alike.
    const float r = (a->geomScale[1] - 2) / 1;
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
    // The height runs from 2 to 3, so r can be read back from it. With r = 0.4 the scale would be
    // 1.2, 2.4, 1.4 and sizeFactor 1 / 2.4. A separate draw for each axis would break these
    // equalities and distort the body.
    EXPECT_FLOAT_EQ(a->geomScale[0], 1 + r * 0.5f);
    EXPECT_FLOAT_EQ(a->geomScale[2], 1 + r * 1);
    EXPECT_FLOAT_EQ(a->sizeFactor, 1 / a->geomScale[1]);
    SeqInst* b = create("Zavori", 7);
    EXPECT_FLOAT_EQ(b->geomScale[1], a->geomScale[1]);   // the same seed, the same size
    // The FX of the entity type is made once for each body, hence two after two creations.
    EXPECT_EQ(std::count(FxDouble::made.begin(), FxDouble::made.end(), "Zapor/Hum.fx"), 2);
    EXPECT_EQ(seqLiveInstCount(), 2);
}

TEST_F(Instances, AZeroMaxComponentDisablesTheRandomSize) {
    // The zero is in the height alone, yet x and z ignore their maximum of 3 too: the whole random
    // size is off and GeomScale applies as written.
    load(kIdle, "GeomScale 1 2 1\nGeomScaleMax 3 0 3\n");
    SeqInst* a = create("Zavori", 12345);
    EXPECT_FLOAT_EQ(a->geomScale[0], 1);
    EXPECT_FLOAT_EQ(a->geomScale[1], 2);
    EXPECT_FLOAT_EQ(a->sizeFactor, 0.5f);
}

TEST_F(Instances, AnUnknownTypeFallsBackToMale) {
    load(kIdle);
    SeqInst* a = create("Nobody_Here");
    EXPECT_TRUE(errors.saw("SEQ: !!!Bad ent_type!! Nobody_Here  Using MALE instead"));
    EXPECT_STREQ(a->typeName, "Male");
    EXPECT_STRCASEEQ(moveName(a->anim.move), "Idle");
}

TEST_F(Instances, FreedHandlesResolveToNothing) {
    load(kIdle);
    SeqInst* a = create();
    // Copied before the release, since the body may not be touched afterwards.
    const uint32_t h = a->handle;
    EXPECT_EQ(seqHandleLookup(h), a);
    release(a);
    EXPECT_EQ(seqHandleLookup(h), nullptr);
    SeqInst* b = create();
    EXPECT_NE(b->handle, h);   // the slot comes back with a new serial
    // The old handle must not find the new body, even where both use the same slot; the serial
    // tells them apart.
    EXPECT_EQ(seqHandleLookup(h), nullptr);
    EXPECT_EQ(seqHandleLookup(b->handle), b);
    EXPECT_EQ(seqLiveInstCount(), 1);
}

TEST_F(Instances, AttachmentBuildsTheSkeletonAndBindsTracks) {
    // Half animates HIPS and WAIST only: CHEST and NECK take the base skeleton's track.
    load("Move Idle\nType Zavori\nAnim zavori/half 0 0\nTEnd\nMEnd\n");
    SeqInst* a = create();
    GfxNode* hips = seqFindBoneNode(a, kBoneHips, false);
    GfxNode* chest = seqFindBoneNode(a, kBoneChest, false);
    GfxNode* neck = seqFindBoneNode(a, kBoneNeck, false);
    ASSERT_TRUE(hips && chest && neck);
    EXPECT_EQ(hips->parent, a->gfxRoot);
    EXPECT_EQ(a->gfxRoot->boneId, kBoneInvalid);
    // The flag marks the nodes whose track comes from the base skeleton. HIPS has its own track in
    // zavori/half, so it goes without.
    EXPECT_FALSE(hips->flags & kGfxNodeBaseSkeletonTrack);
    EXPECT_TRUE(chest->flags & kGfxNodeBaseSkeletonTrack);
    EXPECT_TRUE(neck->flags & kGfxNodeBaseSkeletonTrack);
    // Base positions add up along the chain: bone i sits at y = i in its parent.
    EXPECT_FLOAT_EQ(a->basePos[kBoneNeck][1], 0 + 1 + 2 + 3);
    // The node matrix is relative to the parent, whereas basePos is summed from the root: CHEST
    // has 2 here but would be at 0 + 1 + 2 = 3 there.
    EXPECT_FLOAT_EQ(chest->mat[3][1], 2);
    ASSERT_NE(a->lastBones, nullptr);
    // Every bone built eases in.
    EXPECT_TRUE(a->rotBlendPending[0] & (1u << kBoneNeck));
    // Nothing carries a model: no bone is posed.
    EXPECT_EQ(neck->usageFlags, 0u);
}

TEST_F(Instances, FxUseCountsFlagTheChainAndSaturate) {
    load(kIdle);
    SeqInst* a = create();
    GfxNode* neck = seqFindBoneNode(a, kBoneNeck, false);
    GfxNode* hips = seqFindBoneNode(a, kBoneHips, false);
    // The node that carries the FX gets one flag and its ancestors another, so a walk from the
    // root can find the branch. Removing the last use must clear both.
    gfxNodeAddFxUse(neck);
    EXPECT_EQ(neck->usageFlags, kGfxUseHasFx);
    EXPECT_EQ(hips->usageFlags, kGfxUseAbove);
    gfxNodeRemoveFxUse(neck);
    EXPECT_EQ(neck->usageFlags, 0u);
    EXPECT_EQ(hips->usageFlags, 0u);

    // Clears any earlier error, so that the check below can only see the one raised by the next
    // call.
    gfxFxErrorClear();
    gfxNodeRemoveFxUse(neck);   // below zero
    EXPECT_TRUE(gfxFxErrorRaised());
    EXPECT_TRUE(errors.saw("FxError"));
    neck->fxUseCount = 200;
    gfxNodeAddFxUse(neck);
    // An add and a remove from a high count must cancel out. If the add stopped at a limit while
    // the remove still counted down, 199 would be left.
    gfxNodeRemoveFxUse(neck);
    EXPECT_EQ(neck->fxUseCount, 200);
}

TEST_F(Instances, HealthRangesStartAndStopTheirFx) {
    load(kIdle,
         "HealthFx\nRange 0 0\nOneShotFx Zero/Burst.fx\nContinuingFx Zero/Smoke.fx\nEnd\n"
         "HealthFx\nRange 50 100\nOneShotFx Top/Burst.fx\nContinuingFx Top/Glow.fx\nLibraryPiece Kesuno_Wreck\nFlags NoCollision\nEnd\n");
    SeqInst* a = create();
    // Counts every creation so far, not the live FX, so an unchanged number means that nothing was
    // started again.
    auto count = [](const char* n) { return std::count(FxDouble::made.begin(), FxDouble::made.end(), n); };
    // The first update starts continuing FX and pieces, not one-shots; 1 lies in [0.5, 1].
    seqManageHealthFx(a, 1, 3);
    EXPECT_EQ(count("Top/Glow.fx"), 1);
    // The library piece of the range is worn through this general FX and not under its own name.
    EXPECT_EQ(count("HardCoded/WorldGroup/WorldGroup.fx"), 1);
    EXPECT_EQ(count("Top/Burst.fx"), 0);
    EXPECT_EQ(a->healthNoCollision, 1);
    seqManageHealthFx(a, 0.7f, 3);   // inside still: nothing again
    EXPECT_EQ(count("Top/Glow.fx"), 1);
    // Leaving fades both; 0 lies in [0, 0] and starts once.
    seqManageHealthFx(a, 0, 3);
    EXPECT_NE(std::find(FxDouble::deleted.begin(), FxDouble::deleted.end(), "Top/Glow.fx soft"), FxDouble::deleted.end());
    EXPECT_EQ(a->healthNoCollision, 0);
    // Ranges are written in percent and health is passed as a fraction, so 0 falls in "0 0" and
    // not in "50 100". The one-shot starts here because this is no longer the first update.
    EXPECT_EQ(count("Zero/Burst.fx"), 1);
    EXPECT_EQ(count("Zero/Smoke.fx"), 1);
    seqManageHealthFx(a, 0, 3);
    EXPECT_EQ(count("Zero/Smoke.fx"), 1);
    EXPECT_EQ(count("Zero/Burst.fx"), 1);
    // Back up: a one-shot now that there was an update before.
    seqManageHealthFx(a, 0.9f, 3);
    // The same one-shot was held back on the first update, so this is its first start.
    EXPECT_EQ(count("Top/Burst.fx"), 1);
}

TEST_F(Instances, TriggeredMovesWaitForTheirDelayOrFx) {
    load(kIdle);
    SeqInst* a = create();
    // Each entry is a move, a delay and an FX to wait for. Move 4 waits for FX 55, and move 6 has
    // neither a delay nor an FX, so it does not fire.
    SeqTriggerRequest queue[6] = {{3, 2, 0}, {4, 0, 55}, {5, 1, 0}, {6, 0, 0}, {7, 1, 0}, {8, 1, 0}};
    int n = 6;
    seqQueueTriggeredMoves(a, queue, &n);
    EXPECT_EQ(n, 0);   // the extra entries are dropped with the queue
    static bool gone = false;
    auto destroyed = [](int fx) { return fx == 55 && gone; };
    // Each call returns one move or -1. After times 1, 1 and 50 every delay has long passed, and
    // the third call still gives -1, which shows that moves 7 and 8 are not waiting.
    EXPECT_EQ(seqUpdateTriggeredMoves(a, 1, destroyed), 5);    // delay 1 has elapsed
    EXPECT_EQ(seqUpdateTriggeredMoves(a, 1, destroyed), 3);    // delay 2
    EXPECT_EQ(seqUpdateTriggeredMoves(a, 50, destroyed), -1);  // delay 0 never fires; the FX lives
    gone = true;
    EXPECT_EQ(seqUpdateTriggeredMoves(a, 1, destroyed), 4);
    // A count this large is refused and left as it was, where an accepted queue is set to 0. The
    // array has six entries, so reading 21 would run past its end.
    int bad = 21;
    seqQueueTriggeredMoves(a, queue, &bad);
    EXPECT_EQ(bad, 21);
}

TEST_F(Instances, SkinnyCostumeHalvesTheTableDeviation) {
    load(kIdle);
    SeqInst* a = create();
    // A skinny table giving every bone (0.5, 0.8, 1) as its first position key.
    vtrtest::AnimFileDesc desc;
    desc.name = "ZAVORI/SKINNY";
    desc.baseName = desc.name;
    desc.length = 1;
    for (int b : {kBoneHips, kBoneWaist, kBoneChest}) {
        vtrtest::AnimTrackDesc t = track(b, 1, 0, {0.5f, 0.8f, 1});
        desc.tracks.push_back(t);
    }
    put(std::string("data/") + kAnimFolder + "ZAVORI/SKINNY.anim", vtrtest::animWriteFile(desc));
    // Set by hand after the body exists, so the table can be tested without an entity type that
    // names one.
    a->skinnyTable = animGetAnimTrack("ZAVORI/SKINNY", kAnimLoadPrivate, "test");
    ASSERT_NE(a->skinnyTable, nullptr);
    SeqCostumeScales cs{};
    cs.bodyType = 0;
    cs.boneScale = -0.5f;
    seqApplyCostumeScales(a, &cs);
    EXPECT_FLOAT_EQ(a->skinnyAmount, -0.5f);
    // The scale is 1 plus the amount times the table's distance from 1: 1 - 0.5 * (1 - 0.5) = 0.75
    // and 1 - 0.5 * (1 - 0.8) = 0.9. A table value of 1 stays 1.
    EXPECT_FLOAT_EQ(a->boneScales[kBoneHips][0], 0.75f);
    EXPECT_FLOAT_EQ(a->boneScales[kBoneHips][1], 0.9f);
    EXPECT_FLOAT_EQ(a->boneScales[kBoneHips][2], 1);
    EXPECT_FLOAT_EQ(a->boneScales[kBoneWaist][0], 1);   // the waist takes WaistScale (0)
    EXPECT_FLOAT_EQ(a->boneScales[kBoneChest][0], 1);   // and the chest ChestScale on this body
    EXPECT_EQ(a->boneScalesChanged, 1);
    seqSetBoneScale(a, -1);
    // This call uses a single amount for the waist as well: 1 - 1 * (1 - 0.5) = 0.5, the full
    // table value.
    EXPECT_FLOAT_EQ(a->boneScales[kBoneWaist][0], 0.5f);
}

}  // namespace

namespace {

// Replaces some of the service hooks with ones that need no real entity. The base SetUp must run
// first, and the services are installed again once the hooks have changed.
class BodyFx : public vtrtest::SeqBody {
protected:
    // Static because the hooks are lambdas without captures. It outlives a single test, so SetUp
    // sets it back to 0.
    static inline int updates = 0;
    void SetUp() override {
        SeqBody::SetUp();
        updates = 0;
        svc.fxUpdateParams = [](int, const SeqFxParams*) { ++updates; };
        svc.entityIsPlayer = [](const Entity*) { return true; };
        // The entity pointers in these tests are plain numbers, and the hooks read their answers
        // from the bits: the part above bit 3 here, bit 0 for villains. Nothing may dereference
        // them.
        svc.entityRoreduzaro = [](const Entity* e) { return int(reinterpret_cast<intptr_t>(e) >> 4); };
        svc.entityVillain = [](const Entity* e) { return (reinterpret_cast<intptr_t>(e) & 1) != 0; };
        seqSetInstServices(&svc);
    }
};

TEST_F(BodyFx, CostumeFxAreKeptUpdatedOrRemade) {
    load(kIdle);
    SeqInst* a = create();
    const uint8_t red[1][4] = {{255, 0, 0, 255}}, blue[1][4] = {{0, 0, 255, 255}};
    SeqCostumePartFx part{"Zapor/Cape.fx", 1, red, "Tex_A", "Tex_B", false, "Geo_Cape", true};
    // The result tells whether an FX was made: 1 for a new one, 0 when the slot's FX was kept,
    // changed in place or removed. All calls use slot 3, so each is compared with the one before.
    EXPECT_EQ(addCostumeFx(a, &part, 3, false, nullptr), 1);
    EXPECT_EQ(addCostumeFx(a, &part, 3, false, nullptr), 0);   // the same: kept
    EXPECT_EQ(FxDouble::made.size(), 1u);
    part.colors = blue;
    EXPECT_EQ(addCostumeFx(a, &part, 3, false, nullptr), 0);   // colours: changed in place
    EXPECT_EQ(updates, 1);
    part.texture2Flag1 = true;
    part.texture2 = "Tex_C";
    EXPECT_EQ(addCostumeFx(a, &part, 3, false, nullptr), 1);   // the flag differs: made again
    // The old FX is ended at once, not faded, as its replacement takes over the slot.
    EXPECT_EQ(FxDouble::deleted.back(), "Zapor/Cape.fx hard");
    // The name "None" empties the slot, and the FX that was there goes away.
    part.fxName = "None";
    EXPECT_EQ(addCostumeFx(a, &part, 3, false, nullptr), 0);
    EXPECT_TRUE(FxDouble::live.empty());
    EXPECT_EQ(addCostumeFx(nullptr, &part, 0, false, nullptr), 0);
    EXPECT_TRUE(errors.saw("addCostumeFx called on garbage entity"));
}

// A part whose FX makes a cape hangs it on the harness its chest links to: the first link whose
// harness the cape has, else the last one tried; a "geo_" geometry or an FX without a cape
// keeps the part's geometry.
TEST_F(BodyFx, CostumeCapesHangOnTheirChestsHarness) {
    load(kIdle);
    SeqInst* a = create();
    static const char* const kLinks[] = {"Chest_A", "Chest_B"};
    // The hooks below are lambdas without captures and can reach only static variables. These keep
    // their values between runs of the test, so they are set again before use.
    static int linkCount;
    static std::vector<std::string> geometries;
    static int (*made)(const SeqFxParams*);
    linkCount = 2;
    geometries.clear();
    // Saved before the hook is replaced. The new hook notes the geometry and passes the call on,
    // so FxDouble still records it; without the saved pointer it would have nothing to forward to.
    made = svc.fxCreate;
    svc.fxCreate = [](const SeqFxParams* p) {
        geometries.emplace_back(p->geometry ? p->geometry : "");
        return made(p);
    };
    svc.fxCapeName = [](const char* fx) -> const char* {
        return fx && std::string(fx) == "Zapor/Cape.fx" ? "capes/Long.cape" : nullptr;
    };
    svc.capeHarnessExists = [](const char* cape, const char* harness) {
        return std::string(cape) == "capes/Long.cape" && std::string(harness).find("Chest_B") != std::string::npos;
    };
    svc.chestGeoLinks = [](const Entity*, const char* const** out) {
        *out = kLinks;
        return linkCount;
    };
    seqSetInstServices(&svc);
    // In the first row Chest_A is tried and has no harness, then Chest_B is found, and the name is
    // built from the prefix, the link and the part's geometry. A geometry of "none" or an empty
    // one adds no ending. With one link, Chest_A is used although no harness matches.
    struct Case {
        const char* fx;
        const char* geometry;
        int links;
        const char* harness;
    } cases[] = {
        {"Zapor/Cape.fx", "Cape_X", 2, "Geo_CapeHarness_Chest_B_Cape_X"},
        {"Zapor/Cape.fx", "geo_cape_x", 2, "geo_cape_x"},
        {"Zapor/Belt.fx", "Cape_X", 2, "Cape_X"},                       // no cape
        {"Zapor/Cape.fx", "none", 1, "Geo_CapeHarness_Chest_A"},         // none found: the last tried
        {"Zapor/Cape.fx", "", 2, "Geo_CapeHarness_Chest_B"},
    };
    const uint8_t red[1][4] = {{255, 0, 0, 255}};
    int slot = 0;
    for (const Case& c : cases) {
        linkCount = c.links;
        SeqCostumePartFx part{c.fx, 1, red, "", "", false, c.geometry, false};
        // Every row gets a slot of its own, so each makes a new FX and the last recorded geometry
        // belongs to it.
        ASSERT_EQ(addCostumeFx(a, &part, slot++, false, nullptr), 1) << c.fx << " " << c.geometry;
        EXPECT_EQ(geometries.back(), c.harness) << c.geometry;
    }
    // The same part again finds the same harness: its FX is kept.
    linkCount = 2;
    SeqCostumePartFx again{"Zapor/Cape.fx", 1, red, "", "", false, "Cape_X", false};
    // Slot 0 still holds the first row's FX. Comparing the bare "Cape_X" with the stored harness
    // name would find a difference and make the cape again.
    EXPECT_EQ(addCostumeFx(a, &again, 0, false, nullptr), 0);
}

TEST_F(BodyFx, PlayerBodiesTakeTheirSidesPrefix) {
    load(kIdle);
    struct Case {
        intptr_t entity;   // progress in the high bits, villain in bit 0
        const char* want;
    } cases[] = {{0x10 | 1, "L_Male"}, {0x20, "P_Male"}, {0x1, "V_Male"}, {0x30, "Male"}, {0x02, "Male"}};
    // The rows decode as progress 1 villain, 2, 0 villain, 3, and 0 without the villain bit. Only
    // the first three lead to a prefix.
    for (const Case& c : cases) {
        SeqInst* i = seqCreateInst(nullptr, "male", 1, reinterpret_cast<Entity*>(c.entity));
        made.push_back(i);
        EXPECT_STREQ(i->typeName, c.want) << std::hex << c.entity;
    }
}

TEST_F(BodyFx, WaterVolumesSplashRippleAndDrip) {
    load(kIdle);
    SeqInst* a = create();
    const Vec3 vel = {1, -2, 0}, pos = {0, 0, 0}, prev = {0, 1, 0};
    seqSetState(a->state, kStateInWater);
    seqUpdateWaterFx(vel, a, pos, prev);
    // The comparison is exact, so it also fixes the order: the ripple is made before the splash.
    EXPECT_EQ(FxDouble::made, (std::vector<std::string>{"Volumes/water/Ripple/Ripple.fx", "Volumes/water/ShallowSplash/ShallowSplash.fx"}));
    seqSetState(a->state, kStateInDeep);
    // The shallow water state is still set here. Going deep adds its splash once, and staying deep
    // adds no second one.
    seqUpdateWaterFx(vel, a, pos, prev);
    seqUpdateWaterFx(vel, a, pos, prev);   // the deep splash once
    EXPECT_EQ(std::count(FxDouble::made.begin(), FxDouble::made.end(), "Volumes/water/DeepSplash/DeepSplash.fx"), 1);
    // Leaving the water is seen as the change from a water state to none. It lets the drops fall,
    // fades the ripple and empties its slot.
    seqClearAllStates(a->state);
    seqUpdateWaterFx(vel, a, pos, prev);
    EXPECT_EQ(FxDouble::made.back(), "Volumes/water/ExitDrops/ExitDrops.fx");
    EXPECT_EQ(FxDouble::deleted.back(), "Volumes/water/Ripple/Ripple.fx soft");
    EXPECT_EQ(a->fx[kSeqFxRipple], 0);
}

TEST_F(BodyFx, NoDeepSplashSilencesEveryWaterFx) {
    // Despite its name, the flag on the entity type silences more than the deep splash: entering
    // and leaving deep lava make no FX either.
    load(kIdle, "Flags NoDeepSplash\n");
    SeqInst* a = create();
    const Vec3 vel = {0, -1, 0}, pos = {0, 0, 0};
    seqSetState(a->state, kStateInLava);
    seqSetState(a->state, kStateInDeep);
    seqUpdateWaterFx(vel, a, pos, pos);
    seqClearAllStates(a->state);
    seqUpdateWaterFx(vel, a, pos, pos);
    EXPECT_TRUE(FxDouble::made.empty());
}

}  // namespace

namespace {

class BodyQueries : public vtrtest::SeqBody {};

TEST_F(BodyQueries, BoneCapsulesMeasureFromALine) {
    load(kIdle, "BoneCapsule WAIST 0.5\nBoneCapsule NECK 0\nCapsuleSize 1 6 1\n");
    SeqInst* a = create();
    Vec3 pos, dir;
    float len;
    ASSERT_TRUE(seqGetBoneSegment(a, kBoneWaist, pos, dir, &len));
    EXPECT_FLOAT_EQ(pos[1], 1);
    EXPECT_FLOAT_EQ(dir[1], 1);
    // The segment runs from a bone to its child, so NECK, the end of the chain, has none and gets
    // length 0.
    EXPECT_FLOAT_EQ(len, 2);   // WAIST at 1, CHEST at 3
    EXPECT_FALSE(seqGetBoneSegment(a, kBoneNeck, pos, dir, &len));   // no child
    EXPECT_EQ(len, 0);

    const Vec3 from = {5, 2, -10}, along = {0, 0, 1};
    Vec3 nearest;
    // The line passes the capsule's axis 5 away in x, and the radius of 1 passed in and the
    // capsule's own 0.5 are taken off, giving 3.5. The nearest point lies on the capsule's surface
    // at x = 0.5, at the line's height of 2, which is between the ends at 1 and 3.
    EXPECT_NEAR(seqBoneCapsuleDistance(from, along, 20, 1, a, nearest), 5 - 1 - 0.5f, 1e-5);
    EXPECT_NEAR(nearest[0], 0.5f, 1e-5);
    EXPECT_NEAR(nearest[1], 2, 1e-5);
    EXPECT_NEAR(nearest[2], 0, 1e-5);
    const Vec3 through = {0.2f, 2, -10};
    // Here the axis is 0.2 away, so the same sum would give -1.3; the result is held at 0.
    EXPECT_EQ(seqBoneCapsuleDistance(through, along, 20, 1, a, nearest), 0);   // inside: not below 0
}

TEST_F(BodyQueries, ReloadKeepsCostumeFxAndRemakesTheTypeFx) {
    load(kIdle, "Fx Zapor/Hum.fx\n");
    SeqInst* a = create();
    const uint8_t red[1][4] = {{255, 0, 0, 255}};
    SeqCostumePartFx part{"Zapor/Belt.fx", 1, red, "", "", false, "", false};
    ASSERT_EQ(addCostumeFx(a, &part, 0, false, nullptr), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(seqReloadInst(a, 7, nullptr), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("...reloading ZAVORI "), std::string::npos) << out;
    // The comparison covers the whole list, so it also shows that the belt was not deleted.
    // Costume FX belong to the wearer and survive a reload, while those of the type are made
    // again.
    EXPECT_EQ(FxDouble::deleted, std::vector<std::string>{"Zapor/Hum.fx soft"});
    EXPECT_EQ(std::count(FxDouble::made.begin(), FxDouble::made.end(), "Zapor/Hum.fx"), 2);
    EXPECT_EQ(FxDouble::live.size(), 2u);   // the belt and the new hum
    EXPECT_EQ(seqLiveInstCount(), 1);
    // Taken after the reload, which may have built a new tree. It is compared as an address once
    // the body is gone and must not be dereferenced.
    GfxNode* root = a->gfxRoot;
    ASSERT_NE(seqFindBoneNode(a, kBoneNeck, false), nullptr);
    release(a);
    EXPECT_TRUE(FxDouble::live.empty());   // everything goes with the body
    EXPECT_EQ(seqLiveInstCount(), 0);
    EXPECT_NE(gfxTreeCharacters()->root, root);
}

TEST_F(BodyQueries, DynamicLibraryPiecesAreWornInTheirSlot) {
    load(kIdle, "Flags UseDynamicLibraryPiece\n");
    static int freed = 0;
    freed = 0;
    svc.entityLibraryPiece = [](const Entity*) { return "Kesuno_Wreck"; };
    svc.freeEntityCollision = [](Entity*) { ++freed; };
    seqSetInstServices(&svc);
    // The entity is again a made-up number, good enough because the hooks ignore it.
    SeqInst* a = seqCreateInst(nullptr, "Zavori", 1, reinterpret_cast<Entity*>(0x40));
    made.push_back(a);
    EXPECT_NE(a->libraryPiece, nullptr);
    EXPECT_NE(a->fx[kSeqFxLibraryPiece], 0);
    EXPECT_EQ(FxDouble::made.back(), "HardCoded/WorldGroup/WorldGroup.fx");
    // Wearing the piece frees the entity's own collision, once for this body.
    EXPECT_EQ(freed, 1);
    svc.entityLibraryPiece = [](const Entity*) { return "Missing_Piece"; };
    seqSetInstServices(&svc);
    SeqInst* b = seqCreateInst(nullptr, "Zavori", 1, reinterpret_cast<Entity*>(0x40));
    made.push_back(b);
    // A piece that can't be found is reported, and the body is still created, just without it.
    EXPECT_EQ(b->libraryPiece, nullptr);
    EXPECT_TRUE(errors.saw("The library piece Missing_Piece is not loaded or doesn't exist, but the enttype ZAVORI wants to make it."));
}

}  // namespace

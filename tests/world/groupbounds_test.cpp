// Def bounds and derived flags: volume boxes, the child sphere rule, radii and reaches, the
// somewhere-below bits a child passes up, nothing-drawable, effect defs, the recalculation pass
// and the subtree box.
#include "world/groupbounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/model.h"
#include "anim/trick.h"
#include "support/errorcapture.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/worldservices.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitDef;
using vtrtest::kitPlace;

// GoogleTest builds a new fixture object for each test, so world and errors are constructed before
// a test body runs and destroyed after that body's locals are gone.
class GroupBoundsTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
};

// The tolerance is absolute and the comparison strict. At the sizes used here, such as a radius of
// 17.32, float rounding stays far below 1e-4. A NaN compares false, so it fails the check instead
// of slipping through.
bool near(float a, float b, float eps = 1e-4f) {
    return std::fabs(a - b) < eps;
}

::testing::AssertionResult boxIs(const Vec3 min, const Vec3 max, std::vector<float> want) {
    // want lists the three minimum coordinates first and then the three maximum ones. It must hold
    // six values, because the loop indexes it without checking its size.
    const float got[6] = {min[0], min[1], min[2], max[0], max[1], max[2]};
    for (int i = 0; i < 6; ++i)
        if (!near(got[i], want[size_t(i)]))
            return ::testing::AssertionFailure()
                   << "box (" << got[0] << "," << got[1] << "," << got[2] << ")..(" << got[3] << ","
                   << got[4] << "," << got[5] << ")";
    return ::testing::AssertionSuccess();
}

// A model with a box and no collision data.
Model boxModel(const Vec3 min, const Vec3 max, const char* name = "box") {
    // Value initialisation leaves the trick pointer null and the flags zero, so a test sets only
    // the trait it is about.
    Model m{};
    copyVec3(m.min, min);
    copyVec3(m.max, max);
    Vec3 d;
    subVec3(max, min, d);
    // Half the diagonal, the distance from the centre to a corner: a box from -1 to 1 has a
    // diagonal of sqrt(12), which gives sqrt(3), about 1.73.
    m.radius = lengthVec3(d) * 0.5f;
    m.name = name;
    return m;
}

// With a zero box, no model and no children, whatever a recalculation finds must come from what
// the test adds afterwards.
GroupDef* emptyDef(const std::string& name) {
    const Vec3 zero = {0, 0, 0};
    return kitDef(name, zero, zero);
}

TEST_F(GroupBoundsTest, AVolumeGetsItsSizedBoxAndFarVisibility) {
    GroupDef* vol = emptyDef("grpvolume1");
    vol->contentFlags |= kGroupContentVolume;
    // The size is centred on x and z but rises from the origin on y: 4, 10, 6 becomes -2..2, 0..10
    // and -3..3. The middle is then at y = 5 and the radius is half the diagonal, sqrt(152) / 2 or
    // about 6.16.
    setVec3(vol->volumeSize, 4, 10, 6);
    groupRecalcDef(vol);
    EXPECT_TRUE(boxIs(vol->min, vol->max, {-2, 0, -3, 2, 10, 3}));
    EXPECT_TRUE(near(vol->mid[1], 5));
    EXPECT_TRUE(near(vol->radius, std::sqrt(16.f + 100 + 36) / 2));
    EXPECT_EQ(vol->visDist, kVolumeVisDist);
    // A volume has an extent but nothing to draw, so the sized box must not make it count as
    // drawable.
    EXPECT_TRUE(vol->contentFlags & kGroupContentNothingDrawable);
    EXPECT_TRUE(vol->editFlags & kGroupEditRecalcDone);
}

TEST_F(GroupBoundsTest, ANotLoadedDefKeepsItsCachedValues) {
    GroupDef* def = kitCube("Veraviri_crate", 3);
    def->stateFlags |= kGroupStateNotLoaded;
    def->visDist = 77;
    def->contentFlags = kGroupContentDynamicBelow;
    // The two steps are called directly because groupRecalcDef would first ask the loader for the
    // def. A real recomputation would show: with no model and no children the box would collapse
    // to zero and the nothing-drawable bit would be added.
    groupSetBounds(def);
    groupDefRecalcFlags(def);
    EXPECT_TRUE(boxIs(def->min, def->max, {-3, -3, -3, 3, 3, 3}));
    EXPECT_EQ(def->visDist, 77);
    EXPECT_EQ(def->contentFlags, kGroupContentDynamicBelow);
}

TEST_F(GroupBoundsTest, ADefWithNothingHasAZeroBox) {
    // The def starts with a box of -5..5, so the zeros checked below prove that the old box was
    // replaced. The entry with a null def has to be skipped, and no start value of the min/max
    // search may be left in the result.
    GroupDef* def = kitCube("grpNothing", 5);
    GroupDef* child = kitCube("grpChild", 1);
    groupDefAddChild(def, child, nullptr);
    def->entries[0].def = nullptr;  // an empty placement
    groupSetBounds(def);
    EXPECT_TRUE(boxIs(def->min, def->max, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(def->radius, 0);
}

// A child whose box is thin on some axis contributes its box; one whose box spans at least twice
// its radius on every axis (turned, or given a tight radius) contributes its sphere.
TEST_F(GroupBoundsTest, ChildrenContributeTheirBoxOrTheirSphere) {
    const Vec3 lo = {-20, -1, -1}, hi = {20, 1, 1};
    GroupDef* plank = kitDef("grpPlank", lo, hi);
    Mat4 at;
    vtrtest::kitMat(at, 100, 0, 0);
    // The box starts inside out so that the first contribution replaces both corners.
    // groupChildBounds widens the box it is handed, which is why min and max are reset before each
    // further call.
    Vec3 min = {1e9f, 1e9f, 1e9f}, max = {-1e9f, -1e9f, -1e9f};
    groupChildBounds(at, plank, min, max);
    // The plank's sphere would push y and z out to about 20 either way, so the thin 1s show that
    // the box was used.
    EXPECT_TRUE(boxIs(min, max, {80, -1, -1, 120, 1, 1}));

    GroupDef* ball = kitCube("grpBall", 5);
    // The cube is 10 wide on each axis, exactly twice this radius, so it just meets the sphere
    // rule.
    ball->radius = 5;  // a round model inside its cube
    Mat4 turned;
    identityMat4(turned);
    // A turn of 45 degrees about y would stretch the cube's box to about 7.07 on x and z. The
    // expected 5 can only come from the sphere.
    yawMat3(turned, kHalfPi / 2);
    setVec3(turned[3], 0, 50, 0);
    setVec3(min, 1e9f, 1e9f, 1e9f);
    setVec3(max, -1e9f, -1e9f, -1e9f);
    groupChildBounds(turned, ball, min, max);
    EXPECT_TRUE(boxIs(min, max, {-5, 45, -5, 5, 55, 5}));

    // The same cube turned, with the radius of its corners, is no sphere: its box stands.
    ball->radius = std::sqrt(75.f);
    setVec3(min, 1e9f, 1e9f, 1e9f);
    setVec3(max, -1e9f, -1e9f, -1e9f);
    groupChildBounds(turned, ball, min, max);
    // Turned, the cube spans 14.14 on x and z and 10 on y. All are short of twice the corner
    // radius, 17.32, so the box is used, with y unchanged by the turn.
    const float s = 5 * std::sqrt(2.f);
    EXPECT_TRUE(boxIs(min, max, {-s, 45, -s, s, 55, s}));
}

TEST_F(GroupBoundsTest, RadiusReachesTheFarthestChildAndNeverShrinksBelowTheModel) {
    const Vec3 mlo = {-1, -1, -1}, mhi = {1, 1, 1};
    Model model = boxModel(mlo, mhi);
    GroupDef* child = kitCube("grpChild", 1);
    GroupDef* parent = emptyDef("grpParent");
    parent->model = &model;
    // The child covers x from 8 to 10 and the model from -1 to 1, so the joint box runs from -1 to
    // 10 with its middle at 4.5. The radius, about 6.23, is larger than half that box's diagonal,
    // about 5.68, because it adds the child's whole radius to its distance.
    kitPlace(parent, child, 9, 0, 0);
    groupSetBounds(parent);
    EXPECT_TRUE(boxIs(parent->min, parent->max, {-1, -1, -1, 10, 1, 1}));
    EXPECT_TRUE(near(parent->mid[0], 4.5f));
    // The child's mid lies 4.5 from the parent's: 4.5 + sqrt(3).
    EXPECT_TRUE(near(parent->radius, 4.5f + std::sqrt(3.f)));

    // A big model and a small near child: the model's radius wins.
    const Vec3 blo = {-10, -10, -10}, bhi = {10, 10, 10};
    Model big = boxModel(blo, bhi);
    parent->model = &big;
    // Row 3 of the matrix holds the translation, so this moves the child from x = 9 to the origin.
    // Its reach falls to about 1.73, against 17.32 for the big model.
    parent->entries[0].mat[0][3][0] = 0;
    groupSetBounds(parent);
    EXPECT_TRUE(near(parent->radius, std::sqrt(300.f)));
    // The models are locals that die before the fixture's world does, so the def must not keep a
    // pointer to one. The other tests clear their model pointers for the same reason.
    parent->model = nullptr;
}

TEST_F(GroupBoundsTest, ChildBitsSetTheirSomewhereBelowBits) {
    // parentGets is the exact set expected under the mask, so an extra bit fails a row just as a
    // missing one does. Note that a vis tray asks for a tracker while a mere vis tray below does
    // not.
    struct Case {
        const char* what;
        uint32_t childContent;
        uint32_t childState;
        uint32_t parentGets;
    } cases[] = {
        {"ambient", kGroupContentAmbient, 0, kGroupContentAmbientBelow | kGroupContentNeedsTracker},
        {"ambient below", kGroupContentAmbientBelow, 0,
         kGroupContentAmbientBelow | kGroupContentNeedsTracker},
        {"beacon", kGroupContentBeacon, 0, kGroupContentBeaconBelow},
        {"light", kGroupContentOmni, 0, kGroupContentLightBelow},
        {"light below", kGroupContentLightBelow, 0, kGroupContentLightBelow},
        {"cubemap", kGroupContentCubemap, 0, kGroupContentCubemapBelow},
        {"volume", kGroupContentVolume, 0, kGroupContentVolumeBelow},
        {"fog", kGroupContentFog, 0, kGroupContentFogBelow},
        {"no fog clip", kGroupContentNoFogClip, 0, kGroupContentNoFogClipBelow},
        {"properties", kGroupContentProperties, 0, kGroupContentPropertiesBelow},
        {"vis tray", kGroupContentVisTray, 0,
         kGroupContentNeedsTracker | kGroupContentVisTrayBelow},
        {"vis tray below", kGroupContentVisTrayBelow, 0, kGroupContentVisTrayBelow},
        {"needs tracker", kGroupContentNeedsTracker, 0, kGroupContentNeedsTracker},
        {"dynamic", kGroupContentDynamic, 0, kGroupContentDynamicBelow | kGroupContentNeedsTracker},
        {"dynamic below", kGroupContentDynamicBelow, 0,
         kGroupContentDynamicBelow | kGroupContentNeedsTracker},
        {"volume trigger", 0, kGroupStateVolumeTrigger, kGroupContentVolumeTriggerBelow},
        {"volume trigger below", kGroupContentVolumeTriggerBelow, 0,
         kGroupContentVolumeTriggerBelow},
        {"welding stays", kGroupContentWelding, 0, 0},
        {"auto-grouped stays", kGroupContentAutoGrouped, 0, 0},
    };
    // Every bit a recalculation can derive, besides nothing-drawable.
    const uint32_t derivable = ~(kGroupContentNothingDrawable | kGroupContentWelding |
                                 kGroupContentAutoGrouped | kGroupContentNoColl);
    for (const Case& c : cases) {
        // Each row creates grpChild and grpParent again, so each gets a world scope of its own.
        vtrtest::WorldScope scope;
        GroupDef* child = kitCube("grpChild", 1);
        GroupDef* parent = emptyDef("grpParent");
        kitPlace(parent, child, 0, 0, 0);
        // The bits are assigned outright and then only the parent is recalculated. A full
        // groupRecalcDef would visit the child first and could clear derived bits such as Dynamic
        // before the parent read them.
        child->contentFlags = c.childContent;
        child->stateFlags |= c.childState;
        groupDefRecalcFlags(parent);
        EXPECT_EQ(parent->contentFlags & derivable, c.parentGets) << c.what;
    }
}

TEST_F(GroupBoundsTest, ALightChildSetsLightBelowButNotLight) {
    GroupDef* lamp = emptyDef("grplite1");
    lamp->contentFlags |= kGroupContentOmni;
    GroupDef* parent = emptyDef("grpStreet");
    kitPlace(parent, lamp, 3, 0, 0);
    // This recalculates the lamp before its parent, so the last check also shows that Omni
    // survives the lamp's own pass.
    groupRecalcDef(parent);
    EXPECT_TRUE(parent->contentFlags & kGroupContentLightBelow);
    EXPECT_FALSE(parent->contentFlags & kGroupContentOmni);
    EXPECT_TRUE(lamp->contentFlags & kGroupContentOmni) << "the lamp keeps its own bit";
}

TEST_F(GroupBoundsTest, DerivedBitsAreRecomputedNotAccumulated) {
    GroupDef* def = emptyDef("grpStreet");
    // These stale bits have no child or property behind them. A recalculation has to drop the
    // derived ones, or a def would keep them after their cause was removed.
    def->contentFlags = kGroupContentDynamic | kGroupContentLightBelow | kGroupContentWelding |
                        kGroupContentVisTray | kGroupContentCubemapBelow;
    def->editFlags |= kGroupEditParentFadeBelow;
    groupDefRecalcFlags(def);
    EXPECT_FALSE(def->contentFlags &
                 (kGroupContentDynamic | kGroupContentLightBelow | kGroupContentWelding));
    EXPECT_FALSE(def->editFlags & kGroupEditParentFadeBelow);
    EXPECT_TRUE(def->contentFlags & kGroupContentVisTray) << "the def's own bit";
    EXPECT_TRUE(def->contentFlags & kGroupContentCubemapBelow) << "not among the cleared bits";

    // Welding and Dynamic follow from properties. The pass above removed both for want of a cause,
    // and the next one brings them back from these two values.
    groupDefSetProperty(def, "DoWelding", "1");
    groupDefSetProperty(def, "Health", "300");
    groupDefRecalcFlags(def);
    EXPECT_TRUE(def->contentFlags & kGroupContentWelding);
    EXPECT_TRUE(def->contentFlags & kGroupContentDynamic);
}

TEST_F(GroupBoundsTest, NothingDrawable) {
    const Vec3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    // Each row changes one thing, so a failure names its cause. The last row shows that an effect
    // counts as drawable even without a model.
    struct Case {
        const char* what;
        bool model;
        uint32_t trick, content, state;
        bool drawable;
    } cases[] = {
        {"no model", false, 0, 0, 0, false},
        {"model", true, 0, 0, 0, true},
        {"NoDraw trick", true, kTrickNoDraw, 0, 0, false},
        {"EditorVisible trick", true, kTrickEditorVisible, 0, 0, false},
        {"light", true, 0, kGroupContentOmni, 0, false},
        {"cubemap", true, 0, kGroupContentCubemap, 0, false},
        {"fog", true, 0, kGroupContentFog, 0, false},
        {"volume", true, 0, kGroupContentVolume, 0, false},
        {"sound", true, 0, 0, kGroupStateSound, false},
        {"effect without a model", false, 0, 0, kGroupStateFx, true},
    };
    for (const Case& c : cases) {
        vtrtest::WorldScope scope;
        Model m = boxModel(lo, hi);
        TrickNode trick{};
        trick.flags1 = c.trick;
        m.trick = &trick;
        GroupDef* def = emptyDef("grpThing");
        if (c.model) def->model = &m;
        def->contentFlags |= c.content;
        def->stateFlags |= c.state;
        groupDefRecalcFlags(def);
        // The flag is the negative of the expectation, hence the negation.
        EXPECT_EQ(!(def->contentFlags & kGroupContentNothingDrawable), c.drawable) << c.what;
        // Locals are destroyed in reverse order, so m and trick go before scope. Clearing the
        // pointer keeps the def from referring to a dead model while the scope is torn down.
        def->model = nullptr;
    }

    // A drawable child makes its parent drawable.
    Model m = boxModel(lo, hi);
    GroupDef* child = emptyDef("grpChild");
    child->model = &m;
    GroupDef* parent = emptyDef("grpParent");
    kitPlace(parent, child, 0, 0, 0);
    // The parent has no model of its own. The child is recalculated first, so the parent reads an
    // up-to-date bit from it.
    groupRecalcDef(parent);
    EXPECT_FALSE(parent->contentFlags & kGroupContentNothingDrawable);
    child->model = nullptr;
}

TEST_F(GroupBoundsTest, AnFxTypeInAnyCaseMakesAnEffectDef) {
    for (const char* type : {"fx/City/Smoke.FX", "Steam.fx", "fx"}) {
        vtrtest::WorldScope scope;
        GroupDef* def = emptyDef("grpEffect");
        groupSetString(&def->type, type);
        groupDefRecalcFlags(def);
        // What counts is the ".fx" ending in either case, with or without a folder in front. A
        // bare "fx" has no dot and stays an ordinary def.
        const bool effect = std::string(type) != "fx";
        EXPECT_EQ(bool(def->stateFlags & kGroupStateFx), effect) << type;
        EXPECT_EQ(bool(def->contentFlags & kGroupContentNeedsTracker), effect) << type;
    }
}

// Two children at known distances: the reaches, visibility, sound radius, largest child and
// subtree count follow from them.
TEST_F(GroupBoundsTest, ReachesAndCountsComeFromTheChildren) {
    const Vec3 slo = {-1, -1, -1}, shi = {1, 1, 1};
    const Vec3 blo = {-2, -2, -2}, bhi = {2, 2, 2};
    Model small = boxModel(slo, shi), big = boxModel(blo, bhi);
    GroupDef* a = emptyDef("grpA");
    a->model = &small;
    a->lodFar = 100;
    GroupDef* b = emptyDef("grpB");
    b->model = &big;
    b->lodFar = 200;
    b->soundRadius = 30;
    GroupDef* leaf = emptyDef("grpLeaf");
    // The leaf sits at a's origin with a zero box, so it adds to the subtree count without
    // changing any box or distance.
    kitPlace(a, leaf, 0, 0, 0);
    GroupDef* parent = emptyDef("grpParent");
    kitPlace(parent, a, -10, 0, 0);
    kitPlace(parent, b, 10, 0, 0);
    groupRecalcDef(parent);

    // The box runs from -11 to 12: a's mid lies 10.5 from the parent's, b's 9.5.
    EXPECT_TRUE(near(parent->mid[0], 0.5f));
    EXPECT_EQ(parent->largestChild, 1);
    // a, b and the leaf under a are counted; the parent itself is not.
    EXPECT_EQ(parent->subtreeCount, 3);
    EXPECT_TRUE(near(a->visDist, 100));
    // The farthest reach wins: a gives 10.5 + 100 = 110.5 and b gives 9.5 + 200 = 209.5.
    EXPECT_TRUE(near(parent->visDist, 9.5f + 200)) << "b's: distance + lod scale x vis distance";
    EXPECT_TRUE(near(parent->soundRadius, 9.5f + 30));
    // b wins although it is nearer: 9.5 + 3.46 = 12.96 against 10.5 + 1.73 = 12.23 for a.
    EXPECT_TRUE(near(parent->radius, 9.5f + 2 * std::sqrt(3.f))) << "b's mid distance + its radius";
    EXPECT_TRUE(near(parent->radiusExt, 0));
    EXPECT_EQ(parent->lodScale, 1.0f);

    // A model flagged out of the choice, a child drawn only from afar, and a trick with bit 0 are
    // never the largest.
    TrickNode additive{};
    additive.flags1 = kTrickAdditive;
    for (int variant = 0; variant < 3; ++variant) {
        parent->editFlags &= ~kGroupEditRecalcDone;
        // Each assignment also undoes the previous variant's setting, so b is ruled out for one
        // reason at a time and the choice falls to a at index 0.
        big.flags = variant == 0 ? 0x4u : 0;
        b->lodNear = variant == 1 ? 5.f : 0;
        big.trick = variant == 2 ? &additive : nullptr;
        groupDefRecalcFlags(parent);
        EXPECT_EQ(parent->largestChild, 0) << "variant " << variant;
    }
    a->model = b->model = nullptr;
}

TEST_F(GroupBoundsTest, FadeAndKeyLightEditBits) {
    GroupDef* child = emptyDef("grpChild");
    GroupDef* parent = emptyDef("grpParent");
    kitPlace(parent, child, 0, 0, 0);
    child->editFlags = kGroupEditParentFade;
    groupDefRecalcFlags(parent);
    EXPECT_TRUE(parent->editFlags & kGroupEditParentFadeBelow);
    // A non-zero value in the fade node field stops the parent-fade bit from passing up. The
    // second pass must also clear the bit that the first one set on the parent.
    child->editFlags = kGroupEditParentFade | (1u << kGroupEditFadeNodeShift);
    groupDefRecalcFlags(parent);
    EXPECT_FALSE(parent->editFlags & kGroupEditParentFadeBelow)
        << "a fade node keeps it below itself";

    // A key light child marks its parent only when the parent is itself a light, so the same child
    // is tried before and after the parent gets Omni.
    child->editFlags = kGroupEditKeyLight;
    groupDefRecalcFlags(parent);
    EXPECT_FALSE(parent->editFlags & kGroupEditKeyLight);
    parent->contentFlags |= kGroupContentOmni;
    groupDefRecalcFlags(parent);
    EXPECT_TRUE(parent->editFlags & kGroupEditKeyLight);
}

TEST_F(GroupBoundsTest, RecalcPassesRunOncePerDefAndSurviveLoops) {
    const Vec3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    Model model = boxModel(lo, hi);
    GroupDef* leaf = emptyDef("grpLeaf");
    leaf->model = &model;
    GroupDef* mid = emptyDef("grpMid");
    GroupDef* top = emptyDef("grpTop");
    GroupEnt* ent = kitPlace(mid, leaf, 5, 0, 0);
    // In mid the leaf covers x 4..6, and this placement lifts it to y 9..11 in top. If top were
    // computed before mid, it would read mid's old zero box.
    kitPlace(top, mid, 0, 10, 0);
    ent->flags = 0xFF;
    groupRecalcAll();
    EXPECT_EQ(ent->flags, 0) << "the entries' flag bytes are cleared";
    EXPECT_TRUE(boxIs(top->min, top->max, {4, 9, -1, 6, 11, 1})) << "bottom-up: leaf, mid, top";
    for (GroupDef* d : {leaf, mid, top})
        EXPECT_TRUE(d->editFlags & kGroupEditRecalcDone) << d->name;

    // A def done in this pass is not recomputed; a new pass clears the marks first.
    mid->visDist = -5;
    groupRecalcDef(mid);
    EXPECT_EQ(mid->visDist, -5);
    groupRecalcFile(mid->file);
    EXPECT_NE(mid->visDist, -5);

    // A def placed inside itself does not hang the pass.
    kitPlace(leaf, top, 0, 0, 0);
    groupRecalcAll();
    EXPECT_TRUE(top->editFlags & kGroupEditRecalcDone);
    leaf->model = nullptr;
}

TEST_F(GroupBoundsTest, ANotLoadedDefIsLoadedBeforeItsPass) {
    // Static storage lets the loader lambda use the list without capturing it. The list outlives a
    // single run, so it is cleared before use.
    static std::vector<std::string> loaded;
    loaded.clear();
    WorldLoaderServices loader;
    loader.ensureLoaded = [](GroupDef* d) {
        loaded.push_back(d->name);
        // The loader has to clear this bit, because the bounds and flags steps leave a def alone
        // while it is set.
        d->stateFlags &= ~kGroupStateNotLoaded;
    };
    worldSvcSetLoader(loader);
    GroupDef* def = kitCube("Veraviri_bench", 2);
    def->stateFlags |= kGroupStateNotLoaded;
    groupRecalcDef(def);
    EXPECT_EQ(loaded, std::vector<std::string>{"Veraviri_bench"});
    // The cube's -2..2 box is gone because the def has neither model nor children, which shows
    // that it really was recomputed after loading.
    EXPECT_TRUE(boxIs(def->min, def->max, {0, 0, 0, 0, 0, 0})) << "recomputed once loaded";

    loaded.clear();
    // With both bits set, the done mark must be tested before the load; otherwise a finished def
    // would be loaded again.
    def->editFlags |= kGroupEditRecalcDone;
    def->stateFlags |= kGroupStateNotLoaded;
    groupRecalcDef(def);
    EXPECT_TRUE(loaded.empty()) << "edit bit 8: nothing at all";
}

TEST_F(GroupBoundsTest, TreeBoundsSkipParticlesNoCollAndVolumeTriggers) {
    const Vec3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    Model solid = boxModel(lo, hi, "Veraviri_wall");
    // This model has no trick and the same box as the wall, so only its name tells it apart as a
    // particle.
    Model particle = boxModel(lo, hi, "Steam__particle");
    Model ghost = boxModel(lo, hi, "Ghost");
    TrickNode noColl{};
    noColl.flags1 = kTrickNoColl;
    ghost.trick = &noColl;
    GroupDef* wall = emptyDef("grpWall");
    wall->model = &solid;
    GroupDef* steam = emptyDef("grpSteam");
    steam->model = &particle;
    GroupDef* spirit = emptyDef("grpSpirit");
    spirit->model = &ghost;
    GroupDef* trigger = emptyDef("grpTrigger");
    trigger->stateFlags |= kGroupStateVolumeTrigger;
    GroupDef* inTrigger = emptyDef("grpInTrigger");
    inTrigger->model = &solid;
    // The model inside the trigger is the ordinary solid one, so it can only be left out because
    // the walk skips a trigger together with everything below it.
    kitPlace(trigger, inTrigger, 0, 0, 0);
    GroupDef* top = emptyDef("grpTop");
    // Each child lies in its own direction so that a wrongly included one shows: steam would push
    // x to 51, spirit to -51 and the trigger's content y to 91. Only the wall's 9..11 may remain.
    kitPlace(top, wall, 10, 0, 0);
    kitPlace(top, steam, 50, 0, 0);
    kitPlace(top, spirit, -50, 0, 0);
    kitPlace(top, trigger, 0, 90, 0);

    Mat4 at;
    // The starting matrix applies to the whole tree, which moves the wall's z range from -1..1 to
    // 99..101.
    vtrtest::kitMat(at, 0, 0, 100);
    Vec3 min = {1e9f, 1e9f, 1e9f}, max = {-1e9f, -1e9f, -1e9f};
    groupTreeBounds(top, at, min, max);
    EXPECT_TRUE(boxIs(min, max, {9, -1, 99, 11, 1, 101}));
    for (GroupDef* d : {wall, steam, spirit, inTrigger})
        d->model = nullptr;
}

}  // namespace

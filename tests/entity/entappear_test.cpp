// Appearance binding: the sequencer of a type name, bone geometry, textures and colours, the
// geometry scale, and the rebuilds after data or render changes.
#include <algorithm>

#include "entfixture.h"
#include "entity/entappear.h"
#include "entity/entclientsvc.h"
#include "entity/entseq.h"
#include "support/entity/seqkit.h"
#include "support/errorcapture.h"

using namespace enttest;

namespace {

// Each test gets an entity with a fake sequencer and a tiny library: two models and two textures
// exist, and any other name counts as missing.
class EntAppear : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        e = entCreate();
        seq = SeqDoubles::attach(e);
        SeqDoubles::models() = {"player_library/Vekkori_Arms.geo|GEO_Rarm_Plain",
                                "player_library/Vekkori_Shield.geo|GEO_Shield_A"};
        SeqDoubles::textures() = {{"Vekk_Skin", 5}, {"Vekk_Mask", 6}};
    }
    const EntSeqBone& bone(int slot) const { return seq->data.bones[slot]; }

    SeqDoubles seqs;
    Entity* e = nullptr;
    // The sequencer attached in SetUp. entSetSeqByName can give the entity another one, after
    // which the current one has to be asked for with SeqDoubles::of.
    FakeSeq* seq = nullptr;
};

TEST_F(EntAppear, BoneGeometryNamesAndFallbacks) {
    // A null path marks a row whose stored geometry is not checked. The name splits at the dot:
    // the first part becomes the file under player_library, the second the model inside it.
    struct Case {
        const char* name;
        int slot;
        int result;
        const char* path;
        const char* model;
    } cases[] = {
        {"Vekkori_Arms.GEO_Rarm_Plain", 3, 1, "player_library/Vekkori_Arms.geo", "GEO_Rarm_Plain"},
        {"none", 4, 1, "", "NONE"},
        {"Vekkori_Arms.GEO_Larm_Missing", 5, 1, "", "NONE"},    // a missing left arm is no error
        {"Vekkori_Arms.GEO_Hips_Missing", 3, 0, "player_library/Vekkori_Arms.geo", "GEO_Rarm_Plain"},
        {"../../etc/Vekkori.GEO_Rarm_Plain", 6, 0, nullptr, nullptr},  // refused, never looked up
        {"/abs/Vekkori.GEO_Rarm_Plain", 6, 0, nullptr, nullptr},
        {"C:Vekkori.GEO_Rarm_Plain", 6, 0, nullptr, nullptr},
        {"Vekkori_Arms.GEO_Rarm_Plain", 99, 1, nullptr, nullptr},  // no such slot: nothing stored
    };
    // The rows share one entity and their order matters. The missing hips in the fourth row go to
    // slot 3 and fail, and the slot must still hold the arm stored by the first row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entSetBoneGeometry(c.name, e, c.slot), c.result);
        if (c.path) {
            EXPECT_STREQ(bone(c.slot).geoPath, c.path);
            EXPECT_STREQ(bone(c.slot).modelName, c.model);
        }
    }
    // Slot 6 was only ever given refused names, so its path is still the null it started with.
    EXPECT_EQ(bone(6).geoPath, nullptr);
}

TEST_F(EntAppear, ReattachmentIsRequestedOnlyForChanges) {
    ASSERT_EQ(entSetBoneGeometry("Vekkori_Arms.GEO_Rarm_Plain", e, 2), 1);
    EXPECT_TRUE(seq->data.reattach);
    seq->data.reattach = false;
    // The call still succeeds, but a name that differs only in case is the same geometry and must
    // not cause another attach.
    ASSERT_EQ(entSetBoneGeometry("vekkori_arms.geo_rarm_plain", e, 2), 1);  // case ignored
    EXPECT_FALSE(seq->data.reattach);

    const unsigned char red[3] = {200, 10, 10}, blue[3] = {10, 10, 200};
    entSetBoneColors(e, 2, red, blue);
    EXPECT_TRUE(seq->data.reattach);
    EXPECT_EQ(bone(2).colors[0][0], 200);
    // The colours come in with three bytes each, and the fourth stored byte is filled in as 255.
    EXPECT_EQ(bone(2).colors[1][3], 255);
    seq->data.reattach = false;
    entSetBoneColors(e, 2, red, blue);
    EXPECT_FALSE(seq->data.reattach);
}

TEST_F(EntAppear, TexturesFallBackToWhite) {
    entSetBoneTextures(e, "Vekk_Skin", 1, "Vekk_Mask");
    const void* skin = bone(1).tex1;
    const void* mask = bone(1).tex2;
    entSetBoneTextures(e, "None", 2, "Vekk_Unknown");
    // There are two different whites: the first texture falls back to the bind and the second to
    // the plain texture. "None" and an unknown name are treated alike.
    EXPECT_EQ(bone(2).tex1, entSvcTextures().whiteBind());
    EXPECT_EQ(static_cast<const void*>(bone(2).tex2), static_cast<const void*>(entSvcTextures().white()));
    // Without these two checks the test would pass even if the known names had fallen back to
    // white.
    EXPECT_NE(skin, static_cast<const void*>(entSvcTextures().whiteBind()));
    EXPECT_NE(mask, static_cast<const void*>(entSvcTextures().white()));
    // A null name is not the same as "None": it stores null and not white.
    entSetBoneTextures(e, nullptr, 3, nullptr);
    EXPECT_EQ(bone(3).tex1, nullptr);
    EXPECT_EQ(bone(3).tex2, nullptr);
    EXPECT_TRUE(seq->data.reattach);
}

TEST_F(EntAppear, GeometryScale) {
    // The type has a scale of its own, which is multiplied with the requested one.
    setVec3(seq->type.geomScale, 1, 2, 1);
    const float zero[3] = {0, 0, 0}, twice[3] = {2, 2, 2};
    // A zero scale is refused, as its inverse could not be formed, and the stored scale stays at
    // 1.
    EXPECT_EQ(entSetGeomScale(zero, e), 0);
    EXPECT_FLOAT_EQ(seq->data.geomScale[1], 1);
    EXPECT_EQ(entSetGeomScale(twice, nullptr), 0);
    EXPECT_EQ(entSetGeomScale(twice, e), 1);
    // 2 from the type times 2 requested gives 4, and the stored inverse is 1 / 4.
    EXPECT_FLOAT_EQ(seq->data.geomScale[1], 4);
    EXPECT_FLOAT_EQ(seq->data.invGeomScaleY, 0.25f);
    EXPECT_TRUE(seq->data.reattach);
    seq->data.reattach = false;
    // Asking for the same scale again succeeds but requests no new attach.
    EXPECT_EQ(entSetGeomScale(twice, e), 1);
    EXPECT_FALSE(seq->data.reattach);
}

TEST_F(EntAppear, ShieldOffsetsComeOnceAndConflictsAreReported) {
    SeqDoubles::shield[0][1] = 0.5f;
    entSetBoneGeometry("Vekkori_Shield.GEO_Shield_A", e, 7);
    EXPECT_FLOAT_EQ(seq->data.shieldOffsets[0][1], 0.5f);
    // The capture starts after the first binding, so the error it sees can only come from the
    // second.
    vtrtest::ErrorCapture errors;
    // The same shield now reports another offset. The first value is kept, and the difference is
    // reported instead of being taken over silently.
    SeqDoubles::shield[0][1] = 0.7f;
    entSetBoneGeometry("Vekkori_Shield.GEO_Shield_A", e, 7);
    EXPECT_FLOAT_EQ(seq->data.shieldOffsets[0][1], 0.5f);
    EXPECT_TRUE(errors.saw("Conflicting shield offsets in costume geodata"));
}

TEST_F(EntAppear, SequencersOnlyForLoadedTypes) {
    entSetSeqByName(e, "VEKKORI_TALL");  // the one it has: kept
    EXPECT_EQ(SeqDoubles::of(e), seq);
    entSetSeqByName(e, "Ulanthe_Small");
    ASSERT_NE(SeqDoubles::of(e), seq);
    EXPECT_EQ(SeqDoubles::of(e)->typeName, "Ulanthe_Small");
    FakeSeq* now = SeqDoubles::of(e);
    // A type that is not loaded, a path that climbs, a drive path and an empty name: each leaves
    // the present sequencer in place.
    for (const char* name : {"Ulanthe_Unknown", "../Ulanthe_Small", "C:\\Ulanthe_Small", ""}) {
        entSetSeqByName(e, name);
        EXPECT_EQ(SeqDoubles::of(e), now) << name;
    }
    entSetSeqByName(nullptr, "Ulanthe_Small");
    entSetSeqByName(e, nullptr);
    // A dynamic library piece always gets a new sequencer.
    now->type.flags = kEntTypeUseDynamicLibraryPiece;
    entSetSeqByName(e, "Ulanthe_Small");
    EXPECT_NE(SeqDoubles::of(e), now);
}

TEST_F(EntAppear, ResetsAndReloads) {
    // Any address that is not null will do, as the test only checks that the reset releases it and
    // clears the field.
    seq->data.bones[4].vbo = &seq->data;
    seq->data.staticLightState = 3;
    e->costume = reinterpret_cast<Costume*>(&seq->type);  // only compared, never used
    entResetAllGraphics();
    EXPECT_EQ(seq->data.bones[4].vbo, nullptr);
    EXPECT_EQ(seq->data.staticLightState, 0);
    EXPECT_FLOAT_EQ(seq->data.lastLightPos[1], 21000);
    EXPECT_FLOAT_EQ(e->lastLightPos[2], 22000);
    std::vector<std::string>& log = SeqDoubles::log();
    // The release may stand anywhere in the shared log, but the costume must be applied last,
    // after the old graphics are gone.
    EXPECT_NE(std::find(log.begin(), log.end(), "free vbo"), log.end());
    EXPECT_EQ(log.back(), "costume apply " + std::to_string(e->slot));
    EXPECT_EQ(seq->log.back(), "clear lighting");
    // The pointer does not lead to a real costume, so it is removed before the sequencers are
    // reloaded.
    e->costume = nullptr;

    vtrtest::ErrorCapture errors;
    entReloadAllSequencers();
    // The error is reported, yet the reload is still carried out, as the sequencer's own log
    // shows.
    EXPECT_TRUE(errors.saw("not in localmapserver mode"));
    EXPECT_EQ(seq->log.back(), "reload");
    EXPECT_EQ(seq->attached, 1);
}

TEST_F(EntAppear, BoneScalesFromTheTypeSeed) {
    seq->type.boneScaleFat = "Vekk_Fat";
    seq->type.boneScaleSkinny = "Vekk_Thin";
    seq->type.randomBoneScale = true;
    e->typeSeed = 12345;
    entReapplyBoneScales();
    // 12345 x 214013 + 2531011 wraps to 0x9DA03218, -1650445800 as a signed value.
    EXPECT_FLOAT_EQ(entBoneScaleAmount(12345), -1650445800.0f / 2147483648.0f);
    EXPECT_EQ(seq->log.back(), "bonescale Vekk_Fat Vekk_Thin -0.768549");
    // The step works on a copy of the seed. If it were stored back, every reapply would give the
    // entity another shape.
    EXPECT_EQ(e->typeSeed, 12345u);
    // Without the random flag the seed is ignored and the scales are applied with an amount of 0.
    seq->type.randomBoneScale = false;
    entReapplyBoneScales();
    EXPECT_EQ(seq->log.back(), "bonescale Vekk_Fat Vekk_Thin 0.000000");
    // The largest seeds wrap rather than overflow.
    EXPECT_GE(entBoneScaleAmount(0xffffffffu), -1.0f);
    EXPECT_LT(entBoneScaleAmount(0xffffffffu), 1.0f);
}

}  // namespace

// Vertex-buffer records of real models (loaded from files of our geometry writer): when a record
// is rebuilt, the two modes, bone bytes, tangents and texture-coordinate fixes.
#include "modelkit.h"
#include "texlibfixture.h"

#include "anim/geo.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texbind.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks the vertex-buffer records that modelCacheSetupVbo attaches to a model, by reading the
// record and by counting the recorded buffer uploads. A load writes a small model to disk, reads
// it back and gives it two bindings with unit scale and chosen blend modes; a test then asks for a
// record with a mode flag and a blend number. The fixture turns the buffer capability on, so the
// flag passed decides between GL buffers and heap arrays. Loaded models are remembered, because
// their records and set-ups are freed before the geometry code is reset.
class ModelCacheTest : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        geoResetForTests();
        savedCaps_ = rdr_caps.rdrCapsFlags;
        rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    }
    void TearDown() override {
        for (Model* m : models_) {
            modelFreeVbo(m->vbo);
            m->vbo = nullptr;
            modelFreeRenderSetup(m);
        }
        rdr_caps.rdrCapsFlags = savedCaps_;
        geoResetForTests();
        TexLibFixture::TearDown();
    }

    // Overwrites loaded_ and binds_, so after a second call these describe the newer model;
    // models_ keeps the earlier ones for TearDown. A model that was not found is recorded as a
    // failure and returned as null, hence the ASSERT_NE in the callers.
    Model* load(const vtrtest::GeoModelDesc& desc, uint32_t groupBlend0 = 1, uint32_t groupBlend1 = 1) {
        loaded_ = modelkit::load(desc.name, {desc}, {"Veraviri_a", "Veraviri_b"});
        Model* m = loaded_.find(desc.name.c_str());
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        binds_[0] = texBindCreate("Veraviri_a", "kit");
        binds_[1] = texBindCreate("Veraviri_b", "kit");
        binds_[0]->blend = groupBlend0;
        binds_[1]->blend = groupBlend1;
        // Scales are baked into the texture coordinates, so unit scales leave the model's own
        // values to compare with.
        for (TexBind* b : binds_) b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1;
        modelSetTexBinds(m, binds_, 2);
        models_.push_back(m);
        return m;
    }

    // A buffer-mode build uploads an index and a vertex buffer, so one rebuild raises this count
    // by 2.
    uint64_t modelBuffersMade() const { return rec_.count(kPlatGl_BufferDataARB); }

    modelkit::Loaded loaded_;
    TexBind* binds_[2] = {};
    std::vector<Model*> models_;
    uint32_t savedCaps_ = 0;
};

TEST_F(ModelCacheTest, ARecordIsRebuiltOnlyWhenADrawNeedsArraysItLacks) {
    rdrFeaturesEnabled = kGfxFeatureBumpmaps;
    Model* m = load(modelkit::quad("Plate"));
    ASSERT_NE(m, nullptr);
    modelCacheSetupVbo(m, kVboAllowBuffers, 1);
    ASSERT_NE(m->vbo, nullptr);
    EXPECT_EQ(m->vbo->flags, kVboHasTexCoords1);
    EXPECT_EQ(m->vbo->tangents, nullptr);
    const uint64_t made = modelBuffersMade();
    EXPECT_EQ(made, 2u);  // index and vertex buffer

    modelCacheSetupVbo(m, kVboAllowBuffers, 1);  // nothing missing
    EXPECT_EQ(modelBuffersMade(), made);

    modelCacheSetupVbo(m, kVboAllowBuffers, 5);  // "BumpMultiply" needs tangents
    ASSERT_NE(m->vbo, nullptr);
    EXPECT_EQ(m->vbo->flags, kVboHasTangents | kVboHasTexCoords1);
    EXPECT_EQ(modelBuffersMade(), made + 2);
    // Buffer mode: offsets in the block, positions 12, normals 12, two coordinate sets 8 each.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m->vbo->positions), 0u);
    // The tangents are appended behind the other arrays: 4 vertices x 40 bytes puts them at 160,
    // and 16 bytes more per vertex make a block of 224.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m->vbo->tangents), 4u * (12 + 12 + 8 + 8));
    EXPECT_EQ(m->vbo->vertexBlockSize, 4 * (12 + 12 + 8 + 8 + 16));
    // The rebuild replaced the first record; a leaked one would make this 2.
    EXPECT_EQ(vboLiveCount(), 1);
}

TEST_F(ModelCacheTest, ASingleMultiTextureDrawHasNoSecondCopyUntilAnotherModeDraws) {
    Model* m = load(modelkit::quad("Slab"), 8, 8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(modelBlendWord(m) & 0xffff, 8u);
    // Model and draw both use mode 8, and for that pair the second coordinate set is left out.
    modelCacheSetupVbo(m, kVboNeedMemory, 8);
    ASSERT_NE(m->vbo, nullptr);
    EXPECT_EQ(m->vbo->texCoords1, nullptr);
    EXPECT_EQ(m->vbo->flags & kVboHasTexCoords1, 0u);
    // A mode 1 draw does need the second set, so the record is rebuilt. Read m->vbo again after
    // such a call, since the pointer may have changed.
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    ASSERT_NE(m->vbo->texCoords1, nullptr);
    EXPECT_EQ(m->vbo->flags & kVboHasTexCoords1, kVboHasTexCoords1);
}

TEST_F(ModelCacheTest, MemoryModeKeepsTheArraysOnTheHeapAndQueuesNothing) {
    Model* m = load(modelkit::quad("Tile"));
    ASSERT_NE(m, nullptr);
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    VBO* v = m->vbo;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(modelBuffersMade(), 0u);
    EXPECT_EQ(v->indexBuffer, 0u);
    EXPECT_EQ(v->vertexBuffer, 0u);
    ASSERT_NE(v->positions, nullptr);
    ASSERT_NE(v->triIndices, nullptr);
    // Positions are three floats a vertex, so index 3 is the x of vertex 1.
    EXPECT_FLOAT_EQ(v->positions[3], 1);  // vertex 1 x
    EXPECT_EQ(v->triIndices[4], 2u);
    // t flipped: vertex 3 had (0, 1).
    EXPECT_FLOAT_EQ(v->texCoords0[7], 0);
    EXPECT_FLOAT_EQ(v->texCoords1[7], 0);
    EXPECT_EQ(v->texGroupCount, 1);
    EXPECT_EQ(v->texGroups[0].triCount, 2);
}

TEST_F(ModelCacheTest, ARecordKeepsTheModeItWasBuiltIn) {
    Model* a = load(modelkit::quad("Panel"));
    ASSERT_NE(a, nullptr);
    modelCacheSetupVbo(a, kVboAllowBuffers, 1);
    // The buffer record already has the arrays this draw needs, so asking for memory does not
    // rebuild it. The null positions checked next are offset 0 in the vertex block, not a missing
    // array.
    modelCacheSetupVbo(a, kVboNeedMemory, 1);
    EXPECT_EQ(a->vbo->positions, nullptr);
    EXPECT_NE(a->vbo->vertexBuffer, 0u);
}

TEST_F(ModelCacheTest, BoneBytesBecomeIdsAndWeightsAndRigidModelsFollowOneBone) {
    struct Case {
        const char* what;
        vtrtest::GeoModelDesc desc;
        int16_t id1[4];
        float w0[4];
    };
    vtrtest::GeoModelDesc rigid = modelkit::quad("Rigid");
    // Bone information without packed ids or weights: the model still counts as boned, and each
    // vertex gets full weight on slot 0.
    rigid.boneInfo.assign(72, 0);
    const Case cases[] = {
        {"packed ids", modelkit::skinnedStrip("Strip"), {3, 3, 0, 0}, {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}},
        {"no packed ids", rigid, {0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model* m = load(c.desc);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->flags & kModelFlagBoned);
        modelCacheSetupVbo(m, kVboNeedMemory, 1);
        ASSERT_NE(m->vbo->boneWeights, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m->vbo->boneIds[2 * i + 1], c.id1[i]) << i;
            EXPECT_NEAR(m->vbo->boneWeights[2 * i], c.w0[i], 1e-6) << i;
            // The model stores just the first weight; the second is the rest up to 1. A byte of 64
            // gives 64 / 255 = 0.251 and 0.749.
            EXPECT_NEAR(m->vbo->boneWeights[2 * i] + m->vbo->boneWeights[2 * i + 1], 1.0f, 1e-6);
        }
    }
}

TEST_F(ModelCacheTest, ASharedVertexTakesTheScaleOfTheFirstGroupThatUsesIt) {
    Model* m = load(modelkit::twoGroups("Pair"));
    ASSERT_NE(m, nullptr);
    // Set after load, which resets the scales to 1, and before the build, which multiplies them
    // in. The first index is the texture unit, the second the axis.
    binds_[0]->scale[0][0] = 2;
    binds_[1]->scale[0][0] = 3;
    binds_[1]->scale[1][1] = 5;
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    const float* st = m->vbo->texCoords0;
    // Group 0 is triangle (0, 1, 2), group 1 triangle (0, 2, 3): vertex 3 alone is group 1's.
    EXPECT_FLOAT_EQ(st[0 * 2], 0 * 2);
    EXPECT_FLOAT_EQ(st[1 * 2], 1 * 2);
    // Vertex 2 is in both triangles. Its s of 1 becomes 2 from group 0; taking group 1's scale, or
    // both, would give 3 or 6.
    EXPECT_FLOAT_EQ(st[2 * 2], 1 * 2);
    EXPECT_FLOAT_EQ(st[3 * 2], 0 * 3);
    // The second copy takes the second unit's scale: t of vertex 3 (flipped to 0) stays 0,
    // vertex 2's t (flipped to 0) is group 0's and unscaled.
    EXPECT_FLOAT_EQ(m->vbo->texCoords1[2 * 2 + 1], 0);
}

TEST_F(ModelCacheTest, TangentsFollowTheTextureDirectionAndDegenerateModelsAreReported) {
    rdrFeaturesEnabled = kGfxFeatureBumpmaps;
    Model* m = load(modelkit::quad("Bumpy"));
    ASSERT_NE(m, nullptr);
    modelCacheSetupVbo(m, kVboNeedMemory, 5);
    ASSERT_NE(m->vbo->tangents, nullptr);
    for (int i = 0; i < 4; ++i) {
        const float* t = m->vbo->tangents + 4 * i;
        EXPECT_NEAR(t[0], 1, 1e-5);
        EXPECT_NEAR(t[1], 0, 1e-5);
        EXPECT_NEAR(t[2], 0, 1e-5);
        // t is flipped after the tangents: s along x, t along y gives N x T along +y = B.
        EXPECT_EQ(t[3], 1.0f);
    }

    // Zero normals and one texture coordinate for all corners leave no direction to derive a
    // tangent from, so each of the 4 vertices counts once in both totals.
    vtrtest::GeoModelDesc flat = modelkit::quad("Flat");
    flat.norms.assign(12, 0);
    flat.sts.assign(8, 0.5f);
    Model* d = load(flat);
    ASSERT_NE(d, nullptr);
    testing::internal::CaptureStdout();
    modelCacheSetupVbo(d, kVboNeedMemory, 5);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("4 zero tangents and 4 zero normals found in model \"Flat\""), std::string::npos) << out;
}

TEST_F(ModelCacheTest, NoLightAngleModelsGetConstantNormals) {
    vtrtest::GeoModelDesc desc = modelkit::quad("Sign");
    Model* m = load(desc);
    ASSERT_NE(m, nullptr);
    // The flag must be set before the build, which picks the normals. The quad's own would be (0,
    // 0, 1); the constant (1, -1, 1) is stored without being normalised.
    m->flags |= kModelNoLightAngleFlag;
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(m->vbo->normals[3 * i], 1);
        EXPECT_FLOAT_EQ(m->vbo->normals[3 * i + 1], -1);
        EXPECT_FLOAT_EQ(m->vbo->normals[3 * i + 2], 1);
    }
}

TEST_F(ModelCacheTest, ColourBuffersAreCopiedWhenBuffersAreOnAndPassedThroughWhenOff) {
    rec_.keepCalls = true;
    const uint8_t colors[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    const uintptr_t name = vboCreateColorBuffer(colors, 2);
    EXPECT_NE(name, reinterpret_cast<uintptr_t>(colors));
    ASSERT_NE(rec_.last(kPlatGl_BufferDataARB), nullptr);
    // Two colours of 4 bytes each: the size argument is 8.
    EXPECT_EQ(rec_.last(kPlatGl_BufferDataARB)->args[1], 8);
    vboFreeColorBuffer(name);
    EXPECT_EQ(rec_.count(kPlatGl_DeleteBuffersARB), 1u);

    rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
    // With buffers off the returned value is the caller's own pointer as a number, so the array
    // must outlive its use and there is no buffer to delete.
    EXPECT_EQ(vboCreateColorBuffer(colors, 2), reinterpret_cast<uintptr_t>(colors));
}

}  // namespace

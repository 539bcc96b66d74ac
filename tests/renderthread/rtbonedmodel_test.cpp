// Skinned model drawing (render command 43) on the recording GL table: the processor's blend of
// the bones, the choice between the vertex program and the processor, the bone uploads per
// group, the oblique projection of reflection views and the one-time debug report.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtbonedmodel.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Memory-mode strip of vertexCount vertices with bone weights and ids, three texture groups.
struct SkinStrip {
    // The record v keeps raw pointers into these vectors and into groups, so the vectors have to
    // keep their size after construction and the object has to stay in place while v is in use.
    std::vector<float> positions, normals, texCoords, tangents, weights;
    std::vector<int16_t> ids;
    std::vector<uint32_t> tris;
    // The second numbers add up to the 3 of triCount, one triangle for each group.
    VboTexGroup groups[3] = {{0, 1}, {1, 1}, {2, 1}};
    VBO v{};
    explicit SkinStrip(int vertexCount = 5) {
        positions.assign(3 * std::size_t(vertexCount), 0);
        normals.assign(3 * std::size_t(vertexCount), 0);
        texCoords.assign(2 * std::size_t(vertexCount), 0);
        tangents.assign(4 * std::size_t(vertexCount), 0);
        weights.assign(2 * std::size_t(vertexCount), 0);
        ids.assign(2 * std::size_t(vertexCount), 0);
        // Vertex i stands at (i, 0, 0) with its normal along z and its tangent along x. Its first
        // weight is 1 and its ids stay 0, so by default bone 0 alone moves it. The distinct x
        // values show which vertex an output came from.
        for (int i = 0; i < vertexCount; ++i) {
            positions[3 * std::size_t(i)] = float(i);
            normals[3 * std::size_t(i) + 2] = 1;
            tangents[4 * std::size_t(i)] = 1;
            weights[2 * std::size_t(i)] = 1;
        }
        // The indices reach vertex 4, so a strip whose triangles are drawn needs at least five
        // vertices. The shorter strips below are handed to skinVerticesCpu alone, which is given a
        // vertex count.
        tris = {0, 1, 2, 1, 2, 3, 2, 3, 4};
        v.positions = positions.data();
        v.normals = normals.data();
        v.texCoords0 = texCoords.data();
        v.tangents = tangents.data();
        v.boneWeights = weights.data();
        v.boneIds = ids.data();
        v.triIndices = tris.data();
        v.flags = kVboHasTangents;
        v.texGroups = groups;
        v.texGroupCount = 3;
        v.triCount = 3;
        v.vertexCount = vertexCount;
    }
};

// Bone transforms: 3x3 rows then translation.
void translation(float* bone, float x, float y, float z) {
    // The rows are the images of the axes: a point becomes x * row 0 + y * row 1 + z * row 2 +
    // translation.
    const float m[kRtBoneFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
    std::memcpy(bone, m, sizeof m);
}
void quarterTurnAboutY(float* bone) {
    // x axis -> -z, z axis -> x
    const float m[kRtBoneFloats] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    std::memcpy(bone, m, sizeof m);
}

TEST(SkinVerticesCpu, BlendsTwoBonesAVertex) {
    SkinStrip s(4);
    // The three bones lie one after another without gaps, kRtBoneFloats apart. Vertex ids count
    // matrix rows and not bones, three to a bone: id 3 is bone 1, and id 30 would be bone 10, past
    // the end.
    float bones[3 * kRtBoneFloats];
    translation(bones, 10, 0, 0);
    quarterTurnAboutY(bones + kRtBoneFloats);
    translation(bones + 2 * kRtBoneFloats, 0, 5, 0);
    // Vertex 0: bone 0 alone; 1: half bone 0, half bone 1 (row 3); 2: id past the three bones;
    // 3: a negative id. Positions are (i, 0, 0), normals (0, 0, 1).
    const int16_t ids[8] = {0, 0, 0, 3, 30, 0, -3, 0};
    // Two weights a vertex, in the same order as the ids. Vertex 1 splits evenly, the others put
    // everything on their first id, so their second id has no influence.
    const float weights[8] = {1, 0, 0.5f, 0.5f, 1, 0, 1, 0};
    std::memcpy(s.ids.data(), ids, sizeof ids);
    std::memcpy(s.weights.data(), weights, sizeof weights);
    float pos[12], nrm[12], tan[12];
    // The return value is the number of vertices blended. The outputs hold three floats a vertex,
    // for tangents too, although the record stores four a tangent; tan[3] is therefore the x of
    // vertex 1.
    ASSERT_EQ(skinVerticesCpu(bones, 3, &s.v, 4, pos, nrm, tan), 4);
    const struct {
        const char* what;
        int vertex;
        float pos[3], normal[3];
    } cases[] = {
        {"bone 0 alone lands exactly on its transform", 0, {10, 0, 0}, {0, 0, 1}},
        // (1,0,0) -> 0.5 (11,0,0) + 0.5 (0,0,-1); normal 0.5 (0,0,1) + 0.5 (1,0,0): not renormalised
        {"two bones by weight", 1, {5.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"an id past the bone count uses bone 0", 2, {12, 0, 0}, {0, 0, 1}},
        {"a negative id uses bone 0", 3, {13, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 3; ++k) {
            // Vertex 2 expects (12, 0, 0): its own x of 2 plus the 10 of bone 0, the fallback for
            // an id that can't be used. Vertex 3 reaches 13 in the same way.
            EXPECT_FLOAT_EQ(pos[3 * c.vertex + k], c.pos[k]);
            EXPECT_FLOAT_EQ(nrm[3 * c.vertex + k], c.normal[k]);
        }
    }
    // The tangent (1, 0, 0) of vertex 1 follows both bones' rotations.
    EXPECT_FLOAT_EQ(tan[3], 0.5f);
    // Half of (1, 0, 0) from bone 0 plus half of (0, 0, -1) from the quarter turn gives (0.5, 0,
    // -0.5).
    EXPECT_FLOAT_EQ(tan[5], -0.5f);
}

TEST(SkinVerticesCpu, WithoutBonesOrTangentsTheVerticesStay) {
    SkinStrip s(2);
    // The sevens are a marker: a tangent output that is still 7 afterwards was not written.
    float pos[6], nrm[6], tan[6] = {7, 7, 7, 7, 7, 7};
    s.v.flags = 0;  // tangents not in the record: the output is left alone
    // With a null bone array and a count of 0 the vertices are copied as they are: vertex 1 keeps
    // x = 1 and its normal keeps z = 1.
    ASSERT_EQ(skinVerticesCpu(nullptr, 0, &s.v, 2, pos, nrm, tan), 2);
    EXPECT_FLOAT_EQ(pos[3], 1);
    EXPECT_FLOAT_EQ(nrm[5], 1);
    EXPECT_FLOAT_EQ(tan[0], 7);
    s.v.positions = nullptr;
    // A record without positions yields 0 vertices.
    EXPECT_EQ(skinVerticesCpu(nullptr, 0, &s.v, 2, pos, nrm, tan), 0);
}

class RtBonedTest : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
        // The assignment replaces all the flags, which leaves kRdrCapsVbo clear: the tests start
        // in memory mode, where the record's pointers address the strip's own arrays.
        rdr_caps.rdrCapsFlags = kRdrCapsVertexPrograms;
        rtModelSettings() = RtModelSettings{};
        rtBonedResetForTests();
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
    }

    // A payload of boneCount translations, the entries of the drawn groups, no trick.
    RtBonedDrawRecord* payload(int boneCount, int group, uint32_t blend = blendModeMake(kBlendModeColorBlendDual, 0)) {
        // Group -1 stands for the whole model and needs one entry for each texture group; a single
        // group needs just one. The record size depends on this count, so it has to be known
        // before the buffer is sized.
        const int entries = group == -1 ? strip_.v.texGroupCount : 1;
        // The returned record lives in buffer_, so the next call of payload overwrites or moves
        // it. Filling with 0 also gives every field not set below a defined value.
        buffer_.assign(rtBonedRecordSize(boneCount, entries, false), 0);
        auto* d = reinterpret_cast<RtBonedDrawRecord*>(buffer_.data());
        d->vbo = &strip_.v;
        d->boneCount = uint8_t(boneCount);
        d->group = int16_t(group);
        d->alpha = 255;
        d->lightDir[1] = 1;
        // Bone b moves by b along x, which leaves bone 0 as the identity. The strip's vertices all
        // hang on bone 0 and so keep their places.
        for (int b = 0; b < boneCount; ++b) translation(rtBonedBones(d) + kRtBoneFloats * b, float(b), 0, 0);
        for (int e = 0; e < entries; ++e) {
            rtBonedEntries(d)[e].blend = blend;
            rtBonedEntries(d)[e].layers[0] = GLuint(50 + e);
        }
        return d;
    }

    SkinStrip strip_{};
    std::vector<uint8_t> buffer_;
};

TEST_F(RtBonedTest, TheVertexProgramOrTheProcessorBlends) {
    const struct {
        const char* what;
        uint32_t capsFlags;
        int bones, group;
        int draws, uploads, gpu, cpu;
    } cases[] = {
        {"every group with its bones uploaded before each", kRdrCapsVertexPrograms, 4, -1, 3, 3, 1, 0},
        {"one group", kRdrCapsVertexPrograms, 4, 2, 1, 1, 1, 0},
        {"16 bones still fit the program's array", kRdrCapsVertexPrograms, 16, -1, 3, 3, 1, 0},
        {"17 bones blend on the processor", kRdrCapsVertexPrograms, 17, -1, 3, 0, 0, 1},
        {"no vertex programs", 0, 4, -1, 3, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rdr_caps.rdrCapsFlags = c.capsFlags;
        // The counters start again for each row, so the expected numbers belong to one draw. The
        // recorded GL calls go on counting, hence the difference from before.
        rtBonedResetForTests();
        const uint64_t before = calls(kPlatGl_DrawElements);
        rtDrawBonedModel(payload(c.bones, c.group));
        EXPECT_EQ(int(calls(kPlatGl_DrawElements) - before), c.draws);
        // Bones are uploaded once for each drawn group, so three groups make three uploads, while
        // gpuDraws and cpuDraws count the model once however many groups it has.
        EXPECT_EQ(rtBonedStats().boneUploads, c.uploads);
        EXPECT_EQ(rtBonedStats().gpuDraws, c.gpu);
        EXPECT_EQ(rtBonedStats().cpuDraws, c.cpu);
    }
    EXPECT_GE(rtBonedScratchVertices(), 384u) << "small models never grow the scratch arrays";
}

TEST_F(RtBonedTest, RenderCommand43DrawsThroughTheTable) {
    EXPECT_TRUE(rtCommandHasCase(RDRCMD_DRAW_BONED_MODEL));
    const uint64_t before = calls(kPlatGl_DrawElements);
    rtDispatchCommand(RDRCMD_DRAW_BONED_MODEL, payload(2, -1));
    EXPECT_EQ(int(calls(kPlatGl_DrawElements) - before), 3);
    // A model without texture coordinates draws nothing.
    strip_.v.texCoords0 = nullptr;
    // The total is still 3 because the second command adds no draw to the three of the first.
    rtDispatchCommand(RDRCMD_DRAW_BONED_MODEL, payload(2, -1));
    EXPECT_EQ(int(calls(kPlatGl_DrawElements) - before), 3);
}

TEST_F(RtBonedTest, ReflectionViewsClipSkinnedModelsObliquely) {
    const float n = 1.0f, f = 100.0f;
    // Column-major perspective matrix with near 1 and far 100: element 10 is -101/99 and element
    // 14 is -200/99. The same matrix is both the saved and the loaded projection, so the
    // comparison after the draw can be exact.
    const float frustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    std::memcpy(rtState().savedProjection, frustum, sizeof frustum);
    WCW_LoadProjection(frustum);
    WCW_LoadModelViewIdentity();
    // The oblique projection needs all of this together: the reflection pass type 7, clip mode 1
    // and a clip plane. The cases further down take away one condition at a time.
    rtState().passType = 7;
    rtState().projectionClipMode = 1;
    const float planes[1][4] = {{0, 1, 0, 2}};
    WCW_SetClipPlanes(1, planes);
    const uint64_t loads = calls(kPlatGl_LoadMatrixf);
    rtDrawBonedModel(payload(2, -1));
    EXPECT_TRUE(rtBonedStats().obliqueProjection);
    EXPECT_GE(calls(kPlatGl_LoadMatrixf) - loads, 2u) << "the oblique projection and the plain one back";
    // The plain projection has to be back bit for bit, or whatever is drawn after the model would
    // inherit the oblique one.
    EXPECT_EQ(std::memcmp(wcwProjection(), frustum, sizeof frustum), 0);
    // Outside a reflection view, or with the setting off, the projection stays.
    for (int mode : {0, 2}) {
        rtState().projectionClipMode = mode;
        rtDrawBonedModel(payload(2, -1));
        EXPECT_FALSE(rtBonedStats().obliqueProjection) << mode;
    }
    // The mode goes back to 1 so that the pass type alone decides this last case.
    rtState().projectionClipMode = 1;
    rtState().passType = 0;
    rtDrawBonedModel(payload(2, -1));
    EXPECT_FALSE(rtBonedStats().obliqueProjection);
    // A count of 0 takes the clip plane away again, whatever the array holds.
    WCW_SetClipPlanes(0, planes);
}

TEST_F(RtBonedTest, TheDebugViewsNeedMemoryRecordsAndSayItOnce) {
    rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    RtLightingBlock block{};
    block.debugDisplay = 0x100;
    rtSetLightingCmd(&block);
    rtDrawBonedModel(payload(2, -1));
    rtDrawBonedModel(payload(2, -1));
    // Two draws with the debug view on and buffer objects enabled give one report, so the report
    // is made once and not for each model.
    EXPECT_EQ(rtBonedStats().debugReports, 1);
    // In memory mode the edges are drawn from the blended vertices.
    rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
    const uint64_t lines = calls(kPlatGl_Begin);
    rtDrawBonedModel(payload(2, -1));
    EXPECT_EQ(calls(kPlatGl_Begin) - lines, 1u);
    EXPECT_EQ(rtBonedStats().debugReports, 1);
    // The debug display goes back to 0 so that the lighting state does not keep the debug view on
    // after this test.
    block.debugDisplay = 0;
    rtSetLightingCmd(&block);
}

}  // namespace

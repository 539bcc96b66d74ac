// The render thread's model cache (44-47) and static model draws (41, 42) on the recording GL
// table: records in client memory, counted draw calls and texture binds.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Filled by the fake Lightfv. Any parameter other than GL_AMBIENT lands in the diffuse array, and
// the last call wins.
float g_ambient[4], g_diffuse[4];

// A quad of two texture groups (one triangle each) in memory mode.
VBO* memoryQuad(bool normals = true) {
    VBO* v = vboAlloc();
    const int verts = 4;
    // Positions, normals and texture coordinates share one block in that order: 48 + 48 + 32 = 128
    // bytes for four vertices, or 80 without normals. Only the start of the block is an allocation
    // of its own; the other two pointers lead into it.
    const int block = 12 * verts + (normals ? 12 * verts : 0) + 8 * verts;
    auto* bytes = static_cast<uint8_t*>(calloc(1, std::size_t(block)));
    v->positions = reinterpret_cast<float*>(bytes);
    const float pos[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    std::memcpy(v->positions, pos, sizeof pos);
    int at = 12 * verts;
    if (normals) {
        v->normals = reinterpret_cast<float*>(bytes + at);
        at += 12 * verts;
    }
    v->texCoords0 = reinterpret_cast<float*>(bytes + at);
    v->triIndices = static_cast<uint32_t*>(calloc(6, 4));
    const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(v->triIndices, tris, sizeof tris);
    v->texGroups = static_cast<VboTexGroup*>(calloc(2, sizeof(VboTexGroup)));
    v->texGroups[0] = {0, 1};
    v->texGroups[1] = {1, 1};
    v->texGroupCount = 2;
    v->triCount = 2;
    v->vertexCount = verts;
    v->vertexBlockSize = block;
    return v;
}

// Each test draws the quad through a record built by record(). Set-up gives default settings and
// zeroed statistics, so a test that changes other shared state, such as the path table or the
// shadow tweaks, puts it back itself.
class RtModelTest : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rec_.backing.Lightfv = [](GLenum, GLenum p, const GLfloat* v) {
            std::memcpy(p == GL_AMBIENT ? g_ambient : g_diffuse, v, sizeof g_ambient);
        };
        platGlRecordStart(&rec_);
        rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
        rtModelSettings() = RtModelSettings{};
        rtModelStats() = RtModelStats{};
        // Threading is turned off before the queue is made, so that a queued command has taken
        // effect when the queue call returns and the checks can follow directly.
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        vbo_ = memoryQuad();
    }
    void TearDown() override {
        // The free command needs the queue, which the base tear-down destroys, so it has to come
        // first. The payload is the pointer itself, hence the address of vbo_ and the size of a
        // pointer.
        rdrQueue(RDRCMD_FREE_MODEL_VBO, &vbo_, sizeof vbo_);
        RecordingGl::TearDown();
    }

    // A record with its entries after it.
    RtDrawRecord* record(int entries, int group, uint32_t blend = 1) {
        // The buffer is zeroed and may move, so a new record invalidates the pointer from the call
        // before. Fields not set below are 0.
        buffer_.assign(rtDrawRecordSize(entries), 0);
        auto* d = reinterpret_cast<RtDrawRecord*>(buffer_.data());
        d->vbo = vbo_;
        d->texEntryCount = entries;
        d->group = int16_t(group);
        d->blend = blend;
        d->brightness = 1;
        // The low byte of the flags is the alpha, so 255 is opaque; the other draw flags are or-ed
        // in above it.
        d->flags = 255;
        for (int i = 0; i < 3; ++i) d->matrix[i * 4] = 1;
        // Each entry gets a texture name of its own, 100, 101 and so on, so two entries are two
        // different textures to bind.
        for (int e = 0; e < entries; ++e) rtDrawEntries(d)[e].layers[0] = GLuint(100 + e);
        return d;
    }

    VBO* vbo_ = nullptr;
    std::vector<uint8_t> buffer_;
};

TEST_F(RtModelTest, GroupsDrawnAndTexturesBound) {
    struct Case {
        const char* what;
        int entries, group;
        int draws, binds;
    };
    // The quad has groups 0 and 1, and -1 asks for all of them. Group 3 is out of range: it draws
    // and binds nothing, yet the lit path is still the one noted.
    const Case cases[] = {
        {"no entries: nothing bound, every group drawn", 0, -1, 2, 0},
        {"one entry a group", 2, -1, 2, 2},
        {"one named group with its entry", 1, 1, 1, 1},
        {"a group the model does not have", 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtModelStats() = RtModelStats{};
        const uint64_t before = rec_.count(kPlatGl_DrawElements);
        rtDrawModel(record(c.entries, c.group));
        EXPECT_EQ(int(rec_.count(kPlatGl_DrawElements) - before), c.draws);
        EXPECT_EQ(rtModelStats().textureBinds, c.binds);
        EXPECT_EQ(rtModelStats().lastPath, kRtPathLit);
    }
}

// A model with constant normals is lit by ambient alone, so its shadow term takes the ambient-only
// clamp for its draw; the next model finds the view's own clamp again.
TEST_F(RtModelTest, AmbientOnlyModelsDrawWithTheAmbientOnlyShadowClamp) {
    wcwInitParamStores();
    const ShaderParam* shadow = wcwFindParam("g_ShadowParamsFP");
    ASSERT_NE(shadow, nullptr);
    // The fake draw below has no captures, so what it reads and writes must be static. Both are
    // set again here because statics outlive the test.
    static const float* s_row;
    static std::vector<float> s_atDraw;
    s_row = wcwParamStorage(shadow);
    s_atDraw.clear();
    // The clamp is sampled inside the draw call, since by the time rtDrawModel returns the row
    // already holds the view's value again.
    rec_.backing.DrawElements = [](GLenum, GLsizei, GLenum, const void*) { s_atDraw.push_back(s_row[0]); };
    // The tweaks are shared by the whole process, so they are saved here and put back at the end.
    const ShadowMapTweaks savedTweaks = shadowMapTweaks();
    shadowMapTweaks().ambientClamp = 0.85f;
    shadowMapTweaks().ambientOnlyClamp = 0.35f;
    rtSetShaderModeValue(1);
    RtLightingBlock block{};
    block.shadowMode = 2;
    rtSetLightingCmd(&block);
    // Binding for the view comes after the tweaks and the lighting block, as it depends on both;
    // the row is then expected to hold 0.85 outside an ambient-only draw.
    rtShadowMapBindForViewCmd(nullptr);

    // The ambient-only model goes first, so the second pass also shows that its 0.35 does not leak
    // into the next model. Drawing group 0 alone gives exactly one sample.
    for (uint32_t flags : {uint32_t(kModelNoLightAngle), 0u}) {
        SCOPED_TRACE(flags ? "constant normals" : "lit normals");
        s_atDraw.clear();
        vbo_->modelFlags = flags;
        rtDrawModel(record(0, 0));
        ASSERT_EQ(s_atDraw.size(), 1u);
        EXPECT_FLOAT_EQ(s_atDraw[0], flags ? 0.35f : 0.85f);
        EXPECT_FLOAT_EQ(s_row[0], 0.85f) << "the view's clamp is back after the draw";
    }

    rtSetShaderModeValue(0);
    const RtLightingBlock none{};
    rtSetLightingCmd(const_cast<RtLightingBlock*>(&none));
    shadowMapTweaks() = savedTweaks;
    rtShadowReset();
}

TEST_F(RtModelTest, FullBrightModelsTakeTheAmbientOfTheirMode) {
    vbo_->modelFlags = kModelFullBright;
    const struct {
        uint32_t mode;
        float ambient;
    } cases[] = {{kBlendModeMultiTexture, 0.5f}, {kBlendModeBumpColorBlend, 0.5f}, {kBlendModeModulate, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RtDrawRecord* d = record(0, -1, c.mode);
        // These colours are there to be ignored: a full-bright model that still used its record
        // would show 0.9 and 0.7 instead of the mode's ambient and a black diffuse.
        d->ambient[0] = d->ambient[1] = d->ambient[2] = 0.9f;
        d->diffuse[0] = 0.7f;
        rtDrawModel(d);
        EXPECT_FLOAT_EQ(g_ambient[0], c.ambient);
        EXPECT_FLOAT_EQ(g_diffuse[0], 0.0f);
    }
}

// The reference is alpha / 255 - 0.4, not below 0: alpha 255 gives 0.6, 200 gives 0.384, and 100
// would give -0.008 and is held at 0.
TEST_F(RtModelTest, TheAlphaDrawsReferenceIsClampedAtZero) {
    const struct {
        int alpha;
        double reference;
    } cases[] = {{100, 0.0}, {255, 0.6}, {200, 200 / 255.0 - 0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        RtDrawRecord* d = record(0, -1);
        d->flags = uint32_t(c.alpha);
        // The log is cleared so that the first alpha function found belongs to this draw and not
        // to the previous case.
        rec_.clear();
        rtDrawModelAlpha(d);
        // The first alpha function of the draw, then back to 0.
        const PlatGlCall* first = nullptr;
        for (const PlatGlCall& call : rec_.calls)
            if (call.entry == kPlatGl_AlphaFunc) {
                first = &call;
                break;
            }
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->args[1], c.reference, 1e-6);
        // The reference must return to 0, or later draws would go on discarding pixels by this
        // model's alpha.
        EXPECT_EQ(rec_.last(kPlatGl_AlphaFunc)->args[1], 0);
        // Stencil tagging 64 for the draw, 128 after it.
        EXPECT_EQ(rec_.last(kPlatGl_StencilFunc)->args[1], 128);
    }
}

TEST_F(RtModelTest, PathsChosenByColourWritesWireframeAndInvisibility) {
    struct Case {
        const char* what;
        uint32_t lightBits;
        uint32_t recordFlags;
        uint32_t modelFlags;
        int path;
        int draws;
    };
    // The shadow-map view bit forces depth only, except for a tree model whose alpha byte is not
    // 0. Depth-only and colour-only draws still issue both groups; only the last two cases skip
    // the draw calls altogether.
    const Case cases[] = {
        {"colour writes off: depth only", kRtLightShadowMapView, 255, 0, kRtPathDepthOnly, 2},
        {"a tree model with alpha keeps its path", kRtLightShadowMapView, 255 | kRtDrawTreeModel, 0, kRtPathLit, 2},
        {"a tree model without alpha is depth only", kRtLightShadowMapView, kRtDrawTreeModel, 0, kRtPathDepthOnly, 2},
        {"colour only", 0, 255 | kRtDrawColorOnly, 0, kRtPathColorOnly, 2},
        {"wireframe lines only draw nothing", 2, 255, 0, kRtPathNone, 0},
        {"every texture invisible", 0, 255, kModelAllInvisible, kRtPathNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Light bits and model flags are written afresh for each case, so nothing carries over
        // from the one before.
        RtLightingBlock block{};
        block.bits = c.lightBits;
        rtSetLightingCmd(&block);
        vbo_->modelFlags = c.modelFlags;
        rtModelStats() = RtModelStats{};
        const uint64_t before = rec_.count(kPlatGl_DrawElements);
        RtDrawRecord* d = record(0, -1);
        d->flags = c.recordFlags;
        rtDrawModel(d);
        EXPECT_EQ(rtModelStats().lastPath, c.path);
        EXPECT_EQ(int(rec_.count(kPlatGl_DrawElements) - before), c.draws);
    }
}

TEST_F(RtModelTest, BumpModesWithoutBumpMappingDrawLit) {
    rtModelPaths().bump = [](RtDrawRecord*, const RtTrick*) { rtModelStats().lastPath = kRtPathBump; };
    rtDrawModel(record(0, -1, kBlendModeBumpColorBlend));
    EXPECT_EQ(rtModelStats().lastPath, kRtPathLit);
    rtModelSettings().bumpmaps = true;
    rtDrawModel(record(0, -1, kBlendModeBumpColorBlend));
    EXPECT_EQ(rtModelStats().lastPath, kRtPathBump);
    rtModelPaths() = RtModelPaths{};
}

class RtModelCacheTest : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdrSetThreaded(false);
        rdrCreateQueue(1 << 16);
    }
};

TEST_F(RtModelCacheTest, AMemoryRecordIsFreedWithoutDeletingBuffers) {
    VBO* v = memoryQuad();
    // The shadow data owns a second block, the edge flags, so freeing the model has to follow the
    // pointer before it drops the structure.
    v->stencilShadowData = static_cast<StencilShadowData*>(calloc(1, sizeof(StencilShadowData)));
    v->stencilShadowData->edgeFlags = static_cast<uint8_t*>(malloc(8));
    const int live = vboLiveCount();
    rdrQueue(RDRCMD_FREE_MODEL_VBO, &v, sizeof v);
    EXPECT_EQ(vboLiveCount(), live - 1);
    EXPECT_EQ(rec_.count(kPlatGl_DeleteBuffersARB), 0u);  // ASan checks the three blocks went
}

// The create payload starts with the VBO pointer, followed by the texture groups at their own
// offset. Sizes are for one group, one triangle and 36 bytes of vertices, which is 3 x 12 for
// positions alone.
TEST_F(RtModelCacheTest, BufferRecordsAreMadeAndDeletedAndUnbindingKeepsThem) {
    rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
    VBO* v = vboAlloc();
    v->texGroupCount = 1;
    v->triCount = 1;
    v->vertexCount = 3;
    v->vertexBlockSize = 36;
    auto* p = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_CREATE_MODEL_VBO, vboPayloadSize(1, 1, 36)));
    std::memcpy(p, &v, sizeof v);
    const VboTexGroup group{0, 1};
    std::memcpy(p + vboPayloadGroupsOffset(), &group, sizeof group);
    // The allocation only reserves room for the payload; the command goes off with this call, so
    // the pointer and the groups must be written by then.
    rdrQueueSend();
    EXPECT_NE(v->indexBuffer, 0u);
    EXPECT_NE(v->vertexBuffer, 0u);
    ASSERT_NE(v->texGroups, nullptr);
    EXPECT_EQ(v->texGroups[0].triCount, 1);
    EXPECT_EQ(rec_.count(kPlatGl_BufferDataARB), 2u);
    // Creation ends with buffer 0 bound. With a buffer left bound, GL would read the client-memory
    // pointers of a memory-mode model as offsets into it.
    EXPECT_EQ(rec_.last(kPlatGl_BindBufferARB)->args[1], 0);

    rdrQueueCmd(RDRCMD_UNBIND_MODEL_BUFFERS);
    EXPECT_NE(v->vertexBuffer, 0u);
    EXPECT_EQ(rec_.count(kPlatGl_DeleteBuffersARB), 0u);

    rdrQueue(RDRCMD_FREE_MODEL_VBO, &v, sizeof v);
    // One delete for the index buffer and one for the vertex buffer, whereas unbinding above
    // deleted nothing.
    EXPECT_EQ(rec_.count(kPlatGl_DeleteBuffersARB), 2u);
    // The cache forgot its bindings: binding the index buffer again reaches GL.
    const uint64_t binds = rec_.count(kPlatGl_BindBufferARB);
    WCW_BindBuffer(7, GL_ELEMENT_ARRAY_BUFFER_ARB);
    EXPECT_EQ(rec_.count(kPlatGl_BindBufferARB), binds + 1);
}

TEST_F(RtModelCacheTest, ColourBuffersUploadBytesOrFloatsFromTheHeap) {
    struct Case {
        bool floats;
        int count;
        double bytes;
    };
    // A million colours as floats is 12 MB: far beyond any thread's stack.
    const Case cases[] = {{false, 0, 0}, {false, 3, 12}, {true, 3, 36}, {true, 1 << 20, 12.0 * (1 << 20)}};
    // The payload carries 4 bytes a colour in both modes. Byte mode uploads them at that size, 3 x
    // 4 = 12; float mode expands each colour to three floats, 3 x 12 = 36. A count of 0 still
    // makes an upload, of size 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The flag is read when the command runs, so it is set before the send.
        rtState().floatVertexColors = c.floats;
        const std::size_t size = sizeof(VboColorPayload) + 4u * std::size_t(c.count);
        auto* p = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_CREATE_VERTEX_COLOR_VBO, size));
        const VboColorPayload head{5, c.count};
        std::memcpy(p, &head, sizeof head);
        std::memset(p + sizeof head, 255, size - sizeof head);
        rdrQueueSend();
        ASSERT_NE(rec_.last(kPlatGl_BufferDataARB), nullptr);
        EXPECT_EQ(rec_.last(kPlatGl_BufferDataARB)->args[1], c.bytes);
    }
}

}  // namespace

namespace {

// The reflection and Fresnel parameters are one register (four floats) each: the upload names
// one register, never more than the values hold.
class ProgramParamTest : public rttest::RecordingGl {};

TEST_F(ProgramParamTest, TheReflectionAndFresnelParametersUploadOneRegister) {
    static int registers = 0;
    static float last[4] = {};
    // The extension is announced through the fixture's set, which its set-up clears, so it has to
    // be added inside the test. The fake entry then adds up the register counts passed to it.
    rttest::extensions().insert("GL_EXT_gpu_program_parameters");
    rec_.backing.ProgramLocalParameters4fvEXT = [](GLenum, GLuint, GLsizei count, const GLfloat* values) {
        registers += count;
        // The copy takes four floats, exactly one register, so it stays within the values even for
        // the smallest upload.
        std::memcpy(last, values, sizeof last);
    };
    rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
    RtTrick trick{};
    trick.objectFlags = kRtTrickReflectTex0;
    rtSetReflectionParam(&trick);
    EXPECT_EQ(registers, 1);
    EXPECT_FLOAT_EQ(last[0], 1);
    EXPECT_FLOAT_EQ(last[2], 0);
    rtSetFresnelParams(nullptr, false, 1);
    // The total grows from 1 to 2, so the Fresnel upload names one register as well; a null first
    // argument is accepted.
    EXPECT_EQ(registers, 2);
    rdr_caps.rdrCapsFlags &= ~kRdrCapsVertexPrograms;
}

}  // namespace

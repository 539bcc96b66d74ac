// Render command 57 on the recording GL table: the caster batch of one cascade draws every record
// with its own triangles and matrix, skips alpha-tested records without a texture, tests the
// alpha-tested ones at 0.6 and uploads each skinned record's bones from local vector 8 on.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtcasters.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Three rows of a 3x3 matrix, then the translation, which puts the x offset at index 9.
const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The arrays stay 0 because the tests compare their addresses and not their contents. The record
// points into the object itself, so a model must outlive the batch and stay where it is.
struct CasterModel {
    float positions[12] = {};
    float uv0[8] = {}, uv1[8] = {};
    float weights[8] = {};
    int16_t ids[8] = {};
    uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    VBO v{};
    CasterModel() {
        v.positions = positions;
        v.texCoords0 = uv0;
        v.texCoords1 = uv1;
        v.boneWeights = weights;
        v.boneIds = ids;
        v.triIndices = tris;
        v.triCount = 2;
        v.vertexCount = 4;
    }
};

class CasterBatch : public rttest::RecordingGl {
protected:
    std::vector<unsigned char> payload;

    void begin(uint32_t opaque, uint32_t alpha, uint32_t skinned) {
        payload.clear();
        // The payload carries no total size: the counts here tell the command how many records to
        // read, so they have to match what is appended afterwards, in the order opaque, alpha,
        // skinned.
        const RtCasterHeader h{opaque, alpha, skinned, 0};
        append(&h, sizeof h);
    }
    void append(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Records are packed byte after byte with no padding added between them.
        payload.insert(payload.end(), p, p + size);
    }
    void opaque(const VBO& v, int tris, float x) {
        RtCasterOpaque r{&v, tris, 255, {}};
        std::memcpy(r.matrix, kIdentity, sizeof kIdentity);
        r.matrix[9] = x;
        append(&r, sizeof r);
    }
    void alpha(const VBO& v, int texture, uint8_t set, uint16_t first, int tris) {
        RtCasterAlpha r{&v, texture, set, 255, first, tris, {}};
        std::memcpy(r.matrix, kIdentity, sizeof kIdentity);
        append(&r, sizeof r);
    }
    void skinned(const VBO& v, const std::vector<float>& bones) {
        // Twelve floats make a bone, so 24 floats give a count of 2. The bones follow straight
        // after the record.
        const RtCasterSkinned r{&v, int32_t(bones.size() / 12), 0};
        append(&r, sizeof r);
        append(bones.data(), bones.size() * sizeof(float));
    }
    void run() {
        // Clearing first leaves just the calls of this batch in the recording.
        rec_.clear();
        rtShadowMapDrawCastersCmd(payload.data());
    }
    std::vector<PlatGlCall> callsOf(int entry) const {
        std::vector<PlatGlCall> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == entry) out.push_back(c);
        return out;
    }
    // The recorder stores arguments as doubles, so a pointer is converted the same way before it
    // is compared.
    static double address(const void* p) { return double(reinterpret_cast<uintptr_t>(p)); }
};

TEST_F(CasterBatch, AnEmptyBatchTouchesNothing) {
    begin(0, 0, 0);
    run();
    // Not even a state change is allowed when all three counts are 0.
    EXPECT_EQ(rec_.total, 0u);
}

TEST_F(CasterBatch, EachRecordDrawsItsOwnTrianglesAndTheUntexturedAreSkipped) {
    CasterModel a, b;
    begin(2, 2, 0);
    opaque(a.v, 2, 1);
    opaque(b.v, 1, 2);
    alpha(a.v, 0, 0, 0, 2);  // no texture: skipped
    alpha(b.v, 42, 1, 1, 1);
    run();

    // Argument 1 of glDrawElements is the index count and argument 3 the index pointer. Two
    // triangles make 6 indices and one makes 3, even though both models hold two. The fourth
    // record was skipped, hence three draws from four records.
    const std::vector<PlatGlCall> draws = callsOf(kPlatGl_DrawElements);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[1], 6);
    EXPECT_EQ(draws[0].args[3], address(a.tris));
    EXPECT_EQ(draws[1].args[1], 3);
    EXPECT_EQ(draws[1].args[3], address(b.tris));
    // The alpha-tested record starts at its first triangle.
    EXPECT_EQ(draws[2].args[1], 3);
    // A first triangle of 1 moves the pointer on by 3 indices.
    EXPECT_EQ(draws[2].args[3], address(b.tris + 3));

    // A vertex pointer for every change of model; the second set of coordinates when asked for.
    const std::vector<PlatGlCall> vertices = callsOf(kPlatGl_VertexPointer);
    ASSERT_GE(vertices.size(), 2u);
    EXPECT_EQ(vertices[0].args[3], address(a.positions));
    EXPECT_EQ(vertices[1].args[3], address(b.positions));
    const PlatGlCall* coords = rec_.last(kPlatGl_TexCoordPointer);
    ASSERT_NE(coords, nullptr);
    // The last alpha record asks for set 1, so its coordinates come from uv1 and not uv0.
    EXPECT_EQ(coords->args[3], address(b.uv1));

    // Alpha-tested casters at 0.6, then back to 0.
    const std::vector<PlatGlCall> tests = callsOf(kPlatGl_AlphaFunc);
    // One switch to 0.6 and one back to 0 serve the whole group. Without the second, later draws
    // would inherit the test value.
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_FLOAT_EQ(float(tests[0].args[1]), 0.6f);
    EXPECT_FLOAT_EQ(float(tests[1].args[1]), 0.0f);
}

TEST_F(CasterBatch, ASkinnedRecordUploadsItsBonesFromVectorEight) {
    CasterModel a;
    std::vector<float> bones(24);
    for (std::size_t i = 0; i < bones.size(); ++i) bones[i] = float(i);
    begin(0, 0, 1);
    skinned(a.v, bones);
    run();

    const std::vector<PlatGlCall> uploads = callsOf(kPlatGl_ProgramLocalParameter4fvARB);
    // Two bones of three vectors give 6 uploads, to the local vectors 8 to 13 in ascending order.
    ASSERT_EQ(uploads.size(), 6u);  // three vectors a bone
    for (std::size_t i = 0; i < uploads.size(); ++i) EXPECT_EQ(uploads[i].args[1], 8 + double(i));
    const std::vector<PlatGlCall> draws = callsOf(kPlatGl_DrawElements);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 6);  // the whole model
    const std::vector<PlatGlCall> attribs = callsOf(kPlatGl_VertexAttribPointerARB);
    // The weights go to attribute 1 and the bone ids to attribute 5; argument 5 is the array's
    // address.
    ASSERT_EQ(attribs.size(), 2u);
    EXPECT_EQ(attribs[0].args[0], 1);
    EXPECT_EQ(attribs[0].args[5], address(a.weights));
    EXPECT_EQ(attribs[1].args[0], 5);
    EXPECT_EQ(attribs[1].args[5], address(a.ids));
}

// A batch following a skinned record reads the next record past its bones.
TEST_F(CasterBatch, RecordsFollowEachOtherPastTheBones) {
    CasterModel a, b;
    begin(0, 0, 2);
    // Three bones here and one in the next record: 4 * 3 = 12 vectors. The second record starts 36
    // floats after the first one's end, so a reader that did not step over the bones would take
    // bone values for a record.
    skinned(a.v, std::vector<float>(36, 1.0f));
    skinned(b.v, std::vector<float>(12, 2.0f));
    run();
    EXPECT_EQ(callsOf(kPlatGl_ProgramLocalParameter4fvARB).size(), 12u);
    EXPECT_EQ(callsOf(kPlatGl_DrawElements).size(), 2u);
}

}  // namespace

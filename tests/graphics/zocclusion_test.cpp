// The software occlusion buffer: the rasteriser against its one-cell-at-a-time twin, the
// three-frame filter, near-plane boxes, the candidate list and its budgets, and the debug picture
// of the buffer against its approved PNG.
#include "anim/geoloader.h"
#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "graphics/gfxview.h"
#include "graphics/zocclusion.h"
#include "renderer/rdrframe.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A model of hand-made triangles in one texture group, its arrays already decoded.
struct Mesh {
    Model model{};
    std::vector<std::array<float, 3>> verts;
    std::vector<int32_t> tris;
    TexId run{};

    void finish() {
        model.loadState = kGeoStateLoaded;
        model.vertexCount = int(verts.size());
        model.triangleCount = int(tris.size() / 3);
        model.unpack.verts = reinterpret_cast<Vec3*>(verts.data());
        model.unpack.tris = tris.data();
        run.count = uint16_t(model.triangleCount);
        model.texIdx = &run;
        model.texCount = 1;
        for (int k = 0; k < 3; ++k) {
            model.min[k] = 1e9f;
            model.max[k] = -1e9f;
        }
        for (const auto& v : verts)
            for (int k = 0; k < 3; ++k) {
                model.min[k] = std::min(model.min[k], v[k]);
                model.max[k] = std::max(model.max[k], v[k]);
            }
    }
};

// A square facing the camera at view depth z (the camera looks down -z).
void wall(Mesh& m, float half, float z) {
    m.verts = {{-half, -half, z}, {-half, half, z}, {half, half, z}, {half, -half, z}};
    m.tris = {0, 1, 2, 0, 2, 3};
    m.finish();
}

void box(const Vec3 lo, const Vec3 hi, Vec3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        out[i][0] = (i & 1) ? hi[0] : lo[0];
        out[i][1] = (i & 2) ? hi[1] : lo[1];
        out[i][2] = (i & 4) ? hi[2] : lo[2];
    }
}

class ZOcclusion : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_gameVars;
        zoReset();
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 1000.0f, false);
        rdrPerspectiveMatrix(90.0f, 1.0f, 1.0f, 1000.0f, false, false);
        identityMat4(identity_);
    }
    void TearDown() override {
        zoReset();
        g_gameVars = saved_;
    }
    void frame() { zoInitFrame(identity_, rdrProjectionMatrix(), identity_, 1.0f); }
    // The box test an instance gets before it is offered, then the offer.
    int offer(Mesh& m, int id = -1) {
        Vec3 c[8];
        box(m.model.min, m.model.max, c);
        zoTestBox(1, id, 0, c);
        return zoAddOccluder(identity_, &m.model, id);
    }
    int behind(int id, int count = 0) {
        const Vec3 lo = {-1, -1, -60}, hi = {1, 1, -50};
        Vec3 c[8];
        box(lo, hi, c);
        return zoTestBox(0, id, count, c);
    }

    Mat4 identity_;
    GameCmdVars saved_{};
};

std::vector<float> buffer() {
    const float* b = zoDepthBuffer();
    return std::vector<float>(b, b + kZoSize * kZoSize);
}

TEST_F(ZOcclusion, RasteriserMatchesItsScalarTwin) {
    struct Case {
        const char* name;
        std::vector<ZoVertex> triangles;   // in threes
        std::vector<float> clip;           // clip-space triangles, 12 floats each
    };
    const std::vector<Case> cases = {
        {"quad", {{40, 40, 0.25f}, {40, 180, 0.25f}, {200, 180, 0.5f}, {40, 40, 0.25f}, {200, 180, 0.5f}, {200, 40, 0.5f}}, {}},
        {"sliver and odd starts", {{3, 1, 0.9f}, {250, 7, 0.1f}, {101, 230, 0.6f}}, {}},
        {"flat top and bottom", {{10, 100, 0.3f}, {90, 100, 0.3f}, {50, 10, 0.8f}, {10, 150, 0.2f}, {50, 240, 0.7f}, {90, 150, 0.4f}}, {}},
        // Crossing the left, top and near planes: clipped into several triangles.
        {"clipped", {}, {-3, 0, 0.5f, 1, 0.5f, 4, 0.5f, 1, 0.8f, -0.8f, -2, 1}},
        // Wound the other way round: a back face draws nothing.
        {"back face", {}, {-0.5f, -0.5f, 0.5f, 1, 0.5f, -0.5f, 0.5f, 1, 0.0f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        std::vector<float> result[2];
        for (int scalar = 0; scalar < 2; ++scalar) {
            zoUseScalarSpans(scalar != 0);
            zoClearBuffer();
            for (size_t i = 0; i + 2 < c.triangles.size(); i += 3) zoDrawTriangle(c.triangles[i], c.triangles[i + 1], c.triangles[i + 2]);
            for (size_t i = 0; i + 11 < c.clip.size(); i += 12) zoDrawClipTriangle(&c.clip[i], &c.clip[i + 4], &c.clip[i + 8]);
            result[scalar] = buffer();
        }
        EXPECT_EQ(std::memcmp(result[0].data(), result[1].data(), result[0].size() * sizeof(float)), 0) << c.name;
        int drawn = 0;
        for (float d : result[0]) drawn += d < 1.0f;
        if (std::string(c.name) == "back face") {
            EXPECT_EQ(drawn, 0);
        } else {
            EXPECT_GT(drawn, 100) << c.name;
        }
    }
    zoUseScalarSpans(false);
}

TEST_F(ZOcclusion, QuadCoversItsCellsWithThePlaneDepth) {
    zoClearBuffer();
    // Depth rises by 0.001 a column.
    const ZoVertex a{40, 40, 0.2f}, b{40, 180, 0.2f}, c{200, 180, 0.36f}, d{200, 40, 0.36f};
    zoDrawTriangle(a, b, c);
    zoDrawTriangle(a, c, d);
    const float* z = zoDepthBuffer();
    for (int y = 0; y < kZoSize; ++y)
        for (int x = 0; x < kZoSize; ++x) {
            const float v = z[y * kZoSize + x];
            if (x > 40 && x < 200 && y > 40 && y < 180) {
                ASSERT_NEAR(v, 0.2f + 0.001f * float(x - 40), 1e-4f) << x << "," << y;
            } else if (x < 40 || x > 200 || y < 40 || y > 180) {
                ASSERT_EQ(v, 1.0f) << x << "," << y;
            }
        }
    zoBuildHierarchy();
    EXPECT_NEAR(zoLevelMin(0)[0], 0.2f, 1e-4f);
    EXPECT_EQ(zoLevelMax(0)[0], 1.0f);
    // Level 7 is the 2 x 2 reduction of the buffer.
    EXPECT_EQ(zoLevelMin(7)[60 * 128 + 60], std::min({z[120 * 256 + 120], z[120 * 256 + 121], z[121 * 256 + 120], z[121 * 256 + 121]}));
}

TEST_F(ZOcclusion, NoOccludersEverythingVisible) {
    frame();
    EXPECT_EQ(behind(-1), 1);
    EXPECT_EQ(behind(3), 1);
    for (float d : buffer()) ASSERT_EQ(d, 1.0f);
}

TEST_F(ZOcclusion, HiddenOnlyOnTheThirdFrameAndIdMinusOneAtOnce) {
    Mesh w;
    wall(w, 30, -10);
    frame();
    offer(w);
    const int expected[] = {1, 1, 0, 0};
    for (int f = 0; f < 4; ++f) {
        frame();
        EXPECT_EQ(zoStats().occluders, 1);
        EXPECT_EQ(behind(-1), 0) << "frame " << f;
        EXPECT_EQ(behind(7), expected[f]) << "frame " << f;
        offer(w);
    }
    // The last offer still occludes the next frame; the one after has no occluder.
    frame();
    EXPECT_EQ(behind(7), 0);
    frame();
    EXPECT_EQ(behind(7), 1);
    // A range marks every id of the subtree; ids beyond the arrays are never reported hidden.
    offer(w);
    for (int f = 0; f < 3; ++f) {
        frame();
        offer(w);
        EXPECT_EQ(behind(10, 4), f < 2 ? 1 : 0);
        EXPECT_EQ(behind(kZoMaxIds + 5), 1);
    }
    frame();
    EXPECT_EQ(behind(14), 0);   // hidden in the two frames before through its subtree's range
    EXPECT_EQ(behind(15), 1);
}

TEST_F(ZOcclusion, NearPlaneAndOffScreenBoxes) {
    frame();
    const struct {
        const char* name;
        Vec3 lo, hi;
        int nearClip, expected;
        bool scored;
    } cases[] = {
        {"all nearer than the near plane", {-1, -1, -0.9f}, {1, 1, 0.5f}, 1, 0, false},
        {"crossing the near plane", {-1, -1, -5}, {1, 1, 0.5f}, 1, 2, true},
        {"beside the screen", {50, -1, -20}, {60, 1, -10}, 0, 0, false},
        {"in view", {-1, -1, -20}, {1, 1, -10}, 0, 1, true},
    };
    for (const auto& c : cases) {
        Vec3 corners[8];
        box(c.lo, c.hi, corners);
        const int tests = zoStats().bufferTests;
        EXPECT_EQ(zoTestBox(c.nearClip, -1, 0, corners), c.expected) << c.name;
        EXPECT_EQ(zoStats().lastScore > 0, c.scored) << c.name;
        EXPECT_EQ(zoStats().bufferTests - tests, c.expected == 1 ? 1 : 0) << c.name;
    }
    // A crossing box keeps its score, so it can still be offered.
    Mesh m;
    wall(m, 1, -3);
    Vec3 corners[8];
    const Vec3 lo = {-1, -1, -5}, hi = {1, 1, 0.5f};
    box(lo, hi, corners);
    EXPECT_EQ(zoTestBox(1, -1, 0, corners), 2);
    zoAddOccluder(identity_, &m.model, -1);
    EXPECT_EQ(zoStats().candidates, 1);
}

TEST_F(ZOcclusion, CandidateListKeepsTheBest200) {
    frame();
    std::deque<Mesh> meshes(kZoMaxOccluders + 2);
    for (Mesh& m : meshes) wall(m, 1, -20);
    for (int i = 0; i < kZoMaxOccluders; ++i) offer(meshes[size_t(i)], i);
    EXPECT_EQ(zoStats().candidates, kZoMaxOccluders);
    // Equal scores: the newest first.
    EXPECT_EQ(zoCandidateModel(0), &meshes[kZoMaxOccluders - 1].model);
    EXPECT_EQ(zoCandidateModel(kZoMaxOccluders - 1), &meshes[0].model);
    // The 201st at the same score is refused ...
    offer(meshes[kZoMaxOccluders], 500);
    EXPECT_EQ(zoStats().candidates, kZoMaxOccluders);
    for (int i = 0; i < kZoMaxOccluders; ++i) EXPECT_NE(zoCandidateModel(i), &meshes[kZoMaxOccluders].model);
    // ... one that scores higher replaces the lowest.
    Mesh& big = meshes[kZoMaxOccluders + 1];
    wall(big, 5, -20);
    offer(big, 501);
    EXPECT_EQ(zoCandidateModel(0), &big.model);
    EXPECT_EQ(zoCandidateModel(kZoMaxOccluders - 1), &meshes[1].model);
    // Freeing a model removes every candidate that uses it.
    zoRemoveModel(&meshes[5].model);
    EXPECT_EQ(zoStats().candidates, kZoMaxOccluders - 1);
    frame();
    offer(meshes[7], 1);
    offer(meshes[7], 2);
    offer(meshes[8], 3);
    zoRemoveModel(&meshes[7].model);
    EXPECT_EQ(zoStats().candidates, 1);
    EXPECT_EQ(zoCandidateModel(0), &meshes[8].model);
}

TEST_F(ZOcclusion, ShowOccludersAnswersForTheOwnModelWithoutAnId) {
    g_gameVars.showoccluders = 1;
    Mesh a, b;
    wall(a, 30, -10);
    wall(b, 1, -5);
    frame();
    offer(a);
    frame();
    EXPECT_EQ(offer(a), 1);
    EXPECT_EQ(offer(b), -1);
    EXPECT_EQ(zoAddOccluder(identity_, nullptr, -1), 0);
    g_gameVars.showoccluders = 0;
    EXPECT_EQ(offer(a), -1);
}

TEST_F(ZOcclusion, BudgetsAndDamagedModels) {
    // 8,000 vertices never occlude; 2,000 triangles do not fit; a smaller later one still does.
    Mesh many, heavy, small;
    wall(many, 30, -10);
    many.verts.resize(kZoMaxVertices, {0, 0, -10});
    many.finish();
    wall(heavy, 30, -10);
    heavy.tris.resize(size_t(kZoMaxTriangles) * 3, 0);
    heavy.finish();
    wall(small, 30, -10);
    // Indices from a file: one far beyond the vertices, a texture run longer than the triangles.
    Mesh damaged;
    wall(damaged, 30, -10);
    damaged.tris = {0, 1, 99, 0, 2, -4};
    damaged.finish();
    damaged.run.count = 50;
    frame();
    offer(many);
    offer(heavy);
    offer(damaged);
    offer(small);
    frame();
    EXPECT_EQ(zoStats().occluders, 2);
    EXPECT_TRUE(zoIsOccluder(-1, &small.model));
    EXPECT_TRUE(zoIsOccluder(-1, &damaged.model));
    EXPECT_FALSE(zoIsOccluder(-1, &many.model));
    EXPECT_FALSE(zoIsOccluder(-1, &heavy.model));
    EXPECT_EQ(zoStats().occluderTriangles, 2);   // only the small wall's two triangles
    zoClearCache();
    EXPECT_EQ(zoStats().occluders, 0);
    EXPECT_EQ(zoStats().occluderTriangles, 0);
}

TEST_F(ZOcclusion, AModelFreedWhileAnOccluderLeavesBothLists) {
    gfxOcclusionInstall();
    Mesh w, other;
    wall(w, 30, -10);
    wall(other, 2, -10);
    frame();
    offer(w);
    frame();
    offer(w);
    offer(other);
    ASSERT_EQ(zoStats().occluders, 1);
    ASSERT_EQ(zoStats().candidates, 2);
    // The geometry loader releases the model: the arrays are the test's, not the loader's.
    w.model.unpack = ModelUnpacked{};
    modelFreeAllCache(&w.model);
    EXPECT_EQ(zoStats().occluders, 0);
    EXPECT_EQ(zoStats().candidates, 1);
    EXPECT_EQ(zoCandidateModel(0), &other.model);
    geoSetFrameHooks(nullptr);
}

TEST_F(ZOcclusion, SphereTestHasNoFilter) {
    Mesh w;
    wall(w, 30, -10);
    frame();
    offer(w);
    frame();
    const Vec3 far = {0, 0, -50}, near = {0, 0, -5};
    EXPECT_EQ(zoIsVisible(far, 1), 0);
    EXPECT_EQ(zoIsVisible(near, 1), 1);
}

// Reads or writes an RGBA PNG through libpng's simplified interface.
bool readPng(const std::string& path, std::vector<uint8_t>* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width != kZoSize || image.height != kZoSize) {
        png_image_free(&image);
        return false;
    }
    rgba->resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kZoSize;
    image.height = kZoSize;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

TEST_F(ZOcclusion, ZBufferPictureIsTheApprovedOne) {
    zoClearBuffer();
    zoDrawTriangle({20, 20, 0.9f}, {128, 230, 0.95f}, {235, 40, 0.999f});
    zoDrawTriangle({60, 60, 0.5f}, {60, 120, 0.5f}, {120, 120, 0.5f});
    std::vector<uint8_t> picture(size_t(kZoSize) * kZoSize * 4);
    zoZBufferImage(picture.data());
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/graphics/zbuffer_debug.png";
    const char* update = std::getenv("VTR_UPDATE_GOLDENS");
    if (update && *update == '1') {
        ASSERT_TRUE(writePng(path, picture));
    }
    std::vector<uint8_t> golden;
    ASSERT_TRUE(readPng(path, &golden)) << path;
    EXPECT_TRUE(golden == picture);
}

}  // namespace

// Models drawn through the real model path on the driver: the sample scene of tests/data/scene
// (loaded by the geometry and texture code, set up from its bindings, drawn with render command
// 41), and single models on the lit and vertex-colour paths, compared with PNG goldens.
#include "renderer/gl/modeldrawfixture.h"
#include "renderer/modelkit.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using modeldrawtest::ModelDrawGl;
using modeldrawtest::placeMatrix;
using modeldrawtest::writeFile;
using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// The render tree emptied for a frame's adds, and the add parameters cleared and set for one
// opaque model at full brightness placed by `matrix` (its last three values the position).
RenderTreeAddParams& emptyTreeAddParams(Model* model, const float* matrix) {
    rendertreeFreeAll();
    rendertreeResetBuilding();
    RenderTreeAddParams& p = rdrAddParams();
    rendertreeClearAddParams();
    p.model = model;
    p.matrix = matrix;
    p.position = matrix + 9;
    p.alpha = 255;
    p.brightness = 1;
    return p;
}

TEST_F(ModelDrawGl, TheSampleSceneDrawsThroughTheModelPath) {
    VTR_SKIP_WITHOUT_GL();
    Model* ground = loadScene("Veraviri_ground");
    Model* box = loadScene("Veraviri_box");
    Model* figure = loadScene("GEO_Veraviri_figure");
    ASSERT_TRUE(ground && box && figure);
    EXPECT_TRUE(figure->flags & kModelFlagBoned);
    ASSERT_NE(box->trick, nullptr) << "the box's trick from the scene's trick file";
    EXPECT_EQ(box->trick->tintColor0[1], 230);
    draw(ground, 0, 0, 0, 0);
    draw(box, 30, -1.8f, 0.75f, 0);
    draw(box, -20, 1.6f, 0.75f, -1.5f);
    draw(figure, 0, 0, 1.2f, 1.5f);
    EXPECT_GT(box->vbo->vertexBuffer, 0u) << "drawn from buffer objects";
    EXPECT_TRUE(vtrtest::matchesGolden("model_scene", frame(), kGlWindowWidth, kGlWindowHeight));
    swap();
}

TEST_F(ModelDrawGl, ALitCubeAVertexColouredQuadAndATwoGroupMesh) {
    VTR_SKIP_WITHOUT_GL();
    Model* box = loadScene("Veraviri_box");
    ASSERT_NE(box, nullptr);
    draw(box, 35, -2.2f, 2.2f, 0);
    // A quad of the kit with a colour per corner, through a colour buffer.
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"white", "Veraviri_crate"};
    desc.models = {modelkit::quad("Veraviri_tile"), modelkit::twoGroups("Veraviri_pair")};
    writeFile("object_library/kit.geo", [&] {
        const std::string s = vtrtest::geoWriteFile(desc);
        return textest::Bytes(s.begin(), s.end());
    }());
    GeoLoadData* gld = geoLoad("object_library/kit.geo", kGeoLoadNow, 0);
    ASSERT_NE(gld, nullptr);
    for (int i = 0; i < gld->header.modelCount; ++i) {
        Model* m = gld->header.models[i];
        geoResolveTexBindsOfModel(m);
        for (int g = 0; g < m->texCount; ++g)
            for (BasicTexture* t : modelGroupBinds(m)[g]->layers)
                if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
        models_.push_back(m);
    }
    // Full colours on the renderer's scale of a quarter.
    const uint8_t colors[16] = {64, 0, 0, 255, 0, 64, 0, 255, 0, 0, 64, 255, 64, 64, 0, 255};
    const uintptr_t buffer = vboCreateColorBuffer(colors, 4);
    for (Model* m : models_) {
        if (std::string(m->name) == "Veraviri_tile") draw(m, 0, 0.4f, 2.2f, 0, buffer);
        if (std::string(m->name) == "Veraviri_pair") draw(m, -25, 2.8f, 2.2f, 0);
    }
    EXPECT_TRUE(vtrtest::matchesGolden("model_paths", frame(), kGlWindowWidth, kGlWindowHeight));
    vboFreeColorBuffer(buffer);
    swap();
}

// Three fading boxes overlapping on screen, added to the render tree nearest first and drawn by
// its alpha pass with the depth test off, so that the drawing order shows: the picture is the
// one of drawing them farthest first by hand, and not that of drawing the nearest first.
TEST_F(ModelDrawGl, TheAlphaPassDrawsBackToFront) {
    VTR_SKIP_WITHOUT_GL();
    Model* box = loadScene("Veraviri_box");
    ASSERT_NE(box, nullptr);
    const float places[3][3] = {{0.3f, 1.0f, 1.5f}, {0, 1.2f, -0.5f}, {-0.3f, 1.4f, -2.5f}};
    const PlatGlApi& gl = platGl();
    auto clear = [&] { gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); };
    // Without a depth test the box drawn last covers the others.
    gl.DepthFunc(GL_ALWAYS);
    auto drawAt = [&](const float* at) {
        ModelInstance inst{};
        inst.model = box;
        inst.binds = const_cast<TexBind**>(modelGroupBinds(box));
        inst.alpha = 128;
        inst.brightness = 1;
        placeMatrix(20, at[0], at[1], at[2], inst.matrix);
        modelDrawInstance(&inst, 0, -1);
    };
    rdrTreeViewReset();
    rendertreeFreeAll();
    rendertreeResetBuilding();
    std::vector<std::array<float, 12>> matrices(3);
    for (int i = 0; i < 3; ++i) {
        placeMatrix(20, places[i][0], places[i][1], places[i][2], matrices[std::size_t(i)].data());
        RenderTreeAddParams& p = rdrAddParams();
        rendertreeClearAddParams();
        p.model = box;
        p.matrix = matrices[std::size_t(i)].data();
        p.position = matrices[std::size_t(i)].data() + 9;
        p.alpha = 128;
        p.brightness = 1;
        rendertreeAddModel();
    }
    clear();
    rendertreeDrawView();
    ASSERT_EQ(rendertreeDrawing()->alpha.count, 3);
    const std::vector<uint8_t> tree = frame();
    EXPECT_TRUE(vtrtest::matchesGolden("rendertree_alpha", tree, kGlWindowWidth, kGlWindowHeight));
    clear();
    for (int i = 2; i >= 0; --i) drawAt(places[i]);
    const std::vector<uint8_t> backToFront = frame();
    clear();
    for (int i = 0; i < 3; ++i) drawAt(places[i]);
    const std::vector<uint8_t> frontToBack = frame();
    int offTree = 0, offNear = 0;
    for (std::size_t k = 0; k < tree.size(); ++k) {
        offTree += std::abs(int(tree[k]) - int(backToFront[k])) > 2;
        offNear += std::abs(int(tree[k]) - int(frontToBack[k])) > 2;
    }
    EXPECT_EQ(offTree, 0);
    EXPECT_GT(offNear, 100) << "the overlaps differ with the nearest drawn first";
    rendertreeFreeAll();
    rdrTreeViewReset();
    gl.DepthFunc(GL_LEQUAL);
    swap();
}

// A box whose texture takes the tints all over (alpha 0, the ColorBlendDual trick), added to the
// render tree with two tint colours as a tinted world def adds it, and drawn by the model path:
// it shows the first tint, lit (the texture-environment path is given one constant colour),
// where without the tints it is white.
class TintedBoxGl : public ModelDrawGl {
protected:
    void writeData() override { writeTintableTexture("Veraviri_tintable"); }

    std::vector<uint8_t> drawTree(Model* box, const uint8_t* tints) {
        platGl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float matrix[12];
        placeMatrix(35, 0, 1.4f, 0, matrix);
        rdrTreeViewReset();
        RenderTreeAddParams& p = emptyTreeAddParams(box, matrix);
        if (tints) {
            p.colors = tints;
            p.flags |= kAddTwoTints;
        }
        rendertreeAddModel();
        rendertreeDrawView();
        std::vector<uint8_t> px = frame();
        rendertreeFreeAll();
        rdrTreeViewReset();
        return px;
    }

    Model* loadBox() {
        const modelkit::Loaded kit = modelkit::load("veraviri_tint", {modelkit::cube("Veraviri_tinted", 1)},
                                                    {"Veraviri_tintable"});
        Model* box = kit.find("Veraviri_tinted");
        if (!box) return nullptr;
        geoResolveTexBindsOfModel(box);
        for (BasicTexture* t : modelGroupBinds(box)[0]->layers)
            if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
        models_.push_back(box);
        EXPECT_EQ(blendModeOf(modelGroupBinds(box)[0]->blend), uint32_t(kBlendModeColorBlendDual));
        return box;
    }

    // The middle of the box, tinted: the first tint's hue, lit; untinted: as white as the light.
    static void expectFirstTint(const std::vector<uint8_t>& tinted, const std::vector<uint8_t>& plain) {
        const std::size_t middle = 4 * (std::size_t(kGlWindowHeight / 2) * kGlWindowWidth + kGlWindowWidth / 2);
        const uint8_t* t = &tinted[middle];
        const uint8_t* w = &plain[middle];
        EXPECT_GT(t[0], 2 * t[1] - 10) << int(t[0]) << " " << int(t[1]) << " " << int(t[2]);
        EXPECT_GT(t[1], t[2]);
        EXPECT_GT(t[0], 50);
        EXPECT_NEAR(int(w[0]), int(w[2]), 3) << int(w[0]) << " " << int(w[1]) << " " << int(w[2]);
        EXPECT_GT(w[0], t[1]);
    }

    static constexpr uint8_t kTints[6] = {220, 90, 40, 40, 90, 220};
};

TEST_F(TintedBoxGl, ATintedBoxShowsItsFirstTint) {
    VTR_SKIP_WITHOUT_GL();
    Model* box = loadBox();
    ASSERT_NE(box, nullptr);
    const std::vector<uint8_t> tinted = drawTree(box, kTints);
    EXPECT_TRUE(vtrtest::matchesGolden("rendertree_tint", tinted, kGlWindowWidth, kGlWindowHeight));
    expectFirstTint(tinted, drawTree(box, nullptr));
    swap();
}

// The same box on the fragment-program paths, with the assembly set and with the Cg set, which
// takes the tints as its named material colours. The programs tint the detail layer (the
// default grey) between both tints, so the box shows their mean; under full light the two sets
// draw alike.
TEST_F(TintedBoxGl, ATintedBoxShowsItsTintsOnTheProgramPaths) {
    VTR_SKIP_WITHOUT_GL();
    Model* box = loadBox();
    ASSERT_NE(box, nullptr);
    const RtHooks saved = rtHooks();
    RtHooks hooks = saved;
    rtShaderInstallHooks(&hooks);
    rtSetHooks(hooks);
    const vtrtest::DetectedCaps texEnv;
    std::vector<std::vector<uint8_t>> frames;
    for (vtrtest::RenderPath path : {vtrtest::RenderPath::ArbFp, vtrtest::RenderPath::ArbFpCg}) {
        SCOPED_TRACE(vtrtest::renderPathName(path));
        // Full light all round, counted once on the base and once on the tint: the assembly set
        // counts the vertex colour four times, the Cg set once.
        const float full = path == vtrtest::RenderPath::ArbFpCg ? 1.0f : 0.25f;
        for (int c = 0; c < 3; ++c) {
            rdrSceneLight().ambient[c] = full;
            rdrSceneLight().diffuse[c] = 0;
        }
        if (!vtrtest::selectRenderPath(path, texEnv)) continue;
        // Lit by GL's lights as on the texture-environment path: only the fragment side differs.
        rdr_caps.rdrCapsFlags &= ~kRdrCapsVertexPrograms;
        // The programs fog by GL's fog range, which the cache's reset left at GL's own.
        WCW_EnableFog(0);
        for (int unit = 0; unit < 3; ++unit) WCW_BindTexture(unit, rtState().defaultTexture, GL_TEXTURE_2D);
        frames.push_back(drawTree(box, kTints));
        const std::size_t middle = 4 * (std::size_t(kGlWindowHeight / 2) * kGlWindowWidth + kGlWindowWidth / 2);
        const uint8_t* t = &frames.back()[middle];
        // (220, 90, 40) and (40, 90, 220) half each.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(t[c]), (kTints[c] + kTints[3 + c]) / 2, 8) << "channel " << c;
        swap();
    }
    vtrtest::renderPathsReset();
    texEnv.restore();
    rtSetHooks(saved);
    if (frames.empty()) GTEST_SKIP() << "the driver has no fragment programs";
    ASSERT_EQ(frames.size(), 2u);
    int differing = 0;
    for (std::size_t k = 0; k < frames[0].size(); ++k) differing += std::abs(int(frames[0][k]) - int(frames[1][k])) > 2;
    EXPECT_EQ(differing, 0) << "the Cg set draws as the assembly set";
}

}  // namespace

namespace {

using modeldrawtest::ModelDrawGl;
using modeldrawtest::placeMatrix;
using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// A white box under its own light on the Cg set, added to the render tree as the world adds it
// and drawn by the lit path: per vertex, then upgraded to per-pixel lighting because the view's
// shadow settings ask for every model (draw type 5 with the high-quality programs). Its flat
// faces light alike both ways, each by its own angle to the light.
class PixelLitBoxGl : public ModelDrawGl {
protected:
    std::vector<uint8_t> drawTree(Model* box, uint32_t shadowFlags) {
        platGl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float matrix[12];
        placeMatrix(35, 0, 1.4f, 0, matrix);
        rdrTreeViewReset();
        rdrTreeView().shadowFlags = shadowFlags;
        emptyTreeAddParams(box, matrix);
        // The scene's light from the default sun; the Cg set counts the light once.
        for (int c = 0; c < 3; ++c) {
            rdrSceneLight().ambient[c] = 0.3f;
            rdrSceneLight().diffuse[c] = 0.6f;
        }
        rendertreeAddModel();
        rendertreeDrawView();
        drawType_ = rtDrawState().drawType;
        std::vector<uint8_t> px = frame();
        rendertreeFreeAll();
        rdrTreeViewReset();
        return px;
    }
    int drawType_ = 0;
};

TEST_F(PixelLitBoxGl, TheUpgradeToPerPixelLightingLightsTheBoxAsThePerVertexPathDoes) {
    VTR_SKIP_WITHOUT_GL();
    const modelkit::Loaded kit = modelkit::load("veraviri_lamp", {modelkit::cube("Veraviri_lamp", 1)});
    Model* box = kit.find("Veraviri_lamp");
    ASSERT_NE(box, nullptr);
    geoResolveTexBindsOfModel(box);
    for (BasicTexture* t : modelGroupBinds(box)[0]->layers)
        if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
    models_.push_back(box);
    const RtHooks saved = rtHooks();
    RtHooks hooks = saved;
    rtShaderInstallHooks(&hooks);
    rtSetHooks(hooks);
    const uint32_t savedAllowed = rtFeaturesAllowed();
    const vtrtest::DetectedCaps texEnv;
    if (!vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFpNoSets, texEnv)) {
        rtSetHooks(saved);
        GTEST_SKIP() << "the driver has no fragment programs";
    }
    // The Cg set with its high-quality variants, as a card that allows them builds it.
    rtFeaturesAllowed() |= kRtFeatureHqBump;
    testing::internal::CaptureStdout();
    rdrQueue4(RDRCMD_SET_SHADER_MODE, 1);
    rdrQueueFlush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
    EXPECT_TRUE(rtFeaturesAllowed() & kRtFeatureHqBump) << "every high-quality variant built";
    // As start-up sets it where vertex programs run: draw types 1..6 take the game's programs.
    rdr_caps.rdrCapsFlags |= kRdrCapsFixedFunctionVp;
    WCW_EnableFog(0);
    for (int unit = 0; unit < 3; ++unit) WCW_BindTexture(unit, rtState().defaultTexture, GL_TEXTURE_2D);
    const std::vector<uint8_t> perVertex = drawTree(box, 0);
    EXPECT_EQ(drawType_, 4);
    const std::vector<uint8_t> perPixel = drawTree(box, 1u << 19);  // "Upgrade Always Per Pixel"
    EXPECT_EQ(drawType_, 5);
    vtrtest::renderPathsReset();
    texEnv.restore();
    rtFeaturesAllowed() = savedAllowed;
    rtSetHooks(saved);

    // The box's pixels are grey (the clear colour is blue). The sun above lights its top and
    // leaves its sides the ambient: both frames show that spread, and they match pixel for pixel.
    auto spread = [](const std::vector<uint8_t>& rgba, int* brightest, int* darkest) {
        int drawn = 0;
        *brightest = 0;
        *darkest = 3 * 255;
        for (std::size_t k = 0; k + 3 < rgba.size(); k += 4) {
            if (std::abs(int(rgba[k + 2]) - int(rgba[k])) > 20) continue;
            const int v = int(rgba[k]) + int(rgba[k + 1]) + int(rgba[k + 2]);
            ++drawn;
            *brightest = std::max(*brightest, v);
            *darkest = std::min(*darkest, v);
        }
        return drawn;
    };
    for (const auto* rgba : {&perVertex, &perPixel}) {
        SCOPED_TRACE(rgba == &perVertex ? "per vertex" : "per pixel");
        int brightest = 0, darkest = 0;
        ASSERT_GT(spread(*rgba, &brightest, &darkest), 20) << "the box is in view";
        EXPECT_GT(brightest - darkest, 300) << "the top takes the sun, the sides only the ambient";
        EXPECT_LT(brightest, 3 * 240) << "no face is drawn unlit white";
    }
    int differing = 0;
    for (std::size_t k = 0; k < perVertex.size(); ++k) differing += std::abs(int(perVertex[k]) - int(perPixel[k])) > 3;
    EXPECT_LT(differing, 20) << "per pixel the box lights as per vertex";
    swap();
}

}  // namespace

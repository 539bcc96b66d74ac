// A cascade shadow on the driver, through the frame's own path: the settings and the lighting
// step make the cascade and its view, the view's fast pass draws a box into the atlas (render
// command 57), and the main view's lighting block uploads the shading constants and binds the
// atlas. A receiver program that reads only those constants shades a lit plane below the box,
// and so do the game's own programs of both trees (data/shaders) with their shadow variants.
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/shadowviews.h"
#include "graphics/sky.h"
#include "graphics/viewport.h"
#include "platform/media/glapi.h"
#include "renderer/modelkit.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrtarget.h"
#include "renderer/shadowmap.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtshadow.h"
#include "renderthread/wcw.h"
#include "renderthread/rthooks.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"
#include "support/scopedcwd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kBoxHalf = 1.5f;
constexpr float kBoxHeight = 3.0f;  // the box's centre above the plane
constexpr float kPlaneHalf = 12.0f;

// The receiver: the vertex program hands on the eye-space position; the fragment program maps it
// through the first cascade's matrix (environment registers 32..35, four columns) and compares it
// with the atlas on unit 11. Lit texels keep the full colour, shadowed ones keep the ambient part.
const char kReceiverVp[] =
    "!!ARBvp1.0\n"
    "PARAM mv[4] = { state.matrix.modelview };\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "DP4 result.texcoord[3].x, mv[0], vertex.position;\n"
    "DP4 result.texcoord[3].y, mv[1], vertex.position;\n"
    "DP4 result.texcoord[3].z, mv[2], vertex.position;\n"
    "DP4 result.texcoord[3].w, mv[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// The cascade whose far split is the first beyond the fragment's depth is looked up; the
// registers are those the shading constants are uploaded to.
std::string receiverFp() {
    auto reg = [](const char* name) { return std::to_string(wcwFindParam(name)->source); };
    std::string fp =
        "!!ARBfp1.0\n"
        "OPTION ARB_fragment_program_shadow;\n"
        "PARAM splits = program.env[" + reg("g_ShadowSplitsFP") + "];\n"
        "TEMP p, q, eye, near, lit;\n"
        "MOV eye, fragment.texcoord[3];\n"
        "SLT near, -eye.z, splits;\n";
    const char* names[4] = {"g_ShadowMap4MatrixFP", "g_ShadowMap3MatrixFP", "g_ShadowMap2MatrixFP", "g_ShadowMap1MatrixFP"};
    const char* pick[4] = {"", "near.z", "near.y", "near.x"};
    for (int i = 0; i < 4; ++i) {
        const int first = wcwFindParam(names[i])->source;
        auto col = [&](int c) { return "program.env[" + std::to_string(first + c) + "]"; };
        fp += "MUL q, " + col(0) + ", eye.x;\n";
        fp += "MAD q, " + col(1) + ", eye.y, q;\n";
        fp += "MAD q, " + col(2) + ", eye.z, q;\n";
        fp += "MAD q, " + col(3) + ", eye.w, q;\n";
        fp += i == 0 ? std::string("MOV p, q;\n") : "LRP p, " + std::string(pick[i]) + ", q, p;\n";
    }
    fp +=
        "TXP lit, p, texture[11], SHADOW2D;\n"
        "MAD lit, lit.x, 0.65, 0.35;\n"
        "MUL result.color.rgb, fragment.color, lit;\n"
        "MOV result.color.a, 1;\n"
        "END\n";
    return fp;
}

// Engine 4x3 matrices: the images of the three axes, then the translation.
void mul43(const float a[12], const float b[12], float out[12]) {
    float r[12];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            r[i * 3 + k] = a[k] * b[i * 3] + a[3 + k] * b[i * 3 + 1] + a[6 + k] * b[i * 3 + 2] + (i == 3 ? a[9 + k] : 0);
    std::memcpy(out, r, sizeof r);
}

// The main camera at (0, 14, 14), pitched down 45 degrees toward the origin.
void mainCamera(Mat4 out) {
    const float s = std::sqrt(0.5f);
    const Mat4 m = {{1, 0, 0}, {0, s, -s}, {0, s, s}, {0, 14, 14}};
    std::memcpy(out, m, sizeof(Mat4));
}

class CascadeShadowGl : public vtrtest::GlFixture {
protected:
    CascadeShadowGl() {
        threaded_ = false;  // the receiver's own programs are made on this thread's context
        windowWidth_ = kWidth;
        windowHeight_ = kHeight;
    }

    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        gfxFrameSteps() = GfxFrameSteps{};
        gfxWorldInstall();
        viewportListReset();
        gfxShadowViewsReset();
        shadowMapReset();
        shadowMapSettings() = ShadowMapSettings{};
        savedFeatures_ = rdrFeaturesAllowed;
        savedRtFeatures_ = rtFeaturesAllowed();
        savedLive_ = gfxLiveSettings();
        savedSun_ = sun_light;
        savedVars_ = g_gameVars;
        savedGameState_ = g_frame.gameState;
        savedCaster_ = groupDrawHooks().shadowMapCaster;
        savedCamera_ = gfxFrameCamera();
        savedCull_ = gfxCullValues();
        savedState_ = gfx_state;
        savedFacts_ = rdrViewFacts();
        // The render thread's shader hooks, as the renderer's install sets them.
        savedHooks_ = rtHooks();
        detected_ = vtrtest::DetectedCaps{};
        savedSettings_ = rtSettings();
        settings_ = rtSettings();
        settings_.rendererState = &rendererReady_;
        rtSetSettings(settings_);
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        rtSetHooks(hooks);
        rdrFeaturesAllowed |= kGfxFeatureShadowmap;
        rtFeaturesAllowed() |= kRtFeatureShadowmap;
        gfxShadowViewsInstall();
        // The frame's own scene steps, with the world walk replaced by one box offered through
        // the world walk's caster hook.
        scene_ = *shadowMapSceneServices();
        scene_.collectGroups = &offerBox;
        shadowMapSetSceneServices(&scene_);
        g_frame.gameState = kGameModePlay;

        g_gameVars.shadowMode = 2;
        g_gameVars.numShadowCascades = 4;
        g_gameVars.nearz = 1;
        g_gameVars.farz = 60;
        gfxLiveSettings().shadowMapSize = 512;
        // The sun high over +x and +z, behind the camera (the frame's views mirror x: +x is on the left).
        const float sun[3] = {0.55f, 0.75f, 0.35f};
        const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
        for (int k = 0; k < 3; ++k) sun_light.direction[k] = sun[k] / len;
        mainCamera(gfxFrameCamera().cameraMatrix);

        dir_ = std::filesystem::temp_directory_path() / ("vtr_cascadeshadow_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_);
        box_ = modelkit::load("veraviri_box", {modelkit::cube("veraviri_box", kBoxHalf)});
        boxModel() = box_.find("veraviri_box");
    }

    void TearDown() override {
        if (window_) {
            rdrQueueFlush();
            const PlatGlApi& gl = platGl();
            if (programs_[0]) gl.DeleteProgramsARB(2, programs_);
            if (white_) gl.DeleteTextures(1, &white_);
            rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), true);
            vtrtest::renderPathsReset();
            detected_.restore();
            shadowMapsEnsure(0);
            shadowMapSendReset();
            shadowMapSetSceneServices(nullptr);
            shadowMapSetViewportServices(nullptr);
            gfxShadowViewsReset();
            shadowMapReset();
            viewportListReset();
            rdrQueueFlush();
            // The 1x1 no-shadow texture belongs to this window's context.
            rtShadowReset();
            groupDrawHooks().shadowMapCaster = savedCaster_;
            gfxFrameCamera() = savedCamera_;
            gfxCullValues() = savedCull_;
            gfx_state = savedState_;
            rdrViewFacts() = savedFacts_;
            rdrFeaturesAllowed = savedFeatures_;
            rtFeaturesAllowed() = savedRtFeatures_;
            gfxLiveSettings() = savedLive_;
            sun_light = savedSun_;
            g_gameVars = savedVars_;
            g_frame.gameState = savedGameState_;
            rtSetShaderModeValue(0);
            // The main view's lighting block moved the debug primitives' view; later tests draw
            // them at the origin.
            static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            rtSetDebugViewMatrix(kIdentity);
            rtSetHooks(savedHooks_);
            rtSetSettings(savedSettings_);
            boxModel() = nullptr;
            cwd_.reset();
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            gfxFrameSteps() = GfxFrameSteps{};
        }
        GlFixture::TearDown();
    }

    static Model*& boxModel() {
        static Model* m = nullptr;
        return m;
    }

    // The box standing above the plane, in the cascade view's own space.
    static void offerBox() {
        if (!boxModel() || !groupDrawHooks().shadowMapCaster) return;
        const float world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, kBoxHeight, 0};
        Mat4 modelView;
        mul43(&gfxFrameCamera().viewMatrix[0][0], world, &modelView[0][0]);
        groupDrawHooks().shadowMapCaster(boxModel(), modelView, 255, 0, true);
    }

    // One frame of the lighting step and the cascade pass; then the main view's lighting block.
    void shadowFrame() {
        rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);  // as each frame begins
        svcTextures().updateLighting();
        rdrQueueFlush();
        ASSERT_EQ(shadowMapSet().count, 4);
        ASSERT_TRUE(gfxShadowView(0)->target);
        ASSERT_EQ(viewportCount(), 4);
        // The frame's secondary views: the four cascades' fast passes into the atlas.
        viewportRenderAll();
        rdrQueueFlush();

        // The main view: the effect layer's constants come with its lighting block.
        rtSetShaderModeValue(1);
        rdrViewFacts().mainView = true;
        mainCamera(gfxFrameCamera().cameraMatrix);
        gfxSetViewMat(gfxFrameCamera().cameraMatrix);
        rdrWindowMakeCurrent();
        const RtViewportCmd whole{0, 0, kWidth, kHeight, 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
        rdrSendLightingState(&gfxFrameCamera().cameraMatrix[0][0], &gfxFrameCamera().viewMatrix[0][0]);
        rdrQueueFlush();
    }

    bool makeReceiver() {
        const PlatGlApi& gl = platGl();
        gl.GenProgramsARB(2, programs_);
        const std::string fp = receiverFp();
        const struct {
            GLenum target;
            const char* text;
        } parts[] = {{GL_VERTEX_PROGRAM_ARB, kReceiverVp}, {GL_FRAGMENT_PROGRAM_ARB, fp.c_str()}};
        for (int i = 0; i < 2; ++i) {
            gl.BindProgramARB(parts[i].target, programs_[i]);
            gl.ProgramStringARB(parts[i].target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(parts[i].text)),
                                parts[i].text);
            GLint error = -1;
            gl.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &error);
            if (error != -1) {
                ADD_FAILURE() << "receiver program " << i << ": "
                              << reinterpret_cast<const char*>(gl.GetString(GL_PROGRAM_ERROR_STRING_ARB));
                return false;
            }
        }
        return true;
    }

    // The main camera's projection and view, the state a plain draw wants, and the sky cleared.
    static void beginMainView() {
        const PlatGlApi& gl = platGl();
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        const float top = std::tan(0.5f * kDefaultFov * 3.14159265f / 180.0f) * 1.0f;
        const float right = top * float(kWidth) / float(kHeight);
        gl.Frustum(-right, right, -top, top, 1.0, 60.0);
        gl.MatrixMode(GL_MODELVIEW);
        float view[16];
        const float* v = &gfxFrameCamera().viewMatrix[0][0];
        const float widened[16] = {v[0], v[1], v[2], 0, v[3], v[4], v[5], 0, v[6], v[7], v[8], 0, v[9], v[10], v[11], 1};
        std::memcpy(view, widened, sizeof view);
        gl.LoadMatrixf(view);
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_FOG);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_ALPHA_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthMask(GL_TRUE);
        gl.DepthFunc(GL_LEQUAL);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        gl.ClearColor(0.45f, 0.6f, 0.85f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The plane and the box in the main view: the plane through the receiver, the box plain.
    void drawMainView() {
        const PlatGlApi& gl = platGl();
        beginMainView();
        gl.Enable(GL_VERTEX_PROGRAM_ARB);
        gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        gl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, programs_[0]);
        gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, programs_[1]);
        gl.Begin(GL_QUADS);
        gl.Color4ub(216, 204, 178, 255);
        gl.Vertex3f(-kPlaneHalf, 0, -kPlaneHalf);
        gl.Vertex3f(-kPlaneHalf, 0, kPlaneHalf);
        gl.Vertex3f(kPlaneHalf, 0, kPlaneHalf);
        gl.Vertex3f(kPlaneHalf, 0, -kPlaneHalf);
        gl.End();
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        drawBox();
    }

    // The box's faces shaded by hand: the sunlit ones (+x, +z and the top) brighter.
    static void drawBox() {
        const PlatGlApi& gl = platGl();
        const float h = kBoxHalf, y = kBoxHeight;
        const struct {
            float shade;
            float corners[4][3];
        } faces[] = {{0.9f, {{-h, y + h, -h}, {-h, y + h, h}, {h, y + h, h}, {h, y + h, -h}}},
                     {0.75f, {{h, y - h, -h}, {h, y + h, -h}, {h, y + h, h}, {h, y - h, h}}},
                     {0.6f, {{-h, y - h, h}, {h, y - h, h}, {h, y + h, h}, {-h, y + h, h}}},
                     {0.3f, {{-h, y - h, -h}, {-h, y + h, -h}, {-h, y + h, h}, {-h, y - h, h}}},
                     {0.3f, {{-h, y - h, -h}, {h, y - h, -h}, {h, y + h, -h}, {-h, y + h, -h}}}};
        gl.Begin(GL_QUADS);
        for (const auto& f : faces) {
            gl.Color4ub(GLubyte(204 * f.shade), GLubyte(76 * f.shade), GLubyte(64 * f.shade), 255);
            for (const auto& c : f.corners) gl.Vertex3f(c[0], c[1], c[2]);
        }
        gl.End();
        gl.Finish();
        // GL changed behind the state cache.
        WCW_ReadState();
        WCW_ResetState();
    }

    // The window pixel a world point on the plane lands on.
    static void project(float x, float z, int* px, int* py) {
        const float* v = &gfxFrameCamera().viewMatrix[0][0];
        const float e[3] = {v[0] * x + v[6] * z + v[9], v[1] * x + v[7] * z + v[10], v[2] * x + v[8] * z + v[11]};
        const float top = std::tan(0.5f * kDefaultFov * 3.14159265f / 180.0f);
        const float right = top * float(kWidth) / float(kHeight);
        *px = int((e[0] / -e[2] / right * 0.5f + 0.5f) * float(kWidth));
        *py = int((e[1] / -e[2] / top * 0.5f + 0.5f) * float(kHeight));
    }

    int brightnessAt(const std::vector<uint8_t>& rgba, float x, float z) {
        int px = 0, py = 0;
        project(x, z, &px, &py);
        EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << x << "," << z;
        if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) return -1;
        const uint8_t* p = &rgba[(std::size_t(py) * kWidth + std::size_t(px)) * 4];
        return int(p[0]) + int(p[1]) + int(p[2]);
    }

    // The render thread's program sets of one tree, as start-up builds them on an ARBFP card
    // that allows shadow maps.
    bool loadGamePrograms(bool cgTree, int32_t shaderQuality = 1) {
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");
        // As the Cg start does: compiled programs built with older headers are dropped.
        shaderCacheCheckHeaders();
        if (!vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFpNoSets, detected_)) return false;
        // Every variant the programs have, so each shadow variant of each mode is built.
        const uint32_t features = kRtFeatureShadowmap | kRtFeatureCubemap | kRtFeatureHqBump | kRtFeatureWater |
                                  kRtFeatureMultitex | kRtFeatureMultitexDual | kRtFeatureMultitexHqBump;
        rtFeaturesAllowed() |= features;
        shaderQuality_ = shaderQuality;
        rtShaderOptions().shadowMapFiltering = &shaderQuality_;
        testing::internal::CaptureStdout();
        rdrQueue4(RDRCMD_SET_SHADER_MODE, cgTree ? 1 : 0);
        rdrQueueFlush();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
        // Every variant built: a failed one would have taken its feature away.
        EXPECT_EQ(rtFeaturesAllowed() & features, features);
        // Made before the frame: making it binds behind the state cache, which forgets the atlas.
        const PlatGlApi& gl = platGl();
        if (!white_) {
            static const uint8_t kWhite[4] = {255, 255, 255, 255};
            gl.GenTextures(1, &white_);
            gl.BindTexture(GL_TEXTURE_2D, white_);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
            gl.BindTexture(GL_TEXTURE_2D, 0);
            WCW_ReadState();
            WCW_ResetState();
        }
        return platGl().GetError() == GL_NO_ERROR;
    }

    // The main view's lighting block, with shadow maps drawn this frame or not, sent as the
    // effect layer sends it; then the tree's own slots draw.
    void sendMainLighting(bool cgTree, bool mapsActive) {
        rtSetShaderModeValue(1);
        rdrViewFacts().shadowMapsActive = mapsActive;
        rdrSendLightingState(&gfxFrameCamera().cameraMatrix[0][0], &gfxFrameCamera().viewMatrix[0][0]);
        rdrQueueFlush();
        rtSetShaderModeValue(cgTree ? 1 : 0);
    }

    // The plane as the world's models draw it: the game's lit vertex program and its
    // ColorBlendDual fragment program (the world's blend mode), with or without the shadow
    // variant, lit by the sun; then the box. White textures, so the picture is the lighting.
    std::vector<uint8_t> drawFloorWithGamePrograms(bool cgTree, bool shadowVariant, bool mapsActive = true) {
        const PlatGlApi& gl = platGl();
        // Each picture is read back through the render thread, which forgets the bound textures.
        sendMainLighting(cgTree, mapsActive);
        beginMainView();
        const float sun[4] = {sun_light.direction[0], sun_light.direction[1], sun_light.direction[2], 0};
        const float ambient[4] = {0.35f, 0.35f, 0.35f, 1}, diffuse[4] = {0.65f, 0.65f, 0.65f, 1};
        gl.Lightfv(GL_LIGHT0, GL_POSITION, sun);  // in eye space: the view is loaded
        gl.Lightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        rtTexBindUnit(white_, 0);
        rtTexBindUnit(white_, 1);
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        WCW_EnableTexTarget(1, GL_TEXTURE_2D);
        rtSetBlendMode(blendModeMake(kBlendModeColorBlendDual, shadowVariant ? kShadowVariantBit : 0), true);
        static const float kWhiteTint[4] = {1, 1, 1, 1};
        WCW_TexEnvColor(0, kWhiteTint);
        WCW_TexEnvColor(1, kWhiteTint);
        WCW_DisableBlend();
        WCW_EnableFog(0);
        gl.Disable(GL_FOG);
        WCW_EnableVertexProgram();
        WCW_BindVertexProgram(rtShaderSlots().vertex[kLitVertexSlot]);
        // The assembly tree's ColorBlendDual counts the vertex colour four times.
        const int scale = cgTree ? 1 : 4;
        const float h = kPlaneHalf;
        const float positions[12] = {-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h};
        const float normals[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        gl.Color4ub(GLubyte(216 / scale), GLubyte(204 / scale), GLubyte(178 / scale), 255);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, 0, positions);
        gl.NormalPointer(GL_FLOAT, 0, normals);
        gl.DrawArrays(GL_QUADS, 0, 4);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        WCW_DisableVertexProgram();
        WCW_DisableFragmentProgram();
        WCW_BindVertexProgram(0);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        WCW_DisableTexTarget(1);
        WCW_DisableTexTarget(0);
        // The box plain; the state cache keeps the frame's atlas on unit 11 for the next draw.
        drawBox();
        return readRgba(0, 0, kWidth, kHeight);
    }

    static constexpr uint32_t kShadowVariantBit = 0x2;  // BIT_SHADOWMAP of the blend word's high half
    static constexpr int kLitVertexSlot = 4;            // draw type 4: lit by GL's light 0

    vtrtest::DetectedCaps detected_;
    RtSettings settings_{};
    uint32_t rendererReady_ = 1;
    GLuint white_ = 0;
    int32_t shaderQuality_ = 1;
    ShadowMapSceneServices scene_{};
    modelkit::Loaded box_;
    std::filesystem::path dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
    GLuint programs_[2] = {};
    uint32_t savedFeatures_ = 0, savedRtFeatures_ = 0;
    GfxLiveSettings savedLive_{};
    decltype(sun_light) savedSun_{};
    GameCmdVars savedVars_{};
    int savedGameState_ = 0;
    RtHooks savedHooks_{};
    RtSettings savedSettings_{};
    GfxFrameCamera savedCamera_{};
    GfxCullValues savedCull_{};
    GfxState savedState_{};
    RdrViewFacts savedFacts_{};
    void (*savedCaster_)(Model*, const Mat4, uint8_t, int, bool) = nullptr;
};

TEST_F(CascadeShadowGl, TheBoxCastsItsCascadeShadowOnThePlane) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    ASSERT_NE(boxModel(), nullptr);
    ASSERT_TRUE(makeReceiver());
    shadowFrame();
    drawMainView();
    const std::vector<uint8_t> rgba = readRgba(0, 0, kWidth, kHeight);

    // The sun's ray through the box's centre meets the plane away from the sun.
    const float* s = sun_light.direction;
    const float reach = kBoxHeight / s[1];
    const float shadowX = -s[0] * reach, shadowZ = -s[2] * reach;
    const int inside = brightnessAt(rgba, shadowX, shadowZ);
    // Lit ground: across the box from its shadow, and off to the side.
    const int litBeside = brightnessAt(rgba, shadowX + 5.0f, shadowZ + 5.0f);
    const int litFar = brightnessAt(rgba, -6.0f, 6.0f);
    EXPECT_LT(inside * 10, litBeside * 7) << "inside " << inside << ", lit " << litBeside;
    EXPECT_LT(inside * 10, litFar * 7) << "inside " << inside << ", lit " << litFar;
    EXPECT_TRUE(vtrtest::matchesGolden("cascade_shadow_plane", rgba, kWidth, kHeight));
}

// The game's own programs on both trees read the cascades: the floor drawn with the shadow
// variant is darker where the box's shadow falls and lit elsewhere as the variant without
// shadows draws it; with shadow maps off for the view the same variant draws the floor evenly.
TEST_F(CascadeShadowGl, TheGameProgramsShadeTheFloorFromTheCascades) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    ASSERT_NE(boxModel(), nullptr);
    const float* s = sun_light.direction;
    const float reach = kBoxHeight / s[1];
    const float shadowX = -s[0] * reach, shadowZ = -s[2] * reach;
    // Both trees, and the Cg tree's percentage-closer variants of the shadow shader quality.
    const struct {
        bool cgTree;
        int32_t quality;
    } runs[] = {{false, 1}, {true, 1}, {true, 2}, {true, 3}};
    for (const auto& run : runs) {
        const bool cgTree = run.cgTree;
        SCOPED_TRACE(std::string(cgTree ? "Cg tree" : "assembly tree") + ", shader quality " +
                     std::to_string(run.quality));
        if (!loadGamePrograms(cgTree, run.quality)) GTEST_SKIP() << "no ARB fragment programs";
        rdrViewFacts().shadowMapsActive = true;
        shadowFrame();
        const std::vector<uint8_t> plain = drawFloorWithGamePrograms(cgTree, false);
        const std::vector<uint8_t> shadowed = drawFloorWithGamePrograms(cgTree, true);
        const int inside = brightnessAt(shadowed, shadowX, shadowZ);
        const int insidePlain = brightnessAt(plain, shadowX, shadowZ);
        EXPECT_LT(inside * 10, insidePlain * 8) << "inside " << inside << ", unshadowed " << insidePlain;
        // Off the shadow the variant draws as the plain program does.
        for (const auto& at : {std::pair{shadowX + 5.0f, shadowZ + 5.0f}, std::pair{-6.0f, 6.0f}, std::pair{6.0f, -4.0f}})
            EXPECT_NEAR(brightnessAt(shadowed, at.first, at.second), brightnessAt(plain, at.first, at.second), 6)
                << at.first << "," << at.second;
        if (cgTree && run.quality == 1) {
            EXPECT_TRUE(vtrtest::matchesGolden("cascade_shadow_game_programs", shadowed, kWidth, kHeight));
        }

        // Shadow maps off for the view: its lighting block gives the no-shadow constants and
        // texture, and the shadow variant draws the floor as the plain one, shadow or not.
        const std::vector<uint8_t> off = drawFloorWithGamePrograms(cgTree, true, false);
        for (const auto& at : {std::pair{shadowX, shadowZ}, std::pair{shadowX + 5.0f, shadowZ + 5.0f}, std::pair{-6.0f, 6.0f}})
            EXPECT_NEAR(brightnessAt(off, at.first, at.second), brightnessAt(plain, at.first, at.second), 6)
                << at.first << "," << at.second;
        if (cgTree && run.quality == 1) {
            EXPECT_TRUE(vtrtest::matchesGolden("cascade_shadow_game_programs_off", off, kWidth, kHeight));
        }
    }
}

}  // namespace

// The model path on the driver for GL tests: the sample scene of tests/data/scene copied into a
// scratch folder and loaded by the geometry, trick and texture code, the texture-environment
// path set up with a fixed projection, and helpers that draw a model at a place and read the frame.
#pragma once

#include "scenegen/scenedesc.h"

#include "anim/geo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "anim/trickload.h"
#include "file/file.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/texlib.h"
#include "renderthread/rtblend.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace modeldrawtest {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

inline void writeFile(const std::filesystem::path& path, const textest::Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The library's built-in textures, solid colours.
inline void writeBuiltins() {
    const struct {
        const char* name;
        uint8_t c[4];
    } builtins[] = {{"white", {255, 255, 255, 255}}, {"grey", {128, 128, 128, 255}}, {"black", {0, 0, 0, 255}},
                    {"invisible", {0, 0, 0, 0}},     {"dummy_bump", {128, 128, 255, 255}}};
    for (const auto& b : builtins)
        writeFile(std::string("texture_library/system/") + b.name + ".texture", scene::checkerTexture(std::string("system/") + b.name, b.c, b.c));
}

// Model to view: a turn about y by yaw degrees at a world position, seen by a camera at
// (0, 3, 9) pitched down by 15 degrees, as an engine matrix: the images of the three axes
// (the columns of V W), then the translation.
inline void placeMatrix(float yaw, float x, float y, float z, float out[12]) {
    const float a = yaw * 3.14159265f / 180, p = 15 * 3.14159265f / 180;
    const float W[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
    const float V[3][3] = {{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}};
    const float cam[3] = {0, 3, 9};
    const float world[3] = {x - cam[0], y - cam[1], z - cam[2]};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += V[r][k] * W[k][c];
            out[3 * c + r] = s;
        }
        float t = 0;
        for (int k = 0; k < 3; ++k) t += V[r][k] * world[k];
        out[9 + r] = t;
    }
}

// Every file below tests/data/<folder> into the game folder, as laid out there.
inline void copyDataFolder(const char* folder, const std::filesystem::path& to) {
    const std::filesystem::path from = std::filesystem::path(VTR_TEST_DATA_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const auto target = to / std::filesystem::relative(entry.path(), from);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(entry.path(), target);
    }
}

class ModelDrawGl : public vtrtest::GlFixture {
protected:
    ModelDrawGl() { threaded_ = false; }  // this thread owns the context and draws
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        copyDataFolder("scene", dir_.path());
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_.path());
        fileResetForTests();
        geoResetForTests();
        writeBuiltins();
        writeData();
        // The scene's object tricks, read from their text file (no bin is made here).
        static const TrickLoader tricks = {[](TrickLists* lists) { return trickReloadFromData(scene::kTrickPath, lists); },
                                           nullptr};
        trickResetForTests();
        trickSetLoader(&tricks);
        trickLoad();
        ASSERT_GT(texLoadHeaders(), 0);
        for (const char* name : {"white", "grey", "black", "dummy_bump", "Veraviri_grass", "Veraviri_crate"})
            ASSERT_NE(texLoadByName(name, kTexLoadNowFromMain, 0), nullptr) << name;
        savedChip_ = rdr_caps.chip;
        savedUnits_ = rdr_caps.numTexUnits;
        savedFlags_ = rdr_caps.rdrCapsFlags;
        savedEnabled_ = rdrFeaturesEnabled;
        savedDefaultTexture_ = rtState().defaultTexture;
        savedLight_ = rdrSceneLight();
        rdrFeaturesEnabled = 0;
        settings_.rendererState = &ready_;
        rtSetSettings(settings_);
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");
        // The texture-environment path: fixed-function lighting, the blend modes' combiners.
        rdr_caps.chip = kRdrChipTexEnvCombine;
        rdr_caps.numTexUnits = 3;
        rdr_caps.rdrCapsFlags |= kRdrCapsVbo;
        WCW_ReadState();
        WCW_ResetState();
        rtDrawStateReset();
        rtLoadTexEnvPrograms();
        // The library's white texture is the units' default, as the renderer's start makes it.
        rtState().defaultTexture = uint32_t(texWhite()->actual->id);
        for (int unit = 0; unit < 3; ++unit) WCW_BindTexture(unit, rtState().defaultTexture, GL_TEXTURE_2D);
        RtLightingBlock block{};
        block.color4[0] = block.color4[1] = block.color4[2] = block.color4[3] = 1;
        block.viewMatrix[0] = block.viewMatrix[4] = block.viewMatrix[8] = 1;
        rtSetLightingCmd(&block);
        const PlatGlApi& gl = platGl();
        gl.Viewport(0, 0, kGlWindowWidth, kGlWindowHeight);
        const float n = 0.5f, f = 100, aspect = float(kGlWindowWidth) / kGlWindowHeight, t = n * 0.6f;
        const float proj[16] = {n / (t * aspect), 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                                0, 0, -2 * f * n / (f - n), 0};
        WCW_LoadProjection(proj);
        // No fog: the frame code would set its distances.
        WCW_SetFogForcedOff(1);
        gl.ClearColor(0.35f, 0.45f, 0.6f, 0);
        gl.ClearDepth(1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        // Lights are on the renderer's scale, where 0.25 is full: the paths drawn here count the
        // light (and vertex colours) four times, as full-bright's ambient of 0.25 shows; only
        // the Cg set counts them once.
        rdrSceneLight().ambient[0] = rdrSceneLight().ambient[1] = rdrSceneLight().ambient[2] = 0.08f;
        rdrSceneLight().diffuse[0] = rdrSceneLight().diffuse[1] = rdrSceneLight().diffuse[2] = 0.17f;
        rdrSceneLight().ambient[3] = rdrSceneLight().diffuse[3] = 1;
    }
    void TearDown() override {
        if (window_) {
            for (Model* m : models_) {
                modelFreeVbo(m->vbo);
                m->vbo = nullptr;
                modelFreeRenderSetup(m);
            }
            geoResetForTests();
            texLibraryResetForTests();
            trickResetForTests();
            trickSetLoader(nullptr);
            WCW_SetFogForcedOff(0);
            rtTexEnvProgramsFree();
            rtDrawStateReset();
            rdr_caps.chip = savedChip_;
            rdr_caps.numTexUnits = savedUnits_;
            rdr_caps.rdrCapsFlags = savedFlags_;
            rdrFeaturesEnabled = savedEnabled_;
            // The white texture's name dies with this context: a later context would hand it
            // out again for a texture of its own.
            rtState().defaultTexture = savedDefaultTexture_;
            rdrSceneLight() = savedLight_;
            // The lighting blocks moved the debug primitives' view; later tests draw them at the origin.
            static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            rtSetDebugViewMatrix(kIdentity);
        }
        GlFixture::TearDown();
        cwd_.reset();
    }

    // Before the library and the tricks are read: a test's own textures and tricks.
    virtual void writeData() {}

    // A white texture of alpha 0 with the ColorBlendDual trick: all of it takes the tints.
    static void writeTintableTexture(const char* name) {
        const uint8_t clear[4] = {255, 255, 255, 0};
        writeFile(std::string("texture_library/scene/") + name + ".texture",
                  scene::checkerTexture(std::string("scene/") + name, clear, clear));
        std::ofstream(scene::kTrickPath, std::ios::app) << "\nTexture " << name << "\n\tBlendType ColorBlendDual\nEnd\n";
    }

    Model* loadScene(const char* name) {
        GeoLoadData* gld = geoLoad(scene::kGeoPath, kGeoLoadNow, 0);
        EXPECT_NE(gld, nullptr);
        for (int i = 0; gld && i < gld->header.modelCount; ++i) {
            Model* m = gld->header.models[i];
            if (std::string(m->name) != name) continue;
            geoResolveTexBindsOfModel(m);
            for (int g = 0; g < m->texCount; ++g)
                for (BasicTexture* t : modelGroupBinds(m)[g]->layers)
                    if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
            models_.push_back(m);
            return m;
        }
        ADD_FAILURE() << "no model " << name;
        return nullptr;
    }

    void draw(Model* m, float yaw, float x, float y, float z, uintptr_t colors = 0) {
        ModelInstance inst{};
        inst.model = m;
        inst.binds = modelGroupBinds(m) ? const_cast<TexBind**>(modelGroupBinds(m)) : nullptr;
        inst.alpha = 255;
        inst.brightness = 1;
        inst.vertexColors = colors;
        // A light from above and behind the camera, in view space, on the renderer's scale.
        static const EntLight light{kEntLightOwnDirection, {0.08f, 0.08f, 0.08f, 1}, {0.17f, 0.17f, 0.17f, 1},
                                    {0.35f, 0.8f, 0.5f, 0}, 1, 1};
        inst.light = &light;
        placeMatrix(yaw, x, y, z, inst.matrix);
        modelDrawInstance(&inst, 0, -1);
    }

    std::vector<uint8_t> frame() {
        EXPECT_EQ(platGl().GetError(), GLenum(GL_NO_ERROR));
        return readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    }

    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
    std::vector<Model*> models_;
    RtSettings settings_{};
    uint32_t ready_ = 1;
    uint32_t savedChip_ = 0, savedFlags_ = 0, savedEnabled_ = 0, savedDefaultTexture_ = 0;
    int savedUnits_ = 0;
    RdrSceneLight savedLight_{};
};

}  // namespace modeldrawtest

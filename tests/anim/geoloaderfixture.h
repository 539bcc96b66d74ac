// Shared by the geometry loader tests: a scratch game folder, geometry files from our writer and
// service doubles that record what the loader asked of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"

namespace loadertest {

// What the doubles saw, in order ("freeVbo Slab", "bg_anims 412", ...); main thread only.
inline std::vector<std::string> g_calls;
// Set by a test and counted down by the pendingTextureLoads double.
inline int g_pendingTextures = 0;
// Sum of the weights reported for the bg_anims step; other steps are logged but not added.
inline int64_t g_bytesReported = 0;

inline std::string named(const char* what, const Model* m) { return std::string(what) + " " + (m ? m->name : "?"); }

inline GeoRendererHooks rendererDoubles() {
    // Empty braces zero the struct, so a hook given no double below is null.
    GeoRendererHooks h{};
    h.resolveTexBinds = [](Model* m) { g_calls.push_back(named("binds", m)); };
    h.processFinishedTextures = [] { g_calls.push_back("textures"); };
    // Returns the old value and then lowers it: a start of 2 answers 2, 1, 0 and then stays at 0,
    // so a loop that waits for 0 comes to an end.
    h.pendingTextureLoads = [] { return g_pendingTextures > 0 ? g_pendingTextures-- : 0; };
    h.freeVbo = [](Model* m) { g_calls.push_back(named("freeVbo", m)); };
    h.freeUnpacked = [](Model* m) { g_calls.push_back(named("freeUnpacked", m)); };
    h.freeRenderSetup = [](Model* m) { g_calls.push_back(named("freeRenderSetup", m)); };
    h.redoRenderSetup = [](Model* m) { g_calls.push_back(named("redoRenderSetup", m)); };
    return h;
}
// The loader is given the address of this object, so it has static storage and outlives each test.
inline const GeoRendererHooks kRenderer = rendererDoubles();

// The entries here and in kRelease are matched by position, so they must follow the order in which
// the structs declare their members.
inline const GeoFrameHooks kFrame = {
    [](const char* step, int64_t weight) {
        if (std::string(step) == "bg_anims") g_bytesReported += weight;
        g_calls.push_back(std::string(step) + " " + std::to_string(weight));
    },
    [] { g_calls.push_back("occlusionClear"); },
    [](Model* m) { g_calls.push_back(named("occlusionDrop", m)); },
    [] { g_calls.push_back("resetWelded"); },
};

inline const GeoReleaseHooks kRelease = {
    [](int mode) { g_calls.push_back("groupResetAll " + std::to_string(mode)); },
    [](Model* m, int refresh) { g_calls.push_back(named("freeAllLods", m) + " " + std::to_string(refresh)); },
    nullptr,
    nullptr,
};

// A file of two floor models, "<stem>_a" and "<stem>_b", with a collision grid each.
inline std::string geoFile(const std::string& stem, int version = 8) {
    vtrtest::GeoFileDesc desc;
    desc.version = version;
    desc.texNames = {"Veraviri_stone"};
    for (const char* suffix : {"_a", "_b"}) {
        vtrtest::GeoModelDesc m;
        m.name = stem + suffix;
        // Four corners of a flat square, 10 by 10 at height 0. The triangles 0,1,2 and 2,1,3 share
        // the edge between corners 1 and 2.
        m.verts = {0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10};
        m.tris = {0, 1, 2, 2, 1, 3};
        // One run: texture 0 for both triangles.
        m.texRuns = {{0, 2}};
        vtrtest::GeoGridCell root;
        root.tris = {0, 1};
        m.gridCells = vtrtest::geoWriteCellTree({root});
        m.grid = {0, 0, 0, 0, 32, 0, 0, 0};
        desc.models.push_back(m);
    }
    return vtrtest::geoWriteFile(desc);
}

// Compares whole strings, arguments included, and finds a call anywhere in the log. It says
// nothing about order, and old calls still match until a test clears the log.
inline bool saw(const std::string& call) {
    for (const std::string& c : g_calls) {
        if (c == call) return true;
    }
    return false;
}

class LoaderTest : public ::testing::Test {
protected:
    LoaderTest() : cwd(dir.path()) {
        fileResetForTests();
        errorResetCallSites();
        geoResetForTests();
        geoSetRendererHooks(&kRenderer);
        geoSetFrameHooks(&kFrame);
        geoSetReleaseHooks(&kRelease);
        // Cleared after the resets and hook changes, so that anything those record is not counted
        // as the test's own.
        g_calls.clear();
        g_pendingTextures = 0;
        g_bytesReported = 0;
    }
    ~LoaderTest() override {
        // The reset runs while the renderer doubles are still installed, so releases it causes
        // reach them. Only then are the hooks taken away.
        geoResetForTests();
        geoSetRendererHooks(nullptr);
    }

    // The returned name is relative to the scratch folder, which is also the working directory, so
    // tests can pass it to geoLoad as it is.
    std::string put(const std::string& stem) {
        const std::string name = "object_library/" + stem + ".geo";
        dir.write(name, geoFile(stem));
        return name;
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before cwd
    // is set from its path, and must outlive it.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

}  // namespace loadertest

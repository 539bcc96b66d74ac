// A game folder holding the sample effect files of tests/data/fx, loaded through the real
// loader, with the warning log and error reports captured.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "anim/seqstate.h"
#include "app/cmdgamevars.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/warnlog.h"
#include "support/errorcapture.h"
#include "fxfixture.h"

namespace fxtest {

class FxData : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        saved_ = g_gameVars;
        gfxWarningSetFolder(dir.path().c_str());
        gfxWarningReset();
        fxHandleResetForTests();
        seqLoadStateBits();
        std::filesystem::create_directories(dir.file("data"));
        std::filesystem::copy(std::string(VTR_TEST_DATA_DIR) + "/fx", dir.file("data/fx"),
                              std::filesystem::copy_options::recursive);
        reload();
    }
    void TearDown() override {
        fxInfoFreeAll();
        g_gameVars = saved_;
        gfxWarningSetFolder(nullptr);
        GameFolder::TearDown();
    }
    // The file layer restarted on the folder as it is, and the definitions loaded again. The
    // load runs without "fxdebug" (whose file checks need data the samples do not carry); the
    // first-use warnings are then shown.
    // The cache is removed first unless kept, so that changed text files are read.
    void reload(bool keepCache = false) {
        if (!keepCache) std::filesystem::remove(dir.file("data/bin/fxinfo.bin"));
        fileResetForTests();
        fileDataDirInit();
        g_gameVars.fxdebug = 0;
        errors.clear();
        loadOk = fxLoadFxInfos();
        g_gameVars.fxdebug = 1;
        gfxWarningReset();
    }

    vtrtest::ErrorCapture errors;
    bool loadOk = false;
    GameCmdVars saved_{};
};

// The samples with a fresh engine, a frame step of one time unit and a neutral camera.
class FxEngineData : public FxData {
protected:
    void SetUp() override {
        FxData::SetUp();
        fxEngineResetForTests();
        savedStep_ = frameTimeStep;
        frameTimeStep = 1;
        cam_info = CameraInfo{};
    }
    void TearDown() override {
        fxEngineResetForTests();
        frameTimeStep = savedStep_;
        FxData::TearDown();
    }
    float savedStep_ = 0;
};

}  // namespace fxtest

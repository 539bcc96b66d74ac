// The effect tests' common set-up: a fresh handle table, the warning log shown (fxdebug bit 0)
// and written into a scratch folder, and a way to read what was warned.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "fx/fxhandle.h"
#include "graphics/warnlog.h"
#include "support/testutil.h"

namespace fxtest {

// What the warning log holds, for both fixtures.
inline std::string warnings() { return gfxWarningText(); }
inline bool warned(const std::string& piece) { return warnings().find(piece) != std::string::npos; }
inline int countOf(const std::string& piece) {
    const std::string all = warnings();
    int n = 0;
    for (size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + 1)) ++n;
    return n;
}

class FxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_gameVars;
        g_gameVars.fxdebug = 1;
        gfxWarningSetFolder(dir_.path().c_str());
        gfxWarningReset();
        fxHandleResetForTests();
    }
    void TearDown() override {
        g_gameVars = saved_;
        gfxWarningSetFolder(nullptr);
    }
    vtrtest::TempDir dir_;
    GameCmdVars saved_{};
};

}  // namespace fxtest

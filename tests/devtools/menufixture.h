// The test ground of the editor's menus, tracker list, properties and map files: the tools'
// fixture in a scratch folder (its "data/" the data folder, its settings store and per-user
// data folder fresh), the modifier keys scripted, and these modules back at their start.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "devtools/editfiles.h"
#include "devtools/editmenus.h"
#include "devtools/editprops.h"
#include "devtools/edittrackers.h"
#include "devtools/tkpanel.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "toolfixture.h"

namespace menutest {

inline bool& shiftHeld() {
    static bool held = false;
    return held;
}
inline bool& controlHeld() {
    static bool held = false;
    return held;
}

class MenuTest : public tooltest::ToolTest {
protected:
    vtrtest::TempDir dir;
    std::unique_ptr<vtrtest::ScopedSettingsFolder> settings;
    std::unique_ptr<vtrtest::ScopedGameFolder> cwd;
    std::string savedDataHome;

    void SetUp() override {
        ToolTest::SetUp();
        settings = std::make_unique<vtrtest::ScopedSettingsFolder>();
        cwd = std::make_unique<vtrtest::ScopedGameFolder>(dir.path());
        std::filesystem::create_directories("data");
        if (const char* h = std::getenv("XDG_DATA_HOME")) savedDataHome = h;
        setenv("XDG_DATA_HOME", (dir.path() + "/share").c_str(), 1);
        reset();
        editMenuSetFilePath((dir.path() + "/editmenu.txt").c_str());
        shiftHeld() = controlHeld() = false;
        editEnvironment().modifierHeld = [](int which) { return which == 0 ? controlHeld() : shiftHeld(); };
    }
    void TearDown() override {
        reset();
        editMenuSetFilePath(nullptr);
        if (savedDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        cwd.reset();
        settings.reset();
        ToolTest::TearDown();
    }
    static void reset() {
        editPropsResetForTests();
        editMenusResetForTests();
        editTrackersResetForTests();
        editFilesResetForTests();
        editorUIResetForTests();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace menutest

// Keeps the settings store of a test program away from the real user's settings.
#pragma once

#include "platform/settingsstore.h"
#include "support/testutil.h"

#include <cstdlib>
#include <string>

namespace vtrtest {

// Every program that includes this points $XDG_CONFIG_HOME at a scratch folder before main, so
// that even the store's default folder is never the user's.
inline TempDir& settingsScratchHome() {
    static TempDir home;
    return home;
}
inline const bool kSettingsHomeIsolated = [] {
    setenv("XDG_CONFIG_HOME", settingsScratchHome().path().c_str(), 1);
    return true;
}();

// A fresh settings folder (and game folder, "<folder>/game") for one test.
class ScopedSettingsFolder {
public:
    ScopedSettingsFolder() {
        (void)kSettingsHomeIsolated;
        settingsSetFolders(dir_.path().c_str(), gameFolder().c_str());
    }
    ~ScopedSettingsFolder() { settingsSetFolders(nullptr, nullptr); }
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

    const std::string& path() const { return dir_.path(); }
    std::string gameFolder() const { return dir_.path() + "/game"; }
    std::string file(SettingsRoot root) const {
        return dir_.path() + "/" + settingsRootName(root) + ".reg";
    }
    // Forgets what the store read, as a new process would.
    void reload() const { settingsSetFolders(dir_.path().c_str(), gameFolder().c_str()); }
    void write(const std::string& name, const std::string& bytes) const { dir_.write(name, bytes); }

private:
    TempDir dir_;
};

}  // namespace vtrtest

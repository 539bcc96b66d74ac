// For fuzz programs that reach the settings store or the user's private files: a settings
// folder of the run's own under /tmp, removed with what it holds when the run ends.
#pragma once

#include "fuzzutil.h"
#include "platform/settingsstore.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string& scratchSettingsFolder() {
    static std::string folder;
    return folder;
}

inline void useScratchSettingsFolder() {
    char tmpl[] = "/tmp/vtr-fuzz-XXXXXX";
    check(mkdtemp(tmpl) != nullptr);
    scratchSettingsFolder() = tmpl;
    settingsSetFolders(tmpl, tmpl);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchSettingsFolder(), ignored);
    });
}

}  // namespace fuzz

// The folders a started client keeps its settings, data, state and caches in: fresh for each
// start, so that no client a test starts reads or changes the user's own (a loading-progress
// record left by a killed run would show the next start the crash prompt). A test may also point
// the test program's own home and XDG folders at a scratch folder (trapUserFolders), so that
// nothing it starts without folders of its own reaches the user's either, and ask afterwards
// whether a client wrote there.
#pragma once

#include "support/testutil.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vtrtest {

inline constexpr const char* kClientFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                         "XDG_STATE_HOME", "XDG_CACHE_HOME"};

// "NAME=<root>/<name>" for each variable (created, as the user's own would be).
inline std::vector<std::string> clientFolderEnv(const std::string& root) {
    std::vector<std::string> env;
    for (const char* name : kClientFolderVariables) {
        const std::string folder = root + "/" + name;
        std::filesystem::create_directories(folder);
        env.push_back(std::string(name) + "=" + folder);
    }
    return env;
}

inline TempDir& clientFoldersTrap() {
    static TempDir trap;
    return trap;
}
// Points this program's home and XDG folders at the trap (once; the environment stays so).
inline void trapUserFolders() {
    static const bool trapped = [] {
        for (const std::string& entry : clientFolderEnv(clientFoldersTrap().path())) {
            const size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
        }
        return true;
    }();
    (void)trapped;
}

// Whether anything made the client's folder ("vtr") in the trap.
inline bool clientFoldersTrapTouched() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(clientFoldersTrap().path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == "vtr") return true;
    return false;
}

// One client start's folders; env() adds them to the given environment entries, which win
// where they name the same variable.
class ClientFolders {
public:
    std::vector<std::string> env(const std::vector<std::string>& given = {}) const {
        std::vector<std::string> out = given;
        for (const std::string& entry : clientFolderEnv(dir_.path())) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool named = false;
            for (const std::string& g : given) named = named || g.compare(0, name.size(), name) == 0;
            if (!named) out.push_back(entry);
        }
        return out;
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace vtrtest

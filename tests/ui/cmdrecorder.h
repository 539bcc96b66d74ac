// A key profile on top of the stack that takes every command line the interface runs and keeps
// it, so that a test sees exactly what went to the command parser.
#pragma once

#include <string>
#include <vector>

#include "app/keybind.h"

namespace uitest {

class CommandRecorder {
public:
    void start() {
        lines().clear();
        profile_ = KeyBindProfile{};
        profile_.handler = [](const char* line, int, int) {
            lines().push_back(line);
            return 1;
        };
        keybind_pushProfile(&profile_);
    }
    void stop() { keybind_popProfile(&profile_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> ran;
        return ran;
    }

private:
    KeyBindProfile profile_{};
};

}  // namespace uitest

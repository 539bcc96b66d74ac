// A key-binding profile that catches the console lines the windows run, before any command
// table sees them, into the test's list.
#pragma once

#include <string>
#include <vector>

#include "app/keybind.h"

namespace socialtest {

inline std::vector<std::string>*& recordedLinesTarget() {
    static std::vector<std::string>* target = nullptr;
    return target;
}

// The one recording profile, now filling the list given.
inline KeyBindProfile* lineRecorder(std::vector<std::string>* into) {
    static KeyBindProfile* profile = [] {
        auto* p = new KeyBindProfile{};
        p->handler = [](const char* line, int, int) {
            if (recordedLinesTarget()) recordedLinesTarget()->push_back(line);
            return 1;
        };
        return p;
    }();
    recordedLinesTarget() = into;
    return profile;
}

}  // namespace socialtest

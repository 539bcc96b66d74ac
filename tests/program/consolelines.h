// The lines the console prints while a test captures them.
#pragma once

#include <string>
#include <vector>

#include "file/conprint.h"

namespace clienttest {

inline std::vector<std::string>& console() {
    static std::vector<std::string> lines;
    return lines;
}
// From now on each line the console prints is kept in `console()`, which starts empty.
inline void captureConsole() {
    console().clear();
    conSetLinePrinter([](const char* line) { console().emplace_back(line); });
}
inline void releaseConsole() { conSetLinePrinter(nullptr); }

}  // namespace clienttest

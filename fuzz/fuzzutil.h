// Shared by the fuzz programs: a sink for the error reports bad input is expected to cause,
// and a check that stops the run when an invariant breaks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/startup.h"
#include "file/conprint.h"
#include "system/error.h"

namespace fuzz {

inline void quiet(const char*) {}

// Some reports also print a console line beside the error callback ("ERRORLOG FILEERROR: ...",
// on standard output); a fuzz run has no use for them, and millions of them slow it down.
inline void quietConsole() {
    static const bool done = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)done;
}

// What every fuzz program does before its first input: the reports bad input causes go to
// quiet callbacks, alerts print a console line instead of a box, and the console (standard
// output) goes nowhere. libFuzzer's own lines and crash reports stay on standard error. A target
// that checks the reports installs its own callback over these.
inline bool quietRun() {
    quietConsole();
    errorSetCallback(&quiet);
    conSetLinePrinter(&quiet);
    g_noPopup = 1;
    return true;
}
inline const bool kQuietRun = quietRun();

// A scratch path of this process in the temporary folder: runs of the same target side by side
// (from several checkouts on one machine) must not share their files.
// Each is removed, with whatever was made under it, when the run ends.
inline std::filesystem::path tempPath(const char* name) {
    struct Sweep {
        std::vector<std::filesystem::path> paths;
        ~Sweep() {
            std::error_code ignored;
            for (const std::filesystem::path& p : paths) std::filesystem::remove_all(p, ignored);
        }
    };
    static Sweep sweep;
    std::filesystem::path p = std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()));
    if (std::find(sweep.paths.begin(), sweep.paths.end(), p) == sweep.paths.end()) sweep.paths.push_back(p);
    return p;
}

// An input in two parts: up to its first zero byte, and what follows it (hasRest false when
// there is no zero byte).
struct TwoParts {
    std::string first, rest;
    bool hasRest;
};
inline TwoParts splitAtZero(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    if (cut == std::string::npos) return {input, std::string(), false};
    return {input.substr(0, cut), input.substr(cut + 1), true};
}

inline void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace fuzz

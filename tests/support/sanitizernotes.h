// What a sanitizer runtime adds to a child's error stream, taken out before the stream is
// compared with what the program wrote.
#pragma once

#include <string>

namespace vtrtest {

// The stream without the runtimes' own lines ("==<pid>==..."): a child forked from a program
// with other threads, ending through exit(), gets LeakSanitizer's note that it could not stop
// them.
inline bool isSanitizerNote(const std::string& line) {
    if (line.compare(0, 2, "==") != 0) return false;
    std::size_t digits = line.find_first_not_of("0123456789", 2);
    return digits > 2 && digits != std::string::npos && line.compare(digits, 2, "==") == 0;
}

inline std::string withoutSanitizerNotes(const std::string& err) {
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        std::size_t next = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(at, next - at);
        if (!isSanitizerNote(line)) kept += line;
        at = next;
    }
    return kept;
}

}  // namespace vtrtest

// The C-style preprocessor of the Cg layer: a Cg source here is ARB program assembly with
// #define, #undef, #include, #if/#ifdef/#ifndef/#elif/#else/#endif and #error lines ("#sampler"
// lines are kept for the layer). Lines
// that start with "#" and no known directive are assembly comments and are dropped.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Nested includes stop here with an error (a file that includes itself ends the same way).
inline constexpr int kCgMaxIncludeDepth = 16;

struct CgPreprocessInput {
    const char* text = "";
    const char* name = "program";  // for error lines
    // -D NAME[=VALUE] in order; a later one wins. A name without a value is "1".
    std::vector<std::pair<std::string, std::string>> defines;
    // -I folders, searched after the include callback.
    std::vector<std::string> includeDirs;
    // Answers the text of an include by the name written in the directive; false when unknown.
    bool (*include)(void* user, const char* name, std::string* text) = nullptr;
    void* user = nullptr;
};

// True with the expanded text in *out; false with "name(line) : error: message" in *error.
bool cgPreprocess(const CgPreprocessInput& input, std::string* out, std::string* error);

// Fuzzes the console lines built from other players' names (up to three names, one a line):
// a refused name holds a double quote, "$$" or a control character; an accepted line is one
// command for the parser's "$$" rule and splits back into the verb and exactly the names given.
#include "fuzzutil.h"
#include "core/tokenize.h"
#include "hud/cmdline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool unsafe(const std::string& s) {
    if (s.find("$$") != std::string::npos) return true;
    for (unsigned char c : s)
        if (c == '"' || c < 0x20 || c == 0x7F) return true;
    return false;
}

// The command parser's split: a "$$" with an even number of double quotes before it.
bool splitsIntoPieces(const std::string& line) {
    for (size_t at = line.find("$$"); at != std::string::npos; at = line.find("$$", at + 1)) {
        size_t quotes = 0;
        for (size_t i = 0; i < at; ++i) quotes += line[i] == '"';
        if (quotes % 2 == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (names.size() < 3) {
        const size_t end = text.find('\n', start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    bool anyUnsafe = false;
    for (const std::string& n : names) anyUnsafe |= unsafe(n) || std::memchr(n.data(), 0, n.size()) != nullptr;
    std::string line;
    bool built = false;
    switch (names.size()) {
    case 1: built = cmdLineBuild(&line, "i", {names[0].c_str()}); break;
    case 2: built = cmdLineBuild(&line, "i", {names[0].c_str(), names[1].c_str()}); break;
    default: built = cmdLineBuild(&line, "i", {names[0].c_str(), names[1].c_str(), names[2].c_str()}); break;
    }
    // A NUL ends a name early: what is left of it is judged.
    bool cutUnsafe = false;
    for (const std::string& n : names) cutUnsafe |= unsafe(std::string(n.c_str()));
    fuzz::check(built == !cutUnsafe);
    if (!built) {
        fuzz::check(line.empty());
        fuzz::check(anyUnsafe);
        return 0;
    }
    fuzz::check(!splitsIntoPieces(line));
    std::vector<char> copy(line.begin(), line.end());
    copy.push_back('\0');
    char* words[8] = {};
    const int n = tokenizeLine(copy.data(), words, 8, nullptr);
    fuzz::check(n == int(names.size()) + 1);
    fuzz::check(std::strcmp(words[0], "i") == 0);
    for (size_t i = 0; i < names.size(); ++i) fuzz::check(std::strcmp(words[i + 1], names[i].c_str()) == 0);
    return 0;
}

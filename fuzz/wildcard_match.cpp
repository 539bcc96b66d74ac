// Fuzzes the wildcard and file-pattern matchers with a pattern and a name (patterns come from
// data files and console commands), checking the wildcard matcher against a plain table of
// every split.
#include "fuzzutil.h"
#include "system/textutil.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool sameUnderPathRule(char a, char b) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c == '\\' ? '/' : c; };
    return fold(a) == fold(b);
}

// match[i][j]: the first i pattern characters match the first j text characters.
bool reference(const std::string& p, const std::string& t) {
    std::vector<std::vector<char>> match(p.size() + 1, std::vector<char>(t.size() + 1, 0));
    match[0][0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        for (size_t j = 0; j <= t.size(); ++j) {
            if (p[i - 1] == '*')
                match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
            else
                match[i][j] = j > 0 && match[i - 1][j - 1] && sameUnderPathRule(p[i - 1], t[j - 1]);
        }
    }
    return match[p.size()][t.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string pattern = input.substr(0, cut);
    std::string name = cut == std::string::npos ? "" : input.substr(cut + 1);
    pattern = pattern.c_str();   // as a C string: up to the first zero byte
    name = name.c_str();
    bool matched = wildcardMatch(pattern.c_str(), name.c_str());
    if (pattern.size() <= 64 && name.size() <= 256 && matched != reference(pattern, name)) __builtin_trap();
    wildcardMatchPrefix(pattern.c_str(), name.c_str());
    if (fileSpecMatch(pattern.c_str(), name.c_str()) && std::string(fileSpecMatchedPart()).size() > name.size())
        __builtin_trap();
    fileSpecEqual(name.c_str(), pattern.c_str());
    return 0;
}

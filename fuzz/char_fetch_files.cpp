// Fuzzes the developer character fetch tool's readers of outside files: the source server list
// and a character file's "AuthName" rewrite. Input: a selector byte (bit 0: the list), then
// the file's bytes.
#include "frontend/charfetch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > kCharFetchFileMax) return 0;
    const std::string text(reinterpret_cast<const char*>(in + 1), size - 1);
    if (in[0] & 1) {
        const std::vector<std::string> sources = charFetchParseSources(text);
        check(sources.size() <= size_t(kCharFetchSourcesMax));
        for (const std::string& s : sources) {
            check(!s.empty() && s.size() <= size_t(kCharFetchSourceChars));
            check(s.find_first_of("\r\n") == std::string::npos);
            // What may reach a tool never starts an option or leaves the folder.
            if (charFetchNameAllowed(s)) check(s[0] != '-' && s.find('/') == std::string::npos);
        }
        return 0;
    }
    std::string rewritten = text;
    const bool done = charFetchRewriteAuth(&rewritten, "veraviri");
    if (!done) {
        check(rewritten == text);
        return 0;
    }
    // Everything before the value is kept; the value is the quoted account, then the line's end.
    const size_t key = text.find("AuthName");
    const size_t quote = text.find('"', key);
    check(rewritten.compare(0, quote, text, 0, quote) == 0);
    check(rewritten.compare(quote, 10, "\"veraviri\"") == 0);
    return 0;
}

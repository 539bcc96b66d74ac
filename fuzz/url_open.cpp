// Fuzzes the web-address check in front of the desktop's opener: whatever it lets through is
// an http(s) address with a host and no spaces or control characters, handed over unchanged.
#include "fuzzutil.h"
#include "platform/urlopen.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
std::string g_opened;
bool record(const char* url) {
    g_opened = url;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platformSetUrlOpener(&record);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* url = text.c_str();
    g_opened.clear();
    const bool accepted = platformOpenUrl(url);
    if (accepted != !g_opened.empty() || (accepted && g_opened != url)) __builtin_trap();
    if (!accepted) return 0;
    const size_t length = std::strlen(url);
    if (length > size_t(kUrlOpenMaxLength)) __builtin_trap();
    const size_t scheme = strncasecmp(url, "https://", 8) == 0 ? 8 : strncasecmp(url, "http://", 7) == 0 ? 7 : 0;
    if (!scheme || length <= scheme || url[scheme] == '/') __builtin_trap();
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(url[i]) <= ' ' || url[i] == 0x7f) __builtin_trap();
    return 0;
}

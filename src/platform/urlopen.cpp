// Web addresses opened in the desktop's own browser.
#include "platform/urlopen.h"

#include "platform/spawn.h"

#include <cstring>
#include <strings.h>

namespace {

// Checks an address, then passes it to the opener in g_opener or, when none is set, to a detached
// xdg-open process. The check comes first in platformOpenUrl, so a replacement opener gets only
// accepted addresses too.
bool startDesktopOpener(const char* url) {
    const char* argv[] = {"xdg-open", url, nullptr};
    ProcessSpawnOptions options;
    options.start = ProcessStart::Detached;
    options.searchPath = true;
    return processSpawn(argv, options) != 0;
}

PlatformUrlOpener g_opener = nullptr;

// The result doubles as the index of the host's first byte; 0 means any other scheme.
std::size_t schemeLength(const char* url) {
    if (strncasecmp(url, "https://", 8) == 0) return 8;
    if (strncasecmp(url, "http://", 7) == 0) return 7;
    return 0;
}

}  // namespace

bool platformUrlIsWeb(const char* url) {
    if (!url) return false;
    // The scan stops one byte past the limit, so 2049 stands for every longer string.
    const std::size_t length = strnlen(url, kUrlOpenMaxLength + 1);
    if (length > std::size_t(kUrlOpenMaxLength)) return false;
    const std::size_t scheme = schemeLength(url);
    if (!scheme) return false;
    // A host must follow: "http:///etc/passwd" names none.
    const char first = url[scheme];
    if (!first || first == '/' || first == '?' || first == '#') return false;
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

bool platformOpenUrl(const char* url) {
    if (!platformUrlIsWeb(url)) return false;
    return g_opener ? g_opener(url) : startDesktopOpener(url);
}

void platformSetUrlOpener(PlatformUrlOpener opener) { g_opener = opener; }

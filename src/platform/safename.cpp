// Names of system objects (lock files, shared memory) made from any text.
#include "platform/safename.h"

#include <cstdint>
#include <cstdio>

namespace {

uint64_t fnv1a64(const char* s) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (; *s; ++s)
        h = (h ^ uint8_t(*s)) * 0x100000001b3ULL;
    return h;
}

}  // namespace

std::string safeNameFor(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (out.size() > kSafeNameMax) {
        char hash[24];
        std::snprintf(hash, sizeof(hash), "~%016llx",
                      static_cast<unsigned long long>(fnv1a64(text)));
        out.resize(kSafeNameKeep);
        out += hash;
    }
    return out;
}

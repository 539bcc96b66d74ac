// The system's own text faces: fixed paths of the Debian font packages, so no outside setting
// can change which file is read.
#include "platform/sysfont.h"

#include "platform/fs.h"

#include <cstdio>

namespace {

// In order of preference; each is a plain Latin face of a common Debian package.
constexpr const char* kSansFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",               // fonts-dejavu-core
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",  // fonts-liberation2
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",   // fonts-liberation
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",               // fonts-freefont-ttf
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",           // fonts-noto-core
};

}  // namespace

bool sysFontFindSans(char* out, size_t size) {
    if (!out || size == 0) return false;
    out[0] = '\0';
    for (const char* path : kSansFaces) {
        if (!fsIsRegularFile(path)) continue;
        const int n = std::snprintf(out, size, "%s", path);
        if (n > 0 && size_t(n) < size) return true;
        out[0] = '\0';
        return false;
    }
    return false;
}

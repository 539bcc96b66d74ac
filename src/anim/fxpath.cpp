// FX names from data-file paths.
#include "anim/fxpath.h"

#include "core/nocase.h"

// Cuts after the first "/FX/", either slash and any letter case, so "a\fx/b.fx" gives "b.fx"; null
// gives an empty string.
const char* fxPathCut(const char* path) {
    if (!path) return "";
    for (const char* p = path; *p; ++p) {
        if ((*p == '/' || *p == '\\') && nocase::compareN(p + 1, "FX", 2) == 0 && (p[3] == '/' || p[3] == '\\')) {
            path = p + 4;
            break;
        }
    }
    while (*path == '/' || *path == '\\') ++path;
    return path;
}

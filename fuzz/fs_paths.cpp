// Fuzzes canonical path making and directory-search patterns with arbitrary texts (paths and
// file descs reach them from data files and commands).
#include "fuzzutil.h"
#include "system/fsutil.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kNames[] = {"a.txt", "B.TXT", "noext", "x.y.z"};
std::string g_folder;

void removeFolder() {
    for (const char* name : kNames) unlink((g_folder + "/" + name).c_str());
    rmdir(g_folder.c_str());
}

// A small folder to search, made once and removed at exit.
const std::string& searchFolder() {
    if (g_folder.empty()) {
        char tmpl[] = "/tmp/vtr-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        g_folder = tmpl;
        for (const char* name : kNames) {
            std::string path = g_folder + "/" + name;
            if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
        }
        std::atexit(removeFolder);
    }
    return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));

    char buf[512];
    if (char* out = makeCanonicalAbsolutePath(text.c_str(), buf, sizeof(buf))) {
        std::string path = out;
        // Always absolute, never with "." or ".." components or an empty one past the root.
        bool rooted = path[0] == '/' || (path.size() >= 3 && path[1] == ':' && path[2] == '/');
        if (!rooted || path.find("/./") != std::string::npos || path.find("/../") != std::string::npos)
            __builtin_trap();
        std::size_t rootEnd = path.compare(0, 2, "//") == 0 ? 2 : path.find('/') + 1;
        if (path.find("//", rootEnd) != std::string::npos) __builtin_trap();
        if (path.size() > rootEnd && path.back() == '/') __builtin_trap();
    }

    // Patterns only: keep the search inside the scratch folder.
    if (text.find('/') == std::string::npos && text.find('\\') == std::string::npos) {
        std::string pattern = searchFolder() + "/" + text;
        FindFileData found;
        int slot = 0;
        if (findFirstFileSafe(pattern.c_str(), &slot, &found)) {
            int guard = 0;
            while (findNextFileSafe(slot, &found) && ++guard < 100) {
            }
            findCloseSafe(slot);
        }
    }
    return 0;
}

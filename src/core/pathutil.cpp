// Path fixes in place: slash direction, doubled slashes, file and folder parts, absolute paths.
#include "core/pathutil.h"

#include "core/estring.h"

#include <cstring>

namespace {

bool isSlash(char c) { return c == '/' || c == '\\'; }

// Copies at most size - 1 bytes of text to out and terminates it; answers the bytes copied.
size_t copyCut(char* out, size_t size, const char* text, size_t length) {
    if (size == 0) return 0;
    if (length > size - 1) length = size - 1;
    std::memmove(out, text, length);
    out[length] = '\0';
    return length;
}

// Appends text to out (terminated, holding used bytes) within size bytes.
size_t appendCut(char* out, size_t size, size_t used, const char* text) {
    return used + copyCut(out + used, size - used, text, std::strlen(text));
}

// forwardSlashes' loop; answers the new length.
size_t forwardSlashesLength(char* path) {
    char* out = path;
    for (const char* in = path; *in; ++in) {
        char c = *in == '\\' ? '/' : *in;
        // The first two output characters are never dropped: "//server" must survive.
        if (c == '/' && out - path >= 2 && out[-1] == '/') continue;
        *out++ = c;
    }
    *out = '\0';
    return size_t(out - path);
}

}  // namespace

char* forwardSlashes(char* path) {
    if (path) forwardSlashesLength(path);
    return path;
}

void estrForwardSlashes(char** handle) {
    if (!handle || !*handle) return;
    estrSetSize(handle, int(forwardSlashesLength(*handle)));
}

char* backSlashes(char* path) {
    if (!path) return path;
    for (char* p = path; *p; ++p)
        if (*p == '/') *p = '\\';
    return path;
}

char* collapseDoubleSlashes(char* path) {
    if (!path) return path;
    char* out = path;
    for (const char* in = path; *in; ++in) {
        if (*in == '/' && out > path && out[-1] == '/') continue;
        *out++ = *in;
    }
    *out = '\0';
    return path;
}

char* makeAbsolutePath(const char* path, char* out, const char* base) {
    if (!out) return out;
    if (!path) path = "";
    if (isSlash(path[0]) || (path[0] && path[1] == ':') || !base) {
        copyCut(out, kPathMax, path, std::strlen(path));
        return out;
    }
    size_t used = copyCut(out, kPathMax, base, std::strlen(base));
    if (used == 0 || !isSlash(out[used - 1])) used = appendCut(out, kPathMax, used, "/");
    appendCut(out, kPathMax, used, path);
    return out;
}

const char* getFileName(const char* path) {
    if (!path) return path;
    const char* cut = std::strrchr(path, '/');
    if (!cut) cut = std::strrchr(path, '\\');
    return cut ? cut + 1 : path;
}

char* getFileName(char* path) { return const_cast<char*>(getFileName(static_cast<const char*>(path))); }

char* getFileNameNoExt(char* out, int size, const char* path) {
    if (!out || size <= 0) return out;
    const char* name = path ? getFileName(path) : "";
    copyCut(out, size_t(size), name, std::strlen(name));
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
    return out;
}

char* getDirectoryOnly(char* path) {
    if (!path) return path;
    char* cut = nullptr;
    for (char* p = path; *p; ++p)
        if (isSlash(*p)) cut = p;
    if (!cut) return path;
    *cut = '\0';
    // "C:\file" leaves "C:", which names the drive's current folder rather than its root; the
    // byte of the slash just cut is room for the backslash that makes it the root again.
    if (cut == path + 2 && path[1] == ':') {
        cut[0] = '\\';
        cut[1] = '\0';
    }
    return path;
}

const char* pathInSubfolder(const char* path, const char* subfolder) {
    thread_local char buffer[kPathInSubfolderSize];
    if (!path) path = "";
    if (!subfolder) subfolder = "";
    const char* name = getFileName(path);
    size_t folderLength = name > path ? size_t(name - path - 1) : 0;
    size_t used = copyCut(buffer, sizeof buffer, path, folderLength);
    if (name > path) used = appendCut(buffer, sizeof buffer, used, "/");
    used = appendCut(buffer, sizeof buffer, used, subfolder);
    used = appendCut(buffer, sizeof buffer, used, "/");
    appendCut(buffer, sizeof buffer, used, name);
    return buffer;
}

const char* folderPathNormalize(const char* path) {
    thread_local char buffer[kPathMax];
    size_t n = copyCut(buffer, sizeof buffer, path ? path : "", path ? std::strlen(path) : 0);
    backSlashes(buffer);
    while (n > 0 && buffer[n - 1] == '\\') buffer[--n] = '\0';
    char* start = buffer;
    if (n >= 2 && buffer[1] == ':') start += 2;
    while (*start == '\\') ++start;
    std::memmove(buffer, start, std::strlen(start) + 1);
    return buffer;
}

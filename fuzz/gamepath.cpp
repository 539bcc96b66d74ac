// Fuzzes game-path parsing and resolution: the disk, archive and safe-path tests, and the folder
// cache's merge and lookup of arbitrary names, which must never put a name that climbs out of
// the data folders into the tree.
#include "file/file.h"
#include "fuzzutil.h"
#include "file/foldercache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The path between two '/', backslashes made '/', for looking for whole components.
std::string components(const char* path) {
    std::string text = path;
    for (char& c : text)
        if (c == '\\') c = '/';
    return "/" + text + "/";
}

bool climbsOut(const char* path) {
    return std::strchr(path, ':') || components(path).find("/../") != std::string::npos;
}

void checkTree(const FolderNode* first) {
    for (const FolderNode* n = first; n; n = n->next) {
        fuzz::check(std::strcmp(n->name, "..") && !std::strchr(n->name, ':') && n->name[0]);
        checkTree(n->firstChild);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const char* path = input.c_str();
    bool safe = fileIsSafeGamePath(path);
    fuzz::check(safe != climbsOut(path));
    fuzz::check(!fileIsArchivePath(path) || std::strchr(path, ':'));
    fileIsAbsolutePath(path);
    FolderCacheIsExcluded(path);
    char out[kFilePathSize];
    fileUpperForwardCopy(out, path);
    fileForwardCopy(out, path);

    static bool once = [] {
        FolderCacheSetUpdates(false);
        return true;
    }();
    (void)once;
    FolderCache* cache = FolderCacheCreate();
    FolderCacheSetMode(kPigModeSemiProduction);
    bool created = false;
    FolderNode* node = FolderNodeAddPath(&cache->first, &cache->last, nullptr, path, 1, 1, 0, -1, &created);
    checkTree(cache->first);
    fuzz::check(!node || safe);
    // A file added by a plain path is found by it again.
    bool plain = components(path).find("/./") == std::string::npos;
    fuzz::check(!node || !plain || (node->flags & kFolderNodeFolder) || FolderNodeFind(cache->first, path) == node);
    char real[kFilePathSize * 2];
    FolderCacheLocate(cache, path, real, sizeof real, nullptr);
    FolderCacheDestroy(cache);
    return 0;
}

// The texture-library index and the minimap picture of duplicated vis-tray defs.
#include "world/texlibindex.h"

#include <cstdio>
#include <cstring>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "system/fsutil.h"
#include "world/group.h"
#include "world/groupprops.h"

namespace {

// Keeps a set of lower-case texture names in one string-keyed table and answers whether a name is
// in it. The first init or lookup scans the data folders to fill it, and a folder callback then
// adds or removes single names. Adding, removing and looking up all go through indexName, so a
// path, a base name and a name with the extension meet at the same key.
constexpr char kFolder[] = "texture_library";
constexpr char kExtension[] = ".texture";

StashTable g_index;
bool g_watching;

// The lower-case base name without its extension; false for a name the index leaves out.
bool indexName(const char* name, char* out, size_t size) {
    if (!name) return false;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    // A path ending in '/' leaves an empty base and is refused too.
    if (!*base || *base == '_') return false;
    std::snprintf(out, size, "%s", base);
    const size_t n = std::strlen(out), m = std::strlen(kExtension);
    // "maps/Foo.Texture" ends as "foo". The test n > m keeps a bare ".texture" from being cut down
    // to an empty key.
    if (n > m && nocase::equal(out + n - m, kExtension)) out[n - m] = 0;
    for (char* c = out; *c; ++c)
        *c = char(nocase::fold(static_cast<unsigned char>(*c)));
    return *out != 0;
}

int scanEntry(const char*, FileScanData* data) {
    if (data->name[0] == '_') return 0;  // nor anything inside such a folder
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (nocase::endsWith(data->name, kExtension)) texLibraryIndexAdd(data->name);
    return 0;
}

void onChange(const char* path, int) {
    texLibraryIndexFileChanged(path);
}

StashTable index() {
    if (!g_index)
        g_index = stashTableCreateWithStringKeys(kTexLibraryIndexSlots, kStashCreateCopyKeys,
                                                 __FILE__, __LINE__);
    return g_index;
}

}  // namespace

void texLibraryIndexInit() {
    // Made before the scan, so that a scan that finds nothing still leaves a table and later
    // lookups do not scan again.
    index();
    fileScanAllDataDirs(kFolder, scanEntry);
    if (!g_watching && FolderCacheGetMode() != kPigModeFileSystem) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted,
                               "texture_library/*.texture", onChange);
        g_watching = true;
    }
}

void texLibraryIndexAdd(const char* name) {
    char key[kFilePathSize];
    if (indexName(name, key, sizeof key)) stashAddInt(index(), key, kStashKeyPresentValue, false);
}

void texLibraryIndexRemove(const char* name) {
    char key[kFilePathSize];
    // g_index is tested directly because index() would create a table just to remove from it.
    if (g_index && indexName(name, key, sizeof key)) stashRemove(g_index, key);
}

bool texLibraryIndexHas(const char* name) {
    if (!g_index) texLibraryIndexInit();
    char key[kFilePathSize];
    int value = 0;
    return indexName(name, key, sizeof key) && stashFindInt(g_index, key, &value);
}

void texLibraryIndexFileChanged(const char* path) {
    // "/_" anywhere in the path matches the scan, which never descends into a folder whose name
    // begins with '_'.
    if (!path || std::strstr(path, "/_") || dirExists(path)) return;
    // Updates and deletions share one callback, so the file's presence decides which it was.
    if (fileExists(path))
        texLibraryIndexAdd(path);
    else
        texLibraryIndexRemove(path);
}

void texLibraryIndexResetForTests() {
    stashTableDestroy(g_index);
    g_index = nullptr;
    g_watching = false;
}

void groupDefAddMinimapTexture(GroupDef* dst, const GroupDef* src) {
    if (!dst || !src || !(src->contentFlags & kGroupContentVisTray) || !src->name || !*src->name)
        return;
    if (groupDefHasProperty(src, "MinimapTextureName")) return;
    // Only one '_' goes: "_tray_01" is looked up as "tray_01", while "__x" becomes "_x", which
    // indexName refuses.
    const char* name = src->name[0] == '_' ? src->name + 1 : src->name;
    char key[kFilePathSize];
    // The index keeps names in lower case; a name with a '/' is never a def's.
    std::snprintf(key, sizeof key, "%s", name);
    for (char* c = key; *c; ++c)
        *c = char(nocase::fold(static_cast<unsigned char>(*c)));
    // Without the '/' test indexName would cut "a/b" to "b" and could match a picture of another
    // name.
    if (!*key || std::strchr(key, '/') || !texLibraryIndexHas(key)) return;
    groupDefSetProperty(dst, "MinimapTextureName", key);
}

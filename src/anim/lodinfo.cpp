// Levels of detail of a model: band records, LOD model names and the installed lookups.
#include "anim/lodinfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/nocase.h"
#include "system/strprintf.h"

namespace {

// Creates and frees LOD records, works out LOD model names from text alone, and forwards two
// lookups through installed function pointers. Records come from calloc and their strings from
// strdup, so both are released with free. The pointers are stored with release and loaded with
// acquire order, so a thread that sees a lookup also sees what was written before its
// installation. Until one is installed, the forwarding functions answer null.
std::atomic<LodInfoLookup> g_lookup{nullptr};
std::atomic<LodLibraryFileLookup> g_libraryLookup{nullptr};

char* dupOrNull(const char* text) { return text ? strdup(text) : nullptr; }

}  // namespace

AutoLOD* autoLodCreate() { return static_cast<AutoLOD*>(calloc(1, sizeof(AutoLOD))); }

void autoLodDestroy(AutoLOD* lod) {
    if (!lod) return;
    free(lod->modelName);
    free(lod->geoFileName);
    free(lod);
}

void autoLodSetModelName(AutoLOD* lod, const char* name) {
    // The old name goes before the new one is copied, so name must not point into the string that
    // lod holds now.
    free(lod->modelName);
    lod->modelName = dupOrNull(name);
}

void autoLodSetGeoFileName(AutoLOD* lod, const char* name) {
    free(lod->geoFileName);
    lod->geoFileName = dupOrNull(name);
}

LODInfo* lodinfoCreate() { return static_cast<LODInfo*>(calloc(1, sizeof(LODInfo))); }

void lodinfoDestroy(LODInfo* info) {
    if (!info) return;
    for (int i = 0; i < eaSize(&info->lods); ++i) autoLodDestroy(info->lods[i]);
    eaDestroy(&info->lods);
    free(info->modelName);
    free(info->fileName);
    free(info);
}

int lodinfoGetLodNumber(const char* name) {
    if (!name) return 0;
    const char* cut = std::strstr(name, "__");
    std::string base(name, cut ? static_cast<size_t>(cut - name) : std::strlen(name));
    size_t last = base.rfind('_');
    if (last == std::string::npos || !nocase::startsWith(base.c_str() + last, "_LOD")) return 0;
    // Skips the four characters of "_LOD". "Tree_LOD2__Bark" is first cut to "Tree_LOD2" and gives
    // 2; "Tree_LOD" has no digits and gives 0.
    return std::atoi(base.c_str() + last + 4);
}

const char* lodinfoModelName(const char* name, int index) {
    static thread_local std::string buffer;
    if (!name || !*name) return nullptr;
    if (index == 0) return name;
    const char* cut = std::strstr(name, "__");
    std::string base(name, cut ? static_cast<size_t>(cut - name) : std::strlen(name));
    // The suffix from its second underscore on keeps one '_', so three stand before it.
    const char* suffix = cut ? cut + 1 : "";
    char number[16];
    bufPrintf(number, sizeof number, "%d", index);
    buffer.clear();
    if (base[0] != '_') buffer += '_';
    buffer += base;
    buffer += "_LOD";
    buffer += number;
    if (cut) {
        // "Tree__Bark" with index 2 has the suffix "_Bark" and becomes "_Tree_LOD2___Bark".
        buffer += "__";
        buffer += suffix;
    }
    // The text lasts until the next call on the same thread that builds a name, so a caller that
    // keeps it must copy it.
    return buffer.c_str();
}

void lodinfoSetLookup(LodInfoLookup lookup) { g_lookup.store(lookup, std::memory_order_release); }

LODInfo* lodinfoForModel(const char* modelName, const char* geoFileName, float radius,
                         int triangleCount, const float* lodDistances) {
    LodInfoLookup lookup = g_lookup.load(std::memory_order_acquire);
    return lookup ? lookup(modelName, geoFileName, radius, triangleCount, lodDistances) : nullptr;
}

void lodinfoSetLibraryFileLookup(LodLibraryFileLookup lookup) {
    g_libraryLookup.store(lookup, std::memory_order_release);
}

const char* lodinfoLibraryFileFor(const char* modelName) {
    LodLibraryFileLookup lookup = g_libraryLookup.load(std::memory_order_acquire);
    return lookup ? lookup(modelName) : nullptr;
}

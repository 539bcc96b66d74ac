// Effect geometry loaded ahead of use: the cape, door and flag models every scene may need, and
// the effect-owned model files the definitions' "Geom" lines name, so that effects do not stall
// on their first firing.
#include "fx/fxinfo.h"

#include <cstring>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "system/fsutil.h"
#include "world/objlib.h"

namespace {

// The folder walks take plain callbacks; the walk in progress collects here.
struct GeoScan {
    const char* filter = nullptr;  // a piece the path must contain, or none
    const char* root = nullptr;    // the game folder walked
    std::vector<std::string>* out = nullptr;
};
GeoScan g_scan;

bool containsNoCase(const std::string& text, const char* piece) {
    const size_t n = std::strlen(piece);
    if (n > text.size()) return false;
    for (size_t i = 0; i + n <= text.size(); ++i)
        if (nocase::compareN(text.c_str() + i, piece, n) == 0) return true;
    return false;
}

// A walk over the data folders on disk reports their disk folders ("./data/player_library/..."):
// the game path starts at the walked folder.
std::string gamePath(const char* folder, const char* name) {
    std::string path = std::string(folder) + "/" + name;
    const size_t n = std::strlen(g_scan.root);
    for (size_t i = 0; i + n < path.size(); ++i)
        if ((i == 0 || path[i - 1] == '/') && path[i + n] == '/' && nocase::compareN(path.c_str() + i, g_scan.root, n) == 0)
            return path.substr(i);
    return path;
}

int collectGeo(const char* folder, FileScanData* data) {
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (!nocase::endsWith(data->name, ".geo")) return 0;
    std::string path = gamePath(folder, data->name);
    if (g_scan.filter && !containsNoCase(path, g_scan.filter)) return 0;
    g_scan.out->push_back(std::move(path));
    return 0;
}

// Only library files kept with the effects or the items are theirs to load early; a "Geom"
// naming a world piece leaves that piece to its map.
bool effectOwned(const char* path) {
    for (const char* root : {"fx/", "object_library/fx/", "item_library/", "object_library/item_library/"})
        if (nocase::startsWith(path, root)) return true;
    return false;
}

}  // namespace

std::vector<std::string> fxPreloadGeometryFiles() {
    std::vector<std::string> files;
    fxPreloadGeoFolder("cape", "player_library", &files);
    fxPreloadGeoFolder("door", "player_library", &files);
    fxPreloadGeoFolder(nullptr, "object_library/FX/Flags", &files);
    for (int i = 0; i < fxInfoCount(); ++i) {
        const FxInfo* info = fxInfoAt(i);
        for (int c = 0; c < eaSize(&info->conditions); ++c) {
            const FxCondition* cond = info->conditions[c];
            for (int e = 0; e < eaSize(&cond->events); ++e) {
                const FxEvent* ev = cond->events[e];
                for (int g = 0; g < eaSize(&ev->geoms); ++g) {
                    const FxLine* line = ev->geoms[g];
                    if (eaSize(&line->tokens) < 1 || nocase::equal(line->tokens[0], "Parent")) continue;
                    const ObjectLibraryFile* entry = objectLibraryFindEntry(line->tokens[0]);
                    if (entry && entry->path && effectOwned(entry->path)) files.push_back(entry->path);
                }
            }
        }
    }
    return files;
}

void fxPreloadGeoFolder(const char* filter, const char* folder, std::vector<std::string>* out) {
    g_scan = GeoScan{filter, folder, out};
    fileScanAllDataDirs(folder, &collectGeo);
    g_scan = GeoScan{};
}

void fxPreloadGeometry() {
    // Held by the character-and-effect tree like the effects' own loads: freed with it, and
    // preloaded again by the reset that frees it.
    for (const std::string& path : fxPreloadGeometryFiles()) geoLoad(path.c_str(), kGeoLoadBackground, kGeoUseCharacters);
}

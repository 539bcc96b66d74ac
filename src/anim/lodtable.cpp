// The LOD-info table, the automatic band rule and reloads of LOD-info files.
#include "anim/lodtable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/lodinfo.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

// Keeps LOD infos under a key made of LOD-info file and base model name, and derives bands for
// models without a usable entry. lodinfoGetForModel tries the table first, then picks the trick's
// own bands, the automatic rule or a single band of trick distances. g_table finds the records and
// g_list is what releases them, so a record that enters or leaves one must do so in the other.
// Changed files wait in g_queue until lodtableProcessReloads parses them and swaps new bands into
// the existing records.
constexpr int kTableStartSize = 4096;
// Share of the triangles that the first step keeps; with the step below, the three steps keep
// 0.75, 0.5 and 0.25.
constexpr float kAutoFirstShare = 0.75f;
constexpr float kAutoShareStep = 0.25f;
constexpr int kAutoMinTriangles = 200;    // a step with fewer left stops the rule
constexpr int kAutoMaxKeptEarly = 2000;   // above half the triangles, at most this many kept
// Least distance between a new switch and either end of the band it divides, so that no very short
// band arises.
constexpr float kAutoMinBandGap = 125.0f;
constexpr float kLargeRadius = 200.0f;

StashTable g_table = nullptr;   // "<lod file>/<base name>" -> LODInfo (keys copied)
LODInfo** g_list = nullptr;
std::vector<std::string> g_queue;
LodFileParser g_parser = nullptr;
LodWorldRefresh g_refresh = nullptr;

StashTable table() {
    if (!g_table)
        g_table = stashTableCreateWithStringKeys(kTableStartSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    return g_table;
}

// Models whose names differ only after the first "__" share one base name, and so one table entry
// per file. A null name gives an empty string.
std::string baseName(const char* modelName) {
    const char* cut = modelName ? std::strstr(modelName, "__") : nullptr;
    if (!modelName) return {};
    return cut ? std::string(modelName, static_cast<size_t>(cut - modelName)) : std::string(modelName);
}

// "lods/a.txt" and "Tree__Bark" give "lods/a.txt/Tree". A path without a LOD-info name gives a key
// that starts with the slash.
std::string makeKey(const char* lodFile, const char* modelName) {
    return std::string(lodFile ? lodFile : "") + "/" + baseName(modelName);
}

void setText(char** field, const char* text) {
    free(*field);
    *field = text ? strdup(text) : nullptr;
}

void clearBands(LODInfo* info) {
    for (int i = 0; i < eaSize(&info->lods); ++i) autoLodDestroy(info->lods[i]);
    // The emptied array stays allocated for the bands that follow.
    eaSetSize(&info->lods, 0);
}

AutoLOD* copyBand(const AutoLOD* from) {
    AutoLOD* lod = autoLodCreate();
    // The new band's own string pointers are set aside across the struct copy. Without that, the
    // setters below would free the strings of the source band, which still belong to it.
    char* model = lod->modelName;
    char* geo = lod->geoFileName;
    *lod = *from;
    lod->modelName = model;
    lod->geoFileName = geo;
    autoLodSetModelName(lod, from->modelName);
    autoLodSetGeoFileName(lod, from->geoFileName);
    return lod;
}

// What the trick gives a model's first band (steps 2 and 3 of the derivation).
struct TrickDistances {
    const TrickInfo* trick = nullptr;
    float lodNear = 0, lodFar = 0, lodNearFade = 0, lodFarFade = 0;
    bool hasLodSettings = false;
    bool visOutsideOrTray = false;
};

TrickDistances trickDistances(const char* modelName, float radius) {
    TrickDistances d;
    // A model without a trick is an ordinary case here, so the report is off for this one lookup
    // and must be turned on again right after it.
    trickSetReportMissing(false);
    d.trick = trickFromObjectName(modelName, nullptr);
    trickSetReportMissing(true);
    float shadowDist = 0;
    if (d.trick) {
        d.lodNear = d.trick->lodNear;
        d.lodFar = d.trick->lodFar;
        d.lodNearFade = d.trick->lodNearFade;
        d.lodFarFade = d.trick->lodFarFade;
        shadowDist = d.trick->shadowDist;
        d.visOutsideOrTray = (d.trick->groupFlags & (kGroupVisOutside | kGroupVisTray)) != 0;
        // Must be taken before the defaults below are filled in: it tells whether the trick itself
        // set a distance.
        d.hasLodSettings = d.lodNear != 0 || d.lodFar != 0 || d.lodNearFade != 0 || d.lodFarFade != 0;
    }
    // A radius of 20 with no shadow distance gives (0 + 10 + 10) * 10 = 200, and the fade below
    // then becomes 50.
    if (d.lodFar == 0) d.lodFar = (shadowDist + radius * 0.5f + 10) * 10;
    // A trick that sets some distance but no far fade keeps 0 here.
    if (d.lodFarFade == 0 && !d.hasLodSettings) d.lodFarFade = d.lodFar * 0.25f;
    return d;
}

bool isCapeFile(const char* geoFileName) {
    if (!geoFileName) return false;
    const char* slash = std::strrchr(geoFileName, '/');
    const char* back = std::strrchr(geoFileName, '\\');
    // The later of the two separators starts the file name, so a folder with "_cape" in its name
    // does not count. The extension is cut off below for the same reason.
    const char* cut = slash > back ? slash : back;
    const char* start = cut ? cut + 1 : geoFileName;
    std::string name(start);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return strstri(name.c_str(), "_cape") != nullptr;
}

void fillAutomatic(LODInfo* info, const TrickDistances& d, float radius, int triangleCount,
                   const float* lodDistances) {
    // The first band spans the whole range, and an accepted step cuts the last band at its
    // distance and appends one up to the old far end. With radius 180, 1000 triangles, no trick
    // and distances 200, 400 and 600, the far end is 1000 and the bands are 0-200, 200-400,
    // 400-600 and 600-1000, with allowed errors 0, 25, 50 and 75.
    info->flags = kLodInfoAutomatic;
    AutoLOD* first = autoLodCreate();
    first->lodFlags = kLodErrorTriCount;
    first->lodNear = d.lodNear;
    first->lodFar = d.lodFar;
    first->lodNearFade = d.lodNearFade;
    first->lodFarFade = d.lodFarFade;
    eaPush(&info->lods, first);
    if (!lodDistances) return;
    int previous = triangleCount;
    for (int i = 0; i < 3; ++i) {
        float m = kAutoFirstShare - kAutoShareStep * static_cast<float>(i);
        // previous is what the step before would keep, whether or not it made a band. From 240
        // triangles the first step keeps 180, so the second one stops here.
        if (m <= 0 || previous <= kAutoMinTriangles) break;
        AutoLOD* last = info->lods[eaSize(&info->lods) - 1];
        float dist = lodDistances[i];
        int kept = static_cast<int>(m * static_cast<float>(triangleCount));
        // Too little room before the far end stops the rule, as does a negative distance, such as
        // the -1 that initModel stores for older versions.
        if (dist > last->lodFar - kAutoMinBandGap || dist < 0) break;
        // A step that fails this test is passed over, and later steps may still add a band. Of
        // 4000 triangles the first step would keep 3000, which is above the limit, so the first
        // reduction is the one to 2000.
        if (dist > last->lodNear + kAutoMinBandGap && (m <= 0.5f || kept <= kAutoMaxKeptEarly)) {
            AutoLOD* band = autoLodCreate();
            band->lodFlags = kLodErrorTriCount | kLodUseFallbackMaterial;
            band->allowedError = (1 - m) * 100;
            band->lodNear = dist;
            // The new band takes over the old far end and its fade before the lines below
            // overwrite them in the last band.
            band->lodFar = last->lodFar;
            band->lodFarFade = last->lodFarFade;
            last->lodFar = dist;
            // Both sides of a switch get the same fade: 25 for a radius above 200, otherwise 5 at
            // the first step and 0 at later ones.
            float fade = radius > kLargeRadius ? 25.0f : (i == 0 ? 5.0f : 0.0f);
            last->lodFarFade = fade;
            band->lodNearFade = fade;
            eaPush(&info->lods, band);
        }
        previous = kept;
    }
}

}  // namespace

const char* lodInfoFileName(const char* geoPath) {
    static thread_local std::string buffer;
    if (!geoPath) return nullptr;
    const char* geo = strstri(geoPath, ".geo");
    if (!geo) return nullptr;
    const char* data = strstri(geoPath, "/data/");
    // Six characters are skipped for "/data/", so "c:/game/data/props/a.geo" gives
    // "lods/props/a.txt".
    const char* start = data ? data + 6 : geoPath;
    // The first ".geo" may stand before the end of "/data/", as in "x.geo/data/y"; there is no
    // name between them then.
    if (start > geo) return nullptr;
    buffer = "lods/";
    buffer.append(start, static_cast<size_t>(geo - start));
    buffer += ".txt";
    return buffer.c_str();
}

void lodinfoApplyAutomatic(LODInfo* info, const char* modelName, float radius, int triangleCount,
                           const float* lodDistances) {
    // Replaces the bands by the automatic rule even if the trick has bands of its own; the
    // record's names and its place in the table stay as they are.
    clearBands(info);
    fillAutomatic(info, trickDistances(modelName, radius), radius, triangleCount, lodDistances);
}

LODInfo* lodinfoGetForModel(const char* modelName, const char* geoFileName, float radius,
                            int triangleCount, const float* lodDistances) {
    const char* lodFile = lodInfoFileName(geoFileName);
    std::string key = makeKey(lodFile, modelName);
    LODInfo* info = nullptr;
    bool isNew = false;
    if (stashFindPointer(table(), key.c_str(), reinterpret_cast<void**>(&info))) {
        // An entry is used as it stands unless a reload left it behind or it asks for automatic
        // bands and has none yet. The latter is filled below once, and later calls return it here.
        if (!info->reloadPending && (!info->forceAutomatic || eaSize(&info->lods) > 0)) return info;
        // The mark is still set when the changed file no longer names this model. The record is
        // derived again in place, since models hold pointers to it.
        if (info->reloadPending) {
            clearBands(info);
            info->reloadPending = 0;
            setText(&info->modelName, modelName);
            setText(&info->fileName, lodFile);
        }
    } else {
        info = lodinfoCreate();
        setText(&info->modelName, modelName);
        setText(&info->fileName, lodFile);
        isNew = true;
    }
    clearBands(info);
    TrickDistances d = trickDistances(modelName, radius);
    // Reductions are made automatically for a model that is no cape, has neither of the two
    // visibility flags and whose trick sets no distance. ForceAutomatic overrides all of this.
    bool candidate = !isCapeFile(geoFileName) && !d.visOutsideOrTray && d.lodNear == 0 && !d.hasLodSettings;
    int trickBands = d.trick ? eaSize(&d.trick->autoLods) : 0;
    if (info->forceAutomatic || isCapeFile(geoFileName) || !d.trick || trickBands == 0) {
        if (candidate || info->forceAutomatic) {
            fillAutomatic(info, d, radius, triangleCount, lodDistances);
        } else {
            // No reductions: one band with the trick's distances, or their defaults, draws the
            // model itself.
            info->flags = kLodInfoTrickDistances;
            AutoLOD* band = autoLodCreate();
            band->lodNear = d.lodNear;
            band->lodFar = d.lodFar;
            band->lodNearFade = d.lodNearFade;
            band->lodFarFade = d.lodFarFade;
            eaPush(&info->lods, band);
        }
    } else {
        info->flags = kLodInfoFromTrick;
        bool mended = false;
        for (int i = 0; i < trickBands; ++i) {
            // The trick keeps its bands, so the record needs copies that it can free on its own.
            AutoLOD* band = copyBand(d.trick->autoLods[i]);
            // Just the first band that lacks a far distance or a far fade is completed, and it
            // takes both values from the trick or its defaults.
            if (!mended && (band->lodFar == 0 || band->lodFarFade == 0)) {
                band->lodFar = d.lodFar;
                band->lodFarFade = d.lodFarFade;
                mended = true;
            }
            eaPush(&info->lods, band);
        }
    }
    // A record that was found in the table is already in the list as well and has just been
    // refilled, so it is not entered again.
    if (isNew && !info->forceAutomatic) {
        stashAddPointer(table(), key.c_str(), info, false);
        eaPush(&g_list, info);
    } else if (isNew) {
        // A forced-automatic info is made afresh each time and belongs to no table; keep it in
        // the list so that it is released with the rest.
        eaPush(&g_list, info);
    }
    return info;
}

int lodtableAddFromFile(LODInfo** infos, int count) {
    int added = 0;
    for (int i = 0; i < count; ++i) {
        LODInfo* info = infos[i];
        std::string key = makeKey(info->fileName, info->modelName);
        LODInfo* first = nullptr;
        if (stashFindPointer(table(), key.c_str(), reinterpret_cast<void**>(&first))) {
            const char* status = errorLastAuthorStatus();
            ErrorFilenamef(info->fileName,
                           "Duplicate LOD info: %s\n1st %s (checked in by: %s)\n2nd %s (checked in by: %s)\n\n",
                           key.c_str(), first->fileName ? first->fileName : "", status,
                           info->fileName ? info->fileName : "", status);
            errorLogFileError(first->fileName);   // the report names the second file itself
            lodinfoDestroy(info);
            continue;
        }
        stashAddPointer(table(), key.c_str(), info, false);
        eaPush(&g_list, info);
        ++added;
    }
    return added;
}

void lodtableDropDerived() {
    // Runs backwards because eaRemove takes an element out of the list being walked.
    for (int i = eaSize(&g_list) - 1; i >= 0; --i) {
        LODInfo* info = g_list[i];
        // ForceAutomatic records survive, as their entry came from a file and could not be derived
        // again.
        bool derived = info->flags == kLodInfoFromTrick ||
                       (info->flags == kLodInfoAutomatic && !info->forceAutomatic);
        if (!derived) continue;
        std::string key = makeKey(info->fileName, info->modelName);
        LODInfo* inTable = nullptr;
        // The entry is removed only if it refers to this very record. The key has to be built
        // before the record and its strings are destroyed, and pointers given out for the record
        // end with it.
        if (stashFindPointer(table(), key.c_str(), reinterpret_cast<void**>(&inTable)) && inTable == info)
            stashRemovePointer(table(), key.c_str(), nullptr);
        eaRemove(&g_list, i);
        lodinfoDestroy(info);
    }
}

LODInfo** lodtableList() { return g_list; }

void lodtableSetParser(LodFileParser parser) { g_parser = parser; }
void lodtableSetWorldRefresh(LodWorldRefresh refresh) { g_refresh = refresh; }

void lodtableQueueReload(const char* path) {
    if (path) g_queue.emplace_back(path);
}

bool lodtableReloadFile(const char* path) {
    // Marks the file's records before parsing. Those that the new text still names lose the mark
    // below; the others keep it and are derived anew by lodinfoGetForModel.
    for (int i = 0; i < eaSize(&g_list); ++i)
        if (g_list[i]->fileName && nocase::equal(g_list[i]->fileName, path)) g_list[i]->reloadPending = 1;
    LODInfo** parsed = nullptr;
    if (!g_parser || !g_parser(path, &parsed)) {
        ErrorFilenamef(path, "Error reloading LOD info file: %s\n", path);
        consolePrintf("Error reloading LOD info file: %s\n.", path);
        // The parser may have passed on some records before it failed, and they belong to this
        // function.
        for (int i = 0; i < eaSize(&parsed); ++i) lodinfoDestroy(parsed[i]);
        eaDestroy(&parsed);
        return false;
    }
    for (int i = 0; i < eaSize(&parsed); ++i) {
        LODInfo* info = parsed[i];
        std::string key = makeKey(info->fileName, info->modelName);
        LODInfo* old = nullptr;
        if (stashFindPointer(table(), key.c_str(), reinterpret_cast<void**>(&old))) {
            // Swap the bands in place: models keep pointers to the table's record.
            clearBands(old);
            // clearBands frees the bands but keeps the array, which must go before its pointer is
            // overwritten.
            eaDestroy(&old->lods);
            old->lods = info->lods;
            // The bands now belong to old; without this, lodinfoDestroy would free them as well.
            info->lods = nullptr;
            old->flags = info->flags;
            old->forceAutomatic = info->forceAutomatic;
            old->reloadPending = 0;
            lodinfoDestroy(info);
        } else {
            stashAddPointer(table(), key.c_str(), info, false);
            eaPush(&g_list, info);
        }
    }
    eaDestroy(&parsed);
    return true;
}

int lodtableProcessReloads() {
    if (g_queue.empty()) return 0;
    std::vector<std::string> queue;
    // The swap leaves g_queue empty, so a path queued while files are being reloaded waits for the
    // next call.
    queue.swap(g_queue);
    int reloaded = 0;
    const std::string* previous = nullptr;
    for (size_t i = queue.size(); i-- > 0;) {
        // The comparison is with the last handled name alone: a queue of a, a, b reloads b and
        // then a once, while a, b, a reloads a twice.
        if (previous && nocase::equal(previous->c_str(), queue[i].c_str())) continue;
        previous = &queue[i];
        if (!lodtableReloadFile(queue[i].c_str())) break;
        ++reloaded;
    }
    // One refresh serves the whole pass, and it also runs if a later file failed after at least
    // one was reloaded.
    if (reloaded) {
        if (g_refresh) g_refresh();
        consolePrintf("LOD infos reloaded.\n");
    }
    return reloaded;
}

void lodtableInstall() { lodinfoSetLookup(lodinfoGetForModel); }

void lodtableResetForTests() {
    // Records are released through the list; the table refers to the same ones and is destroyed
    // afterwards.
    for (int i = 0; i < eaSize(&g_list); ++i) lodinfoDestroy(g_list[i]);
    eaDestroy(&g_list);
    if (g_table) stashTableDestroy(g_table);
    g_table = nullptr;
    g_queue.clear();
    g_parser = nullptr;
    g_refresh = nullptr;
}

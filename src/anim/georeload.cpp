// Geometry hot reload and the geometry-exporter lock.
#include "anim/georeload.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "anim/geo.h"
#include "anim/trick.h"
#include "core/sharedheap.h"
#include "file/foldercache.h"
#include "platform/namedmutex.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

constexpr char kLockName[] = "getvrml.lock";
constexpr char kExporterMutex[] = "Global\\QuillanGetVrml";
std::string g_lockName = kLockName;
std::string g_exporterName = kExporterMutex;
constexpr int kLockRetryMs = 100;

struct Request {
    std::string path;
    int kind;
};

std::vector<Request> g_queue;
bool g_pending = false;
bool g_watching = false;
const GeoReloadHooks* g_hooks = nullptr;
NamedMutex* g_lock = nullptr;

const GeoReloadHooks& hooks() {
    static const GeoReloadHooks none{};
    return g_hooks ? *g_hooks : none;
}

void screen(const char* format, const char* arg) {
    if (!hooks().screenMessage) return;
    char text[512];
    bufPrintf(text, sizeof text, format, arg);
    hooks().screenMessage(text);
}

void onObjectGeo(const char* path, int) { geoReloadQueue(path, kGeoReloadObjectLibrary); }
void onPlayerGeo(const char* path, int) { geoReloadQueue(path, kGeoReloadPlayerLibrary); }
void onPlayerAnim(const char* path, int) { geoReloadQueue(path, kGeoReloadPlayerAnim); }

// The reload of one file: later loads stop using the shared heap, names that were missing may
// exist now, and only a file loaded before is read again.
bool reloadLoaded(const char* path, bool* suffixOnly) {
    sharedHeapDisable("Anims reloading, thus turning off shared heap\n");
    geoClearMissingFiles();
    while (*path == '/') ++path;
    std::string name(path);
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".geolm") == 0) name.resize(name.size() - 2);
    // The in-place reload of the geometry code, unless a test stands in for it.
    if (!geoFindLoaded(name.c_str()) || !(hooks().reloadFile ? hooks().reloadFile(name.c_str(), suffixOnly)
                                                              : geoReloadInPlace(name.c_str(), suffixOnly))) {
        consolePrintf("  File was not reloaded because it did not appear to previously have been loaded\n");
        return false;
    }
    return true;
}

void releaseLockQuietly() {
    if (g_lock) namedMutexClose(g_lock);
    g_lock = nullptr;
}

}  // namespace

bool geoReloadNamesEqual(const char* a, const char* b, bool* suffixOnly) {
    if (suffixOnly) *suffixOnly = false;
    if (!a || !b) return false;
    size_t i = 0;
    while (a[i] && a[i] == b[i]) ++i;
    if (a[i] == b[i]) return true;
    const char* rest = !a[i] ? b + i : (!b[i] ? a + i : nullptr);
    if (rest && rest[0] == '_' && rest[1] == '_') {
        if (suffixOnly) *suffixOnly = true;
        return true;
    }
    return false;
}

bool geoReloadQueue(const char* path, int kind) {
    if (!path || std::strstr(path, "/_")) return false;
    while (*path == '/') ++path;
    errorLogFileReload(path);
    std::string kept(path, std::min(std::strlen(path), static_cast<size_t>(kGeoReloadPathMax)));
    g_queue.push_back({kept, kind});
    g_pending = true;
    return true;
}

bool geoReloadPending() { return g_pending; }

void geoReloadStartWatching() {
    if (g_watching || sharedHeapIsEnabled()) return;
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "object_library/*.geo", onObjectGeo);
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "player_library/*.geo", onPlayerGeo);
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "player_library/*.anim", onPlayerAnim);
    g_watching = true;
}

void geoReloadSetHooks(const GeoReloadHooks* hooks) { g_hooks = hooks; }

bool geoReloadFile(const char* path) {
    bool suffixOnly = false;
    return reloadLoaded(path, &suffixOnly);
}

int geoReloadCheck() {
    if (!g_pending || !g_watching) return 0;
    consolePrintf("Geometry reload initiated...\n");
    if (hooks().freeLodsAndLooseModels) hooks().freeLodsAndLooseModels();
    waitForGetvrmlToFinish();
    int handled = 0;
    const Request* previous = nullptr;
    std::vector<Request> queue;
    queue.swap(g_queue);
    for (const Request& r : queue) {
        if (previous && previous->kind == r.kind && previous->path == r.path) {
            consolePrintf("Don't do duplicates!\n");
            continue;
        }
        previous = &r;
        const char* path = r.path.c_str();
        if (r.kind == kGeoReloadObjectLibrary) {
            consolePrintf("Reloading Object Library...\n");
            consolePrintf("  %s\n", path);
            geoReloadFile(path);
            consolePrintf("Reloading file %s (%s)\n", path, path);
            if (hooks().refreshObjectLibraryNames) hooks().refreshObjectLibraryNames(path);
        } else if (r.kind == kGeoReloadPlayerLibrary) {
            consolePrintf("Reloading Player Library...\n");
            consolePrintf("  %s:\n", path);
            bool suffixOnly = false;
            if (reloadLoaded(path, &suffixOnly) && suffixOnly && hooks().refreshCharacterTricks)
                hooks().refreshCharacterTricks();
        } else {
            consolePrintf("Reloading Library Anim...\n");   // animations are not reloaded
        }
        screen("Model reloaded: %s\n", path);
        ++handled;
    }
    releaseGetvrmlLock();
    if (hooks().deriveLods) hooks().deriveLods();
    trickReloadAll();
    consolePrintf("Done.\n");
    g_pending = false;
    return handled;
}

bool getvrmlLockTry() {
    if (!g_lock) g_lock = namedMutexOpen(g_lockName.c_str());
    return g_lock && namedMutexTryLock(g_lock);
}

void waitForGetvrmlToFinish() {
    for (;;) {
        consolePrintf("waitForGetvrmlToFinish\n");
        if (getvrmlLockTry()) return;
        if (!g_lock) return;   // no lock folder: nothing to coordinate with
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
    }
}

void releaseGetvrmlLock() {
    consolePrintf("releaseGetvrmlLock\n");
    releaseLockQuietly();
}

bool getvrmlRunning() { return namedMutexProbe(g_exporterName.c_str()) == 1; }

void getvrmlSetLockNames(const char* lockName, const char* exporterName) {
    releaseLockQuietly();
    g_lockName = lockName && *lockName ? lockName : kLockName;
    g_exporterName = exporterName && *exporterName ? exporterName : kExporterMutex;
}

void geoReloadResetForTests() {
    g_queue.clear();
    g_pending = false;
    g_watching = false;
    g_hooks = nullptr;
    releaseLockQuietly();
}

void geoReloadSetWatchingForTests(bool on) { g_watching = on; }

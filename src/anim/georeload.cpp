// Geometry hot reload and the geometry-exporter lock.
#include "anim/georeload.h"
#include "core/standin.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "anim/lodload.h"
#include "anim/trick.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/sharedheap.h"
#include "core/sharedmem.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "platform/namedmutex.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

// Collects changed geometry files in a queue and reloads them together in one pass. Folder-cache
// callbacks feed geoReloadQueue, which fills g_queue and raises g_pending; geoReloadCheck, run
// from the processReloads service, drains the queue while holding the lock shared with the
// exporter. Work outside the module goes through the hook table that geoReloadInstall sets. The
// pass waits for both g_pending and g_watching, so requests stay queued until watching has
// started.
constexpr char kLockName[] = "getvrml.lock";
constexpr char kExporterMutex[] = "Global\\QuillanGetVrml";
std::string g_lockName = kLockName;
std::string g_exporterName = kExporterMutex;
constexpr int kLockRetryMs = 100;

struct Request {
    std::string path;
    int kind;
};

// Nothing here guards the queue or its flags, so queueing and the pass must not run at the same
// time.
std::vector<Request> g_queue;
bool g_pending = false;
bool g_watching = false;
// Borrowed, not copied: the table must outlive its use here, which is why geoReloadInstall keeps
// its own in a static.
const GeoReloadHooks* g_hooks = nullptr;
NamedMutex* g_lock = nullptr;

// Falls back to a table of null members, so callers test a single member and need no check for a
// missing table.
const GeoReloadHooks& hooks() {
    static const GeoReloadHooks none{};
    return g_hooks ? *g_hooks : none;
}

void screen(const char* format, const char* arg) {
    if (!VTR_HOOK_INSTALLED(hooks(), screenMessage)) return;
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
    // Drops the last two letters so the lookup uses the library's own name:
    // "player_library/a.geolm" becomes "player_library/a.geo". The match is case-sensitive.
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".geolm") == 0) name.resize(name.size() - 2);
    // The in-place reload of the geometry code, unless a test stands in for it.
    if (!geoFindLoaded(name.c_str()) || !(VTR_HOOK_INSTALLED(hooks(), reloadFile) ? hooks().reloadFile(name.c_str(), suffixOnly)
                                                              : geoReloadInPlace(name.c_str(), suffixOnly))) {
        // Reached both when the file is not among the loaded ones, in which case the reload
        // function is not called, and when that function itself answers false.
        consolePrintf("  File was not reloaded because it did not appear to previously have been loaded\n");
        return false;
    }
    return true;
}

// Clearing the pointer makes the next getvrmlLockTry open the lock again, under whatever name is
// then set. Without an open lock this does nothing.
void releaseLockQuietly() {
    if (g_lock) namedMutexClose(g_lock);
    g_lock = nullptr;
}

}  // namespace

// Skips the common prefix, then looks at what is left of the longer name. "door" and "door__a"
// match with *suffixOnly set; "door" and "door_a" do not match, nor do "door__a" and "door__b",
// because neither ends where they differ.
bool geoReloadNamesEqual(const char* a, const char* b, bool* suffixOnly) {
    if (suffixOnly) *suffixOnly = false;
    if (!a || !b) return false;
    size_t i = 0;
    while (a[i] && a[i] == b[i]) ++i;
    // The loop stops at a difference or at the end of a, so equal characters here mean that both
    // names ended.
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
    // Keeps at most kGeoReloadPathMax characters; the rest of a longer path is cut off.
    std::string kept(path, std::min(std::strlen(path), static_cast<size_t>(kGeoReloadPathMax)));
    g_queue.push_back({kept, kind});
    g_pending = true;
    return true;
}

bool geoReloadPending() { return g_pending; }

void geoReloadStartWatching() {
    // g_watching also keeps the callbacks from being registered twice.
    if (g_watching || sharedMemoryGetMode() == kSharedMemoryOn) return;
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "object_library/*.geo", onObjectGeo);
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "player_library/*.geo", onPlayerGeo);
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "player_library/*.anim", onPlayerAnim);
    g_watching = true;
}

void geoReloadSetHooks(const GeoReloadHooks* hooks) { g_hooks = hooks; }
const GeoReloadHooks* geoReloadHooks() { return g_hooks; }

bool geoReloadFile(const char* path) {
    bool suffixOnly = false;
    return reloadLoaded(path, &suffixOnly);
}

int geoReloadCheck() {
    // Returning here leaves the queue and g_pending as they are, so the requests wait for a later
    // call.
    if (!g_pending || !g_watching) return 0;
    consolePrintf("Geometry reload initiated...\n");
    VTR_CALL_HOOK(hooks(), freeLodsAndLooseModels);
    // Blocks the caller until the exporter lets go of the lock, so files are not read while it
    // holds it.
    waitForGetvrmlToFinish();
    int handled = 0;
    const Request* previous = nullptr;
    std::vector<Request> queue;
    // The loop works on its own vector, so a request queued by a hook cannot move the elements
    // that previous and path point into.
    queue.swap(g_queue);
    for (const Request& r : queue) {
        // Compares with the last handled request only: A, A, B is handled as A, B, but A, B, A is
        // handled in full. The same path under another kind is not a duplicate.
        if (previous && previous->kind == r.kind && previous->path == r.path) {
            consolePrintf("Don't do duplicates!\n");
            continue;
        }
        previous = &r;
        const char* path = r.path.c_str();
        if (r.kind == kGeoReloadObjectLibrary) {
            consolePrintf("Reloading Object Library...\n");
            consolePrintf("  %s\n", path);
            // The answer is not used: the root names below are refreshed even for a library that
            // was not loaded before.
            geoReloadFile(path);
            consolePrintf("Reloading file %s (%s)\n", path, path);
            VTR_CALL_HOOK(hooks(), refreshObjectLibraryNames, path);
        } else if (r.kind == kGeoReloadPlayerLibrary) {
            consolePrintf("Reloading Player Library...\n");
            consolePrintf("  %s:\n", path);
            bool suffixOnly = false;
            // Character tricks are refreshed only after a successful reload in which a model
            // matched just by its "__" suffix.
            if (reloadLoaded(path, &suffixOnly) && suffixOnly && VTR_HOOK_INSTALLED(hooks(), refreshCharacterTricks))
                hooks().refreshCharacterTricks();
        } else {
            consolePrintf("Reloading Library Anim...\n");   // animations are not reloaded
        }
        screen("Model reloaded: %s\n", path);
        // Counts requests worked through, including those whose file was not reloaded.
        ++handled;
    }
    // Released once the files have been read, so the exporter need not wait for the LOD and trick
    // work that follows.
    releaseGetvrmlLock();
    VTR_CALL_HOOK(hooks(), deriveLods);
    trickReloadAll();
    consolePrintf("Done.\n");
    g_pending = false;
    return handled;
}

bool getvrmlLockTry() {
    // The handle stays open after a failed try, so retries reuse it. A null g_lock after this call
    // therefore means that opening failed, which waitForGetvrmlToFinish relies on to stop waiting.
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
    // Closing the handle is what gives up the lock; there is no separate unlock step.
    releaseLockQuietly();
}

bool getvrmlRunning() { return namedMutexProbe(g_exporterName.c_str()) == 1; }

void getvrmlSetLockNames(const char* lockName, const char* exporterName) {
    // The open handle belongs to the old name, so it has to go before the name changes.
    releaseLockQuietly();
    g_lockName = lockName && *lockName ? lockName : kLockName;
    g_exporterName = exporterName && *exporterName ? exporterName : kExporterMutex;
}

void geoReloadParseRootNames(const char* text, int length, char*** names) {
    if (!text || length <= 0 || !names) return;
    const char* p = text;
    const char* end = text + length;
    // Counting '\r' as blank keeps it out of the last word when lines end in "\r\n".
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; };
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol) eol = end;
        const char* word[3] = {};
        size_t size[3] = {};
        int words = 0;
        // Stops at a third word, which is enough to reject the line: "Def Door" yields "Door",
        // while "Def Door Big" and "Def Door&" yield nothing.
        for (const char* q = p; q < eol && words < 3;) {
            while (q < eol && blank(*q)) ++q;
            const char* w = q;
            while (q < eol && !blank(*q)) ++q;
            // Trailing blanks leave an empty word at the end of the line, which must not be
            // counted.
            if (q > w) word[words] = w, size[words++] = size_t(q - w);
        }
        if (words == 2 && size[0] == 3 && nocase::compareN(word[0], "Def", 3) == 0 && word[1][size[1] - 1] != '&')
            eaPush(names, strDupN(int(size[1]), word[1]));
        p = eol + 1;
    }
}

void geoReloadFreeNames(char*** names) {
    for (int i = 0; i < eaSize(names); ++i) free((*names)[i]);
    eaDestroy(names);
}

bool geoReloadObjectLibraryNames(const char* geoPath, GeoReloadLibraryUpdate update) {
    if (!geoPath || !update) return false;
    if (std::strstr(geoPath, "/_")) {
        consolePrintf("Left from reloadObjectLibraryNames early because %s contains \"/_\"\n", geoPath);
        return false;
    }
    std::string path(geoPath);
    const size_t dot = path.rfind('.');
    // A last dot that sits in a folder name is no extension: "lib/v1.2/door" is refused.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    path.replace(dot, std::string::npos, ".rootnames");
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path.c_str(), &length));
    if (!text) return false;
    char** names = nullptr;
    geoReloadParseRootNames(text, length, &names);
    free(text);
    // The names are lent for the length of the call and freed right after it, so update must copy
    // what it keeps.
    update(geoPath, names, eaSize(&names));
    geoReloadFreeNames(&names);
    return true;
}

void geoReloadInstall(GeoReloadLibraryUpdate update) {
    // Static, so the captureless lambda below can reach it and still convert to a plain function
    // pointer. A second install replaces the update for the existing table too.
    static GeoReloadLibraryUpdate g_update = nullptr;
    g_update = update;
    static const GeoReloadHooks program = {
        .freeLodsAndLooseModels = [] {
            geoFreeUnused();
            geoFinishLoading(false);
        },
        .reloadFile = &geoReloadInPlace,
        .refreshObjectLibraryNames = [](const char* path) { geoReloadObjectLibraryNames(path, g_update); },
        .refreshCharacterTricks = [] { gfxTreeRefreshTricks(gfxTreeCharacters()->root); },
        .deriveLods = [] { geoFinishLoading(true); },
        .screenMessage = nullptr,   // the game screen is the graphics frame's
    };
    geoReloadSetHooks(&program);
    // Starts from the current services and replaces three members, so the others keep their values
    // when the set is stored.
    AnimationServices anim = svcAnimation();
    anim.processReloads = [] {
        trickCheckReloads();
        lodinfoCheckReload();
        geoReloadCheck();
    };
    // The engine start of geometry: the loader thread, then (outside the shared heap) the watch
    // of the libraries.
    anim.processBackgroundLoads = [] { geoProcessBackgroundLoads(); };
    anim.startLoaderThread = [] {
        geoLoaderStart();
        geoReloadStartWatching();
    };
    svcSetAnimation(anim);
}

void geoReloadResetForTests() {
    g_queue.clear();
    g_pending = false;
    g_watching = false;
    g_hooks = nullptr;
    // The names set by getvrmlSetLockNames survive the reset.
    releaseLockQuietly();
}

void geoReloadSetWatchingForTests(bool on) { g_watching = on; }

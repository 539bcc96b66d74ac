// Geometry hot reload: the queue of changed geometry files, the reload pass and the lock shared
// with the external geometry exporter.
#pragma once

// Kinds of a reload request.
inline constexpr int kGeoReloadObjectLibrary = 0;
inline constexpr int kGeoReloadPlayerLibrary = 1;
inline constexpr int kGeoReloadPlayerAnim = 2;
inline constexpr int kGeoReloadPathMax = 259;

// Names equal for a reload: equal text, or equal until one ends and the other goes on with
// "__". *suffixOnly (may be null) is set when only the second rule matched.
bool geoReloadNamesEqual(const char* a, const char* b, bool* suffixOnly);

// Queues a changed file (a path holding "/_" is passed over). Answers whether it was queued.
bool geoReloadQueue(const char* path, int kind);
bool geoReloadPending();
// Watches the object and player libraries (once; not with the shared heap in use).
void geoReloadStartWatching();

// What a reload pass reaches outside this module; unset members do nothing. reloadFile
// reloads one loaded geometry file in place and answers whether it was loaded before; it sets
// *suffixOnly when a model matched only by a "__" suffix.
struct GeoReloadHooks {
    void (*freeLodsAndLooseModels)();
    bool (*reloadFile)(const char* path, bool* suffixOnly);
    void (*refreshObjectLibraryNames)(const char* path);
    void (*refreshCharacterTricks)();
    void (*deriveLods)();
    void (*screenMessage)(const char* text);
};
void geoReloadSetHooks(const GeoReloadHooks* hooks);
const GeoReloadHooks* geoReloadHooks();

// The pass of each frame: does nothing unless a request is pending and watching started.
// Answers how many requests it handled.
int geoReloadCheck();
// Reloads one geometry file through the hook after forgetting the missing-files table; a file
// that was never loaded prints a message and answers false.
bool geoReloadFile(const char* path);

// The lock shared with the geometry exporter: a cross-process lock in the user's runtime
// folder instead of a fixed file on the system drive.
bool getvrmlLockTry();
void waitForGetvrmlToFinish();
void releaseGetvrmlLock();
// Whether the exporter is running (it holds its mark now).
bool getvrmlRunning();
// The names of the lock and of the exporter's mark ("getvrml.lock" and "Global\QuillanGetVrml";
// none or empty: those), for a setting or a test that must not meet another client.
void getvrmlSetLockNames(const char* lockName, const char* exporterName);

// The root names of a library's ".rootnames" text: the second word of every line of exactly two
// words whose first is "Def" (any case), unless it ends in '&'. Names are appended to *names
// (an EArray of malloc'ed strings; free them with geoReloadFreeNames).
void geoReloadParseRootNames(const char* text, int length, char*** names);
void geoReloadFreeNames(char*** names);
// The object library's update of a reloaded library ".geo" with its new root names.
using GeoReloadLibraryUpdate = void (*)(const char* geoPath, char** rootNames, int count);
// Reads the ".rootnames" beside a library ".geo" (everything from the last '.' replaced) and
// hands its names to update. A path holding "/_" stops early with a message. Answers whether
// the names were handed over (a missing file hands over none).
bool geoReloadObjectLibraryNames(const char* geoPath, GeoReloadLibraryUpdate update);

// The program's reload services: the pass's hooks over the loader, the LOD cache, the character
// tree and the object library (update), the frame's reload step (tricks, LOD infos, geometry)
// and, with the loader thread, the watch at engine start.
void geoReloadInstall(GeoReloadLibraryUpdate update);

// Empties the queue, drops the lock and the hooks. For tests.
void geoReloadResetForTests();
// Starts the pass without the folder watch. For tests.
void geoReloadSetWatchingForTests(bool on);

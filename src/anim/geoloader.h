// Background geometry loading and release: the loader thread that reads geometry data areas
// (handed back to the main thread once a frame), the waits on it, and the freeing of model
// caches, whole files by owner bits, and the loose models built outside any file.
//
// States: geoLoad sets a file and its models to 2 when it queues (or runs) the read; only the
// main thread, taking a finished read over, sets them to 4, so code on the main thread sees a
// model either without data or with all of it.
#pragma once

#include <cstdint>
#include <mutex>

struct FileWrapper;
struct GeoLoadData;
struct Model;

// Engine start: the locks and the loader thread. Until it runs (or when it cannot start),
// background requests are read at once on the calling thread.
void geoLoaderStart();
bool geoLoaderRunning();
// Runs call(arg) on the loader thread after what is queued before it (the texture library's
// loads share the thread); false, with nothing queued, when the thread is not running.
bool geoLoaderPost(void (*call)(void* arg), void* arg);
// Stops and joins the loader thread after the queued reads. For tests.
void geoLoaderStopForTests();

// Locks other modules take: the renderer's unpacking of model arrays, and the automatic-LOD
// reduction jobs, which count as pending loads while they run.
std::mutex& geoModelDataLock();
void geoLodJobBegin();
void geoLodJobEnd();

// The data read of a file whose state geoLoad has set to 2: queued to the loader thread, or run
// on the calling thread; either way counted pending until geoProcessBackgroundLoads takes it
// over. file (may be null) is the handle kept since the header read.
void geoQueueLoad(GeoLoadData* gld, FileWrapper* file);
void geoRunLoadNow(GeoLoadData* gld, FileWrapper* file);
// Once a frame and from the waits: takes finished reads over (state 4, or back to 1 with the
// failure reported when the file was gone or short) and answers their bytes, which also go to
// the loading progress as "bg_anims".
int64_t geoProcessBackgroundLoads();
int geoPendingFileLoads();
// Until no file read or LOD job is pending.
void geoWaitForLoads();
// Until that file's read is taken over.
void geoWaitForFile(GeoLoadData* gld);
// The file's data area for a main-thread user (collision building): waits for a queued read,
// else reads it now. True when it is there.
bool geoEnsureModelData(GeoLoadData* gld);

// Releases a model's collision data and, once its data was loaded, its render and LOD caches.
void modelFreeAllCache(Model* model);
// Frees a file in state 4 with its models (false for any other state, which is left alone).
bool geoFreeFile(GeoLoadData* gld);
// Frees the loose models, then clears the mask from every file's owner bits, freeing each
// file's model caches and every file no owner keeps; then resets the world's references.
void geoFreeAll(int mask);
// Whether geoFreeAll(mask) frees the model with its file.
bool geoFreeAllTakes(const Model* model, int mask);
// Frees every loose model.
void geoFreeUnused();
// Keeps a model built outside any file (malloc'ed, with a malloc'ed texture-index run, both
// owned by the list from now on) after resolving its texture bindings.
void geoAddLooseModel(Model* model);
// After trick reloads: every model with data or collision redoes its render setup from its
// trick and frees its caches.
void geoFreeCollisionAndRenderCaches();
// Texture bindings again for the loose models and the files loaded with use flag 2.
void geoRefreshTexBinds();
// Waits for every load and texture, then drops every model's LOD list (with refresh, deriving
// its LOD info again).
void geoFinishLoading(bool refresh);

// Services of the graphics frame. Unset (or a null member): nothing happens.
struct GeoFrameHooks {
    void (*loadUpdate)(const char* step, int64_t weight);   // loading progress
    void (*occlusionClear)();
    void (*occlusionDropModel)(Model* model);
    void (*resetWeldedModels)();
};
void geoSetFrameHooks(const GeoFrameHooks* hooks);
const GeoFrameHooks* geoFrameHooks();
// Steps of the world and LOD code that releasing geometry runs: the rebuild of the world's
// references (mode 1 after geoFreeAll, with 4 added when the world found models again) and a
// model's LOD list. Around the files geoFreeAll frees, the world lets go of the models that go
// with them (mask as geoFreeAll's) and then finds them again, answering whether it found any.
// Unset: nothing happens.
struct GeoReleaseHooks {
    void (*groupResetAll)(int mode);
    void (*freeAllLods)(Model* model, int refresh);
    void (*forgetModels)(int mask);
    bool (*findModelsAgain)();
};
void geoSetReleaseHooks(const GeoReleaseHooks* hooks);
const GeoReleaseHooks* geoReleaseHooks();

// Waits for the loads, frees the loose models, stops the loader and zeroes the counters.
void geoLoaderResetForTests();

// Background geometry loading and release.
#include "anim/geoloader.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include "anim/geo.h"
#include "anim/modellod.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/modelreduce.h"
#include "anim/trick.h"
#include "core/standin.h"
#include "platform/callqueue.h"
#include "system/error.h"
#include "system/thread.h"

namespace {

// Runs geometry data reads on a loader thread and releases what was loaded. A read travels from
// geoQueueLoad through the call queue to loadJob, which pushes the record on the finished list;
// geoProcessBackgroundLoads later takes the list over on the main thread and sets the states. The
// waits poll that take-over, so they need the main thread. The freeing half builds on
// modelFreeAllCache, which waits for pending loads before it drops a loaded model's caches, and
// reaches the renderer, frame and world through hook tables that may have empty members.
constexpr uint32_t kWaitSleepMs = 1;

struct Loader {
    // Lock order: loaderLock, then finishedLock (a read holds both as it ends); the main
    // thread takes finishedLock alone to take reads over.
    std::mutex loaderLock;     // held while a data area is read
    std::mutex finishedLock;
    std::mutex lodJobLock;
    // Only handed out through geoModelDataLock; nothing in the loader itself takes it.
    std::mutex modelDataLock;
    // Pushed at its head under finishedLock; read without it only to learn that it is empty.
    std::atomic<GeoLoadData*> finished{nullptr};
    CallQueue* queue = nullptr;
    ThreadHandle thread = nullptr;
    std::atomic<bool> stop{false};
    int pendingLodJobs = 0;    // under lodJobLock
};
// Lives for the process: the thread may still wait on it while statics are destroyed.
Loader& loader() {
    static Loader* l = new Loader;
    return *l;
}

// Main thread only.
int g_pendingFiles = 0;
// Owns its models and their texIdx runs until geoFreeUnused frees them.
std::vector<Model*> g_looseModels;

// Stand in for a null hook pointer, so frame() and release() can be dereferenced without a test;
// only the members need one.
const GeoFrameHooks kNoFrameHooks{};
const GeoReleaseHooks kNoReleaseHooks{};
std::atomic<const GeoFrameHooks*> g_frame{&kNoFrameHooks};
std::atomic<const GeoReleaseHooks*> g_release{&kNoReleaseHooks};
const GeoFrameHooks* frame() { return g_frame.load(std::memory_order_acquire); }
const GeoReleaseHooks* release() { return g_release.load(std::memory_order_acquire); }

// The job, on whichever thread runs it: the read under the loader lock, then the push.
void loadJob(void* arg) {
    auto* gld = static_cast<GeoLoadData*>(arg);
    Loader& l = loader();
    std::lock_guard<std::mutex> reading(l.loaderLock);
    // Written before the push: the release store below and the acquire exchange in
    // geoProcessBackgroundLoads make the result and the data visible to the main thread.
    gld->dataRead = geoReadModelData(gld);
    std::lock_guard<std::mutex> done(l.finishedLock);
    GeoLoadData* head = l.finished.load(std::memory_order_relaxed);
    gld->prev = nullptr;
    gld->next = head;
    if (head) head->prev = gld;
    l.finished.store(gld, std::memory_order_release);
}

void loaderThread(void* arg) {
    auto* l = static_cast<Loader*>(arg);
    while (!l->stop.load(std::memory_order_acquire)) callQueueWait(l->queue, kCallQueueWaitForever);
}

// The file and its models change together, so a model's own loadState can be tested without going
// to its owner.
void setStates(GeoLoadData* gld, uint8_t state) {
    gld->loadState = state;
    for (int i = 0; i < gld->header.modelCount; ++i) gld->header.models[i]->loadState = state;
}

int pendingLodJobs() {
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.lodJobLock);
    return l.pendingLodJobs;
}

// Walks the list geoLoadedFiles returns, which holds table and replaced records but no loose
// models; callers that need those go through g_looseModels themselves.
template <class Fn>
void forEachLoadedModel(Fn fn) {
    for (GeoLoadData* gld : geoLoadedFiles()) {
        for (int i = 0; i < gld->header.modelCount; ++i) fn(gld->header.models[i]);
    }
}

}  // namespace

// The pointer is kept, not a copy of the record, so the hooks must outlive their installation.
void geoSetFrameHooks(const GeoFrameHooks* hooks) {
    g_frame.store(hooks ? hooks : &kNoFrameHooks, std::memory_order_release);
}
const GeoFrameHooks* geoFrameHooks() { return g_frame.load(std::memory_order_acquire); }
void geoSetReleaseHooks(const GeoReleaseHooks* hooks) {
    g_release.store(hooks ? hooks : &kNoReleaseHooks, std::memory_order_release);
}
const GeoReleaseHooks* geoReleaseHooks() { return g_release.load(std::memory_order_acquire); }

void geoLoaderStart() {
    Loader& l = loader();
    if (l.thread) return;
    // A stop before this start left the flag true, and the new thread would end at once; the
    // queue, in contrast, is kept and used again.
    l.stop.store(false, std::memory_order_release);
    if (!l.queue) l.queue = callQueueCreate();
    l.thread = createThreadNamed(loaderThread, &l, nullptr, __FILE__, __LINE__);
    if (!l.thread) Errorf("The geometry loader thread could not start; geometry loads at once");
}

bool geoLoaderRunning() { return loader().thread != nullptr; }

bool geoLoaderPost(void (*call)(void* arg), void* arg) {
    Loader& l = loader();
    if (!l.thread) return false;
    callQueuePost(l.queue, call, arg);
    return true;
}

void geoLoaderStopForTests() {
    Loader& l = loader();
    if (!l.thread) return;
    // Runs after every read queued before it; the wait then returns and sees the flag.
    callQueuePost(l.queue, [](void* arg) { static_cast<Loader*>(arg)->stop.store(true, std::memory_order_release); },
                  &l);
    threadJoin(l.thread);
    threadClose(l.thread);
    l.thread = nullptr;
}

std::mutex& geoModelDataLock() { return loader().modelDataLock; }

// Each begin needs its geoLodJobEnd, or geoWaitForLoads never returns. For the same reason a job
// must not call geoWaitForLoads between the two: it would wait for its own count.
void geoLodJobBegin() {
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.lodJobLock);
    ++l.pendingLodJobs;
}

void geoLodJobEnd() {
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.lodJobLock);
    --l.pendingLodJobs;
}

void geoQueueLoad(GeoLoadData* gld, FileWrapper* file) {
    Loader& l = loader();
    if (!l.thread) return geoRunLoadNow(gld, file);
    // Stored before the post, because from then on the loader thread may be working on the record.
    // A null file leaves the handle the record already has.
    if (file) gld->file = file;
    ++g_pendingFiles;
    callQueuePost(l.queue, loadJob, gld);
}

// Takes the same path as a queued read, finished list included, so the file stays in its requested
// state after the return until geoProcessBackgroundLoads runs. It blocks while the loader thread
// is in a read, since loadJob takes loaderLock.
void geoRunLoadNow(GeoLoadData* gld, FileWrapper* file) {
    if (file) gld->file = file;
    ++g_pendingFiles;
    loadJob(gld);
}

int64_t geoProcessBackgroundLoads() {
    Loader& l = loader();
    // Spares the lock in the usual frame with nothing finished; a read pushed just after this test
    // is found by the next call.
    if (!l.finished.load(std::memory_order_acquire)) return 0;
    int64_t bytes = 0;
    std::vector<GeoLoadData*> failed;
    {
        std::lock_guard<std::mutex> guard(l.finishedLock);
        // Detaches the whole list at once. Reads were pushed at the head, so the latest finished
        // comes first.
        GeoLoadData* gld = l.finished.exchange(nullptr, std::memory_order_acquire);
        while (gld) {
            // Saved before the links are cleared, which leaves the record ready for another push.
            GeoLoadData* next = gld->next;
            gld->next = gld->prev = nullptr;
            if (gld->dataRead == kGeoDataReadOk) {
                setStates(gld, kGeoStateLoaded);
                bytes += gld->dataSize;
            } else {
                // Left unloaded: a later request reads it again.
                setStates(gld, kGeoStateHeader);
                // Reported after the lock is released, so the loader thread need not wait for the
                // reports to push its next read.
                failed.push_back(gld);
            }
            --g_pendingFiles;
            gld = next;
        }
    }
    for (GeoLoadData* gld : failed) geoReportDataRead(gld, static_cast<GeoDataRead>(gld->dataRead));
    // Only successful reads count: with one of 3000 bytes read and one of 500 failed, the step
    // gets 3000; if all failed, it is not called.
    if (bytes && VTR_HOOK_INSTALLED(*frame(), loadUpdate)) frame()->loadUpdate("bg_anims", bytes);
    return bytes;
}

int geoPendingFileLoads() { return g_pendingFiles; }

void geoWaitForLoads() {
    geoProcessBackgroundLoads();
    while (g_pendingFiles > 0 || pendingLodJobs() > 0) {
        threadSleepMs(kWaitSleepMs);
        geoProcessBackgroundLoads();
    }
    geoProcessBackgroundLoads();
}

// Takes over whatever else has finished meanwhile, too. A failed read also ends the wait, as it
// puts the state back to kGeoStateHeader, so the caller must check for the data itself.
void geoWaitForFile(GeoLoadData* gld) {
    geoProcessBackgroundLoads();
    while (gld->loadState == kGeoStateRequested) {
        threadSleepMs(kWaitSleepMs);
        geoProcessBackgroundLoads();
    }
}

bool geoEnsureModelData(GeoLoadData* gld) {
    // Comes before the look at dataBuffer, which the loader thread may be filling while the state
    // is requested. If that read failed, the buffer is still missing and the file is read again
    // here.
    if (gld->loadState == kGeoStateRequested) geoWaitForFile(gld);
    if (gld->dataBuffer) return true;
    GeoDataRead result;
    {
        std::lock_guard<std::mutex> reading(loader().loaderLock);
        // Bypasses the finished list: neither the pending count nor loadState changes, so the file
        // can have its data and still not count as loaded.
        result = geoReadModelData(gld);
    }
    geoReportDataRead(gld, result);
    return result == kGeoDataReadOk;
}

void modelFreeAllCache(Model* model) {
    // Done in any state, because geoEnsureModelData lets collision be built for a file that never
    // reached the loaded state.
    if (model->ctris) modelFreeCtris(model);
    if (model->loadState != kGeoStateLoaded) return;
    // LOD jobs count as pending, so none is still running when the LOD lists go.
    geoWaitForLoads();
    const GeoRendererHooks* rdr = geoRendererHooks();
    if (VTR_HOOK_INSTALLED(*rdr, freeVbo)) rdr->freeVbo(model);
    if (VTR_HOOK_INSTALLED(*rdr, freeUnpacked)) rdr->freeUnpacked(model);
    if (release()->freeAllLods) release()->freeAllLods(model, 0);
    else modelFreeAllLODs(model, false);
    // A model with a lodParent owns its texIdx run; for others the run is left alone here.
    if (model->lodParent) {
        free(const_cast<TexId*>(model->texIdx));
        model->texIdx = nullptr;
    }
    if (VTR_HOOK_INSTALLED(*frame(), occlusionDropModel)) frame()->occlusionDropModel(model);
}

bool geoFreeFile(GeoLoadData* gld) {
    if (gld->loadState != kGeoStateLoaded) return false;
    const GeoRendererHooks* rdr = geoRendererHooks();
    for (int i = 0; i < gld->header.modelCount; ++i) {
        Model* model = gld->header.models[i];
        modelFreeAllCache(model);
        if (VTR_HOOK_INSTALLED(*rdr, freeRenderSetup)) rdr->freeRenderSetup(model);
    }
    // Must precede the free, or the table would keep a pointer to the freed record. After true is
    // returned, gld and its models are gone.
    geoForgetLoaded(gld);
    geoFreeLoadData(gld);   // trick copies, LOD info, arrays, buffers and the record
    return true;
}

void geoFreeAll(int mask) {
    geoFreeUnused();
    // The world's defs point at models of the files freed below: it forgets them first, and
    // after the release finds them in their files loaded anew.
    if (release()->forgetModels) release()->forgetModels(mask);
    // The loop runs over a returned copy of the list, so geoFreeFile can take records out of the
    // table meanwhile.
    for (GeoLoadData* gld : geoLoadedFiles()) {
        for (int i = 0; i < gld->header.modelCount; ++i) modelFreeAllCache(gld->header.models[i]);
        // With mask 0x4, a useMask of 0xC becomes 0x8 and the file stays, without its caches; a
        // useMask of 0x4 becomes 0 and the file goes. A file that is not in the loaded state stays
        // even at 0, as geoFreeFile refuses it.
        gld->useMask &= ~mask;
        if (!gld->useMask) geoFreeFile(gld);
    }
    if (VTR_HOOK_INSTALLED(*frame(), occlusionClear)) frame()->occlusionClear();
    int mode = 1;
    // Models read again may have other bounds: the world's are recomputed and filed again.
    if (release()->findModelsAgain && release()->findModelsAgain()) mode |= 4;
    if (release()->groupResetAll) release()->groupResetAll(mode);
}

bool geoFreeAllTakes(const Model* model, int mask) {
    const GeoLoadData* gld = model ? model->owner : nullptr;
    // Mirrors the test in geoFreeAll: no owner bit may lie outside mask. A useMask of 0xC with
    // mask 0x4 leaves 0x8, so the answer is false. The lookup also rules out a record that its
    // name no longer leads to, such as one replaced by a forced read.
    return gld && gld->loadState == kGeoStateLoaded && !(gld->useMask & ~mask) &&
           geoFindLoaded(gld->name) == gld;
}

void geoFreeUnused() {
    if (g_looseModels.empty()) return;
    // Taken first: freeing a cache may wait for loads, which never adds loose models, but the
    // list must not change under the loop.
    std::vector<Model*> models;
    models.swap(g_looseModels);
    const GeoRendererHooks* rdr = geoRendererHooks();
    for (Model* model : models) {
        // The bindings the loose model was given when it was added go with it.
        if (VTR_HOOK_INSTALLED(*rdr, freeRenderSetup)) rdr->freeRenderSetup(model);
        free(const_cast<TexId*>(model->texIdx));
        // modelFreeAllCache frees texIdx as well when the model has a lodParent; the null keeps
        // the run from being freed twice.
        model->texIdx = nullptr;
        modelFreeAllCache(model);
        modelFreeTrickNode(model);
        modelFreeReductions(model);
        // Last, since the calls before it still read the model.
        free(model);
    }
    if (VTR_HOOK_INSTALLED(*frame(), resetWeldedModels)) frame()->resetWeldedModels();
    if (VTR_HOOK_INSTALLED(*frame(), occlusionClear)) frame()->occlusionClear();
}

void geoAddLooseModel(Model* model) {
    const GeoRendererHooks* rdr = geoRendererHooks();
    if (VTR_HOOK_INSTALLED(*rdr, resolveTexBinds)) rdr->resolveTexBinds(model);
    g_looseModels.push_back(model);
}

void geoFreeCollisionAndRenderCaches() {
    const GeoRendererHooks* rdr = geoRendererHooks();
    auto refresh = [rdr](Model* model) {
        // Nothing was built for a model with neither data nor collision. One with collision alone
        // passes, and modelFreeAllCache then frees just that.
        if (model->loadState != kGeoStateLoaded && !model->ctris) return;
        if (model->trick && VTR_HOOK_INSTALLED(*rdr, redoRenderSetup)) rdr->redoRenderSetup(model);
        modelFreeAllCache(model);
    };
    forEachLoadedModel(refresh);
    for (Model* model : g_looseModels) refresh(model);
}

void geoRefreshTexBinds() {
    const GeoRendererHooks* rdr = geoRendererHooks();
    if (!VTR_HOOK_INSTALLED(*rdr, resolveTexBinds)) return;
    for (Model* model : g_looseModels) rdr->resolveTexBinds(model);
    for (GeoLoadData* gld : geoLoadedFiles()) {
        // The record's loadFlags holds use flags, so bit 0x2 here means texture bindings and not
        // kGeoLoadNow.
        if (!(gld->loadFlags & kGeoUseTexBinds)) continue;
        for (int i = 0; i < gld->header.modelCount; ++i) rdr->resolveTexBinds(gld->header.models[i]);
    }
}

void geoFinishLoading(bool refresh) {
    geoWaitForLoads();
    const GeoRendererHooks* rdr = geoRendererHooks();
    if (VTR_HOOK_INSTALLED(*rdr, pendingTextureLoads)) {
        // The count is asked for anew in every round and doubles as the progress weight; the loop
        // ends when it reaches zero.
        while (int pending = rdr->pendingTextureLoads()) {
            if (VTR_HOOK_INSTALLED(*rdr, processFinishedTextures)) rdr->processFinishedTextures();
            if (VTR_HOOK_INSTALLED(*frame(), loadUpdate)) frame()->loadUpdate("Loading textures", pending);
            threadSleepMs(kWaitSleepMs);
        }
    }
    // The LOD cache of this target, unless another stands in.
    forEachLoadedModel([refresh](Model* model) {
        if (release()->freeAllLods) release()->freeAllLods(model, refresh ? 1 : 0);
        else modelFreeAllLODs(model, refresh);
    });
}

void geoLoaderResetForTests() {
    // Runs while the loader thread is still alive, so that queued reads finish and are taken over
    // before the counters are zeroed.
    geoWaitForLoads();
    std::vector<Model*> models;
    models.swap(g_looseModels);
    for (Model* model : models) {
        free(const_cast<TexId*>(model->texIdx));
        if (model->ctris) modelFreeCtris(model);
        modelFreeTrickNode(model);
        free(model);
    }
    geoLoaderStopForTests();
    g_pendingFiles = 0;
    loader().pendingLodJobs = 0;
    g_frame.store(&kNoFrameHooks, std::memory_order_release);
    g_release.store(&kNoReleaseHooks, std::memory_order_release);
}

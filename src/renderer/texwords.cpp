// The texture-words thread, its requests, throttle, statistics and the upload.
#include "renderer/texwords.h"
#include "core/standin.h"

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "file/memlog.h"
#include "platform/callqueue.h"
#include "renderer/texfile.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/twcompose.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "system/thread.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Composites textures on a worker thread or directly in the caller, slows that work down to a
// budget and sends the finished pixels to the render thread. texWordLoadDeps() first fetches the
// images and fonts, texWordsRequestComposition() then queues or runs the composition and calls the
// requester's finish function, and twSendToGL() uploads the result and frees it. One Worker and
// one Throttle object hold the shared state. texWordsInit() must have started the thread before
// work can go to it; without it compositions run in place.
struct Worker {
    CallQueue* queue = nullptr;
    ThreadHandle thread = nullptr;
    uint32_t id = 0;
    std::atomic<bool> stop{false};
    // Calls and compositions that are queued or still running; texWordsSetLocale() does not reload
    // layouts until it is 0.
    std::atomic<int> pending{0};
};

// Lives for the process: the thread may still wait on it while statics are destroyed.
Worker& worker() {
    static Worker* w = new Worker;
    return *w;
}

// The atomic members are shared between threads. The plain rate members below belong to
// texWordsGetPixelsPerSecond(), which should therefore be called from one thread.
struct Throttle {
    std::atomic<uint32_t> work{0};
    // Work done since the last sleep, compared with the budget.
    std::atomic<uint32_t> accumulator{0};
    std::atomic<int> budget{3072};
    std::atomic<bool> flush{false};
    std::atomic<int> sleeps{0};
    std::atomic<bool> useGl{false};
    // Negative until the first sample is taken.
    double lastTime = -1;
    uint32_t lastWork = 0;
    int lastRate = 0;
    double (*clock)() = nullptr;
};

Throttle& T() {
    static Throttle* t = new Throttle;
    return *t;
}

// The steady clock is not moved by changes to the system time, so intervals cannot come out
// negative.
double nowSeconds() {
    if (T().clock) return T().clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The stop flag is looked at only between waits, and a wait has no time limit. Setting the flag
// alone would not wake the thread; something has to be posted as well.
void body(void* arg) {
    auto* w = static_cast<Worker*>(arg);
    while (!w->stop.load(std::memory_order_acquire)) callQueueWait(w->queue, kCallQueueWaitForever);
}

struct Posted {
    void (*call)(void*);
    void* arg;
};

void runPosted(void* arg) {
    auto* p = static_cast<Posted*>(arg);
    p->call(p->arg);
    // Lowered after the call has returned, so a count of 0 means that nothing is running either.
    worker().pending.fetch_sub(1, std::memory_order_acq_rel);
    delete p;
}

struct CompositionItem {
    TexWord* layout;
    BasicTexture* texture;
    uint8_t async;
    // Not looked at here, just passed back to finish.
    void* request;
    void (*finish)(void*);
};

// Runs on the worker or directly in the requesting thread, and deletes the item in both cases.
void compositionApc(void* arg) {
    auto* item = static_cast<CompositionItem*>(arg);
    twDoComposition(item->layout, item->texture, item->async != 0);
    // Called on the composing thread, while the request still counts as pending.
    if (item->finish) item->finish(item->request);
    worker().pending.fetch_sub(1, std::memory_order_acq_rel);
    delete item;
}

// Owns the string it is given and frees it after the hook has run.
void loadFontApc(void* arg) {
    char* face = static_cast<char*>(arg);
    VTR_CALL_HOOK(texWordFontHooks(), loadFace, face);
    std::free(face);
}

void loadDeps(TexWordLayer* layer, int mode, uint32_t flags, BasicTexture* texture) {
    // A hidden layer is skipped together with its sublayer.
    if (!layer || layer->hidden) return;
    if (eaSize(&layer->sublayers) > 0) loadDeps(layer->sublayers[0], mode, flags, texture);
    // The GL preview draws the same raw pixels as the software compositor: the texture being
    // composed has no GL image of its own until its composite is sent.
    switch (layer->type) {
        case kTwLayerBaseImage:
            layer->loaded.texture = texLoadRaw(texture->name, mode, flags);
            break;
        case kTwLayerImage:
            // The same substitute verifyLayer() uses for an image layer without a name.
            layer->loaded.texture = texLoadRaw(layer->image ? layer->image : "white", mode, flags);
            break;
        case kTwLayerText:
            if (!layer->font.face || !*layer->font.face) break;
            // The "now" modes load the face before returning; the background modes hand it to the
            // loader thread.
            if (mode == kTexLoadNowFromMain || mode == kTexLoadNowFromLoader) {
                VTR_CALL_HOOK(texWordFontHooks(), loadFace, layer->font.face);
            } else if (mode == kTexLoadInBackground || mode == kTexLoadInBackgroundAlways) {
                // The loader gets its own copy, since the layer may be freed before the call runs.
                char* face = strdup(layer->font.face);
                // If the loader does not take the call, the face is loaded here, which also frees
                // the copy.
                if (!geoLoaderPost(loadFontApc, face)) loadFontApc(face);
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool texWordsInit() {
    Worker& w = worker();
    // Does not lock anything: it makes sure the mutex exists before the thread starts.
    texWordsCompositionLock();
    if (w.thread) return true;
    // Still true after an earlier stop; the new thread would otherwise end at once.
    w.stop.store(false, std::memory_order_release);
    if (!w.queue) w.queue = callQueueCreate();
    w.thread = createThreadNamed(body, &w, &w.id, __FILE__, __LINE__);
    if (!w.thread) w.id = 0;
    return w.thread != nullptr;
}

bool texWordsThreadRunning() { return worker().thread != nullptr; }

// On false nothing was queued and the argument still belongs to the caller.
bool texWordsPost(void (*call)(void* arg), void* arg) {
    Worker& w = worker();
    if (!w.thread || !call) return false;
    // Raised before posting, as the worker could finish the call and lower the count first.
    w.pending.fetch_add(1, std::memory_order_acq_rel);
    callQueuePost(w.queue, &runPosted, new Posted{call, arg});
    return true;
}

int texWordsPendingCount() { return worker().pending.load(std::memory_order_acquire); }

unsigned texWordsThreadId() { return worker().thread ? worker().id : 0; }

void texWordsStopForTests() {
    Worker& w = worker();
    if (!w.thread) return;
    // Runs after every call queued before it; the wait then returns and sees the flag.
    callQueuePost(w.queue, [](void* arg) { static_cast<Worker*>(arg)->stop.store(true, std::memory_order_release); },
                  &w);
    threadJoin(w.thread);
    threadClose(w.thread);
    w.thread = nullptr;
    w.id = 0;
}

std::mutex& texWordsCompositionLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Counts the work, then either reports progress or lets the worker rest. With a budget of 3072,
// two asynchronous calls of 2000 reach 4000 on the second, which resets the sum to 0 and sleeps
// for a millisecond.
void texWordsThrottle(int amount, bool async) {
    if (amount <= 0) return;
    Throttle& t = T();
    t.work.fetch_add(uint32_t(amount), std::memory_order_relaxed);
    if (!async) {
        // Progress goes out in units of 32: an amount of 100 reports 3, and less than 32 reports
        // nothing.
        if (const GeoFrameHooks* hooks = geoFrameHooks(); hooks && VTR_HOOK_INSTALLED(*hooks, loadUpdate) && amount >= 32)
            hooks->loadUpdate("TexWords", amount / 32);
        return;
    }
    // Flushing means finishing quickly, so no sleeps are taken.
    if (t.flush.load(std::memory_order_relaxed)) return;
    const uint32_t now = t.accumulator.fetch_add(uint32_t(amount), std::memory_order_relaxed) + uint32_t(amount);
    if (now > uint32_t(t.budget.load(std::memory_order_relaxed))) {
        t.accumulator.store(0, std::memory_order_relaxed);
        t.sleeps.fetch_add(1, std::memory_order_relaxed);
        threadSleepMs(1);
    }
}

void texWordsSetFlush(bool on) { T().flush.store(on, std::memory_order_relaxed); }
bool texWordsFlushSet() { return T().flush.load(std::memory_order_relaxed); }
void texWordsFlush() { texWordsSetFlush(true); }
void texWordsSetBudget(int units) { T().budget.store(units, std::memory_order_relaxed); }
uint32_t texWordsGetWorkDone() { return T().work.load(std::memory_order_relaxed); }
int texWordsSleepsTaken() { return T().sleeps.load(std::memory_order_relaxed); }
void texWordsSetClockForTests(double (*now)()) { T().clock = now; }
void texWordsSetUseGl(bool on) { T().useGl.store(on); }
bool texWordsUseGl() { return T().useGl.load(); }

int texWordsGetPixelsPerSecond() {
    Throttle& t = T();
    const double now = nowSeconds();
    if (t.lastTime < 0) {
        t.lastTime = now;
        t.lastWork = texWordsGetWorkDone();
    } else if (now - t.lastTime >= 1.0) {
        const uint32_t work = texWordsGetWorkDone();
        // The unsigned difference stays right when the work counter wraps around. 3000000 units in
        // 1.5 seconds give 2000000.
        t.lastRate = int(std::lround(double(work - t.lastWork) / (now - t.lastTime)));
        t.lastTime = now;
        t.lastWork = work;
        if (t.lastRate && g_gameVars.texwordverbose) conPrintf("TWPPS: % 9d\n", t.lastRate);
    }
    // Packs two numbers into one: the rate rounded down to thousands and the pending count in the
    // lower digits. A rate of 12345 with 3 pending gives 12003.
    return texWordsPendingCount() + (t.lastRate / 1000) * 1000;
}

void texWordLoadDeps(TexWord* layout, int mode, uint32_t flags, BasicTexture* texture) {
    if (!layout || !texture) return;
    for (int i = 0; i < eaSize(&layout->layers); ++i) loadDeps(layout->layers[i], mode, flags, texture);
}

// Returns 1 when the composition was queued or has been done, and 0 when there is nothing to do,
// in which case finish is not called.
int texWordsRequestComposition(void* request, BasicTexture* texture, bool async, void (*finish)(void* request)) {
    // With GL compositing on, the work is left to twDoFinalComposition().
    if (T().useGl.load() || !texture || !texture->texWord) return 0;
    auto* item = new CompositionItem{texture->texWord, texture, uint8_t(async ? 1 : 0), request, finish};
    Worker& w = worker();
    w.pending.fetch_add(1, std::memory_order_acq_rel);
    if (async && w.thread) {
        callQueuePost(w.queue, &compositionApc, item);
    } else {
        // Without a thread the composition is synchronous, so finish has already run when this
        // function returns.
        item->async = 0;
        compositionApc(item);
    }
    return 1;
}

void twDoFinalComposition(TexWord* layout, BasicTexture* texture) {
    if (!texture) return;
    memlogPrintf(nullptr, "twDoFinalComposition()\t%s", texture->name ? texture->name : "");
    if (T().useGl.load() && layout) twDoComposition(layout, texture, false);
    twSendToGL(texture);
}

void twSendToGL(BasicTexture* texture) {
    TexWordLoadInfo* info = texture ? texture->texWordLoadInfo : nullptr;
    // Nothing is waiting to be sent, which is also the case on a second call for the same
    // composite.
    if (!info) return;
    memlogPrintf(nullptr, "twSendToGL()\t\t\t%s", texture->name ? texture->name : "");
    if (g_gameVars.texwordverbose) conPrintf("Sending new texture to GL...\n");
    // The old GL texture is queued for deletion before its id is overwritten.
    if (texture->id > 0) rdrQueue4(RDRCMD_TEX_DELETE, uint32_t(texture->id));
    texture->id = int32_t(rdrAllocTexName());
    uint32_t flags = kTexWordUploadMipmap;
    if (g_gameVars.texwordverbose && texWordsEditorFileOpen())
        flags = kTexWordUploadEditor;
    else if (texture->trick_flags & kTexNoMip)
        flags = kTexWordUploadNoMip;
    uint32_t internal = kGlRgba8;
    // A texture with file data keeps that data's format; otherwise the alpha flag decides between
    // RGBA8 and RGB8.
    if (texture->file_bytes > 0)
        internal = texInternalFormat(texture);
    else if (!(texture->flags & kTexAlpha))
        internal = 0x8051;  // GL_RGB8
    if (TexBind* bind = texture->name ? texFindComposite(texture->name) : nullptr) {
        bind->width = info->fullWidth;
        bind->height = info->fullHeight;
    }
    // The previous size is saved before the composite's full size replaces it. The real size is
    // that of the pixel buffer.
    texture->orig_width = texture->width;
    texture->orig_height = texture->height;
    texture->width = info->fullWidth;
    texture->height = info->fullHeight;
    texture->real_width = info->width;
    texture->real_height = info->height;
    RtTexImageParams p{};
    p.width = uint16_t(info->width);
    p.height = uint16_t(info->height);
    p.flags = flags;
    p.texture = uint32_t(texture->id);
    p.target = 0;
    p.format = kGlRgba;
    p.internalFormat = internal;
    // Four bytes per pixel: 256 by 128 gives 131072. The casts make the product a size_t instead
    // of an int.
    rdrQueueTexImage(p, info->pixels, size_t(info->width) * size_t(info->height) * 4);
    twLoadInfoFree(info);
    texture->texWordLoadInfo = nullptr;
    if (g_gameVars.texwordverbose) conPrintf("done.\n");
}

// Resets the throttle and the statistics; the thread, its queue and the pending count are left
// alone.
void texWordsResetStateForTests() {
    Throttle& t = T();
    t.work = 0;
    t.accumulator = 0;
    t.budget = 3072;
    t.flush = false;
    t.sleeps = 0;
    t.useGl = false;
    t.lastTime = -1;
    t.lastWork = 0;
    t.lastRate = 0;
    t.clock = nullptr;
}

// Play and stop requests, their pooled records and bounded queue, the listener hand-off and the
// sound thread. Three locks (queue, request pool, listener) are never held together.
#include "sound/sound.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/mempool.h"
#include "file/conprint.h"
#include "platform/media/audiothread.h"
#include "platform/thread.h"
#include "sound/sndambient.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndplayback.h"
#include "sound/sndsettings.h"
#include "sound/sndvolume.h"
#include "system/thread.h"
#include "system/timing.h"

namespace {

// Carries play and stop requests from the game to the sound thread. sndPlaySpatial drops what
// could not be heard, then puts a pooled record on the queue; each sndThreadTick takes the whole
// queue, passes the records to the playback table, returns them to the pool and runs a channel
// update. Beside the queue, g_handOff carries the listener and the stop and unload latches. The
// thread's life runs through g_state from idle to running, stopping, stopped and back to idle, and
// a change of 3-D mode goes through that full stop and start.
constexpr float kPlayExInner = 100.0f;
constexpr float kPlayExOuter = 100000.0f;
constexpr float kStepsPerSecond = 30.0f;

// A list in order of arrival; lock guards head, tail and count, and head and tail are null
// together when it is empty.
struct Queue {
    std::mutex lock;
    SoundPlaySpatialInfo* head = nullptr;
    SoundPlaySpatialInfo* tail = nullptr;
    int count = 0;
};
Queue g_queue;

std::mutex g_poolLock;
MemoryPool* g_pool = nullptr;

// The latches stay set until a channel update takes them, so an ask between two ticks is not lost.
struct HandOff {
    std::mutex lock;
    SoundListenerState state{};
    bool updated = false;
    bool stopAll = false;
    bool unloadAll = false;
};
HandOff g_handOff;

// Main thread: the listener position of the last hand-off, for the distance test.
float g_mainListener[3] = {};
// Sound thread: what it took.
SoundListenerState g_threadListener{};

// Values the running thread works with. The settings can change at any time, but channels and
// spheres follow only in sndApplyRequestedMode.
struct Mode {
    int inForce = 0;
    int previousSurround = 0;
    bool firstFrame = true;
    int channels = 32;
    int spheres = 16;
};
Mode g_mode;

std::atomic<int> g_state{kSndThreadIdle};
ThreadHandle g_thread{};
int g_timer = kTimerIdNone;
std::atomic<bool> g_priorityRefusalLogged{false};
std::atomic<bool> g_stopFloodLogged{false};
// The game window's focus as the main thread last saw it, for the sound thread's fade.
std::atomic<bool> g_focus{true};

SoundPlaySpatialInfo* allocRequest() {
    std::lock_guard<std::mutex> guard(g_poolLock);
    if (!g_pool) {
        g_pool = createMemoryPool("SoundPlaySpatialInfo", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(SoundPlaySpatialInfo), kSndRequestsPerChunk);
    }
    auto* request = static_cast<SoundPlaySpatialInfo*>(mpAlloc(g_pool));
    // Pool records are reused, so old values are cleared; sndStop relies on this for the fields it
    // leaves alone.
    if (request) std::memset(request, 0, sizeof *request);
    return request;
}

// The stop requests other subsystems and the thread's end set; the thread latches them.
void requestStops(bool stopAll, bool unloadAll) {
    std::lock_guard<std::mutex> guard(g_handOff.lock);
    g_handOff.stopAll = g_handOff.stopAll || stopAll;
    g_handOff.unloadAll = g_handOff.unloadAll || unloadAll;
}

// The hand-off and the two latches, taken at the start of each channel update.
void takeHandOff(bool* stopAll, bool* unloadAll) {
    std::lock_guard<std::mutex> guard(g_handOff.lock);
    if (g_handOff.updated) {
        g_threadListener = g_handOff.state;
        g_handOff.updated = false;
        // sndUpdateListener adds to this sum until it is taken: three frames of 1/30 s between two
        // ticks arrive as 0.1 s. Clearing it here keeps time from being counted twice.
        g_handOff.state.elapsed = 0.0f;
    }
    *stopAll = g_handOff.stopAll;
    *unloadAll = g_handOff.unloadAll;
    g_handOff.stopAll = g_handOff.unloadAll = false;
}

void updateChannels(float elapsed, bool forceStops) {
    bool stopAll = false, unloadAll = false;
    takeHandOff(&stopAll, &unloadAll);
    stopAll = stopAll || forceStops;
    unloadAll = unloadAll || forceStops;
    // The channels get unloadAll before the cache is trimmed to 0, so they can let go of their
    // files first.
    sndPlayback().updateChannels(elapsed, stopAll, unloadAll);
    if (stopAll) sndResetVolumeClasses();
    if (unloadAll) sndTrimDataCache(0, nullptr);
}

void raisePriority() {
    const int error = audioThreadRaisePriority();
    // Real-time scheduling needs a privilege most players lack: said once, then played without.
    if (error && !g_priorityRefusalLogged.exchange(true))
        conPrintf("sound thread: real-time priority refused (%s), running at normal priority\n",
                  error == EPERM ? "not permitted" : std::strerror(error));
}

void threadMain(void*) {
    if (g_timer == kTimerIdNone) g_timer = timerAlloc(__FILE__, __LINE__);
    timerStart(g_timer);
    // The loop runs even when this fails, so requests are still taken and their records freed.
    sndPlayback().deviceInit();
    raisePriority();
    double previous = timerElapsed(g_timer);
    for (unsigned pass = 0; g_state.load() != kSndThreadStopping; ++pass) {
        // The last pass of each group refills: with a group of 5, passes 4, 9 and 14.
        if (pass % kSndRefillEvery == kSndRefillEvery - 1) sndPlayback().refillStreams();
        const double now = timerElapsed(g_timer);
        sndThreadTick(float(now - previous));
        previous = now;
        threadSleepMs(kSndTickMs);
    }
    // sndStopThread asked for both stops before it asked the thread to end: this update, or the
    // tick that saw them first, stops every channel and unloads every file.
    updateChannels(0.0f, true);
    sndPlayback().deviceShutdown();
    // Set last, because sndStopThread joins and lets a new thread start once it sees this.
    g_state.store(kSndThreadStopped);
}

}  // namespace

bool sndPlaySpatial(const float position[3], const char* name, int32_t id, int dimension, float innerRadius,
                    float outerRadius, float volume, float maxVolume, uint16_t flags, const void* owner, float panSpread) {
    if (sndSettings().noaudio.load() || !name) return false;
    int queued = 0;
    {
        std::lock_guard<std::mutex> guard(g_queue.lock);
        queued = g_queue.count;
    }
    if (queued >= kSndQueueLimit) {
        conPrintf("sndPlaySpatial ignoring request to play sound \"%s\" because queue size = %d\n", name, queued);
        return false;
    }
    const int sound = sndFindSound(name);
    if (sound < 0) return false;
    // Tested at volume 1: only a class silenced by its level, the user or the loading screen is
    // refused here, whatever volume the request has.
    if (sndTypeVolume(sndFileAt(sound), id, 1.0f) <= 0.0f) return false;
    const float p[3] = {position ? position[0] : 0.0f, position ? position[1] : 0.0f, position ? position[2] : 0.0f};
    const float dx = p[0] - g_mainListener[0], dy = p[1] - g_mainListener[1], dz = p[2] - g_mainListener[2];
    // Squares spare the root. With a listener at the origin and a radius of 50, a sound at (30,
    // 40, 0) gives 2500 against 2500 and still plays.
    if (dx * dx + dy * dy + dz * dz > outerRadius * outerRadius) return false;
    if (!(flags & kSndFlagFlat) && !sndHost().canHear(g_mainListener, p)) return false;
    SoundPlaySpatialInfo* request = allocRequest();
    if (!request) return false;
    request->sound = sound;
    request->id = id;
    request->flags = flags;
    request->dimension = uint16_t(dimension & 0xFF);
    std::memcpy(request->position, p, sizeof p);
    request->innerRadius = innerRadius;
    request->outerRadius = outerRadius;
    request->volume = volume;
    request->maxVolume = maxVolume;
    request->owner = owner;
    request->panSpread = panSpread;
    // The sound thread may take and free the record as soon as it is queued, so it is not touched
    // after this.
    sndQueueRequest(request);
    return true;
}

bool sndPlayEx(int32_t id, uint16_t flags, const char* name, float volume) {
    // Flat skips the canHear test, since the origin passed below says nothing about where the
    // sound is.
    if (id >= kSndIdReserved) flags |= kSndFlagFlat;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    return sndPlaySpatial(origin, name, id, kSndDimensionById, kPlayExInner, kPlayExOuter, volume, 1.0f, flags, nullptr,
                          0.0f);
}

bool sndPlay(const char* name, int32_t id) { return sndPlayEx(id, kSndFlagRestart, name, 1.0f); }

bool sndPlayNoRestart(const char* name, int32_t id) { return sndPlayEx(id, 0, name, 1.0f); }

void sndStop(int32_t id, float fadeSeconds) {
    if (sndSettings().noaudio.load()) return;
    if (sndQueuedCount() >= kSndStopQueueLimit) {
        if (!g_stopFloodLogged.exchange(true))
            conPrintf("sndStop ignoring stop requests: %d requests are waiting\n", kSndStopQueueLimit);
        return;
    }
    SoundPlaySpatialInfo* request = createSoundPlaySpatialInfo();
    if (!request) return;
    // A stop travels as a request with sound -1 and its fade time in innerRadius. Sharing the
    // queue keeps it in order with the plays around it.
    request->sound = -1;
    request->id = id;
    request->innerRadius = fadeSeconds;
    sndQueueRequest(request);
}

SoundPlaySpatialInfo* createSoundPlaySpatialInfo() { return allocRequest(); }

void destroySoundPlaySpatialInfo(SoundPlaySpatialInfo* request) {
    if (!request) return;
    std::lock_guard<std::mutex> guard(g_poolLock);
    mpFree(g_pool, request);
}

void sndQueueRequest(SoundPlaySpatialInfo* request) {
    if (!request) return;
    request->next = nullptr;
    std::lock_guard<std::mutex> guard(g_queue.lock);
    if (g_queue.tail) g_queue.tail->next = request;
    else g_queue.head = request;
    g_queue.tail = request;
    ++g_queue.count;
}

int sndQueuedCount() {
    std::lock_guard<std::mutex> guard(g_queue.lock);
    return g_queue.count;
}

void sndUpdateListener(const Mat4 listener) {
    float velocity[3];
    sndHost().listenerVelocity(velocity);
    const float elapsed = sndHost().frameTimeStep() / kStepsPerSecond;
    {
        std::lock_guard<std::mutex> guard(g_handOff.lock);
        g_handOff.updated = true;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) g_handOff.state.matrix[row][col] = listener[row][col];
        std::memcpy(g_handOff.state.velocity, velocity, sizeof velocity);
        g_handOff.state.elapsed += elapsed;
    }
    for (int i = 0; i < 3; ++i) g_mainListener[i] = listener[3][i];
    g_focus.store(sndHost().hasFocus());
    if (!sndSettings().noaudio.load()) sndAmbientUpdate(listener[3]);

    SoundSettings& s = sndSettings();
    // On the first call the saved setting decides; afterwards a change of surroundSound does. With
    // 1 in force, setting surroundSound to 0 differs from previousSurround, so enable3DSound
    // becomes 0 and the sound restarts in 2-D.
    if (g_mode.firstFrame) {
        s.surroundSound = s.enable3DSound;
        g_mode.firstFrame = false;
    } else if (s.surroundSound != g_mode.previousSurround) {
        s.enable3DSound = s.surroundSound;
    }
    if (s.enable3DSound != g_mode.inForce) {
        // Every sound stops and starts again from scratch in the other mode.
        sndStopThread();
        // Done between stop and start, because the sound thread reads these values without a lock.
        sndApplyRequestedMode();
        sndStartThread();
    }
    s.surroundSound = s.enable3DSound = g_mode.previousSurround = g_mode.inForce;
}

void sndSetRequested3D(int mode) { sndSettings().enable3DSound = mode; }
int sndMode3D() { return g_mode.inForce; }
int sndChannelCount() { return g_mode.channels; }
int sndSphereCount() { return g_mode.spheres; }

void sndApplyRequestedMode() {
    SoundSettings& s = sndSettings();
    g_mode.inForce = s.enable3DSound;
    // Too high a count is corrected in the setting itself, a negative one only in the copy: 200
    // becomes 128 in both, while -5 stays in the setting and gives 0 channels.
    if (s.maxSoundChannels > kSndMaxChannels) s.maxSoundChannels = kSndMaxChannels;
    if (s.maxSoundSpheres > kSndMaxSpheres) s.maxSoundSpheres = kSndMaxSpheres;
    g_mode.channels = s.maxSoundChannels < 0 ? 0 : s.maxSoundChannels;
    g_mode.spheres = s.maxSoundSpheres < 0 ? 0 : s.maxSoundSpheres;
}

void sndStartThread() {
    if (sndSettings().noaudio.load() || g_state.load() != kSndThreadIdle) return;
    // Reset before the thread exists, as target and rate are not atomic.
    sndResetVolumeClasses();
    g_state.store(kSndThreadRunning);
    g_thread = createThreadNamed(&threadMain, nullptr, nullptr, __FILE__, __LINE__);
    if (!g_thread) {
        g_state.store(kSndThreadIdle);
        conPrintf("sound thread could not be started: no sound\n");
    }
}

bool sndStopThread() {
    if (g_state.load() == kSndThreadIdle) return true;
    // A call after a timed-out one finds the state still stopping, or stopped by then, so it only
    // waits again and joins.
    if (g_state.load() == kSndThreadRunning) {
        requestStops(true, false);
        requestStops(false, true);
        g_state.store(kSndThreadStopping);
    }
    for (int waited = 0; g_state.load() != kSndThreadStopped; ++waited) {
        if (waited >= kSndStopWaitMs) {
            // A thread that does not end may still read the index: keep it, and play no more.
            conPrintf("sound thread did not stop within %d ms: sound turned off\n", kSndStopWaitMs);
            sndSettings().noaudio.store(1);
            return false;
        }
        threadSleepMs(1);
    }
    threadJoin(g_thread);
    threadClose(g_thread);
    g_thread = ThreadHandle{};
    g_state.store(kSndThreadIdle);
    return true;
}

int sndThreadState() { return g_state.load(); }

void sndStopAll() { requestStops(true, false); }
void sndUnloadAll() { requestStops(false, true); }

SoundPlaySpatialInfo* sndTakeRequests() {
    // Detaching the list takes only a moment under the lock; the caller then owns the records and
    // must free them, as sndProcessRequests does.
    std::lock_guard<std::mutex> guard(g_queue.lock);
    SoundPlaySpatialInfo* list = g_queue.head;
    g_queue.head = g_queue.tail = nullptr;
    g_queue.count = 0;
    return list;
}

void sndProcessRequests(SoundPlaySpatialInfo* list) {
    while (list) {
        // Read before the record goes back to the pool.
        SoundPlaySpatialInfo* next = list->next;
        // Once the thread is asked to end, the rest of the batch is dropped: its last update
        // stops everything anyway.
        if (g_state.load() != kSndThreadStopping) sndPlayback().startRequest(list);
        destroySoundPlaySpatialInfo(list);
        list = next;
    }
}

void sndThreadTick(float elapsed) {
    // Requests go first, so a stopAll latched in this tick also reaches the sounds they have just
    // started.
    sndProcessRequests(sndTakeRequests());
    updateChannels(elapsed, false);
}

const SoundListenerState& sndThreadListener() { return g_threadListener; }
// Hand-off time stays in the thread's copy over several ticks; without this the same time would be
// used again at the next one.
void sndThreadConsumeElapsed() { g_threadListener.elapsed = 0.0f; }
bool sndWindowFocused() { return g_focus.load(); }

void sndResetForTests() {
    // The thread ends first; after that nothing else takes from the queue, and its leftover
    // records go back to the pool unplayed.
    sndStopThread();
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
        SoundPlaySpatialInfo* next = r->next;
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
    {
        std::lock_guard<std::mutex> guard(g_handOff.lock);
        g_handOff.state = SoundListenerState{};
        g_handOff.updated = g_handOff.stopAll = g_handOff.unloadAll = false;
    }
    g_threadListener = SoundListenerState{};
    std::memset(g_mainListener, 0, sizeof g_mainListener);
    g_mode = Mode{};
    g_focus.store(true);
    sndAmbientResetForTests();
    g_stopFloodLogged.store(false);
    sndResetVolumeClasses();
}

// Play and stop requests from the whole client, the per-frame listener hand-off, and the sound
// thread that takes both every 5 ms. Requests are queued on the main thread; everything else
// runs on the sound thread.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

inline constexpr uint16_t kSndFlagRestart = 1;
inline constexpr uint16_t kSndFlagNoKeepAlive = 2;
inline constexpr uint16_t kSndFlagFlat = 4;

inline constexpr uint16_t kSndDimensionById = 0;
inline constexpr uint16_t kSndDimensionFlat = 2;
inline constexpr uint16_t kSndDimensionPositional = 3;

inline constexpr int32_t kSndIdMusic = 100000;
inline constexpr int32_t kSndIdInterface = 100001;
inline constexpr int32_t kSndIdTextEntry = 100002;
inline constexpr int32_t kSndIdVoiceOver = 100003;
inline constexpr int32_t kSndIdAmbientSlot = 100004;   // + slot 0..63
inline constexpr int32_t kSndIdScriptEntry = 100068;   // + serial 1..65535
inline constexpr int32_t kSndIdReserved = 100000;

// Plays are refused once this many requests wait (stops are not).
inline constexpr int kSndQueueLimit = 257;
// Stops queue past that limit, up to this many waiting requests (a flood of them is refused).
inline constexpr int kSndStopQueueLimit = 4096;
inline constexpr int kSndRequestsPerChunk = 100;
inline constexpr int kSndTickMs = 5;
inline constexpr int kSndRefillEvery = 5;   // passes 4, 9, 14, ...
// How long stopping the thread may take before the sound system gives up on it.
inline constexpr int kSndStopWaitMs = 10000;

enum SoundThreadState { kSndThreadIdle = 0, kSndThreadRunning = 1, kSndThreadStopping = 2, kSndThreadStopped = 3 };

struct SoundPlaySpatialInfo {
    SoundPlaySpatialInfo* next;
    int32_t sound;        // index in the sound index; -1 for a stop
    int32_t id;
    uint16_t flags;       // kSndFlag*
    uint16_t dimension;   // kSndDimension*
    float position[3];
    float innerRadius;    // a stop's fade-out in seconds
    float outerRadius;
    float volume;
    float maxVolume;
    const void* owner;    // an ambient sound's tracker; carried, never read here
    float panSpread;
};

// What the sound thread took of the last hand-off.
struct SoundListenerState {
    float matrix[4][3];
    float velocity[3];
    float elapsed;        // game seconds since the thread last took them
};

bool sndPlaySpatial(const float position[3], const char* name, int32_t id, int dimension, float innerRadius,
                    float outerRadius, float volume, float maxVolume, uint16_t flags, const void* owner, float panSpread);
bool sndPlayEx(int32_t id, uint16_t flags, const char* name, float volume);
bool sndPlay(const char* name, int32_t id);
bool sndPlayNoRestart(const char* name, int32_t id);
void sndStop(int32_t id, float fadeSeconds);

// For callers that fill a request themselves: zeroed records from the request pool.
SoundPlaySpatialInfo* createSoundPlaySpatialInfo();
void destroySoundPlaySpatialInfo(SoundPlaySpatialInfo* request);
void sndQueueRequest(SoundPlaySpatialInfo* request);
int sndQueuedCount();

// Once per frame with the camera's matrix (main thread).
void sndUpdateListener(const Mat4 listener);
// The requested 3-D mode from the saved settings (or the options window).
void sndSetRequested3D(int mode);
int sndMode3D();            // the mode in force
int sndChannelCount();      // in force since the thread last started
int sndSphereCount();
// The mode in force and the counts become the requested ones (thread stopped).
void sndApplyRequestedMode();

void sndStartThread();
// True once no thread runs (at once when none did); false when it did not stop in time, which
// turns sound off and keeps what the thread may still read.
bool sndStopThread();
int sndThreadState();
void sndStopAll();
void sndUnloadAll();

// Sound thread.
void sndThreadTick(float elapsed);
SoundPlaySpatialInfo* sndTakeRequests();
void sndProcessRequests(SoundPlaySpatialInfo* list);
const SoundListenerState& sndThreadListener();
// The channel update used the game seconds of the hand-off: they start again from 0.
void sndThreadConsumeElapsed();
// Whether the game window had the focus at the last listener hand-off.
bool sndWindowFocused();

// Back to the state before the first start (tests); the thread must be stopped.
void sndResetForTests();

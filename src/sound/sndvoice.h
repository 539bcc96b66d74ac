// The voices: one device source per channel, fed from its decoder in 32 KB chunks through four
// queued buffers, with volumes in hundredths of a decibel, the fade of all sound while the game
// window is in the background, and the 3-D listener. Sound thread only.
#pragma once

#include <cstdint>

#include "sound/oggdecode.h"

struct AudioDevice;
struct AudioVoice;
struct SoundData;
struct SoundListenerState;

inline constexpr int kSndChunkBytes = 32768;
inline constexpr int kSndVolumeFloorDb = -10000;
inline constexpr float kSndDopplerFactor = 3.0f;
inline constexpr float kSndSpeedOfSound = 1126.3f;   // feet per second
inline constexpr float kSndFocusKnee = 0.1f;

struct SoundVoiceParams3D {
    double minDistance = 0.0;
    double maxDistance = 0.0;
    bool positional = false;
};

struct SoundVoice {
    SoundData* data = nullptr;
    SoundStream stream;
    const SoundDecoderOps* ops = nullptr;
    AudioVoice* device = nullptr;
    uint8_t* chunk = nullptr;
    int created = 0;
    int playing = 0;
    int looping = 0;
    int endWritten = 0;       // a non-looping file's last sample is queued
    float lastPan = -1.0f;
    float position[3] = {};
    float previousPosition[3] = {};
    float lastVolume = -1.0f;
    float volumeDb = float(kSndVolumeFloorDb);
    SoundVoiceParams3D params3D;
    // This voice's own clock reading and position at its last velocity update: the estimate of
    // one voice must not depend on when the others, or its own re-requests, were updated.
    double stamp = -1.0;
    float velocityFrom[3] = {};
    float velocity[3] = {};   // last sent (3-D)
};

// Opens the device on the sound thread (the default output, or the one given for tests);
// without one, sound is off for the run. The 3-D listener exists once the context opens.
bool sndSysInit();
void sndSysShutdown();
// Tests and benchmarks: the device the next sndSysInit uses instead of the default output
// (owned by the caller), and the clock the voices read (seconds; none restores the monotonic one).
void sndSysUseDevice(AudioDevice* device);
void sndVoiceSetClock(double (*seconds)());
AudioDevice* sndSysDevice();

int sndLinearToDb(float volume);
float sndDbToLinear(float db);
// A pan of -1..1 in the device's hundredths of a decibel (x 2000, within +-10000).
int sndPanToHundredths(float pan);

void sndVoiceStart(int channel, SoundData* data, const SoundVoiceParams3D& params3D, const float position[3],
                   float volume, float pan, bool looping);
void sndVoiceRestart(int channel, SoundData* data, const SoundVoiceParams3D& params3D);
void sndVoiceSetParams(int channel, const float position[3], float volume, float pan, bool withVelocity);
void sndVoiceStopIfPlaying(int channel);   // takes the device lock
bool sndVoiceIsPlaying(int channel);
// Under the device lock already (freeing loaded data): stops every voice on data.
void sndVoicesStopData(SoundData* data);
// Every fifth pass: the focus fade, at most one chunk per playing voice, gains, the play counts.
void sndStreamRefill();
void sndSetListener3D(const SoundListenerState& listener);
float sndFocusFade();
SoundVoice* sndVoiceAt(int channel);

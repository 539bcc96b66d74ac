// The channels: up to 128, each one sound file on one voice with the emitters (sources) of it
// that play at once; picking, keep-alive, fades, the distance ramp, pan, ducking and the
// per-tick re-mix. Sound thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/sndplayback.h"

struct SoundFile;
struct SoundPlaySpatialInfo;

inline constexpr float kSndPositionalRadius = 150.0f;   // feet

struct SoundSource {
    float position[3] = {};
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float volume = 0.0f;
    float fadeTotal = -1.0f;      // below 0: not fading
    float fadeRemaining = -1.0f;
    float fadeIn = 0.0f;          // kept for kept-alive loops; no step reads it
    int32_t id = -1;
    uint16_t flat = 0;
    uint16_t dimension = 0;
    const void* owner = nullptr;
    float maxVolume = 0.0f;
    float panSpread = 0.0f;
};

struct SoundChannel {
    int32_t sound = -1;
    float volume = 0.0f;          // summed source volume of the last mix, before the cap
    SoundFile* file = nullptr;
    std::vector<SoundSource> sources;   // the first count are in use
    int32_t count = 0;
};

// The real playback table (channels, voices and device) for sndSetPlayback.
SoundPlaybackOps sndChannelPlayback();

void sndStartRequest(const SoundPlaySpatialInfo* request);
int sndPickChannel(const SoundSource& source, int sound, float volume, bool restart);
float sndMixSources(int count, const SoundSource* sources, float* panOut);
float sndDistanceVolume(const float position[3], float innerRadius, float outerRadius);
// The same from a listener position given (the main thread's ambient walk).
float sndDistanceVolumeFrom(const float listener[3], const float position[3], float innerRadius, float outerRadius);
bool sndSourceIsPositional(const SoundSource& source);
void sndChannelApplyVolume(int channel, bool withVelocity);
void sndFadeOutId(int32_t id, float seconds);
bool sndAdvanceSourceFades(SoundChannel& channel, float elapsed);
void sndUpdateChannels(float elapsed, bool stopAll, bool unloadAll);
void sndStopAllChannels();
void sndAdvanceVolumeClasses(float seconds);
// Frees every channel playing the file through the stop path (counts, groups and the duck).
void sndReleaseChannelsOf(int fileIndex);

SoundChannel& sndChannelAt(int channel);
bool sndChannelIsFree(const SoundChannel& channel);
// Every channel free, without touching voices (tests, with the thread stopped).
void sndChannelsReset();

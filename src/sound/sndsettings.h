// The sound system's switches and budgets: console variables and the saved settings it reads.
#pragma once

#include <atomic>

inline constexpr int kSndMaxChannels = 128;
inline constexpr int kSndMaxSpheres = 64;

struct SoundSettings {
    // Nonzero: the whole sound system does nothing. Read by both threads.
    std::atomic<int> noaudio{0};
    int surroundSound = 0;       // 0 plays 2-D with pan, 1 plays 3-D
    int enable3DSound = 0;       // the saved settings' requested 3-D mode
    int forceSoftwareAudio = 0;
    int maxSoundChannels = 32;   // never more than kSndMaxChannels
    int maxSoundSpheres = 16;    // never more than kSndMaxSpheres
    float maxSoundCacheMB = 25.0f;
    float maxPcmCacheMB = 32.0f;
    int maxOggToPcm = 40000;     // bytes
    int soundInfo = 0;
    int ignoreSoundRamp = 0;     // nonzero: inner radii count as 0
};

SoundSettings& sndSettings();
// Restores every default (tests, and the program before its first start).
void sndSettingsReset();

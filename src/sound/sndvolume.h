// The three volume classes (effects, music, voice-over): their levels with fades, the user's
// volume of each, and the volume a request plays at.
#pragma once

#include <atomic>
#include <cstdint>

struct SoundFile;

enum SoundVolumeClass { kSndClassEffects = 0, kSndClassMusic = 1, kSndClassVoiceOver = 2, kSndClassCount = 3 };

// current and user are read by the main thread's plays while the sound thread fades them.
struct SoundVolumeLevel {
    std::atomic<float> current{1.0f};
    float target = 1.0f;
    float rate = 0.0f;          // per second; 0 when no fade runs
    float duckFadeOut = 0.5f;   // seconds
    float restoreFadeIn = 4.0f;
    float duckLevel = 0.5f;
    std::atomic<float> user{1.0f};   // the player's volume of the class
};

SoundVolumeLevel& sndVolumeClass(int volumeClass);
// Levels back to 1 with no fade running; the user volumes and duck settings stay.
void sndResetVolumeClasses();
// The class a file plays in under an id.
int sndVolumeClassOf(const SoundFile* file, int32_t id);
// volume with the class's level, the user's volume and the loading screen's fade.
float sndTypeVolume(const SoundFile* file, int32_t id, float volume);

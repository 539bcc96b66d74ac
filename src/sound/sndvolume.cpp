// The volume classes and the volume a request plays at.
#include "sound/sndvolume.h"

#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sound.h"

namespace {

// Turns a file and an id into a volume class and scales a request by that class's fading level,
// the user's volume and the loading screen's fade. The class levels are shared by the main and the
// sound thread, so current and user are atomics.
constexpr float kUserDefaults[kSndClassCount] = {0.6f, 0.6f, 0.8f};  // effects, music, voice-over

SoundVolumeLevel g_classes[kSndClassCount];
// Exists only to run the loop at start-up, which replaces the 1.0 that user starts with.
const bool g_userDefaultsSet = [] {
    for (int i = 0; i < kSndClassCount; ++i) g_classes[i].user.store(kUserDefaults[i]);
    return true;
}();

}  // namespace

SoundVolumeLevel& sndVolumeClass(int volumeClass) {
    return g_classes[volumeClass >= 0 && volumeClass < kSndClassCount ? volumeClass : kSndClassEffects];
}

void sndResetVolumeClasses() {
    for (SoundVolumeLevel& c : g_classes) {
        c.current.store(1.0f, std::memory_order_relaxed);
        c.target = 1.0f;
        c.rate = 0.0f;
    }
}

int sndVolumeClassOf(const SoundFile* file, int32_t id) {
    // The file's music flag wins over a voice-over id.
    if (id == kSndIdMusic || (file && (file->flags & kSndFileMusic))) return kSndClassMusic;
    if (id == kSndIdVoiceOver) return kSndClassVoiceOver;
    return kSndClassEffects;
}

float sndTypeVolume(const SoundFile* file, int32_t id, float volume) {
    const int volumeClass = sndVolumeClassOf(file, id);
    const SoundVolumeLevel& c = g_classes[volumeClass];
    return sndHost().loadScreenFade(volumeClass == kSndClassMusic) * c.current.load(std::memory_order_relaxed) *
           c.user.load(std::memory_order_relaxed) * volume;
}

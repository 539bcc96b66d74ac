// The volume classes and the volume a request plays at.
#include "sound/sndvolume.h"

#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sound.h"

namespace {

constexpr SoundVolumeLevel withUser(float user) {
    SoundVolumeLevel c;
    c.user = user;
    return c;
}

// The user's defaults: effects 0.6, music 0.6, voice-over 0.8.
SoundVolumeLevel g_classes[kSndClassCount] = {withUser(0.6f), withUser(0.6f), withUser(0.8f)};

}  // namespace

SoundVolumeLevel& sndVolumeClass(int volumeClass) {
    return g_classes[volumeClass >= 0 && volumeClass < kSndClassCount ? volumeClass : kSndClassEffects];
}

void sndResetVolumeClasses() {
    for (SoundVolumeLevel& c : g_classes) {
        c.current = c.target = 1.0f;
        c.rate = 0.0f;
    }
}

int sndVolumeClassOf(const SoundFile* file, int32_t id) {
    if (id == kSndIdMusic || (file && (file->flags & kSndFileMusic))) return kSndClassMusic;
    if (id == kSndIdVoiceOver) return kSndClassVoiceOver;
    return kSndClassEffects;
}

float sndTypeVolume(const SoundFile* file, int32_t id, float volume) {
    const int volumeClass = sndVolumeClassOf(file, id);
    const SoundVolumeLevel& c = g_classes[volumeClass];
    return sndHost().loadScreenFade(volumeClass == kSndClassMusic) * c.current * c.user * volume;
}

// The sound system's switches and budgets.
#include "sound/sndsettings.h"

namespace {
// Holds the one settings object that sndSettings hands out by reference, and puts its defaults
// back on request.
SoundSettings g_settings;
}  // namespace

SoundSettings& sndSettings() { return g_settings; }

void sndSettingsReset() {
    // A fresh object supplies the defaults from the header. The atomic member makes SoundSettings
    // non-assignable, so a new setting needs its own line here to be reset.
    const SoundSettings defaults;
    g_settings.noaudio.store(defaults.noaudio.load());
    g_settings.surroundSound = defaults.surroundSound;
    g_settings.enable3DSound = defaults.enable3DSound;
    g_settings.forceSoftwareAudio = defaults.forceSoftwareAudio;
    g_settings.maxSoundChannels = defaults.maxSoundChannels;
    g_settings.maxSoundSpheres = defaults.maxSoundSpheres;
    g_settings.maxSoundCacheMB = defaults.maxSoundCacheMB;
    g_settings.maxPcmCacheMB = defaults.maxPcmCacheMB;
    g_settings.maxOggToPcm = defaults.maxOggToPcm;
    g_settings.soundInfo = defaults.soundInfo;
    g_settings.ignoreSoundRamp = defaults.ignoreSoundRamp;
}

// Console and server sound commands.
#include "sound/sndcommands.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "sound/sndfiles.h"
#include "sound/sndsettings.h"
#include "sound/sndvolume.h"
#include "sound/sound.h"

namespace {

// Applies console and server sound commands to the volume classes, the mute mask and the sound
// system's start and stop, after bringing user volumes and server numbers into range. The mute
// mask is one atomic integer, changed by type through this table or set whole.
constexpr int kMuteBits[kSndMuteTypeCount] = {0, 1, 2, 8, 16, 32, 4, kSndMuteAll};
constexpr int kMuteNone = 0;
constexpr int kMuteAllType = 7;
std::atomic<int> g_muteMask{0};

}  // namespace

float sndClampVolume(float volume) {
    // NaN needs its own test, since std::clamp would hand it back unchanged.
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

void sndSetUserVolume(int volumeClass, float volume) {
    if (volumeClass < 0 || volumeClass >= kSndClassCount) return;
    sndVolumeClass(volumeClass).user.store(sndClampVolume(volume));
}

void sndMuteType(int type, bool mute) {
    if (type < 0 || type >= kSndMuteTypeCount) return;
    // Muting "none" clears the whole mask, while unmuting "none" does nothing.
    if (type == kMuteNone) {
        if (mute) g_muteMask.store(0);
    } else if (type == kMuteAllType) {
        g_muteMask.store(mute ? kSndMuteAll : 0);
    } else if (mute) {
        g_muteMask.fetch_or(kMuteBits[type]);
    } else {
        g_muteMask.fetch_and(~kMuteBits[type]);
    }
}

int sndMuteMask() { return g_muteMask.load(); }
void sndSetMuteMask(int mask) { g_muteMask.store(mask); }

void sndDisable(bool off) {
    if (off) {
        sndFreeAll();
        sndSettings().noaudio.store(1);
        return;
    }
    // Cleared before sndInit, which starts the sound thread only when noaudio is 0. The free in
    // between empties the index, because sndInit appends to it.
    sndSettings().noaudio.store(0);
    sndFreeAll();
    sndInit();
}

void sndServerPlay(const char* name, int32_t id, float volume) {
    sndPlayEx(id, kSndFlagRestart | kSndFlagNoKeepAlive, name, sndClampVolume(volume));
}

void sndServerFade(int32_t id, float seconds) {
    if (sndSettings().noaudio.load()) return;
    // NaN and negative fades stop at once; an endless one still ends.
    const float fade = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kSndMaxFadeSeconds);
    sndStop(id, fade);
}

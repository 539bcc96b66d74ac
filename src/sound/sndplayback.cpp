// The sound thread's playback table and the device lock.
#include "sound/sndplayback.h"

namespace {

// Holds the table of calls the sound thread makes into the channel and voice code, plus the mutex
// around device work. Until sndSetPlayback installs something, the defaults here take each call
// and do nothing, and fill later puts them in for null members.
void dropRequest(const SoundPlaySpatialInfo*) {}
void noUpdate(float, bool, bool) {}
void nothing() {}
// True, so a missing device start counts as success.
bool noDevice() { return true; }
void noRelease(int) {}
void noVoices(SoundData*) {}

constexpr SoundPlaybackOps kDefaults{&dropRequest, &noUpdate, &nothing, &noDevice, &nothing, &noRelease, &noVoices};
SoundPlaybackOps g_ops = kDefaults;
std::mutex g_deviceLock;

template <typename Fn>
void fill(Fn& member, Fn fallback) {
    if (!member) member = fallback;
}

}  // namespace

const SoundPlaybackOps& sndPlayback() { return g_ops; }

void sndSetPlayback(const SoundPlaybackOps& ops) {
    g_ops = ops;
    fill(g_ops.startRequest, kDefaults.startRequest);
    fill(g_ops.updateChannels, kDefaults.updateChannels);
    fill(g_ops.refillStreams, kDefaults.refillStreams);
    fill(g_ops.deviceInit, kDefaults.deviceInit);
    fill(g_ops.deviceShutdown, kDefaults.deviceShutdown);
    fill(g_ops.releaseChannelsOf, kDefaults.releaseChannelsOf);
    fill(g_ops.stopVoicesOf, kDefaults.stopVoicesOf);
}

std::mutex& sndDeviceLock() { return g_deviceLock; }

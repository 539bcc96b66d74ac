// The sound thread's view of channels, voices and the device: what it calls on each request,
// tick and refill, and when a file's data goes away. The channel and voice code fills the table
// (tests fill it with recorders); until then requests are taken and dropped and nothing sounds.
#pragma once

#include <mutex>

struct SoundPlaySpatialInfo;
struct SoundData;

struct SoundPlaybackOps {
    void (*startRequest)(const SoundPlaySpatialInfo* request) = nullptr;
    // The per-tick update, after the listener hand-off and the stop-all and unload-all latches
    // were taken (stopAll, unloadAll: what was latched this tick).
    void (*updateChannels)(float elapsed, bool stopAll, bool unloadAll) = nullptr;
    void (*refillStreams)() = nullptr;
    bool (*deviceInit)() = nullptr;
    void (*deviceShutdown)() = nullptr;
    // Frees every channel playing the file through the channels' own stop path (counts, groups
    // and the duck follow).
    void (*releaseChannelsOf)(int fileIndex) = nullptr;
    // Stops every voice playing data (under the device lock).
    void (*stopVoicesOf)(SoundData* data) = nullptr;
};

const SoundPlaybackOps& sndPlayback();
// Unset members do nothing.
void sndSetPlayback(const SoundPlaybackOps& ops);
// The device lock: voices, freeing loaded data and the PCM policy. Sound thread.
std::mutex& sndDeviceLock();

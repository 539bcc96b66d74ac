// Channels and sources: what each request becomes, and the per-tick re-mix.
#include "sound/sndchannel.h"

#include <algorithm>
#include <cmath>

#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndsettings.h"
#include "sound/sndvoice.h"
#include "sound/sndvolume.h"
#include "sound/sound.h"
#include "system/timing.h"

namespace {

// Turns play requests into channels and re-mixes them on each tick. sndStartRequest loads the
// file's bytes, builds a source, lets sndPickChannel put it into g_channels, then starts, restarts
// or keeps the voice of the same number. sndUpdateChannels later ages the fades, mixes the sources
// of a playing channel into one volume and pan, and frees channels that have ended. A start raises
// the play counts of the file and its group, and c.file stays set for as long as the channel holds
// them. Voice-over starts and ends also move the music and effects volume classes.
constexpr float kKeepAliveTotal = 1.0f;
// Larger than the total on purpose: the mix scales a source only once the remaining time is below
// the total. A looping source thus plays at full gain for 0.5 s, fades over the last 1.0 s and is
// dropped after 1.5 s, unless a restart request with its id replaces it first.
constexpr float kKeepAliveRemaining = 1.5f;
constexpr float kKeepAliveFadeIn = 0.5f;

SoundChannel g_channels[kSndMaxChannels];

bool isLooping(const SoundFile* file) { return file && (file->flags & kSndFileLoop); }

const float* listenerPosition() { return sndThreadListener().matrix[3]; }

uint32_t nowSince2000() { return timerSecondsSince2000(); }

// The zero checks matter: playing is an unsigned byte, so a decrement at 0 would wrap to 255.
void decrementCounts(SoundFile* file) {
    if (!file) return;
    if (file->playing > 0) --file->playing;
    if (file->group && file->group->count > 0) --file->group->count;
}

// The rate is signed, in volume per second, and sndAdvanceVolumeClasses applies it. From 1.0 to
// 0.25 in 0.5 s gives -1.5. A class already at its target gets rate 0 and is left alone.
void setClassTarget(int volumeClass, float target, float seconds) {
    SoundVolumeLevel& c = sndVolumeClass(volumeClass);
    c.target = target;
    const float rate = (target - c.current.load()) / seconds;
    c.rate = rate;
}

// Lowers music and effects but not the voice-over class, which has to stay audible above them.
void duck() {
    for (int k : {kSndClassMusic, kSndClassEffects}) {
        SoundVolumeLevel& c = sndVolumeClass(k);
        setClassTarget(k, c.duckLevel, c.duckFadeOut);
    }
}

void restore() {
    for (int k : {kSndClassMusic, kSndClassEffects}) setClassTarget(k, 1.0f, sndVolumeClass(k).restoreFadeIn);
}

// A channel whose voice stopped, or was stopped: free, with its counts and the duck undone.
void freeChannel(SoundChannel& c, int32_t id) {
    // The id is passed in because the channel's sources may already be erased. The vector keeps
    // its old entries; count 0 is what makes them unused.
    SoundFile* file = c.file;
    c.sound = -1;
    c.count = 0;
    // Its counts are given back here: the next start on the channel must not give them again.
    c.file = nullptr;
    decrementCounts(file);
    if (id == kSndIdVoiceOver) restore();
}

// Drops the other sources by setting count to 1, but leaves c.file and c.sound alone:
// sndStartRequest still needs them to stop the old voice and give its counts back.
void placeFirst(SoundChannel& c, const SoundSource& source) {
    if (c.sources.size() < 2) c.sources.resize(2);
    c.sources[0] = source;
    c.count = 1;
}

int channelsInUse() { return std::clamp(sndChannelCount(), 0, kSndMaxChannels); }

}  // namespace

// An index out of range gives the nearest valid channel, so the reference can be used without a
// check.
SoundChannel& sndChannelAt(int channel) { return g_channels[std::clamp(channel, 0, kSndMaxChannels - 1)]; }
bool sndChannelIsFree(const SoundChannel& c) { return c.sound < 0 || c.count <= 0; }

void sndChannelsReset() {
    for (SoundChannel& c : g_channels) c = SoundChannel{};
}

float sndDistanceVolume(const float position[3], float innerRadius, float outerRadius) {
    return sndDistanceVolumeFrom(listenerPosition(), position, innerRadius, outerRadius);
}

// Linear ramp from 1 at the inner radius to 0 at the outer. With radii 10 and 50, a distance of 20
// gives 1 - 10/40 = 0.75, or 0.6 when the settings ignore the inner radius. The outer test comes
// first, so equal radii return before the division.
float sndDistanceVolumeFrom(const float l[3], const float position[3], float innerRadius, float outerRadius) {
    const float inner = sndSettings().ignoreSoundRamp ? 0.0f : innerRadius;
    const float dx = position[0] - l[0], dy = position[1] - l[1], dz = position[2] - l[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d >= outerRadius) return 0.0f;
    if (d <= inner) return 1.0f;
    return 1.0f - (d - inner) / (outerRadius - inner);
}

// The first matching rule wins, so an explicit dimension beats the flat flag, and both beat the id
// and the radii. By radii alone, 5 and 200 is positional, while 0 and 200 is not.
bool sndSourceIsPositional(const SoundSource& s) {
    if (s.dimension == kSndDimensionPositional) return true;
    if (s.flat || s.dimension == kSndDimensionFlat) return false;
    if (s.id == kSndIdMusic || s.id == kSndIdInterface || s.id == kSndIdTextEntry) return false;
    if (s.id < kSndIdAmbientSlot) return true;
    if (s.innerRadius >= kSndPositionalRadius) return false;
    if (s.innerRadius >= 1.0f) return true;
    return s.outerRadius < kSndPositionalRadius;
}

// Sums the sources' volumes and caps the sum at 1 and at the largest maxVolume among them: two at
// 0.8 with maxVolume 0.9 give 0.9. When the sum is 0, panOut is not written, so the caller must
// set it beforehand.
float sndMixSources(int count, const SoundSource* sources, float* panOut) {
    if (count <= 0) return 0.0f;
    const float* l = listenerPosition();
    const float* xAxis = sndThreadListener().matrix[0];
    float total = 0.0f, pan = 0.0f, maxVolume = 0.0f;
    for (int i = 0; i < count; ++i) {
        const SoundSource& s = sources[i];
        float m = 1.0f;
        if (s.fadeTotal > 0.0f && s.fadeTotal > s.fadeRemaining) m = s.fadeRemaining / s.fadeTotal;
        const float c = m * sndDistanceVolume(s.position, s.innerRadius, s.outerRadius) * s.volume;
        float v[3] = {0.0f, 0.0f, 0.0f};
        float d = 0.0f;
        // A source that is not positional keeps d at 0 and adds no pan, though its volume still
        // follows the distance ramp.
        if (sndSourceIsPositional(s)) {
            for (int k = 0; k < 3; ++k) v[k] = s.position[k] - l[k];
            d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
        float p = 0.0f;
        // The projection of the unit direction on the listener's x axis, from -1 to 1, weighted by
        // this source's volume.
        if (d > 0.0f) p = c * (v[0] * xAxis[0] + v[1] * xAxis[1] + v[2] * xAxis[2]) / d;
        // Pulls the pan to the centre for close emitters. With a spread of 50, a distance of 10
        // keeps 1 - exp(-1), about 0.63 of it.
        if (s.panSpread > 0.0f) p *= 1.0f - std::exp(-d * d / (2.0f * s.panSpread));
        total += c;
        pan += p;
        maxVolume = std::max(maxVolume, s.maxVolume);
    }
    // The pan is the volume-weighted average: divided by the uncapped sum, so that loud emitters
    // together still average (the capped total would push the pan past the loudest emitter).
    if (total == 0.0f) return 0.0f;
    if (panOut) *panOut = pan / total;
    return std::min(maxVolume, std::min(total, 1.0f));
}

// Returns the channel that now holds the source, or -1 when the request is dropped. It changes
// only the sources; voice, file and counts are left to sndStartRequest.
int sndPickChannel(const SoundSource& source, int sound, float volume, bool restart) {
    SoundFile* file = sndFileAt(sound);
    // Tested before any source is moved. A group with a limit of 0 refuses every request.
    if (file && file->group && file->group->count >= file->group->maxInstances) return -1;
    const int n = channelsInUse();
    if (source.id >= 0) {
        for (int ch = 0; ch < n; ++ch) {
            SoundChannel& c = g_channels[ch];
            if (sndChannelIsFree(c)) continue;
            for (int i = 0; i < c.count; ++i) {
                if (c.sources[size_t(i)].id != source.id) continue;
                // The id's source is replaced in place if it is alone on its channel, even with
                // another sound, or if the channel already plays this sound.
                if (c.count == 1 || c.sound == sound) {
                    if (!restart) return -1;
                    c.sources[size_t(i)] = source;
                    return ch;
                }
                // Other emitters share this channel's sound, so only this one leaves and the voice
                // goes on for them. Stepping i back makes the loop look at the entry that moved
                // into the gap.
                c.sources.erase(c.sources.begin() + i);
                --c.count;
                --i;
            }
        }
        // Loops of the same sound share one voice: the new emitter joins the channel as a further
        // source instead of taking another channel.
        if (isLooping(file)) {
            for (int ch = 0; ch < n; ++ch) {
                SoundChannel& c = g_channels[ch];
                if (sndChannelIsFree(c) || c.sound != sound) continue;
                if (size_t(c.count) >= c.sources.size()) c.sources.resize(std::max<size_t>(2, c.sources.size() * 2));
                c.sources[size_t(c.count++)] = source;
                return ch;
            }
        }
    }
    for (int ch = 0; ch < n; ++ch) {
        if (!sndChannelIsFree(g_channels[ch])) continue;
        placeFirst(g_channels[ch], source);
        return ch;
    }
    // No channel is free, so the quietest one strictly below the new volume gives way. With
    // channels at 0.2 and 0.5, a request at 0.4 takes the first, and one at 0.2 is dropped.
    int victim = -1;
    for (int ch = 0; ch < n; ++ch) {
        const float v = g_channels[ch].volume;
        if (v < volume && (victim < 0 || v < g_channels[victim].volume)) victim = ch;
    }
    if (victim >= 0) placeFirst(g_channels[victim], source);
    return victim;
}

// Equal total and remaining times start the gain at 1: a 2 s fade is at 1.5/2 = 0.75 after half a
// second. With 0 seconds the source is erased by the next sndAdvanceSourceFades. This also
// overrides a loop's keep-alive times.
void sndFadeOutId(int32_t id, float seconds) {
    for (SoundChannel& c : g_channels) {
        for (int i = 0; i < c.count; ++i) {
            SoundSource& s = c.sources[size_t(i)];
            if (s.id != id) continue;
            s.fadeTotal = s.fadeRemaining = seconds;
            s.fadeIn = 0.0f;
        }
    }
}

void sndChannelApplyVolume(int channel, bool withVelocity) {
    SoundChannel& c = sndChannelAt(channel);
    if (c.count <= 0) return;
    const int32_t id = c.sources[0].id;
    float pan = 0.0f;
    // Ids from kSndIdMusic to kSndIdVoiceOver stay centred: the null pointer leaves pan at 0.
    const bool panned = id < kSndIdMusic || id > kSndIdVoiceOver;
    const float v = sndMixSources(c.count, c.sources.data(), panned ? &pan : nullptr);
    c.volume = v;
    sndVoiceSetParams(channel, c.sources[0].position, sndTypeVolume(c.file, id, std::min(v, 1.0f)), pan, withVelocity);
}

void sndStartRequest(const SoundPlaySpatialInfo* r) {
    if (!r) return;
    // A negative sound is a stop request, and its innerRadius carries the fade time in seconds.
    if (r->sound < 0) {
        sndFadeOutId(r->id, r->innerRadius);
        return;
    }
    SoundFile* file = sndFileAt(r->sound);
    if (!file) return;
    if (!file->data) {
        file->data = sndLoadSoundData(file);
        file->lastUsed = nowSince2000();
        // The file is passed as the one to keep, since the trim could otherwise free the bytes
        // about to be played.
        sndTrimDataCache(int64_t(double(sndSettings().maxSoundCacheMB) * 1048576.0), file);
    }
    SoundSource s;
    for (int k = 0; k < 3; ++k) s.position[k] = r->position[k];
    s.innerRadius = r->innerRadius;
    s.outerRadius = r->outerRadius;
    s.volume = r->volume;
    if (isLooping(file) && !(r->flags & kSndFlagNoKeepAlive)) {
        s.fadeTotal = kKeepAliveTotal;
        s.fadeRemaining = kKeepAliveRemaining;
        s.fadeIn = kKeepAliveFadeIn;
    }
    s.id = r->id;
    s.flat = (r->flags & kSndFlagFlat) ? 1 : 0;
    s.dimension = r->dimension;
    s.owner = r->owner;
    s.maxVolume = r->maxVolume;
    s.panSpread = r->panSpread;
    // The volume of this source alone, which sndPickChannel compares with the channels already
    // playing.
    const float v = sndMixSources(1, &s, nullptr);
    const int ch = sndPickChannel(s, r->sound, v, (r->flags & kSndFlagRestart) != 0);
    if (ch < 0) return;
    SoundChannel& c = g_channels[ch];
    const bool samePlaying = c.file == file && c.sound == r->sound;
    // A loop that is already sounding runs on without a restart; only its sources have changed, so
    // the counts stay as they are.
    if (!(isLooping(file) && samePlaying && sndVoiceIsPlaying(ch))) {
        SoundVoiceParams3D params;
        params.minDistance = s.innerRadius;
        params.maxDistance = s.outerRadius;
        params.positional = sndSourceIsPositional(s);
        if (samePlaying) {
            sndVoiceRestart(ch, file->data, params);
        } else {
            if (c.file) {
                sndVoiceStopIfPlaying(ch);
                // A file still set here means the channel was taken over while holding counts, so
                // they go back before the new file's are added.
                decrementCounts(c.file);
            }
            sndVoiceStart(ch, file->data, params, s.position, sndTypeVolume(file, s.id, v), 0.0f,
                          isLooping(file));
            if (file->playing < 255) ++file->playing;
            if (s.id == kSndIdVoiceOver) duck();
            if (file->group) ++file->group->count;
        }
    }
    c.volume = v;
    c.file = file;
    c.sound = r->sound;
    // Needs c.file and the sources in place. It replaces the single-source volume with the mix of
    // all emitters on the channel.
    sndChannelApplyVolume(ch, false);
}

// Returns true once no source is left. The step is limited to the time remaining, so 0.1 s left
// and 0.25 s elapsed ends at exactly 0 and erases the source.
bool sndAdvanceSourceFades(SoundChannel& c, float elapsed) {
    for (int i = 0; i < c.count; ++i) {
        SoundSource& s = c.sources[size_t(i)];
        if (s.fadeTotal < 0.0f) continue;
        s.fadeRemaining -= std::min(elapsed, s.fadeRemaining);
        if (s.fadeRemaining <= 0.0f) {
            c.sources.erase(c.sources.begin() + i);
            --c.count;
            --i;
        }
    }
    return c.count <= 0;
}

void sndAdvanceVolumeClasses(float seconds) {
    for (int k = 0; k < kSndClassCount; ++k) {
        SoundVolumeLevel& c = sndVolumeClass(k);
        if (c.rate == 0.0f) continue;
        float current = c.current.load() + c.rate * seconds;
        // Tested by direction, so a step past the target lands on it: 0.9 plus 0.2 towards 1.0
        // stores 1.0 and clears the rate.
        if ((c.rate > 0.0f && current >= c.target) || (c.rate < 0.0f && current <= c.target)) {
            current = c.target;
            c.rate = 0.0f;
        }
        c.current.store(current);
    }
}

// Does not go through freeChannel: the volume classes are reset once after the loop, in place of a
// restore for a voice-over.
void sndStopAllChannels() {
    for (int ch = 0; ch < kSndMaxChannels; ++ch) {
        SoundChannel& c = g_channels[ch];
        if (sndChannelIsFree(c)) continue;
        sndVoiceStopIfPlaying(ch);
        c.sound = -1;
        c.count = 0;
        decrementCounts(c.file);
        c.file = nullptr;
    }
    sndResetVolumeClasses();
}

void sndReleaseChannelsOf(int fileIndex) {
    for (int ch = 0; ch < kSndMaxChannels; ++ch) {
        SoundChannel& c = g_channels[ch];
        if (sndChannelIsFree(c) || c.sound != fileIndex) continue;
        const int32_t id = c.sources[0].id;
        sndVoiceStopIfPlaying(ch);
        freeChannel(c, id);
    }
}

void sndUpdateChannels(float elapsed, bool stopAll, bool unloadAll) {
    // The hand-off was taken by the caller, which also trims the cache on an unload-all.
    (void)unloadAll;
    if (stopAll) sndStopAllChannels();
    sndAdvanceVolumeClasses(elapsed);
    const SoundListenerState& listener = sndThreadListener();
    sndSetListener3D(listener);
    // Source fades run on the listener's elapsed time, while the volume classes above use the
    // tick's own.
    const float gameElapsed = listener.elapsed;
    for (int ch = 0; ch < channelsInUse(); ++ch) {
        SoundChannel& c = g_channels[ch];
        if (sndChannelIsFree(c)) continue;
        // Read before the fades advance, because they may erase the last source, and freeChannel
        // needs the id to lift the duck.
        const int32_t id = c.sources[0].id;
        // A channel lives on only while its voice plays and it has a source. A voice that ended by
        // itself goes straight to freeChannel.
        if (sndVoiceIsPlaying(ch)) {
            if (!sndAdvanceSourceFades(c, gameElapsed)) {
                if (c.file) c.file->lastUsed = nowSince2000();
                sndChannelApplyVolume(ch, true);
                continue;
            }
            sndVoiceStopIfPlaying(ch);
        }
        freeChannel(c, id);
    }
    sndThreadConsumeElapsed();
}

SoundPlaybackOps sndChannelPlayback() {
    SoundPlaybackOps ops;
    ops.startRequest = &sndStartRequest;
    ops.updateChannels = &sndUpdateChannels;
    ops.refillStreams = &sndStreamRefill;
    ops.deviceInit = &sndSysInit;
    ops.deviceShutdown = &sndSysShutdown;
    ops.releaseChannelsOf = &sndReleaseChannelsOf;
    ops.stopVoicesOf = &sndVoicesStopData;
    return ops;
}

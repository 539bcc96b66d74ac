// Voices over the audio device: start, feed, parameters, stop, focus fade and the listener.
#include "sound/sndvoice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/media/audiodevice.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndplayback.h"
#include "sound/sndsettings.h"
#include "sound/sound.h"
#include "system/error.h"

namespace {

// Plays decoded sound on the device, one SoundVoice per channel. sndVoiceStart binds a file and a
// decoder to the channel's voice and queues a first chunk; each sndStreamRefill then steps the
// focus fade, tops up the playing voices through service and sets their gains again. A voice
// counts itself in its file's refs while playing is set, so setting or clearing that flag goes
// through play or stop. sndSysInit must have found a device before a voice can start, and
// sndSysShutdown releases the voices before it.
constexpr double kPlayCountPeriod = 60.0;
constexpr float kFocusStepCap = 0.1f;
constexpr int kMaxRewindsPerChunk = 64;

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// given outlives a shutdown and is what the next sndSysInit takes; device is what is open now.
// owned tells whether sndSysShutdown has to close it.
struct Device {
    AudioDevice* device = nullptr;
    AudioDevice* given = nullptr;
    bool owned = false;
    bool listener3D = false;
    float focusFade = 0.0f;
    double focusStamp = -1.0;
    double playCountStart = 0.0;
    double (*clock)() = &monotonicSeconds;
};
Device g_dev;
SoundVoice g_voices[kSndMaxChannels];

// The volume at the floor: 10 to the power -10000 * 0.0005 = -5, so 0.00001.
const float kFloorLinear = std::pow(10.0f, float(kSndVolumeFloorDb) * 0.0005f);

bool validChannel(int channel) { return channel >= 0 && channel < kSndMaxChannels; }

void applyGain(SoundVoice& v, int db) {
    if (v.device) audioVoiceSetGain(v.device, sndDbToLinear(float(std::clamp(db, kSndVolumeFloorDb, 0))));
}

void play(SoundVoice& v) {
    if (v.playing) return;
    ++v.data->refs;
    v.data->lruStamp = sndNextLruStamp();
    audioVoicePlay(v.device);
    v.playing = 1;
}

void stop(SoundVoice& v) {
    if (v.data) {
        v.data->refs = std::max(0, v.data->refs - 1);
        v.data->lruStamp = sndNextLruStamp();
    }
    audioVoiceStop(v.device);
    v.playing = 0;
    v.lastVolume = 0.0f;
}

// One chunk from the decoder: a looping file is rewound and read on until the chunk is full.
int readChunk(SoundVoice& v) {
    v.stream.buffer = v.chunk;
    v.stream.bufferSize = kSndChunkBytes;
    int filled = v.ops->decode(&v.stream);
    // A 10000-byte loop fills the 32768 bytes with three whole passes and 2768 bytes of a fourth.
    // The cap bounds the work for tiny files: at 100 bytes a pass the loop gives up after 64
    // rewinds with 6500 bytes, and service queues that short chunk without marking an end.
    for (int rewinds = 0; v.looping && filled >= 0 && filled < kSndChunkBytes && rewinds < kMaxRewindsPerChunk;
         ++rewinds) {
        v.ops->rewind(&v.stream);
        v.stream.buffer = v.chunk + filled;
        v.stream.bufferSize = kSndChunkBytes - filled;
        const int more = v.ops->decode(&v.stream);
        if (more <= 0) break;   // a file with nothing to loop over
        filled += more;
    }
    v.stream.buffer = v.chunk;
    v.stream.bufferSize = kSndChunkBytes;
    return filled;
}

// Feeds one chunk when a buffer is free; tells a real end from a source that ran dry.
void service(SoundVoice& v) {
    if (!v.playing) return;
    // Nothing is left to decode, but queued buffers may still sound. The voice ends only when the
    // device has run out.
    if (v.endWritten) {
        if (!audioVoiceRunning(v.device)) stop(v);   // past the last sample
        return;
    }
    if (audioVoiceFreeBuffers(v.device) > 0) {
        const int n = readChunk(v);
        if (n < 0) {   // a decoder error ends only this voice
            stop(v);
            return;
        }
        if (n > 0) audioVoiceQueue(v.device, v.chunk, n, v.stream.channels, v.stream.rate);
        if (n < kSndChunkBytes && !v.looping) v.endWritten = 1;
        if (v.endWritten && audioVoiceQueued(v.device) == 0) {
            stop(v);
            return;
        }
    }
    // Starved, not ended: the refill came late, so play on from what is queued now.
    if (!audioVoiceRunning(v.device) && audioVoiceQueued(v.device) > 0) audioVoicePlay(v.device);
}

void closeStream(SoundVoice& v) {
    if (v.ops) v.ops->reset(&v.stream);
    v.ops = nullptr;
}

// Moves focusFade at 1 per second above the knee of 0.1 and at a tenth of that below it, so a rise
// from silence to full takes 1 s + 0.9 s.
void stepFocus() {
    const double now = g_dev.clock();
    float elapsed = g_dev.focusStamp < 0.0 ? 0.0f : float(now - g_dev.focusStamp);
    g_dev.focusStamp = now;
    if (elapsed < 0.0f) elapsed = 0.0f;
    float& f = g_dev.focusFade;
    const float t = kSndFocusKnee;
    if (sndWindowFocused()) {
        // Only the rise is capped, so a long gap between passes cannot bring sound back in one
        // jump.
        elapsed = std::min(elapsed, kFocusStepCap);
        // A step across the knee splits its time: from 0.095 with 0.1 s, 0.05 s goes to reaching
        // 0.1 and the other 0.05 s counts in full, giving 0.15. The 10 is 1 / kSndFocusKnee and
        // has to follow it.
        if (f >= t) f += elapsed;
        else if (f + elapsed * t < t) f += elapsed * t;
        else f = t + (elapsed - (t - f) * 10.0f);
    } else {
        // The same split downwards: from 0.15 with 0.1 s, 0.05 s reaches the knee and the rest
        // takes off 0.005, leaving 0.095.
        if (f > t) f = f - elapsed > t ? f - elapsed : t - (elapsed - (f - t)) * t;
        else f -= elapsed * t;
    }
    f = std::clamp(f, 0.0f, 1.0f);
}

void resetVoice(SoundVoice& v) {
    closeStream(v);
    oggFreeDecoder(&v.stream);
    audioVoiceDestroy(v.device);
    std::free(v.chunk);
    v = SoundVoice{};
}

}  // namespace

void sndSysUseDevice(AudioDevice* device) { g_dev.given = device; }
void sndVoiceSetClock(double (*seconds)()) { g_dev.clock = seconds ? seconds : &monotonicSeconds; }
AudioDevice* sndSysDevice() { return g_dev.device; }

bool sndSysInit() {
    if (sndSettings().noaudio.load()) return false;
    g_dev.owned = !g_dev.given;
    g_dev.device = g_dev.given ? g_dev.given : audioDeviceOpen();
    if (!g_dev.device) {
        sndSettings().noaudio.store(1);
        errorPrintf("Couldn't start the audio device (%s), continuing without audio", audioDeviceLastError());
        return false;
    }
    // The listener comes with the context, so 3-D stays as requested.
    g_dev.listener3D = true;
    audioSetDoppler(g_dev.device, kSndDopplerFactor, kSndSpeedOfSound);
    // Sound starts silent and fades in over the first refills; a negative stamp makes the first
    // step count no time.
    g_dev.focusFade = 0.0f;
    g_dev.focusStamp = -1.0;
    g_dev.playCountStart = g_dev.clock();
    return true;
}

void sndSysShutdown() {
    // Voices go before the device they were created on, and stop gives back their file references.
    for (SoundVoice& v : g_voices) {
        if (v.playing) stop(v);
        resetVoice(v);
    }
    if (g_dev.owned) audioDeviceClose(g_dev.device);
    g_dev.device = nullptr;
    g_dev.listener3D = false;
}

int sndLinearToDb(float v) {
    if (!(v > kFloorLinear)) return kSndVolumeFloorDb;   // NaN too
    v = std::min(v, 1.0f);
    // 0.5 gives 2000 * log10(0.5) = -602.06, cut to -602; sndDbToLinear turns that back into about
    // 0.5.
    return std::clamp(int(2000.0f * std::log10(v)), kSndVolumeFloorDb, 0);
}

float sndDbToLinear(float db) {
    if (!(db >= float(kSndVolumeFloorDb))) db = float(kSndVolumeFloorDb);
    if (db > 0.0f) return 1.0f;
    return std::pow(10.0f, db * 0.0005f);
}

int sndPanToHundredths(float pan) {
    if (std::isnan(pan)) return 0;
    return int(std::lround(std::clamp(pan * 2000.0f, -10000.0f, 10000.0f)));
}

void sndVoiceStart(int channel, SoundData* data, const SoundVoiceParams3D& params3D, const float position[3],
                   float volume, float pan, bool looping) {
    if (sndSettings().noaudio.load() || !validChannel(channel) || !data || !data->bytes || !g_dev.device) return;
    ++data->playsThisMinute;
    sndOfferPcmCache(data);   // takes the device lock itself
    SoundVoice& v = g_voices[channel];
    {
        std::lock_guard<std::mutex> lock(sndDeviceLock());
        const SoundDecoderOps* ops = data->pcm ? &kPcmDecoderOps : &kOggDecoderOps;
        // Must run while v.data is still the old file, whose count it lowers; closeStream likewise
        // needs the old ops.
        if (v.playing) stop(v);
        if (!v.chunk) v.chunk = static_cast<uint8_t*>(std::calloc(1, kSndChunkBytes));
        closeStream(v);
        v.data = data;
        v.stream.data = data;
        v.stream.buffer = v.chunk;
        v.stream.bufferSize = kSndChunkBytes;
        // A file that does not open decodes as an error and stops at its first chunk.
        ops->init(&v.stream);
        v.ops = ops;
        if (!v.device) v.device = audioVoiceCreate(g_dev.device);
        if (!v.device || !v.chunk) {
            closeStream(v);
            v.created = 0;
            return;
        }
        audioVoiceStop(v.device);
        v.created = 1;
        v.endWritten = 0;
        v.lastPan = -1.0f;
        std::memset(v.position, 0, sizeof v.position);
        std::memset(v.previousPosition, 0, sizeof v.previousPosition);
        // Matches no volume from 0 up, so sndVoiceSetParams below cannot take its unchanged exit
        // and the new sound gets its gain and place.
        v.lastVolume = -1.0f;
        v.volumeDb = float(kSndVolumeFloorDb);
        // Silent until sndVoiceSetParams sets the true gain, because play and service below
        // already start the device.
        applyGain(v, kSndVolumeFloorDb);
        v.params3D = params3D;
        audioVoiceSetPositional(v.device, sndMode3D() && params3D.positional);
        if (position) std::memcpy(v.position, position, sizeof v.position);
        // The velocity estimate starts from this place, so the first update does not see a jump
        // from the origin.
        std::memcpy(v.velocityFrom, v.position, sizeof v.position);
        std::memset(v.velocity, 0, sizeof v.velocity);
        v.stamp = g_dev.clock();
        v.looping = looping ? 1 : 0;
        v.playing = 0;
        play(v);
        service(v);
    }
    sndVoiceSetParams(channel, position, volume, pan, false);
}

void sndVoiceRestart(int channel, SoundData* data, const SoundVoiceParams3D& params3D) {
    if (!validChannel(channel)) return;
    SoundVoice& v = g_voices[channel];
    // Copied out first: sndVoiceStart clears the voice's volume, pan and position before it
    // applies the ones passed in.
    const float volume = v.lastVolume, pan = v.lastPan;
    float position[3];
    std::memcpy(position, v.position, sizeof position);
    sndVoiceStart(channel, data, params3D, position, volume, pan, v.looping != 0);
}

void sndVoiceSetParams(int channel, const float position[3], float volume, float pan, bool withVelocity) {
    if (!validChannel(channel)) return;
    SoundVoice& v = g_voices[channel];
    if (!v.created) return;
    const float p[3] = {position ? position[0] : 0.0f, position ? position[1] : 0.0f, position ? position[2] : 0.0f};
    const bool mode3D = sndMode3D() != 0;
    bool moved = false;
    if (withVelocity) {
        const double now = g_dev.clock();
        double dt = v.stamp < 0.0 ? 1.0 : now - v.stamp;
        // Two updates on one clock reading would divide by zero; the change then counts as if over
        // 1 s. Otherwise 3 feet in 0.1 s gives 30 feet per second.
        if (dt <= 0.0) dt = 1.0;
        v.stamp = now;
        for (int i = 0; i < 3; ++i) {
            const float velocity = float((p[i] - v.velocityFrom[i]) / dt);
            moved = moved || velocity != v.velocity[i];
            v.velocity[i] = velocity;
            v.velocityFrom[i] = p[i];
        }
    }
    // previousPosition must match too, so a voice that comes to rest is sent its place once more
    // before updates are skipped.
    const bool samePlace = std::memcmp(p, v.position, sizeof p) == 0 &&
                           std::memcmp(v.previousPosition, v.position, sizeof p) == 0;
    if (volume == v.lastVolume && !moved && (mode3D ? samePlace : pan == v.lastPan)) return;
    v.lastVolume = volume;
    v.lastPan = pan;
    std::memcpy(v.previousPosition, v.position, sizeof p);
    std::memcpy(v.position, p, sizeof p);
    // Kept without the focus fade, so sndStreamRefill can apply the current fade to it at each
    // pass. With volume 0.5 and fade 0.5 the gain set now is for 0.25.
    v.volumeDb = float(sndLinearToDb(volume));
    applyGain(v, sndLinearToDb(volume * g_dev.focusFade));
    if (mode3D) {
        if (!v.params3D.positional) return;
        audioVoiceSetPosition(v.device, p);
        if (withVelocity) audioVoiceSetVelocity(v.device, v.velocity);
    } else {
        // Rounded to steps of 1/2000: 0.25 becomes 500 and goes out as 0.25.
        audioVoiceSetPan(v.device, float(sndPanToHundredths(pan)) / 2000.0f);
    }
}

void sndVoiceStopIfPlaying(int channel) {
    if (!validChannel(channel)) return;
    std::lock_guard<std::mutex> lock(sndDeviceLock());
    if (g_voices[channel].playing) stop(g_voices[channel]);
}

// Stays true after the last sample until the refill that finds the device idle.
bool sndVoiceIsPlaying(int channel) {
    if (!validChannel(channel)) return false;
    const SoundVoice& v = g_voices[channel];
    return v.created && v.playing && v.device;
}

void sndVoicesStopData(SoundData* data) {
    for (SoundVoice& v : g_voices) {
        if (v.data != data) continue;
        if (v.playing) stop(v);
        // Detached from the file as well, so no later pass reads data about to be freed.
        closeStream(v);
        v.data = nullptr;
        v.stream.data = nullptr;
    }
}

void sndStreamRefill() {
    if (sndSettings().noaudio.load() || !g_dev.device) return;
    std::lock_guard<std::mutex> lock(sndDeviceLock());
    stepFocus();
    for (SoundVoice& v : g_voices) {
        if (v.playing) service(v);
        if (v.playing || v.created)
            applyGain(v, sndLinearToDb(sndDbToLinear(v.volumeDb) * g_dev.focusFade));
    }
    const double now = g_dev.clock();
    if (now - g_dev.playCountStart >= kPlayCountPeriod) {
        for (int i = 0; i < sndLoadedCount(); ++i) sndLoadedAt(i)->playsThisMinute = 0;
        g_dev.playCountStart = now;
    }
}

void sndSetListener3D(const SoundListenerState& l) {
    if (!g_dev.device || !g_dev.listener3D || !sndMode3D()) return;
    // Right-handed: the camera looks down its -z row, its y row is up.
    const float front[3] = {-l.matrix[2][0], -l.matrix[2][1], -l.matrix[2][2]};
    audioSetListener(g_dev.device, l.matrix[3], front, l.matrix[1], l.velocity);
}

float sndFocusFade() { return g_dev.focusFade; }

SoundVoice* sndVoiceAt(int channel) { return validChannel(channel) ? &g_voices[channel] : nullptr; }

// OpenAL Soft behind the audio device: contexts, the loopback renderer and the voices.
#include "platform/media/audiodevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Plays 16-bit PCM through OpenAL Soft, either to the default output or into memory through a
// loopback device. A device owns one context, and a voice owns one source with a fixed set of
// buffers that move between an idle list and the source's queue. Calls on a voice or a device's
// settings first make that device's context current, since AL calls act on the current context.
// Played buffers come back only when the caller asks for free or queued counts or queues more
// data, so a stream is kept going by polling. Failures to open a device or create a voice leave a
// text in one shared buffer.
struct AudioDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Stays null for a normal output. A loopback open fails without it, so audioDeviceRender needs
    // to test only the loopback flag.
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

// The first idleCount entries of idle are a stack of buffer names free to fill. The full set stays
// in buffers, so the stack can be rebuilt without asking OpenAL which ones are queued.
struct AudioVoice {
    AudioDevice* device = nullptr;
    ALuint source = 0;
    ALuint buffers[kAudioVoiceBuffers] = {};
    ALuint idle[kAudioVoiceBuffers] = {};
    int idleCount = 0;
};

namespace {

char g_lastError[128] = "";

// Cuts the text at 127 characters. A later success does not clear it, so it means something only
// after a call has failed.
void noteError(const char* what) { std::snprintf(g_lastError, sizeof g_lastError, "%s", what); }

// On failure this closes the device itself; the caller then only deletes the struct and must not
// close the device again.
bool makeContext(AudioDevice* d, const ALCint* attributes) {
    d->context = alcCreateContext(d->device, attributes);
    if (!d->context || !alcMakeContextCurrent(d->context)) {
        noteError("could not create the audio context");
        if (d->context) alcDestroyContext(d->context);
        alcCloseDevice(d->device);
        return false;
    }
    // The distance model belongs to the current context, so it can be set only once the context
    // has been made current.
    alDistanceModel(AL_NONE);
    return true;
}

// Takes the C calling form that ALSA's handler has, and drops the message.
extern "C" void silentAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card is an expected case: the device libraries' own complaints stay
// off standard error (the caller reports the failure once). OpenAL Soft reads its log level on
// first use; ALSA's handler is set on the library OpenAL Soft loads, which stays loaded.
void quietDeviceLibraries() {
    // The static initialiser runs this once per process. Both open functions call it ahead of
    // their first OpenAL call, because the log level is read then.
    static const bool done = [] {
        // The last argument keeps a level the user has already set in the environment.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&silentAlsaReport);
        }
        return true;
    }();
    (void)done;
}

// The current context is shared by the whole process, so with two devices open each call may have
// to switch it. Comparing first avoids a needless switch.
void current(const AudioDevice* d) {
    if (alcGetCurrentContext() != d->context) alcMakeContextCurrent(d->context);
}

// Takes back the buffers the source has played.
void reclaim(AudioVoice* v) {
    current(v->device);
    ALint processed = 0;
    alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
    // With one buffer idle and two processed, idleCount goes from 1 to 3. The second test keeps
    // the stack within its array.
    while (processed-- > 0 && v->idleCount < kAudioVoiceBuffers) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v->source, 1, &b);
        v->idle[v->idleCount++] = b;
    }
}

}  // namespace

AudioDevice* audioDeviceOpen() {
    quietDeviceLibraries();
    auto* d = new AudioDevice;
    d->device = alcOpenDevice(nullptr);
    if (!d->device) {
        noteError("no audio output device");
        delete d;
        return nullptr;
    }
    // Pairs of name and value, ended by a zero.
    const ALCint attributes[] = {ALC_FREQUENCY, kAudioRate, 0};
    if (!makeContext(d, attributes)) {
        delete d;
        return nullptr;
    }
    return d;
}

AudioDevice* audioDeviceOpenLoopback(int rate) {
    quietDeviceLibraries();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        noteError("no loopback audio device");
        return nullptr;
    }
    // Asked of the null device, because the loopback device does not exist until this function has
    // opened it.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto* d = new AudioDevice;
    d->loopback = true;
    d->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    d->device = open ? open(nullptr) : nullptr;
    if (!d->device || !d->render) {
        noteError("could not open the loopback audio device");
        if (d->device) alcCloseDevice(d->device);
        delete d;
        return nullptr;
    }
    // HRTF off: plain stereo panning, so left and right levels follow the source's side.
    const ALCint attributes[] = {ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (!makeContext(d, attributes)) {
        delete d;
        return nullptr;
    }
    return d;
}

void audioDeviceClose(AudioDevice* d) {
    if (!d) return;
    // A context may not be destroyed while it is current. Voices must be destroyed before this, as
    // their own clean-up uses the device and its context.
    if (alcGetCurrentContext() == d->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    delete d;
}

bool audioDeviceIsLoopback(const AudioDevice* d) { return d && d->loopback; }

void audioDeviceRender(AudioDevice* d, int16_t* out, int frames) {
    // The buffer must hold two samples per frame: 441 frames fill 882 values.
    if (!d || !d->loopback || frames <= 0) return;
    d->render(d->device, out, frames);
}

const char* audioDeviceLastError() { return g_lastError; }

void audioSetDoppler(AudioDevice* d, float factor, float speedOfSound) {
    if (!d) return;
    current(d);
    alDopplerFactor(factor);
    alSpeedOfSound(speedOfSound);
}

void audioSetListener(AudioDevice* d, const float position[3], const float front[3], const float up[3],
                      const float velocity[3]) {
    if (!d) return;
    current(d);
    // OpenAL wants both vectors in one array, front first and then up.
    const ALfloat orientation[6] = {front[0], front[1], front[2], up[0], up[1], up[2]};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerfv(AL_VELOCITY, velocity);
}

AudioVoice* audioVoiceCreate(AudioDevice* d) {
    if (!d) return nullptr;
    current(d);
    auto* v = new AudioVoice;
    v->device = d;
    // OpenAL keeps an error until it is read, so an old one is cleared here; otherwise it would be
    // blamed on the source about to be made.
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR) {
        noteError("no audio source left");
        delete v;
        return nullptr;
    }
    alGenBuffers(kAudioVoiceBuffers, v->buffers);
    if (alGetError() != AL_NO_ERROR) {
        noteError("no audio buffers left");
        alDeleteSources(1, &v->source);
        delete v;
        return nullptr;
    }
    for (int i = 0; i < kAudioVoiceBuffers; ++i) v->idle[i] = v->buffers[i];
    v->idleCount = kAudioVoiceBuffers;
    // A looping source does not report its buffers as processed, so reclaim would get none back.
    alSourcei(v->source, AL_LOOPING, AL_FALSE);
    return v;
}

void audioVoiceDestroy(AudioVoice* v) {
    if (!v) return;
    current(v->device);
    alSourceStop(v->source);
    // Buffers still attached to a source cannot be deleted, so the source lets go of them and is
    // deleted first.
    alSourcei(v->source, AL_BUFFER, 0);
    alDeleteSources(1, &v->source);
    alDeleteBuffers(kAudioVoiceBuffers, v->buffers);
    delete v;
}

int audioVoiceFreeBuffers(AudioVoice* v) {
    if (!v) return 0;
    reclaim(v);
    return v->idleCount;
}

bool audioVoiceQueue(AudioVoice* v, const void* pcm, int bytes, int channels, int rate) {
    if (!v || bytes <= 0 || (channels != 1 && channels != 2) || rate <= 0) return false;
    reclaim(v);
    if (v->idleCount == 0) return false;
    // Whole sample frames only: a ragged tail would be refused.
    const int frame = channels * 2;
    // A stereo frame is 4 bytes: 4410 bytes are uploaded as 4408, and 3 bytes are refused here.
    if (bytes < frame) return false;
    // A stopped source counts whatever is queued on it as played: back to its initial state
    // first, so the new buffer waits for the next play.
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) alSourceRewind(v->source);
    // Only looked at, not yet taken: if the upload fails, idleCount is unchanged and the buffer is
    // still free.
    const ALuint b = v->idle[v->idleCount - 1];
    alGetError();
    alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm, bytes - bytes % frame, rate);
    if (alGetError() != AL_NO_ERROR) return false;
    alSourceQueueBuffers(v->source, 1, &b);
    --v->idleCount;
    return true;
}

int audioVoiceQueued(AudioVoice* v) {
    if (!v) return 0;
    reclaim(v);
    // Counts the buffers waiting as well as the one now playing.
    return kAudioVoiceBuffers - v->idleCount;
}

void audioVoicePlay(AudioVoice* v) {
    if (!v) return;
    current(v->device);
    // On a source that is already playing this starts over from the front of its queue, so a
    // caller that refills should check audioVoiceRunning first.
    alSourcePlay(v->source);
}

void audioVoiceStop(AudioVoice* v) {
    if (!v) return;
    current(v->device);
    alSourceStop(v->source);
    // On a stopped source this drops the whole queue at once, which is why every buffer can be
    // listed as idle without unqueueing them singly.
    alSourcei(v->source, AL_BUFFER, 0);
    for (int i = 0; i < kAudioVoiceBuffers; ++i) v->idle[i] = v->buffers[i];
    v->idleCount = kAudioVoiceBuffers;
}

bool audioVoiceRunning(AudioVoice* v) {
    if (!v) return false;
    current(v->device);
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void audioVoiceSetGain(AudioVoice* v, float gain) {
    if (!v) return;
    current(v->device);
    alSourcef(v->source, AL_GAIN, gain);
}

// OpenAL places mono buffers only, so the pan does not move stereo data.
void audioVoiceSetPan(AudioVoice* v, float pan) {
    if (!v) return;
    current(v->device);
    // The clamp also keeps the square root's argument from going negative. A pan of 0.6 gives the
    // point (0.6, 0, -0.8), at distance 1.
    const float p = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    // On a half circle in front of the listener: -1 hard left, 0 ahead, 1 hard right.
    const ALfloat at[3] = {p, 0.0f, -std::sqrt(1.0f - p * p)};
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(v->source, AL_POSITION, at);
}

void audioVoiceSetPositional(AudioVoice* v, bool positional) {
    if (!v) return;
    current(v->device);
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    // Turning placement on keeps whatever position and velocity the source had, so the caller sets
    // them next. Turning it off clears both, which also removes an earlier pan and any Doppler
    // shift from the source.
    alSourcei(v->source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    if (!positional) {
        alSourcefv(v->source, AL_POSITION, zero);
        alSourcefv(v->source, AL_VELOCITY, zero);
    }
}

void audioVoiceSetPosition(AudioVoice* v, const float position[3]) {
    if (!v) return;
    current(v->device);
    alSourcefv(v->source, AL_POSITION, position);
}

void audioVoiceSetVelocity(AudioVoice* v, const float velocity[3]) {
    if (!v) return;
    current(v->device);
    alSourcefv(v->source, AL_VELOCITY, velocity);
}

// The audio device over OpenAL Soft: one context at 44100 Hz, stereo 16-bit, on the default
// output or on a loopback device that renders into memory (no sound card needed). A voice is one
// source with four queued buffers that the caller refills. Distance attenuation is off (the game
// ramps volumes itself); Doppler and the speed of sound are the caller's.
#pragma once

#include <cstdint>

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioMaxVoices = 128;
inline constexpr int kAudioVoiceBuffers = 4;

struct AudioDevice;
struct AudioVoice;

// The default output; none when there is no device (the no-audio path).
AudioDevice* audioDeviceOpen();
// A loopback device rendering stereo 16-bit at rate, for tests and benchmarks.
AudioDevice* audioDeviceOpenLoopback(int rate);
void audioDeviceClose(AudioDevice* device);
bool audioDeviceIsLoopback(const AudioDevice* device);
// Loopback only: renders frames of interleaved stereo into out.
void audioDeviceRender(AudioDevice* device, int16_t* out, int frames);
// The last OpenAL error text of the device layer, for reports.
const char* audioDeviceLastError();

void audioSetDoppler(AudioDevice* device, float factor, float speedOfSound);
// The listener: position, front and up vectors (right-handed), velocity.
void audioSetListener(AudioDevice* device, const float position[3], const float front[3], const float up[3],
                      const float velocity[3]);

// One source with its buffers; none when the device has no more sources.
AudioVoice* audioVoiceCreate(AudioDevice* device);
void audioVoiceDestroy(AudioVoice* voice);
// Buffers that may be filled now: never queued, or played and taken back.
int audioVoiceFreeBuffers(AudioVoice* voice);
// Queues one buffer of 16-bit PCM; false when no buffer is free or the format is refused.
bool audioVoiceQueue(AudioVoice* voice, const void* pcm, int bytes, int channels, int rate);
int audioVoiceQueued(AudioVoice* voice);
void audioVoicePlay(AudioVoice* voice);
// Stops and takes back every queued buffer.
void audioVoiceStop(AudioVoice* voice);
// The source is running (false once it ran out of queued data, or was stopped).
bool audioVoiceRunning(AudioVoice* voice);
void audioVoiceSetGain(AudioVoice* voice, float gain);
// Flat playback at a pan of -1 (left) .. 1 (right).
void audioVoiceSetPan(AudioVoice* voice, float pan);
// Placed playback in world space (positional), or on the listener (not positional).
void audioVoiceSetPositional(AudioVoice* voice, bool positional);
void audioVoiceSetPosition(AudioVoice* voice, const float position[3]);
void audioVoiceSetVelocity(AudioVoice* voice, const float velocity[3]);

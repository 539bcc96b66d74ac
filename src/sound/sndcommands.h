// What the sound console commands and the map server's sound commands do in the sound system:
// user volumes, the mute mask, switching sound off and on, and the server's plays and fades with
// their numbers made safe.
#pragma once

#include <cstdint>

// The mute and unmute types in the shell's order: none, fx, music, sphere, script, vo, other, all.
inline constexpr int kSndMuteTypeCount = 8;
inline constexpr int kSndMuteAll = 63;
// A server fade longer than this is taken as this long.
inline constexpr float kSndMaxFadeSeconds = 3600.0f;

// A volume within 0..1; NaN counts as 0.
float sndClampVolume(float volume);
// Sets the user's volume of a class (0 effects, 1 music, 2 voice-over), within 0..1.
void sndSetUserVolume(int volumeClass, float volume);
void sndMuteType(int type, bool mute);
int sndMuteMask();
void sndSetMuteMask(int mask);
// Nonzero: everything freed and sound off; 0: sound on, the index rebuilt and the thread started.
void sndDisable(bool off);
// The map server's play (restart, no keep-alive) and fade of an instance.
void sndServerPlay(const char* name, int32_t id, float volume);
void sndServerFade(int32_t id, float seconds);

// The movement input of CLIENT_INPUT: the queued control-state changes with their time deltas,
// each repeated until the server can be assumed to hold a copy, the held keys and, once a
// second, the view angles; and the samples of the control log the server can switch on.
#pragma once

#include <cstdint>

struct Packet;

inline constexpr int kControlWidthBits = 5;      // the time-delta width, as width - 1
inline constexpr int kControlIdBits = 16;
inline constexpr int kControlKindBits = 4;
inline constexpr int kControlAngleBits = 11;
inline constexpr int kControlShortDeltaMin = 32;  // deltas of 32 to 35 ms cost 1 + 2 bits
inline constexpr int kControlShortDeltaMax = 35;
inline constexpr int kControlShortDeltaBits = 2;
inline constexpr int kControlDeltaMax = 1000;
inline constexpr int kControlBaseDriftMs = 1000;  // the base time is reset beyond this
inline constexpr uint32_t kControlAngleIntervalMs = 1000;
inline constexpr int kControlResendDepthMax = 2;  // "neterrorcorrection"
inline constexpr int kControlStepPackWidth = 8;
inline constexpr int kControlStepFirstPackWidth = 10;
inline constexpr uint32_t kControlStepFlagSent = 1u << 2;

// The control block. Without include (a map loading) it is a single 0 bit; so is the first
// block after a reset of the control state, which starts the control clock.
void commWriteControls(Packet* packet, bool include);
// The queued control-log samples, each behind a 1 bit, then a 0 bit; the queue is emptied.
void commWriteControlLog(Packet* packet);
// bits(3) the byte count - 1, then the low word (8 bits a byte up to four bytes, else 32 bits)
// and the rest of the bytes from the high word.
void commSendVarU64(Packet* packet, uint64_t value);

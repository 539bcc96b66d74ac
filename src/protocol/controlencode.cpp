// The control block and the control-log samples of CLIENT_INPUT.
#include "protocol/controlencode.h"

#include "app/cmdcontrol.h"
#include "net/packet.h"
#include "protocol/mapservices.h"

#include <algorithm>

namespace {

// The smallest width that holds the value, never less than 1: 0 and 1 take 1 bit, 200 takes 8,
// 1000 takes 10. The n < 32 test also keeps the shift below the width of the type.
int bitsFor(uint32_t value) {
    int n = 1;
    while (n < 32 && (value >> n)) ++n;
    return n;
}

// Deltas are taken in 64 bits so that the difference of two int times cannot overflow before it is
// tested or clamped.
bool isShortDelta(int64_t delta) { return delta >= kControlShortDeltaMin && delta <= kControlShortDeltaMax; }
// A change stamped before its base goes out as 0 and a gap above kControlDeltaMax as that maximum,
// so a long delta needs at most 10 bits.
int clampDelta(int64_t delta) { return int(std::clamp<int64_t>(delta, 0, kControlDeltaMax)); }

// The encoder's memory within one message.
struct Encoder {
    // Null until the first change is written; it decides both the base of the delta and whether a
    // "one more change" bit is due.
    const ControlStateChange* previous = nullptr;
    int previousTime = 0;
    // Must equal the width announced in the block header, since long deltas are written with
    // exactly this many bits.
    int width = 1;
    // The first step of a message is written in full and later ones as differences from stepValue
    // and stepSecond. The memory starts afresh with each message, so a repeated step never depends
    // on an earlier packet.
    bool stepWritten = false;
    int32_t stepValue = 0;
    int32_t stepSecond = 0;
};

// The first change's delta counts from its own first sending when it was sent before.
int firstBase(const ControlStateChange* change, const ControlState& cs) {
    return (change->sent & 1) ? change->sendBaseTime : cs.timeNow;
}

void writeChange(Packet* packet, ControlStateChange* change, ControlState& cs, Encoder& e, int message) {
    // The first change needs no such bit, because the 1 bit ahead of the header already announces
    // it. The 0 bit after the loop in commWriteControls ends the chain.
    if (e.previous) pktSendBits(packet, 1, 1);
    // A step costs one kind bit; the other kinds cost a 0 bit and kControlKindBits more.
    if (change->kind == kControlChangeStep) {
        pktSendBits(packet, 1, 1);
    } else {
        pktSendBits(packet, 1, 0);
        pktSendBits(packet, kControlKindBits, uint32_t(change->kind));
    }
    const int64_t base = e.previous ? e.previousTime : firstBase(change, cs);
    const int64_t delta = int64_t(change->time) - base;
    if (isShortDelta(delta)) {
        pktSendBits(packet, 1, 1);
        pktSendBits(packet, kControlShortDeltaBits, uint32_t(delta - kControlShortDeltaMin));
    } else {
        pktSendBits(packet, 1, 0);
        pktSendBits(packet, e.width, uint32_t(clampDelta(delta)));
    }
    switch (change->kind) {
        case kControlKeyForward:
        case kControlKeyBackward:
        case kControlKeyLeft:
        case kControlKeyRight:
        case kControlKeyUp:
        case kControlKeyDown: {
            // The kind of a key change doubles as its bit number in sentKeys, so the key kinds
            // must stay within 0 to 7.
            const uint8_t mask = uint8_t(1u << change->kind);
            pktSendBits(packet, 1, uint32_t(change->value & 1));
            if (change->value & 1) cs.sentKeys |= mask;
            else cs.sentKeys &= uint8_t(~mask);
            break;
        }
        case kControlChangePitch:
        case kControlChangeYaw:
            pktSendBits(packet, kControlAngleBits, uint32_t(change->value) & 0x7FF);
            cs.sentAngleCodes[change->kind - kControlChangePitch] = change->value & 0x7FF;
            break;
        case kControlChangeStep:
            pktSendBits(packet, 1, (change->stepFlags & kControlStepFlagSent) ? 1 : 0);
            if (e.stepWritten) {
                pktSendBitsPack(packet, kControlStepPackWidth, uint32_t(change->value) - uint32_t(e.stepValue));
                pktSendBitsPack(packet, kControlStepPackWidth, uint32_t(change->secondValue) - uint32_t(e.stepSecond));
            } else {
                pktSendBits(packet, 32, uint32_t(change->value));
                // The second value travels as its distance from the first. Unsigned subtraction
                // wraps instead of overflowing, here and in the differences above.
                pktSendBitsPack(packet, kControlStepFirstPackWidth, uint32_t(change->value) - uint32_t(change->secondValue));
                e.stepWritten = true;
            }
            e.stepValue = change->value;
            e.stepSecond = change->secondValue;
            if (change->optionalByte == kControlNoOptionalByte) {
                pktSendBits(packet, 1, 0);
            } else {
                pktSendBits(packet, 1, 1);
                pktSendBits(packet, 8, change->optionalByte);
            }
            break;
        case kControlChangeServerAck: pktSendBits(packet, 8, uint32_t(change->value) & 0xFF); break;
        case kControlChangeCollision: pktSendBits(packet, 2, uint32_t(change->value) & 3); break;
        default: break;
    }
    e.previous = change;
    e.previousTime = change->time;
    // Bit 0 of sent marks a change that has gone out before. Only the first sending assigns id,
    // message number and base time; repeats keep them, so the id in a later header still names the
    // same change.
    if (!(change->sent & 1)) {
        change->sent |= 1;
        change->id = cs.nextChangeId++;
        change->firstMessage = message;
        change->sendBaseTime = cs.timeNow;
        commMapServices().noteSent(change);
    }
}

}  // namespace

// A change block is a 1 bit, the width, the first change's id and the chained changes, closed by a
// 0 bit; without changes only that 0 bit is written. Held keys and the optional angles follow. The
// start test comes before include, so a block written during loading also starts the clock.
void commWriteControls(Packet* packet, bool include) {
    ControlState& cs = g_controlState;
    const uint32_t now = cmdControlClockMs();
    if (!cs.started) {
        cs.timeNow = int32_t(now);
        cs.started = 1;
        pktSendBits(packet, 1, 0);
        return;
    }
    if (!include) {
        pktSendBits(packet, 1, 0);
        return;
    }
    pktSendBits(packet, 1, 1);
    // Only blocks that carry controls are counted, so the empty blocks of a map load do not use up
    // a change's repeats.
    const int message = ++cs.controlMessages;
    cs.settings.neterrorcorrection = std::clamp(cs.settings.neterrorcorrection, 0, kControlResendDepthMax);
    const int depth = cs.settings.neterrorcorrection;

    // A change goes out in the message that first carries it and in the next depth + 1.
    ControlStateChange* first = cs.sendQueue.head;
    while (first && (first->sent & 1) && message - first->firstMessage > depth + 1) first = first->next;

    // With depth 1, a change first sent in message 5 is repeated in 6 and 7 and skipped in 8,
    // where 8 - 5 exceeds 2. The scan stops at the first change still due, and everything queued
    // behind it goes out too.
    if (first) {
        pktSendBits(packet, 1, 1);
        // The width stands ahead of the changes, so a first pass finds the largest long delta
        // using the same bases as writeChange. Deltas of 33, 200 and 5 give 200, hence 8 bits,
        // sent as 7.
        int largest = 0;
        int64_t previousTime = firstBase(first, cs);
        for (const ControlStateChange* c = first; c; c = c->next) {
            const int64_t delta = int64_t(c->time) - previousTime;
            previousTime = c->time;
            if (!isShortDelta(delta)) largest = std::max(largest, clampDelta(delta));
        }
        Encoder e;
        e.width = bitsFor(uint32_t(largest));
        pktSendBits(packet, kControlWidthBits, uint32_t(e.width - 1));
        // Must be written before the loop: an unsent first change receives exactly this
        // nextChangeId in writeChange, which then moves the counter on.
        pktSendBits(packet, kControlIdBits, (first->sent & 1) ? first->id : cs.nextChangeId);
        int lastTime = cs.timeNow;
        for (ControlStateChange* c = first; c; c = c->next) {
            writeChange(packet, c, cs, e, message);
            lastTime = c->time;
        }
        commMapServices().noteSent(nullptr);
        // Set only after the loop, because firstBase and sendBaseTime need the old value while the
        // changes are written. The next unsent change then counts from the last one sent.
        cs.timeNow = lastTime;
    }
    pktSendBits(packet, 1, 0);

    const int32_t clock = int32_t(cmdControlClockMs());
    const int64_t drift = int64_t(cs.timeNow) - clock;
    // With timeNow 5000 and the clock at 6001 the drift is -1001 and the base jumps to 6001; a
    // drift of exactly 1000 is left alone.
    if (drift > kControlBaseDriftMs || drift < -kControlBaseDriftMs) cs.timeNow = clock;

    for (int i = 0; i < kControlKeyCount; ++i) pktSendBits(packet, 1, (cs.heldKeys >> i) & 1);

    // Unsigned subtraction keeps the interval right when the millisecond clock wraps.
    if (now - cs.lastAngleSendMs >= kControlAngleIntervalMs) {
        cs.lastAngleSendMs = now;
        pktSendBits(packet, 1, 1);
        pktSendBits(packet, kControlAngleBits, uint32_t(cs.angleCodes[0]) & 0x7FF);
        pktSendBits(packet, kControlAngleBits, uint32_t(cs.angleCodes[1]) & 0x7FF);
    } else {
        pktSendBits(packet, 1, 0);
    }
    std::copy(cs.angleCodes, cs.angleCodes + 3, cs.sentAngleCodes);
}

// Leading zero bytes are left out: 0x1FF takes 2 bytes, sent as the count 1 and 16 bits, and 0
// still takes one byte.
void commSendVarU64(Packet* packet, uint64_t value) {
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes))) ++bytes;
    pktSendBits(packet, 3, uint32_t(bytes - 1));
    // A single pktSendBits call takes a 32-bit value, so longer numbers are split: 0x123456789A is
    // 5 bytes, sent as 0x3456789A in 32 bits and 0x12 in 8.
    if (bytes >= 5) {
        pktSendBits(packet, 32, uint32_t(value));
        pktSendBits(packet, 8 * (bytes - 4), uint32_t(value >> 32));
    } else {
        pktSendBits(packet, 8 * bytes, uint32_t(value));
    }
}

void commWriteControlLog(Packet* packet) {
    ControlLog& log = g_controlState.log;
    const int count = std::clamp(log.count, 0, kControlLogSamples);
    for (int i = 0; i < count; ++i) {
        const ControlLogSample& s = log.samples[i];
        pktSendBits(packet, 1, 1);
        // The first sample carries absolute times and counters, and each later one the difference
        // from the sample before it. The samples must therefore be written in order and without
        // gaps.
        if (i == 0) {
            pktSendBits(packet, 32, uint32_t(s.wallSeconds));
            pktSendBits(packet, 32, s.milliseconds);
        } else {
            const ControlLogSample& p = log.samples[i - 1];
            pktSendBitsPack(packet, 1, uint32_t(s.wallSeconds) - uint32_t(p.wallSeconds));
            pktSendBitsPack(packet, 1, s.milliseconds - p.milliseconds);
        }
        pktSendF32(packet, s.frameStep);
        if (s.rawFrameStep == s.frameStep) {
            pktSendBits(packet, 1, 0);
        } else {
            pktSendBits(packet, 1, 1);
            pktSendF32(packet, s.rawFrameStep);
        }
        if (i == 0) {
            commSendVarU64(packet, s.counter);
            commSendVarU64(packet, s.frequency);
        } else {
            const ControlLogSample& p = log.samples[i - 1];
            // Counter and frequency differences are unsigned, so a value that went down wraps to a
            // large one and costs up to eight bytes.
            commSendVarU64(packet, s.counter - p.counter);
            if (s.frequency == p.frequency) {
                pktSendBits(packet, 1, 0);
            } else {
                pktSendBits(packet, 1, 1);
                commSendVarU64(packet, s.frequency - p.frequency);
            }
        }
    }
    pktSendBits(packet, 1, 0);
    // Emptying the log here means each sample is written to one packet only.
    log.count = 0;
}

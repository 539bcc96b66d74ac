/*
 * Reads and sets the calling thread's x87 control word and SSE control register; on other
 * processors the setters do nothing and the getters answer 0. A caller that widens the precision
 * keeps the word it gets back and hands it to the restoring call, which touches the x87 side
 * alone.
 */
#include "platform/fpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#include <xmmintrin.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// SSE: all six exception masks, rounding to nearest, no flush-to-zero.
constexpr uint32_t kSseMasked = 0x1F80;
#endif

}  // namespace

void fpuSetSinglePrecision() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t word = _FPU_IEEE;   // every exception masked, rounding to nearest
    // _FPU_EXTENDED has both precision bits set, so it doubles as the mask of that field: 0x137F
    // becomes 0x107F, and _FPU_SINGLE adds no bits.
    word = (word & ~fpu_control_t(_FPU_EXTENDED)) | _FPU_SINGLE;
    _FPU_SETCW(word);
    _mm_setcsr(kSseMasked | (_mm_getcsr() & 0x3F));   // keep the sticky exception flags
#endif
}

uint16_t fpuSetFullPrecision() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t saved;
    _FPU_GETCW(saved);
    fpu_control_t word = (saved & ~fpu_control_t(_FPU_EXTENDED)) | _FPU_EXTENDED;
    _FPU_SETCW(word);
    return uint16_t(saved);
#else
    return 0;
#endif
}

void fpuRestoreControlWord(uint16_t word) {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t restored = word;
    _FPU_SETCW(restored);
#else
    (void)word;
#endif
}

uint16_t fpuControlWord() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t word;
    _FPU_GETCW(word);
    return uint16_t(word);
#else
    return 0;
#endif
}

uint32_t fpuSseControl() {
#if defined(__x86_64__) || defined(__i386__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

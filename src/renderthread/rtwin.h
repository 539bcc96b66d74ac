// The GL context on the game window, made and owned by the render thread: its creation with a
// legacy step first, making it current with a bounded retry, the driver's strings, the six frame
// sync points that measure how far the GPU lags, the end-of-frame swap, gamma and vertical sync.
#pragma once

#include <cstdint>

struct PlatGlContext;

inline constexpr int kRtSyncPoints = 6;
inline constexpr int kRtGammaEntries = 256;
inline constexpr int kRtHistory = 256;
inline constexpr float kRtWindowTimeout = 15.0f;
inline constexpr const char* kRtContextFailedText = "Failed to Create OpenGL Rendering Context.";

// Render command 3's first step: the context on the game window, the GL strings, the gamma ramp.
void rtInitGLContext();
// True when a context is current (and the GL table filled). The legacy step first lets GLEW tell
// whether attribute contexts exist.
bool rtCreateContext(bool skipLegacy);
// Retries every millisecond until the timeout, then a fatal error; then resynchronises the state
// cache with the context.
void rtMakeCurrent(PlatGlContext* context, bool withWindow, float timeoutSeconds);
void rtMakeCurrentWindow();
void rtPrintGLStrings();
// Once a context could not be made: the main thread shows the box, saves the default graphics
// settings and leaves; meanwhile the queue answers as gone.
bool rtContextFailed();

struct RtGamma {
    uint16_t red[kRtGammaEntries], green[kRtGammaEntries], blue[kRtGammaEntries];
};
// The ramp render command 115 set last, and the one saved when the context was made.
const RtGamma& rtAppliedGamma();

// The frame-time history: swap start, before the swap, after the swap (milliseconds on the
// frame timer) and the GPU lag in frames; index is the next entry written.
struct RtFrameHistory {
    float start[kRtHistory], beforeSwap[kRtHistory], afterSwap[kRtHistory], lag[kRtHistory];
    int index;
};
const RtFrameHistory& rtFrameHistory();
// The sync point render command 7 waited on last (-1: none), for tests.
int rtLastWaitedSyncPoint();

struct RtGlStrings {
    char vendor[128], renderer[128], version[128];
};
const RtGlStrings& rtGlStrings();
void rtSetGlStringsForTest(const RtGlStrings& strings);
// Whether a context exists and whether the game window is attached to it.
bool rtHasContext();
bool rtWindowAttached();
// Forgets the context and every value of this module (tests).
void rtWinReset();

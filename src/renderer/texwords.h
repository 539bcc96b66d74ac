// The texture-words thread: compositions of text-on-texture layouts run on it in the
// background, one at a time, in the order they were queued, yielding in small slices. Started
// once early in engine start-up; it does nothing but run the calls queued to it. Also the
// hand-off of requests and results, the throttle, the layouts' dependencies and the upload.
#pragma once

#include <cstdint>
#include <mutex>

struct BasicTexture;
struct TexWord;

// Starts the thread (once; later calls do nothing). False when it could not start.
bool texWordsInit();
bool texWordsThreadRunning();
// Any thread: queues call(arg) for the texture-words thread. False (nothing queued) while the
// thread is not running.
bool texWordsPost(void (*call)(void* arg), void* arg);
// Compositions requested and not yet handed back, plus calls posted and not yet run.
int texWordsPendingCount();
// The thread's id, 0 while it is not running.
unsigned texWordsThreadId();
// Tests: runs what is queued, then ends the thread.
void texWordsStopForTests();

// ---- Throttle and flush

// Accounts amount units of work: synchronous work reports loading progress ("TexWords",
// amount / 32); background work sleeps 1 ms each time the accumulator passes the budget,
// unless the flush flag is set.
void texWordsThrottle(int amount, bool async);
void texWordsSetFlush(bool on);
bool texWordsFlushSet();
void texWordsFlush();  // the console's "texwordflush"
void texWordsSetBudget(int units);
uint32_t texWordsGetWorkDone();
// 1 ms sleeps the throttle took (tests).
int texWordsSleepsTaken();
// Pending count plus the pixels a second (rounded down to thousands) of the last measurement.
int texWordsGetPixelsPerSecond();
// The clock the statistics read, seconds (tests set it; null: the system's).
void texWordsSetClockForTests(double (*now)());

std::mutex& texWordsCompositionLock();

// ---- Requests (the texture library)

// Before a texture with a layout queues its own load: fonts and layer images, with the same
// load mode.
void texWordLoadDeps(TexWord* layout, int mode, uint32_t flags, BasicTexture* texture);
// The texture's own image has loaded: composites it (on the thread when async, else now), then
// finish(request) puts the request on the library's finished list. 1 when taken over, 0 in the
// GL preview mode.
int texWordsRequestComposition(void* request, BasicTexture* texture, bool async, void (*finish)(void* request));
// The library's per-frame take-over, main thread: sends the composited image to GL.
void twDoFinalComposition(TexWord* layout, BasicTexture* texture);
void twSendToGL(BasicTexture* texture);

// The editor's GL preview mode ("usegl"): no background compositions.
void texWordsSetUseGl(bool on);
bool texWordsUseGl();

// Upload flags of render command 15.
inline constexpr uint32_t kTexWordUploadEditor = 35;  // clamp, nearest
inline constexpr uint32_t kTexWordUploadNoMip = 3;    // clamp, linear
inline constexpr uint32_t kTexWordUploadMipmap = 19;  // clamp, trilinear mip-mapped

// Resets counters, budget and flags. For tests.
void texWordsResetStateForTests();

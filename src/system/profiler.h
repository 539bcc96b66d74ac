// The profiler: a tree of named auto timers with 200 frames of history, ticked once a frame,
// recorded to ".vtrprofiler" files and played back from them.
//
// Main thread only: the first frame tick names the thread, and timers opened on any other
// thread are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kProfilerHistoryFrames = 200;
inline constexpr int kProfilerNodesPerChunk = 100;
inline constexpr size_t kProfilerBlockSize = 131072;   // file blocks, scrambled one by one
inline constexpr uint32_t kProfilerFileVersion = 0;
inline constexpr const char kProfilerExtension[] = ".vtrprofiler";
inline constexpr int kProfilerNameMax = 1000;      // characters of a timer name in a file
inline constexpr int kProfilerKeywordMax = 100;
// Frame ticks that profilerRecordNow and profilerStopNow run so that a request takes effect.
inline constexpr int kProfilerSettleTicks = 20;

// Node flags.
inline constexpr uint32_t kProfilerKindMask = 0x7;     // kept in files
inline constexpr uint32_t kProfilerKindStart = 1;      // made by autoTimerStart
inline constexpr uint32_t kProfilerKindStop = 2;       // made by autoTimerStop
inline constexpr uint32_t kProfilerCreationClear = 0x30;
inline constexpr uint32_t kProfilerHidden = 0x40;

struct AutoTimer;

struct PerformanceSample {
    uint64_t cycles;
    uint32_t count;
};

struct PerformanceTotals {
    uint64_t cycles;
    uint64_t count;
};

// One timer of the tree; the developer overlay reads these.
struct PerformanceInfo {
    const char* name;
    AutoTimer* staticTimer;          // null for nodes made by playback
    PerformanceInfo* nextCreated;    // creation order
    PerformanceInfo* parent;
    PerformanceInfo* child;          // first child
    PerformanceInfo* sibling;
    PerformanceInfo* lastChild;
    uint32_t id;                     // creation counter
    uint32_t flags;
    PerformanceSample history[kProfilerHistoryFrames];
    int historyIndex;                // the current entry
    PerformanceTotals totals[2];     // summed over played-back frames
};

// A timer declared once in code (a static record); it keeps the root node it created.
struct AutoTimer {
    const char* name;
    PerformanceInfo* rootNode;
};

// ---- Frames ----

// The per-frame tick: applies pending requests, starts a requested playback and plays the
// frames due, moves every node to a fresh history entry and notes the frame's start.
void autoTimerTickBegin();
// Reads the counter; starts a requested recording, or writes the frame while recording.
void autoTimerTickEnd();
// The child of the current node made by this timer (a root node at depth 0), created when
// missing, becomes current. Start and Stop also set the node's kind.
void autoTimerEnter(AutoTimer* timer);
void autoTimerStart(AutoTimer* timer);
void autoTimerStop(AutoTimer* timer);
void autoTimerHide(uint32_t nodeId, bool hidden);
// A timer around a piece of work: it enters the timer's node as autoTimerEnter does (a plain
// timer, kind 0) and, when it ends, adds the cycles in between and one run to the node's
// current history entry and makes the node's parent current again. It measures nothing while
// profiling is off or off the main thread.
class AutoTimerScope {
public:
    explicit AutoTimerScope(AutoTimer* timer);
    ~AutoTimerScope();
    AutoTimerScope(const AutoTimerScope&) = delete;
    AutoTimerScope& operator=(const AutoTimerScope&) = delete;

private:
    PerformanceInfo* node_;
    uint64_t start_;
};

// ---- Requests (from console commands; applied by the next ticks) ----

void profilerRequestRecording(const char* fileName);
void profilerRequestPlayback(const char* fileName);
// Frames each tick plays (1 at first); oneShot plays them on the next tick only.
void profilerSetPlaybackRate(int framesPerTick, bool oneShot);
// Stops recording or playback, switches profiling off and resets the tree.
void profilerRequestStop();
void profilerRequestEnable(bool enabled);
void profilerRequestReset();
// Runs the ticks a request needs at once, for callers outside the main loop.
void profilerRecordNow(const char* fileName);
void profilerStopNow();

// ---- Recording and playback (run by the ticks) ----

bool profilerStartRecording(const char* fileName);
void profilerRecordFrame();
void profilerStopRecording();
bool profilerStartPlayback(const char* fileName);
bool profilerPlaybackFrame();   // false at the end of the file or on a read error
void profilerPlaybackTick();

// ---- State, for the overlay ----

bool profilerIsEnabled();
bool profilerIsRecording();
bool profilerIsPlaying();
int profilerTimerDepth();
PerformanceInfo* profilerRoots();   // the first root; siblings follow
// The two frame totals of cycles: the whole frame, and the part spent in root timers.
void profilerFrameTotals(uint64_t* frameCycles, uint64_t* timedCycles);
// The version and processor clock (Hz) of the file being played.
uint32_t profilerPlaybackVersion();
uint64_t profilerPlaybackCpuHz();

// The processor clock written into recordings. Unset: what the system reports, read until
// it answers and then kept. The shell may install its own.
void profilerSetCpuSpeedHook(uint64_t (*cpuSpeedHz)());
uint64_t profilerCpuSpeedHz();

// ---- The file's byte encodings ----

// Packed integers: the value shifted left by 2 (3) with the count of extra bytes in the low
// bits, little-endian, then one more byte for the top bits when every extra byte is used.
inline constexpr int kProfilerPackedU32Max = 5;
inline constexpr int kProfilerPackedU64Max = 9;
int profilerPackU32(uint32_t value, uint8_t* out);   // bytes written
int profilerPackU64(uint64_t value, uint8_t* out);
// Bytes read, or 0 when the bytes end first.
int profilerUnpackU32(const uint8_t* in, size_t available, uint32_t* value);
int profilerUnpackU64(const uint8_t* in, size_t available, uint64_t* value);
// Exclusive-or by position within a block: applying it twice gives back the bytes.
void profilerScrambleBlock(uint8_t* bytes, size_t length);
// The recording path for a name: as given when it begins with two backslashes or holds ':',
// else "<game folder>/profiler/<name>" with the extension added unless it ends with it.
void profilerMakeFilePath(const char* name, char* out, size_t size);

// The performance trees: the map server's timer tree as its performance updates bring it (set
// ids, nodes, samples of 200 ticks), the client's own auto timers, and the view that draws either
// tree as rows with per-row history graphs, a large graph of the hovered timer and a panel.
#pragma once

#include <cstdint>

struct Packet;

inline constexpr int kPerfHistory = 200;
inline constexpr int kPerfNameMax = 99;
inline constexpr int kPerfRowHeight = 15;
// Caps on what one update may ask of us: node indexes (packed(7) could reach 2^32), the tree's
// depth (every present bit nests one deeper) and the samples a node takes per update.
inline constexpr int kPerfNodeMax = 16384;
inline constexpr int kPerfDepthMax = 64;
inline constexpr int kPerfSamplesMax = kPerfHistory;
inline constexpr uint64_t kPerfDefaultCpuHz = 2000000000ull;

// Overlay flags of a timer (bits 0-2 are the kind: 0 plain, 1 "b:" bits, 2 "c:" counts).
inline constexpr uint32_t kPerfKindMask = 0x7;
inline constexpr uint32_t kPerfOpen = 0x10;
inline constexpr uint32_t kPerfHidden = 0x20;
inline constexpr uint32_t kPerfBreak = 0x40;
inline constexpr uint32_t kPerfRemembered = 0x80;

struct PerfSample {
    uint64_t cycles;
    uint32_t runs;
};

// One node of the server's tree; links are node indexes, -1 for none.
struct PerfNode {
    char name[kPerfNameMax + 1];
    uint32_t id;
    int parent, nextSibling, firstChild, lastChild;
    uint64_t totalRuns, totalCycles, maxCycles;
    PerfSample history[kPerfHistory];
    int historyIndex;
    int index;
    uint32_t flags;
    bool present;  // read in the current set's tree
};

struct ServerPerf {
    uint32_t setId;  // of the last accepted tree; 0 none
    int nodeCount;
    PerfNode* nodes;  // nodeCount records
    uint64_t frameCycles, cpuHz, processTime, totalTime;
};

// The view's switches and what the last frame drew.
struct PerfView {
    bool hideTree, hideText, showMax, paused, breakMode;
    int scaleExponent;  // scale 2^(exponent - 2)
    int scroll;         // a multiple of 15, at least 15
    bool topsRequested;
};

// SERVER_PERFORMANCE_UPDATE, the packet after the command id.
void perfInfoReceive(Packet* packet);
// The server tree freed (a new map link, or the view switched off).
void perfInfoServerClear();
const ServerPerf& perfInfoServer();
PerfView& perfInfoView();

// The 2-D overlay (the debug pass's step).
void displayPerformanceInfo();

// Numbers into one of ten rotating 50-character buffers: "," every three digits, the float with
// two decimals; and the percentage with its colour codes.
const char* perfInfoFormatCount(uint64_t value);
const char* perfInfoFormatFloat(float value);
const char* perfInfoFormatPercent(float percent);

// The remembered open (bit 0) and hidden (bit 1) state of a timer key ("s:12:Frame", ...).
int perfInfoRemembered(const char* key);

// Installs the trees and the statistics overlays (the devtools registrar's one line).
void perfStatsInstall();

void perfInfoResetForTests();

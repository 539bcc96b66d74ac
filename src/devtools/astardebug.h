// Path-search recordings of the map server, stepped through frame by frame with their beacon
// blocks, points, connections and target; and the map server's beacon debug lines drawn near the
// player with their control buttons.
#pragma once

#include <cstdint>

struct Packet;
struct AStarRecordingSet;

// A hostile count cannot make the reader loop or allocate past these; a recording that goes
// past one is refused whole (the shown one stays).
inline constexpr int kAStarFramesMax = 65536;
inline constexpr int kAStarBlocksMax = 65536;
inline constexpr int kAStarPointsMax = 4096;       // of a frame or a block
inline constexpr int kAStarConnectionsMax = 4096;  // of a frame
inline constexpr float kAStarMatchDistance2 = 0.1f;
inline constexpr int kAStarStepLarge = 100;

struct AStarPoint {
    AStarRecordingSet* owner;
    float x, y, z, w;
    float extra[2];  // 0 when absent
};

inline constexpr uint32_t kAStarConnHovered = 1;

struct AStarConnectionInfo {
    int ids[3];  // 8, 24 and 24 bits; 0 when absent
    float x, y, z;
    AStarRecordingSet* linked;
    uint32_t flags;
};

struct AStarBeaconBlock {
    float x, y, z, top;
    AStarPoint** points;  // EArray
};

struct AStarRecordingSet {
    int index;
    AStarPoint** points;  // EArray
    AStarRecordingSet** children;  // EArray, worked out when linked
    AStarRecordingSet* parent;
    int connectionCount, costSoFar, totalCost;
    bool linked;
    AStarConnectionInfo** connections;  // EArray
};

struct AStarRecording {
    AStarRecordingSet** frames;  // EArray
    AStarBeaconBlock** blocks;   // EArray
    float target[3];
    int current;
    bool showBlocks;  // "^2Block ON"
    bool showList;    // the frame list
};

// The "AStarRecording" kind of SERVER_DEBUGCMD.
void aStarRecordingReceive(Packet* packet);
const AStarRecording& aStarRecording();
AStarRecording& aStarRecordingView();  // the switches and the current frame
void aStarRecordingFree();
// Works out the frame's parent, children and the connections' frames, once.
void aStarRecordingLink(AStarRecordingSet* frame);

// The 3-D half with its own 2-D panel; the beacon debug lines (3-D); their buttons (2-D).
void displayAStarRecording();
void displayBeaconDebugLines();
void displayBeaconDebugButtons();

struct BeaconLineSwitches {
    bool showOnMouse = false;
    bool culling = true;
};
BeaconLineSwitches& beaconLineSwitches();

// Where the panel's random colours come from; null: the program's generator.
void aStarSetRandom(uint32_t (*random)());
void aStarResetForTests();

// Into the overlay passes and the map server's debug data.
void aStarDebugInstall();

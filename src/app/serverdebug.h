// The map server's debug data for developers: its beacon lines and tracker marks, and recorded
// path searches, kept for the debug overlay to draw.
#pragma once

#include <cstdint>

struct Packet;

// One line of the overlay, in world coordinates; colours are 32-bit words as the server sent.
struct BeaconDebugLine {
    float start[3];
    float end[3];
    uint32_t startColor;
    uint32_t endColor;
};

inline constexpr const char* kDebugCmdBeaconInfo = "ShowBeaconDebugInfo";
inline constexpr const char* kDebugCmdAStarRecording = "AStarRecording";

// SERVER_DEBUGCMD: the command word, then the items it announces until the packet is read out.
// Another word reads nothing further.
void commReceiveDebugCmd(Packet* packet);

// A new line from the pool "BeaconDebugLine", appended to the list.
BeaconDebugLine* beaconDebugLineNew();
// Back to the pool; the overlay passes it when it destroys the list.
void beaconDebugLineFree(void* line);
// The lines in arrival order (an EArray; null while there are none).
BeaconDebugLine** beaconDebugLines();
int beaconDebugLineCount();
// Every line freed and the list emptied ("cleardebuglines").
void beaconDebugLinesClear();


// The map server's debug data: beacon lines, tracker marks and recorded path searches.
#include "app/serverdebug.h"

#include "app/cmdgame.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "net/bitstream.h"
#include "net/packet.h"

namespace {

constexpr int kLinesPerBlock = 1000;
constexpr int kItemKindWidth = 2;
// The ray from a marked point up to the tracker standing there.
constexpr float kTrackerRayHeight = 5.0f;

enum ItemKind : uint32_t { kItemTracker = 0, kItemLine = 1, kItemSign = 2 };

// Both are made on first use: the pool by linePool, the list by the first push. The pool owns the
// lines' memory and the list holds pointers to them.
MemoryPool* g_pool = nullptr;
BeaconDebugLine** g_lines = nullptr;

MemoryPool* linePool() {
    if (!g_pool) {
        g_pool = createMemoryPool("BeaconDebugLine", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(BeaconDebugLine), kLinesPerBlock);
        // Lines come zeroed, so a caller of beaconDebugLineNew need not clear fields it leaves
        // unset.
        mpSetMode(g_pool, kMemoryPoolModeZero);
    }
    return g_pool;
}

// Tested once after all of an item's fields are read, not after each one.
bool readFailed(const Packet* packet) { return bsGetErrorFlags(&packet->stream) != kBsErrorNone; }

void getVec(Packet* packet, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = pktGetF32(packet);
}

// Copies both points, so callers may pass short-lived arrays. The two colours are kept apart, one
// for each end.
void addLine(const float start[3], const float end[3], uint32_t startColor, uint32_t endColor) {
    BeaconDebugLine* line = beaconDebugLineNew();
    for (int i = 0; i < 3; ++i) {
        line->start[i] = start[i];
        line->end[i] = end[i];
    }
    line->startColor = startColor;
    line->endColor = endColor;
}

void addLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t color) {
    const float start[3] = {x0, y0, z0};
    const float end[3] = {x1, y1, z1};
    addLine(start, end, color, color);
}

// Items are read whole before they take effect: one cut short by the end of the packet is
// dropped rather than drawn from the zeros a failed read answers.
void receiveBeaconInfo(Packet* packet) {
    while (!pktEnd(packet)) {
        uint32_t kind = pktGetBitsPack(packet, kItemKindWidth);
        switch (kind) {
            case kItemTracker: {
                float at[3];
                getVec(packet, at);
                uint32_t color = pktGetBits(packet, 32);
                if (readFailed(packet)) return;
                const Vec3 start = {at[0], at[1], at[2]};
                const Vec3 top = {at[0], at[1] + kTrackerRayHeight, at[2]};
                // The tracker's colour loses its top byte, 0xFF336699 becoming 0x336699; lines
                // keep all 32 bits.
                svcDevTools().markTrackerAt(start, top, color & 0xFFFFFF);
                break;
            }
            case kItemLine: {
                float start[3], end[3];
                getVec(packet, start);
                getVec(packet, end);
                uint32_t color = pktGetBits(packet, 32);
                // One bit says whether a second colour follows. Without it the line has the same
                // colour at both ends.
                uint32_t endColor = pktGetBits(packet, 1) ? pktGetBits(packet, 32) : color;
                if (readFailed(packet)) return;
                addLine(start, end, color, endColor);
                break;
            }
            case kItemSign: {
                float at[3];
                getVec(packet, at);
                // The colour is optional here, and 0 is used when its bit is clear.
                uint32_t color = pktGetBits(packet, 1) ? pktGetBits(packet, 32) : 0;
                if (readFailed(packet)) return;
                const float x = at[0], y = at[1], z = at[2];
                // Three lines make the sign below the point. With y = 10 the upright runs from 8
                // to 9.8, and the other two close a small triangle against it between 8 and 8.2.
                addLine(x, y - 2, z, x, y - 0.2f, z, color);
                addLine(x, y - 2, z, x + 0.1f, y - 1.8f, z, color);
                addLine(x, y - 1.8f, z, x + 0.1f, y - 1.8f, z, color);
                break;
            }
            default:
                // A kind this client does not know: nothing after it can be read in step.
                return;
        }
    }
}

}  // namespace

// The command's name comes first and decides who reads the rest of the packet. Names match without
// regard to case, and an unknown one is ignored with its data unread.
void commReceiveDebugCmd(Packet* packet) {
    const char* command = pktGetString(packet);
    if (nocase::equal(command, kDebugCmdBeaconInfo)) {
        receiveBeaconInfo(packet);
    } else if (nocase::equal(command, kDebugCmdAStarRecording)) {
        svcDevTools().aStarRecordingReceive(packet);
    }
}

// The line is listed as soon as it is made, so the caller fills it in place and must not push it
// again.
BeaconDebugLine* beaconDebugLineNew() {
    auto* line = static_cast<BeaconDebugLine*>(mpAlloc(linePool()));
    eaPush(reinterpret_cast<void***>(&g_lines), line);
    return line;
}

// Gives back the memory only; the list keeps its pointer. That is why beaconDebugLinesClear
// destroys the array straight after its loop.
void beaconDebugLineFree(void* line) {
    if (line) mpFree(linePool(), line);
}

// The array moves or goes away as lines are added or cleared, so fetch it again rather than
// keeping it.
BeaconDebugLine** beaconDebugLines() { return g_lines; }
int beaconDebugLineCount() { return eaSize(&g_lines); }

void beaconDebugLinesClear() {
    for (int i = 0; i < beaconDebugLineCount(); ++i) beaconDebugLineFree(g_lines[i]);
    eaDestroy(reinterpret_cast<void***>(&g_lines));
}


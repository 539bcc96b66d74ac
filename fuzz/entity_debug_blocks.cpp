// Fuzzes the entity debug blocks of the entity update: a per-entity block, then the global one.
// Counts are held to what the bits left could carry, the beacons to 200, button texts to their
// sizes, and nothing reads past the packet's end.
#include <cstring>

#include "devtools/entdebug.h"
#include "devtools/entdebugrecv.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        packetStartup(0);
        entReceiveState()->entDebugFollows = true;
        return true;
    }();
    (void)once;
    static Entity e{};
    e.slot = 5;
    e.serverId = 50;
    Packet* packet = fuzz::packetOver(data, size, uint32_t(size));
    // A block older than the last one kept is read and dropped: the record stays the last one's.
    static uint32_t lastKept = 0;
    const bool kept = packet->id >= lastKept;
    entDebugReceiveEntity(&e, packet);
    if (kept) lastKept = packet->id;
    if (const EntDebugInfo* info = entDebugInfoOf(&e); info && kept)
        fuzz::check(info->points.size() * 98 <= size_t(packet->stream.bitLength) + 98);
    if (!packet->stream.errorFlags) entDebugReceiveButtons(packet);
    fuzz::check(entDebugBeaconCount() <= kEntDebugBeaconMax);
    fuzz::check(entDebugLineCount() <= kEntDebugLineMax);
    fuzz::check(entDebugTextCount() <= kEntDebugTextMax);
    for (int i = 0; i < entDebugButtonCount(); ++i) {
        fuzz::check(std::strlen(entDebugButtonAt(i)->label) <= size_t(kEntDebugButtonLabelMax));
        fuzz::check(std::strlen(entDebugButtonAt(i)->command) <= size_t(kEntDebugButtonCommandMax));
    }
    pktFree(packet);
    return 0;
}

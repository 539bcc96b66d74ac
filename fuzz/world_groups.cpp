// Fuzzes SERVER_GROUPS over arbitrary packet bytes into a fresh world: whatever the message, the
// update ends with a consistent world (references in their slots, tables bounded by the input),
// and the same world then takes a second copy of the message as a partial update would.
#include <cstddef>
#include <cstdint>

#include "worldfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::freshWorld();
    for (int pass = 0; pass < 2; ++pass) {
        Packet* pkt = fuzz::readablePacket(data, size);
        worldReceiveGroups(pkt);
        pktFree(pkt);
        fuzz::checkWorld(size);
    }
    groupResetWorld();
    return 0;
}

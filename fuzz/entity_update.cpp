// Fuzzes the entity update body: the first byte picks a full or an incremental update and
// whether a second, older packet follows; the rest is read as packet 20 and, when asked, again
// as packet 19 into the same table. The kit's stand-ins read the blocks that other parts of
// the library own, so the reader runs the same way every time. Afterwards the table and the
// server-id map agree and the scratch entity is mapped nowhere.
#include "entityfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    if (size < 1) return 0;
    const bool full = data[0] & 1;
    const bool again = data[0] & 2;
    Packet* packet = entfuzz::packetOver(data + 1, size - 1, 20);
    entReceiveAll(packet, full);
    pktFree(packet);
    entfuzz::checkTable();
    if (again) {
        packet = entfuzz::packetOver(data + 1, size - 1, 19);
        entReceiveAll(packet, false);
        pktFree(packet);
        entfuzz::checkTable();
    }
    entfuzz::reset();
    return 0;
}

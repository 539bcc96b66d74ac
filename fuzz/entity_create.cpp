// Fuzzes the create block: each input is read as create blocks one after another, each for the
// server id and packet id of the two bytes before it (a byte of 0 ends the input), into one
// table, as the entries of an entity list would be; a block that ends the list or is cut short
// answers null. The table and the server-id map agree afterwards.
#include "entityfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    if (size < 2) return 0;
    // Server ids cover the table's edges and beyond; packet ids go back and forth.
    const int64_t ids[] = {1, 2, 3, 7, kEntMaxSlot, kEntTableSize, 0, 5000};
    Packet* packet = entfuzz::packetOver(data + 2, size - 2, 0);
    uint8_t idByte = data[0], pktByte = data[1];
    for (int round = 0; round < 64 && !pktEnd(packet); ++round) {
        packet->id = pktByte;
        Entity* e = checkEntCreate(packet, ids[idByte % 8]);
        fuzz::check(!e || e == entScratch() || entSlotInUse(e->slot));
        idByte = uint8_t(idByte * 5 + 3);
        pktByte = uint8_t(pktByte + (round % 3 == 0 ? -2 : 1));
    }
    pktFree(packet);
    entfuzz::checkTable();
    entfuzz::reset();
    return 0;
}

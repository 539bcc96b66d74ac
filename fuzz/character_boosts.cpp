// Fuzzes the enhancement inventory: no read faults, every kept enhancement names a definition,
// sits in its own slot and writes an inventory that reads back into the same bits.
#include "charnetfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    charfuzz::setUp();
    Entity* e = charfuzz::newEntity(true);
    Packet* packet = charfuzz::packetOver(data, size);
    character_ReceiveBoosts(packet, e->pchar);
    character_ReceiveBoostSlot(packet, e->pchar);
    pktFree(packet);
    for (int i = 0; i < kCharacterBoostSlots; ++i) {
        const Boost* b = e->pchar->boosts[i];
        fuzz::check(!b || (b->ppowBase && b->idx == i && !b->ppowParent));
    }
    Packet* first = pktCreate(__FILE__, __LINE__);
    character_SendBoosts(first, e->pchar);
    Entity* copy = charfuzz::newEntity(true);
    character_ReceiveBoosts(charfuzz::readBack(first), copy->pchar);
    Packet* second = pktCreate(__FILE__, __LINE__);
    character_SendBoosts(second, copy->pchar);
    fuzz::check(first->stream.bitLength == second->stream.bitLength);
    fuzz::check(std::memcmp(first->stream.data, second->stream.data, (first->stream.bitLength + 7) / 8) == 0);
    pktFree(first);
    pktFree(second);
    charfuzz::freeEntity(copy);
    charfuzz::freeEntity(e);
    return 0;
}

// Fuzzes the powers block into a player's and a critter's character: every read ends without a
// fault, and once what was kept has been written and read again, writing and reading no longer
// changes a bit.
#include "charnetfuzz.h"

namespace {

// Writes e's powers and reads them into a new entity of the same kind.
Entity* copyOf(Entity* e, bool player, Packet** written) {
    *written = pktCreate(__FILE__, __LINE__);
    character_SendPowers(*written, e->pchar);
    Entity* copy = charfuzz::newEntity(player);
    character_ReceivePowers(charfuzz::readBack(*written), copy->pchar);
    fuzz::check(!(*written)->stream.errorFlags);
    return copy;
}

void roundTrip(bool player, const uint8_t* data, size_t size) {
    Entity* e = charfuzz::newEntity(player);
    Packet* packet = charfuzz::packetOver(data, size);
    character_ReceivePowers(packet, e->pchar);
    pktFree(packet);

    // A block that left the character without its shared sets gets them back on the first
    // copy; from then on the form is stable.
    Packet *first, *second, *third;
    Entity* a = copyOf(e, player, &first);
    Entity* b = copyOf(a, player, &second);
    Entity* c = copyOf(b, player, &third);
    fuzz::check(second->stream.bitLength == third->stream.bitLength);
    fuzz::check(std::memcmp(second->stream.data, third->stream.data, (second->stream.bitLength + 7) / 8) == 0);
    for (Packet* p : {first, second, third}) pktFree(p);
    for (Entity* x : {e, a, b, c}) charfuzz::freeEntity(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    charfuzz::setUp();
    roundTrip(true, data, size);
    roundTrip(false, data, size);
    return 0;
}

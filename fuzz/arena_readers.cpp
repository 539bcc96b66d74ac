// Fuzzes the arena readers: the first byte picks the form or game-command handler, the rest is
// its packet. Counts never outgrow the bits behind them, text fields stay terminated, and every
// record a reader made goes back to its pool.
#include <cstring>

#include "arenafuzz.h"
#include "bases/arenaclient.h"
#include "core/earray.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "system/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        logSetCallback([](int, const char*) {});
        packetStartup(0);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const uint32_t bytes = uint32_t(size - 1);
    Packet* packet = fuzz::packetOver(data + 1, bytes);
    static const char* const kPools[] = {"ArenaEvent", "ArenaParticipant", "ArenaSeating", "ArenaRankingTable",
                                         "ArenaRankingTableEntry", "ArenaPlayer"};
    int before[6];
    for (int i = 0; i < 6; ++i) before[i] = arenaPoolAllocated(kPools[i]);
    arenafuzz::read(data[0], packet);
    ArenaEvent* const* kiosk = *arenaGetKioskEvents();
    for (int i = 0; i < eaSize(&kiosk); ++i) {
        fuzz::check(std::memchr(kiosk[i]->description, 0, kArenaDescriptionSize) != nullptr);
        fuzz::check(uint64_t(eaSize(&kiosk[i]->participants)) * kArenaDetailedParticipantMinBits <= uint64_t(bytes) * 8);
    }
    if (const ArenaEvent* current = arenaCurrentEvent())
        fuzz::check(uint64_t(eaSize(&current->participants)) * kArenaDetailedParticipantMinBits <= uint64_t(bytes) * 8);
    pktFree(packet);
    commNewInputPacket();
    arenaClientResetForTests();
    for (int i = 0; i < 6; ++i) fuzz::check(arenaPoolAllocated(kPools[i]) == before[i]);
    return 0;
}

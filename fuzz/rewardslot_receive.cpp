// Fuzzes the reward-slot reader: any bytes read as a run of reward slots (type and id, packed)
// into one reused slot and into new ones, against a salvage dictionary numbered from an id map.
// A name a slot receives is always one of the dictionary's; the read stops at the packet's end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "character/itemdict.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserread.h"

namespace {

void setUp() {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        packetStartup(0);
        DbIdMap& map = g_DbIdMaps[kInventoryType_Salvage];
        ParserReadText("AttribFileItem 300 Vora_Dust\nAttribFileItem 2 Teli_Sap\n", ParseDbIdMap, &map);
        dbidmap_BuildHashes(&map, false);
        ParserReadText("Salvage\n{\n\tName Vora_Dust\n}\nSalvage\n{\n\tName Teli_Sap\n}\n"
                       "Salvage\n{\n\tName Mero_Wax\n}\n",
                       salvage_ParseTable(), &g_SalvageDefs);
        salvage_FinalizeDefs(&g_SalvageDefs, false);
        return true;
    }();
    (void)ready;
}

// A packet in read mode over the bytes.
Packet* readPacket(const uint8_t* data, size_t size) {
    Packet* packet = pktCreate(__FILE__, __LINE__);
    while (packet->stream.capacity < size + 8) pktGrowBuffer(&packet->stream);
    if (size) std::memcpy(packet->stream.data, data, size);
    packet->stream.bitLength = uint32_t(size) * 8;
    packet->stream.size = uint32_t(size);
    bsChangeMode(&packet->stream, kBsModeRead);
    return packet;
}

bool known(const char* name) {
    return !name || std::strcmp(name, "Vora_Dust") == 0 || std::strcmp(name, "Teli_Sap") == 0 ||
           std::strcmp(name, "Mero_Wax") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    Packet* packet = readPacket(data, size);
    RewardSlot reused{};
    for (int i = 0; i < 256 && !pktEnd(packet); ++i) {
        if (i & 1) {
            RewardSlot* made = rewardslot_Receive(nullptr, packet);
            if (made) fuzz::check(rewardslot_TypeValid(made->type) && known(made->name));
            rewardslot_Destroy(made);
        } else {
            fuzz::check(rewardslot_Receive(&reused, packet) == &reused);
            fuzz::check(known(reused.name));
        }
    }
    pktFree(packet);
    return 0;
}

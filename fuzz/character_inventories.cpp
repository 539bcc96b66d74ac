// Fuzzes the inventories block, single item records and the sizes block: no read faults, every
// held slot names a definition with an amount above 0, and the lists stay within their cap.
#include "character/genericinv.h"
#include "character/invnet.h"
#include "charnetfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    charfuzz::setUp();
    Entity* e = charfuzz::newEntity(true);
    Character* c = e->pchar;
    Packet* packet = charfuzz::packetOver(data, size);
    character_ReceiveInventories(c, packet);
    character_inventory_Receive(c, packet);
    character_ReceiveInventorySizes(c, packet);
    pktFree(packet);
    for (int type = 0; type < kInventoryType_Count; ++type) {
        GenericInvItem*** list = genericinv_ListOf(c, type);
        if (!list) continue;
        fuzz::check(eaSize(list) <= kGenericInvSlotMax);
        for (int i = 0; i < eaSize(list); ++i) {
            const GenericInvItem* item = (*list)[i];
            fuzz::check(!item || item->amount <= 0 || item->item);
        }
    }
    charfuzz::freeEntity(e);
    return 0;
}

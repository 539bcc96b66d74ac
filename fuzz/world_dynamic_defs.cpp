// Fuzzes SERVER_DYNAMIC_DEFS over arbitrary packet bytes against a world with a few named defs:
// only the hidden bits of known defs may change.
#include <cstddef>
#include <cstdint>

#include "world/group.h"
#include "worldfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::freshWorld();
    static const char* const kNames[] = {"Veraviri_door", "Roreduzaro_gate", "Zokinuvu_wall"};
    uint32_t before[3];
    for (int i = 0; i < 3; ++i) {
        GroupDef* def = groupDefNew(nullptr);
        groupDefAddName(kNames[i], nullptr, def);
        before[i] = def->editFlags;
    }
    Packet* pkt = fuzz::readablePacket(data, size);
    receiveDynamicDefs(pkt);
    pktFree(pkt);
    for (int i = 0; i < 3; ++i) {
        GroupDef* def = groupDefFind(kNames[i]);
        fuzz::check(def && ((def->editFlags ^ before[i]) & ~kGroupEditHidden) == 0);
    }
    groupResetWorld();
    return 0;
}

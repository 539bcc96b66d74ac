// Fuzzes the dynamic-object block of the entity update over arbitrary packet bytes against a
// world of three dynamic objects: the state array keeps the list's length whatever the block.
#include <cstddef>
#include <cstdint>

#include "world/group.h"
#include "world/tracker.h"
#include "worldfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    fuzz::freshWorld();
    GroupDef* crate = groupDefNew(nullptr);
    groupDefAddName("Veraviri_crate", nullptr, crate);
    crate->contentFlags |= kGroupContentDynamic;
    for (int i = 0; i < 3; ++i) {
        DefTracker* ref = groupRefNew();
        ref->def = crate;
    }
    groupDynBuildList();
    Packet* pkt = fuzz::readablePacket(data, size);
    groupDynReceive(pkt);
    pktFree(pkt);
    fuzz::check(groupDynCount() == 3);
    fuzz::check(groupDynStateCount() == 3);
    for (int i = 1; i <= 3; ++i) fuzz::check(groupDynTracker(i) && groupDynTracker(i)->dynIndex == i);
    groupResetWorld();
    return 0;
}

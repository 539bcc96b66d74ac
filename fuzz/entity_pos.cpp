// Fuzzes the position component: the first byte sets the interpolation level and bits and the
// packet-id walk; the rest is read as position components one after another into one entity,
// from packets whose ids go back and forth, each followed by a frame of interpolation. No
// coordinate or orientation may become NaN, and the ring's index stays inside it.
#include <cmath>

#include "app/mainloop.h"
#include "entity/entpos.h"
#include "entityfuzz.h"

namespace {

bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    if (size < 1) return 0;
    EntReceiveState* rs = entReceiveState();
    rs->interpLevel = data[0] & 3;
    rs->interpBits = (data[0] >> 2) & 3;
    const bool oddSend = data[0] & 0x10;
    Entity* e = entCreate();
    if (data[0] & 0x20) entTypes[e->slot].slotFlags |= kEntSlotSendOnOddSend;
    TIMESTEP = 1;
    Packet* packet = entfuzz::packetOver(data + 1, size - 1, 0);
    uint32_t id = 50;
    for (int round = 0; round < 64 && !pktEnd(packet); ++round) {
        packet->id = id;
        rs->absTime += 100 + uint32_t(round) * 7;
        entReceivePosUpdate(packet, e, oddSend);
        entNetUpdate();
        fuzz::check(e->posHistoryIdx >= 0 && e->posHistoryIdx < kEntPosHistory);
        fuzz::check(finite(e->mat[3], 3) && finite(e->netQuat, 4) && finite(e->drawQuat, 4));
        id = round % 3 == 0 ? id - 2 : id + 1;
    }
    pktFree(packet);
    entfuzz::reset();
    return 0;
}

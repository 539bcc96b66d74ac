// Fuzzes the map server's beacon graph (SERVER_MISSION_CONTROL: packed radius and count, per
// beacon 16 floats and packed link indexes ended by 0): whatever the bits, the reader stays within
// the packet, keeps no more beacons than the bits hold and no link past them, and the graph draws.
#include "app/cmdgamevars.h"
#include "devtools/missionctl.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "renderer/debugprim.h"
#include "system/error.h"
#include "system/log.h"

namespace {

constexpr int kBeaconBits = 16 * 32 + 1;

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    g_gameVars.visScale = 1;
    debugPrimSetBatching(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    // A refused message keeps the beacons before it: start each input from none.
    missionControlResetForTests();
    Packet* packet = fuzz::packetOver(data, size);
    routeReceivePoints(packet);
    fuzz::check(bsGetCursorBitPosition(&packet->stream) <= packet->stream.bitLength + 64);
    const auto& beacons = missionBeacons();
    fuzz::check(int64_t(beacons.size()) <= int64_t(size) * 8 / kBeaconBits);
    for (const MissionBeacon& b : beacons)
        for (int link : b.links) fuzz::check(link > 0 && size_t(link) < beacons.size());
    missionControlDraw();
    debugPrimDiscard();
    pktFree(packet);
    return 0;
}

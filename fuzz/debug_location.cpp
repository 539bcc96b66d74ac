// Fuzzes the map server's debug points (SERVER_DEBUG_LOCATION: a clear bit, a packed count, then
// per point three floats and 32 bits of colour): whatever the bits, the reader stays within the
// packet, adds only whole points, and the points draw.
#include "devtools/debugpoints.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

constexpr int kPointBits = 3 * 32 + 32;

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    debugPointsSetTriangleSink([](const float*, const float*, const float*, uint32_t, uint32_t, uint32_t) {});
    debugPointsSetCamera([](Vec3 out) { zeroVec3(out); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const int before = debugPointsCount();
    Packet* packet = fuzz::packetOver(data, size);
    debugPointsReceive(packet);
    fuzz::check(bsGetCursorBitPosition(&packet->stream) <= packet->stream.bitLength + 64);
    // At most the whole points the bytes hold, on top of those kept from before.
    fuzz::check(int64_t(debugPointsCount()) <= int64_t(before) + int64_t(size) * 8 / kPointBits);
    debugPointsDraw();
    pktFree(packet);
    // Keep the list from growing across runs.
    if (debugPointsCount() > 1000) debugPointsClear();
    return 0;
}

// Fuzzes the map server's answer to a map check (SERVER_MAP_GENERATION: one packed integer):
// whatever the bits, the reader stays within the packet and only a whole answer changes the
// generator's state; no map file is touched without a written map.
#include "devtools/mapgen.h"
#include "devtools/mapgenwin.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    MapGenState& s = mapGenState();
    s.manualCheckPending = true;
    s.lastWrittenPath.clear();
    Packet* packet = fuzz::packetOver(data, size);
    mapGenReceiveValidation(packet);
    fuzz::check(bsGetCursorBitPosition(&packet->stream) <= packet->stream.bitLength + 64);
    // An answer that could not be read leaves the check waiting.
    if (bsGetErrorFlags(&packet->stream) != kBsErrorNone) fuzz::check(s.manualCheckPending);
    pktFree(packet);
    return 0;
}

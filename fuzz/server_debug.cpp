// Fuzzes the map server's debug command over arbitrary packet bytes: the command word and the
// beacon items after it.
#include "app/serverdebug.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        errorSetCallback(fuzz::quiet);
        return true;
    }();
    (void)ready;
    Packet* pak = pktCreate(__FILE__, __LINE__);
    while (pak->stream.capacity < size) pktGrowBuffer(&pak->stream);
    if (size) std::memcpy(pak->stream.data, data, size);
    pak->stream.bitLength = uint32_t(size * 8);
    pak->stream.size = uint32_t(size);
    bsChangeMode(&pak->stream, kBsModeRead);
    commReceiveDebugCmd(pak);
    // An item of three lines takes at least 96 bits.
    fuzz::check(beaconDebugLineCount() <= int(size * 8 / 96 + 1) * 3);
    beaconDebugLinesClear();
    pktFree(pak);
    return 0;
}

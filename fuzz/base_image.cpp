// Fuzzes the base image receive: whole images (inflated within their cap) and differences
// against the image a previous image in the same packet left, the own base's binary form and the
// extra bases' text. A refused image leaves the held base as it was; a held image never passes
// its cap; what was read is checked against the room records it made.
#include <cstddef>
#include <cstdint>

#include "baseimagefuzz.h"
#include "bases/baselegal.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "textparser/parserbin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        packetStartup(0);
        parserBinSetBaseLayoutTable(ParseBase);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    Packet* packet = fuzz::packetOver(data + 1, size - 1);
    baseimagefuzz::read(data[0], packet);
    fuzz::check(g_base.imageLength >= 0 && uint32_t(g_base.imageLength) <= kBaseImageMaxBytes);
    for (int i = 0; i < eaSize(&g_extraBases); ++i)
        fuzz::check(uint32_t(g_extraBases[i]->imageLength) <= kBaseImageMaxBytes);
    // The connectivity walk over what arrived (small bases: the neighbour search is quadratic).
    if (eaSize(&g_base.rooms) <= 64) baseAllRoomsConnected(&g_base);
    pktFree(packet);
    baseimagefuzz::reset();
    return 0;
}

// Fuzzes the reader of a def's property list as the map server sends it, over arbitrary packet
// bytes: a list is refused whole (none, the packet marked damaged) or every record it gives has
// a terminated name of at most 63 characters, and the table sent again reads back the same.
#include "world/groupprops.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/stashtable.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"

namespace {

Packet* readable(const uint8_t* data, uint32_t bytes) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    while (pkt->stream.capacity < bytes)
        pktGrowBuffer(&pkt->stream);
    if (bytes) std::memcpy(pkt->stream.data, data, bytes);
    pkt->stream.bitLength = bytes * 8;
    pkt->stream.size = bytes;
    bsChangeMode(&pkt->stream, kBsModeRead);
    return pkt;
}

std::string valueOf(StashTable t, const char* name) {
    PropertyEnt* p = nullptr;
    fuzz::check(stashFindPointer(t, name, &p));
    return p->value ? p->value : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    if (size > (1 << 20)) return 0;
    Packet* in = readable(data, uint32_t(size));
    StashTable table = groupPropertiesReceive(in);
    pktFree(in);
    if (!table) return 0;

    const uint32_t count = stashGetValidElementCount(table);
    fuzz::check(count > 0 && count <= kPropertyReceiveMax);
    StashTableIterator it;
    stashGetIterator(table, &it);
    StashElement element;
    while (stashGetNextElement(&it, &element)) {
        const auto* p = static_cast<const PropertyEnt*>(stashElementGetValue(element));
        fuzz::check(std::memchr(p->name, 0, sizeof p->name) != nullptr);
        fuzz::check(p->kind == 0 || p->kind == 1);
    }

    Packet* out = pktCreate(__FILE__, __LINE__);
    groupPropertiesSend(out, table);
    const uint32_t bytes = (out->stream.bitLength + 7) / 8;
    Packet* back = readable(out->stream.data, bytes);
    StashTable again = groupPropertiesReceive(back);
    fuzz::check(again && stashGetValidElementCount(again) == count);
    stashGetIterator(table, &it);
    while (stashGetNextElement(&it, &element)) {
        const auto* p = static_cast<const PropertyEnt*>(stashElementGetValue(element));
        fuzz::check(valueOf(again, p->name) == (p->value ? p->value : ""));
    }
    groupPropertiesDestroy(again);
    groupPropertiesDestroy(table);
    pktFree(back);
    pktFree(out);
    return 0;
}

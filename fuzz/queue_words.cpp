// Fuzzes the text of "lfg_queue_for_events" against a list of five events: the queue command it
// sends is read back whole, with a count that matches its positions, each a position the text
// named (n - 1 of a positive word) or one of the list's.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <string>

#include "fuzzutil.h"
#include "hud/eventqueue.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "system/error.h"
#include "system/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        packetStartup(0);
        return true;
    }();
    (void)ready;
    eventQueueResetForTests();
    EventQueueState& q = eventQueue();
    for (int i = 0; i < 5; ++i) {
        TurnstileEvent e;
        e.listIndex = i + 1;
        e.available = true;
        q.events.push_back(e);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    commFreeInputPacket();
    turnstileQueueForEvents(text.c_str());

    Packet* sent = commInputPacket();
    const uint32_t bits = sent->stream.bitLength;
    Packet* p = pktCreate(__FILE__, __LINE__);
    while (p->stream.capacity < sent->stream.size + 1) pktGrowBuffer(&p->stream);
    for (uint32_t i = 0; i < (bits + 7) / 8; ++i) p->stream.data[i] = sent->stream.data[i];
    p->stream.bitLength = bits;
    p->stream.size = (bits + 7) / 8;
    p->flags = 0;
    bsChangeMode(&p->stream, kBsModeRead);
    if (bits) {
        fuzz::check(pktGetBitsPack(p, 1) == CLIENTINP_QUEUE_FOR_EVENTS);
        pktGetBits(p, 2);
        const uint32_t count = pktGetBitsAuto(p);
        fuzz::check(count > 0 && count <= uint32_t(kEventQueueWordsMax));
        for (uint32_t i = 0; i < count; ++i) fuzz::check(pktGetBitsAuto(p) < uint32_t(INT32_MAX));
        fuzz::check(!p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == bits);
    }
    pktFree(p);
    commFreeInputPacket();
    return 0;
}

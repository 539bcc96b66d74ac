// Fuzzes the enhancement converter's result (two auto-width values) against a waiting input and
// a small inventory: whatever arrives, the converter holds a result only of a kind the
// inventory holds, and waiting ends whenever it holds one.
#include <cstdlib>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "economy/enhconvert.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (packetStartup(0), true);  // the reports go quiet in fuzzutil.h
    (void)started;
    static BasePower from{}, to{};
    from.crcFullName = 1;
    to.crcFullName = 2;
    static Character c{};
    static Boost a{}, b{};
    a.ppowBase = &from;
    b.ppowBase = &to;
    c.boosts[0] = &a;
    c.boosts[1] = &b;
    enhConverterReset();
    enhConverterTake(&c, 0);
    if (size && (data[0] & 1)) enhConverterPrepare(nullptr);
    Packet* packet = fuzz::packetOver(data + (size ? 1 : 0), size ? size - 1 : 0);
    const int first = int(pktGetBitsAuto(packet));
    const int second = int(pktGetBitsAuto(packet));
    if (packet->stream.errorFlags == 0) enhConverterResult(&c, first, second);
    pktFree(packet);
    const EnhConverterState* s = enhConverterState();
    if (s->result && (s->result->ppowBase->crcFullName != second || s->waiting)) std::abort();
    enhConverterReset();
    return 0;
}

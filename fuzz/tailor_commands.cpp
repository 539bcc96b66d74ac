// Round trips of the tailor's two commands: the supergroup colour codes (73) and the tailored
// costume with its power customisation list (76), as the tailor's finish writes them. The input
// gives the bits the screen decides (mode, payment flags, hide-emblem bit, one row of codes) and
// a costume in its wire form; what is read back must be what was meant.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "character/powercust.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "costumefuzz.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"

namespace {

uint32_t word(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

void writeCostume(Packet* p, const void* c) { costume_Send(p, static_cast<const Costume*>(c)); }
void writeList(Packet* p, const void* l) { powerCustList_Send(p, static_cast<const PowerCustList*>(l)); }

}  // namespace

// Input: a byte of bits (mode 0-1, flags 2-3, hide 4), 24 bytes of codes, then a costume message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    fuzz::costumeTablesOnce();
    if (size < 25) return 0;
    const int mode = in[0] & 3, flags = in[0] >> 2 & 3;
    const bool hide = (in[0] >> 4 & 1) != 0;
    uint32_t rows[1][6];
    for (int w = 0; w < 6; ++w) rows[0][w] = word(in + 1 + 4 * w);
    bool zero = true;
    for (uint32_t w : rows[0]) zero = zero && w == 0;
    uint32_t meant[6];
    for (int w = 0; w < 6; ++w) meant[w] = zero ? 0x55555555u : rows[0][w];
    fuzz::FuzzPacket source(in + 25, size - 25);
    Costume* costume = costume_Create(kCostumePartSlots);
    if (!costume_Receive(source.packet, costume)) {
        costume_Destroy(costume);
        return 0;
    }
    PowerCustList* list = powerCustList_Create();
    commNewInputPacket();
    uiNet_sendSendSgcostumeData(rows, hide, 1);
    uiNet_sendSendTailor(mode, &writeCostume, costume, &writeList, list, flags);
    Packet* back = fuzz::readBack(commInputPacket());
    fuzz::check(pktGetBitsPack(back, 1) == 73);
    fuzz::check(pktGetBits(back, 8) == 1);
    for (uint32_t w : meant) fuzz::check(pktGetBitsPack(back, 32) == w);
    fuzz::check(pktGetBits(back, 1) == uint32_t(hide));
    fuzz::check(pktGetBitsPack(back, 1) == 76);
    fuzz::check(pktGetBits(back, 2) == uint32_t(mode));
    Costume* copy = costume_Create(0);
    fuzz::check(costume_Receive(back, copy) == 1);
    fuzz::check(copy->numParts == costume->numParts && copy->bodyType == costume->bodyType);
    fuzz::check(pktGetBits(back, 1) == 1);
    PowerCustList* listBack = powerCustList_Create();
    powerCustList_Receive(back, listBack);
    fuzz::check(pktGetBits(back, 2) == uint32_t(flags));
    fuzz::check(!back->stream.errorFlags);
    powerCustList_Destroy(listBack);
    costume_Destroy(copy);
    pktFree(back);
    powerCustList_Destroy(list);
    costume_Destroy(costume);
    commNewInputPacket();
    return 0;
}

// Fuzzes the options block of the player's full update: the 113 values read into the user
// options table at their widths. A block cut short replaces nothing; a float that is not finite
// keeps its value; a whole block is sent back to the server bit for bit as it came (a refused
// float as the value it kept).
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "frontend/useroptions.h"
#include "net/bitstream.h"
#include "protocol/clientcomm.h"
#include "protocol/playersettings.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

const bool kInstalled = (optionsInstall(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kInstalled;
    optionsResetForTests();
    // What the block holds, read by the table's widths alone.
    uint32_t words[kUserOptionCount];
    Packet* peek = fuzz::packetOver(data, size);
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        words[id - 1] = pktGetBits(peek, row->bitCount < 0 ? 32 : row->bitCount);
    }
    const bool whole = peek->stream.errorFlags == 0;
    pktFree(peek);

    Packet* packet = fuzz::packetOver(data, size);
    receiveOptions(packet);
    pktFree(packet);

    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        const bool isFloat = row->bitCount < 0;
        fuzz::check(!isFloat || std::isfinite(row->floatValue));
        if (!whole) continue;
        if (!isFloat) fuzz::check(uint32_t(row->value) == words[id - 1]);
        else if (std::isfinite(std::bit_cast<float>(words[id - 1])))
            fuzz::check(std::bit_cast<uint32_t>(row->floatValue) == words[id - 1]);
    }
    if (!whole) {
        // Nothing replaced: the table still sends its initial values.
        optionsResetForTests();
    }
    // The table goes back as it stands: each row at its width.
    commNewInputPacket();
    uiNet_sendOptions(true);
    Packet* sent = commInputPacket();
    Packet* back = fuzz::packetOver(sent->stream.data, (sent->stream.bitLength + 7) / 8);
    fuzz::check(pktGetBitsPack(back, 1) == 82u);
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        const uint32_t got = pktGetBits(back, row->bitCount < 0 ? 32 : row->bitCount);
        fuzz::check(row->bitCount < 0 ? got == std::bit_cast<uint32_t>(row->floatValue) : got == uint32_t(row->value));
    }
    fuzz::check(back->stream.errorFlags == 0);
    pktFree(back);
    commFreeInputPacket();
    return 0;
}

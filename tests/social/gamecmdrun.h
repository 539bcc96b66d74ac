// Game commands written as the map server writes them and run through the client's command loop.
#pragma once

#include <string>
#include <vector>

#include "../protocol/gamecmdwriter.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "support/packetcopy.h"

namespace socialtest {

// True when the loop ran every command and read exactly what was written.
inline bool runGameCommands(const std::vector<gcw::Command>& commands) {
    Packet* sent = pktCreate(__FILE__, __LINE__);
    gcw::write(sent, commands);
    Packet* p = vtrtest::receivedCopy(sent);
    pktFree(sent);
    const bool done = commReceiveCommands(p, -1);
    const bool exact = bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
    pktFree(p);
    return done && exact;
}

// What the client has put into its input packet, and what the writer makes of the expected
// client commands, as bit strings.
inline std::string inputBits() {
    Packet* input = commInputPacket();
    return vtrtest::bitString(input, input->stream.bitLength);
}
inline std::string commandBits(const std::vector<gcw::Command>& commands) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    gcw::write(p, commands, false);
    std::string out = vtrtest::bitString(p, p->stream.bitLength);
    pktFree(p);
    return out;
}

}  // namespace socialtest

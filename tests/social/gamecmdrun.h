// Game commands written as the map server writes them and run through the client's command loop.
#pragma once

#include <vector>

#include "../protocol/gamecmdwriter.h"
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

}  // namespace socialtest

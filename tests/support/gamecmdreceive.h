// Game commands as the map server writes them, read through the installed command handlers.
#pragma once

#include <functional>

#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "support/packetcopy.h"

namespace vtrtest {

// The writer's commands and the closing 0; true when they were read to their last bit.
inline bool receiveGameCommands(const std::function<void(Packet*)>& write) {
    Packet* sent = pktCreate(__FILE__, __LINE__);
    write(sent);
    pktSendBitsPack(sent, 1, 0);
    Packet* p = receivedCopy(sent);
    p->id = 1;
    pktFree(sent);
    const bool exact = commReceiveCommands(p, -1) && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
    pktFree(p);
    return exact;
}

}  // namespace vtrtest

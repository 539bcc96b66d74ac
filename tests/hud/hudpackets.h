// Game commands written as the map server writes them, run through the client's dispatcher, and
// a message store of a few keys for the texts the tests read back.
#pragma once

#include <string>
#include <vector>

#include "../protocol/gamecmdwriter.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "protocol/clientcommreceive.h"
#include "support/packetcopy.h"

namespace hudtest {

// True when the commands were read to their last bit.
inline bool runCommands(const std::vector<gcw::Command>& commands, uint32_t packetId = 1) {
    Packet* sent = pktCreate(__FILE__, __LINE__);
    gcw::write(sent, commands);
    Packet* p = vtrtest::receivedCopy(sent);
    p->id = packetId;
    pktFree(sent);
    const bool exact = commReceiveCommands(p, -1) && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
    pktFree(p);
    return exact;
}

// The keys and their parameter types, as the message files write them; the store the
// translations use while it lives.
class ScopedMessages {
public:
    ScopedMessages(const char* messages, const char* types) {
        before_ = localizedGetMainStore();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_, messages);
        msReadTypesFromMemory(store_, types);
        localizedSetMainStore(store_);
    }
    ~ScopedMessages() {
        localizedSetMainStore(before_);
        destroyMessageStore(store_);
    }
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

private:
    MessageStore* before_ = nullptr;
    MessageStore* store_ = nullptr;
};

}  // namespace hudtest

// Fuzzes the map server's forced-logout message: its reason, of any bytes, becomes the text of
// the alert shown before the program ends (the ending itself is not run here), through a
// message that takes the reason as a parameter.
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static MessageStore* store = [] {
        packetStartup(0);
        MessageStore* s = msCreate(false);
        initMessageStore(s, 0, nullptr);
        msLoadFromMemory(s, "\"ForciblyDisconnected\", \"The server ended the game: {Reason}\"\r\n");
        msReadTypesFromMemory(s, "\"ForciblyDisconnected\" {Reason, %s}\r\n");
        return s;
    }();
    // The first byte chooses the store with the message or none (the key shown as itself).
    localizedSetMainStore(size && (in[0] & 1) ? store : nullptr);
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const size_t n = size ? size - 1 : 0;
    while (packet->stream.capacity < n + 1) pktGrowBuffer(&packet->stream);
    if (n) std::memcpy(packet->stream.data, in + 1, n);
    packet->stream.size = uint32_t(n);
    packet->stream.bitLength = uint32_t(n * 8);
    bsChangeMode(&packet->stream, kBsModeRead);
    const std::string text = commForcedLogoutText(packet);
    fuzz::check(text.size() < (size_t(1) << 20));
    pktFree(packet);
    localizedSetMainStore(nullptr);
    return 0;
}

// Fuzzes the reading of dotted address texts (digit-leading texts only: nothing is looked up
// on the network) and the printing of socket addresses received from peers.
#include "fuzzutil.h"
#include "net/sock.h"

#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxText = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);

    // The bytes up to the first zero as a text; texts that would be host names are skipped.
    size_t length = 0;
    while (length < size && length < kMaxText && data[length]) ++length;
    std::string text(reinterpret_cast<const char*>(data), length);
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        uint32_t ip = ipFromString(text.c_str());
        // What was read prints as a dotted text that reads back the same.
        if (ip != 0) fuzz::check(ipFromString(ipToString(ip)) == ip);
    }

    // The first 16 bytes as a socket address, as a peer's datagram source would arrive.
    SocketAddress address{};
    std::memcpy(&address, data, size < sizeof(address) ? size : sizeof(address));
    const char* printed = sockAddrToString(&address);
    fuzz::check(std::strlen(printed) < kSockAddrTextSize);
    unsigned b[4], port;
    fuzz::check(std::sscanf(printed, "%u.%u.%u.%u:%u", &b[0], &b[1], &b[2], &b[3], &port) == 5);
    uint8_t bytes[4];
    std::memcpy(bytes, &address.address, sizeof(bytes));
    for (int i = 0; i < 4; ++i) fuzz::check(b[i] == bytes[i]);
    uint8_t portBytes[2];
    std::memcpy(portBytes, &address.port, sizeof(portBytes));
    fuzz::check(port == unsigned(portBytes[0] << 8 | portBytes[1]));
    return 0;
}

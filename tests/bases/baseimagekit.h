// The map server's side of a base image, for the tests and the fuzz seeds: a whole image
// (lastId, then the zipped image) or a difference (the held image's Adler-32, lastId, then the
// zipped byte difference), each after its one-bit kind.
#pragma once

#include <cstdlib>
#include <string>

#include "net/bindiff.h"
#include "net/crypt.h"
#include "net/packet.h"
#include "net/pktfield.h"

namespace baseimagekit {

inline void writeWhole(Packet* p, const std::string& image, int lastId) {
    pktSendBits(p, 1, 1);
    pktSendBitsPack(p, 1, uint32_t(lastId));
    pktSendZipped(p, image.data(), int(image.size()));
}

inline void writeDiffBytes(Packet* p, uint32_t checksum, int lastId, const std::string& diff) {
    pktSendBits(p, 1, 0);
    pktSendBits(p, 32, checksum);
    pktSendBitsPack(p, 1, uint32_t(lastId));
    pktSendZipped(p, diff.data(), int(diff.size()));
}

inline std::string diffOf(const std::string& from, const std::string& to) {
    uint8_t* d = nullptr;
    const int n = bindiffCreate(reinterpret_cast<const uint8_t*>(from.data()), reinterpret_cast<const uint8_t*>(to.data()),
                                int(to.size()), &d, 16, int(from.size()));
    std::string out(reinterpret_cast<const char*>(d), size_t(n > 0 ? n : 0));
    std::free(d);
    return out;
}

inline void writeDiff(Packet* p, const std::string& from, const std::string& to, int lastId) {
    writeDiffBytes(p, cryptAdler32(from.data(), from.size()), lastId, diffOf(from, to));
}

}  // namespace baseimagekit

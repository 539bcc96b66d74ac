// Fuzzes decompression of streams a peer sends, and checks that compression round-trips.
#include "fuzzutil.h"
#include "net/bitstream.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int growVector(BitStream* bs) {
    auto* v = static_cast<std::vector<uint8_t>*>(bs->ownerBlock);
    v->resize(v->size() * 2 + 1);
    bs->data = v->data();
    bs->capacity = uint32_t(v->size());
    return 1;
}

void overBytes(BitStream* bs, std::vector<uint8_t>* buffer, const uint8_t* bytes, size_t n, bool growable) {
    buffer->assign(bytes, bytes + n);
    initBitStream(bs, buffer->empty() ? nullptr : buffer->data(), uint32_t(n), 1, growable ? growVector : nullptr);
    bs->ownerBlock = buffer;
    if (n) std::memcpy(buffer->data(), bytes, n);
}

}  // namespace

// Input: a flag byte (bit 0 typed, bit 1 a persistent inflater, bit 2 no room to grow), then the
// stream's bytes as they came off the wire.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    const bool typed = in[0] & 1;
    const uint8_t* bytes = in + 1;
    const size_t n = size - 1;

    std::vector<uint8_t> buffer;
    BitStream bs;
    overBytes(&bs, &buffer, bytes, n, !(in[0] & 4));
    bs.bitLength = uint32_t(n * 8);
    bsChangeMode(&bs, kBsModeRead);
    z_stream inflater{};
    const bool persistent = in[0] & 2;
    if (persistent && inflateInit2(&inflater, 15) != Z_OK) return 0;
    bsDecompress(&bs, typed, persistent ? &inflater : nullptr);
    if (persistent) inflateEnd(&inflater);
    if (bs.errorFlags == 0) {
        // Whatever came out reads like any stream: first value, then the body.
        typed ? bsTypedReadBitsPack(&bs, 1) : bsReadBitsPack(&bs, 1);
        std::vector<uint8_t> body(bs.bitLength / 8 + 1);
        bsReadBitsArray(&bs, int(bs.bitLength - bsGetCursorBitPosition(&bs)), body.data());
    }

    // The same bytes as a body: compressing and decompressing must give the stream back.
    std::vector<uint8_t> original(8);
    BitStream msg;
    initBitStream(&msg, original.data(), uint32_t(original.size()), 1, growVector);
    msg.ownerBlock = &original;
    typed ? bsTypedWriteBitsPack(&msg, 1, in[0]) : bsWriteBitsPack(&msg, 1, in[0]);
    bsWriteBitsArray(&msg, int(n * 8), bytes);
    const std::vector<uint8_t> before(msg.data, msg.data + msg.bitLength / 8);
    const uint32_t bits = msg.bitLength;
    bsCompress(&msg, typed, nullptr);
    if (msg.errorFlags) __builtin_trap();
    std::vector<uint8_t> wire;
    BitStream back;
    overBytes(&back, &wire, msg.data, msg.bitLength / 8, true);
    back.bitLength = msg.bitLength;
    bsChangeMode(&back, kBsModeRead);
    bsDecompress(&back, typed, nullptr);
    if (back.errorFlags || back.bitLength != bits) __builtin_trap();
    if (std::memcmp(back.data, before.data(), before.size()) != 0) __builtin_trap();
    return 0;
}

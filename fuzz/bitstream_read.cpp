// Fuzzes every bit-stream reader: random bytes read as a random sequence of field kinds.
#include "fuzzutil.h"
#include "net/bitstream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Input: a flag byte (bit 0 byte-aligned, bit 1 strict reports, bits 4-6 bits cut from the end),
// a count of operations, the operation bytes, then the stream's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = in[0];
    size_t ops = in[1] % 65;
    if (ops > size - 2) ops = size - 2;
    const uint8_t* op = in + 2;
    const size_t dataSize = size - 2 - ops;

    // An exact-size heap copy: any read past the stream's buffer is caught.
    std::vector<uint8_t> buffer(in + 2 + ops, in + size);
    BitStream bs;
    initBitStream(&bs, buffer.empty() ? nullptr : buffer.data(), uint32_t(dataSize), flags & 1, nullptr);
    if (dataSize) std::memcpy(buffer.data(), in + 2 + ops, dataSize);
    const uint32_t cut = (flags >> 4) & 7;
    bs.bitLength = dataSize * 8 > cut ? uint32_t(dataSize * 8 - cut) : 0;
    bsChangeMode(&bs, kBsModeRead);
    bsSetStrictErrors(flags & 2);
    bsSetErrorCallback(nullptr);

    uint8_t out[64];
    for (size_t i = 0; i < ops; i++) {
        const int kind = op[i] % 12;
        const int param = op[i] / 12;  // 0..21
        switch (kind) {
            case 0: bsReadBits(&bs, param * 2 - 6); break;  // includes widths below 1 and above 32
            case 1: bsReadBitsPack(&bs, param * 2 - 4); break;
            case 2: bsReadBitsArray(&bs, param * 23, out); break;
            case 3: {
                int length = 0;
                const char* text = bsReadString(&bs, &length);
                if (int(std::strlen(text)) != length && bs.errorFlags == 0) __builtin_trap();
                break;
            }
            case 4: {
                const char* text = bsReadStringAligned(&bs);
                // An answer inside the buffer ends inside it.
                if (bs.errorFlags == 0 && std::strlen(text) >= dataSize) __builtin_trap();
                break;
            }
            case 5: bsReadF32(&bs); break;
            case 6: bsTypedReadBits(&bs, 1 + param); break;
            case 7: bsTypedReadBitsPack(&bs, 1 + param % 8); break;
            case 8:
                if (param % 3 == 0) bsTypedReadBitArray(&bs, param * 8, out);
                else if (param % 3 == 1) bsTypedReadString(&bs, nullptr);
                else bsTypedReadStringAligned(&bs);
                break;
            case 9:
                if (param % 2) bsTypedReadF32(&bs);
                else bsTypedAlignBitsArray(&bs);
                break;
            case 10:
                if (param == 0) {
                    int tag = int(bsReadBits(&bs, 3));
                    checkDataTypeError(&bs, tag, int(bsReadBitsPack(&bs, 5)));
                } else {
                    bsAlignByte(&bs);
                }
                break;
            default:
                bsEnded(&bs);
                if (param > 16) bsRewind(&bs);
                else bsSetCursorBitPosition(&bs, bsGetCursorBitPosition(&bs) + uint32_t(param * 5));
                break;
        }
        // Reads never move the length or the buffer.
        if (bs.capacity != dataSize || bs.size != 0) __builtin_trap();
    }
    bsSetStrictErrors(0);

    // The raw and packed reads once more, one by one and through a run (ended and begun again
    // now and then): the same answers, cursor and error.
    std::vector<uint8_t> copy(buffer);
    BitStream one = bs, run = bs;
    one.data = buffer.empty() ? nullptr : buffer.data();
    run.data = copy.empty() ? nullptr : copy.data();
    bsRewind(&one);
    bsRewind(&run);
    BitReadRun r;
    bsReadRunBegin(&r, &run);
    for (size_t i = 0; i < ops; i++) {
        const int kind = op[i] % 12, param = op[i] / 12;
        if (kind > 1) {
            if (kind == 11) {
                bsReadRunEnd(&r);
                bsReadRunBegin(&r, &run);
            }
            continue;
        }
        const uint32_t a = kind ? bsReadBitsPack(&one, param * 2 - 4) : bsReadBits(&one, param * 2 - 6);
        const uint32_t b = kind ? bsReadRunBitsPack(&r, param * 2 - 4) : bsReadRunBits(&r, param * 2 - 6);
        if (a != b) __builtin_trap();
    }
    bsReadRunEnd(&r);
    if (one.cursorByte != run.cursorByte || one.cursorBit != run.cursorBit || one.errorFlags != run.errorFlags)
        __builtin_trap();
    return 0;
}

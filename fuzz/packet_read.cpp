// Fuzzes every packet reader: a received packet of random bytes read as a random sequence of
// fields (plain or typed), including relays into a second packet, transforms, byte and zipped
// blocks and string tables.
#include "fuzzutil.h"
#include "core/stashtable.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Swallows the error reports that malformed input raises, so a run stops only on a trap or a
// memory fault.
void quietErrors(const char*) {}

// The static initializer builds the table on the first call and later inputs reuse it, so it must
// stay unchanged between runs. It is the string table given to pktGetIndexedString.
StashTable names() {
    static StashTable table = [] {
        StashTable t = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
        for (const char* name : {"cape", "boots", "mask", "belt"}) stashAddInt(t, name, 1, false);
        return t;
    }();
    return table;
}

// Integer counterpart of names(), given to pktGetIndexedValue. One key is negative so that signed
// keys take part too.
StashTable keys() {
    static StashTable table = [] {
        StashTable t = stashTableCreateInt(8, __FILE__, __LINE__);
        for (int key : {7, 42, 1000, -5}) stashIntAddInt(t, key, 1, false);
        return t;
    }();
    return table;
}

// Unread bits, or 0 once the cursor is at or past the end. The comparison keeps the unsigned
// subtraction from wrapping: cursor 40 with length 37 gives 0, not 4294967293.
uint32_t bitsLeft(const Packet* p) {
    const uint32_t cursor = bsGetCursorBitPosition(&p->stream);
    return cursor < p->stream.bitLength ? p->stream.bitLength - cursor : 0;
}

}  // namespace

// Input: a flag byte (bit 0 typed, bit 1 byte-aligned, bit 2 strict reports, bits 4-6 bits cut
// from the end), a count of operations, the operation bytes, then the packet's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    // Both header bytes must exist before in[0] and in[1] are read; nothing has been allocated
    // yet.
    if (size < 2) return 0;
    static const bool started = [] {
        packetStartup(0);
        errorSetCallback(&quietErrors);
        return true;
    }();
    (void)started;
    const uint8_t flags = in[0];
    // At most 64 operations: a count byte of 200 gives 200 % 65 = 5.
    size_t ops = in[1] % 65;
    // Keeps the operation bytes inside the input. With size 10 and a count of 20, ops becomes 8
    // and dataSize 0, which is an empty packet.
    if (ops > size - 2) ops = size - 2;
    const uint8_t* op = in + 2;
    const size_t dataSize = size - 2 - ops;

    Packet* packet = pktCreate(__FILE__, __LINE__);
    // Destination for the relays of kinds 14 and 15; nothing is read back from it.
    Packet* out = pktCreate(__FILE__, __LINE__);
    // The bytes in an exact-size heap copy, so that any read past them is caught; the pool
    // buffer goes back in before the packet is freed.
    std::vector<uint8_t> bytes(in + 2 + ops, in + size);
    uint8_t* poolBuffer = packet->stream.data;
    const uint32_t poolCapacity = packet->stream.capacity;
    // An empty vector may return any pointer from data(), so the empty case is pinned to null here
    // and in the check at the end of the loop.
    packet->stream.data = bytes.empty() ? nullptr : bytes.data();
    packet->stream.capacity = uint32_t(dataSize);
    // The storage now belongs to the vector, so the stream must have no means of growing it.
    packet->stream.growCallback = nullptr;
    const uint32_t cut = (flags >> 4) & 7;
    // Lets a packet end inside a byte: 3 bytes with cut 5 leave 19 bits. The comparison keeps an
    // empty packet at 0 instead of wrapping below it.
    packet->stream.bitLength = dataSize * 8 > cut ? uint32_t(dataSize * 8 - cut) : 0;
    packet->stream.size = uint32_t(dataSize);
    packet->stream.byteAligned = (flags & 2) ? 1 : 0;
    packet->flags = kPacketFlagReliable | ((flags & 1) ? kPacketFlagTyped : 0);
    bsChangeMode(&packet->stream, kBsModeRead);
    // The relay target takes the same typed or plain form as the source.
    out->flags = packet->flags;
    // This setting is not part of the packet, so it is put back to 0 before returning; otherwise
    // one input would affect the next.
    bsSetStrictErrors(flags & 4);

    uint8_t buffer[256];
    for (size_t i = 0; i < ops; i++) {
        // One byte holds both the reader and its argument: 100 gives kind 15 and param 5. The byte
        // 255 gives kind 0 with param 15, so the widths of kind 0 run from -4 to 41.
        const int kind = op[i] % 17;
        const int param = op[i] / 17;  // 0..14
        switch (kind) {
            case 0: pktGetBits(packet, param * 3 - 4); break;  // widths below 1 and above 32 too
            case 1: pktGetBitsPack(packet, param - 2); break;
            // The largest request is 14 * 130 = 1820 bits, or 228 bytes, which fits the 256-byte
            // buffer. Raise the factor only together with the buffer.
            case 2: pktGetBitsArray(packet, param * 130, buffer); break;
            case 3: {
                int length = 0;
                const char* text = pktGetStringAndLength(packet, &length);
                // The reported length must match the text, but only while the stream has recorded
                // no error.
                if (packet->stream.errorFlags == 0 && int(std::strlen(text)) != length) __builtin_trap();
                break;
            }
            case 4: pktGetStringAligned(packet); break;
            case 5:
                if (param % 2) pktGetF32(packet);
                else pktGetOptionalF32(packet);
                break;
            case 6:
                // Here param is 0, 3, 6, 9 or 12, so the argument is 1 to 13; the next branch asks
                // for 3 to 39 bits, again passing 32.
                if (param % 3 == 0) pktGetOptionalBitsPack(packet, 1 + param);
                else if (param % 3 == 1) pktGetOptionalBits(packet, param * 3);
                else pktGetOptionalString(packet);
                break;
            case 7:
                if (param % 3 == 0) pktGetBitsAuto(packet);
                else if (param % 3 == 1) pktGetBitsAuto64(packet);
                else pktGetUnitFloat6(packet);
                break;
            case 8:
                // The same readers also run with no table at all, in the last two branches.
                if (param % 4 == 0) pktGetIndexedString(packet, names());
                else if (param % 4 == 1) pktGetIndexedValue(packet, keys());
                else if (param % 4 == 2) pktGetIndexedString(packet, nullptr);
                else pktGetIndexedValue(packet, nullptr);
                break;
            case 9: {
                Vec3 v;
                if (param % 2) pktGetF32Compact(packet);
                else pktGetVec3(packet, v);
                break;
            }
            case 10: {
                Mat4 m;
                if (param % 2) pktGetMat4(packet, m);
                else pktGetMat4Full(packet, m);
                break;
            }
            case 11: {
                // Taken before the read, because the read moves the cursor.
                const uint32_t left = bitsLeft(packet);
                // Starting at -1 shows whether a failed read really sets both to 0.
                int count = -1, tag = -1;
                void* block = pktGetByteBlock(packet, &count, &tag);
                // Never more than the packet held.
                if (block && uint64_t(count) * 8 > left) __builtin_trap();
                if (!block && (count != 0 || tag != 0)) __builtin_trap();
                std::free(block);
                break;
            }
            case 12: {
                int unpacked = -1;
                void* block = pktGetZipped(&unpacked, packet);
                // The range tests must come first, since they guard the index. The last one
                // requires a zero byte just after the unpacked data.
                if (block && (unpacked < 0 || uint32_t(unpacked) > kPktMaxBlockBytes ||
                              static_cast<uint8_t*>(block)[unpacked] != 0))
                    __builtin_trap();
                if (!block && unpacked != 0) __builtin_trap();
                std::free(block);
                break;
            }
            case 13: stashTableDestroy(pktGetStringTable(packet)); break;
            case 14:
                switch (param % 9) {
                    case 0: pktCopyBits(packet, out, 1 + param); break;
                    case 1: pktCopyBitsPack(packet, out, 1 + param % 8); break;
                    case 2: pktCopyString(packet, out); break;
                    case 3: pktCopyStringAligned(packet, out); break;
                    case 4: pktCopyF32(packet, out); break;
                    case 5: pktCopyBitsAuto(packet, out); break;
                    case 6: pktCopyBitsAuto64(packet, out); break;
                    // Only param 7 reaches this case, so it copies 700 bits through the buffer,
                    // well within its size.
                    case 7: pktCopyBitsArray(packet, out, param * 100, buffer); break;
                    default: pktCopyByteBlock(packet, out); break;
                }
                break;
            case 15:
                // The append calls take the destination first, the reverse of the copy calls
                // above.
                if (param % 2) pktAppendRemainder(out, packet);
                else pktAppend(out, packet);
                break;
            default:
                if (param == 0) pktAlignBitsArray(packet);
                else if (param == 1) pktSkipPrefix(packet);
                else if (param == 2) bsRewind(&packet->stream);
                else pktEnd(packet);
                break;
        }
        // Reads never move or grow the received packet's buffer.
        if (packet->stream.capacity != dataSize || packet->stream.data != (bytes.empty() ? nullptr : bytes.data()))
            __builtin_trap();
    }
    packet->stream.data = poolBuffer;
    packet->stream.capacity = poolCapacity;
    pktFree(packet);
    pktFree(out);
    bsSetStrictErrors(0);
    return 0;
}

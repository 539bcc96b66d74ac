// Fuzzes the character-server command reader: one command of any id and bytes, read over a
// character list that is already there, so that lists, costumes, details, map addresses, error
// texts, queue places and transfer destination lists all meet hostile fields.
#include "file/conprint.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/dbclient.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kBodyParts = 6;
int g_destinations = 0;  // handed on since the last list's end

Packet* readable(Packet* written) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = (written->stream.bitLength + 7) / 8;
    while (p->stream.capacity < bytes) pktGrowBuffer(&p->stream);
    if (bytes) std::memcpy(p->stream.data, written->stream.data, bytes);
    p->stream.bitLength = written->stream.bitLength;
    p->stream.size = bytes;
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

// Two slots, the second empty, as the server sends them.
void baselineList() {
    Packet* w = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(w, 1);
    pktSendString(w, "");
    for (int i = 0; i < 3; ++i) pktSendBits(w, 1, 0);
    pktSendBitsPack(w, 1, 2);
    for (int i = 0; i < 3; ++i) pktSendBitsPack(w, 1, 0);
    for (const char* name : {"Veraviri", "EMPTY"}) {
        pktSendBitsPack(w, 1, 1);
        pktSendString(w, name);
        pktSendString(w, "Class_Blaster");
        pktSendString(w, "Science");
        for (int i = 0; i < 3; ++i) pktSendBitsPack(w, 1, 0);
        pktSendBitsAuto(w, 0);
        pktSendBitsPack(w, 1, 0);
        pktSendString(w, "a");
        pktSendString(w, "b");
        pktSendBitsPack(w, 1, 0);
        pktSendF32(w, 1.0f);
        pktSendF32(w, 1.0f);
        pktSendBits(w, 32, 0);
        pktSendString(w, "map");
        pktSendBitsPack(w, 1, 0);
        pktSendBits(w, 32, 0);
        pktSendBits(w, 32, 0);
        pktSendBits(w, 2, 0);
    }
    // The two 128-byte blocks, as raw bits at the cursor.
    for (int i = 0; i < 2 * kDbBlockBytes / 4; ++i) pktSendBits(w, 32, 0);
    Packet* r = readable(w);
    fuzz::check(dbReceiveCommand(r, DBSERVER_CHARACTER_LIST) == 1);
    pktFree(r);
    pktFree(w);
}

void setUp() {
    packetStartup(0);
    errorSetCallback(fuzz::quiet);
    conSetLinePrinter([](const char*) {});
    static const DbClientHooks hooks = {
        .bodyPartCount = [] { return kBodyParts; },
        .unpackScale = [](uint32_t packed, float out[3]) { out[0] = out[1] = out[2] = float(packed & 0xFF); },
        // The transfer destinations: only whole lists within the cap are handed on.
        .transferDestination =
            [](const char* name, int, int, int, int) {
                fuzz::check(name != nullptr && ++g_destinations <= kDbTransferDestinationsMax);
            },
        .transferDestinationsEnd =
            [](const char* error) {
                fuzz::check(!error || g_destinations == 0);
                g_destinations = 0;
            },
    };
    dbSetHooks(&hooks);
}

}  // namespace

// Input: the command id, a flag byte (bit 0 typed fields, bits 4-6 bits cut from the end),
// then the packet's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 2 || size > 65536) return 0;
    static const bool ready = (setUp(), true);
    (void)ready;
    baselineList();
    const int command = in[0] % 32;
    const uint8_t flags = in[1];
    const size_t dataSize = size - 2;

    Packet* packet = pktCreate(__FILE__, __LINE__);
    // The bytes in an exact-size heap copy, so that any read past them is caught.
    std::vector<uint8_t> bytes(in + 2, in + size);
    uint8_t* poolBuffer = packet->stream.data;
    const uint32_t poolCapacity = packet->stream.capacity;
    packet->stream.data = bytes.empty() ? nullptr : bytes.data();
    packet->stream.capacity = uint32_t(dataSize);
    packet->stream.growCallback = nullptr;
    const uint32_t cut = (flags >> 4) & 7;
    packet->stream.bitLength = dataSize * 8 > cut ? uint32_t(dataSize * 8 - cut) : 0;
    packet->stream.size = uint32_t(dataSize);
    packet->flags = kPacketFlagReliable | ((flags & 1) ? kPacketFlagTyped : 0);
    bsChangeMode(&packet->stream, kBsModeRead);

    g_destinations = 0;
    const int r = dbReceiveCommand(packet, command);
    fuzz::check(r >= -1 && r <= 1);
    fuzz::check(g_destinations == 0);  // a list's destinations come with its end
    const DbLinkState* state = dbState();
    const DbCharacterList& list = state->list;
    fuzz::check(std::strlen(state->errorText) < size_t(kDbErrorTextSize));
    for (int i = 0; i < list.slotCount; ++i) {
        const DbSlot* slot = list.slots[i];
        fuzz::check(std::strlen(slot->name) < size_t(kDbNameSize) && !std::strchr(slot->name, ':'));
        fuzz::check(std::strlen(slot->mapName) < size_t(kDbMapNameSize));
        fuzz::check(!slot->costume || slot->costume->partCount == kBodyParts);
    }

    packet->stream.data = poolBuffer;
    packet->stream.capacity = poolCapacity;
    pktFree(packet);
    dbPlayerListFree();
    return 0;
}

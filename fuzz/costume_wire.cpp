// Fuzzes the costume wire form: a costume or an NPC's colour overrides read from random bytes.
// A costume that is taken must survive being sent and read again; one that is refused must be
// left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "costumefuzz.h"
#include "textparser/structops.h"

namespace {

bool sameText(const char* a, const char* b) {
    return (!a || !b) ? a == b : costume_CompareNames(a, b) == 0;
}

// A sender sends four colours only for a part with an effect; a message may carry four anyway.
size_t colorsSent(const CostumePart* part) {
    return part->fx && costume_CompareNames(part->fx, "None") != 0 ? 4 : 2;
}

bool sameCostume(const Costume* a, const Costume* b) {
    if (a->numParts != b->numParts || a->bodyType != b->bodyType || a->skinColor != b->skinColor ||
        std::memcmp(a->scales, b->scales, sizeof a->scales) != 0 ||
        std::memcmp(a->sgColorMasks, b->sgColorMasks, sizeof a->sgColorMasks) != 0 ||
        costume_CompareNames(a->entTypeFile, b->entTypeFile) != 0)
        return false;
    for (int i = 0; i < a->numParts; ++i) {
        const CostumePart* p = a->parts[i];
        const CostumePart* q = b->parts[i];
        if (costume_CompareNames(p->geometry, q->geometry) ||
            costume_CompareNames(p->texture1, q->texture1) ||
            costume_CompareNames(p->texture2, q->texture2) || costume_CompareNames(p->fx, q->fx) ||
            std::memcmp(p->color, q->color, colorsSent(p) * sizeof p->color[0]) != 0 ||
            !sameText(p->regionName, q->regionName) || !sameText(p->bodySetName, q->bodySetName))
            return false;
    }
    return true;
}

}  // namespace

// Input: a mode byte (bit 0: NPC overrides), then the message's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    fuzz::costumeTablesOnce();
    if (size < 1) return 0;
    fuzz::FuzzPacket packet(in + 1, size - 1);
    if (in[0] & 1) {
        CustomNPCCostume overrides{};
        fuzz::check(npcCostume_Receive(packet.packet, &overrides) == 1);
        StructClearFields(ParseCustomNPCCostume, &overrides);
        return 0;
    }
    Costume* costume = costume_Create(7);
    costume->bodyType = 3;
    if (!costume_Receive(packet.packet, costume)) {
        fuzz::check(costume->numParts == 7 && costume->bodyType == 3);
        costume_Destroy(costume);
        return 0;
    }
    // Names and colours the receiver keeps must fit a new message's histories.
    Packet* out = pktCreate(__FILE__, __LINE__);
    costume_Send(out, costume);
    Packet* again = fuzz::readBack(out);
    Costume* copy = costume_Create(0);
    fuzz::check(costume_Receive(again, copy) == 1);
    // Short scale codes come back exactly as the floats they were read as.
    fuzz::check(sameCostume(costume, copy));
    costume_Destroy(copy);
    pktFree(again);
    pktFree(out);
    costume_Destroy(costume);
    return 0;
}

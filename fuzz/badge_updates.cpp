// Fuzzes the badge update and the badge monitor update of the own player's entity update, read
// one after the other while the input lasts, over a small definition set. The recent list and
// the monitor list stay within their sizes and the monitor list stays tidy.
#include <cstring>

#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "movement/badges.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

// Turns one fuzz input into a readable packet and feeds it to the two badge readers in an order
// the input chooses. Badge state, entities and definition sets are rebuilt for each input, so a
// crash depends on that input alone, while the callbacks and the definition arrays are set up once
// per process. After each read the monitor list is checked, then added to and sent, so the next
// read starts from a changed list.
BadgeDef def(int index, const char* name, int collection, const char* text, const char* textVillain,
            const char* hint, const char* button) {
    BadgeDef d{};
    d.index = index;
    d.name = name;
    d.collection = collection;
    d.displayText = text;
    d.displayTextVillain = textVillain;
    d.displayHint = hint;
    d.displayButton = button;
    return d;
}

BadgeDef g_defs[] = {
    def(1, "Tesmavi", kBadge, "TesmaviText", nullptr, "TesmaviHint", "TesmaviButton"),
    def(40, "Kurodane", kBadge, "KurodaneText", "KurodaneTextV", nullptr, nullptr),
};
BadgeDef g_sgDef = def(3, "Omuvela", kSupergroup, "OmuvelaText", nullptr, nullptr, nullptr);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        conSetLinePrinter([](const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    badgeResetForTests();
    entResetForTests();
    static BadgeDef** list = nullptr;
    static BadgeDef** sgList = nullptr;
    // The arrays outlive the call and hold pointers to the static definitions; pushing again on a
    // later input would add duplicates.
    if (!list) {
        for (BadgeDef& d : g_defs) eaPush(&list, &d);
        eaPush(&sgList, &g_sgDef);
    }
    badgeDefSetBuild(&badgeDefs(), list, kBadgeMax);
    badgeDefSetBuild(&badgeSgDefs(), sgList, kSgBadgeMax);
    Entity* e = entCreate();
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size - 1);
    while (packet->stream.capacity < bytes + 8) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data + 1, bytes);
    // Bit length covers just the copied payload, so the 8 or more spare bytes of capacity are not
    // counted as input.
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);
    for (int round = 0; round < 16 && !pktEnd(packet) && packet->stream.errorFlags == 0; ++round) {
        // Bits repeat after eight rounds: with data[0] = 5, rounds 0, 2, 8 and 10 read a monitor
        // update.
        if ((data[0] >> (round % 8)) & 1) badgeReceiveMonitorUpdate(packet, e);
        else badgeReceiveUpdate(packet, e);
        const BadgeMonitorEntry* m = badgeState().monitor;
        for (int i = 0; i < kBadgeMonitorMax; ++i) {
            // Orders are one-based slot positions and empty slots trail: ids 40, 1, 0 need orders
            // 1, 2, 0.
            fuzz::check(m[i].id == 0 ? m[i].order == 0 : m[i].order == i + 1);
            if (i > 0 && m[i].id) fuzz::check(m[i - 1].id != 0);
        }
        // What these additions leave is checked only after the next round's read.
        badgeMonitorAdd(1, false);
        badgeMonitorAdd(3, true);
        Packet* out = pktCreate(__FILE__, __LINE__);
        badgeMonitorSend(out);
        pktFree(out);
    }
    pktFree(packet);
    badgeResetForTests();
    entResetForTests();
    return 0;
}

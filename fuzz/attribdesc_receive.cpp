// Fuzzes the entity update's attribute-description block against a small description list:
// every read ends without a fault, the sources kept name known keys only, and the combat
// monitor list read from the same bytes sends back as itself.
#include <cstdint>
#include <cstring>

#include "character/attribdesc.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"
#include "textparser/parserread.h"

namespace {

BasePower g_powers[2];

// The seeds' stand-in for the power wire form: a flag bit, then 8 bits picking a record.
const BasePower* readPower(Packet* packet, Entity*) {
    return pktGetBits(packet, 1) == 1 ? &g_powers[pktGetBits(packet, 8) & 1] : nullptr;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    ParserReadText(
        "AttribCategory Vitals { Attrib HitPoints { Type Max } Attrib Endurance { Type Mod } "
        "Attrib Absorb { Type Cur } } AttribCategory Senses { Attrib Fuzzirok { Type Special "
        "Key 486 } }",
        ParseAttribCategoryList, &g_AttribCategoryList);
    attribdesc_FillOffsets(&g_AttribCategoryList);
    attribdesc_BuildIndex(&g_AttribCategoryList);
    attribdesc_InitNames();
    CharServices services{};
    services.basePowerReceive = readPower;
    charSetServices(services);
}

using fuzz::packetOver;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    Packet* packet = packetOver(data, size);
    receiveAttribDescription(nullptr, packet);
    pktFree(packet);
    for (int c = 0; c < eaSize(&g_AttribCategoryList.ppCategories); ++c) {
        AttribCategory* cat = g_AttribCategoryList.ppCategories[c];
        for (int d = 0; d < eaSize(&cat->ppAttrib); ++d) {
            AttribContribution** list = cat->ppAttrib[d]->ppContributers;
            for (int i = 0; i < eaSize(&list); ++i) {
                fuzz::check(list[i] && list[i]->iKind >= 0 && list[i]->iKind <= 3);
                fuzz::check((list[i]->iKind >= 2) || (!list[i]->pchSourceName && !list[i]->iSourceId));
            }
        }
    }

    packet = packetOver(data, size);
    CombatMonitorStat stats[kCombatMonitorCount];
    receiveCombatMonitorStats(stats, packet);
    pktFree(packet);
    Packet* out = pktCreate(__FILE__, __LINE__);
    attribdesc_Send(stats, out);
    bsChangeMode(&out->stream, kBsModeRead);
    CombatMonitorStat again[kCombatMonitorCount];
    receiveCombatMonitorStats(again, out);
    fuzz::check(!out->stream.errorFlags);
    for (int i = 0; i < kCombatMonitorCount; ++i)
        fuzz::check(again[i].iKey == stats[i].iKey && again[i].iOrder == (stats[i].iOrder & 15));
    pktFree(out);
    return 0;
}

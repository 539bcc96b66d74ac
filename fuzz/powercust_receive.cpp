// Fuzzes the power-customisation list on the wire: a presence bit and a list, read against a
// dictionary of three powers (two with themes, one of them with its own palette). The list that
// arrives is sorted by id with unknown ids last, every entry is found again, and its own send
// reads back as the same entries.
#include <cstdint>
#include <cstring>

#include "character/powercust.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"
#include "textparser/crc32c.h"

namespace {

BasePower g_powers[3];
PowerCustomFX g_themes[2];
PowerCustomFX** g_themeLists[2];

// Names the seeds use as well.
const char* const kNames[3] = {"Fuzz_Blast.Flame.Scorch", "Fuzz_Blast.Flame.Sear", "Fuzz_Guard.Ward.Shell"};

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    g_themes[0].pchToken = "Ember";
    g_themes[1].pchToken = "Frost";
    g_themes[1].pchPalette = "Dusk";
    for (int i = 0; i < 3; ++i) {
        g_powers[i].pchFullName = kNames[i];
        g_powers[i].crcFullName = int(fileNameCrc(kNames[i]));
        eaPush(&g_PowerDictionary.ppPowers, &g_powers[i]);
    }
    eaPush(&g_themeLists[0], &g_themes[0]);
    eaPush(&g_themeLists[0], &g_themes[1]);
    eaPush(&g_themeLists[1], &g_themes[1]);
    g_powers[0].ppCustomFX = g_themeLists[0];
    g_powers[1].ppCustomFX = g_themeLists[1];
    powerdict_BuildIndexes(&g_PowerDictionary, false);
}

using fuzz::packetOver;

void checkSorted(const PowerCustList* list) {
    bool unknownSeen = false;
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) {
        const PowerCustomization* e = list->ppPowerCust[i];
        fuzz::check(e && e->pchPowerName);
        if (!e->power) {
            unknownSeen = true;
            fuzz::check(std::strcmp(e->pchPowerName, "none") == 0);
            continue;
        }
        fuzz::check(!unknownSeen);
        if (i > 0 && list->ppPowerCust[i - 1]->power)
            fuzz::check(list->ppPowerCust[i - 1]->power->crcFullName <= e->power->crcFullName);
        fuzz::check(powerCustList_Find(list, e->power) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    Packet* packet = packetOver(data, size);
    PowerCustList* list = powerCustList_Create();
    if (pktGetBits(packet, 1) == 1) powerCustList_Receive(packet, list);
    pktFree(packet);
    checkSorted(list);

    const float dusk[][3] = {{10, 20, 30}};
    const PowerCustPalette palettes[] = {{"Warm", dusk, 1}, {"Dusk", dusk, 1}};
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) powerCust_IsValidWithPalettes(list->ppPowerCust[i], palettes, 2);

    // What it sends reads back as itself.
    Packet* out = pktCreate(__FILE__, __LINE__);
    powerCustList_Send(out, list);
    bsChangeMode(&out->stream, kBsModeRead);
    PowerCustList* again = powerCustList_Clone(list);
    fuzz::check(pktGetBits(out, 1) == 1);
    powerCustList_Receive(out, again);
    fuzz::check(!out->stream.errorFlags);
    fuzz::check(eaSize(&again->ppPowerCust) == eaSize(&list->ppPowerCust));
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) {
        const PowerCustomization* a = list->ppPowerCust[i];
        const PowerCustomization* b = again->ppPowerCust[i];
        fuzz::check(a->power == b->power && std::memcmp(a->color1, b->color1, 4) == 0 &&
                    std::memcmp(a->color2, b->color2, 4) == 0);
        fuzz::check((a->pchToken == nullptr) == (b->pchToken == nullptr));
    }
    pktFree(out);
    powerCustList_Destroy(again);
    powerCustList_Destroy(list);
    return 0;
}

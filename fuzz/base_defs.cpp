// Fuzzes the base definition files read as text or from the binary image a cache holds, and
// the steps that follow their load: the details' preparation and indexes, the categories'
// links, the room templates' and plots' checks, the upkeep table's check and rent rates, and
// the look-ups over what was read.
//
// The first byte picks the file (bits 0-2: details, detail categories, room categories, room
// templates, plots, upkeep) and the form (bit 3: the binary image, else text); the rest is the
// file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bases/basedefs.h"
#include "bases/baseupkeep.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzrecord.h"
#include "fuzzutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {


volatile int g_sink;
volatile float g_rate;  // a rent rate is any float the table makes: no int conversion here

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int file = data[0] & 7;
    const bool binary = data[0] & 8;
    data += 1;
    size -= 1;
    baseDefsClear();
    switch (file) {
    case 0:
        fuzz::readRecord(ParseDetailDict, binary, data, size, &g_DetailDict);
        if (!binary) baseDetailsPrepare(ParseDetailDict, &g_DetailDict);
        baseDetailsIndex(ParseDetailDict, &g_DetailDict, false);
        for (int i = 0; i < eaSize(&g_DetailDict.ppDetails); ++i) {
            const Detail* d = g_DetailDict.ppDetails[i];
            if (!d) continue;
            g_sink = detailIsPillar(d) + detailIsPit(d) + detailSurface(d);
            g_sink = detailGroupNames(d) != nullptr;
            g_sink = detailFunctionName(d->eFunction) != nullptr;
            if (d->pchDisplayTabName && *d->pchDisplayTabName) fuzz::check(detailsForTab(d->pchDisplayTabName) != nullptr);
            g_sink = detailFind(d->pchName) != nullptr;
        }
        baseDetailCategoriesLink(ParseDetailCategoryDict, &g_DetailCategoryDict);
        break;
    case 1:
        fuzz::readRecord(ParseDetailCategoryDict, binary, data, size, &g_DetailCategoryDict);
        baseDetailCategoriesLink(ParseDetailCategoryDict, &g_DetailCategoryDict);
        break;
    case 2:
        fuzz::readRecord(ParseRoomCategoryDict, binary, data, size, &g_RoomCategoryDict);
        g_sink = roomCategoryFind("Work") != nullptr;
        break;
    case 3:
        fuzz::readRecord(ParseRoomTemplateDict, binary, data, size, &g_RoomTemplateDict);
        baseRoomTemplatesResolve(ParseRoomTemplateDict, &g_RoomTemplateDict);
        for (int i = 0; i < eaSize(&g_RoomTemplateDict.ppRooms); ++i)
            g_sink = roomTemplateFind(g_RoomTemplateDict.ppRooms[i]->pchName) != nullptr;
        break;
    case 4:
        fuzz::readRecord(ParsePlotDict, binary, data, size, &g_PlotDict);
        basePlotsCheck(ParsePlotDict, &g_PlotDict);
        for (int i = 0; i < eaSize(&g_PlotDict.ppPlots); ++i)
            fuzz::check(g_PlotDict.ppPlots[i]->iLength % 4 == 0 && g_PlotDict.ppPlots[i]->iWidth % 4 == 0);
        break;
    default:
        fuzz::readRecord(ParseBaseUpkeepTable, binary, data, size, &g_BaseUpkeep);
        g_sink = baseUpkeepCheck(&g_BaseUpkeep);
        for (int p : {-1, 0, 999, 1000, 123456, 2147483647}) g_rate = upkeepRentRate(p);
        break;
    }
    baseDefsClear();
    return 0;
}

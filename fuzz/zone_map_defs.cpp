// Fuzzes the zone definitions as the city map loads them: ".map" text (first byte even) or the
// "map.bin" cache's record image (odd), then the city look-up over whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "core/tokenize.h"
#include "fuzzutil.h"
#include "hud/zonemap.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

volatile unsigned g_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    if (size < 1 || size > 65536) return 0;
    ZoneMapDefList list{};
    StructInitFields(sizeof list, &list, ParseZoneMapDefList);
    if (data[0] & 1) {
        SimpleBuf* in = SimpleBufSetData(data + 1, size - 1);
        int bytes = 0;
        ParserReadBinaryTable(in, ParseZoneMapDefList, &list, &bytes);
        SimpleBufClose(in);
    } else {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        ParserReadText(text.c_str(), ParseZoneMapDefList, &list);
    }
    for (int i = 0; i < eaSize(&list.defs); ++i) {
        const ZoneMapDef* d = list.defs[i];
        if (!d) continue;
        if (d->name) g_sink = strstri("maps/veraviri/plaza.txt", d->name) != nullptr;
        g_sink = unsigned(d->duda) + unsigned(d->teamArea) + unsigned(d->hide);
    }
    StructClearFields(ParseZoneMapDefList, &list);
    return 0;
}

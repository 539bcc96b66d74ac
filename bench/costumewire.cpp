// The costume wire form beside zlib compressing the costume's text form: bytes per costume
// (the counters) and the time to write and read one. A full body of 29 parts, its names and
// colours drawn from costume menus as large as a real body set's, as a player's costume is.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "costume/costumenet.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserread.h"

namespace {

void quiet(const char*) {}

std::string dataFile(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/costume/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A repeatable stream of draws.
uint32_t g_seed = 12345;
uint32_t draw(uint32_t n) {
    g_seed = g_seed * 214013u + 2531011u;
    return (g_seed >> 16) % n;
}

// A menu as large as a real one is for one body set: 29 body parts with a geo set each, four
// styles per geo set, 20 shared patterns, 12 detail textures and a palette of 64 colours.
std::string menuText() {
    std::string t = "Costume\n Name Male\n Origin\n  Name All\n  BodyPalette\n";
    for (int i = 0; i < 64; ++i)
        t += "   Color " + std::to_string(draw(256)) + " " + std::to_string(draw(256)) + " " +
             std::to_string(draw(256)) + "\n";
    t += "  End\n";
    for (const char* region : {"Upper", "Lower"}) {
        t += std::string("  Region\n   Name ") + region + "\n   BoneSet\n    Name Tights\n";
        for (int part = 0; part < kBodyPartMax; ++part) {
            t += "    GeoSet\n     BodyPart Part" + std::to_string(part) + "\n";
            for (int style = 0; style < 4; ++style) {
                const std::string n = std::to_string(part) + "_Style" + std::to_string(style);
                t += "     Info\n      Geo \"male_Part" + std::to_string(part) + ".geo/GEO_Part" +
                     n + "\"\n      Tex1 \"Vrx_Pattern_" + std::to_string(draw(20)) +
                     ".tga\"\n      Tex2 \"Vrx_Detail_" + std::to_string(draw(12)) +
                     ".tga\"\n     EndTex\n";
            }
            t += "    EndGeoSet\n";
        }
        t += "   EndBoneSet\n  EndRegion\n";
    }
    return t + " End\nEnd\n";
}

void setUpOnce() {
    static const bool done = [] {
        packetStartup(0);
        errorSetCallback(&quiet);
        for (int i = 0; i < kBodyPartMax; ++i) {
            auto* bp = static_cast<BodyPart*>(std::calloc(1, sizeof(BodyPart)));
            bp->name = stringCacheAdd(("Part" + std::to_string(i)).c_str());
            bp->boneCount = 1;
            bp->geoName = stringCacheAdd("CHEST");
            eaPush(&g_BodyPartList.bodyParts, bp);
        }
        bodyParts_FixUp(&g_BodyPartList);
        ParserReadText(menuText().c_str(), ParseCostumeMenuList, &g_CostumeMenu);
        costumeMenu_FixUpAfterRead(&g_CostumeMenu);
        ParserReadText(dataFile("supergroupColors.ctm").c_str(), ParseColorPalette,
                       &g_SupergroupColors);
        costumeMenu_BuildTables();
        return true;
    }();
    (void)done;
}

// A player's costume from those menus: every part its own style, patterns and details shared
// between parts, two or three colours of the palette over the whole body, shaped proportions.
Costume* playerCostume() {
    const CostumeOriginSet* origin = g_CostumeMenu.bodySets[0]->origins[0];
    const ColorPalette* palette = origin->bodyColors[0];
    uint32_t picks[3];
    for (uint32_t& pick : picks)
        pick = costumeMenu_ColorKey(palette->colors[draw(64)]);
    Costume* c = costume_Create(kBodyPartMax);
    c->entTypeFile = stringCacheAdd("male");
    c->skinColor = costumeColor(224, 172, 105);
    c->scales[kCostumeScale] = 4.0f;
    for (int i = 2; i < kCostumeScaleCount; ++i)
        c->scales[i] = float(int(draw(201)) - 100) / 100.0f;
    for (int i = 0; i < kBodyPartMax; ++i) {
        const CostumeRegion* region = origin->regions[i < 15 ? 0 : 1];
        const CostumeTexSet* info = region->boneSets[0]->geo[i]->info[draw(4)];
        costume_SetPartName(g_BodyPartList.bodyParts[i]->name, c, i);
        costume_SetPart(info->geo, info->texName1, info->texName2, c, i, picks[draw(3)],
                        picks[draw(3)]);
        if (i % 7 == 0) costume_SetPartFx("fx/capes/glow.fx", c, i);
        costume_SetPartNames("Plain", i, c, region->name, "Tights");
    }
    return c;
}

void BM_CostumeWireForm(benchmark::State& state) {
    setUpOnce();
    Costume* c = playerCostume();
    Costume* back = costume_Create(0);
    size_t bytes = 0;
    for (auto _ : state) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        costume_Send(out, c);
        bytes = (out->stream.bitLength + 7) / 8;
        bsChangeMode(&out->stream, kBsModeRead);
        benchmark::DoNotOptimize(costume_Receive(out, back));
        pktFree(out);
    }
    state.counters["bytes"] = double(bytes);
    costume_Destroy(back);
    costume_Destroy(c);
}
BENCHMARK(BM_CostumeWireForm);

void BM_ZlibCostumeText(benchmark::State& state) {
    setUpOnce();
    Costume* c = playerCostume();
    char* text = costume_WriteText(c);
    const uLong length = uLong(estrLength(&text));
    std::vector<Bytef> packed(compressBound(length));
    std::vector<Bytef> unpacked(length);
    uLongf size = 0;
    for (auto _ : state) {
        size = uLongf(packed.size());
        compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text), length,
                  Z_DEFAULT_COMPRESSION);
        uLongf outSize = length;
        uncompress(unpacked.data(), &outSize, packed.data(), size);
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.counters["bytes"] = double(size);
    state.counters["text_bytes"] = double(length);
    estrDestroy(&text);
    costume_Destroy(c);
}
BENCHMARK(BM_ZlibCostumeText);

}  // namespace

BENCHMARK_MAIN();

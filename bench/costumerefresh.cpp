// The costume editor's refresh after a change of choice, over a menu of seven regions with 60
// bone sets each (four geo sets a bone set, three choices a geo set, 30 body parts), beside the
// same walk written the textbook way with the standard library (strings copied into a map of
// slots, body parts found in a std::map by name). Both rebuild all 30 slots from the selection.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "system/error.h"
#include "support/charcreate/editorkit.h"

namespace {

// One synthetic menu and one edited player are built on the first call of world(), and both
// benchmarks then rebuild costume slots from the shared g_CostumeMenu. Each timed iteration first
// calls change(), which writes a new bone set into one region, so a rebuild sees fresh input. Both
// call world() before their loop because change() reads the menu that World loads. The selection
// lives in the global menu, so it carries over from one benchmark to the next.
constexpr int kRegions = 7, kSetsPerRegion = 60, kGeoPerSet = 4, kChoices = 3, kParts = 28;

void quiet(const char*) {}

// The names Part0 to Part27 must match the BodyPart lines written by menuText(), since geo sets
// find their body part by name.
std::string bodyPartsText() {
    std::string t;
    for (int p = 0; p < kParts; ++p)
        t += "BodyPart\n Name Part" + std::to_string(p) + "\n BoneCount 1\n GeoName CHEST\n TexName P" +
             std::to_string(p) + "\nEnd\n";
    return t;
}

std::string menuText() {
    std::string t = "Costume\n Name Male\n Origin\n  Name All\n  SkinPalette\n";
    for (int i = 0; i < 8; ++i) t += "   Color " + std::to_string(30 * i) + " 100 100\n";
    t += "  EndPalette\n  BodyPalette\n";
    // The last red value is 6 * 39 = 234, so the ramp stays within a byte.
    for (int i = 0; i < 40; ++i) t += "   Color " + std::to_string(6 * i) + " 20 200\n";
    t += "  End\n";
    for (int r = 0; r < kRegions; ++r) {
        t += "  Region\n   Name Region" + std::to_string(r) + "\n";
        for (int b = 0; b < kSetsPerRegion; ++b) {
            t += "   BoneSet\n    Name Set" + std::to_string(b) + "\n";
            for (int g = 0; g < kGeoPerSet; ++g) {
                // Each region gets four parts of its own: region 2 with geo set 3 gives 2 * 4 + 3
                // = 11, and the last, region 6 with geo set 3, gives 27. No two regions compete
                // for a part while kParts equals kRegions * kGeoPerSet.
                const int part = (r * kGeoPerSet + g) % kParts;
                t += "    GeoSet\n     DisplayName Geo" + std::to_string(g) + "\n     BodyPart Part" +
                     std::to_string(part) + "\n";
                for (int c = 0; c < kChoices; ++c)
                    t += "     Info\n      Geo \"GEO_" + std::to_string(b) + "_" + std::to_string(c) +
                         "\"\n      Tex1 \"Tex_" + std::to_string(c) + "\"\n      Tex2 \"none\"\n     EndTex\n";
                t += "    EndGeoSet\n";
            }
            t += "   EndBoneSet\n";
        }
        t += "  EndRegion\n";
    }
    return t + " End\nEnd\n";
}

struct World {
    Entity* me = nullptr;
    Costume* costume = nullptr;
    World() {
        // The callback goes in before the menus load, so that messages raised while loading are
        // dropped too.
        errorSetCallback(&quiet);
        editorkit::loadMenus(bodyPartsText(), menuText());
        editorkit::EditedPlayer player = editorkit::newEditedPlayer();
        me = player.me;
        costume = player.costume;
        costumeColorsReset();
        costumeMenuValidateAll(false, true);
    }
};
World& world() {
    // The static is built once, on the first call, which keeps the parsing out of the timed loops.
    static World w;
    return w;
}

// The selection's next choice: region (i mod 7) takes another bone set.
void change(int64_t i) {
    CostumeRegion* region = g_CostumeMenu.bodySets[0]->origins[0]->regions[i % kRegions];
    // A region comes round every 7 iterations, and its set then moves by 49 modulo 60. As 49 and
    // 60 share no factor, it passes through all 60 sets before repeating. For example, i = 9 puts
    // region 2 on set 63 % 60 = 3.
    region->currentBoneSet = int((i * 7) % kSetsPerRegion);
}

void BM_CostumeMenuRefreshParts(benchmark::State& state) {
    world();
    int64_t i = 0;
    for (auto _ : state) {
        change(i++);
        costumeMenuRefreshParts(false);
        benchmark::DoNotOptimize(world().costume->parts[0]->geometry);
    }
}
BENCHMARK(BM_CostumeMenuRefreshParts);

// The same rebuild over standard containers: a std::map from body-part name to slot, the
// menu's names copied into std::string slots.
struct PlainPart {
    std::string display, region, boneSet, geometry, texture1, texture2, fx;
    // Set by the first geo set to take the slot in a pass; later ones for the same slot are
    // skipped.
    bool claimed = false;
};

void BM_StdMapRefresh(benchmark::State& state) {
    world();
    std::map<std::string, int> slots;
    // The map is filled before timing, so the loop pays for lookups only. Its values index parts,
    // so the body part count must not exceed kCostumePartSlots.
    for (int k = 0; k < bodyPartCount(); ++k) slots[bodyPartAt(k)->name] = k;
    std::vector<PlainPart> parts(kCostumePartSlots);
    const CostumeOriginSet* origin = g_CostumeMenu.bodySets[0]->origins[0];
    int64_t i = 0;
    for (auto _ : state) {
        change(i++);
        // Only the flags are cleared. The strings keep their buffers for the assignments below,
        // and slots left unclaimed are overwritten at the end of the pass.
        for (PlainPart& p : parts) p.claimed = false;
        for (int r = 0; r < origin->regionCount && r < kRegions; ++r) {
            const CostumeRegion* region = origin->regions[r];
            bool usable = false;
            // One unlocked bone set holding a geo set makes the whole region usable, and the scan
            // stops at the first it finds.
            for (int b = 0; b < region->boneSetCount && !usable; ++b)
                usable = costume_IsKeyUnlocked(region->boneSets[b]->keys, 0) && region->boneSets[b]->geoCount > 0;
            if (!usable) continue;
            const CostumeBoneSet* bs = region->boneSets[region->currentBoneSet];
            // Walking backwards lets the last geo set win when two in a bone set name the same
            // part, while across regions the earlier region wins.
            for (int g = bs->geoCount - 1; g >= 0; --g) {
                const CostumeGeoSet* geo = bs->geo[g];
                const auto at = slots.find(geo->bodyPartName);
                if (at == slots.end()) continue;
                PlainPart& p = parts[size_t(at->second)];
                if (p.claimed) continue;
                const CostumeTexSet* t = geo->info[geo->currentInfo];
                p.claimed = true;
                // A std::string can't be assigned from a null pointer, so optional names get a
                // fallback. The region and bone set names have none and must be non-null.
                p.display = geo->displayName ? geo->displayName : "";
                p.region = region->name;
                p.boneSet = bs->name;
                p.geometry = t->geo ? t->geo : "";
                p.texture1 = t->texName1 ? t->texName1 : "none";
                p.texture2 = t->texName2 ? t->texName2 : "none";
                p.fx = t->fxName ? t->fxName : "";
            }
        }
        for (PlainPart& p : parts)
            if (!p.claimed) p = PlainPart{"", "", "", "None", "none", "none", "None", false};
        benchmark::DoNotOptimize(parts[0].geometry.data());
    }
}
BENCHMARK(BM_StdMapRefresh);

}  // namespace

BENCHMARK_MAIN();

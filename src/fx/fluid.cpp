/*
 * Loads fluid definitions into one sorted list, hands them out by name and derives their render
 * data on demand. fxLoadFluids frees both lists, parses, shortens the names and then sorts;
 * fluidGet runs a binary search that relies on that order and calls fluidInit on a record's first
 * hit. Changed files go to a second list, g_reloaded, so a reload leaves the live records and
 * pointers to them alone. A record's colour table is plain heap memory outside the parse table, so
 * this code frees it by hand before the record is destroyed.
 */
#include "fx/fluid.h"

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "fx/fxdefload.h"
#include "graphics/warnlog.h"
#include "system/textutil.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr char kFluidFolder[] = "fx";
constexpr char kFluidEnding[] = ".fluid";
constexpr char kFluidBin[] = "fluids.bin";
constexpr int kNameMax = 300;
constexpr uint32_t kVec = TOK_F32 | FIXED_ARRAY;

FluidList g_list{};
FluidList g_reloaded{};

#define FL(field) offsetof(Fluid, field)
// The fourth column is an element count for vectors, a buffer size for fixed strings and a
// starting value for plain numbers. The derived members (layers, colorTable, colorTableLength,
// initialized) have no row here.
const ParseTableRow kFluidRows[] = {
    {"Fluid", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Name", TOK_CURRENTFILE_X | INDIRECT, FL(name), 0, nullptr, 0},
    {"FileAge", TOK_TIMESTAMP, FL(fileAge), 0, nullptr, 0},
    {"maxParticles", TOK_INT, FL(maxParticles), 100, nullptr, 0},
    {"restParticlesPerMeter", TOK_F32, FL(restParticlesPerMeter), 50, nullptr, 0},
    {"restDensity", TOK_F32, FL(restDensity), 1000, nullptr, 0},
    {"stiffness", TOK_F32, FL(stiffness), 20, nullptr, 0},
    {"viscosity", TOK_F32, FL(viscosity), 6, nullptr, 0},
    {"damping", TOK_F32, FL(damping), 0, nullptr, 0},
    {"restitution", TOK_F32, FL(restitution), 0, nullptr, 0},
    {"adhesion", TOK_F32, FL(adhesion), 0, nullptr, 0},
    {"dimensionX", TOK_F32, FL(dimensionX), 1, nullptr, 0},
    {"dimensionY", TOK_F32, FL(dimensionY), 1, nullptr, 0},
    {"rate", TOK_F32, FL(rate), 20, nullptr, 0},
    {"randomAngle", TOK_F32, FL(randomAngle), 0, nullptr, 0},
    {"fluidVelocityMagnitude", TOK_F32, FL(fluidVelocityMagnitude), 0, nullptr, 0},
    {"particleLifetime", TOK_F32, FL(particleLifetime), 0, nullptr, 0},
    {"TextureName", TOK_FIXEDSTRING, FL(textureName[0]), kFluidTextureNameSize, nullptr, 0},
    {"TextureName2", TOK_FIXEDSTRING, FL(textureName[1]), kFluidTextureNameSize, nullptr, 0},
    {"TexScroll1", kVec, FL(texScroll[0]), 3, nullptr, 0},
    {"TexScroll2", kVec, FL(texScroll[1]), 3, nullptr, 0},
    {"TexScrollJitter1", kVec, FL(texScrollJitter[0]), 3, nullptr, 0},
    {"TexScrollJitter2", kVec, FL(texScrollJitter[1]), 3, nullptr, 0},
    {"AnimFrames1", TOK_F32, FL(animFrames[0]), 0, nullptr, 0},
    {"AnimFrames2", TOK_F32, FL(animFrames[1]), 0, nullptr, 0},
    {"AnimPace1", TOK_F32, FL(animPace[0]), 0, nullptr, 0},
    {"AnimPace2", TOK_F32, FL(animPace[1]), 0, nullptr, 0},
    {"AnimType1", TOK_INT, FL(animType[0]), 0, nullptr, 0},
    {"AnimType2", TOK_INT, FL(animType[1]), 0, nullptr, 0},
    {"startSize", TOK_F32, FL(startSize), 0, nullptr, 0},
    {"alpha", TOK_INT, FL(alpha), 255, nullptr, 0},
    FX_COLOR_PATH_ROWS(FL(colors)),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef FL

const char* nameOf(const Fluid* f) { return f->name ? f->name : ""; }

// Brings the stored name into the same form as fluidGet's key: both pass through stripPathBeforeFx
// with a buffer of kNameMax bytes. When malloc fails the old name stays.
void normaliseName(Fluid* f) {
    char name[kNameMax];
    stripPathBeforeFx(nameOf(f), name, int(sizeof name));
    char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (!copy) return;
    std::strcpy(copy, name);
    std::free(f->name);
    f->name = copy;
}

bool hasFluids(void* list) { return eaSize(&static_cast<FluidList*>(list)->fluids) > 0; }

void clearDerived(FluidList* list) {
    for (int i = 0; i < eaSize(&list->fluids); ++i) {
        std::free(list->fluids[i]->colorTable);
        list->fluids[i]->colorTable = nullptr;
    }
}

void freeList(FluidList* list) {
    // The colour tables go first, while the records that point to them still exist.
    clearDerived(list);
    StructClearFields(ParseFluidList, list);
    std::memset(list, 0, sizeof *list);
}

}  // namespace

const ParseTableRow ParseFluidList[] = {
    {"Fluid", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(FluidList, fluids), sizeof(Fluid), kFluidRows, 0},
    {},
};

void fxFluidsFreeAll() {
    freeList(&g_list);
    freeList(&g_reloaded);
}

bool fxLoadFluids() {
    fxFluidsFreeAll();
    const bool ok = fxLoadDefinitionFiles(kFluidFolder, kFluidEnding, kFluidBin, kFluidFallbackFile, ParseFluidList,
                                          sizeof g_list, &g_list, &hasFluids);
    for (int i = 0; i < eaSize(&g_list.fluids); ++i) normaliseName(g_list.fluids[i]);
    // Must follow the renaming, since the stripped names are the sort key. The comparison has to
    // match the one in fluidGet's lower_bound. Equal names keep their load order, so the first one
    // loaded is the one found.
    std::stable_sort(g_list.fluids, g_list.fluids + eaSize(&g_list.fluids),
                     [](const Fluid* a, const Fluid* b) { return strcasecmp(nameOf(a), nameOf(b)) < 0; });
    return ok;
}

int fluidCount() { return eaSize(&g_list.fluids); }

void fluidInit(Fluid* f) {
    if (!f) return;
    for (int l = 0; l < 2; ++l) partTexLayerPrepare(f->textureName[l], f->animFrames[l], &f->layers[l]);
    uint8_t* start = f->colors.stops[0].rgb;
    // A pure black start colour counts as unset and turns white.
    if (start[0] == 0 && start[1] == 0 && start[2] == 0) start[0] = start[1] = start[2] = 255;
    f->colors.stops[0].time = 0;
    const std::vector<uint8_t> table = fxColorPathTable(&f->colors, nullptr, false);
    std::free(f->colorTable);
    // The table has one RGB triple per time unit, both ends included: a path ending at time 30
    // gives 93 bytes and a length of 31. A failed malloc leaves a null table with length 0, and
    // the fluid still counts as initialized.
    f->colorTable = static_cast<uint8_t*>(std::malloc(table.size()));
    if (f->colorTable) std::memcpy(f->colorTable, table.data(), table.size());
    f->colorTableLength = f->colorTable ? int(table.size() / 3) : 0;
    f->initialized = 1;
}

Fluid* fluidGet(const char* name) {
    if (!name) return nullptr;
    char key[kNameMax];
    stripPathBeforeFx(name, key, int(sizeof key));
    Fluid** begin = g_list.fluids;
    Fluid** end = begin + eaSize(&g_list.fluids);
    Fluid** at = std::lower_bound(begin, end, key, [](const Fluid* f, const char* k) { return strcasecmp(nameOf(f), k) < 0; });
    // lower_bound gives the first name not below the key, which may be the end or another fluid;
    // both are misses.
    if (at == end || strcasecmp(nameOf(*at), key) != 0) {
        gfxWarningf(1, "INFO: Failed to get fluid %s", key);
        // A miss also drops the reloaded records of that name. Walking backwards keeps the
        // remaining indexes right after each eaRemove.
        for (int i = eaSize(&g_reloaded.fluids) - 1; i >= 0; --i) {
            Fluid* r = g_reloaded.fluids[i];
            if (strcasecmp(nameOf(r), key) != 0) continue;
            std::free(r->colorTable);
            r->colorTable = nullptr;
            StructDestroy(kFluidRows, r);
            eaRemove(&g_reloaded.fluids, i);
        }
        return nullptr;
    }
    if (!(*at)->initialized) fluidInit(*at);
    return *at;
}

bool fluidReloadFile(const char* path) {
    if (!path) return false;
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
    const bool ok = ParserReloadFile(path, ParseFluidList, &g_reloaded, sizeof g_reloaded, nullptr);
    for (int i = 0; i < eaSize(&g_reloaded.fluids); ++i) normaliseName(g_reloaded.fluids[i]);
    return ok;
}

int fluidReloadedCount() { return eaSize(&g_reloaded.fluids); }

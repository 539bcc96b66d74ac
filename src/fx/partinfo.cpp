// Particle system definitions: the ".part" parse table, the load with its cache, the sorted
// list and its lookup, and the preparation on first use.
#include "fx/partinfo.h"
#include "fx/fxdefload.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "graphics/warnlog.h"
#include "renderer/texlib.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/textutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Parses ".part" definitions into heap records, keeps them in one list sorted by name, and hands
// them out by name. A load replaces the whole list: the old records are destroyed, the new ones
// are read through the parse tables, renamed to their cut path and sorted. A lookup cuts the
// requested name with the same helper, searches the list, and finishes the record the first time
// it is asked for. Until then a record holds its parsed values, with short lists and no colour
// table. Record pointers last until the next load or free.
constexpr char kPartFolder[] = "fx";
constexpr char kPartEnding[] = ".part";
constexpr char kPartBin[] = "particles.bin";
constexpr char kNofxFile[] = "fx/Generic/Generic_pow.part";
// The load and the lookup both cut names into buffers of this size, so a long path is treated
// alike on both sides.
constexpr int kNameLookupMax = 300;
constexpr float kFadeOutSpan = 256.f;
constexpr float kDefaultVisDist = 10000.f;

// A fixed vector's row must also give its element count, 3, in the fourth column.
constexpr uint32_t kVec = TOK_F32 | FIXED_ARRAY;
constexpr uint32_t kFloats = TOK_F32 | EARRAY;
constexpr uint32_t kInts = TOK_INT | EARRAY;

constexpr StaticDefine kBlendNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Normal", kPartBlendNormal),
    staticDefineInt("Additive", kPartBlendAdditive),
    staticDefineInt("Subtractive", kPartBlendSubtractive),
    staticDefineInt("PremultipliedAlpha", kPartBlendPremultipliedAlpha),
    staticDefineInt("Multiply", kPartBlendMultiply),
    staticDefineInt("SubtractiveInverse", kPartBlendSubtractiveInverse),
    staticDefineEnd(),
};
constexpr StaticDefine kFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("AlwaysDraw", kPartAlwaysDraw),
    staticDefineInt("FadeImmediatelyOnDeath", kPartFadeImmediatelyOnDeath),
    staticDefineInt("Ribbon", kPartRibbon),
    staticDefineInt("IgnoreFxTint", kPartIgnoreFxTint),
    staticDefineEnd(),
};

// Owns the records. The lookup's binary search depends on the order, so a name must not change
// after the sort.
std::vector<ParticleSystemInfo*> g_list;  // sorted by name, no case

// A record without a name compares as "", since strcasecmp must not be given null.
const char* nameOf(const ParticleSystemInfo* p) { return p->name ? p->name : ""; }

// The copy is made before the old string is freed, so text may point into the field itself. If the
// allocation fails the field becomes null, which nameOf reads as "".
void setString(char** field, const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    std::free(*field);
    *field = copy;
}

// The sort, the duplicate check and the lookup must share this one order, or the binary search
// would miss entries.
int compareNames(const char* a, const char* b) { return strcasecmp(a, b); }

// A power list repeats its own values from the start up to its full length; empty is one 0.
template <typename T, typename Push>
void fillList(T** list, int length, Push push) {
    // Guarantees at least one value, so the modulo below never divides by 0.
    if (eaSize(list) == 0) push(list, T(0));
    // n stays at the size before the loop: {3, 5} filled to 6 gives 3, 5, 3, 5, 3, 5. Taking the
    // growing size instead would make i % size 0 and repeat just the first value. A list already
    // long enough is left alone.
    for (int i = eaSize(list), n = eaSize(list); i < length; ++i) push(list, (*list)[i % n]);
}
void fillFloats(float** list, int length) { fillList(list, length, [](float** l, float v) { eafPush(l, v); }); }
void fillInts(int** list, int length) { fillList(list, length, [](int** l, int v) { eaiPush(l, v); }); }

}  // namespace

// Picks the smallest grid that holds the frames: 5 frames take the 8-frame row, 4 columns with
// cells 0.25 wide and 0.5 high. A count of 0 gets the one-cell grid, the whole texture.
void partFlipBookGrid(float frames, PartTexLayer* layer) {
    struct Grid {
        float frames;
        int columns;
        float u, v;
    };
    // Rows must stay in ascending order of frames, because the first fit wins. The scales are one
    // over the columns and one over the rows, so 32 frames are 8 columns by 4 rows.
    static constexpr Grid kGrids[] = {{1, 1, 1, 1},        {2, 2, 0.5f, 1},      {4, 2, 0.5f, 0.5f},
                                      {8, 4, 0.25f, 0.5f}, {16, 4, 0.25f, 0.25f}, {32, 8, 0.125f, 0.25f}};
    for (const Grid& g : kGrids) {
        if (frames <= g.frames) {
            layer->columns = g.columns;
            layer->uScale = g.u;
            layer->vScale = g.v;
            return;
        }
    }
    // Beyond 32 frames the 32-frame grid: an unset grid would make the flip book divide by 0.
    partFlipBookGrid(32, layer);
}

// A layer with an empty or unknown texture name falls back to the white texture, and its grid is
// still set from the frame count.
void partTexLayerPrepare(const char* textureName, float frames, PartTexLayer* layer) {
    layer->texture = textureName && textureName[0] ? texFind(textureName) : nullptr;
    if (layer->texture) texLoad(layer->texture, kTexLoadInBackground, kTexUseParticles, 0);
    else layer->texture = texWhite();
    partFlipBookGrid(frames, layer);
}

// Rows reach their fields by byte offset alone, so nothing checks a row's token against the
// field's type. Change both together.
#define PS(field) offsetof(ParticleSystemInfo, field)
const ParseTableRow ParseParticleSystemInfo[] = {
    {"System", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Name", TOK_CURRENTFILE_X | INDIRECT, PS(name), 0, nullptr, 0},
    {"FrontOrLocalFacing", TOK_INT, PS(frontOrLocalFacing), 0, nullptr, 0},
    {"WorldOrLocalPosition", TOK_INT, PS(worldOrLocalPosition), 0, nullptr, 0},
    {"TimeToFull", TOK_F32, PS(timeToFull), 10, nullptr, 0},
    {"KickStart", TOK_INT, PS(kickStart), 0, nullptr, 0},
    {"NewPerFrame", kFloats, PS(newPerFrame), 0, nullptr, 0},
    {"Burst", kInts, PS(burst), 0, nullptr, 0},
    {"BurbleAmplitude", kFloats, PS(burbleAmplitude), 0, nullptr, 0},
    {"BurbleType", TOK_INT, PS(burbleType), 0, nullptr, 0},
    {"BurbleFrequency", TOK_F32, PS(burbleFrequency), 0, nullptr, 0},
    {"BurbleThreshold", TOK_F32, PS(burbleThreshold), 0, nullptr, 0},
    {"MoveScale", TOK_F32, PS(moveScale), 0, nullptr, 0},
    {"EmissionType", TOK_INT, PS(emissionType), 0, nullptr, 0},
    {"EmissionStartJitter", kFloats, PS(emissionStartJitter), 0, nullptr, 0},
    {"EmissionRadius", TOK_F32, PS(emissionRadius), 0, nullptr, 0},
    {"EmissionHeight", TOK_F32, PS(emissionHeight), 0, nullptr, 0},
    {"EmissionLifeSpan", TOK_F32, PS(emissionLifeSpan), 0, nullptr, 0},
    {"EmissionLifeSpanJitter", TOK_F32, PS(emissionLifeSpanJitter), 0, nullptr, 0},
    {"Spin", TOK_INT, PS(spin), 0, nullptr, 0},
    {"SpinJitter", TOK_INT, PS(spinJitter), 0, nullptr, 0},
    {"OrientationJitter", TOK_INT, PS(orientationJitter), 0, nullptr, 0},
    {"Magnetism", TOK_F32, PS(magnetism), 0, nullptr, 0},
    {"Gravity", TOK_F32, PS(gravity), 0, nullptr, 0},
    {"KillOnZero", TOK_INT, PS(killOnZero), 0, nullptr, 0},
    {"Terrain", TOK_INT, PS(terrain), 0, nullptr, 0},
    {"InitialVelocity", kFloats, PS(initialVelocity), 0, nullptr, 0},
    {"InitialVelocityJitter", kFloats, PS(initialVelocityJitter), 0, nullptr, 0},
    {"VelocityJitter", kVec, PS(velocityJitter), 3, nullptr, 0},
    {"TightenUp", TOK_F32, PS(tightenUp), 0, nullptr, 0},
    {"SortBias", TOK_F32, PS(sortBias), 0, nullptr, 0},
    {"Drag", TOK_F32, PS(drag), 0, nullptr, 0},
    {"Stickiness", TOK_F32, PS(stickiness), 0, nullptr, 0},
    {"ColorOffset", kVec, PS(colorOffset), 3, nullptr, 0},
    {"ColorOffsetJitter", kVec, PS(colorOffsetJitter), 3, nullptr, 0},
    {"Alpha", kInts, PS(alpha), 0, nullptr, 0},
    {"ColorChangeType", TOK_INT, PS(colorChangeType), 0, nullptr, 0},
    FX_COLOR_PATH_ROWS(PS(colors)),
    {"FadeInBy", TOK_F32, PS(fadeInBy), 0, nullptr, 0},
    {"FadeOutStart", TOK_F32, PS(fadeOutStart), 0, nullptr, 0},
    {"FadeOutBy", TOK_F32, PS(fadeOutBy), 0, nullptr, 0},
    {"DieLikeThis", TOK_FIXEDSTRING, PS(dieLikeThis), kPartDieLikeThisSize, nullptr, 0},
    {"DeathAgeToZero", TOK_U8, PS(deathAgeToZero), 0, nullptr, 0},
    {"StartSize", kFloats, PS(startSize), 0, nullptr, 0},
    {"StartSizeJitter", TOK_F32, PS(startSizeJitter), 0, nullptr, 0},
    {"Blend_mode", TOK_INT, PS(blendMode), 0, kBlendNames, 0},
    {"TextureName", TOK_FIXEDSTRING, PS(textureName[0]), kPartTextureNameSize, nullptr, 0},
    {"TextureName2", TOK_FIXEDSTRING, PS(textureName[1]), kPartTextureNameSize, nullptr, 0},
    {"TexScroll1", kVec, PS(texScroll[0]), 3, nullptr, 0},
    {"TexScroll2", kVec, PS(texScroll[1]), 3, nullptr, 0},
    {"TexScrollJitter1", kVec, PS(texScrollJitter[0]), 3, nullptr, 0},
    {"TexScrollJitter2", kVec, PS(texScrollJitter[1]), 3, nullptr, 0},
    {"AnimFrames1", TOK_F32, PS(animFrames[0]), 0, nullptr, 0},
    {"AnimFrames2", TOK_F32, PS(animFrames[1]), 0, nullptr, 0},
    {"AnimPace1", TOK_F32, PS(animPace[0]), 0, nullptr, 0},
    {"AnimPace2", TOK_F32, PS(animPace[1]), 0, nullptr, 0},
    {"AnimType1", TOK_INT, PS(animType[0]), 0, nullptr, 0},
    {"AnimType2", TOK_INT, PS(animType[1]), 0, nullptr, 0},
    {"EndSize", kFloats, PS(endSize), 0, nullptr, 0},
    {"ExpandRate", TOK_F32, PS(expandRate), 0, nullptr, 0},
    {"ExpandType", TOK_INT, PS(expandType), 0, nullptr, 0},
    {"StreakType", TOK_INT, PS(streakType), 0, nullptr, 0},
    {"StreakScale", TOK_F32, PS(streakScale), 0, nullptr, 0},
    {"StreakOrient", TOK_INT, PS(streakOrient), 0, nullptr, 0},
    {"StreakDirection", TOK_INT, PS(streakDirection), 0, nullptr, 0},
    {"VisRadius", TOK_F32, PS(visRadius), 0, nullptr, 0},
    {"VisDist", TOK_F32, PS(visDist), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, PS(flags), 0, kFlagNames, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef PS

// The list holds pointers to separately allocated records, which lets the load move them into
// g_list and drop just the array.
const ParseTableRow ParseParticleSystemInfoList[] = {
    {"System", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParticleSystemInfoList, systems),
     sizeof(ParticleSystemInfo), ParseParticleSystemInfo, 0},
    {},
};

// Pointers obtained earlier from the lookup or by index are invalid after this.
void partFreeSystemInfos() {
    for (ParticleSystemInfo* p : g_list) {
        // The colour table has no row in the parse table, so StructDestroy cannot know of it and
        // it is freed by hand first.
        std::free(p->colorTable);
        p->colorTable = nullptr;
        StructDestroy(ParseParticleSystemInfo, p);
    }
    g_list.clear();
}

int partSystemInfoCount() { return int(g_list.size()); }
// Indexes follow the sorted order and change with a reload. The record is returned as it stands,
// without being prepared.
ParticleSystemInfo* partSystemInfoAt(int index) {
    return index >= 0 && index < int(g_list.size()) ? g_list[size_t(index)] : nullptr;
}

// The old list goes first, and whatever was parsed is taken over even when the loader reports
// failure; the result just passes that report on.
bool partPreloadSystems() {
    loadStartPrintf("Preloading particles..");
    partFreeSystemInfos();
    ParticleSystemInfoList list{};
    const bool ok = fxLoadDefinitionFiles(
        kPartFolder, kPartEnding, kPartBin, kNofxFile, ParseParticleSystemInfoList, sizeof list, &list,
        [](void* l) { return eaSize(&static_cast<ParticleSystemInfoList*>(l)->systems) > 0; });
    for (int i = 0; i < eaSize(&list.systems); ++i) {
        ParticleSystemInfo* p = list.systems[i];
        char name[kNameLookupMax];
        stripPathBeforeFx(nameOf(p), name, int(sizeof name));
        setString(&p->name, name);
        // One nonzero axis is enough: (0, 0.5, 0) sets the bit.
        if (p->velocityJitter[0] != 0 || p->velocityJitter[1] != 0 || p->velocityJitter[2] != 0)
            p->internalFlags |= kPartInfoVelocityJitter;
        // These fields are not parsed. The table pointer must be null here because preparation
        // frees it before storing a new one.
        p->prepared = 0;
        p->colorTable = nullptr;
        p->colorTableLength = 0;
        g_list.push_back(p);
    }
    // Releases the pointer array alone; the records now belong to g_list.
    eaDestroy(reinterpret_cast<void***>(&list.systems));
    // Equal names keep their load order, and lower_bound stops at the first of them, so the first
    // one loaded is the one found.
    std::stable_sort(g_list.begin(), g_list.end(), [](const ParticleSystemInfo* a, const ParticleSystemInfo* b) {
        return compareNames(nameOf(a), nameOf(b)) < 0;
    });
    if (g_gameVars.fxdebug) {
        // Sorting has put equal names side by side, so comparing neighbours finds them. Duplicates
        // are reported but stay in the list.
        for (size_t i = 1; i < g_list.size(); ++i)
            if (compareNames(nameOf(g_list[i - 1]), nameOf(g_list[i])) == 0)
                Errorf("Two Systems defined in one .part file: %s", nameOf(g_list[i]));
    }
    loadEndPrintf("%s", "");
    return ok;
}

// Must run once per load, which the prepared flag ensures: a second pass would remap
// burbleThreshold again, turning 0.5 into 0 and then -1.
void partPrepareSystemInfo(ParticleSystemInfo* p) {
    if (!p || p->prepared) return;
    for (int l = 0; l < 2; ++l) {
        partTexLayerPrepare(p->textureName[l], p->animFrames[l], &p->layers[l]);
    }
    fillFloats(&p->newPerFrame, 2);
    fillInts(&p->burst, 2);
    fillFloats(&p->burbleAmplitude, 2);
    fillFloats(&p->startSize, 2);
    fillFloats(&p->endSize, 2);
    fillInts(&p->alpha, 2);
    // Six entries are two runs of three: a definition with three values has them repeated for the
    // second run, and a single value fills all six.
    fillFloats(&p->emissionStartJitter, 6);
    fillFloats(&p->initialVelocity, 6);
    fillFloats(&p->initialVelocityJitter, 6);
    // A 0 counts as unset, so {128, 0} becomes 128, 255 and an omitted list becomes 255, 255. The
    // fill above must come first, as it guarantees both entries exist.
    for (int i = 0; i < 2; ++i)
        if (p->alpha[i] == 0) p->alpha[i] = 255;
    if (p->visDist == 0) p->visDist = kDefaultVisDist;
    // Limits the length of the fade: a start of 100 and an end of 500 give an end of 356.
    if (p->fadeOutBy > p->fadeOutStart + kFadeOutSpan) p->fadeOutBy = p->fadeOutStart + kFadeOutSpan;
    // Maps 0..1 onto -1..1, so 0.25 becomes -0.5 and an omitted threshold becomes -1.
    p->burbleThreshold = 2 * p->burbleThreshold - 1;
    if (p->burbleFrequency == 0) p->burbleFrequency = 1;
    // A black first stop counts as unset and turns white; (1, 0, 0) is kept. This has to precede
    // the table, which is built from the stops.
    uint8_t* start = p->colors.stops[0].rgb;
    if (start[0] == 0 && start[1] == 0 && start[2] == 0) start[0] = start[1] = start[2] = 255;
    // The first segment starts at stop 0's own time slot ("Rgb4Time"); cleared once built.
    std::vector<uint8_t> table = fxColorPathTable(&p->colors, nullptr, false);
    std::free(p->colorTable);
    p->colorTable = static_cast<uint8_t*>(std::malloc(table.size()));
    if (p->colorTable) std::memcpy(p->colorTable, table.data(), table.size());
    // Counted in colours, not bytes: 300 bytes are 100 entries. A failed allocation leaves length
    // 0, and the record still counts as prepared.
    p->colorTableLength = p->colorTable ? int(table.size() / 3) : 0;
    p->colors.stops[0].time = 0;
    p->prepared = 1;
}

// Returns null for a null or unknown name. The record stays owned by the list, and the first
// successful lookup also requests its textures.
ParticleSystemInfo* partGetSystemInfo(const char* name) {
    if (!name) return nullptr;
    char key[kNameLookupMax];
    stripPathBeforeFx(name, key, int(sizeof key));
    auto it = std::lower_bound(g_list.begin(), g_list.end(), key, [](const ParticleSystemInfo* p, const char* k) {
        return compareNames(nameOf(p), k) < 0;
    });
    // lower_bound gives the first name not less than the key, which may be a different, later
    // name, so equality is checked separately.
    if (it == g_list.end() || compareNames(nameOf(*it), key) != 0) {
        gfxWarningf(1, "PART: Failed to get system %s", name);
        if (g_gameVars.fxdebug) Errorf("Missing particle system %s", key);
        return nullptr;
    }
    partPrepareSystemInfo(*it);
    return *it;
}

// Effect definitions: parse tables of the ".fx" format, the load with its cache, the sorted
// lookup, the load-time checks and the first-use derivations.
#include "fx/fxinfo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "anim/seqstate.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/staticdefine.h"
#include "core/stringcache.h"
#include "entity/bones.h"
#include "fx/fxbhvr.h"
#include "file/conprint.h"
#include "file/file.h"
#include "graphics/warnlog.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/textutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "world/objlib.h"

namespace {

constexpr char kFxFolder[] = "fx";
constexpr char kFxEnding[] = ".fx";
constexpr char kFxBin[] = "fxinfo.bin";
constexpr char kFxDummy[] = "fx/generic/dummy.fx";
constexpr char kNullBhvr[] = "behaviors/null.bhvr";
constexpr char kCycleNoLifespan[] =
    "The FX %s has an event On CYCLE, but has no lifespan!  Things will build up forever.";

// The two string kinds have different owners. kText strings belong to the record and are replaced
// through setString, which frees the old text. kPool strings live in the shared cache and are
// replaced by assigning a stringCacheAdd result, so passing one to setString would free memory the
// record doesn't own.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kLines = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

constexpr StaticDefine kFxFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("SoundOnly", kFxSoundOnly),
    staticDefineInt("InheritAlpha", kFxInheritAlpha),
    staticDefineInt("IsArmor", kFxIsArmor),
    staticDefineInt("InheritAnimScale", kFxInheritAnimScale),
    staticDefineInt("DontInheritBits", kFxDontInheritBits),
    staticDefineInt("DontSuppress", kFxDontSuppress),
    staticDefineInt("DontInheritTexFromCostume", kFxDontInheritTexFromCostume),
    staticDefineInt("UseSkinTint", kFxUseSkinTint),
    staticDefineInt("IsShield", kFxIsShield),
    staticDefineInt("IsWeapon", kFxIsWeapon),
    staticDefineInt("NotCompatibleWithAnimalHead", kFxNotCompatibleWithAnimalHead),
    staticDefineInt("InheritGeoScale", kFxInheritGeoScale),
    staticDefineInt("UseTargetSeq", kFxUseTargetSeq),
    staticDefineEnd(),
};

// Local, Start, Posit, StartPositOnly and PositOnly are shorthands. fxInitFxInfo turns each into
// Create with a fixed pair of inherit and update masks, so after first use those five types no
// longer occur in a definition.
constexpr StaticDefine kEventTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Create", kFxEventCreate),
    staticDefineInt("Destroy", kFxEventDestroy),
    staticDefineInt("Local", kFxEventLocal),
    staticDefineInt("Start", kFxEventStart),
    staticDefineInt("Posit", kFxEventPosit),
    staticDefineInt("StartPositOnly", kFxEventStartPositOnly),
    staticDefineInt("PositOnly", kFxEventPositOnly),
    staticDefineInt("SetState", kFxEventSetState),
    staticDefineInt("IncludeFx", kFxEventIncludeFx),
    staticDefineInt("SetLight", kFxEventSetLight),
    staticDefineEnd(),
};

constexpr StaticDefine kTransformNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kFxTransformNone),
    staticDefineInt("Position", kFxTransformPosition),
    staticDefineInt("Rotation", kFxTransformRotation),
    staticDefineInt("Scale", kFxTransformScale),
    staticDefineInt("All", kFxTransformAll),
    staticDefineInt("SuperRotation", kFxTransformSuperRotation),
    staticDefineEnd(),
};

constexpr StaticDefine kEventFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("AdoptParentEntity", kFxEventAdoptParentEntity),
    staticDefineInt("NoReticle", kFxEventNoReticle),
    staticDefineInt("PowerLoopingSound", kFxEventPowerLoopingSound),
    staticDefineInt("OneAtATime", kFxEventOneAtATime),
    staticDefineEnd(),
};

constexpr StaticDefine kCRotationNames[] = {
    staticDefineIntRows(),
    staticDefineInt("UseCollisionNormal", 0),
    staticDefineInt("UseWorldUp", 1),
    staticDefineEnd(),
};

// The newline is the end token, so one written line becomes one FxLine. For a Part line, tokens[0]
// is the file name and whatever follows it on the line lands in the later tokens.
const ParseTableRow kLineTable[] = {
    {"Tokens", TOK_FIXEDSTRING | INDIRECT | EARRAY | STRUCTPARAM, offsetof(FxLine, tokens), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kInputTable[] = {
    {"InpName", kText, offsetof(FxInput, name), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kSplatTable[] = {
    {"Texture1", kText | STRUCTPARAM, offsetof(FxSplat, texture1), 0, nullptr, 0},
    {"Texture2", kText | STRUCTPARAM, offsetof(FxSplat, texture2), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kSoundTable[] = {
    {"Name", kText | STRUCTPARAM, offsetof(FxSound, name), 0, nullptr, 0},
    {"Radius", TOK_F32 | STRUCTPARAM, offsetof(FxSound, radius), 100, nullptr, 0},
    {"Ramp", TOK_F32 | STRUCTPARAM, offsetof(FxSound, ramp), 20, nullptr, 0},
    {"Volume", TOK_F32 | STRUCTPARAM, offsetof(FxSound, volume), 1, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define EV(field) offsetof(FxEvent, field)
// The number after the offset depends on the row's kind: an element size for embedded structs, an
// element count for fixed arrays such as Power. Part and Part1 to Part5 share one offset, so they
// all fill the same array and kFxMaxPartsPerEvent applies to their total.
const ParseTableRow kEventTable[] = {
    {"EName", kText, EV(name), 0, nullptr, 0},
    {"Type", TOK_INT, EV(type), kFxEventCreate, kEventTypeNames, 0},
    {"Inherit", TOK_FLAGS, EV(inherit), 0, kTransformNames, 0},
    {"Update", TOK_FLAGS, EV(update), 0, kTransformNames, 0},
    {"At", kPool, EV(at), 0, nullptr, 0},
    {"Bhvr", kText, EV(bhvr), 0, nullptr, 0},
    {"BhvrOverride", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, EV(bhvrOverride), sizeof(Behavior), ParseBehavior, 0},
    {"JEvent", kText, EV(jEvent), 0, nullptr, 0},
    {"CEvent", kText, EV(cEvent), 0, nullptr, 0},
    {"CThresh", TOK_F32, EV(cThresh), 0, nullptr, 0},
    {"CDestroy", TOK_U8, EV(cDestroy), 0, nullptr, 0},
    {"JDestroy", TOK_U8, EV(jDestroy), 0, nullptr, 0},
    {"CRotation", TOK_FLAGS, EV(cRotation), 0, kCRotationNames, 0},
    {"ParentVelocityFraction", TOK_F32, EV(parentVelocityFraction), 0, nullptr, 0},
    {"HardwareOnly", TOK_BOOLFLAG, EV(hardwareOnly), 0, nullptr, 0},
    {"SoftwareOnly", TOK_BOOLFLAG, EV(softwareOnly), 0, nullptr, 0},
    {"PhysicsOnly", TOK_BOOLFLAG, EV(physicsOnly), 0, nullptr, 0},
    {"CameraSpace", TOK_BOOLFLAG, EV(cameraSpace), 0, nullptr, 0},
    {"RayLength", TOK_F32, EV(rayLength), 0, nullptr, 0},
    {"AtRayFx", kText, EV(atRayFx), 0, nullptr, 0},
    {"Geom", kLines, EV(geoms), sizeof(FxLine), kLineTable, 0},
    {"Cape", kLines, EV(capes), sizeof(FxLine), kLineTable, 0},
    {"AltPiv", TOK_INT, EV(altPiv), 0, nullptr, 0},
    {"AnimPiv", kText, EV(animPiv), 0, nullptr, 0},
    {"Part", kLines, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Part1", kLines | REDUNDANTNAME, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Part2", kLines | REDUNDANTNAME, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Part3", kLines | REDUNDANTNAME, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Part4", kLines | REDUNDANTNAME, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Part5", kLines | REDUNDANTNAME, EV(parts), sizeof(FxLine), kLineTable, 0},
    {"Anim", kText, EV(anim), 0, nullptr, 0},
    {"SetState", kPool, EV(setState), 0, nullptr, 0},
    {"ChildFx", kText, EV(childFx), 0, nullptr, 0},
    {"Magnet", kText, EV(magnet), 0, nullptr, 0},
    {"LookAt", kText, EV(lookAt), 0, nullptr, 0},
    {"PMagnet", kText, EV(pMagnet), 0, nullptr, 0},
    {"POther", kText, EV(pOther), 0, nullptr, 0},
    {"Splat", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, EV(splats), sizeof(FxSplat), kSplatTable, 0},
    {"Sound", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, EV(sounds), sizeof(FxSound), kSoundTable, 0},
    {"SoundNoRepeat", TOK_INT, EV(soundNoRepeat), 0, nullptr, 0},
    {"WorldGroup", kText, EV(worldGroup), 0, nullptr, 0},
    {"Power", TOK_U8 | FIXED_ARRAY, EV(power), 2, nullptr, 0},
    {"LifeSpan", TOK_F32, EV(lifeSpan), 0, nullptr, 0},
    {"LifeSpanJitter", TOK_F32, EV(lifeSpanJitter), 0, nullptr, 0},
    {"While", kLines, EV(whiles), sizeof(FxLine), kLineTable, 0},
    {"Until", kLines, EV(untils), sizeof(FxLine), kLineTable, 0},
    {"Flags", TOK_FLAGS, EV(flags), 0, kEventFlagNames, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef EV

#define CO(field) offsetof(FxCondition, field)
// On may be left out of a condition. It then stays null through fxInfoValidate and gets its
// default only in fxInitFxInfo, so code that runs before that must test it.
const ParseTableRow kConditionTable[] = {
    {"On", kPool, CO(on), 0, nullptr, 0},
    {"Time", TOK_F32, CO(time), 0, nullptr, 0},
    {"DayStart", TOK_F32, CO(dayStart), 0, nullptr, 0},
    {"DayEnd", TOK_F32, CO(dayEnd), 0, nullptr, 0},
    {"Dist", TOK_F32, CO(dist), 0, nullptr, 0},
    {"Chance", TOK_F32, CO(chance), 0, nullptr, 0},
    {"DoMany", TOK_U8, CO(doMany), 0, nullptr, 0},
    {"Repeat", TOK_U8, CO(repeat), 0, nullptr, 0},
    {"RepeatJitter", TOK_U8, CO(repeatJitter), 0, nullptr, 0},
    {"Random", TOK_U8, CO(random), 0, nullptr, 0},
    {"TriggerBits", kLines, CO(triggerBits), sizeof(FxLine), kLineTable, 0},
    {"ForceThreshold", TOK_F32, CO(forceThreshold), 0, nullptr, 0},
    {"Event", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, CO(events), sizeof(FxEvent), kEventTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef CO

#define FI(field) offsetof(FxInfo, field)
// Name is taken from the file being parsed, not from written text, so it arrives with whatever
// path the parser used. The load and reload steps cut it down to the form that fxGetFxInfo
// searches for. The derived data has no row here, so the parser neither stores nor frees it.
const ParseTableRow kFxInfoTable[] = {
    {"FxInfo", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Name", TOK_CURRENTFILE_X | INDIRECT, FI(name), 0, nullptr, 0},
    {"FileAge", TOK_TIMESTAMP, FI(fileAge), 0, nullptr, 0},
    {"LifeSpan", TOK_INT, FI(lifeSpan), 0, nullptr, 0},
    {"Lighting", TOK_INT, FI(lighting), 0, nullptr, 0},
    {"Input", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, FI(inputs), sizeof(FxInput), kInputTable, 0},
    {"Condition", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, FI(conditions), sizeof(FxCondition), kConditionTable, 0},
    {"Flags", TOK_FLAGS, FI(flags), 0, kFxFlagNames, 0},
    {"PerformanceRadius", TOK_F32, FI(performanceRadius), 0, nullptr, 0},
    {"OnForceRadius", TOK_F32, FI(onForceRadius), 0, nullptr, 0},
    {"AnimScale", TOK_F32, FI(animScale), 1, nullptr, 0},
    {"ClampMinScale", TOK_F32 | FIXED_ARRAY, FI(clampMinScale), 3, nullptr, 0},
    {"ClampMaxScale", TOK_F32 | FIXED_ARRAY, FI(clampMaxScale), 3, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef FI

struct TriggerName {
    const char* name;
    uint32_t bits;
};
constexpr TriggerName kTriggers[] = {
    {"none", 0},
    {"time", kFxTrigTime},
    {"timeofday", kFxTrigTimeOfDay},
    {"primedied", kFxTrigPrimeDied},
    {"primehit", kFxTrigPrimeHit},
    {"primebeamhit", kFxTrigPrimeBeamHit},
    {"cycle", kFxTrigCycle},
    {"prime1hit", kFxTrigPrime1Hit},
    {"prime2hit", kFxTrigPrime2Hit},
    {"prime3hit", kFxTrigPrime3Hit},
    {"prime4hit", kFxTrigPrime4Hit},
    {"prime5hit", kFxTrigPrime5Hit},
    {"prime6hit", kFxTrigPrime6Hit},
    {"prime7hit", kFxTrigPrime7Hit},
    {"prime8hit", kFxTrigPrime8Hit},
    {"prime9hit", kFxTrigPrime9Hit},
    {"prime10hit", kFxTrigPrime10Hit},
    {"triggerbits", kFxTrigTriggerBits},
    {"death", kFxTrigDeath},
    {"collision", kFxTrigCollision},
    {"force", kFxTrigForce},
    {"defaultSurface", kFxTrigDefaultSurface},
};

// Holds the loaded definitions, sorted by name once fxInfoLoadCallback has run. A record passes
// two stages: fxInfoValidate at load, then fxInitFxInfo the first time fxGetFxInfo finds it.
// Pointers handed out stay good until fxInfoFreeAll, which each full load calls first.
FxInfoList g_list{};
bool g_listInit = false;
FxInfoHooks g_hooks{};
// Records made by fxInfoReloadFile; kept for the process, as holders may point at them.
std::vector<std::unique_ptr<FxInfoList>> g_reloaded;

// The parser's field setup runs on first access, so fxInfoFreeAll and the counting functions can
// be called before anything has been loaded.
FxInfoList* list() {
    if (!g_listInit) {
        StructInitFields(sizeof g_list, &g_list, ParseFxInfoList);
        g_listInit = true;
    }
    return &g_list;
}

int eventCount(const FxCondition* c) { return eaSize(&c->events); }
int conditionCount(const FxInfo* info) { return eaSize(&info->conditions); }
const char* fileOf(const FxInfo* info) { return info->name ? info->name : ""; }

// Validation, initialisation and the hue computation may each be the first to need this block, so
// whichever comes first creates it. The record owns it through a raw pointer that freeDerived must
// delete before the parser clears the record.
FxInfoDerived& derivedOf(FxInfo* info) {
    if (!info->derived) info->derived = new FxInfoDerived();
    return *info->derived;
}

// Replaces a parser-owned string (malloc'd) with a copy of text.
void setString(char** field, const char* text) {
    // The copy is made before the old string is freed, so text may point into the field being
    // replaced. Null text, or a failed allocation, leaves the field null.
    char* copy = text ? static_cast<char*>(std::malloc(std::strlen(text) + 1)) : nullptr;
    if (copy) std::strcpy(copy, text);
    std::free(*field);
    *field = copy;
}

// Null and empty names are left alone. Running it again on its own result is harmless, which
// matters because part names pass through here both in validation and in initialisation: in
// weapons/fire.fx, ":spark.part" becomes "weapons/spark.part", and with the colon gone the second
// pass changes nothing.
void fixRelative(char** field, const FxInfo* info) {
    if (!*field || !**field) return;
    char buffer[kFxNameLoadMax];
    std::snprintf(buffer, sizeof buffer, "%s", *field);
    fxFixRelativeName(buffer, int(sizeof buffer), fileOf(info));
    if (std::strcmp(buffer, *field) != 0) setString(field, buffer);
}

// Only the first token of a line is treated as a path; the others stay as written. Geom lines are
// not passed through here, as their first token is a name looked up in the object library.
void fixLineHeads(FxLine** lines, const FxInfo* info) {
    for (int i = 0; i < eaSize(&lines); ++i) {
        if (eaSize(&lines[i]->tokens) > 0) fixRelative(&lines[i]->tokens[0], info);
    }
}

// Each token's bit; unknown names warn one at a time.
void lineToBits(const FxLine* line, uint32_t* bits) {
    // An unknown token does not stop the line, so its neighbours still set their bits. Callers
    // hand in cleared words, since nothing is reset here.
    for (int i = 0; i < eaSize(&line->tokens); ++i) {
        if (!seqSetStateFromString(bits, line->tokens[i]))
            gfxWarningf(1, "FX: I don't recognize the bit %s", line->tokens[i]);
    }
}

// Decides whether a name used by an event counts as an input of the effect: one of four fixed
// names, or a bone whose id is 0 to 98. A single T_ or C_ prefix is dropped before the bone
// lookup, so "T_X" is accepted exactly when "X" is such a bone or the whole name is one of the
// fixed ones.
bool inputTaken(const char* name) {
    if (nocase::equal(name, "Origin") || nocase::equal(name, "Target") || nocase::equal(name, "Root") ||
        nocase::equal(name, "T_Root"))
        return true;
    const char* bone = name;
    if (nocase::startsWith(bone, "T_") || nocase::startsWith(bone, "C_")) bone += 2;
    const int id = boneIdFromName(bone);
    return id >= 0 && id < 99;
}

// Names differing only in case count as the same, and the first spelling seen is kept in its
// place. The cached copy is what lets the pointers live on in the derived data independently of
// the event's own strings.
void addCandidate(std::vector<const char*>& list, const char* name) {
    if (!name || !*name) return;
    for (const char* have : list) {
        if (nocase::equal(have, name)) return;
    }
    list.push_back(stringCacheAdd(name));
}

bool syntaxError() {
    gfxWarningf(1, "FXINFO: Syntax Error.");
    return false;
}

// Gives degrees from 0 up to 360, or -1 for greys, which callers must test before using the
// result. Orange (255, 128, 0) has red as its maximum and gives 0.502 * 60, about 30. Pink (255,
// 0, 128) gives about -30, which the wrap turns into 330.
void rgbToHueDegrees(const uint8_t c[3], float* hue) {
    const float r = c[0] / 255.f, g = c[1] / 255.f, b = c[2] / 255.f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = mx - mn;
    if (d <= 0) {
        *hue = -1;  // grey: no hue
        return;
    }
    float h;
    if (mx == r) h = (g - b) / d;
    else if (mx == g) h = 2 + (b - r) / d;
    else h = 4 + (r - g) / d;
    h *= 60;
    if (h < 0) h += 360;
    *hue = h;
}

int compareInfos(const FxInfo* a, const FxInfo* b) { return nocase::compare(fileOf(a), fileOf(b)); }

// fxGetFxInfo does a binary search with the same case-insensitive comparison, so the two must
// change together. The stable sort leaves definitions of equal name in load order, and the search
// then finds the first of them.
void sortList(FxInfoList* l) {
    const int n = eaSize(&l->infos);
    if (n > 1) std::stable_sort(l->infos, l->infos + n, [](const FxInfo* a, const FxInfo* b) { return compareInfos(a, b) < 0; });
}

// A binary that loads but holds no definitions counts as a failure, which sends fxLoadFxInfos to
// the text files.
bool loadFromBin(FxInfoList* l) {
    int textLoaded = 0;
    return ParserLoadFiles(kFxFolder, kFxEnding, kFxBin, PARSER_QUIET, ParseFxInfoList, l, nullptr, &textLoaded, nullptr) &&
           eaSize(&l->infos) > 0;
}

// Failing to find or create the destination is silent, because the text has already been parsed
// and the running program doesn't depend on the file.
void writeBin(const FxInfoList* l) {
    char disk[kFilePathSize];
    const std::string path = std::string(kParserBinFolder) + kFxBin;
    if (!fileLocateWrite(path.c_str(), disk, sizeof disk) || !makeDirectoriesForFile(disk)) return;
    ParserWriteBinaryFile(nullptr, path.c_str(), ParseFxInfoList, l, nullptr, 0);
}

// Must run before StructClearFields on the same list: afterwards the records are gone and their
// derived blocks could no longer be reached.
void freeDerived(FxInfoList* l) {
    for (int i = 0; i < eaSize(&l->infos); ++i) {
        delete l->infos[i]->derived;
        l->infos[i]->derived = nullptr;
    }
}

}  // namespace

const ParseTableRow ParseFxInfoList[] = {
    {"FxInfo", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(FxInfoList, infos), sizeof(FxInfo), kFxInfoTable, 0},
    {},
};

// The hooks are read when a definition is initialised or its hue computed, and the answers are
// stored with it. Hooks installed later do not alter definitions already done.
void fxInfoSetHooks(const FxInfoHooks& hooks) { g_hooks = hooks; }
const FxInfoHooks& fxInfoHooks() { return g_hooks; }

// Null, "none" and an unknown name all give 0, so a caller can't tell them apart by the result.
uint32_t fxTriggerFromName(const char* name) {
    if (!name) return 0;
    for (const TriggerName& t : kTriggers) {
        if (nocase::equal(t.name, name)) return t.bits;
    }
    return 0;
}

void fxFixRelativeName(char* name, int size, const char* fxName) {
    if (!name || size <= 0) return;
    // Backslashes to '/', doubled slashes collapsed, leading slashes dropped.
    std::string s;
    for (const char* p = name; *p; ++p) {
        const char c = *p == '\\' ? '/' : *p;
        if (c == '/' && !s.empty() && s.back() == '/') continue;
        s += c;
    }
    size_t lead = 0;
    while (lead < s.size() && s[lead] == '/') ++lead;
    // Leading slashes go before the colon is looked for, so "/:a.part" is taken as relative just
    // like ":a.part".
    s.erase(0, lead);
    // A leading colon stands for the folder of the effect: ":a.part" used by "x/y.fx" becomes
    // "x/a.part". The effect's own name has not been normalised here, so both kinds of slash are
    // accepted when finding its folder.
    if (!s.empty() && s[0] == ':') {
        const std::string file = fxName ? fxName : "";
        const size_t cut = file.find_last_of("/\\");
        const std::string folder = cut == std::string::npos ? std::string() : file.substr(0, cut);
        s = folder + "/" + s.substr(1);
    }
    // The result goes back into the caller's buffer and is cut to its size, terminator included.
    std::snprintf(name, size_t(size), "%s", s.c_str());
}

// Indexes are checked against the derived arrays, not the parsed ones, so a record that has not
// been validated or initialised gives null. The pointer is into a vector that fxInfoFreeAll
// destroys, so it must not outlive the definition.
const FxEventDerived* fxEventDerived(const FxInfo* info, int condition, int event) {
    if (!info || !info->derived) return nullptr;
    const auto& conds = info->derived->conditions;
    if (condition < 0 || size_t(condition) >= conds.size()) return nullptr;
    const auto& evs = conds[size_t(condition)].events;
    return event >= 0 && size_t(event) < evs.size() ? &evs[size_t(event)] : nullptr;
}

// Checks every event even after a failure, so one run reports all the problems of a definition. It
// is not a pure check: it also normalises part names and fills in the squared collision
// thresholds. A false result does not remove the record from the loaded list, but makes
// fxInfoReloadFile return null.
bool fxInfoValidate(FxInfo* info) {
    bool ok = true;
    bool cycleReported = false;
    const std::string file = std::string("FX/") + fileOf(info);
    FxInfoDerived& d = derivedOf(info);
    d.conditions.resize(size_t(conditionCount(info)));
    for (int c = 0; c < conditionCount(info); ++c) {
        FxCondition* cond = info->conditions[c];
        FxConditionDerived& cd = d.conditions[size_t(c)];
        cd.events.resize(size_t(eventCount(cond)));
        const bool cycle = cond->on && nocase::equal(cond->on, "cycle");
        for (int e = 0; e < eventCount(cond); ++e) {
            FxEvent* ev = cond->events[e];
            // Each such event fails the definition, but the message is given once per definition
            // because it names only the file.
            if (cycle && ev->lifeSpan == 0) {
                if (!cycleReported) ErrorFilenamef(file.c_str(), kCycleNoLifespan, fileOf(info));
                cycleReported = true;
                ok = false;
            }
            // Kept beside the written value, so that a second validation cannot square it again.
            const float scaled = ev->cThresh * 1000.f;
            // A written threshold of 2 is stored as 2000 squared, 4,000,000. Zero stays zero.
            cd.events[size_t(e)].cThreshSquared = ev->cThresh != 0 ? scaled * scaled : 0;
            for (int p = 0; p < eaSize(&ev->parts); ++p) {
                FxLine* line = ev->parts[p];
                if (eaSize(&line->tokens) < 1) continue;
                fixRelative(&line->tokens[0], info);
                const char* part = line->tokens[0];
                // The suffix is checked on each load, while the file itself is looked for only
                // with fxdebug on and only when the suffix was right.
                if (std::strlen(part) < 5 || !nocase::endsWith(part, ".part")) {
                    ErrorFilenamef(file.c_str(), "References particle system that does not end in .part! ('%s')\n", part);
                    ok = false;
                } else if (g_gameVars.fxdebug && !fileExists((std::string("FX/") + part).c_str())) {
                    ErrorFilenamef(file.c_str(), "References particle system that does not exist! ('%s')\n", part);
                    ok = false;
                }
            }
            // The geometry checks below run only in fxdebug; everything above this line runs on
            // every load.
            if (!g_gameVars.fxdebug) continue;
            for (int g = 0; g < eaSize(&ev->geoms); ++g) {
                FxLine* line = ev->geoms[g];
                // "Parent" is accepted as it stands and not looked up in the object library.
                if (eaSize(&line->tokens) < 1 || nocase::equal(line->tokens[0], "Parent")) continue;
                const ObjectLibraryFile* entry = objectLibraryFindEntry(line->tokens[0]);
                if (!entry || !entry->path) {
                    ErrorFilenamef(file.c_str(), "References geometry that does not exist! ('%s')\n", line->tokens[0]);
                    ok = false;
                }
            }
        }
    }
    return ok;
}

// Turns a validated definition into one ready for use: triggers and bit sets first, then each
// event's defaults and limits, then the list of inputs gathered from the events. It edits the
// parsed record in place, and its steps can be repeated, since a run that fails leaves the record
// to be tried again on the next lookup.
bool fxInitFxInfo(FxInfo* info) {
    if (!info) return false;
    const int conditions = conditionCount(info);
    // The order of the tests matters: conditions[0] may be read only once the count is known not
    // to be zero, and its first event only once it has one.
    if (conditions > kFxMaxConditions || eaSize(&info->inputs) > kFxMaxInputs || conditions == 0 ||
        eventCount(info->conditions[0]) == 0 || info->conditions[0]->events[0]->type == 0)
        return syntaxError();
    FxInfoDerived& d = derivedOf(info);
    d.conditions.resize(size_t(conditions));
    // Cleared because an earlier run may have failed at the input limit after already setting
    // them.
    d.hasDeath = d.hasForce = false;
    d.largestSoundRadius = 0;
    if (info->animScale == 0) info->animScale = 1;
    const std::string file = std::string("FX/") + fileOf(info);

    for (int c = 0; c < conditions; ++c) {
        FxCondition* cond = info->conditions[c];
        FxConditionDerived& cd = d.conditions[size_t(c)];
        cd.trigger = 0;
        // A condition without On waits for its TriggerBits if it has any, and otherwise runs on
        // Time. This must come before the trigger lookup, which would get no bits from a null
        // name.
        if (!cond->on) cond->on = stringCacheAdd(eaSize(&cond->triggerBits) ? "TriggerBits" : "Time");
        if (nocase::equal(cond->on, "force")) d.hasForce = true;
        cd.trigger |= fxTriggerFromName(cond->on);
        if (!cd.trigger) gfxWarningf(1, "FXINFO: Don't recognize trigger: %s", cond->on);
        if (eaSize(&cond->triggerBits) && !(cd.trigger & kFxTrigTriggerBits))
            gfxWarningf(1, "FX: %s, Parent Bits set in condition, with no flag to check parent bits", fileOf(info));
        // Only reported; initialisation carries on with the conditions in their written order.
        if ((cd.trigger & kFxTrigDefaultSurface) && c != conditions - 1)
            ErrorFilenamef(file.c_str(), "Condition with trigger 'default' is not last in the fx script.  Erratic behavior is possible");
        // Each TriggerBits line keeps a bit set of its own. Assigning instead of resizing clears
        // sets left by an earlier run, which lineToBits would otherwise add to.
        cd.lineBits.assign(size_t(eaSize(&cond->triggerBits)), {});
        for (int l = 0; l < eaSize(&cond->triggerBits); ++l) lineToBits(cond->triggerBits[l], cd.lineBits[size_t(l)].data());
        if (cd.trigger & kFxTrigDeath) d.hasDeath = true;
    }

    // Origin goes in first and is always accepted as an input, so it is input 0 in every
    // definition that initialises.
    std::vector<const char*> candidates{stringCacheAdd("Origin")};
    bool visible = false;
    for (int c = 0; c < conditions; ++c) {
        FxCondition* cond = info->conditions[c];
        FxConditionDerived& cd = d.conditions[size_t(c)];
        // Resizing keeps the entries fxInfoValidate made, and with them cThreshSquared. Clearing
        // or reassigning the events here would lose the thresholds, as nothing below computes them
        // again.
        cd.events.resize(size_t(eventCount(cond)));
        for (int e = 0; e < eventCount(cond); ++e) {
            FxEvent* ev = cond->events[e];
            FxEventDerived& ed = cd.events[size_t(e)];
            fixRelative(&ev->bhvr, info);
            fixRelative(&ev->jEvent, info);
            fixRelative(&ev->cEvent, info);
            fixRelative(&ev->childFx, info);
            fixLineHeads(ev->parts, info);
            fixLineHeads(ev->capes, info);
            if (eaSize(&ev->parts) > kFxMaxPartsPerEvent) {
                ErrorFilenamef(file.c_str(), "Error: too many particle systems, can have at most %d, found %d",
                               kFxMaxPartsPerEvent, eaSize(&ev->parts));
                // Lines are taken from the end, so the first kFxMaxPartsPerEvent systems survive
                // in order. eaRemove only detaches the line; StructDestroy then releases it with
                // its tokens.
                while (eaSize(&ev->parts) > kFxMaxPartsPerEvent) {
                    FxLine* extra = static_cast<FxLine*>(eaRemove(reinterpret_cast<void***>(&ev->parts), eaSize(&ev->parts) - 1));
                    StructDestroy(kLineTable, extra);
                }
            }
            if ((cd.trigger & kFxTrigCycle) && ev->lifeSpan == 0) gfxWarningf(1, kCycleNoLifespan, fileOf(info));
            // One event with anything listed here makes the whole effect visible. Sounds do not
            // count, and a child effect counts by being named, without a look at what it contains.
            if (eaSize(&ev->parts) || eaSize(&ev->geoms) || eaSize(&ev->capes) || eaSize(&ev->splats) ||
                (ev->childFx && *ev->childFx) || (ev->worldGroup && *ev->worldGroup) || (ev->anim && *ev->anim))
                visible = true;
            const int sounds = eaSize(&ev->sounds);
            // One entry per sound, at the same index. It stays 0 when the sound has no name or no
            // hook is installed to ask.
            ed.soundLooping.assign(size_t(sounds), 0);
            for (int s = 0; s < sounds; ++s) {
                const FxSound* sound = ev->sounds[s];
                if (VTR_HOOK_INSTALLED(g_hooks, soundIsLooping) && sound->name)
                    ed.soundLooping[size_t(s)] = g_hooks.soundIsLooping(sound->name) ? 1 : 0;
                d.largestSoundRadius = std::max(d.largestSoundRadius, sound->radius);
            }
            // With three sounds, a written 3 is lowered to 2 while 2 is left alone; with a single
            // sound the result is 0. The test for a positive value keeps events with neither
            // sounds nor the setting from being reported.
            if (ev->soundNoRepeat >= sounds && ev->soundNoRepeat > 0) {
                ErrorFilenamef(file.c_str(), "Error: SoundNoRepeat exceeds the number of sounds in the event.");
                // As many as there are sounds would leave nothing to choose from.
                ev->soundNoRepeat = std::max(0, sounds - 1);
            }
            // Defaults, then the cap, then the swap, and the order counts. {5, 0} becomes {5, 10};
            // swapping first would have made it {1, 5}. {12, 3} is capped to {10, 3} and then
            // swapped to {3, 10}.
            if (ev->power[0] == 0) ev->power[0] = 1;
            if (ev->power[1] == 0) ev->power[1] = 10;
            for (uint8_t& level : ev->power) {
                if (level > 10) {
                    level = 10;
                    gfxWarningf(1, "FXINFO: Bad Power Level in this FX");
                }
            }
            if (ev->power[0] > ev->power[1]) {
                gfxWarningf(1, "FXINFO: Bad Power Level in this FX");
                std::swap(ev->power[0], ev->power[1]);
            }
            // A shorthand type overrides whatever Inherit and Update the file gave. Other types
            // keep the written masks.
            switch (ev->type) {
                case kFxEventLocal: ev->inherit = kFxTransformNone; ev->update = kFxTransformAll; break;
                case kFxEventStart: ev->inherit = kFxTransformAll; ev->update = kFxTransformNone; break;
                case kFxEventPosit: ev->inherit = kFxTransformAll; ev->update = kFxTransformPosition; break;
                case kFxEventStartPositOnly: ev->inherit = kFxTransformPosition; ev->update = kFxTransformNone; break;
                case kFxEventPositOnly: ev->inherit = kFxTransformPosition; ev->update = kFxTransformPosition; break;
                default: break;
            }
            // Relies on the shorthand types having consecutive values from Local to PositOnly. On
            // a repeated run the type is already Create, so the switch leaves the masks set the
            // first time.
            if (ev->type >= kFxEventLocal && ev->type <= kFxEventPositOnly) ev->type = kFxEventCreate;
            ed.whileBits.fill(0);
            ed.untilBits.fill(0);
            ed.hasWhile = eaSize(&ev->whiles) > 0;
            ed.hasUntil = eaSize(&ev->untils) > 0;
            // The first While line and the first Until line supply the bits; hasWhile and hasUntil
            // tell an absent line from one whose bits are all zero.
            if (ed.hasWhile) lineToBits(ev->whiles[0], ed.whileBits.data());
            if (ed.hasUntil) lineToBits(ev->untils[0], ed.untilBits.data());
            // Both defaults replace empty as well as null strings, each by the means its storage
            // needs: at is pooled, bhvr is owned. Filling at before the candidates are gathered
            // makes an event without one refer to Origin.
            if (!ev->at || !*ev->at) ev->at = stringCacheAdd("Origin");
            if (!ev->bhvr || !*ev->bhvr) setString(&ev->bhvr, kNullBhvr);
            addCandidate(candidates, ev->at);
            addCandidate(candidates, ev->lookAt);
            addCandidate(candidates, ev->magnet);
            addCandidate(candidates, ev->pOther);
            addCandidate(candidates, ev->pMagnet);
        }
    }

    // The flag follows from the content, so a SoundOnly written in the file is overruled either
    // way. A sound-only effect with a LifeSpan of 1 to 29 also takes its performance radius from
    // its farthest-reaching sound, rounded down: 100.5 gives 100. Otherwise the written radius
    // stands.
    if (!visible) {
        info->flags |= kFxSoundOnly;
        if (info->lifeSpan >= 1 && info->lifeSpan <= 29) info->performanceRadius = std::floor(d.largestSoundRadius);
    } else {
        info->flags &= ~uint32_t(kFxSoundOnly);
    }

    std::vector<const char*> inputs;
    // Inputs keep the order in which the events first named them, apart from the Target swap
    // below.
    for (const char* name : candidates) {
        if (inputTaken(name)) inputs.push_back(name);
    }
    // Each input takes one of the parameters' keyframes: more than they carry can never be met.
    if (inputs.size() > size_t(kFxMaxInputs)) return syntaxError();
    // Moves Target to index 1 if it is among the inputs. The loop starts at 2 because 0 is Origin
    // and a Target at 1 is already in place. Origin, Root, Target becomes Origin, Target, Root.
    for (size_t i = 2; i < inputs.size(); ++i) {
        if (nocase::equal(inputs[i], "Target")) {
            std::swap(inputs[1], inputs[i]);
            break;
        }
    }
    d.inputNames = inputs;
    // Set last, so that a run that returned early is never taken for a finished one by
    // fxGetFxInfo.
    d.initialised = true;
    return true;
}

// Names are reduced to the lookup form before validation, which resolves relative parts against
// them, and before the sort, whose order depends on them. A definition that fails validation stays
// in the list and can still be looked up; the result only says that one failed.
bool fxInfoLoadCallback(FxInfoList* l) {
    bool ok = true;
    for (int i = 0; i < eaSize(&l->infos); ++i) {
        FxInfo* info = l->infos[i];
        char name[kFxNameLoadMax];
        stripPathBeforeFx(fileOf(info), name, int(sizeof name));
        setString(&info->name, name);
        if (!fxInfoValidate(info)) ok = false;
    }
    sortList(l);
    return ok;
}

// Frees the previous definitions first, so every FxInfo pointer obtained earlier is dead after
// this call. With nofx set, just the dummy definition is read, and the binary is neither read nor
// written.
bool fxLoadFxInfos() {
    fxInfoFreeAll();
    FxInfoList* l = list();
    bool loaded = false;
    if (g_gameVars.nofx) {
        ParserLoadFiles(nullptr, kFxDummy, nullptr, PARSER_NOVARIANTS, ParseFxInfoList, l, nullptr, nullptr, nullptr);
    } else {
        loaded = loadFromBin(l);
        if (!loaded) {
            // A failed binary load may have left the list partly filled, so it is emptied and
            // given its defaults again before the text files are parsed into it.
            StructClearFields(ParseFxInfoList, l);
            StructInitFields(sizeof *l, l, ParseFxInfoList);
            ParserLoadFiles(kFxFolder, kFxEnding, nullptr, PARSER_OPTIONALFILES, ParseFxInfoList, l, nullptr, nullptr,
                            nullptr);
            // The cache holds the records as parsed, so that both sources pass the same steps.
            if (eaSize(&l->infos) > 0) writeBin(l);
        }
    }
    return fxInfoLoadCallback(l);
}

// Finds a definition by name and finishes its setup on first use. The argument is stripped the
// same way as the stored names, so a path leading up to the fx folder does no harm. Null means no
// such definition or one that failed to initialise; a failure isn't remembered, so the next lookup
// tries and reports again.
FxInfo* fxGetFxInfo(const char* name) {
    if (!name) return nullptr;
    char key[kFxNameLookupMax];
    stripPathBeforeFx(name, key, int(sizeof key));
    FxInfoList* l = list();
    const int n = eaSize(&l->infos);
    FxInfo** begin = l->infos;
    FxInfo** found = n ? std::lower_bound(begin, begin + n, key,
                                          [](const FxInfo* a, const char* k) { return nocase::compare(fileOf(a), k) < 0; })
                       : nullptr;
    // The search gives the first name not less than the key, which may be a different name or the
    // end of the list, so the match has to be confirmed.
    if (!found || found == begin + n || !nocase::equal(fileOf(*found), key)) {
        gfxWarningf(1, "FXINFO: Failed to get %s", key);
        return nullptr;
    }
    FxInfo* info = *found;
    // Validation already creates the derived block at load, so its presence alone does not show
    // that the definition was initialised.
    if (info->derived && info->derived->initialised) return info;
    if (!fxInitFxInfo(info)) {
        Errorf("Error in file %s", fileOf(info));
        return nullptr;
    }
    return info;
}

bool fxInfoHasFlags(const FxInfo* info, uint32_t mask) {
    // Children are followed a bounded depth: a definition that names itself as a child would
    // otherwise recurse without end.
    struct Walk {
        static bool has(const FxInfo* fx, uint32_t m, int depth) {
            if (!fx) return false;
            if (fx->flags & m) return true;
            // The starting effect is depth 0, and flags are tested before the depth, so
            // definitions down to depth 16 are still examined while their children are not.
            if (depth >= 16) return false;
            for (int c = 0; c < eaSize(&fx->conditions); ++c) {
                const FxCondition* cond = fx->conditions[c];
                for (int e = 0; e < eaSize(&cond->events); ++e) {
                    const char* child = cond->events[e]->childFx;
                    // Going through fxGetFxInfo initialises the child, so its SoundOnly flag is
                    // settled before it is tested. A child that can't be found counts as not
                    // having the flags.
                    if (child && *child && has(fxGetFxInfo(child), m, depth + 1)) return true;
                }
            }
            return false;
        }
    };
    return Walk::has(info, mask, 0);
}

// Finds the hue that particles show most, by letting each frame of each particle system's colour
// path vote in 36 bins of 10 degrees. It runs once per definition; later calls return at once,
// even if the hooks have changed since.
void fxInfoComputeHue(FxInfo* info) {
    if (!info) return;
    FxInfoDerived& d = derivedOf(info);
    if (d.hueDone) return;
    float bins[36] = {};
    for (int c = 0; c < eaSize(&info->conditions); ++c) {
        const FxCondition* cond = info->conditions[c];
        for (int e = 0; e < eaSize(&cond->events); ++e) {
            const FxEvent* ev = cond->events[e];
            for (int p = 0; p < eaSize(&ev->parts); ++p) {
                FxHuePath path{};
                // The hook is called only after the line is known to have a name and the hook to
                // be there. A system without a usable colour path adds no votes.
                if (eaSize(&ev->parts[p]->tokens) < 1 || !VTR_HOOK_INSTALLED(g_hooks, particleHuePath) ||
                    !g_hooks.particleHuePath(ev->parts[p]->tokens[0], &path) || !path.colors || path.length <= 0)
                    continue;
                // Frames past the end of the colour path repeat its last colour until the fade-out
                // ends, and no more than 300 frames are sampled. With a length of 10 and fadeOutBy
                // 40, frames 0 to 39 vote, and those from 10 on use colour 9.
                const int limit = std::max(path.length, int(path.fadeOutBy));
                for (int l = 0; l < 300 && l < limit && float(l) <= path.fadeOutBy; ++l) {
                    float w;
                    // Weight climbs from 0 to 1 during the fade-in, holds, then falls back to 0.
                    // With a fade-out from 20 to 40, frame 30 counts half. When the fade-out has
                    // no duration the weight is 0, which also avoids dividing by zero.
                    if (float(l) < path.fadeInBy) w = float(l) / path.fadeInBy;
                    else if (float(l) < path.fadeOutStart) w = 1;
                    else w = path.fadeOutBy > path.fadeOutStart
                                 ? 1 - (float(l) - path.fadeOutStart) / (path.fadeOutBy - path.fadeOutStart)
                                 : 0;
                    float hue;
                    rgbToHueDegrees(path.colors[std::min(l, path.length - 1)], &hue);
                    if (hue < 0) continue;
                    // Hue 25 falls in bin 2. Float rounding in the wrap to positive degrees can
                    // yield exactly 360, which belongs with the reds in bin 0 and would otherwise
                    // index past the array.
                    int bin = int(hue / 10.f);
                    if (bin >= 36) bin = 0;
                    // A system counts more the more particles it emits and the more opaque it is.
                    bins[bin] += path.newPerFrame * w * (path.alpha / 255.f);
                }
            }
        }
    }
    // On a tie the lower hue wins. The stored value is the lower edge of the bin, so a dominant 25
    // is recorded as 20. An effect with only greys, or with no colours at all, ends up with hue 0
    // and still counts as done.
    int best = 0;
    for (int i = 1; i < 36; ++i) {
        if (bins[i] > bins[best]) best = i;
    }
    d.hue = 10 * best;
    d.hueDone = true;
}

// Parses one file into a list of its own and leaves the main list untouched, so fxGetFxInfo goes
// on returning the earlier definition and only the caller gets the new one. The record returned
// has been validated, but fxInitFxInfo has not run on it.
FxInfo* fxInfoReloadFile(const char* path) {
    if (!path) return nullptr;
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
    auto fresh = std::make_unique<FxInfoList>();
    StructInitFields(sizeof *fresh, fresh.get(), ParseFxInfoList);
    ParserLoadFiles(nullptr, path, nullptr, PARSER_NOVARIANTS, ParseFxInfoList, fresh.get(), nullptr, nullptr, nullptr);
    if (eaSize(&fresh->infos) < 1) {
        // Nothing was parsed, so there are no derived blocks to free first.
        StructClearFields(ParseFxInfoList, fresh.get());
        return nullptr;
    }
    FxInfo* info = fresh->infos[0];
    char name[kFxNameLoadMax];
    stripPathBeforeFx(fileOf(info), name, int(sizeof name));
    setString(&info->name, name);
    const bool ok = fxInfoValidate(info);
    // The list is kept even when validation failed and null is returned. Moving the unique_ptr
    // does not move the records, so info stays valid here and when the vector grows later.
    g_reloaded.push_back(std::move(fresh));
    return ok ? info : nullptr;
}

int fxInfoCount() { return eaSize(&list()->infos); }
// Indexes follow the sorted order, so the same index may name a different definition after another
// load.
FxInfo* fxInfoAt(int index) { return index >= 0 && index < fxInfoCount() ? list()->infos[index] : nullptr; }

void fxInfoForEachName(void (*fn)(const char* name, void* context), void* context) {
    if (!fn) return;
    for (int i = 0; i < fxInfoCount(); ++i) fn(list()->infos[i]->name, context);
}

// Invalidates every definition handed out, reloaded ones included. The main list is given its
// defaults again so that it can be loaded or queried straight away, whereas the reloaded lists are
// destroyed outright. The hooks stay installed.
void fxInfoFreeAll() {
    FxInfoList* l = list();
    freeDerived(l);
    StructClearFields(ParseFxInfoList, l);
    StructInitFields(sizeof *l, l, ParseFxInfoList);
    for (auto& r : g_reloaded) {
        freeDerived(r.get());
        StructClearFields(ParseFxInfoList, r.get());
    }
    g_reloaded.clear();
}

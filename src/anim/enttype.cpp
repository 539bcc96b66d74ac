// Entity types: the file grammar, the defaults and corrections of every loaded type, the table
// by name and the lookups.
#include "anim/enttype.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "entity/bones.h"
#include "anim/fxpath.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Every row ties a file keyword to a field by its offset. The param column depends on the token: a
// default for numbers, an element count for fixed arrays, a struct size for embedded structs.
#define ET_ROW(name, type, field, param, sub) {name, type, uint32_t(offsetof(EntType, field)), param, sub, 0}
#define ET_STR(name, field) ET_ROW(name, TOK_FIXEDSTRING | INDIRECT, field, 0, nullptr)
#define ET_STRS(name, field) ET_ROW(name, TOK_FIXEDSTRING | INDIRECT | EARRAY, field, 0, nullptr)
#define ET_INT(name, field, def) ET_ROW(name, TOK_INT, field, def, nullptr)
#define ET_ENUM(name, field, def, defines) ET_ROW(name, TOK_INT, field, def, defines)
#define ET_F32(name, field, def) ET_ROW(name, TOK_F32, field, def, nullptr)
// Here param is the element count 3, which leaves no place for a default. Vectors that need one
// get it in entTypeProcess.
#define ET_VEC3(name, field) ET_ROW(name, TOK_F32 | FIXED_ARRAY, field, 3, nullptr)

constexpr StaticDefine kShadowTypes[] = {
    staticDefineIntRows(), staticDefineInt("Splat", kShadowSplat), staticDefineInt("None", kShadowNone),
    staticDefineEnd()};
constexpr StaticDefine kShadowQualities[] = {
    staticDefineIntRows(), staticDefineInt("Low", kShadowLow), staticDefineInt("Medium", kShadowMedium),
    staticDefineInt("High", kShadowHigh), staticDefineEnd()};
// Read through TOK_FLAGS, so a type can name several of these, unlike the tables used with
// ET_ENUM, which give a single value.
constexpr StaticDefine kTypeFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("NoShallowSplash", kEntTypeNoShallowSplash),
    staticDefineInt("NoDeepSplash", kEntTypeNoDeepSplash),
    staticDefineInt("UseNormalTargeting", kEntTypeUseNormalTargeting),
    staticDefineInt("UseDynamicLibraryPiece", kEntTypeUseDynamicLibraryPiece),
    staticDefineInt("UseCapsuleForRangeFinding", kEntTypeUseCapsuleForRangeFinding),
    staticDefineEnd()};
constexpr StaticDefine kRejectFx[] = {
    staticDefineIntRows(), staticDefineInt("None", kRejectFxNone), staticDefineInt("All", kRejectFxAll),
    staticDefineInt("External", kRejectFxExternal), staticDefineEnd()};
constexpr StaticDefine kCollisionTypes[] = {
    staticDefineIntRows(),
    staticDefineInt("Capsule", kCollCapsule),
    staticDefineInt("Repulsion", kCollRepulsion),
    staticDefineInt("BounceUp", kCollBounceUp),
    staticDefineInt("BounceFacing", kCollBounceFacing),
    staticDefineInt("SteadyUp", kCollSteadyUp),
    staticDefineInt("SteadyFacing", kCollSteadyFacing),
    staticDefineInt("LaunchUp", kCollLaunchUp),
    staticDefineInt("LaunchFacing", kCollLaunchFacing),
    staticDefineInt("Door", kCollDoor),
    staticDefineInt("LibraryPiece", kCollLibraryPiece),
    staticDefineInt("None", kCollNone),
    staticDefineInt("BoneCapsules", kCollBoneCapsules),
    staticDefineEnd()};
constexpr StaticDefine kPlacements[] = {
    staticDefineIntRows(), staticDefineInt("DeadOn", kPlacementDeadOn),
    staticDefineInt("SetBack", kPlacementSetBack), staticDefineEnd()};
constexpr StaticDefine kSelections[] = {
    staticDefineIntRows(),
    staticDefineInt("Bones", kSelectBones),
    staticDefineInt("Capsule", kSelectCapsule),
    staticDefineInt("LibraryPiece", kSelectLibraryPiece),
    staticDefineInt("Door", kSelectDoor),
    staticDefineInt("BoneCapsules", kSelectBoneCapsules),
    staticDefineEnd()};
constexpr StaticDefine kHealthFxFlags[] = {
    staticDefineIntRows(), staticDefineInt("NoCollision", kHealthFxNoCollision), staticDefineEnd()};

// Both values are STRUCTPARAMs, written on the keyword's own line, and the end of the line closes
// the struct: "Var Tint Red" gives name Tint and value Red.
const ParseTableRow kVarLine[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(EntTypeVar, name), 0, nullptr, 0},
    {"Value", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(EntTypeVar, value), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The bone is written by name and translated through boneIdDefines; if it is left out, it stays
// kBoneInvalid.
const ParseTableRow kBoneCapsuleLine[] = {
    {"Bone", TOK_INT | STRUCTPARAM, offsetof(BoneCapsule, bone), kBoneInvalid, boneIdDefines(), 0},
    {"Radius", TOK_F32 | STRUCTPARAM, offsetof(BoneCapsule, radius), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// A block closed by its own End. Range is written in percent and turned into fractions by
// entTypeProcess.
const ParseTableRow kHealthFx[] = {
    {"Range", TOK_F32 | FIXED_ARRAY, offsetof(HealthFx, range), 2, nullptr, 0},
    {"LibraryPiece", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(HealthFx, libraryPieces), 0, nullptr, 0},
    {"OneShotFx", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(HealthFx, oneShotFx), 0, nullptr, 0},
    {"ContinuingFx", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(HealthFx, continuingFx), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(HealthFx, flags), 0, kHealthFxFlags, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Name to type, pointing at entries that g_list owns. Types in g_loose are not entered here.
StashTable g_table = nullptr;
EntTypeList g_list{};
EntType** g_loose = nullptr;   // types loaded on their own, owned here until reset

void normaliseSlashes(char* text) {
    if (text) forwardSlashes(text);
}

// The text has its own storage as a std::string, so it may be built from the very field that is
// freed first. strdup keeps the field releasable with free.
void replaceString(char** field, const std::string& text) {
    std::free(*field);
    *field = strdup(text.c_str());
}

// A zero written in the file cannot be told from a missing line; both take the fallback.
void zeroToDefault(float* value, float fallback) {
    if (*value == 0) *value = fallback;
}

}  // namespace

// Defaults given here apply while parsing; those that depend on other fields are left at 0 and
// settled in entTypeProcess. varTable has no row, so the struct functions do not know about it and
// it must be destroyed separately.
const ParseTableRow ParseEntType[] = {
    ET_STR("Name", name),
    ET_ROW("FileName", TOK_CURRENTFILE_X | INDIRECT, fileName, 0, nullptr),
    ET_ROW("FileAge", TOK_TIMESTAMP, fileAge, 0, nullptr),
    ET_STR("Sequencer", sequencer),
    ET_STR("SequencerType", sequencerType),
    {"Var", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(EntType, vars), sizeof(EntTypeVar), kVarLine, 0},
    ET_F32("AnimScale", animScale, 1),
    ET_STR("Graphics", graphics),
    ET_F32("LOD1_Dist", lodDist[0], 0),
    ET_F32("LOD2_Dist", lodDist[1], 0),
    ET_F32("LOD3_Dist", lodDist[2], 0),
    ET_F32("VisSphereRadius", visSphereRadius, 5),
    ET_ROW("MaxAlpha", TOK_U8, maxAlpha, 255, nullptr),
    ET_F32("ReverseFadeOutDist", reverseFadeOutDist, 0),
    ET_F32("FadeOutStart", fadeOutStart, 350),
    ET_F32("FadeOutFinish", fadeOutFinish, 0),
    ET_INT("TicksToLingerAfterDeath", ticksToLingerAfterDeath, 600),
    ET_INT("TicksToFadeAwayAfterDeath", ticksToFadeAwayAfterDeath, 90),
    ET_ENUM("ShadowType", shadowType, kShadowSplat, kShadowTypes),
    ET_STR("ShadowTexture", shadowTexture),
    ET_ENUM("ShadowQuality", shadowQuality, kShadowMedium, kShadowQualities),
    ET_VEC3("ShadowSize", shadowSize),
    ET_VEC3("ShadowOffset", shadowOffset),
    ET_ROW("Flags", TOK_FLAGS, flags, 0, kTypeFlags),
    ET_INT("LightAsDoorOutside", lightAsDoorOutside, 0),
    ET_ENUM("RejectContinuingFX", rejectContinuingFx, kRejectFxNone, kRejectFx),
    ET_VEC3("GeomScale", geomScale),
    ET_VEC3("GeomScaleMax", geomScaleMax),
    ET_VEC3("CapsuleSize", capsuleSize),
    ET_VEC3("CapsuleOffset", capsuleOffset),
    {"BoneCapsule", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(EntType, boneCapsules), sizeof(BoneCapsule),
     kBoneCapsuleLine, 0},
    ET_INT("HasRandomName", hasRandomName, 0),
    ET_STR("RandomNameFile", randomNameFile),
    ET_INT("BigMonster", bigMonster, 0),
    ET_STRS("Fx", fx),
    ET_STR("OnClickFx", onClickFx),
    {"HealthFx", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(EntType, healthFx), sizeof(HealthFx), kHealthFx, 0},
    ET_F32("MinimumAmbient", minimumAmbient, 0),
    ET_STR("BoneScaleFat", boneScaleFat),
    ET_STR("BoneScaleSkinny", boneScaleSkinny),
    ET_INT("RandomBoneScale", randomBoneScale, 0),
    ET_INT("NotSelectable", notSelectable, 0),
    ET_ENUM("CollisionType", collisionType, kCollCapsule, kCollisionTypes),
    ET_F32("Bounciness", bounciness, 0),
    ET_ENUM("Placement", placement, kPlacementSetBack, kPlacements),
    ET_ENUM("Selection", selection, kSelectBones, kSelections),
    ET_STRS("ConstantState", constantStates),
    ET_F32("ReticleHeightBias", reticleHeightBias, 0),
    ET_F32("ReticleWidthBias", reticleWidthBias, 1),
    ET_F32("ReticleBaseBias", reticleBaseBias, 0),
    ET_VEC3("ShoulderScaleSkinny", shoulderScaleSkinny),
    ET_VEC3("ShoulderScaleFat", shoulderScaleFat),
    ET_VEC3("HipScale", hipScale),
    ET_VEC3("NeckScale", neckScale),
    ET_VEC3("LegScaleVec", legScaleVec),
    ET_F32("HeadScaleRange", headScaleRange, 0),
    ET_F32("ShoulderScaleRange", shoulderScaleRange, 0),
    ET_F32("ChestScaleRange", chestScaleRange, 0),
    ET_F32("WaistScaleRange", waistScaleRange, 0),
    ET_F32("HipScaleRange", hipScaleRange, 0),
    ET_F32("LegScaleMin", legScaleMin, 0),
    ET_F32("LegScaleMax", legScaleMax, 0),
    ET_VEC3("HeadScaleMin", headScaleMin),
    ET_VEC3("HeadScaleMax", headScaleMax),
    ET_F32("LegScaleRatio", legScaleRatio, 0),
    ET_F32("SpawnOffsetY", spawnOffsetY, 0),
    ET_INT("NoStrafe", noStrafe, 0),
    ET_F32("TurnSpeed", turnSpeed, 0),
    ET_F32("CameraHeight", cameraHeight, 6),
    ET_INT("Pushable", pushable, 0),
    ET_INT("FullBodyPortrait", fullBodyPortrait, 0),
    ET_INT("StaticLighting", staticLighting, 0),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseEntTypeList[] = {
    {"Type", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(EntTypeList, types), sizeof(EntType), ParseEntType, 0},
    {},
};

#undef ET_VEC3
#undef ET_F32
#undef ET_ENUM
#undef ET_INT
#undef ET_STRS
#undef ET_STR
#undef ET_ROW

void entTypeProcess(EntType* t) {
    // Known by its file's name, whatever its Name line says.
    if (t->fileName) {
        // Works on a copy, so fileName stays as it was loaded for error messages. Both slash
        // styles give the same result: "ent_types\Foo.txt" and "ent_types/Foo.txt" both become
        // "Foo".
        std::string path(t->fileName);
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        char base[kPathMax];
        getFileNameNoExt(base, sizeof base, path.c_str());
        replaceString(&t->name, base);
    }
    normaliseSlashes(t->graphics);

    // Filled from far to near, as each missing distance takes the next farther one. If only LOD2
    // is given as 80, LOD3 becomes kEntTypeFarLod and LOD1 becomes 80.
    if (t->lodDist[2] == 0) t->lodDist[2] = kEntTypeFarLod;
    zeroToDefault(&t->lodDist[1], t->lodDist[2]);
    zeroToDefault(&t->lodDist[0], t->lodDist[1]);
    // Each axis falls back on its own, so a size of 0 8 0 becomes 3 8 3. The geometry scale below
    // differs: it is replaced only when all three axes are zero.
    const float capsule[3] = {3, 6, 3};
    for (int i = 0; i < 3; ++i) zeroToDefault(&t->capsuleSize[i], capsule[i]);
    // A type without a size is drawn at its geometry's own size.
    if (!t->geomScale[0] && !t->geomScale[1] && !t->geomScale[2]) t->geomScale[0] = t->geomScale[1] = t->geomScale[2] = 1;
    // Values of 1 and below, negative ones included, become 0.
    if (t->ticksToLingerAfterDeath < 2) t->ticksToLingerAfterDeath = 0;
    if (t->ticksToFadeAwayAfterDeath < 2) t->ticksToFadeAwayAfterDeath = 0;
    zeroToDefault(&t->reticleHeightBias, 0.5f);
    // Taken from the start distance, so the finish lies beyond it: with the default start of 350
    // it becomes 450.
    zeroToDefault(&t->fadeOutFinish, t->fadeOutStart + 100);
    zeroToDefault(&t->shadowSize[0], 3.6f);
    zeroToDefault(&t->shadowSize[2], 3.6f);
    // The height depends on the quality read from the file: 30 for high, 3 otherwise. The other
    // two axes have the same default either way.
    zeroToDefault(&t->shadowSize[1], t->shadowQuality == kShadowHigh ? 30.0f : 3.0f);
    zeroToDefault(&t->minimumAmbient, 0.15f);

    // The bits are rebuilt from the state names, so they must start at zero.
    std::memset(t->constantState, 0, sizeof t->constantState);
    for (int i = 0; i < eaSize(&t->constantStates); ++i) seqSetStateFromString(t->constantState, t->constantStates[i]);
    for (int i = 0; i < eaSize(&t->healthFx); ++i) {
        // Percent becomes a fraction: 50 to 100 turns into 0.5 to 1. The values are scaled in
        // place, so a parsed type may pass through here only once.
        t->healthFx[i]->range[0] *= 0.01f;
        t->healthFx[i]->range[1] *= 0.01f;
    }
    // A door is selected as a door, whatever its Selection line says.
    if (t->collisionType == kCollDoor) t->selection = kSelectDoor;
    if ((!t->sequencerType || !t->sequencerType[0]) && t->sequencer) {
        std::string seq(t->sequencer);
        size_t slash = seq.find_last_of("/\\");
        size_t dot = seq.rfind('.');
        // The dot counts as an extension only after the last slash, so a dot in a folder name is
        // left alone. "player/male.txt" becomes "player/male", folder included, while "a.b/male"
        // stays whole.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) seq.erase(dot);
        replaceString(&t->sequencerType, seq);
    }

    if (t->varTable) stashTableDestroy(t->varTable);
    // The extra slot keeps the requested size above zero for a type without variables. Keys are
    // copied, but the values stored below are pointers into vars.
    t->varTable = stashTableCreateWithStringKeys(eaSize(&t->vars) + 1, kStashCreateCopyKeys, __FILE__, __LINE__);
    for (int i = 0; i < eaSize(&t->vars); ++i) {
        EntTypeVar* v = t->vars[i];
        if (!v->name || !v->name[0]) continue;
        // The value is rewritten before it is added, because replaceString frees the old text and
        // the table keeps the pointer. "None", in upper or lower case, is left as written.
        if (v->value && !nocase::equal(v->value, "None")) replaceString(&v->value, fxPathCut(v->value));
        stashAddPointer(t->varTable, v->name, v->value, false);
    }
    // This only reports the problem; the type is kept and can still be found.
    if (t->collisionType == kCollDoor && (!t->graphics || !t->graphics[0])) {
        ErrorFilenamef(t->fileName,
                       "Has CollisionType Door but has no Graphics line, change/remove CollisionType or add a Graphics line.");
    }
}

void entTypeDestroy(EntType* type) {
    if (!type) return;
    // The table goes before the struct, since its values point at strings the struct owns.
    if (type->varTable) stashTableDestroy(type->varTable);
    type->varTable = nullptr;
    StructDestroy(ParseEntType, type);
}

namespace {

void clearAll() {
    // The variable tables have to be destroyed by hand before StructClearFields frees the types
    // that hold them. After clearAll, every EntType pointer handed out earlier is invalid, loose
    // ones included.
    for (int i = 0; i < eaSize(&g_list.types); ++i) {
        if (g_list.types[i]->varTable) stashTableDestroy(g_list.types[i]->varTable);
        g_list.types[i]->varTable = nullptr;
    }
    StructClearFields(ParseEntTypeList, &g_list);
    for (int i = 0; i < eaSize(&g_loose); ++i) entTypeDestroy(g_loose[i]);
    eaDestroy(&g_loose);
    if (g_table) stashTableDestroy(g_table);
    g_table = nullptr;
}

// A name the server may send us: no folders, no way out of "ent_types/".
bool bareName(const char* name) {
    // Null and empty names fail too. A single dot passes, so "Foo.Bar" is accepted, but "a..b" is
    // refused along with real parent paths.
    return name && *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

}  // namespace

void entTypeLoadAll() {
    clearAll();
    StructInitFields(sizeof g_list, &g_list, ParseEntTypeList);
    ParserLoadFiles("ent_types", ".txt", "ent_types.bin", 0, ParseEntTypeList, &g_list, nullptr, nullptr, nullptr);
    g_table = stashTableCreateWithStringKeys(kEntTypeTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    // Walked from last to first, so when two types share a name, the later one in the list is
    // offered to the table first.
    for (int i = eaSize(&g_list.types) - 1; i >= 0; --i) {
        EntType* t = g_list.types[i];
        // Processing comes before the table entry, because it replaces the name with the one from
        // the file, and that is the name lookups use.
        entTypeProcess(t);
        if (t->name) stashAddPointer(g_table, t->name, t, false);
    }
}

EntType* entTypeLoadFile(const char* fileName) {
    errorLogFileReload(fileName);
    EntTypeList list;
    StructInitFields(sizeof list, &list, ParseEntTypeList);
    ParserLoadFiles(nullptr, fileName, nullptr, PARSER_NOVARIANTS, ParseEntTypeList, &list, nullptr, nullptr, nullptr);
    EntType* type = nullptr;
    // Exactly one type is accepted. It is taken out of the list before the clear below, which
    // would otherwise free it, and the caller then owns it. With none or several, the clear frees
    // what was read and the result is null.
    if (eaSize(&list.types) == 1) {
        type = list.types[0];
        eaRemove(&list.types, 0);
        entTypeProcess(type);
    } else {
        ErrorFilenamef(fileName, "File with more or less than 1 ent_type defined!");
    }
    StructClearFields(ParseEntTypeList, &list);
    return type;
}

EntType* entTypeFind(const char* name) {
    void* found = nullptr;
    // The table is tried before the name check, so a loaded type is found whatever its name looks
    // like. Only names that are about to become a path must be bare.
    if (g_table && name && stashFindPointer(g_table, name, &found)) return static_cast<EntType*>(found);
    if (!bareName(name)) return nullptr;
    std::string path = std::string("ent_types/") + name + ".txt";
    EntType* type = entTypeLoadFile(path.c_str());
    // g_loose takes ownership, so callers must not destroy the result; it lives until clearAll.
    if (type) eaPush(&g_loose, type);
    return type;
}

// Looks in the table alone, so a type that entTypeFind read on its own still answers false here.
bool entTypeIsLoaded(const char* name) {
    void* found = nullptr;
    return g_table && name && stashFindPointer(g_table, name, &found);
}

const char* entTypeGetVar(const EntType* type, const char* name) {
    if (!type || !name || !*name || !type->varTable) return nullptr;
    void* value = nullptr;
    // A name that was not found and a variable without a value both give null. The text belongs to
    // the type and lives as long as it does.
    return stashFindPointer(type->varTable, name, &value) ? static_cast<const char*>(value) : nullptr;
}

void entTypeResetForTests() {
    clearAll();
    g_list = {};
}

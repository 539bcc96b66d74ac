// Cloth wind and body collision: the two data files and their caches, the global gusts, the
// wind choice for one cloth, and the body shapes built from the wearer's bones.
#include "fx/clothwind.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "core/staticdefine.h"
#include "entity/bones.h"
#include "file/conprint.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "fx/cloth.h"
#include "fx/fxdefload.h"
#include "system/error.h"
#include "system/rand.h"
#include "textparser/structops.h"

namespace {

constexpr char kWindFile[] = "cloth/WindInfo.txt";
constexpr char kWindBin[] = "clothWindInfo.bin";
constexpr char kColFile[] = "cloth/ColInfo.txt";
constexpr char kColBin[] = "clothColInfo.bin";
constexpr char kColPattern[] = "cloth/*.txt";
constexpr float kMoveSpeedMin = 6.0f;
constexpr float kFreezeSpin = 25.0f;
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kVec = TOK_F32 | FIXED_ARRAY;

// The order must follow ClothWindRole, because afterWindLoad puts the entry named kRoleNames[r]
// into roles[r] and clothWindApply picks from roles by the enum value.
constexpr const char* kRoleNames[kWindRoles] = {"DEFAULT", "FREEZE", "BACKRUN", "JUMPFALL", "JUMPUP", "HOP", "FLAG", "TAIL"};

// The two lists own the loaded entries; the tables and roles only point into them. Each load
// therefore has to rebuild those pointers, and freeing the lists has to drop them.
struct State {
    ClothWindInfoList wind{};
    ClothColInfoList col{};
    StashTable windTable = nullptr;
    StashTable colTable = nullptr;
    const ClothWindInfo* roles[kWindRoles] = {};
    // Set once the change callback is registered, so that a reload, which runs the same load
    // function, does not register it again.
    bool windWatched = false;
    bool colWatched = false;
    void (*reloadHook)() = nullptr;
    const ClothWindInfo* lastEntry = nullptr;
    ClothWindDebug debug{};
};
State& st() {
    static State s;
    return s;
}

// One buffer for all wearers: clothNodeUpdateCollisions overwrites a level and
// clothNodeApplyCollisions reads it back. The two calls must follow each other for the same wearer
// and level, before another wearer's update uses that level.
ClothBodyShape g_shapes[kClothColLevels][kClothColBones];

constexpr StaticDefine kShapeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kClothNone),
    staticDefineInt("Sphere", kClothSphere),
    staticDefineInt("Plane", kClothPlane),
    staticDefineInt("Cylinder", kClothCylinder),
    staticDefineInt("Balloon", kClothBalloon),
    staticDefineInt("Box", kClothBox),
    staticDefineEnd(),
};

#define WI(field) offsetof(ClothWindInfo, field)
const ParseTableRow kWindRows[] = {
    {"Name", kText, WI(name), 0, nullptr, 0},
    {"WorldFactor", TOK_F32, WI(worldFactor), 0, nullptr, 0},
    {"LocalFactor", TOK_F32, WI(localFactor), 0, nullptr, 0},
    {"Ripple", TOK_F32, WI(ripple), 0, nullptr, 0},
    {"Gravity", TOK_F32, WI(gravity), 0, nullptr, 0},
    {"MinWind", TOK_F32, WI(minWind), 0, nullptr, 0},
    {"LocalDir", kVec, WI(localDir), 3, nullptr, 0},
    {"SpecialCollision", TOK_U8, WI(specialCollision), 0, nullptr, 0},
    {"WindInMovementDirection", TOK_U8, WI(windInMovementDirection), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef WI

#define CB(field) offsetof(ClothColBone, field)
// Dir and SpecialFlag are second spellings that write the same fields as Direction and
// SpecialBackwardsFlag. If a bone gives both spellings, they share one value.
const ParseTableRow kBoneRows[] = {
    {"BoneName", kText, CB(boneName), 0, nullptr, 0},
    {"NextBone", kText, CB(nextBone), 0, nullptr, 0},
    {"Type", TOK_INT, CB(type), 0, kShapeNames, 0},
    {"Radius", TOK_F32, CB(radius), 0, nullptr, 0},
    {"Exten1", TOK_F32, CB(exten1), 0, nullptr, 0},
    {"Exten2", TOK_F32, CB(exten2), 0, nullptr, 0},
    {"Offset", kVec, CB(offset), 3, nullptr, 0},
    {"Direction", kVec, CB(direction), 3, nullptr, 0},
    {"Dir", kVec | REDUNDANTNAME, CB(direction), 3, nullptr, 0},
    {"DirX", kVec, CB(dirX), 3, nullptr, 0},
    {"DirY", kVec, CB(dirY), 3, nullptr, 0},
    {"SameAs", kText, CB(sameAs), 0, nullptr, 0},
    {"SpecialBackwardsFlag", TOK_U8, CB(specialBackwards), 0, nullptr, 0},
    {"SpecialFlag", TOK_U8 | REDUNDANTNAME, CB(specialBackwards), 0, nullptr, 0},
    {"SpecialForwardsFlag", TOK_U8, CB(specialForwards), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef CB

const ParseTableRow kLodRows[] = {
    {"Bone", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ClothColLod, bones), sizeof(ClothColBone), kBoneRows, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kColRows[] = {
    {"Type", kText, offsetof(ClothColInfo, type), 0, nullptr, 0},
    {"LOD", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ClothColInfo, lods), sizeof(ClothColLod), kLodRows, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

bool empty(const char* s) { return !s || !s[0]; }

// Takes the address so that the owner's handle is replaced as well. The old table is dropped
// whole, since its values point at entries of the previous load.
StashTable freshTable(StashTable* table) {
    if (*table) stashTableDestroy(*table);
    *table = stashTableCreateWithStringKeys(64, kStashCreateCopyKeys, __FILE__, __LINE__);
    return *table;
}

// The unit vector, or the vector as it is when it has no length.
void normaliseIfLong(Vec3 v) {
    if (lengthVec3Squared(v) > 0) normalVec3(v);
}

bool windHasEntries(void* list) { return eaSize(&static_cast<ClothWindInfoList*>(list)->entries) > 0; }
bool colHasEntries(void* list) { return eaSize(&static_cast<ClothColInfoList*>(list)->entries) > 0; }

// The name table has to be filled before the roles are looked up, as clothFindWindInfo reads it. A
// role whose name is not in the file becomes null, and clothWindApply copes with that.
void afterWindLoad() {
    State& s = st();
    StashTable t = freshTable(&s.windTable);
    for (int i = 0; i < eaSize(&s.wind.entries); ++i) {
        ClothWindInfo* w = s.wind.entries[i];
        normaliseIfLong(w->localDir);
        if (!empty(w->name)) stashAddPointer(t, w->name, w, false);
    }
    for (int r = 0; r < kWindRoles; ++r) s.roles[r] = clothFindWindInfo(kRoleNames[r]);
}

// SameAs copies, directions made unit, special flags folded into the type. False when a SameAs
// named no bone of its level.
bool afterColLoad() {
    State& s = st();
    bool ok = true;
    StashTable t = freshTable(&s.colTable);
    for (int i = 0; i < eaSize(&s.col.entries); ++i) {
        ClothColInfo* info = s.col.entries[i];
        // Surplus levels and bones are only reported here, not removed. They stay in the lists,
        // and later code limits its loops by kClothColLevels and boneCount.
        if (eaSize(&info->lods) > kClothColLevels)
            errorPrintf("ColInfo %s: %d levels, only %d used", info->type ? info->type : "", eaSize(&info->lods),
                        kClothColLevels);
        for (int l = 0; l < eaSize(&info->lods); ++l) {
            ClothColLod* lod = info->lods[l];
            const int n = eaSize(&lod->bones);
            if (l < kClothColLevels && n > kClothColBones)
                errorPrintf("ColInfo %s level %d: %d bones, only %d used", info->type ? info->type : "", l, n,
                            kClothColBones);
            // Bones are resolved in file order, so a chain works only backwards: if bone 2 names
            // bone 1 and bone 1 names bone 0, both end with the values of bone 0. A source further
            // down that has a SameAs of its own is copied before it is resolved.
            for (int b = 0; b < n; ++b) {
                ClothColBone* bone = lod->bones[b];
                if (empty(bone->sameAs)) continue;
                const ClothColBone* from = nullptr;
                // The first bone with the name wins, ignoring case, and the search covers this
                // level only. It can also find the bone itself, which then keeps its own values.
                for (int k = 0; k < n && !from; ++k)
                    if (lod->bones[k]->boneName && strcasecmp(lod->bones[k]->boneName, bone->sameAs) == 0)
                        from = lod->bones[k];
                if (!from) {
                    errorTrackCallSite(__FILE__, __LINE__);
                    errorPrintf("Could not find SameAs Bone '%s'", bone->sameAs);
                    // One bad name does not stop the load: the bone keeps what the file gave it,
                    // the other bones are still handled, and only the return value tells the
                    // caller.
                    ok = false;
                    continue;
                }
                if (from == bone) continue;
                // The shape is copied but boneName and nextBone are not, so the copy stays
                // attached to its own bones.
                bone->type = from->type;
                bone->radius = from->radius;
                bone->exten1 = from->exten1;
                bone->exten2 = from->exten2;
                copyVec3(bone->offset, from->offset);
                copyVec3(bone->direction, from->direction);
                copyVec3(bone->dirX, from->dirX);
                copyVec3(bone->dirY, from->dirY);
                bone->specialBackwards = from->specialBackwards;
                bone->specialForwards = from->specialForwards;
            }
        }
        // A second pass, after all copies within this type, so that directions and special flags
        // taken over through SameAs are normalised and folded like those written out in the file.
        for (int l = 0; l < eaSize(&info->lods); ++l) {
            for (int b = 0; b < eaSize(&info->lods[l]->bones); ++b) {
                ClothColBone* bone = info->lods[l]->bones[b];
                normaliseIfLong(bone->direction);
                normaliseIfLong(bone->dirX);
                normaliseIfLong(bone->dirY);
                // A SameAs source may already carry folded bits; only the shape stays below them.
                bone->type &= ~(kClothColSpecialBackwards | kClothColSpecialForwards);
                if (bone->specialBackwards) bone->type |= kClothColSpecialBackwards;
                if (bone->specialForwards) bone->type |= kClothColSpecialForwards;
            }
        }
        if (!empty(info->type)) stashAddPointer(t, info->type, info, false);
    }
    return ok;
}

void onWindChanged(const char* path, int) { clothReloadWindInfo(path); }
void onColChanged(const char* path, int) { clothReloadColInfo(path); }

// Maps a 15-bit random value to -1..1: 0 gives -1 and 32767 gives 2 - 1 = 1.
float unitRand() { return 2.f * float(crtRand()) / 32767.f - 1.f; }

}  // namespace

#define WL(field) offsetof(ClothWindInfoList, field)
const ParseTableRow ParseClothWindInfoList[] = {
    {"WindInfo", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, WL(entries), sizeof(ClothWindInfo), kWindRows, 0},
    {},
};
#undef WL
const ParseTableRow ParseClothColInfoList[] = {
    {"ColInfo", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ClothColInfoList, entries), sizeof(ClothColInfo),
     kColRows, 0},
    {},
};

ClothBodyShape (&clothBodyShapes())[kClothColLevels][kClothColBones] { return g_shapes; }

// Gusts, wind direction and tuning are shared by all cloth. The reference is writable, so what
// clothWindUpdate or one clothWindApply call changes is seen by the calls after it.
ClothWindGlobals& clothWindGlobals() {
    static ClothWindGlobals g;
    return g;
}

namespace {

// One of the two files: emptied, loaded from its cache or its text, and watched once (not while
// the player's look is shown alone).
bool loadInfoFile(const char* file, const char* bin, const ParseTableRow* table, std::size_t size, void* list,
                  bool (*has)(void*), bool* watched, const char* pattern, FolderCacheCallback changed) {
    // Empties the list of an earlier load first. From here until the caller's after-load step, the
    // lookup table still points at the old entries, so nothing may look up a name in between.
    StructClearFields(table, list);
    const bool ok = fxLoadDefinitionFiles(nullptr, file, bin, file, table, size, list, has);
    // The flag is set only together with the registration, so a first load in the showcase state
    // leaves the watching to a later load.
    if (!*watched && g_frame.gameState != kGameStateShowcase) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, pattern, changed);
        *watched = true;
    }
    return ok;
}

// A change callback's reload: once the writer is done with the file.
void reloadInfoFile(const char* path, const char* fallback, bool (*load)()) {
    // The path serves only for the wait and the log line; the load function reads its own fixed
    // file. This matters for collision data, whose pattern covers every text file in the cloth
    // folder: a change to any of them reloads ColInfo.txt.
    const char* name = path ? path : fallback;
    fileWaitForExclusiveAccess(name);
    conPrintf("ERRORLOG FILERELOAD: %s\n", name);
    load();
}

}  // namespace

bool clothLoadWindInfo() {
    State& s = st();
    const bool ok = loadInfoFile(kWindFile, kWindBin, ParseClothWindInfoList, sizeof s.wind, &s.wind, &windHasEntries,
                                 &s.windWatched, kWindFile, &onWindChanged);
    // Runs even when the load failed, because the table and the roles would otherwise keep
    // pointing at entries that were just cleared.
    afterWindLoad();
    return ok;
}

bool clothLoadColInfo() {
    State& s = st();
    const bool ok = loadInfoFile(kColFile, kColBin, ParseClothColInfoList, sizeof s.col, &s.col, &colHasEntries,
                                 &s.colWatched, kColPattern, &onColChanged);
    // afterColLoad stands first on purpose: with ok in front, a failed load would skip it and
    // leave the table pointing at cleared entries.
    return afterColLoad() && ok;
}

void clothLoadInfo() {
    clothLoadWindInfo();
    clothLoadColInfo();
}

void clothReloadWindInfo(const char* path) {
    reloadInfoFile(path, kWindFile, &clothLoadWindInfo);
    // Called last, when the new entries and roles are in place, so the hook can look up again any
    // entry pointers its side has kept. The old ones died with the reload.
    if (st().reloadHook) st().reloadHook();
}

void clothReloadColInfo(const char* path) {
    reloadInfoFile(path, kColFile, &clothLoadColInfo);
    clothWindGlobals().collisionReload = 2;
}

// Also drops each table, role and last-entry pointer into the lists, so lookups return null until
// the next load. The watch flags and the reload hook stay, so a later load does not register its
// callback twice.
void clothInfoFreeAll() {
    State& s = st();
    StructClearFields(ParseClothWindInfoList, &s.wind);
    StructClearFields(ParseClothColInfoList, &s.col);
    std::memset(&s.wind, 0, sizeof s.wind);
    std::memset(&s.col, 0, sizeof s.col);
    if (s.windTable) stashTableDestroy(s.windTable);
    if (s.colTable) stashTableDestroy(s.colTable);
    s.windTable = s.colTable = nullptr;
    for (auto& r : s.roles) r = nullptr;
    s.lastEntry = nullptr;
}

// There is one slot: a new hook replaces the previous one, and null turns it off.
void clothSetWindReloadHook(void (*hook)()) { st().reloadHook = hook; }

// Returns null for an empty or unknown name and before the first load. The entry belongs to the
// list and is valid only until the next load or clothInfoFreeAll, so callers must not keep it
// across a reload.
const ClothWindInfo* clothFindWindInfo(const char* name) {
    void* found = nullptr;
    if (empty(name) || !st().windTable || !stashFindPointer(st().windTable, name, &found)) return nullptr;
    return static_cast<const ClothWindInfo*>(found);
}

const ClothColInfo* clothFindColInfo(const char* type) {
    void* found = nullptr;
    if (empty(type) || !st().colTable || !stashFindPointer(st().colTable, type, &found)) return nullptr;
    return static_cast<const ClothColInfo*>(found);
}

// A level outside the range gets the nearest one: with three levels, 5 gives level 2 and -1 gives
// level 0. Null means that the type is unknown or has no levels.
const ClothColLod* clothFindColInfoLod(const char* type, int level) {
    const ClothColInfo* info = clothFindColInfo(type);
    const int count = info ? eaSize(&info->lods) : 0;
    if (count == 0) return nullptr;  // a type without levels has none to give
    return info->lods[std::clamp(level, 0, count - 1)];
}

const ClothWindInfo* clothWindRole(ClothWindRole role) {
    return role >= 0 && role < kWindRoles ? st().roles[role] : nullptr;
}

// Moves each gust one random step. The steps are not scaled by elapsed time, so how fast the wind
// changes depends on how often this is called.
void clothWindUpdate() {
    ClothWindGlobals& g = clothWindGlobals();
    // A setting above zero takes over the speed in tenths: 5 gives 0.5, and 10 or more gives 1. At
    // zero the current speed stays.
    if (g_gameVars.clothWindMax > 0) g.windSpeed = std::clamp(0.1f * g_gameVars.clothWindMax, 0.1f, 1.0f);
    Vec3 d;
    copyVec3(d, g.windDir);
    normalVec3(d);
    const float speed = g.windSpeed;
    for (ClothGust& k : g.gusts) {
        // The walk may leave 0..1 on both sides while the strength is cut to that range, which
        // makes lulls and full gusts last. From s = -0.3, with steps of at most 0.25, it takes at
        // least two updates before any wind returns.
        k.s = std::clamp(k.s + unitRand() * 0.25f, -0.5f, 1.5f);
        k.g = std::clamp(k.g + unitRand() * 0.1f, -1.f, 1.f);
        k.strength = std::clamp(k.s, 0.f, 1.f) * speed;
        // Adds a sideways part in the x-z plane, at right angles to the wind. Squaring makes both
        // signs of g turn to the same side: wind (0, 0, 1) with g = 0.5 or -0.5 becomes (-0.25, 0,
        // 1) before it is made unit again.
        const float g2 = k.g * k.g;
        Vec3 dir = {d[0] - g2 * d[2], d[1], d[2] + g2 * d[0]};
        normalVec3(dir);
        // The stored direction has the strength as its length, so clothWindApply adds it up
        // without multiplying by the strength again.
        scaleVec3(dir, k.strength, k.dir);
    }
}

const ClothWindInfo* clothWindLastEntry() { return st().lastEntry; }

const ClothWindDebug& clothWindDebug() { return st().debug; }

namespace {

// Hands the result back unchanged so that clothWindApply can return through it. The record is
// written only with the debug setting on and motion given; the counter lets a reader notice a new
// one.
int publish(const Vec3 m, const Vec3 r, const ClothWindMotion* motion, const ClothWindInfo* entry, int result) {
    if (!g_gameVars.clothDebug || !motion) return result;
    ClothWindDebug& d = st().debug;
    copyVec3(d.wearerLocal, m);
    copyVec3(d.rootLocal, r);
    d.wearerSpeed = motion->wearerSpeed;
    d.rootSpeed = motion->rootSpeed;
    d.entry = entry;
    d.result = result;
    ++d.published;
    return result;
}

}  // namespace

// An explicit entry wins over everything the motion suggests; without one, the movement picks a
// role, and DEFAULT fills in. Returns 1 when the entry gives no wind, 2 when it asks for special
// collision, 3 for forward movement, otherwise 0.
int clothWindApply(Cloth* cloth, const ClothWindInfo* explicitEntry, const Mat4 root, const Mat4 wearer,
                   const ClothWindMotion* motion) {
    State& s = st();
    ClothWindGlobals& g = clothWindGlobals();
    const ClothWindInfo* entry = explicitEntry;
    int result = 0;
    Vec3 m = {0, 0, 0}, r = {0, 0, 0};
    if (motion) {
        // Multiplying by the transpose undoes a pure rotation, so the world directions become
        // local ones, with positive z as forward in the tests below.
        mulVecMat3Transpose(wearer, motion->wearerDir, m);
        mulVecMat3Transpose(root, motion->rootDir, r);
    }
    if (!entry && motion) {
        // The order of the tests matters: a direction such as (0, 0.7, 0.71) passes both the hop
        // and the jump-up test, and only the earlier place of the hop test makes it a hop.
        if (motion->wearerSpeed > kMoveSpeedMin) {
            if (m[2] < -0.6f)
                entry = s.roles[kWindBackrun];
            else if (m[1] > 0.5f && m[2] > 0.65f)
                entry = s.roles[kWindHop];
            else if (m[1] > 0.65f)
                entry = s.roles[kWindJumpUp];
            else if (m[1] < -0.35f)
                entry = s.roles[kWindJumpFall];
            result = m[2] > 0.6f ? 3 : 0;
        }
        // Reached also when the wearer moves fast but no role matched, as in a plain forward run,
        // or the matching role has no entry. A result of 3 from above is kept.
        if (!entry && motion->rootSpeed > kMoveSpeedMin) {
            if (r[2] < -0.65f)
                entry = s.roles[kWindBackrun];
            else if (r[2] > 0.65f)
                result = 3;
        }
        // A fast spin about any one axis replaces the role chosen so far. If the file has no
        // FREEZE entry this yields null, and DEFAULT is used.
        for (int i = 0; i < 3; ++i)
            if (std::fabs(motion->angularVelocity[i]) > kFreezeSpin) entry = s.roles[kWindFreeze];
    }
    if (!entry) entry = s.roles[kWindDefault];
    s.lastEntry = entry;
    // With both factors zero, or no entry at all, the wind is switched off and ripple and gravity
    // keep their previous values on the cloth. The 1 replaces a 3 found above.
    if (!entry || (entry->worldFactor == 0 && entry->localFactor == 0)) {
        const Vec3 zero = {0, 0, 0};
        ClothSetWind(cloth, zero, 0, 0);
        return publish(m, r, motion, entry, 1);
    }
    // The runtime library's generator: rand() * 5 / 32768 is 0..4 only for 15-bit values.
    const int k = crtRand() * kClothGusts / 32768;
    Vec3 local;
    // Both branches give a world-space direction, so it can be added to the gust. An entry that
    // wants the movement direction uses its localDir when there is no motion.
    if (entry->windInMovementDirection && motion)
        copyVec3(local, motion->rootDir);
    else
        mulVecMat3(root, entry->localDir, local);
    Vec3 wind;
    for (int i = 0; i < 3; ++i) wind[i] = entry->worldFactor * g.gusts[k].dir[i] + entry->localFactor * local[i];
    // normalVec3 returns the old length while making the vector unit, so direction and force are
    // passed on separately. A gust of (0, 0, 0.5) at factor 1 plus a local (0, 0, 1) at factor 2
    // gives 2.5, which is capped at 2 below.
    const float w = normalVec3(wind);
    float c = g.gusts[k].strength;
    // The minimum counts only for an entry the caller chose, not for one found by role, and it
    // raises only the ripple; the wind force is already fixed.
    if (entry == explicitEntry && entry->minWind > c) c = entry->minWind;
    // Read before the settings are applied, so a changed ripple scale takes effect from the next
    // call on.
    const float ampScale = g.rippleAmpScale;
    // These settings write to the shared tuning, so they reach every cloth. Setting one back to
    // zero does not restore the earlier value; the last one written stays.
    if (g_gameVars.clothWindScale > 0) g.windScale = 6.4f * g_gameVars.clothWindScale;
    if (g_gameVars.clothRippleScale > 0) g.rippleAmpScale = 0.1f * g_gameVars.clothRippleScale;
    if (g_gameVars.clothRippleRepeat > 0) g.rippleFreq = 0.15f * g_gameVars.clothRippleRepeat;
    if (g_gameVars.clothRipplePeriod > 0) g.ripplePeriod = 0.1f * g_gameVars.clothRipplePeriod;
    ClothSetWind(cloth, wind, std::min(w, 2.f), g.windScale);
    // The local part ripples steadily and the world part follows the gust: localFactor 0.5,
    // worldFactor 1, c 0.4 and ripple 2 give (0.5 + 0.4) * 2 = 1.8, times the amplitude scale.
    ClothSetRipple(cloth, (entry->localFactor + c * entry->worldFactor) * entry->ripple * ampScale, g.rippleFreq,
                   g.ripplePeriod);
    ClothSetGravity(cloth, entry->gravity * clothSettings().gravity);
    return publish(m, r, motion, entry, entry->specialCollision ? 2 : result);
}

namespace {

// The ColInfo level of a type, "male" when the type or the level is missing.
const ClothColLod* colLevel(const char* type, int level) {
    const ClothColLod* lod = clothFindColInfoLod(type, level);
    return lod ? lod : clothFindColInfoLod("male", level);
}

// The cap keeps indexes inside the shape and pair arrays, which have room for kClothColBones per
// level; a missing level counts as no bones.
int boneCount(const ClothColLod* lod) { return lod ? std::min(eaSize(&lod->bones), kClothColBones) : 0; }

// Gives the bone's matrix with its position relative to the given origin. When it returns false,
// out has not been written, so the caller must supply a replacement.
bool boneMatrix(const SeqInst* seq, int bone, const Vec3 origin, Mat4 out) {
    if (!seq || !seq->gfxRoot) return false;
    GfxNode* node = gfxTreeFindNode(bone, seq->gfxRoot, seq->handle);
    if (!node) return false;
    gfxTreeFindWorldSpaceMat(node, out);
    subVec3(out[3], origin, out[3]);
    return true;
}

}  // namespace

// Does two jobs: creates the collidables on the cloth object of one level, and looks up the bone
// ids for all levels, so that later updates need no names. A negative level means the current
// object with the shapes of level 0.
void clothNodeSetupCollisions(ClothLodSet* set, ClothBodySetup* body, int level, const Vec3 scale,
                              const char* type) {
    if (!set || !body) return;
    const int e = std::min(level, kClothColLevels - 1);
    const ClothColLod* lod = colLevel(type, e);
    const int obj = level < 0 ? set->current : level;
    if (obj >= 0 && obj < set->count) {
        Cloth* cloth = set->objects[obj]->cloth;
        for (int i = 0; i < cloth->collidableCount; ++i) ClothCollidableReset(&cloth->collidables[i]);
        cloth->collidableCount = 0;
        // Added in bone order, because clothNodeApplyCollisions matches collidable i with shape i.
        // When the cloth takes no more, the remaining bones are left out.
        for (int b = 0; b < boneCount(lod); ++b) {
            const int idx = ClothAddCollidable(cloth);
            if (idx < 0) break;
            ClothGetCollidable(idx, cloth)->type =
                lod->bones[b]->type & ~(kClothColSpecialBackwards | kClothColSpecialForwards);
        }
    }
    copyVec3(body->scale, scale);
    body->meanScale = (scale[0] + scale[1] + scale[2]) * 0.33333334f;
    const ClothColInfo* info = clothFindColInfo(type);
    if (!info || eaSize(&info->lods) == 0) info = clothFindColInfo("male");
    for (int l = 0; l < kClothColLevels; ++l) {
        const ClothColLod* at = info && l < eaSize(&info->lods) ? info->lods[l] : nullptr;
        for (int k = 0; k < kClothColBones; ++k) {
            const ClothColBone* b = at && k < boneCount(at) ? at->bones[k] : nullptr;
            // A negative id marks a slot without a bone: clothNodeUpdateCollisions then uses the
            // wearer's matrix, or the bone's own direction where the next bone is absent.
            body->pairs[l][k].bone = b ? boneIdFromName(b->boneName) : -1;
            body->pairs[l][k].nextBone = b ? boneIdFromName(b->nextBone) : -1;
        }
    }
}

// Turns the current pose into shapes in g_shapes for one level. It needs the scale and bone pairs
// from clothNodeSetupCollisions, and does not touch the cloth; clothNodeApplyCollisions does that
// afterwards.
void clothNodeUpdateCollisions(int nodeType, const ClothBodySetup* body, const char* type, int level,
                               const Cloth* cloth, const Mat4 wearer, const SeqInst* seq, bool back,
                               bool forward) {
    if (clothWindGlobals().noBodyShapes || nodeType < 1 || nodeType > 3 || !body || !cloth) return;
    // The type is overridden here only, while the bone pairs come from the type given to the
    // setup; the two match only if the setup was also called with "flag".
    if (nodeType == 2) type = "flag";
    const int e = std::clamp(level, 0, kClothColLevels - 1);
    const ClothColLod* lod = colLevel(type, e);
    const float ms = body->meanScale;
    for (int k = 0; k < boneCount(lod); ++k) {
        const ClothColBone* bone = lod->bones[k];
        ClothBodyShape& sh = g_shapes[e][k];
        const ClothBonePair& pair = body->pairs[e][k];
        Mat4 b;
        if (pair.bone < 0 || !boneMatrix(seq, pair.bone, cloth->origin, b)) {
            copyMat3(b, wearer);
            copyVec3(b[3], wearer[3]);
        }
        // A special shape takes part only while its condition holds, and one with both flags needs
        // both. A disabled shape keeps its old geometry, so nothing may read it as current.
        if (((bone->type & kClothColSpecialBackwards) && !back) || ((bone->type & kClothColSpecialForwards) && !forward)) {
            sh.disabled = 1;
            continue;
        }
        sh.disabled = 0;
        Vec3 off;
        mulVecMat3(b, bone->offset, off);
        addVec3(b[3], off, sh.point1);
        Vec3 scaledDir = {bone->direction[0] * body->scale[0], bone->direction[1] * body->scale[1],
                          bone->direction[2] * body->scale[2]};
        switch (bone->type & 0xFFF) {
            case kClothSphere:
                sh.radius = bone->radius * ms;
                break;
            case kClothPlane:
                // For a plane, point2 holds a direction rather than a position, so the bone's
                // translation is left out.
                mulVecMat3(b, scaledDir, sh.point2);
                break;
            case kClothBox:
                mulVecMat3(b, bone->dirX, sh.axis2);
                mulVecMat3(b, bone->dirY, sh.axis3);
                mulVecMat3(b, bone->direction, sh.axis1);
                // Only this extent is doubled: radius 0.5 at mean scale 1.2 gives 1.2, while
                // exten1 and exten2 are only scaled.
                sh.radius = 2 * bone->radius * ms;
                sh.size1 = bone->exten1 * ms;
                sh.size2 = bone->exten2 * ms;
                break;
            case kClothCylinder:
            case kClothBalloon: {
                Mat4 nb;
                // With a next bone, the far end follows that joint, at the same offset in its
                // space. Otherwise the end lies along the direction, which is unit length since
                // loading, so the scale sets the length: (0, 1, 0) with a y scale of 1.2 ends 1.2
                // units away under an unscaled bone matrix.
                if (pair.nextBone >= 0 && boneMatrix(seq, pair.nextBone, cloth->origin, nb)) {
                    mulVecMat4(nb, bone->offset, sh.point2);
                } else {
                    Vec3 along;
                    mulVecMat3(b, scaledDir, along);
                    addVec3(sh.point1, along, sh.point2);
                }
                sh.radius = bone->radius * ms;
                sh.size1 = bone->exten1 * ms;
                sh.size2 = bone->exten2 * ms;
                break;
            }
            default:
                break;
        }
    }
}

void clothNodeApplyCollisions(int nodeType, Cloth* cloth, int level) {
    if (nodeType < 1 || nodeType > 3 || !cloth) return;
    const int e = std::clamp(level, 0, kClothColLevels - 1);
    // Limits the loop to the shape buffer, as a cloth may hold more collidables than one level has
    // shapes.
    const int n = std::min(cloth->collidableCount, kClothColBones);
    for (int i = 0; i < n; ++i) {
        ClothCollidable* c = &cloth->collidables[i];
        const ClothBodyShape& sh = g_shapes[e][i];
        switch (c->type & 0xFFF) {
            case kClothSphere: ClothCollidableSetSphere(c, sh.point1, sh.radius); break;
            case kClothPlane: ClothCollidableSetPlane(sh.point2, c, sh.point1); break;
            case kClothCylinder: ClothCollidableSetCylinder(sh.point2, sh.point1, c, sh.radius, sh.size1, sh.size2); break;
            case kClothBalloon: ClothCollidableSetBalloon(sh.point2, sh.point1, c, sh.radius, sh.size1, sh.size2); break;
            case kClothBox:
                ClothCollidableSetBox(sh.axis1, c, sh.point1, sh.axis3, sh.axis2, sh.radius, sh.size1, sh.size2);
                break;
            default: break;
        }
        // The setters give the shape its plain type; the disabled bit goes on after them.
        if (sh.disabled)
            c->type |= kClothDisabled;
        else
            c->type &= ~kClothDisabled;
        // The debug mesh exists only while the cloth's lowest flag bit is set and the shape is
        // enabled. It is built once and freed as soon as either condition ends.
        if ((cloth->flags & 1) && !(c->type & kClothDisabled)) {
            if (!c->debugMesh) ClothCollidableBuildMesh(c);
        } else if (c->debugMesh) {
            ClothCollidableFreeMesh(c);
        }
    }
}

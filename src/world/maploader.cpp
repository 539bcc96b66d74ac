// Map and library file loading.
#include "world/maploader.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/lodinfo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/fileutil.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "world/autogroup.h"
#include "world/entworld.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/groupprops.h"
#include "world/grouprename.h"
#include "world/groupwalk.h"
#include "world/mapformat.h"
#include "world/objlib.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// A text volume of 1 is stored as 128, and anything from 2 up is held at the byte's top value,
// 255.
constexpr float kSoundVolumeSteps = 128.0f;
constexpr int kSoundVolumeMax = 255;
constexpr float kLodFarSteps = 10.0f;  // an automatic far distance: ten times the reach
// Added to the reach before it is multiplied, so it puts 100 units into an automatic far distance.
constexpr float kLodFarMargin = 10.0f;

int g_depth;
// Read by groupLoadLibGeometry: on, a library's text file is loaded with all its defs; off, just
// its geometry is.
bool g_wholeFile;
// On, buildFile leaves the world's refs as they are and skips automatic grouping.
bool g_noAutoGroup;
// The files being loaded, outermost first: an import of one of them would never end.
std::vector<std::string> g_loadStack;

// The pushed terminator gives forwardSlashes a writable C string even when the path is empty, and
// the resize takes it off again. Null becomes an empty string, which callers test for.
std::string normalised(const char* path) {
    std::string p = path ? path : "";
    p.push_back('\0');
    forwardSlashes(p.data());
    p.resize(std::strlen(p.c_str()));
    return p;
}

int reportUnknown(Tokenizer* tokenizer, const char*, void*) {
    return parserUnrecognizedToken(tokenizer);
}

// Parses a file into rec; a file that does not exist is skipped.
void readText(const char* path, MapFileText* rec) {
    if (!path || !*path || !fileExists(path)) return;
    Tokenizer* t = tokenizerCreateFile(path, true);
    if (!t) return;
    // rec is not cleared first: groupLoadInternal reads the root names file and then the map file
    // into the same record.
    ParserReadTokenizer(t, ParseMapFile, rec, reportUnknown);
    tokenizerDestroy(t);
}

// The placement a block gives: rotation from PYR (degrees) or Rot (radians), then position.
void placeMatrix(const MapPlaceText* p, Mat4 out) {
    Vec3 angles;
    // PYR wins as a whole if one of its three angles is set, and Rot is then ignored. PYR 0 90 0
    // gives 0, 1.5708, 0 radians. An all-zero PYR looks the same as a missing one, so Rot is used.
    const bool pyr = p->pyr[0] != 0 || p->pyr[1] != 0 || p->pyr[2] != 0;
    for (int a = 0; a < 3; ++a)
        angles[a] = pyr ? p->pyr[a] * float(M_PI / 180.0) : p->rot[a];
    identityMat4(out);
    // Without a rotation the matrix keeps its exact identity part, untouched by rounding.
    if (angles[0] != 0 || angles[1] != 0 || angles[2] != 0) createMat3PYR(out, angles);
    copyVec3(out[3], p->pos);
}

// Makes a def under this name in the placeholder file, so that parents and refs can point at it
// before its own file is loaded. The object library is asked for its bounds meanwhile, and addDef
// later fills this same object.
GroupDef* placeholderFor(const char* name) {
    GroupDef* def = groupDefNew(groupPlaceholderFile());
    groupDefSetName(name, def);
    objectLibraryGetBounds(name, def);
    return def;
}

GroupDef* findOrPlaceholder(const char* name) {
    if (GroupDef* def = groupDefFind(name)) return def;
    return placeholderFor(name);
}

// Either mark is enough: the def's own flag or the flag of the file it sits in. A null def is not
// a placeholder.
bool isPlaceholder(const GroupDef* def) {
    return def && ((def->stateFlags & kGroupStateNotLoaded) ||
                   (def->file && def->file->flags & kGroupFileNotLoaded));
}

// Cuts blanks and tabs from both ends and keeps those inside: "  Two words " becomes "Two words".
// Null becomes an empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return s;  // blanks only are kept as they are
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Out-of-range values are held at the ends, so -5 is stored as 0 and 300 as 255. The fourth byte
// is left alone, because the omni block keeps its negative bit there.
void setColor(uint8_t slot[4], const int32_t* rgb) {
    for (int i = 0; i < 3; ++i)
        slot[i] = uint8_t(std::clamp(rgb[i], 0, 255));
}

void addGroups(RenameContext* ctx, GroupDef* def, const MapDefText* text) {
    for (int i = 0; i < eaSize(&text->groups); ++i) {
        const MapPlaceText* p = text->groups[i];
        char name[kGroupStringSize * 2];
        groupRenameName(p->name, ctx, name, sizeof name);
        // Renaming can leave nothing of a name, and such a placement gets no child.
        if (!*name) continue;
        // The child may be defined further down or in a file not loaded yet. A placeholder holds
        // its place, and the pointer stored in the parent stays good when addDef fills it.
        GroupDef* child = findOrPlaceholder(name);
        Mat4 m;
        placeMatrix(p, m);
        groupDefAddChild(def, child, m);
        if (p->flags & kMapChildDisablePlanarReflections)
            def->loadFlags |= kGroupLoadNoPlanarReflections;
        else
            def->loadFlags &= ~kGroupLoadNoPlanarReflections;
    }
}

void addProperties(GroupDef* def, const MapDefText* text) {
    for (int i = 0; i < eaSize(&text->properties); ++i) {
        const MapPropertyText* p = text->properties[i];
        if (!p->name || !p->value) continue;
        PropertyEnt* prop = createPropertyEnt();
        propertyEntSet(prop, trimmed(p->name).c_str(), trimmed(p->value).c_str(), p->type);
        // A name given twice keeps its first entry.
        if (!groupDefAddPropertyEnt(def, prop, false)) destroyPropertyEnt(prop);
    }
    // Several trick flags can also come from properties such as VisOutside or SoundOccluder, so
    // they are worked out again now that the properties are in place.
    if (eaSize(&text->properties)) groupSetTrickFlags(def);
}

// Bits are switched on here and not off. The fade node setting is a number several bits wide, so
// its old value is masked out before 1 or 2 is written; with both flags given, the later test
// leaves 2.
void applyFlags(GroupDef* def, int flags) {
    if (flags & kMapFlagUngroupable) def->editFlags |= kGroupEditUngroupable;
    if (flags & kMapFlagFadeNode)
        def->editFlags =
            (def->editFlags & ~kGroupEditFadeNodeMask) | (1u << kGroupEditFadeNodeShift);
    if (flags & kMapFlagFadeNode2)
        def->editFlags =
            (def->editFlags & ~kGroupEditFadeNodeMask) | (2u << kGroupEditFadeNodeShift);
    if (flags & kMapFlagNoFogClip) def->contentFlags |= kGroupContentNoFogClip;
    if (flags & kMapFlagNoColl) def->contentFlags |= kGroupContentNoColl;
    if (flags & kMapFlagNoOcclusion) def->loadFlags |= kGroupLoadNoOcclusion;
}

// The features of a def block, in the order that makes the last colour writer win.
void applyFeatures(GroupDef* def, const MapDefText* t) {
    // Properties go first because adding them reruns groupSetTrickFlags, which resets the LOD
    // distances. The LOD block below then has the last word.
    addProperties(def, t);
    applyFlags(def, t->flags);
    // Just the first LOD block counts. Its numbers are kept apart from the distances in use, so
    // groupDefRecalcLod can merge them again whenever the trick flags are rebuilt.
    if (eaSize(&t->lods)) {
        const MapLodText* l = t->lods[0];
        def->textLodFar = l->farDist;
        def->textLodFarFade = l->farFade;
        def->textLodScale = l->scale;
        def->textLodNear = l->nearDist;
        def->loadFlags |= kGroupLoadTextLod;
    } else {
        def->loadFlags &= ~kGroupLoadTextLod;
        def->textLodScale = 0;
    }
    groupDefRecalcLod(def);
    for (int i = 0; i < eaSize(&t->replaceTexes); ++i) {
        const MapReplaceTexText* r = t->replaceTexes[i];
        // There are two texture slots, 0 and 1; an entry for another slot, or one without a name,
        // is dropped.
        if (r->slot < 0 || r->slot > 1 || !r->name) continue;
        groupSetString(&def->replaceTex[r->slot], r->name);
        def->stateFlags |= r->slot ? kGroupStateReplaceTex1 : kGroupStateReplaceTex0;
    }
    for (int i = 0; i < eaSize(&t->texSwaps); ++i) {
        const MapTexSwapText* s = t->texSwaps[i];
        if (!s->source || !s->dest) continue;
        if (TexSwap* swap = createTexSwap(s->source, s->dest, s->composite))
            eaPush(&def->texSwaps, swap);
    }
    // Tint, ambient, fog and omni all write color[0], and tint and fog also write color[1]. A def
    // with a tint and an ambient block therefore ends with the ambient colour in color[0] and the
    // second tint colour in color[1].
    if (eaSize(&t->tints)) {
        setColor(def->color[0], t->tints[0]->rgb);
        // One tint holds six numbers in a row, so the second colour starts at the fourth.
        setColor(def->color[1], t->tints[0]->rgb + 3);
        def->stateFlags |= kGroupStateTint;
    }
    if (eaSize(&t->ambients)) {
        setColor(def->color[0], t->ambients[0]->rgb);
        def->contentFlags |= kGroupContentAmbient;
    }
    if (eaSize(&t->fogs)) {
        const MapFogText* f = t->fogs[0];
        def->fogRadius = f->radius;
        def->fogNear = f->nearDist;
        def->fogFar = f->farDist;
        setColor(def->color[0], f->rgb1);
        setColor(def->color[1], f->rgb2);
        // A speed of 0, as when none is given, is stored as 1.
        def->fogSpeed = f->speed == 0 ? 1 : f->speed;
        def->contentFlags |= kGroupContentFog;
    }
    if (eaSize(&t->beacons)) {
        groupSetString(&def->beaconName, t->beacons[0]->name ? t->beacons[0]->name : "");
        def->beaconRadius = t->beacons[0]->radius;
        def->contentFlags |= kGroupContentBeacon;
    }
    if (eaSize(&t->sounds)) {
        const MapSoundText* s = t->sounds[0];
        groupSetString(&def->soundName, s->name ? s->name : "");
        const float steps = s->volume * kSoundVolumeSteps;
        // The clamp works on the int, before it is narrowed to a byte: 0.5 gives 64, while 3 gives
        // 384 and is held at 255 instead of wrapping round to 128.
        def->soundVolume = uint8_t(std::clamp(int(steps), 0, kSoundVolumeMax));
        def->soundRadius = s->radius;
        def->soundRamp = s->ramp;
        def->stateFlags |= kGroupStateSound;
        if (s->word && nocase::equal(s->word, "Exclude"))
            def->stateFlags |= kGroupStateSoundExclude;
    }
    if (t->soundScript) groupSetString(&def->soundScript, t->soundScript);
    if (eaSize(&t->omnis)) {
        const MapOmniText* o = t->omnis[0];
        setColor(def->color[0], o->rgb);
        def->lightRadius = o->radius;
        // The lowest bit of the fourth colour byte marks a negative light. It is cleared as well
        // as set, so a def that is filled again does not keep an old mark, and the other bits of
        // the byte survive.
        if (o->word && nocase::equal(o->word, "Negative"))
            def->color[0][3] |= 1;
        else
            def->color[0][3] &= ~1;
        def->contentFlags |= kGroupContentOmni;
    }
    if (eaSize(&t->cubemaps)) {
        const MapCubemapText* c = t->cubemaps[0];
        def->cubemapSize = c->size;
        def->cubemapCaptureSize = c->captureSize;
        def->cubemapBlur = c->blur;
        def->cubemapTime = c->time;
        def->contentFlags |= kGroupContentCubemap;
    }
    if (eaSize(&t->volumes)) {
        copyVec3(def->volumeSize, t->volumes[0]->size);
        def->contentFlags |= kGroupContentVolume;
    }
    if (t->type) groupSetString(&def->type, t->type);
    def->alpha = t->alpha;
    if (t->alpha != 0) def->stateFlags |= kGroupStateAlpha;
    // The prefix is matched without regard to case and marks the def as an automatic group.
    if (def->name && nocase::startsWith(def->name, "grpa"))
        def->contentFlags |= kGroupContentAutoGrouped;
}

// File paths on the stack have been through normalised, so the argument must be too. Letter case
// is ignored.
bool onLoadStack(const std::string& path) {
    for (const std::string& p : g_loadStack)
        if (nocase::equal(p.c_str(), path.c_str())) return true;
    return false;
}

// The map path of a layer file: cut before "_layer_", from its first "maps/" on.
std::string layerMapPath(const std::string& path) {
    // "c:/data/maps/City/City_layer_a.txt" gives "maps/City/City". Without "maps/" the whole part
    // before the layer word is returned, and without a layer word nothing is cut.
    const char* layer = strstri(path.c_str(), "_layer_");
    std::string cut = layer ? path.substr(0, size_t(layer - path.c_str())) : path;
    const char* maps = strstri(cut.c_str(), "maps/");
    return maps ? std::string(maps) : cut;
}

// Decides whether a layer belongs to the map it was loaded into. If the file's full name contains
// the layer's map path it is the map's own, and an old SharedFrom mark is taken off; otherwise the
// layer's last def is marked with the path it came from.
void markLayerSource(GroupFile* file, GroupDef* last, const std::string& path) {
    if (!last) return;
    const std::string map = layerMapPath(path);
    if (file->fullName && strstri(file->fullName, map.c_str())) {
        if (last->properties) {
            PropertyEnt* p = nullptr;
            // Taking the entry out of the table does not free it, so it is destroyed here.
            if (stashRemovePointer(last->properties, "SharedFrom", reinterpret_cast<void**>(&p)))
                destroyPropertyEnt(p);
        }
        return;
    }
    const char* maps = strstri(path.c_str(), "maps/");
    PropertyEnt* p = createPropertyEnt();
    propertyEntSet(p, "SharedFrom", maps ? maps : path.c_str(), 0);
    if (!groupDefAddPropertyEnt(last, p, true)) destroyPropertyEnt(p);
}

// A ref qualifies if its def has at least two children and either carries the AutoGroup property
// or is named grp_Geometry in any letter case.
bool isAutoGroupRoot(const DefTracker* t) {
    const GroupDef* def = t ? t->def : nullptr;
    if (!def || def->count <= 1) return false;
    if (groupDefHasProperty(def, "AutoGroup")) return true;
    return def->name && nocase::equal(def->name, "grp_Geometry");
}

void loadTree(GroupDef* def, uint32_t walk) {
    if (!def) return;
    // Must come before the loop: a placeholder has its children filled in by the load, and count
    // is read afterwards.
    groupDefEnsureLoaded(def);
    for (int i = 0; i < def->count; ++i) {
        GroupDef* c = def->entries[i].def;
        uint32_t saved;
        // A child that groupWalkEnter refuses is passed over. Each one it accepts must be given
        // back to groupWalkLeave with the value saved on entry, once its subtree is done.
        if (!c || !groupWalkEnter(c, def, walk, &saved)) continue;
        loadTree(c, walk);
        groupWalkLeave(c, saved);
    }
}

}  // namespace

// Maps a source path to its binary cache: "c:/data/maps/City/City.txt" becomes
// "geobin/maps/City/City.bin". "object_library" is looked for before "maps". For a backup, or a
// path with neither word, out is left empty, which callers take to mean that there is no cache.
void groupGeobinPath(const char* path, char* out, size_t size) {
    if (!out || !size) return;
    out[0] = 0;
    const std::string p = normalised(path);
    if (strstri(p.c_str(), "BACKUPS")) return;
    const char* from = strstri(p.c_str(), "object_library");
    if (!from) from = strstri(p.c_str(), "maps");
    if (!from) return;
    std::string rest = from;
    const size_t dot = rest.rfind('.');
    const size_t slash = rest.rfind('/');
    // A dot counts as the start of an extension only after the last slash, so "maps/v1.2/city"
    // keeps its folder name whole and becomes "geobin/maps/v1.2/city.bin".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) rest.resize(dot);
    std::snprintf(out, size, "geobin/%s.bin", rest.c_str());
}

void groupDependencyPath(const char* path, char* out, size_t size) {
    groupGeobinPath(path, out, size);
    const size_t n = std::strlen(out);
    // Writes over the four characters of ".bin", so the list sits beside the cache:
    // "geobin/maps/City/City.dep". An empty cache path stays empty.
    if (n > 4) std::snprintf(out + n - 4, size - (n - 4), ".dep");
}

// Applies to library files only: "object_library/a/a.txt" gives "object_library/a/a.rootnames", in
// the source folder and not under geobin. In other cases out is empty, and readText skips an empty
// path.
void groupRootNamesPath(const char* path, char* out, size_t size) {
    if (!out || !size) return;
    out[0] = 0;
    const std::string p = normalised(path);
    if (!strstri(p.c_str(), "object_library")) return;
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos) return;
    std::snprintf(out, size, "%s.rootnames", p.substr(0, dot).c_str());
}

void groupLoadSetWholeFileMode(bool on) {
    g_wholeFile = on;
}
void groupLoadSetNoAutoGroup(bool on) {
    g_noAutoGroup = on;
}

// Settles the LOD distances from three sources. Those of the model's trick or LOD info win, then
// those of the text, and what is still 0 is worked out from the model's size. With model LOD the
// text supplies just the scale.
void groupDefRecalcLod(GroupDef* def) {
    if (!def) return;
    const bool modelLod = def->stateFlags & kGroupStateLodFromTrick;
    if (def->loadFlags & kGroupLoadTextLod) {
        if (!modelLod) {
            def->lodFar = def->textLodFar;
            def->lodFarFade = def->textLodFarFade;
            // A near distance of 0 in the text means none was given, so the present one stays.
            if (def->textLodNear != 0) def->lodNear = def->textLodNear;
            def->stateFlags &= ~kGroupStateAutoLod;
        }
        def->lodScale = def->textLodScale;
    }
    if (def->lodScale == 0) def->lodScale = 1;
    if (def->lodFar == 0 && def->model) {
        Vec3 d;
        subVec3(def->model->max, def->model->min, d);
        // Half the box diagonal is the model's reach. A diagonal of 20 without shadow distance
        // gives (10 + 0 + 10) * 10 = 200, and the fade below then becomes 50. A far distance that
        // is already set is not worked out again.
        def->lodFar = (lengthVec3(d) * 0.5f + def->shadowDist + kLodFarMargin) * kLodFarSteps;
        def->stateFlags |= kGroupStateAutoLod;
    }
    // A fade of 0 that comes with model LOD is meant as it stands and is not replaced.
    if (def->lodFarFade == 0 && def->model && !modelLod) {
        def->lodFarFade = def->lodFar * 0.25f;
        def->stateFlags |= kGroupStateAutoLod;
    }
}

// Rebuilds what a def takes from its model's trick, its LOD info and its properties. It can be run
// again after one of them changes, because bits are cleared as well as set. Without a model, just
// the welding and key light bits are settled and the rest is left alone.
void groupSetTrickFlags(GroupDef* def) {
    if (!def) return;
    if (groupDefHasProperty(def, "DoWelding"))
        def->contentFlags |= kGroupContentWelding;
    else
        def->contentFlags &= ~kGroupContentWelding;
    const Model* model = def->model;
    if (!model) {
        def->editFlags &= ~kGroupEditKeyLight;
        return;
    }
    const TrickNode* trick = model->trick;
    const TrickInfo* info = trick ? trick->info : nullptr;
    // Start again from the trick or from 0, which drops earlier text and automatic distances.
    // groupDefRecalcLod at the end brings them back where they still apply.
    def->lodNear = info ? info->lodNear : 0;
    def->lodFar = info ? info->lodFar : 0;
    def->lodNearFade = info ? info->lodNearFade : 0;
    def->lodFarFade = info ? info->lodFarFade : 0;
    def->shadowDist = info ? info->shadowDist : 0;
    float scale = 0;
    if (model->lodInfo && eaSize(&model->lodInfo->lods)) {
        AutoLOD** lods = model->lodInfo->lods;
        const int n = eaSize(&lods);
        // LOD info overrides the trick. The range runs from the first level's near to the last
        // level's far: levels of 0 to 100 and 100 to 400 make the def visible from 0 to 400.
        def->lodNear = lods[0]->lodNear;
        def->lodNearFade = lods[0]->lodNearFade;
        def->lodFar = lods[n - 1]->lodFar;
        def->lodFarFade = lods[n - 1]->lodFarFade;
        // Emptied first, or a second run would append the levels again.
        eaSetSize(&def->lodModels, 0);
        for (int i = 0; i < n; ++i) {
            const AutoLOD* level = lods[i];
            // A level without a model name, or whose model is not found, falls back to the def's
            // own model. The list therefore keeps one entry for each level, and its index matches
            // the LOD info.
            Model* m = def->model;
            if (level->modelName) {
                const char* geo = level->geoFileName ? level->geoFileName : def->model->fileName;
                if (Model* named =
                        modelFind(geo, level->modelName, kGroupLoadModelFlags, kGroupLoadModelUse))
                    m = named;
            }
            // A reduced level draws the full model until reductions are built.
            eaPush(&def->lodModels, m);
        }
    }
    const uint32_t gf = info ? info->groupFlags : 0;
    // One row ties a trick flag, and where given a property of the same meaning, to one bit of the
    // def. The word pointers lead into this def, so the table is built anew on each call.
    struct Bit {
        uint32_t trick;
        uint32_t* word;
        uint32_t bit;
        const char* property;
    } bits[] = {
        {kGroupVisOutside, &def->stateFlags, kGroupStateVisOutside, "VisOutside"},
        {kGroupVisBlocker, &def->stateFlags, kGroupStateVisBlocker, nullptr},
        {kGroupVisAngleBlocker, &def->stateFlags, kGroupStateVisAngleBlocker, nullptr},
        {kGroupVisWindow, &def->stateFlags, kGroupStateVisWindow, nullptr},
        {kGroupVisDoorFrame, &def->stateFlags, kGroupStateVisDoorFrame, nullptr},
        {kGroupVisOutsideOnly, &def->stateFlags, kGroupStateVisOutsideOnly, "VisOutsideOnly"},
        {kGroupSoundOccluder, &def->stateFlags, kGroupStateSoundOccluder, "SoundOccluder"},
        {kGroupVolumeTrigger, &def->stateFlags, kGroupStateVolumeTrigger, nullptr},
        {kGroupWaterVolume, &def->stateFlags, kGroupStateWaterVolume, nullptr},
        {kGroupLavaVolume, &def->stateFlags, kGroupStateLavaVolume, nullptr},
        {kGroupSewerWaterVolume, &def->stateFlags, kGroupStateSewerWaterVolume, nullptr},
        {kGroupRedWaterVolume, &def->stateFlags, kGroupStateRedWaterVolume, nullptr},
        {kGroupDoorVolume, &def->stateFlags, kGroupStateDoorVolume, nullptr},
        {kGroupMaterialVolume, &def->stateFlags, kGroupStateSpecialVolume, nullptr},
        {kGroupParentFade, &def->editFlags, kGroupEditParentFade, nullptr},
        {kGroupKeyLight, &def->editFlags, kGroupEditKeyLight, nullptr},
        {kGroupStackableFloor, &def->editFlags, kGroupEditStackableFloor, nullptr},
        {kGroupStackableWall, &def->editFlags, kGroupEditStackableWall, nullptr},
        {kGroupStackableCeiling, &def->editFlags, kGroupEditStackableCeiling, nullptr},
    };
    for (const Bit& b : bits) {
        if ((gf & b.trick) || (b.property && groupDefHasProperty(def, b.property)))
            *b.word |= b.bit;
        else
            *b.word &= ~b.bit;
    }
    constexpr uint32_t kMaterials = kGroupStateWaterVolume | kGroupStateLavaVolume |
                                    kGroupStateSewerWaterVolume | kGroupStateRedWaterVolume |
                                    kGroupStateDoorVolume;
    // Has to follow the loop, which clears the special bit when the trick has no material flag. A
    // water volume thus ends with both its own bit and the special one.
    if (def->stateFlags & kMaterials) def->stateFlags |= kGroupStateSpecialVolume;
    // Uses the state bits the loop has just settled. dropFromGridAndTrays reads this content flag
    // to tell which trackers to take out of the trays.
    if ((def->stateFlags & (kGroupStateVisBlocker | kGroupStateVisOutside)) ||
        (gf & kGroupVisTray) || groupDefHasProperty(def, "VisTray"))
        def->contentFlags |= kGroupContentVisTray;
    // One distance other than 0 is enough to say that the model rules its LOD. The flag must be
    // right before groupDefRecalcLod runs, since it decides there whether text distances are used.
    if (def->lodNear != 0 || def->lodFar != 0 || def->lodNearFade != 0 || def->lodFarFade != 0 ||
        scale != 0) {
        def->stateFlags |= kGroupStateLodFromTrick;
        def->stateFlags &= ~kGroupStateAutoLod;
    } else {
        def->stateFlags &= ~kGroupStateLodFromTrick;
    }
    groupDefRecalcLod(def);
}

// Turns one def block into a def, or fills an existing def of that name again. Gives null for a
// block with neither children nor an object, for a name that renaming empties, and for a def that
// ends up with nothing in it.
GroupDef* addDef(RenameContext* ctx, GroupFile* file, MapDefText* t, const char* path) {
    (void)path;
    if (!t || (!eaSize(&t->groups) && !t->obj)) return nullptr;
    char name[kGroupStringSize * 2];
    groupRenameName(t->name, ctx, name, sizeof name);
    if (!*name) return nullptr;
    GroupDef* def = groupDefFind(name);
    if (!def) def = groupDefNew(file);
    if (t->obj) {
        const char* modelName = groupBaseName(t->obj);
        const char* geo = objectLibraryPathOf(modelName);
        Model* model = nullptr;
        if (geo) {
            std::string cut = modelName;
            model = modelFind(geo, cut.c_str(), kGroupLoadModelFlags, kGroupLoadModelUse);
        }
        // A missing model is reported but does not end the def: with children it is still kept.
        if (!model)
            ErrorFilenamef(path, "Cant find root geo %s", t->obj);
        else
            def->model = model;
        groupSetTrickFlags(def);
    }
    // Registering moves a placeholder or a def of another file into this one, keeping its
    // address, so every reference to it stays valid.
    groupDefAddName(name, file->fullName, def);
    def->stateFlags &= ~kGroupStateNotLoaded;
    // A def filled again starts from an empty child list.
    while (def->count)
        groupDefRemoveChild(def, def->count - 1);
    addGroups(ctx, def, t);
    // Runs backwards, so a removal does not move entries that are still to be checked.
    for (int i = def->count - 1; i >= 0; --i)
        if (!def->entries[i].def) groupDefRemoveChild(def, i);
    // Reached when the model was not found and no child could be placed. The def has been
    // registered by now, so it is freed and not just forgotten.
    if (!def->count && !def->model) {
        groupDefFree(def, false);
        return nullptr;
    }
    applyFeatures(def, t);
    // The derived values come last, once model, children and features are all in place.
    groupSetBounds(def);
    groupDefRecalcFlags(def);
    groupDefSetTexWords(def);
    // The in-use value is several bits wide, so the old one is masked out before 1 is written.
    def->stateFlags = (def->stateFlags & ~kGroupStateInUseMask) | (1u << kGroupStateInUseShift);
    def->loadFlags |= kGroupLoadFromFile;
    groupDefStamp(def);
    return def;
}

namespace {

// Steps shared by files and text from memory: names, defs, layer marks, roots, automatic
// grouping and imports.
GroupFile* buildFile(MapFileText* text, const std::string& path, GroupFile* file) {
    const bool layer = strstri(path.c_str(), "_layer_") != nullptr;
    GroupInfo* g = groupInfo();
    // These belong to the world and not to the file. Imports are loaded at the end of this
    // function, so an import that names a scene file or load screen replaces the importer's.
    if (text->sceneFile) std::snprintf(g->sceneFile, sizeof g->sceneFile, "%s", text->sceneFile);
    if (text->loadScreen) std::snprintf(g->loadScreen, sizeof g->loadScreen, "%s", text->loadScreen);

    // Defs and refs share one context, so a ref's name is changed in the same way as the def it
    // points at.
    RenameContext* ctx = renameContextCreate(path.c_str());
    // A file passed in is filled further: new defs of an import go into the importer's file, and a
    // reload goes into its own.
    if (!file) {
        file = groupFileNew();
        groupFileSetName(file, path.c_str());
    }
    GroupDef* last = nullptr;
    for (int i = 0; i < eaSize(&text->defs); ++i)
        if (GroupDef* def = addDef(ctx, file, text->defs[i], path.c_str())) last = def;
    // Works on the last def that was kept; blocks for which addDef gave null do not count.
    if (layer && last) markLayerSource(file, last, path);

    for (int i = 0; i < eaSize(&text->refs); ++i) {
        const MapPlaceText* r = text->refs[i];
        char name[kGroupStringSize * 2];
        groupRenameName(r->name, ctx, name, sizeof name);
        if (!*name) continue;
        DefTracker* ref = groupRefNew();
        // The def may live in a library that is not loaded yet, so a ref can start out on a
        // placeholder.
        ref->def = findOrPlaceholder(name);
        ref->defVersion = ref->def->version;
        placeMatrix(r, ref->mat);
        trackerGridAddRef(ref);
    }
    renameContextFree(ctx);

    // Library files are left as written. For other files the loop covers all refs of the world,
    // not just those this file added, and recalculates after each grouping so that the next one
    // sees current values.
    if (!g_noAutoGroup && !strstri(path.c_str(), "object_library")) {
        for (int i = 0; i < g->refCount; ++i) {
            DefTracker* ref = g->refs[i];
            if (!isAutoGroupRoot(ref)) continue;
            groupAutoGroup(ref);
            groupRecalcAll();
        }
    }

    std::vector<std::string> imported;
    for (int i = 0; i < eaSize(&text->imports); ++i) {
        const char* name = text->imports[i];
        if (!name || !*name) continue;
        bool seen = false;
        // Names are compared as written, ignoring case, so a repeated import is loaded once.
        for (const std::string& s : imported)
            seen = seen || nocase::equal(s.c_str(), name);
        if (seen) continue;
        imported.emplace_back(name);
        // A file importing itself, directly or round about, would load for ever.
        if (onLoadStack(normalised(name))) continue;
        groupLoadInternal(name, file);
    }
    return file;
}

}  // namespace

// Loads one file, from its binary cache if that can be used and from text otherwise, then builds
// its defs, refs and imports. Imports come back into this function through buildFile. With an
// empty path or a full load stack the file argument is returned unchanged, which is null for a
// fresh load.
GroupFile* groupLoadInternal(const char* rawPath, GroupFile* file) {
    const std::string path = normalised(rawPath);
    if (path.empty() || int(g_loadStack.size()) >= kGroupLoadMaxDepth) return file;
    // Marked before anything is built, so a request for the same library during the load does not
    // start it a second time.
    if (ObjectLibraryFile* entry = objectLibraryFileOf(path.c_str())) entry->loaded = 1;
    ++g_depth;
    // Pushed before buildFile, whose import loop looks for this path on the stack. Each push needs
    // its pop below, as the stack's size is also the depth limit.
    g_loadStack.push_back(path);

    char rootNames[kGroupPathSize], geobin[kGroupPathSize];
    groupRootNamesPath(path.c_str(), rootNames, sizeof rootNames);
    groupGeobinPath(path.c_str(), geobin, sizeof geobin);

    MapFileText text{};
    bool fromCache = false;
    if (geobin[0] && fileExists(geobin)) {
        // The cache must match the checksum of the present map format. If it cannot be opened, the
        // message is printed and the text files are read instead.
        SimpleBuf* buffer = SerializeReadOpen(geobin, mapFormatChecksum(), false);
        if (!buffer) {
            conPrintf("bin file %s is incorrect version\n", geobin);
        } else if (ParserReadBinaryFile(nullptr, buffer, geobin, ParseMapFile, &text, nullptr)) {
            fromCache = true;
        } else {
            // A read that fails part way may have filled some fields. They are released and the
            // record is zeroed, so the text is parsed into an empty one.
            StructClearFields(ParseMapFile, &text);
            text = MapFileText{};
        }
    }
    if (!fromCache) {
        // The root names file goes first; for a path outside the object library its name is empty
        // and nothing is read.
        readText(rootNames, &text);
        readText(path.c_str(), &text);
        // The cache's dependency list no longer describes its sources.
        char dep[kGroupPathSize], disk[kFilePathSize];
        groupDependencyPath(path.c_str(), dep, sizeof dep);
        if (dep[0] && fileExists(dep) && fileLocateWrite(dep, disk, sizeof disk))
            fileForceRemove(disk);
    }
    file = buildFile(&text, path, file);
    // The strings in the record go here, so nothing built from it may still point into it.
    StructClearFields(ParseMapFile, &text);
    g_loadStack.pop_back();
    --g_depth;
    return file;
}

// Null asks for a new GroupFile. The result is null if the path is empty.
GroupFile* groupLoadMap(const char* path) {
    return groupLoadInternal(path, nullptr);
}

GroupFile* groupLoadRawMem(const char* text) {
    if (!text || !*text) return nullptr;
    // Parsed from memory: no temporary file whose name another process could take over.
    MapFileText rec{};
    ParserReadText(text, ParseMapFile, &rec);
    // Puts the text on the load stack under a fixed name, so it counts toward the depth limit for
    // its imports.
    g_loadStack.emplace_back(kGroupMemoryMapName);
    GroupFile* file = buildFile(&rec, kGroupMemoryMapName, nullptr);
    g_loadStack.pop_back();
    StructClearFields(ParseMapFile, &rec);
    return file;
}

GroupDef* groupPlaceholderDef(const char* name) { return placeholderFor(name); }

// Loads the library file that holds a def, unless that has been done. True means that a file was
// loaded just now or that the def exists; false that the library has no entry for the name, or
// that its file was loaded earlier without giving the def.
bool groupFileLoadFromName(const char* defName) {
    ObjectLibraryFile* entry = objectLibraryFindEntry(defName);
    if (!entry) return false;
    bool loadedNow = false;
    if (!entry->loaded) {
        // The text file lies beside the geometry: the extension is cut at the last dot and ".txt"
        // put on.
        std::string txt = entry->path;
        const size_t dot = txt.rfind('.');
        if (dot != std::string::npos) txt.resize(dot);
        txt += ".txt";
        // Geometry comes before text, because addDef looks up its models while the text is being
        // built.
        geoLoad(entry->path, kGroupLoadModelFlags, kGroupLoadModelUse);
        groupLoadInternal(txt.c_str(), nullptr);
        entry->loaded = 1;
        loadedNow = true;
    }
    GroupDef* def = groupDefFind(defName);
    if (def) {
        // Clears the def's own mark. While the def sits in a file flagged as not loaded,
        // isPlaceholder still reports it.
        def->stateFlags &= ~kGroupStateNotLoaded;
        groupLoadLibGeometry(def);
    }
    return loadedNow || def;
}

// Costs little for a def that is already loaded, and does nothing for null or for a def without a
// name.
void groupDefEnsureLoaded(GroupDef* def) {
    if (!isPlaceholder(def) || !def->name) return;
    // The name outlives a load that moves the def: keep a copy.
    const std::string name = def->name;
    groupFileLoadFromName(name.c_str());
}

// Brings in the geometry behind a def and, unless whole files are wanted, behind its children.
// False means that the library has no entry for the def, and the children are then not visited.
bool groupLoadLibGeometry(GroupDef* def) {
    if (!def) return false;
    // The flag records that the search was made, even one that found nothing, so a def outside the
    // library is looked up just once.
    if (!(def->loadFlags & kGroupLoadLibLooked)) {
        def->libFile = def->name ? objectLibraryFindEntry(def->name) : nullptr;
        def->loadFlags |= kGroupLoadLibLooked;
    }
    ObjectLibraryFile* f = def->libFile;
    if (!f) return false;
    if (!f->loaded) {
        // Set before the load and the recursion: a child from the same library file returns at
        // once, and a ring of defs comes to an end.
        f->loaded = 1;
        if (g_wholeFile) {
            std::string txt = f->path;
            const size_t dot = txt.rfind('.');
            if (dot != std::string::npos) txt.resize(dot);
            groupLoadInternal((txt + ".txt").c_str(), nullptr);
        } else {
            geoLoad(f->path, kGroupLoadModelFlags, kGroupLoadModelUse);
            for (int i = 0; i < def->count; ++i)
                if (def->entries[i].def && def->entries[i].def != def)
                    groupLoadLibGeometry(def->entries[i].def);
        }
    }
    return true;
}

// Loads a def and everything below it by name. Gives null if the def is unknown or still a
// placeholder after the attempt.
GroupDef* groupLoadLibFileFully(const char* defName) {
    GroupDef* def = groupDefFind(defName);
    if (!def || isPlaceholder(def)) {
        groupFileLoadFromName(defName);
        def = groupDefFind(defName);
    }
    if (!def || isPlaceholder(def)) return nullptr;
    if (def->loadFlags & kGroupLoadChildrenLoaded) return def;
    // Set before going down, so a def used by several parents is done once and a cycle stops here.
    def->loadFlags |= kGroupLoadChildrenLoaded;
    for (int i = 0; i < def->count; ++i)
        if (def->entries[i].def && def->entries[i].def->name) {
            // A copy, because loading the child may replace the string it came from.
            const std::string child = def->entries[i].def->name;
            groupLoadLibFileFully(child.c_str());
        }
    return def;
}

// Works in two passes: first each def of the file by name, then the trees under all refs of the
// world, where remaining placeholders are loaded. Bounds are checked at the end, on the loaded
// defs.
GroupFile* groupLoadFull(const char* fileName) {
    GroupFile* file = groupFileFind(fileName);
    if (!file) file = groupLoadInternal(fileName, nullptr);
    if (!file) return nullptr;
    // count is read anew each time round, since a load can add defs to this file.
    for (int i = 0; i < file->count; ++i)
        if (file->defs[i] && file->defs[i]->name) {
            const std::string name = file->defs[i]->name;
            groupLoadLibFileFully(name.c_str());
        }
    GroupInfo* g = groupInfo();
    // One walk serves all refs, so it is begun once, outside the loop.
    const uint32_t walk = groupWalkBegin();
    for (int i = 0; i < g->refCount; ++i)
        if (g->refs[i] && g->refs[i]->def) loadTree(g->refs[i]->def, walk);
    groupRecalcFile(file);
    objectLibraryCheckBounds(file);
    return file;
}

// ---- Map images ----

namespace {

int binMapImage(const char* folder, FileScanData* data) {
    std::string path = std::string(folder) + "/" + data->name;
    // Tested before the directory check, so a folder whose name starts with an underscore is not
    // entered at all.
    if (data->name[0] == '_' || strstri(path.c_str(), "/_")) return 0;
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (!nocase::endsWith(data->name, ".txt")) return 0;
    // A text file whose name contains one of these words is not a map to be drawn:
    // "City_layer_a.txt" is passed over, "City.txt" is not.
    for (const char* word : {"_audio", "mapstats", "_layer_", "autosave", "clientsave",
                             "city name guide", "in this dir"})
        if (strstri(data->name, word)) return 0;
    VTR_CALL_HOOK(worldSvcGraphics(), mapImage, path.c_str());
    return 0;
}

}  // namespace

namespace {
// True just while groupBinMapImages is scanning; other code asks through groupMapImagesBinning.
bool s_mapImagesBinning = false;
}

void groupBinMapImages(const char* folder) {
    conPrintf("Binning map images..\n");
    s_mapImagesBinning = true;
    // Null or an empty folder means all of "maps".
    fileScanAllDataDirs(folder && *folder ? folder : "maps", binMapImage);
    s_mapImagesBinning = false;
    conPrintf("\n");
}

bool groupMapImagesBinning() { return s_mapImagesBinning; }

// ---- World resets ----

namespace {

// Takes one tracker out of the vis trays and the grid. The result tells groupForEachTracker
// whether there are children to go down to; groupResetTracker calls it directly and ignores the
// result.
int dropFromGridAndTrays(DefTracker* t, void*) {
    const WorldGraphicsServices& gfx = worldSvcGraphics();
    if (t->def && (t->def->contentFlags & kGroupContentVisTray) && VTR_HOOK_INSTALLED(gfx, vistrayRemoveTracker))
        gfx.vistrayRemoveTracker(t);
    if (t->gridIdx) gridRemoveObject(worldGrid(), &t->gridIdx);
    return t->count > 0;
}

// The visitor receives nothing but the traverser, so the reset flags reach it through this
// variable. groupResetAll sets it just before the walk.
int resetFlagsBounds = 0;
int recomputeVisit(GroupDefTraverser* trav) {
    if (!trav->def) return 1;
    if (resetFlagsBounds & kGroupResetBounds) groupSetBounds(trav->def);
    groupDefRecalcFlags(trav->def);
    return 1;
}

void finishReset(int flags) {
    if (worldGrid()) {
        gridCacheClear();
        Grid* grid = worldGrid();
        // The generation moves on with each reset. When it wraps round to 0 the cache is emptied
        // again, because old numbers are about to be used a second time.
        if (++grid->generation == 0) gridCacheClear();
    }
    for (int i = 0; i < groupExtraTrackerCount(); ++i) trackerFreeRenderData(groupExtraTracker(i));
    trackerFreeAllRenderData();
    // New bounds can put a ref in other grid cells, so the refs are entered again.
    if (flags & kGroupResetBounds) groupRefsRegrid();
}

// Goes through the files and not the tree, so defs that no ref leads to are covered too.
void setTrickFlagsAll() {
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f)
        for (int i = 0; i < g->files[f]->count; ++i)
            if (g->files[f]->defs[i]) groupSetTrickFlags(g->files[f]->defs[i]);
}

}  // namespace

// The order matters: loading is finished first, trackers leave the grid and trays, trick flags are
// set, and only then are bounds and flags worked out from them. Render data is dropped last.
void groupResetAll(int flags) {
    // groupSetTrickFlags reads models, tricks and LOD info, so geometry that is still loading has
    // to be complete by then.
    if (flags & (kGroupResetTrickFlags | kGroupResetGeometry))
        geoFinishLoading((flags & kGroupResetGeometry) != 0);
    GroupInfo* g = groupInfo();
    groupForEachTracker(g, dropFromGridAndTrays, nullptr);
    if (flags & kGroupResetTrickFlags) setTrickFlagsAll();
    resetFlagsBounds = flags;
    GroupDefTraverser trav{};
    groupTreeTraverse(&trav, g, recomputeVisit);
    finishReset(flags);
}

void groupResetTracker(DefTracker* tracker, int flags) {
    if (!tracker) return;
    if (tracker->def && (flags & kGroupResetTrickFlags)) groupSetTrickFlags(tracker->def);
    // Goes from the tracker up to its root, child before parent, because a parent's bounds and
    // flags depend on those of its children. Siblings are not touched.
    for (DefTracker* t = tracker; t; t = t->parent) {
        dropFromGridAndTrays(t, nullptr);
        if (!t->def) continue;
        if (flags & kGroupResetBounds) groupSetBounds(t->def);
        groupDefRecalcFlags(t->def);
    }
    finishReset(flags);
}

namespace {

// A def's model while the geometry under it is freed: the names it is found by again.
struct ForgottenModel {
    // Not owned: the def has to stay alive until groupFindModelsAgain has run.
    GroupDef* def;
    // Copies, because the model's own strings go away with its geometry.
    std::string file, name;
};
// Filled by groupForgetModels and emptied by groupFindModelsAgain; between the two, the defs
// listed here have no model.
std::vector<ForgottenModel> g_forgotten;

bool takesAnyLevel(GroupDef* def, int mask) {
    for (int i = 0; i < eaSize(&def->lodModels); ++i)
        if (geoFreeAllTakes(def->lodModels[i], mask)) return true;
    return false;
}

}  // namespace

// To be called before the geometry that the mask selects is freed. It clears the pointers to it
// and notes the names, so that groupFindModelsAgain can restore them once geometry can be loaded
// again.
void groupForgetModels(int mask) {
    // First: a private collision tells its own def from a library def by its model's name.
    entWorldForgetModels(mask);
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; file && i < file->count; ++i) {
            GroupDef* def = file->defs[i];
            if (!def) continue;
            const bool modelGoes = geoFreeAllTakes(def->model, mask);
            // The levels are found again from the model's LOD info by the reset that follows.
            if (modelGoes || takesAnyLevel(def, mask)) eaSetSize(&def->lodModels, 0);
            if (!modelGoes) continue;
            // The names are read while the model still exists, before the pointer is cleared on
            // the next line.
            g_forgotten.push_back({def, def->model->fileName, def->model->name});
            def->model = nullptr;
        }
    }
}

// False means that nothing had been forgotten. True is given even if a model was not found; that
// def then keeps a null model and a message is printed.
bool groupFindModelsAgain() {
    if (g_forgotten.empty()) return false;
    std::vector<ForgottenModel> forgotten;
    // The shared list is emptied before the first lookup, so the entries are handled just once.
    forgotten.swap(g_forgotten);
    for (const ForgottenModel& f : forgotten) {
        f.def->model = modelFind(f.file.c_str(), f.name.c_str(), kGroupLoadModelFlags, kGroupLoadModelUse);
        if (!f.def->model) conPrintf("Cant find root geo %s in %s\n", f.name.c_str(), f.file.c_str());
    }
    return true;
}

// Hands the loader to the rest of the world code as a table of functions. The small lambdas adapt
// calls whose arguments differ and screen out null or unknown input.
WorldLoaderServices groupLoaderServices() {
    WorldLoaderServices s;
    s.ensureLoaded = &groupDefEnsureLoaded;
    s.loadFile = [](GroupFile* file) {
        if (!file || !file->fullName) return false;
        // Passing the file itself makes the reload fill the same GroupFile again, so pointers to
        // it stay good.
        groupLoadInternal(file->fullName, file);
        return true;
    };
    s.libraryFileOf = &objectLibraryPathOf;
    s.addLibraryDef = [](GroupDef* def) {
        char path[kGroupPathSize * 2];
        if (const char* full = groupDefFullName(path, sizeof path, def)) objectLibraryAddDef(full);
    };
    s.checkBounds = [](const char* name) {
        if (GroupDef* def = groupDefFind(name)) objectLibraryCheckBounds(def->file);
    };
    s.clearLoadedFlags = &objectLibraryClearLoaded;
    s.recalcLod = &groupDefRecalcLod;
    return s;
}

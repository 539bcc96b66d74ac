// Applying a costume to an entity's sequencer. Every bone change goes through the entity's
// appearance setters, which refuse names that could lead out of the data folders.
#include "costume/costumeapply.h"
#include "core/standin.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cmath>

#include "app/mainloop.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapplyent.h"
#include "costume/costumemenu.h"
#include "app/mainloop.h"
#include "entity/entdemo.h"
#include "entity/bones.h"
#include "entity/entappear.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// A row marked this way stores a pointer to a pooled string, so equal names share storage and the
// struct doesn't own its text.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kPoolList = TOK_FIXEDSTRING | INDIRECT | POOL_STRING | EARRAY;
constexpr const char* kChestLinkFile = "defs/chestGeoLink.def";
// Compared as a factor, not in percent: a costume scale going from 10 to 12 moves the factor from
// 1.10 to 1.12 and counts as a change, while 10 to 10.5 moves it by 0.005 and doesn't.
constexpr float kScaleSwitchEpsilon = 0.01f;

// The sequencer's side, as the animation code installs it in the entity's table.
void applyScalesOf(SeqInst* seq, const SeqCostumeScales* scales) {
    VTR_CALL_HOOK(entSvcAnimation(), applyCostumeScales, seq, scales);
}
int addFxOf(SeqInst* seq, const SeqCostumePartFx* part, int slot, bool hidden, Entity* e) {
    // With no animation hook installed the result is -1. applyPartFx ignores the result, so a
    // missing hook only means that no effect is added.
    return VTR_HOOK_INSTALLED(entSvcAnimation(), addCostumeFx) ? entSvcAnimation().addCostumeFx(seq, part, slot, hidden, e) : -1;
}
void deleteFxOf(SeqInst* seq, int from) {
    VTR_CALL_HOOK(entSvcAnimation(), delCostumeFx, seq, from);
}
SeqInst* newSequencer(const char* entTypeName, Entity* e) {
    return VTR_CALL_HOOK(entSvcAnimation(), newCostumeSeq, entTypeName, e);
}

// Starts with the sequencer forwards above already in place, and is replaced as a whole by
// costumeApplySetHooks.
CostumeApplyHooks g_hooks;
bool g_applyingReceived = false;  // an entity update's received costume is being applied

// Two nulls are not equal here, so a chest link without a boneset name can't match by accident.
bool sameText(const char* a, const char* b) { return a && b && nocase::equal(a, b); }
bool empty(const char* s) { return !s || !*s; }
bool hasText(const char* s, const char* needle) { return s && std::strstr(s, needle); }
bool hasTextNoCase(const char* s, const char* needle) {
    if (!s) return false;
    const size_t n = std::strlen(needle);
    for (; *s; ++s)
        if (nocase::compareN(s, needle, n) == 0) return true;
    return false;
}
// The length test comes first because the tail's start is found by subtracting from the end, which
// would fall before the string for a shorter name.
bool endsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && nocase::equal(s.c_str() + s.size() - n, tail);
}

int gameState() { return entGameState(); }
bool isPlayer(const Entity* e) { return entKind(e) == kEntKindPlayer; }
bool isNpc(const Entity* e) { return e->npcIndex != 0; }

// The preview screens show a copy of the player, the camera entity: changes to the player go to
// that copy.
Entity* mirrorTarget(Entity* e) {
    // Any entity but the local player, and any state but the showcase, passes through unchanged.
    // Callers have to carry on with the returned entity, since it may differ from the one they
    // passed.
    if (gameState() != kGameStateShowcase || e != entPlayerPtr()) return e;
    Entity* cam = VTR_CALL_HOOK(entSvcMovement(), makeCamEnt);
    if (!cam || cam == e) return e;
    entSetCostumeShared(cam, e->costume);
    if (e->entFlags & kEntFlagOwnCostume) entMakeCostumeOwned(cam);
    return cam;
}

// Finds the body part a costume slot drives, or null when the slot is to be skipped. With
// byNameAlways off, a player who isn't shown as an NPC goes strictly by slot index; other entities
// go by the part's name and fall back to the slot when it has none. With it on, a real name wins
// for everyone, and an empty or "none" name falls back to the slot.
const BodyPart* passBodyPart(const Entity* e, const CostumePart* part, int slot, bool byNameAlways) {
    const bool byName = byNameAlways ? !empty(part->name) && !costume_IsNone(part->name)
                                     : (!isPlayer(e) || isNpc(e)) && !empty(part->name);
    const BodyPart* bp = byName ? bodyPartFromName(part->name) : bodyPartAt(slot);
    if (!bp || bp->boneCount < 1) return nullptr;
    // For such a body part an empty costume part means "leave what is there", so the slot is
    // skipped instead of being set to nothing.
    if (bp->dontClear && costume_PartIsEmpty(part)) return nullptr;
    return bp;
}

bool setGeometry(const std::string& name, Entity* e, int bone) {
    return entSetBoneGeometry(name.c_str(), e, bone) != 0;
}

int chestLinkCount(const char* const* links) { return links ? eaSize(&links) : 0; }

void fillFxColors(const CostumePart* part, uint8_t colors[4][4]) {
    for (int i = 0; i < 4; ++i) std::memcpy(colors[i], &part->color[i], 4);  // bytes from red
}

// Both fx and the colour table live in this function's frame, so an addFx hook has to copy
// whatever it wants to keep after returning.
void applyPartFx(Entity* e, const CostumePart* part, int slot, int colorCount, int flags) {
    uint8_t colors[4][4];
    fillFxColors(part, colors);
    SeqCostumePartFx fx{};
    fx.fxName = part->fx;
    fx.colorCount = colorCount;
    fx.colors = colors;
    fx.texture1 = part->texture1;
    fx.texture2 = part->texture2;
    fx.geometry = part->geometry;
    // The question is put only when there is an effect and some flag is set; with flags at 0
    // nothing is hidden.
    const bool hidden = flags && !empty(part->fx) && VTR_CALL_HOOK(g_hooks, fxHidden, part->fx, flags);
    VTR_CALL_HOOK(g_hooks, addFx, e->seq, &fx, slot, hidden, e);
}

// The low byte is red and the top byte is dropped: 0x00332211 gives 0x11, 0x22, 0x33.
void toRgb(uint32_t color, unsigned char out[3]) {
    out[0] = uint8_t(color);
    out[1] = uint8_t(color >> 8);
    out[2] = uint8_t(color >> 16);
}



// Gives the entity the sequencer its costume asks for. It may replace e->seq, so costume_Apply
// runs it before anything that writes to the sequencer.
void chooseSequencer(Entity* e, const Costume* c) {
    // While an NPC is being edited, the camera entity keeps the sequencer the editing tools gave
    // it.
    if (g_editNpc && VTR_HOOK_INSTALLED(entSvcMovement(), camEnt) && e == entSvcMovement().camEnt()) return;
    if (isPlayer(e) && !isNpc(e) && entInGameMenu() &&
        gameState() == kGameStatePlay) {
        // The costume holds an offset in percent: 10 becomes 1.10, to be compared with the current
        // scale relative to the entity type. A zero on either side means there is nothing sensible
        // to compare, and no switch is made.
        const float s = (c->scales[kCostumeScale] + 100) * 0.01f, cur = costumeSeqCurrentScale(e->seq);
        // A scale change needs a fresh sequencer: switch away so the next step rebuilds it.
        if (s != 0 && cur != 0 && std::abs(s - cur) > kScaleSwitchEpsilon)
            entSetSeqByName(e, c->bodyType == 0 ? "fem" : "male");
    }
    // The costume's own entity type file wins. Without one, a body type that is itself taken from
    // the entity type gives null, and the current sequencer stays; any other body type supplies
    // its table name.
    const char* type = !empty(c->entTypeFile) ? c->entTypeFile
                       : c->bodyType == kCostumeBodyTypeFromEntType
                           ? nullptr
                           : costume_BodyTypeInfo(c->bodyType).entTypeName;
    if (type) entSetSeqByName(e, type);
}

// Runs when the watched file changes. Backup files are ignored, and the wait keeps the parser from
// reading a file that an editor is still writing.
void chestLinksChanged(const char* path, int) {
    if (!path || endsWithNoCase(path, ".bak")) return;
    fileWaitForExclusiveAccess(path);
    consolePrintf("ERRORLOG FILERELOAD: %s\n", path);
    // Cleared before the load, so after a failed reload the old links are no longer in use.
    chestGeoLink_Clear();
    if (!ParserLoadFiles(nullptr, kChestLinkFile, "chestGeoLink.bin", 0, ParseChestGeoLinkList,
                         &g_ChestGeoLinks, nullptr, nullptr, nullptr))
        Errorf("Error reloading Chest Geo Link: %s\n", path);
}

}  // namespace

// The parser writes through these offsets, so a member added to ChestGeoLink is not read until it
// has a row here. The empty last row ends the table and has to stay last.
const ParseTableRow ParseChestGeoLink[] = {
    {"BonesetName", kPool, offsetof(ChestGeoLink, bonesetName), 0, nullptr, 0},
    {"GeoStrings", kPoolList, offsetof(ChestGeoLink, geoStrings), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(ChestGeoLink, filename), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The struct size in the row tells the parser how much to allocate for each link it appends to the
// array.
const ParseTableRow ParseChestGeoLinkList[] = {
    {"ChestGeoLink", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ChestGeoLinkList, links),
     sizeof(ChestGeoLink), ParseChestGeoLink, 0},
    {},
};

ChestGeoLinkList g_ChestGeoLinks;

void chestGeoLink_Load() {
    chestGeoLink_Clear();
    ParserLoadFiles(nullptr, kChestLinkFile, "chestGeoLink.bin", 0, ParseChestGeoLinkList,
                    &g_ChestGeoLinks, nullptr, nullptr, nullptr);
    if (sharedMemoryGetMode() != kSharedMemoryOn)
        FolderCacheSetCallback(kFolderCacheReasonUpdated, kChestLinkFile, &chestLinksChanged);
}

// Arrays handed out by costume_ChestGeoLinks belong to this list, so no caller may hold one across
// a clear or a reload.
void chestGeoLink_Clear() {
    StructClearAndZero(ParseChestGeoLinkList, &g_ChestGeoLinks, sizeof g_ChestGeoLinks);
}

// The forwards look up the entity services at each call, so hooks can be constructed before the
// animation code has installed its table.
CostumeApplyHooks::CostumeApplyHooks()
    : applyScales(&applyScalesOf), addFx(&addFxOf), deleteFx(&deleteFxOf),
      newSeq(&newSequencer) {}

// Replaces every member, including the sequencer's. To change one hook, start from a copy of
// costumeApplyHooks() and pass that back.
void costumeApplySetHooks(const CostumeApplyHooks& hooks) { g_hooks = hooks; }
const CostumeApplyHooks& costumeApplyHooks() { return g_hooks; }

SeqCostumeScales costume_SeqScales(const Costume* c) {
    SeqCostumeScales s{};
    s.bodyType = c->bodyType;
    s.boneScale = c->scales[kCostumeBoneScale];
    s.shoulderScale = c->scales[kCostumeShoulderScale];
    s.hipScale = c->scales[kCostumeHipScale];
    s.legScale = c->scales[kCostumeLegScale];
    s.armScale = c->scales[kCostumeArmScale];
    s.waistScale = c->scales[kCostumeWaistScale];
    s.chestScale = c->scales[kCostumeChestScale];
    // The order here is the order of the sets in the costume's scale array: value f * 3 + axis
    // after kCostumeFaceScales. The jaw is set 5, so its second axis is at offset 16.
    // costume_SaveFaceScales names the sets in the same order, and the two have to stay in step.
    float* faces[] = {s.headScales, s.browScales, s.cheekScales, s.chinScales,
                      s.craniumScales, s.jawScales, s.noseScales};
    for (int f = 0; f < kCostumeFaceScaleSets; ++f)
        for (int c3 = 0; c3 < 3; ++c3) faces[f][c3] = c->scales[kCostumeFaceScales + f * 3 + c3];
    return s;
}

// Only the last letter counts, in either case: "Tights_01a" gives the A flag, "Tights_x" the X
// flag, and an empty or null name gives 0.
int costume_TextureFlags(const char* tex1) {
    if (empty(tex1)) return 0;
    const char last = tex1[std::strlen(tex1) - 1];
    return last == 'A' || last == 'a' ? kCostumeTexFlagA : last == 'X' || last == 'x' ? kCostumeTexFlagX : 0;
}

bool costume_IsCapeAttachPart(const BodyPart* bp) {
    if (!bp || !bp->name) return false;
    // Whole names are compared without regard to case: "cape" qualifies, "CapeLong" doesn't.
    for (const char* n : {"Collar", "Capeharness", "Broach", "Back", "Cape"})
        if (nocase::equal(bp->name, n)) return true;
    return false;
}

// Looks up the link whose boneset name equals the body set of the costume's chest part. A null
// entity, no costume, no chest part or no match all end at the first link; null comes back only
// when no links are loaded or the chosen link has no strings.
const char* const* costume_ChestGeoLinks(const Entity* e) {
    const int count = eaSize(&g_ChestGeoLinks.links);
    if (!count) return nullptr;
    const Costume* c = e ? e->costume : nullptr;
    const int chest = bodyPartIndexFromName("chest");
    const CostumePart* part =
        c && chest >= 0 && chest < eaSize(&c->parts) ? c->parts[chest] : nullptr;
    if (part && !empty(part->bodySetName))
        for (int i = 0; i < count; ++i)
            if (sameText(g_ChestGeoLinks.links[i]->bonesetName, part->bodySetName))
                return g_ChestGeoLinks.links[i]->geoStrings;
    return g_ChestGeoLinks.links[0]->geoStrings;
}

// Callers pass 0 to drop all effects before a sequencer change, and the number of parts to drop
// only the extra slot that costume_Apply places after them.
void costume_DeleteFx(Entity* e, int first) {
    if (e && e->seq && VTR_HOOK_INSTALLED(g_hooks, deleteFx)) g_hooks.deleteFx(e->seq, first);
}

void costume_SetEntScale(Entity* e, float percent) {
    if (!e) return;
    e = mirrorTarget(e);
    // The percentage is an offset from full size: 10 gives 1.1, 0 gives 1.0 and -25 gives 0.75,
    // the same on all three axes.
    const float f = 1 + percent * 0.01f;
    const float factors[3] = {f, f, f};
    entSetGeomScale(factors, e);
}

// Accepts three forms of name: "NONE", which clears the bones; a path containing ".geo/", which is
// used nearly as it stands; and a bare ending, which is completed from the costume's file prefix
// and the body part. For cape attachments the chest link variants are tried before the plain name.
void costume_ApplyGeometry(const char* name, Entity* e, const BodyPart* bp) {
    if (!name || !bp || bp->boneNum[0] == kBoneInvalid) return;
    const int first = bp->boneNum[0], second = bp->boneNum[1];
    const bool twoBones = bp->boneCount == 2;
    const char* const* links = costume_IsCapeAttachPart(bp) ? costume_ChestGeoLinks(e) : nullptr;
    const int linkCount = chestLinkCount(links);

    if (nocase::equal(name, "NONE")) {
        entSetBoneGeometry("NONE", e, first);
        if (twoBones) entSetBoneGeometry("NONE", e, second);
        return;
    }
    if (const char* geo = std::strstr(name, ".geo/")) {
        // Drops the slash and the lower-case extension: "male_Chest.geo/GEO_Chest_Plain" becomes
        // "male_Chest.GEO_Chest_Plain". The 5 is the length of ".geo/".
        const std::string id = std::string(name, size_t(geo - name)) + "." + (geo + 5);
        if (!twoBones) {
            // The first link the setter accepts wins, so the order of the strings in the link file
            // is the order of preference.
            for (int i = 0; i < linkCount; ++i)
                if (setGeometry(id + "_" + links[i], e, first)) return;
            setGeometry(id, e, first);
            return;
        }
        // A star stands for the side: "GEO_Larm*_Smooth" puts "GEO_LarmR_Smooth" on the first bone
        // and "GEO_LarmL_Smooth" on the second. The first bone is the right one throughout.
        if (id.find('*') != std::string::npos) {
            std::string right = id, left = id;
            for (char& ch : right) if (ch == '*') ch = 'R';
            for (char& ch : left) if (ch == '*') ch = 'L';
            setGeometry(right, e, first);
            setGeometry(left, e, second);
        } else if (hasText(name, "LArmR") || hasText(name, "LLegR")) {
            // A name for one side only clears the other bone, so geometry from an earlier costume
            // doesn't stay on it.
            setGeometry(id, e, first);
            entSetBoneGeometry("NONE", e, second);
        } else if (hasText(name, "LArmL") || hasText(name, "LLegL")) {
            entSetBoneGeometry("NONE", e, first);
            setGeometry(id, e, second);
        }
        // A path for a two-bone part with neither a star nor a side marker changes nothing.
        return;
    }
    const char* prefix = e && e->costume ? costume_FilePrefix(e->costume) : nullptr;
    // With prefix "male", base name "Glove" and geometry name "LArm", the name "Smooth" completes
    // to "male_Glove.GEO_LArmR_Smooth" on the first bone and "male_Glove.GEO_LArmL_Smooth" on the
    // second. A part with one bone gets no side letter.
    const std::string stem = std::string(prefix ? prefix : "") + "_" + (bp->baseName ? bp->baseName : "") +
                             ".GEO_" + (bp->geoName ? bp->geoName : "");
    const std::string base = stem + (twoBones ? "R" : "");
    bool done = false;
    // Here the link goes before the name, as base_link_name, while the path form above appends it
    // at the end. Only the first bone tries links.
    for (int i = 0; i < linkCount && !done; ++i)
        done = setGeometry(base + "_" + links[i] + "_" + name, e, first);
    if (!done) setGeometry(base + "_" + name, e, first);
    if (twoBones) setGeometry(stem + "L_" + name, e, second);
}

// Prefers a texture made for the body type when one exists: code "SM" and name "Chest_Plain" check
// for "SM_Chest_Plain.tga" and return "SM_Chest_Plain" without the extension. Without a prefix or
// an installed texture check, the name comes back as it was.
std::string costume_BodyTypeTexture(const Costume* costume, const std::string& name) {
    const char* code = costume->bodyType == kCostumeBodyTypeFromEntType
                           ? costume_FilePrefix(costume)
                           : costume_BodyTypeInfo(costume->bodyType).texturePrefix;
    if (empty(code) || !VTR_HOOK_INSTALLED(g_hooks, textureExists)) return name;
    const std::string variant = std::string(code) + "_" + name;
    return g_hooks.textureExists((variant + ".tga").c_str()) ? variant : name;
}

// Turns a costume part's two texture names into the names given to the bones. A leading "!" marks
// a literal name and is stripped, null and "NONE" become "none", and anything else gets the body
// part's texture name in front. When the part drives no bone, the inputs are returned untouched
// with apply false.
CostumeTextureNames costume_ResolveTextures(const char* tex1, const BodyPart* bp, const Costume* costume,
                                            const char* tex2) {
    CostumeTextureNames out;
    out.tex1 = tex1 ? tex1 : "";
    out.tex2 = tex2 ? tex2 : "";
    if (!bp || bp->boneNum[0] == kBoneInvalid) return out;
    out.apply = true;
    const std::string texName = bp->texName ? bp->texName : "";
    const int flags = costume_TextureFlags(tex1);
    bool literal1 = true, literal2 = true;
    if (tex1 && tex1[0] == '!') out.tex1 = tex1 + 1;
    else if (!tex1 || nocase::equal(tex1, "NONE")) out.tex1 = "none";
    else {
        out.tex1 = texName + "_" + tex1;
        literal1 = false;
    }
    const char* prefix = costume ? costume_FilePrefix(costume) : nullptr;
    // A first texture ending in X rules out a second one, whatever the costume names.
    if (!tex2 || nocase::equal(tex2, "NONE") || (flags & kCostumeTexFlagX)) out.tex2 = "none";
    else if (tex2[0] == '!') out.tex2 = tex2 + 1;
    else {
        literal2 = false;
        // A first texture ending in "01a" brings its own partner: "Chest_Tights_01a" makes the
        // second "Chest_Tights_01B", and the second name in the costume is ignored. The file
        // prefix only has to be present; it doesn't enter the name.
        if ((flags & kCostumeTexFlagA) && !empty(prefix) && !literal1 && endsWithNoCase(out.tex1, "01a"))
            out.tex2 = out.tex1.substr(0, out.tex1.size() - 1) + "B";
        else out.tex2 = texName + "_" + tex2;
    }
    // Comes last because the "B" name is built from the plain first name; each name then gets its
    // own body-type check and at most one prefix. Literal names and "none" are exempt.
    if (costume) {
        if (!literal1) out.tex1 = costume_BodyTypeTexture(costume, out.tex1);
        if (!literal2) out.tex2 = costume_BodyTypeTexture(costume, out.tex2);
    }
    return out;
}

void costume_ApplyTextures(const char* tex1, Entity* e, const char* tex2, const BodyPart* bp) {
    const CostumeTextureNames t = costume_ResolveTextures(tex1, bp, e ? e->costume : nullptr, tex2);
    // A null body part also gives apply false, so this return is what lets the loop below use bp.
    if (!t.apply) return;
    for (int b = 0; b < bp->boneCount && b < 2; ++b)
        entSetBoneTextures(e, t.tex1.c_str(), bp->boneNum[b], t.tex2.c_str());
}

void costume_ApplyColors(const char* tex1, const BodyPart* bp, Entity* e, unsigned skin, unsigned color1,
                         unsigned color2) {
    if (!bp || bp->boneNum[0] == kBoneInvalid) return;
    // On a skin texture the colours shift by one: the skin colour comes first, color1 second, and
    // color2 is not used.
    const bool skinned = hasTextNoCase(tex1, "SKIN");
    unsigned char c1[3], c2[3];
    toRgb(skinned ? skin : color1, c1);
    toRgb(skinned ? color1 : color2, c2);
    entSetBoneColors(e, bp->boneNum[0], c1, c2);
    if (bp->boneCount == 2) entSetBoneColors(e, bp->boneNum[1], c1, c2);
}

// Changes the sequencer and the costume's body type but doesn't put the parts back on; that takes
// a costume_Apply afterwards. During NPC editing only the costume's body type and file prefix
// change.
void costume_ChangeBodyType(Entity* e, const char* entTypeName) {
    if (!e || !entTypeName) return;
    Entity* player = e;
    e = mirrorTarget(e);
    if (!g_editNpc) {
        // Effects go while the sequencer that carries them is still in place.
        costume_DeleteFx(e, 0);
        if (VTR_HOOK_INSTALLED(g_hooks, newSeq)) {
            entSetSeq(e, g_hooks.newSeq(entTypeName, e));
            // The player and its preview copy each get a sequencer of their own, since one is made
            // for a particular entity.
            if (e != player) entSetSeq(player, g_hooks.newSeq(entTypeName, player));
        }
    }
    if (Costume* c = e->costume) {
        c->bodyType = costume_BodyTypeFromName(entTypeName);
        costume_SetFilePrefix(c, costume_BodyTypeInfo(c->bodyType).entTypeName);
    }
}

// The earlier value is put back rather than false, so a nested call doesn't end the outer one's
// state.
void costume_ApplyReceived(Entity* e, bool received) {
    const bool before = g_applyingReceived;
    g_applyingReceived = received;
    costume_Apply(e);
    g_applyingReceived = before;
}

void costume_Apply(Entity* e) {
    if (!e || !e->costume) return;
    if (!g_applyingReceived) {
        Entity* target = mirrorTarget(e);
        if (target != e) {
            // The NPC index decides how the body parts and the sequencer are chosen below, so the
            // copy has to carry the player's.
            target->npcIndex = e->npcIndex;
            e = target;
        }
    }
    const Costume* c = e->costume;
    chooseSequencer(e, c);
    // Players get a scale of 0 applied too, which resets them to full size; for other entities 0
    // means that the costume has no say in the scale.
    if (c->scales[kCostumeScale] != 0 || isPlayer(e)) costume_SetEntScale(e, c->scales[kCostumeScale]);
    const SeqCostumeScales shape = costume_SeqScales(c);
    if (e->seq && VTR_HOOK_INSTALLED(g_hooks, applyScales)) g_hooks.applyScales(e->seq, &shape);

    // The stated part count, the body part table and the array itself can differ in length; the
    // smallest keeps every index below in range.
    const int n = std::min(c->numParts, std::min(bodyPartCount(), eaSize(&c->parts)));
    float savedShields[2][3] = {};
    // The offsets are saved and zeroed before the geometry goes on, so that what is found
    // afterwards can be compared with the old values.
    const bool shields = costumeSeqShields(e->seq, savedShields, true);

    int flags = 0;
    for (int i = 0; i < n; ++i) {
        const CostumePart* part = c->parts[i];
        if (!part) continue;
        const BodyPart* bp = passBodyPart(e, part, i, false);
        if (!bp) continue;
        // The flag is gathered in the geometry pass so that the effect pass already knows it, even
        // for slots that come before the head. The 7 covers "animal " with its space.
        if (sameText(bp->name, "head") && part->bodySetName && nocase::compareN(part->bodySetName, "animal ", 7) == 0)
            flags |= kCostumeFxFlagAnimalHead;
        // A null geometry leaves the bone alone; removing it takes the name "NONE".
        if (part->geometry) costume_ApplyGeometry(part->geometry, e, bp);
    }
    float newShields[2][3] = {};
    const bool shieldsChanged = shields && costumeSeqShields(e->seq, newShields, false) &&
                                std::memcmp(savedShields, newShields, sizeof newShields) != 0;

    if (e->seq) {
        for (int i = 0; i < n; ++i) {
            const CostumePart* part = c->parts[i];
            if (!part || !passBodyPart(e, part, i, false)) continue;
            // When the shield offsets moved, each slot is first given an empty part, so the real
            // one arrives as a change and not as a repeat of what was there.
            if (shieldsChanged) {
                const CostumePart none{};
                applyPartFx(e, &none, i, 0, flags);
            }
            applyPartFx(e, part, i, 4, flags);
        }
    }

    // Textures and colours go by part name even for players, unlike the two passes above, so they
    // use a separate loop.
    for (int i = 0; i < n; ++i) {
        const CostumePart* part = c->parts[i];
        if (!part) continue;
        const BodyPart* bp = passBodyPart(e, part, i, true);
        if (!bp) continue;
        costume_ApplyTextures(part->texture1, e, part->texture2, bp);
        costume_ApplyColors(part->texture1, bp, e, c->skinColor, part->color[0], part->color[1]);
    }

    // An extra effect on the player takes slot n, just past the costume's own parts, and passes no
    // colours. When there is none, that slot and anything after it is emptied, except on a player
    // shown as an NPC.
    if (e->pl && e->seq) {
        if (e->pl->costumeFx[0]) {
            CostumePart extra{};
            extra.fx = e->pl->costumeFx;
            applyPartFx(e, &extra, n, 0, flags);
        } else if (!isNpc(e)) {
            costume_DeleteFx(e, n);
        }
    }
}

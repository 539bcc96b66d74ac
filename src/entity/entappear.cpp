// The entity side of costumes: sequencer type, bone geometry, textures, colours and scale.
#include "entity/entdemo.h"
#include "core/standin.h"
#include "entity/entappear.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "system/error.h"

namespace {

constexpr const char* kBoneLibrary = "player_library/";
constexpr const char* kGeoExtension = ".geo";
constexpr const char* kNoGeometry = "NONE";
constexpr uint8_t kOpaque = 255;
constexpr uint32_t kLcgMultiplier = 214013u;
constexpr uint32_t kLcgIncrement = 2531011u;
constexpr float kTwoToMinus31 = 1.0f / 2147483648.0f;

bool sameText(const char* a, const char* b) { return nocase::compare(a ? a : "", b ? b : "") == 0; }

bool isZero(const Vec3 v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }
bool sameVec3(const Vec3 a, const Vec3 b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool slotValid(int slot) { return slot >= 0 && slot < kSeqBoneSlots; }

void applyCostume(Entity* e) {
    if (e->costume && VTR_HOOK_INSTALLED(entSvcCostume(), apply)) entSvcCostume().apply(e);
}

void readShieldOffsets(EntSeqData* d, const char* name) {
    if (!VTR_HOOK_INSTALLED(entSvcCostume(), geoShieldOffsets)) return;
    Vec3 offsets[2] = {};
    entSvcCostume().geoShieldOffsets(offsets, name);
    if (isZero(d->shieldOffsets[0]) && isZero(d->shieldOffsets[1])) {
        copyVec3(d->shieldOffsets[0], offsets[0]);
        copyVec3(d->shieldOffsets[1], offsets[1]);
        return;
    }
    const bool given = !isZero(offsets[0]) || !isZero(offsets[1]);
    if (given && (!sameVec3(offsets[0], d->shieldOffsets[0]) || !sameVec3(offsets[1], d->shieldOffsets[1])))
        Errorf("Conflicting shield offsets in costume geodata");
}

}  // namespace

bool entAppearanceNameSafe(const char* name) {
    if (!name || !*name || fileIsAbsolutePath(name) || name[0] == '\\') return false;
    return fileIsSafeGamePath(name) && !std::strchr(name, ':');
}

void entSetSeqByName(Entity* e, const char* typeName) {
    if (!e || !typeName) return;
    const EntSeqServices& svc = entSvcSeq();
    if (const EntSeqData* d = entSeqData(e->seq)) {
        if (d->type && sameText(d->type->name, typeName) && !(d->type->flags & kEntTypeUseDynamicLibraryPiece)) return;
    }
    // A type name from the server names a loaded type or nothing.
    if (!entAppearanceNameSafe(typeName) || !VTR_HOOK_INSTALLED(svc, typeLoaded) || !svc.typeLoaded(typeName) || !VTR_HOOK_INSTALLED(svc, load)) return;
    SeqInst* seq = svc.load(typeName, e->typeSeed, e);
    if (seq) entSetSeq(e, seq);
}

int entSetBoneGeometry(const char* name, Entity* e, int slot) {
    EntSeqData* d = e ? entSeqData(e->seq) : nullptr;
    if (!d || !name) return 0;
    std::string path, model;
    if (sameText(name, kNoGeometry)) {
        model = kNoGeometry;
    } else {
        const char* dot = std::strchr(name, '.');
        const std::string file = dot ? std::string(name, size_t(dot - name)) : std::string(name);
        model = dot ? std::string(dot + 1) : std::string();
        if (file.size() > size_t(kEntBoneLibraryNameMax) || !entAppearanceNameSafe(file.c_str())) return 0;
        path = std::string(kBoneLibrary) + file + kGeoExtension;
        const EntSeqServices& svc = entSvcSeq();
        if (!VTR_HOOK_INSTALLED(svc, modelFind) || !svc.modelFind(path.c_str(), model.c_str())) {
            // A missing arm model leaves the slot empty; any other missing model is the
            // costume layer's to fall back from.
            if (!strstri(model.c_str(), "Larm")) return 0;
            path.clear();
            model = kNoGeometry;
        }
    }
    if (slotValid(slot)) {
        EntSeqBone& b = d->bones[slot];
        if (!sameText(b.modelName, model.c_str()) || !sameText(b.geoPath, path.c_str())) {
            b.modelName = stringCacheAdd(model.c_str());
            b.geoPath = stringCacheAdd(path.c_str());
            d->reattach = true;
        }
    }
    readShieldOffsets(d, name);
    return 1;
}

void entSetBoneTextures(Entity* e, const char* tex1, int slot, const char* tex2) {
    EntSeqData* d = e ? entSeqData(e->seq) : nullptr;
    if (!d || !slotValid(slot)) return;
    const EntTextureServices& t = entSvcTextures();
    EntSeqBone& b = d->bones[slot];
    b.tex1 = nullptr;
    if (tex1) {
        TexBind* bind = sameText(tex1, "none") || !VTR_HOOK_INSTALLED(t, bindLoadByName) ? nullptr : t.bindLoadByName(tex1);
        b.tex1 = bind ? bind : VTR_HOOK_INSTALLED(t, whiteBind) ? t.whiteBind() : nullptr;
    }
    b.tex2 = nullptr;
    if (tex2) {
        BasicTexture* tex = sameText(tex2, "none") || !VTR_HOOK_INSTALLED(t, loadByName) ? nullptr : t.loadByName(tex2);
        b.tex2 = tex ? tex : VTR_HOOK_INSTALLED(t, white) ? t.white() : nullptr;
    }
    d->reattach = true;
}

void entSetBoneColors(Entity* e, int slot, const unsigned char c1[3], const unsigned char c2[3]) {
    EntSeqData* d = e ? entSeqData(e->seq) : nullptr;
    if (!d || !slotValid(slot)) return;
    uint8_t next[2][4] = {{c1[0], c1[1], c1[2], kOpaque}, {c2[0], c2[1], c2[2], kOpaque}};
    if (std::memcmp(next, d->bones[slot].colors, sizeof next) != 0) {
        std::memcpy(d->bones[slot].colors, next, sizeof next);
        d->reattach = true;
    }
}

int entSetGeomScale(const float factors[3], Entity* e) {
    EntSeqData* d = e ? entSeqData(e->seq) : nullptr;
    if (!d || isZero(factors)) return 0;
    Vec3 scale;
    for (int c = 0; c < 3; ++c) scale[c] = factors[c] * (d->type ? d->type->geomScale[c] : 1.0f);
    if (sameVec3(scale, d->geomScale)) return 1;
    copyVec3(d->geomScale, scale);
    d->invGeomScaleY = scale[1] != 0 ? 1.0f / scale[1] : 1.0f;
    d->reattach = true;
    return 1;
}

void entReloadAllSequencers() {
    if (!entLocalMapServer())
        Errorf("Client is not in localmapserver mode, so reloading sequencers is a bad idea. (But I'll do it anyway)");
    // Sequencer definitions are all loaded at start-up and found in that list: there is no
    // lazily filled name table to free before the instances reload.
    const EntSeqServices& svc = entSvcSeq();
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e || !e->seq) continue;
        SeqInst* seq = e->seq;
        VTR_CALL_HOOK(svc, reload, seq);
        VTR_CALL_HOOK(svc, attachAnimations, seq);
        entSetSeq(e, seq);
        VTR_CALL_HOOK(entSvcCostume(), apply, e);
    }
}

void entResetAllGraphics() {
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e) continue;
        if (EntSeqData* d = entSeqData(e->seq)) {
            copyVec3(d->lastLightPos, kEntLightSentinel);
            d->lightRecord = nullptr;
            d->staticLightState = 0;
            for (EntSeqBone& b : d->bones) {
                entFreeDrawBuffer(b.vbo);
                b.vbo = nullptr;
            }
            VTR_CALL_HOOK(entSvcSeq(), clearNodeLighting, e->seq);
            applyCostume(e);
        }
        copyVec3(e->lastLightPos, kEntLightSentinel);
    }
}

float entBoneScaleAmount(unsigned seed) {
    // Unsigned arithmetic wraps where the generator's signed form would overflow.
    const uint32_t next = uint32_t(seed) * kLcgMultiplier + kLcgIncrement;
    return float(int32_t(next)) * kTwoToMinus31;
}

void entReapplyBoneScales() {
    const EntSeqServices& svc = entSvcSeq();
    if (!VTR_HOOK_INSTALLED(svc, applyBoneScale)) return;
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e) continue;
        const EntSeqData* d = entSeqData(e->seq);
        if (!d || !d->type) continue;
        const float amount = d->type->randomBoneScale ? entBoneScaleAmount(e->typeSeed) : 0.0f;
        svc.applyBoneScale(e->seq, d->type->boneScaleFat, d->type->boneScaleSkinny, amount);
    }
}

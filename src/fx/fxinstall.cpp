// Start-up wiring of the effects: what the sequencer, the entities, the world, the shell and the
// frame ask of the effect definitions and the engine.
#include "fx/fxinstall.h"

#include <algorithm>
#include <cstring>

#include "anim/gfxtree.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entnetfx.h"
#include "fx/cloth.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "fx/fxcapes.h"
#include "fx/fxdebris.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "fx/partinfo.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "world/worldservices.h"

namespace {

// The identity must come first: it resets the whole matrix, row 3 included, so copying the
// position earlier would lose it. The result places an input in space with no rotation.
void positionKey(FxKeyframe* key, const Vec3 pos) {
    identityMat4(key->matrix);
    copyVec3(key->matrix[3], pos);
}

// Shared by the create and update hooks of the sequencer. It starts from the defaults of
// fxInitFxParams, so a field not assigned below keeps its default on both paths.
void fromSeqParams(const SeqFxParams* s, FxParams* p) {
    fxInitFxParams(p);
    // A sequencer instance wins over a position when both are given. With neither, key 0 keeps its
    // defaults but still counts as the one input.
    if (s->inst) {
        p->keys[0].seq = s->inst;
        p->keys[0].bone = 0;
    } else if (s->position) {
        positionKey(&p->keys[0], *s->position);
    }
    p->keyCount = 1;
    p->power = fxPowerFromMagnitude(s->power);
    p->externalWorldGroup = s->worldGroup;
    if (s->playerFx) p->flags |= kFxParamPlayerOwned;
    // The clamp bounds the copy loop below: a count of 5 copies two colours, and -1 copies none.
    p->tintCount = std::clamp(s->colorCount, 0, 2);
    for (int i = 0; s->colors && i < p->tintCount; ++i) std::memcpy(p->tints[i], s->colors[i], 4);
    p->costumeTextures[0] = s->texture1;
    p->costumeTextures[1] = s->texture2;
    p->costumeHarness = s->geometry;
}

// Translates an entity's effect request into engine parameters and returns the new handle as an
// int, or 0 when there is no request.
int entCreate(const EntFxParams* e, const char* name) {
    if (!e) return 0;
    FxParams p;
    fxInitFxParams(&p);
    // This bounds the reads of the request's inputs as well as the writes to the keys; a count of
    // 3 uses the first two.
    const int inputs = std::clamp(e->inputCount, 0, 2);
    for (int i = 0; i < inputs; ++i) {
        const EntFxInput& in = e->inputs[i];
        if (in.seq) {
            p.keys[i].seq = static_cast<SeqInst*>(const_cast<void*>(in.seq));
            p.keys[i].bone = in.bone;
        } else {
            positionKey(&p.keys[i], in.pos);
        }
    }
    p.keyCount = inputs;
    p.power = e->power;
    // A colour count without hasColors is ignored. The copy below always takes the full size of
    // the tint table, so tintCount and the flag, not the bytes, tell whether colours were given.
    p.tintCount = e->hasColors ? std::clamp(e->colorCount, 0, 2) : 0;
    std::memcpy(p.tints, e->colors, sizeof p.tints);
    if (p.tintCount) p.flags |= kFxParamUseTints;
    p.lifespanOverride = e->duration;
    p.callerId = int(e->netId);
    // The two masked bits pass over unchanged, so they must mean the same in both flag sets. ORing
    // keeps the tint flag set above.
    p.flags |= int(e->flags & (kEntFxParamMaintained | kEntFxParamFromPlayer));
    // costumeTint receives a pointer rather than the bytes, so the storage has to outlast this
    // call.
    static uint8_t tint[3];
    if (e->hasTint) {
        std::memcpy(tint, e->tint, 3);
        p.costumeTint = tint;
    }
    return int(fxCreate(&p, name));
}

void refreshSeqStates(SeqInst* seq) {
    fxForEachOnSeq([](FxObject* fx) { fxUpdateStateBitsFromSeq(fx); }, seq);
}

// A null name counts as unknown. When hasLifespan is given it is always written, and is false for
// an unknown effect or a life span of 0.
bool findFx(const char* name, bool* hasLifespan) {
    const FxInfo* info = name ? fxGetFxInfo(name) : nullptr;
    if (hasLifespan) *hasLifespan = info && info->lifeSpan != 0;
    return info != nullptr;
}

const void* findWind(const char* name) { return clothFindWindInfo(name); }

// Filled by position, so the order must follow the members of SeqServices.
const SeqServices kSeqServices = {&findWind, &findFx};

}  // namespace

// Most tables here are fetched, changed in a few entries and set again, which keeps entries that
// others installed. Building a table from scratch instead would drop those.
void fxInstall() {
    clothInstall();
    seqSetServices(&kSeqServices);
    // Wind names of the sequencers' moves and of the capes are resolved again whenever the wind settings reload.
    clothSetWindReloadHook([] {
        seqBindWinds();
        capeResolveWind();
    });

    SeqInstServices inst = seqInstServices();
    inst.fxCreate = [](const SeqFxParams* s) -> int {
        if (!s || !s->name) return 0;
        FxParams p;
        fromSeqParams(s, &p);
        return int(fxCreate(&p, s->name));
    };
    inst.fxDelete = [](int handle, bool hard) { fxDelete(uint32_t(handle), hard); };
    inst.fxExists = [](int handle) { return fxFromHandle(uint32_t(handle)) != nullptr; };
    inst.fxName = [](int handle) -> const char* {
        const FxObject* fx = fxFromHandle(uint32_t(handle));
        // The string belongs to the effect's definition and is not copied; a handle that no longer
        // resolves gives null.
        return fx ? fx->info->name : nullptr;
    };
    // The matrix handed on carries an identity rotation, so a move passes no orientation along
    // with the position.
    inst.fxMove = [](int handle, const Vec3 position) {
        Mat4 m;
        identityMat4(m);
        copyVec3(m[3], position);
        fxSetMatrix(uint32_t(handle), m);
    };
    inst.fxUpdateParams = [](int handle, const SeqFxParams* s) {
        const FxObject* fx = fxFromHandle(uint32_t(handle));
        if (!fx || !s) return;
        FxParams p;
        fromSeqParams(s, &p);
        // The parameters were rebuilt from defaults, so the live effect's flags are merged back.
        // An update can therefore add a flag but not clear one: an effect created as player owned
        // stays so even when playerFx is now false.
        p.flags |= fx->params.flags;
        fxChangeParams(uint32_t(handle), &p);
    };
    inst.fxOff = [] { return g_gameVars.nofx != 0; };
    // The argument order is reversed: the hook receives from and to, while fxReplaceSeqHandle
    // takes the new handle first.
    inst.fxMoveToSeq = [](uint32_t from, uint32_t to) { fxReplaceSeqHandle(to, from); };
    seqSetInstServices(&inst);

    DevCmdServices dev = devCmdServices();
    dev.fxSelectNext = &fxDebugSelectNext;
    dev.fxTestFire = [] { fxFireTestFx(); };
    dev.fxTimers = [](bool on) { fxEnableTimers(on ? 1 : 0); };
    devCmdSetServices(dev);

    FxServices fx = svcFx();
    fx.reload = [] { fxLoadFxInfos(); };
    fx.initHandles = &fxInitHandles;
    fx.engineInitialize = &fxEngineInitialize;
    fx.preloadGeometry = &fxPreloadGeometry;
    fx.loadClothInfo = &clothLoadInfo;
    svcSetFx(fx);

    // The character-and-effect tree frees its geometry when it is made again; the effects'
    // preloaded models come straight back.
    static GfxTreeServices tree;
    // The table is registered by address, hence static. Copying the current one first keeps its
    // other entries, and is harmless if that is already this object.
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.preloadFxGeometry = &fxPreloadGeometry;
    gfxTreeSetServices(&tree);
    clothNodeInstall();

    EntLoadServices load = entSvcLoad();
    load.fxLoadInfos = [] { fxLoadFxInfos(); };
    load.fxLoadBehaviors = [] { fxLoadBehaviors(); };
    load.fxLoadCapes = [] { fxLoadCapes(); };
    load.fxForEachName = &fxInfoForEachName;
    entSvcSetLoad(load);

    EntFxServices ent = entSvcFx();
    ent.fxDelete = [](int handle, bool hard) { fxDelete(uint32_t(handle), hard); };
    ent.clothWindUpdate = &clothWindUpdate;
    ent.clothFrameFlagReset = &clothFrameFlagReset;
    ent.refreshSeqStates = &refreshSeqStates;
    ent.triggerListClear = &fxDoneListClear;
    ent.triggerListHas = [](uint32_t id, uint32_t flags) { return fxDoneListHas(int(id), flags); };
    ent.create = &entCreate;
    ent.hasCameraSpaceEvent = [](const char* name) { return fxHasCameraSpaceEvent(name) != 0; };
    ent.resetLightCache = [](int handle) { fxResetLightCache(uint32_t(handle)); };
    entSvcSetFx(ent);

    WorldEffectServices world = worldSvcEffects();
    world.deleteSoft = [](int handle) { fxDeleteSoft(uint32_t(handle)); };
    worldSvcSetEffects(world);

    FxEngineHooks hooks = fxEngineHooks();
    hooks.playerPosition = [](Vec3 out) {
        const Entity* player = entPlayerPtr();
        // Without a player the output is left untouched, so the caller must test the result before
        // reading it.
        if (!player) return false;
        copyVec3(out, player->mat[3]);
        return true;
    };
    hooks.timeOfDay = &skyTime;
    fxEngineSetHooks(hooks);

    // A definition's dominant hue reads its particle systems' expanded colour paths.
    FxInfoHooks info = fxInfoHooks();
    info.particleHuePath = [](const char* name, FxHuePath* out) {
        const ParticleSystemInfo* p = partGetSystemInfo(name);
        // The first elements of newPerFrame and alpha are read below, so both must exist; on
        // false, out is not written.
        if (!p || !p->colorTable || p->colorTableLength <= 0 || !p->newPerFrame || !p->alpha) return false;
        // The table is viewed in place as RGB triples, so entry 4 starts at byte 12. Nothing is
        // copied: the path is usable only while the particle system keeps its table.
        out->colors = reinterpret_cast<const uint8_t(*)[3]>(p->colorTable);
        out->length = p->colorTableLength;
        out->fadeInBy = p->fadeInBy;
        out->fadeOutStart = p->fadeOutStart;
        out->fadeOutBy = p->fadeOutBy;
        out->newPerFrame = p->newPerFrame[0];
        out->alpha = float(p->alpha[0]);
        return true;
    };
    fxInfoSetHooks(info);

    // This is a reference to the live table, so the assignments take effect at once and no set
    // call follows.
    GfxFrameSteps& steps = gfxFrameSteps();
    steps.fxRunEngine = &fxRunEngine;
    steps.fxFreeDeferredLighting = &fxFreeDeferredLighting;
    steps.fxUpdateDebris = &fxUpdateDebris;
    steps.fxDebrisFreeAll = &fxDebrisFreeAll;
    steps.fxDeleteAll = &fxDeleteAll;
}

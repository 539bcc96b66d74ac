// The entities in demos: the recorder's lines of the entity update, and the entity side of the
// shell's demo services.
#include "entity/entdemo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/demo.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "core/standin.h"
#include "core/stringcache.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entnetfx.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "system/quat.h"

namespace {

// Every entity created for playback gets this origin and class, because the setup gives only an
// id, a kind, a name and the demo-player mark.
constexpr const char* kDemoOrigin = "Natural";
constexpr const char* kDemoClass = "Class_Scrapper";

// The first byte ends up lowest: {1, 2, 3, 4} becomes 0x04030201, and unpackColor takes it apart
// in the same order. The casts come before the shifts because a byte of 128 or more, promoted to
// int, would overflow when shifted by 24.
uint32_t packColor(const uint8_t c[4]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

void unpackColor(uint32_t v, uint8_t out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = uint8_t(v >> (8 * k));
}

// The record starts zeroed and only the half that matches its kind is filled, so a position
// carries entity 0 and an entity carries a zero position. Every type other than a position counts
// as an entity.
DemoFxPlace placeOf(uint8_t type, int32_t entity, const Vec3 pos, int bone) {
    DemoFxPlace p{};
    if (type == kNetFxTargetPosition) {
        p.kind = kDemoFxPlacePosition;
        copyVec3(p.position, pos);
    } else {
        p.kind = kDemoFxPlaceEntity;
        p.entity = entity;
        p.bone = bone;
    }
    return p;
}

// An effect request as the demo writes it, and back: the one record carries both.
DemoFxEvent eventOf(const NetFx& fx) {
    DemoFxEvent e{};
    e.kind = fx.command;
    e.id = int(fx.netId);
    e.definition = fx.handle;
    e.value = int(fx.clientTriggerFx);
    e.scale = fx.radius;
    // Only the low four bits of the power travel through a demo: 0x25 is written as 5, and
    // requestOf applies the same mask on the way back.
    e.scaleNumber = fx.power & 0xf;
    e.debris = int(fx.debris);
    e.tinted = (fx.requestFlags & kNetFxRequestColors) != 0;
    e.tint[0] = int(packColor(fx.colors[0]));
    e.tint[1] = int(packColor(fx.colors[1]));
    e.origin = placeOf(fx.originType, fx.originEnt, fx.originPos, fx.boneId);
    // A request has a single bone, and it belongs to the origin; the target is written with bone 0
    // and its bone is not read back.
    e.target = placeOf(fx.targetType, fx.targetEnt, fx.targetPos, 0);
    return e;
}

NetFx requestOf(const DemoFxEvent& e) {
    NetFx fx{};
    fx.command = uint8_t(e.kind);
    fx.netId = uint32_t(e.id);
    fx.handle = e.definition;
    fx.clientTriggerFx = uint32_t(e.value);
    fx.radius = e.scale;
    fx.power = uint8_t(e.scaleNumber & 0xf);
    fx.debris = uint32_t(e.debris);
    // Colours are restored only with the flag. An untinted event may still carry packed colours,
    // which are ignored here.
    if (e.tinted) {
        fx.requestFlags |= kNetFxRequestColors;
        unpackColor(uint32_t(e.tint[0]), fx.colors[0]);
        unpackColor(uint32_t(e.tint[1]), fx.colors[1]);
    }
    fx.originType = e.origin.kind == kDemoFxPlacePosition ? kNetFxTargetPosition : kNetFxTargetEntity;
    fx.originEnt = e.origin.entity;
    fx.boneId = uint8_t(e.origin.bone);
    copyVec3(fx.originPos, e.origin.position);
    fx.targetType = e.target.kind == kDemoFxPlacePosition ? kNetFxTargetPosition : kNetFxTargetEntity;
    fx.targetEnt = e.target.entity;
    copyVec3(fx.targetPos, e.target.position);
    return fx;
}

bool live(int slot) { return entSlotInUse(slot) && entities[slot]; }

// Makes an entity for playback along the same steps as a network create: table entry, kind,
// records, then the character. Null comes back for a missing setup, an id out of range or when
// entCreate has no entity to give.
Entity* create(const DemoEntitySetup* s) {
    if (!s || !entServerIdValid(s->serverId)) return nullptr;
    Entity* e = entCreate();
    if (!e) return nullptr;
    e->serverId = s->serverId;
    entFromServerId[s->serverId] = e;
    const int kind = s->playerKind ? kEntKindPlayer : kEntKindCritter;
    entTypes[e->slot].kind = kind;
    entInitPlayerVars(kind, e);
    if (e->pchar) {
        const CharacterOrigin* origin = origins_GetPtrFromName(&g_CharacterOrigins, kDemoOrigin);
        const CharacterClass* cls = classes_GetPtrFromName(&g_CharacterClasses, kDemoClass);
        character_CreateAndGrant(e->pchar, e, origin, cls);
    }
    // A player's look is a full appearance: it gets one of its own to copy a look into.
    if (s->playerKind && VTR_HOOK_INSTALLED(entSvcCostume(), create) && VTR_HOOK_INSTALLED(entSvcCostume(), bodyPartCount))
        entTakeCostume(e, entSvcCostume().create(entSvcCostume().bodyPartCount()));
    if (s->demoPlayer) entSetOwnPlayer(e);
    entCopyField(e->name, kEntNameSize, s->name ? s->name : "");
    return e;
}

void release(Entity* e) {
    if (!e) return;
    // The entry is cleared only if it still points at this entity; the id may since have been
    // given to another, which must stay reachable.
    if (entServerIdValid(e->serverId) && entFromServerId[e->serverId] == e) entFromServerId[e->serverId] = nullptr;
    // Compared before the entity is freed, while the pointer is still valid; the own player is
    // then reset so that it does not point at a freed entity.
    const bool player = e == entOwnPlayer();
    entFree(e);
    if (player) entSetOwnPlayer(nullptr);
}

// Sets the network position and rotation along with the current ones, so both agree after a jump.
// Those network values are also what entDemoRecordPlace writes out.
void place(Entity* e, const Vec3 pos, const Vec3 pyr) {
    Mat3 m;
    createMat3PYR(m, pyr);
    entSetMat(e, m);
    entSetPos(e, pos);
    copyVec3(e->netPos, pos);
    mat3ToQuat(m, e->netQuat);
}

// The name comes from the sequencer's current move, the number from the entity's own curMove.
// Without sequencer data or a named move it answers false and leaves both outputs unset.
bool currentMove(Entity* e, const char** name, int* number) {
    const EntSeqData* d = entSeqData(e->seq);
    const EntSeqMove* move = d ? entSeqMove(e->seq, d->curMove) : nullptr;
    if (!move || !move->name) return false;
    *name = move->name;
    *number = e->curMove;
    return true;
}

const char* moveName(Entity* e, int index) {
    const EntSeqMove* move = entSeqMove(e->seq, index);
    return move ? move->name : nullptr;
}

// The move of that name, else the first; the entity's move follows it.
void restartMove(Entity* e, const char* name, int) {
    // An unknown or null name leaves index 0, so the entity starts its first move instead of
    // keeping the old one.
    int index = 0;
    for (int i = 0, n = entSeqMoveCount(e->seq); i < n && name; ++i) {
        const EntSeqMove* move = entSeqMove(e->seq, i);
        if (move && move->name && std::strcmp(move->name, name) == 0) {
            index = i;
            break;
        }
    }
    if (e->seq && VTR_HOOK_INSTALLED(entSvcSeq(), setMoveImmediate)) entSvcSeq().setMoveImmediate(e->seq, index, 0, true);
    e->curMove = index;
}

// Looks at running effects and at requests still queued, so an effect counts from the moment it is
// added. Free trackers are skipped because they may hold the id of a finished effect.
bool hasFx(Entity* e, int id) {
    for (int i = 0; i < e->fxTrackerMax; ++i)
        if (e->fxTrackers[i].state != kNetFxTrackerFree && e->fxTrackers[i].fx.netId == uint32_t(id)) return true;
    for (int i = 0; i < e->netFxCount; ++i)
        if (e->netFx[i].netId == uint32_t(id)) return true;
    return false;
}

void ragdollStart(Entity* e, const DemoRagdoll* r, int elapsed) {
    if (!r || r->boneCount < 0) return;
    // Played back at the client's time, as far into it as the demo is past its keyframe.
    EntRagdollRecord record{};
    record.boneCount = r->boneCount;
    // With the client at 1000 and the demo 30 past its keyframe, the ragdoll starts at 970; if
    // first and second are 5 apart, interpTime is 965. A negative elapsed counts as 0, otherwise
    // the start would lie in the future.
    record.absTime = entReceiveState()->absTime - uint32_t(std::max(elapsed, 0));
    record.interpTime = record.absTime - uint32_t(r->first - r->second);
    // The codes are not copied here: the record points into the demo's own values, which must stay
    // in place during the call.
    record.codes = reinterpret_cast<const int32_t*>(r->values);
    entApplyRagdollRecord(e, &record);
}

}  // namespace

// ---- Recording

bool entDemoRecording() { return demoIsRecording(); }

// As in the recorders below, the subject is set first, because the line itself does not say which
// entity it is about.
void entDemoRecordCreate(Entity* e) {
    if (!e || !demoIsRecording()) return;
    demoSetEntity(e);
    demoPrintf("NEW \"%s\"", e->name);
}

void entDemoRecordDelete(int serverId) {
    // Subject 0 would remove every entity of the demo: only a real id is written.
    if (!demoIsRecording() || !entServerIdValid(serverId)) return;
    demoSetSubject(serverId);
    demoPrintf("DEL");
}

void entDemoRecordHp(Entity* e) {
    if (!e || !demoIsRecording()) return;
    demoSetEntity(e);
    demoRecordHp(e);
}

void entDemoRecordMove(Entity* e, int move, int number) {
    if (!e || !demoIsRecording()) return;
    demoSetEntity(e);
    demoRecordMove(e, move, number);
}

// The demo stores angles, so the network quaternion goes through a matrix to pitch, yaw and roll;
// place() makes the reverse trip on playback.
void entDemoRecordPlace(Entity* e) {
    if (!e || !demoIsRecording() || !entServerIdValid(e->serverId)) return;
    demoSetEntity(e);
    demoRecordPos(e->netPos);
    Mat3 m;
    quatToMat3(e->netQuat, m);
    Vec3 pyr;
    getMat3PYR(m, pyr);
    demoRecordPyr(pyr);
}

void entDemoRecordCostume(Entity* e) {
    if (!e || !demoIsRecording()) return;
    demoSetEntity(e);
    demoRecordCostume(e);
}

void entDemoRecordNetFx(Entity* e, const NetFx* fx) {
    if (!e || !fx || !demoIsRecording()) return;
    demoSetEntity(e);
    const DemoFxEvent event = eventOf(*fx);
    demoRecordFx(&event);
}

void entDemoRecordSky(float weight, int sky1, int sky2) { demoRecordSky(sky1, sky2, weight); }

// Each bone has three codes of exactly eight hex digits with no separators, so two bones give 48
// digits and can be split by width alone. A code of -1 is written as FFFFFFFF. Null codes give
// empty quotes.
std::string entDemoRagdollLine(int n, uint32_t absTime, uint32_t interpTime, const int32_t* codes) {
    std::string line = "EntRagdoll " + std::to_string(n) + " " + std::to_string(absTime) + " " +
                       std::to_string(interpTime) + " \"";
    char hex[16];
    for (int i = 0; codes && i < 3 * n; ++i) {
        std::snprintf(hex, sizeof hex, "%08X", uint32_t(codes[i]));
        line += hex;
    }
    return line + "\"";
}

void entDemoRecordRagdoll(Entity* e, int n, uint32_t absTime, uint32_t interpTime, const int32_t* codes) {
    if (!e || !demoIsRecording()) return;
    demoSetEntity(e);
    demoPrintf("%s", entDemoRagdollLine(n, absTime, interpTime, codes).c_str());
}

// ---- The shell's state

int entGameState() { return g_frame.gameState; }
bool entInGameMenu() { return svcUi().gameViewActive(); }
bool entLocalMapServer() { return g_localMapServer != 0; }
bool entDemoDriven(const Entity* e) { return demoDrivesEntity(e); }

// ---- The demo services

void entDemoInstall() {
    // Starts from the services already installed and replaces only the entity entries, so what
    // others have set in the table is kept.
    DemoServices d = svcDemo();
    d.serverId = [](Entity* e) { return e && entServerIdValid(e->serverId) ? e->serverId : 0; };
    d.forEachEntity = [](void (*visit)(Entity*, void*), void* context) {
        for (int slot = 1; slot < entitiesMax; ++slot)
            if (live(slot)) visit(entities[slot], context);
    };
    d.currentMove = &currentMove;
    d.moveName = &moveName;
    d.forEachActiveFx = [](Entity* e, void (*visit)(const DemoFxEvent*, void*), void* context) {
        for (int i = 0; i < e->fxTrackerMax; ++i) {
            if (e->fxTrackers[i].state == kNetFxTrackerFree) continue;
            // The event lives only during the visit; a visitor that needs it longer must copy it.
            const DemoFxEvent event = eventOf(e->fxTrackers[i].fx);
            visit(&event, context);
        }
    };
    d.hitPoints = [](Entity* e, float* hp, float* max) {
        if (!e->pchar) return false;
        *hp = e->pchar->attrCur.fHitPoints;
        *max = e->pchar->attrMax.fHitPoints;
        return true;
    };
    d.setHitPoints = [](Entity* e, float hp, float max) {
        if (!e->pchar) return;
        // A negative value means "leave as it is": hp 50 with max -1 changes the current points
        // only, while 0 is a real value and is stored.
        if (hp >= 0) e->pchar->attrCur.fHitPoints = hp;
        if (max >= 0) e->pchar->attrMax.fHitPoints = max;
    };
    d.absTime = [] { return entReceiveState()->absTime; };
    d.setAbsTime = [](uint32_t t) { entReceiveState()->absTime = t; };
    d.create = &create;
    d.release = &release;
    d.place = &place;
    d.restartMove = &restartMove;
    d.hasFx = &hasFx;
    // Played-back effects join the same queue as pending network requests, which is where hasFx
    // will find them.
    d.addPendingFx = [](Entity* e, const DemoFxEvent* event) { entQueueNetFx(e, requestOf(*event)); };
    d.ragdollStart = &ragdollStart;
    d.setHidden = [](Entity* e, bool hidden) {
        if (e->seq && VTR_HOOK_INSTALLED(entSvcSeq(), setHidden)) entSvcSeq().setHidden(e->seq, e, hidden);
    };
    d.pickUnderMouse = [](float distance) -> Entity* {
        int x = 0, y = 0;
        inpMousePos(&x, &y);
        PickResult pick{};
        cursorPickUnderMouse(float(x), float(y), distance, &pick, nullptr, nullptr, nullptr, distance, nullptr);
        // An entId of 0 means that nothing was hit, and the answer is then null.
        return pick.entId ? entFromId(pick.entId) : nullptr;
    };
    d.setDynLib = [](Entity* e, const char* name) {
        // The name goes through the string cache so that the entity does not depend on the
        // caller's buffer. A null or empty name clears the field.
        if (e) e->dynLib = name && *name ? stringCacheAdd(name) : nullptr;
    };
    d.fxName = [](int definition) { return fxNameFromHandle(definition); };
    d.fxFind = [](const char* name) { return fxHandleFromName(name); };
    svcSetDemo(d);
}

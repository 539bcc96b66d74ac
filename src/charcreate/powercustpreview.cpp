// The power customisation preview's timeline: built from the selected power's definition and
// its theme, played a frame at a time, cleared with everything it made.
#include "charcreate/powercustpreview.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "character/charattribs.h"
#include "character/combateval.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "charcreate/costumemodel.h"
#include "charcreate/powercustmodel.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/npcdef.h"
#include "costume/villaindef.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entnetfx.h"
#include "entity/entservices.h"
#include "entity/entity.h"
#include "graphics/debugtext.h"
#include "system/error.h"

namespace {

// Plays the selected power on the preview character as a looping timeline. Building reads the
// power's effect block and attribute templates, turns them into events sorted by time in frames,
// and makes the target and pets they need. The tick clears the sequencer states, sets the held
// bits, fires the events that have come due and advances the clock; a closing restart event asks
// for a rebuild, which the next tick carries out. Entities, effect handles, placements and
// costumes put aside are recorded in g_preview, and clearing must come before building because a
// build adds to those records.
constexpr float kFrames = kPowerFramesPerSecond;
constexpr char kInvisibleCostume[] = "Invisible_Male";
constexpr int kFxPower = 10;
constexpr int kStateHistory = 5;
// Pets' own pets are followed this deep, so a definition that summons itself ends.
constexpr int kPreviewPetDepth = 2;
// Where pets 0, 1 and 2 stand, the target distance added to z.
constexpr float kPetSpots[kPreviewMaxPets][3] = {{0, 0, 0}, {3, 0, 0}, {-2, 0, 1}};

PowerCustPreview g_preview;

// Effects go through the entity code's effect services (the effect engine once installed).
int fxStart(const EntFxParams* params, const char* name) {
    const EntFxServices& fx = entSvcFx();
    return VTR_CALL_HOOK(fx, create, params, name);
}
void fxEnd(int handle) {
    VTR_CALL_HOOK(entSvcFx(), fxDelete, handle, true);
}

void copyPlace(const Mat4 from, Mat4 to) {
    for (int r = 0; r < 4; ++r) copyVec3(to[r], from[r]);
}

// ---- The selected power and its entry

const PowerCustomization* selectedEntry() {
    return powerCust_Find(costumeEditEntity(), powerCustSelectedPower());
}

// A missing entry and a token that means none both give null, so callers have a single test for
// the original look.
const char* selectedToken() {
    const PowerCustomization* entry = selectedEntry();
    return entry && !powerCust_TokenIsNone(entry->pchToken) ? entry->pchToken : nullptr;
}

bool sameToken(const char* a, const char* b) { return a && b && nocase::equal(a, b); }

// A power's own events take its theme by Token only.
const PowerFX* ownEventsBlock(const BasePower* power) {
    // A token this power has no theme for falls back to the power's own block, where
    // powerCustFxFor would give null. A pet's powers need not know the selected theme and still
    // play this way.
    const char* token = selectedToken();
    for (int i = 0; token && i < eaSize(&power->ppCustomFX); ++i) {
        const PowerCustomFX* theme = power->ppCustomFX[i];
        if (theme && sameToken(theme->pchToken, token)) return &theme->fx;
    }
    return &power->fx;
}

bool has(const int* list) { return eaSize(&list) > 0; }
bool has(const char* name) { return name && *name; }

// ---- The timeline

// After every event of an equal or earlier time, before the end entry; a full timeline drops it.
bool insert(const PreviewEvent& event) {
    PowerCustPreview& p = g_preview;
    // count includes the end entry and the shift below writes to events[count], so a full array
    // has to be refused here.
    if (p.count >= kPreviewSlots) {
        ++p.dropped;
        return false;
    }
    // The end entry at count - 1 is not compared, which keeps it last. With events at 0, 10 and
    // 10, a new one at 10 goes to index 3, so events of equal time fire in the order they were
    // added.
    int at = 0;
    while (at < p.count - 1 && p.events[at].time <= event.time) ++at;
    for (int i = p.count; i > at; --i) p.events[i] = p.events[i - 1];
    p.events[at] = event;
    ++p.count;
    return true;
}

// The blank first entry is the end entry: an empty timeline has a count of 1, and loops that stop
// at count - 1 find no events.
void emptyTimeline() {
    for (PreviewEvent& e : g_preview.events) e = PreviewEvent{};
    g_preview.count = 1;
    g_preview.dropped = 0;
}

// The event borrows the bit list and copies nothing. The address also matters later, since a
// release finds its hold by it.
PreviewEvent bitsEvent(int kind, float time, Entity* e, const int* bits) {
    PreviewEvent ev;
    ev.kind = kind;
    ev.time = time;
    ev.entity = e;
    ev.bits = bits;
    ev.bitCount = eaSize(&bits);
    return ev;
}

PreviewInput at(Entity* e) {
    PreviewInput in;
    in.entity = e;
    return in;
}

// The entity matters beyond the inputs: when the effect starts, a position input is turned into
// world space through this entity's matrix.
PreviewEvent fxEvent(float time, Entity* e, const char* name, PreviewInput first, const PreviewInput* second) {
    PreviewEvent ev;
    ev.kind = kPreviewFx;
    ev.time = time;
    ev.entity = e;
    ev.effect = name;
    ev.inputs[0] = first;
    ev.inputCount = 1;
    if (second) {
        ev.inputs[1] = *second;
        ev.inputCount = 2;
    }
    return ev;
}

// ---- Entities the timeline makes

const Mat4* localOf(const Entity* e) {
    for (const PowerCustPreview::Placement& p : g_preview.placements)
        if (p.entity == e) return &p.local;
    return nullptr;
}

// An entity without a placement, such as the preview character, counts as the origin of the local
// space.
void localPosition(const Entity* e, Vec3 out) {
    const Mat4* local = localOf(e);
    if (local) copyVec3(out, (*local)[3]);
    else zeroVec3(out);
}

// The entity at its place relative to the preview character.
void place(Entity* e) {
    const Mat4* local = localOf(e);
    if (!local) return;
    Mat4 world;
    // Worked out from the character's matrix at the moment of the call; the entity does not follow
    // if the character moves or turns afterwards.
    if (g_preview.caster) mulMat4(*local, g_preview.caster->mat, world);
    else copyPlace(*local, world);
    entUpdateMat(e, world);
}

// Placed again, its look applied again and shown.
void placeAndReset(Entity* e) {
    if (!e) return;
    place(e);
    if (e->costume) costume_Apply(e);
    // The slot indexes entTypes, so it is range-checked; an entity outside the table has just its
    // own flag cleared below.
    if (e->slot > 0 && e->slot < kEntTableSize) entTypes[e->slot].slotFlags &= ~kEntSlotHidden;
    e->entFlags &= ~kEntFlagNoDraw;
}

// The placement is recorded before place is called, because place looks it up. The costume is
// shared with its definition and must not be changed through this entity; addPet clones it before
// tinting. The caller has to keep the result in target or pets, or clearing will not free it. Null
// when no entity could be created.
Entity* makeEntity(const Costume* costume, const float position[3], float yaw) {
    Entity* e = entCreate();
    if (!e) return nullptr;
    e->localPreview = 1;
    if (costume) entSetCostumeShared(e, const_cast<Costume*>(costume));
    PowerCustPreview::Placement spot{e, {}};
    identityMat4(spot.local);
    if (yaw != 0) yawMat3(spot.local, yaw);
    setVec3(spot.local[3], position[0], position[1], position[2]);
    g_preview.placements.push_back(spot);
    place(e);
    return e;
}

const Costume* npcCostumeNamed(const char* name) {
    int index = -1;
    if (!name || !npcFindByName(name, &index)) return nullptr;
    return npcGetDef(index, 0, nullptr);
}

// One target serves the whole timeline, pets' powers included; once it exists, the distance passed
// in has no effect.
Entity* ensureTarget(float distance) {
    if (g_preview.target) return g_preview.target;
    const float spot[3] = {0, 0, distance};
    // Turned half a turn: it faces the preview character.
    g_preview.target = makeEntity(npcCostumeNamed(kInvisibleCostume), spot, float(M_PI));
    placeAndReset(g_preview.target);
    return g_preview.target;
}

// ---- Building

struct Builder {
    float distance;
    int depth;  // pets' powers add their own events, a pet's pets included
};

// Declared ahead because the builders recurse: effects add pets, and a pet adds the events and
// effects of its own powers.
void addEffectsEvents(Builder& b, const BasePower* power, float start, Entity* caster);

// A target of the power: an entity, a position in front of the caster, or nothing.
struct Aim {
    Entity* entity = nullptr;
    bool position = false;
    // False when the power aims at nothing, which drops its attack and hit effects but leaves its
    // bits.
    bool any = false;
};

// Adds what the power's own effect block asks for: activation and wind-up at the start, the attack
// after the interrupt time, and the hit at the time powerCustHitTime gives. Hit bits play on the
// target, or on the caster when the power targets its caster.
void addPowerEvents(Builder& b, const BasePower* power, float start, Entity* caster) {
    const PowerFX* s = ownEventsBlock(power);
    Aim aim;
    switch (power->eTargetType) {
        case kTargetType_Caster:
            aim.entity = caster;
            aim.any = true;
            break;
        case kTargetType_Location:
        case kTargetType_Teleport:
        case kTargetType_Position:
            aim.position = aim.any = true;
            break;
        case kTargetType_None:
            break;
        default:
            if (power->eTargetType > kTargetType_None && power->eTargetType <= kTargetType_Position) {
                aim.entity = ensureTarget(b.distance);
                aim.any = aim.entity != nullptr;
            }
            break;
    }
    // Also made for powers that aim at the caster, a place or nothing, because addEffectsEvents
    // needs a target for templates that do not act on the caster.
    ensureTarget(b.distance);
    PreviewInput target;
    if (aim.entity) target = at(aim.entity);
    else setVec3(target.position, 0, 0, b.distance);
    const PreviewInput self = at(caster);
    const float interrupt = power->fInterruptTime * kFrames;
    const float hit = start + powerCustHitTime(power, b.distance);

    // No release is added for mode bits, so they stay held until the preview is cleared.
    if (has(s->piModeBits)) insert(bitsEvent(kPreviewHold, start, caster, s->piModeBits));
    if (has(s->piActivationBits) && (power->eType == kPowerType_Toggle || has(s->piWindUpBits)))
        insert(bitsEvent(kPreviewBits, start, caster, s->piActivationBits));
    if (has(s->pchActivationFX)) insert(fxEvent(start, caster, s->pchActivationFX, self, &self));
    if (has(s->piWindUpBits)) {
        // Held through the interrupt time. With an interrupt time of 0 both events share a time,
        // and the hold still comes first because it is inserted first.
        insert(bitsEvent(kPreviewHold, start, caster, s->piWindUpBits));
        insert(bitsEvent(kPreviewRelease, start + interrupt, caster, s->piWindUpBits));
    }
    if (has(s->pchWindUpFX)) insert(fxEvent(start, caster, s->pchWindUpFX, self, nullptr));
    // The initial attack's bits and effect are chosen separately, so a block that gives only one
    // of them uses the normal attack for the other.
    const int* attackBits = has(s->piInitialAttackBits) ? s->piInitialAttackBits : s->piAttackBits;
    if (has(attackBits)) insert(bitsEvent(kPreviewBits, start + interrupt, caster, attackBits));
    const char* attackFx = has(s->pchInitialAttackFX) ? s->pchInitialAttackFX : s->pchAttackFX;
    if (has(attackFx) && aim.any)
        insert(fxEvent(start + interrupt + float(s->iInitialAttackFXFrameDelay), caster, attackFx, self, &target));
    if (has(s->piHitBits)) {
        Entity* on = power->eTargetType == kTargetType_Caster ? caster : g_preview.target;
        if (on) insert(bitsEvent(kPreviewBits, hit, on, s->piHitBits));
    }
    // The event belongs to the caster although the hit is at the target: a position target is
    // local to the caster and needs the caster's matrix.
    if (has(s->pchHitFX) && aim.any) insert(fxEvent(hit, caster, s->pchHitFX, target, &self));
}

// "pfx" names an effect of the block the selected token gives the power; other names stand.
bool resolveFx(const BasePower* power, const char* name, bool conditional, const char** out) {
    *out = name;
    // Only the first three characters are compared, without regard to case, so a longer name that
    // begins with them is also taken as a reference.
    if (!name || nocase::compareN(name, "pfx", 3) != 0) return true;
    const PowerFX* block = powerCustFxFor(power);
    // Null here means that a token is selected which the power has no theme for; the effect is
    // reported and left out.
    if (!block) {
        Errorf("Missing custom PFX config for power: %s\n", power->pchFullName ? power->pchFullName : "");
        return false;
    }
    const char* const* names = conditional ? block->apchConditionalFX : block->apchContinuingFX;
    // "pfx" and "pfx1" are the first; "pfx2" to "pfx4" the others.
    int index = 0;
    // "pfx3" gives index 2, and any other ending leaves index 0. name[4] is read only after
    // name[3] proved to be a digit, so it is at worst the terminator.
    if (name[3] >= '1' && name[3] <= '4' && name[4] == '\0') index = name[3] - '1';
    *out = names[index];
    return true;
}

// The pet is made now, in the first costume of its definition's first level, and scheduled for the
// template's time. Without a definition or a known costume it is still made, but bare of a
// costume. Its automatic powers then add their events from that same time.
void addPet(Builder& b, const AttribModTemplate* mod, int k, float time) {
    const VillainDef* def = villainFindByName(mod->pchEntityDef);
    const VillainLevel* level = def && eaSize(&def->levels) ? def->levels[0] : nullptr;
    const char* costumeName = level && eaSize(&level->costumes) ? level->costumes[0] : nullptr;
    const float spot[3] = {kPetSpots[k][0], kPetSpots[k][1], b.distance + kPetSpots[k][2]};
    Entity* pet = makeEntity(npcCostumeNamed(costumeName), spot, 0);
    if (!pet) return;
    g_preview.pets.push_back(pet);
    const PowerCustomization* entry = selectedEntry();
    // Tinting needs a selected theme and a nonzero alpha in both colours, which unset colours do
    // not have.
    if (entry && selectedToken() && entry->color1[3] && entry->color2[3] && !mod->bDoNotTint && pet->costume) {
        // The pet wears the shared NPC costume, so the tint goes into a clone that the pet then
        // takes; tinting in place would colour the definition itself.
        Costume* tinted = costume_Clone(pet->costume);
        if (tinted) {
            const uint32_t c1 = costumeColor(entry->color1[0], entry->color1[1], entry->color1[2], entry->color1[3]);
            const uint32_t c2 = costumeColor(entry->color2[0], entry->color2[1], entry->color2[2], entry->color2[3]);
            tinted->skinColor = c1;
            for (int i = 0; i < eaSize(&tinted->parts); ++i) {
                if (!tinted->parts[i]) continue;
                tinted->parts[i]->color[0] = c1;
                tinted->parts[i]->color[1] = c2;
            }
            entTakeCostume(pet, tinted);
        }
    }
    PreviewEvent place;
    place.kind = kPreviewPlace;
    place.time = time;
    place.entity = pet;
    // Placed before the spawn bit of the same time; insert keeps that order.
    insert(place);
    PreviewEvent spawn;
    spawn.kind = kPreviewBits;
    spawn.time = time;
    spawn.entity = pet;
    spawn.singleBit = kPreviewBitPetSpawn;
    spawn.bitCount = 1;
    insert(spawn);
    // The selected power's pets arrive at depth 0 and their own pets at 1. A pet at depth 2 still
    // appears, but its powers are not followed.
    if (!def || b.depth >= kPreviewPetDepth) return;
    ++b.depth;
    for (int i = 0; i < eaSize(&def->powers); ++i) {
        const VillainPower* vp = def->powers[i];
        if (!vp) continue;
        const BasePowerSet* set =
            powerdict_GetBasePowerSetByName(&g_PowerDictionary, vp->category, vp->powerSet, false);
        for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) {
            const BasePower* power = set->ppPowers[p];
            if (!power || power->eType != kPowerType_Auto) continue;
            // An asterisk takes the automatic powers of the whole set; otherwise the name has to
            // match.
            if (!(vp->power && std::strcmp(vp->power, "*") == 0) &&
                !(vp->power && power->pchName && nocase::equal(vp->power, power->pchName)))
                continue;
            addPowerEvents(b, power, time, pet);
            addEffectsEvents(b, power, time, pet);
        }
    }
    --b.depth;
}

// Adds what the attribute templates show: pets, effects, bits, translucency and costume changes.
// The way to the target is measured between placements, because the caster may be a pet: one at
// spot 1 stands three units beside the target, so a projectile covers 3 and not the preview
// distance.
void addEffectsEvents(Builder& b, const BasePower* power, float start, Entity* caster) {
    int pets = 0;
    Vec3 from, to, gap;
    localPosition(caster, from);
    localPosition(g_preview.target, to);
    subVec3(to, from, gap);
    const float targetDistance = std::sqrt(dotVec3(gap, gap));
    for (int m = 0; m < eaSize(&power->ppTemplates); ++m) {
        const AttribModTemplate* mod = power->ppTemplates[m];
        // Chance is not rolled: a template at 0.5 is left out and one at 0.75 is shown.
        if (!mod || mod->fChance <= 0.5f) continue;
        if (!combatEvalModRequires(caster, power, mod, selectedToken() ? selectedToken() : "")) continue;
        const bool onCaster = mod->eTarget == kModTarget_Caster;
        // A template on the caster has no flight to wait for, hence the distance of 0; the
        // template's own delay comes on top.
        const float time = start + powerCustHitTime(power, onCaster ? 0.0f : targetDistance) + mod->fDelay * kFrames;
        Entity* on = onCaster ? caster : g_preview.target;
        // The index advances even if no pet could be made, so the spots follow the template order.
        // A pet beyond the spot table is left out, but the rest of its template still plays.
        if (has(mod->pchEntityDef) && pets < kPreviewMaxPets) addPet(b, mod, pets++, time);
        const char* name = nullptr;
        if (has(mod->pchConditionalFX) && on && resolveFx(power, mod->pchConditionalFX, true, &name) && has(name)) {
            PreviewInput second = at(caster);
            insert(fxEvent(time, on, name, at(on), &second));
        }
        if (has(mod->piConditionalBits) && on) insert(bitsEvent(kPreviewBits, time, on, mod->piConditionalBits));
        if (has(mod->pchContinuingFX) && on && resolveFx(power, mod->pchContinuingFX, false, &name) && has(name)) {
            PreviewInput second = at(caster);
            insert(fxEvent(time, on, name, at(on), &second));
        }
        if (has(mod->piContinuingBits) && on) insert(bitsEvent(kPreviewBits, time, on, mod->piContinuingBits));
        if (mod->offAttrib == kSpecialAttrib_Translucency && on) {
            PreviewEvent ev;
            ev.kind = kPreviewTranslucency;
            ev.time = time;
            ev.entity = on;
            ev.value = mod->fScale;
            insert(ev);
        }
        if (mod->offAttrib == kSpecialAttrib_SetCostume && on) {
            PreviewEvent ev;
            ev.kind = kPreviewCostume;
            ev.time = time;
            ev.entity = on;
            ev.costumeName = mod->pchCostumeName;
            insert(ev);
        }
    }
}

// No event comes more than 150 frames after the one before it (the first: after time 0).
void limitGaps() {
    // Later events move forward by the sum of the excess cut so far. Times 0, 200 and 260 become
    // 0, 150 and 210: the second loses 50 frames, and the third moves with it and keeps its gap of
    // 60.
    float removed = 0, previous = 0;
    for (int i = 0; i < g_preview.count - 1; ++i) {
        PreviewEvent& ev = g_preview.events[i];
        ev.time -= removed;
        if (ev.time - previous > kPreviewMaxGap) {
            removed += ev.time - previous - kPreviewMaxGap;
            ev.time = previous + kPreviewMaxGap;
        }
        previous = ev.time;
    }
}

// ---- Playing

void setBits(Entity* e, const PreviewEvent& ev) {
    if (!e || !e->seq) return;
    // A negative singleBit means there is none. These states last for one frame, because the tick
    // clears them at its start.
    if (ev.singleBit >= 0) seqSetState(e->seq->state, ev.singleBit);
    for (int i = 0; ev.bits && i < ev.bitCount; ++i) seqSetState(e->seq->state, ev.bits[i]);
}

void setHeldBits(const PreviewHeld& h) {
    if (!h.entity || !h.entity->seq) return;
    for (int i = 0; i < h.bitCount; ++i) seqSetState(h.entity->seq->state, h.bits[i]);
}

// An entity with a sequencer is that sequencer; one without stands where it stands; a position
// is taken through the event entity's matrix.
void inputFor(EntFxInput& out, const PreviewInput& in, const Entity* owner) {
    if (in.entity && in.entity->seq) {
        out.seq = in.entity->seq;
        return;
    }
    if (in.entity) copyVec3(out.pos, in.entity->mat[3]);
    else if (owner) mulVecMat4(owner->mat, in.position, out.pos);
    else copyVec3(out.pos, in.position);
}

void startFx(const PreviewEvent& ev) {
    EntFxParams params{};
    params.power = kFxPower;
    params.inputCount = std::min(ev.inputCount, 2);
    for (int i = 0; i < params.inputCount; ++i) inputFor(params.inputs[i], ev.inputs[i], ev.entity);
    // A second input without a sequencer goes out as a point, whether it was a position or an
    // entity that has none.
    params.positionTarget = params.inputCount > 1 && !params.inputs[1].seq;
    const PowerCustomization* entry = selectedEntry();
    const BasePower* selected = powerCustSelectedPower();
    // The entry's colours apply only with a theme selected. Otherwise the selected power's own
    // tints are used if at least one has alpha, and if not, no colours are passed. Pets' effects
    // take the selected power's colours as well.
    if (entry && selectedToken()) {
        std::memcpy(params.colors[0], entry->color1, 4);
        std::memcpy(params.colors[1], entry->color2, 4);
        params.hasColors = true;
    } else if (selected && (selected->fx.rgbaPrimaryTint[3] || selected->fx.rgbaSecondaryTint[3])) {
        std::memcpy(params.colors[0], selected->fx.rgbaPrimaryTint, 4);
        std::memcpy(params.colors[1], selected->fx.rgbaSecondaryTint, 4);
        params.hasColors = true;
    }
    params.colorCount = params.hasColors ? 2 : 0;
    const int handle = fxStart(&params, ev.effect);
    // Kept so that powerCustClearPreview can end the effect; a zero handle is not recorded.
    if (handle) g_preview.effects.push_back(handle);
}

void putCostume(Entity* e, const char* name) {
    if (!e) return;
    bool saved = false;
    // Saved only before the entity's first change. Saving again at a second one would put the
    // borrowed costume aside as the entity's own and bring back the wrong one.
    for (const PowerCustPreview::Aside& a : g_preview.aside) saved = saved || a.entity == e;
    if (!saved) {
        EntSavedCostume keep;
        entSaveCostume(e, &keep);
        g_preview.aside.push_back({e, keep.costume, keep.ownedCostume, keep.bits});
    }
    entSetCostumeShared(e, const_cast<Costume*>(npcCostumeNamed(name)));
    if (e->costume) costume_Apply(e);
}

void fire(const PreviewEvent& ev) {
    switch (ev.kind) {
        case kPreviewFx:
            startFx(ev);
            break;
        case kPreviewBits:
            setBits(ev.entity, ev);
            break;
        case kPreviewTranslucency:
            if (ev.entity) ev.entity->alpha = ev.value;
            break;
        case kPreviewRestart:
            // Only a flag, because a rebuild frees entities and replaces the timeline while the
            // tick is still walking through it.
            g_preview.restart = true;
            break;
        case kPreviewPlace:
            placeAndReset(ev.entity);
            break;
        case kPreviewHold:
            g_preview.held.push_back({ev.entity, ev.bits, ev.bitCount, true});
            break;
        case kPreviewRelease:
            for (PreviewHeld& h : g_preview.held) {
                // Compares the address of the bit list, which hold and release took from the same
                // definition. The first active match ends; its record stays in held but is no
                // longer applied.
                if (h.active && h.bits == ev.bits) {
                    h.active = false;
                    break;
                }
            }
            break;
        case kPreviewCostume:
            putCostume(ev.entity, ev.costumeName);
            break;
        default:
            break;
    }
}

std::string stateText(const Entity* e) {
    std::string text;
    if (!e || !e->seq) return text;
    int bits[kSeqStateBits];
    const int n = seqListStates(e->seq->state, bits, kSeqStateBits);
    for (int i = 0; i < n; ++i) {
        const char* name = seqGetStateName(bits[i]);
        if (!text.empty()) text += ' ';
        text += name ? name : std::to_string(bits[i]);
    }
    return text;
}

// Adds a line when the caster's state text changes, keeps the last five and fades them by age.
// Blue fades fastest and red slowest: a line starts white and at age 30 is about (188, 103, 12).
// Texts and ages share an index, so they are pushed and trimmed together.
void debugHistory(const Entity* caster) {
    PowerCustPreview& p = g_preview;
    for (float& age : p.stateAges) age += TIMESTEP;
    const std::string text = stateText(caster);
    if (p.stateHistory.empty() || p.stateHistory.back() != text) {
        p.stateHistory.push_back(text);
        p.stateAges.push_back(0);
        if (int(p.stateHistory.size()) > kStateHistory) {
            p.stateHistory.erase(p.stateHistory.begin());
            p.stateAges.erase(p.stateAges.begin());
        }
    }
    for (size_t i = 0; i < p.stateHistory.size(); ++i) {
        const float age = p.stateAges[i];
        const auto fade = [age](float k) { return uint8_t(255.0f * std::exp(-k * age)); };
        xyprintfcolor(2, 10 + int(i), fade(0.01f), fade(0.03f), fade(0.1f), "%s", p.stateHistory[i].c_str());
    }
}

const char* kindName(int kind) {
    // Indexed by the event kind, so the order has to follow the kind constants.
    static const char* const names[] = {"end", "fx", "bits", "translucency", "restart",
                                        "place", "hold", "release", "costume"};
    return kind >= 0 && kind <= kPreviewCostume ? names[kind] : "?";
}

std::string entityName(const Entity* e) {
    if (!e) return "-";
    if (e == g_preview.caster) return "caster";
    if (e == g_preview.target) return "target";
    for (size_t i = 0; i < g_preview.pets.size(); ++i)
        if (g_preview.pets[i] == e) return "pet" + std::to_string(i);
    return "entity";
}

std::string inputName(const PreviewInput& in) {
    if (in.entity) return entityName(in.entity);
    char text[64];
    std::snprintf(text, sizeof text, "(%g %g %g)", double(in.position[0]), double(in.position[1]),
                  double(in.position[2]));
    return text;
}

}  // namespace

const PowerCustPreview& powerCustPreview() { return g_preview; }

Entity* powerCustPreviewCharacter() {
    const EntMovementServices& movement = entSvcMovement();
    return VTR_CALL_HOOK(movement, makeCamEnt);
}

Entity* powerCustPreviewTarget() { return g_preview.target; }

// Accepts a theme's alternates as well as its token, and gives null when neither matches. The tick
// takes that null as nothing to play.
const PowerFX* powerCustFxFor(const BasePower* power) {
    if (!power) return nullptr;
    const char* token = selectedToken();
    if (!token) return &power->fx;
    for (int i = 0; i < eaSize(&power->ppCustomFX); ++i) {
        const PowerCustomFX* theme = power->ppCustomFX[i];
        if (!theme) continue;
        if (sameToken(theme->pchToken, token)) return &theme->fx;
        for (int a = 0; a < eaSize(&theme->ppchAltThemes); ++a)
            if (sameToken(theme->ppchAltThemes[a], token)) return &theme->fx;
    }
    return nullptr;
}

// Frames from the power's start to its hit: interrupt time, frames before the hit and, for a
// delayed hit, the projectile's flight. A distance of 40 at a speed of 80 adds half a second's
// worth of frames.
float powerCustHitTime(const BasePower* power, float distance) {
    if (!power) return 0;
    float frames = power->fInterruptTime * kFrames;
    const PowerFX* block = powerCustFxFor(power);
    if (!block) return frames;
    // addPowerEvents picks the attack bits by the same test, so the hit fits the attack that is
    // played.
    frames += float(has(block->piInitialAttackBits) ? block->iInitialFramesBeforeHit : block->iFramesBeforeHit);
    if (block->bDelayedHit && block->fProjectileSpeed != 0)
        frames += kFrames * distance / block->fProjectileSpeed;
    return frames;
}

float powerCustPreviewDistance() {
    const BasePower* power = powerCustSelectedPower();
    return power ? std::clamp(power->fRange, kPreviewMinDistance, kPreviewMaxDistance) : kPreviewMaxDistance;
}

// Takes down what building and playing made. Costumes go back while the pets and the target still
// exist, since they may be among the entities with one put aside, and only then are those freed.
void powerCustClearPreview() {
    PowerCustPreview& p = g_preview;
    for (int handle : p.effects) fxEnd(handle);
    p.effects.clear();
    // Costumes put aside go back first, so each entity again owns what it owned.
    for (auto it = p.aside.rbegin(); it != p.aside.rend(); ++it) {
        const EntSavedCostume saved{it->costume, it->ownedCostume, it->bits};
        entRestoreCostume(it->entity, &saved);
    }
    p.aside.clear();
    for (Entity* pet : p.pets) entFree(pet);
    p.pets.clear();
    if (p.target) entFree(p.target);
    p.target = nullptr;
    p.placements.clear();
    emptyTimeline();
    p.time = 0;
    p.position = 0;
    p.restart = false;
    p.fired = false;
    p.held.clear();
    // The character was not made by the timeline, so it is not freed; its alpha and look are put
    // back instead.
    if (Entity* caster = p.caster) {
        caster->alpha = 1.0f;
        if (caster->costume) costume_Apply(caster);
    }
    p.caster = nullptr;
}

// Empties the timeline but leaves the pets, effects and costumes of an earlier build in place, so
// powerCustRebuildPreview clears first. Without a selected power or a character the timeline stays
// empty.
void powerCustBuildPreview() {
    emptyTimeline();
    g_preview.position = 0;
    g_preview.time = 0;
    g_preview.fired = false;
    const BasePower* power = powerCustSelectedPower();
    if (!power) return;
    Entity* caster = powerCustPreviewCharacter();
    if (!caster) return;
    // Set before the builders run, because place needs the character's matrix for the target and
    // the pets.
    g_preview.caster = caster;
    Builder b{powerCustPreviewDistance(), 0};
    addPowerEvents(b, power, 0, caster);
    addEffectsEvents(b, power, 0, caster);
    limitGaps();
    // count - 2 is the last real event, just before the end entry. The restart is added after
    // limitGaps, so its delay is not shortened.
    const float last = g_preview.count > 1 ? g_preview.events[g_preview.count - 2].time : 0.0f;
    PreviewEvent restart;
    restart.kind = kPreviewRestart;
    restart.time = last + kPreviewRestartDelay;
    insert(restart);
}

void powerCustRebuildPreview() {
    powerCustClearPreview();
    powerCustBuildPreview();
}

void powerCustPreviewTick() {
    PowerCustPreview& p = g_preview;
    if (p.restart) powerCustRebuildPreview();
    // Before a timeline exists the preview character is asked for directly, so that it still gets
    // its states cleared and can rest.
    Entity* caster = p.caster ? p.caster : powerCustPreviewCharacter();
    if (caster && caster->seq) seqClearAllStates(caster->seq->state);
    if (p.target && p.target->seq) seqClearAllStates(p.target->seq->state);
    const BasePower* power = powerCustSelectedPower();
    if (power && powerCustFxFor(power)) {
        // The idle bit fills the time until the first event of the cycle fires.
        if (!p.fired && caster && caster->seq) seqSetState(caster->seq->state, kPreviewBitIdle);
        // Set again in each frame because the states were just cleared. Holds come before the
        // events, so one that fires in this frame shows from the next, and one released in this
        // frame is still set in it.
        for (const PreviewHeld& h : p.held)
            if (h.active) setHeldBits(h);
        // Several events can come due in one frame and fire in order. The clock advances
        // afterwards, so events at time 0 fire on the first tick.
        while (p.position < p.count - 1 && p.events[p.position].time <= p.time) {
            const PreviewEvent ev = p.events[p.position++];
            p.fired = true;
            fire(ev);
            // A restart rebuilds on the next frame; nothing after it belongs to this cycle.
            if (ev.kind == kPreviewRestart) break;
        }
        p.time += TIMESTEP;
    } else if (caster && caster->seq) {
        // With no power, or no block for the selected token, the character rests and the clock
        // stands still.
        seqSetState(caster->seq->state, kPreviewBitRestA);
        seqSetState(caster->seq->state, kPreviewBitRestB);
    }
    if (g_gameVars.debugPowerCustAnim) debugHistory(caster);
}

// Writes one line for each timeline entry, the end entry included. An effect from the caster to
// the target closes with "@ caster -> target", and a position shows as its three local
// coordinates.
std::string powerCustPreviewText() {
    std::string text;
    char line[256];
    for (int i = 0; i < g_preview.count; ++i) {
        const PreviewEvent& ev = g_preview.events[i];
        std::snprintf(line, sizeof line, "%9.1f %-12s %-6s", double(ev.time), kindName(ev.kind),
                      entityName(ev.entity).c_str());
        text += line;
        if (ev.kind == kPreviewFx) {
            text += std::string(" ") + (ev.effect ? ev.effect : "-");
            for (int k = 0; k < ev.inputCount; ++k) text += (k ? " -> " : " @ ") + inputName(ev.inputs[k]);
        }
        if (ev.kind == kPreviewBits || ev.kind == kPreviewHold || ev.kind == kPreviewRelease) {
            text += " [";
            if (ev.singleBit >= 0) text += std::to_string(ev.singleBit);
            for (int k = 0; ev.bits && k < ev.bitCount; ++k) text += (k ? " " : "") + std::to_string(ev.bits[k]);
            text += "]";
        }
        if (ev.kind == kPreviewTranslucency) {
            std::snprintf(line, sizeof line, " %g", double(ev.value));
            text += line;
        }
        if (ev.kind == kPreviewCostume) text += std::string(" ") + (ev.costumeName ? ev.costumeName : "-");
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += '\n';
    }
    return text;
}

void powerCustPreviewResetForTests() {
    // Cleared while the records still know which effects and entities to release; overwriting them
    // first would lose the handles.
    powerCustClearPreview();
    g_preview = PowerCustPreview{};
}

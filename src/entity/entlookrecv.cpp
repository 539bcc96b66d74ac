// The costume, power-customisation, network-effect and ragdoll components.
#include "entity/entdemo.h"
#include "core/standin.h"
#include "entity/entlookrecv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "character/powercust.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entpowercust.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"
#include "system/textutil.h"
#include "system/timing.h"

namespace {

// Reads the costume, power-customisation, network-effect and ragdoll components of an entity
// update and applies them to the record. Each reader takes its bits off the packet even when the
// result is not wanted, since the next component begins where this one ends; unwanted data goes
// into shared scratch records. Packet errors are tested after groups of reads and before most
// values are stored. The controlled entity is treated apart, so that an update does not overwrite
// the look while a costume screen is open. What was applied is also written to the demo while one
// is recorded.
constexpr int kCostumeEffectNameSize = 128;

Costume* g_scratchCostume = nullptr;
bool g_scratchCostumeMade = false;
PowerCustList* g_scratchPowerCust = nullptr;

bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// May return null, and it also works before the body-part count is available, with a count of 0.
Costume* newCostume() {
    const EntCostumeServices& c = entSvcCostume();
    Costume* costume = VTR_CALL_HOOK(c, create, VTR_HOOK_INSTALLED(c, bodyPartCount) ? c.bodyPartCount() : 0);
    if (costume && VTR_HOOK_INSTALLED(entLookCostume(), init)) entLookCostume().init(costume);
    return costume;
}

void destroyCostume(Costume* costume) {
    if (costume && VTR_HOOK_INSTALLED(entSvcCostume(), destroy)) entSvcCostume().destroy(costume);
}

constexpr const char* kCostumes = "EntLookCostumeServices";

// Without an installed reader the costume's length is unknown, so the packet is reported through
// entReaderMissing rather than read on as if nothing were there.
void readCostume(Packet* packet, Costume* costume) {
    if (VTR_HOOK_INSTALLED(entLookCostume(), receive)) entLookCostume().receive(packet, costume);
    else entReaderMissing(packet, kCostumes, "receive");
}

void applyCostume(Entity* e, bool received) {
    VTR_CALL_HOOK(entLookCostume(), apply, e, received);
}

int costumeScreen() { return VTR_HOOK_INSTALLED(entLookCostume(), costumeScreen) ? entLookCostume().costumeScreen() : kCostumeScreenNone; }

bool isControlled(const Entity* e) { return e && e == entPlayerPtr(); }

// Only the controlled entity can be in the costume screen, so for others the screen does not
// matter.
bool inSupergroupScreen(const Entity* e) { return isControlled(e) && costumeScreen() == kCostumeScreenSupergroup; }

bool menuActive() { return VTR_CALL_HOOK(entLookUi(), shellMenuActive); }

bool demoRecording() { return entReceiveState()->demoRecording; }

// "OFF", "NONE" and "0" (any case) name no effect.
bool namesNoEffect(const char* text) {
    return nocase::equal(text, "0") || nocase::equal(text, "NONE") || nocase::equal(text, "OFF");
}

void setCostumeEffect(char* field, const char* path) {
    char cut[kCostumeEffectNameSize];
    stripPathBeforeFx(path, cut, int(sizeof cut));
    // The test comes after the path is cut off, so a bare name such as "none" ends up as an empty
    // field, which means no effect.
    if (namesNoEffect(cut)) cut[0] = '\0';
    entCopyField(field, kCostumeEffectNameSize, cut);
}

Costume*& slotCostume(EntPlayer* pl, int slot) {
    static Costume* none;
    // An out-of-range slot yields a reference to this spare pointer. It is cleared on every call,
    // so something stored through it earlier cannot come back as a costume.
    none = nullptr;
    return slot >= 0 && slot < kEntCostumeSlots ? pl->costumes[slot] : none;
}

// Fields 15-18, the NPC look (kind 3, or a player's NPC look).
void receiveNpcLook(Packet* packet, Entity* e, bool older) {
    const int index = int(pktGetBitsPack(packet, 12));
    const int variant = int(pktGetBitsPack(packet, 1));
    const std::string name = pktGetOptionalString(packet);
    const bool hasParts = pktGetBitsPack(packet, 1) != 0;
    NpcCostumeParts* parts = nullptr;
    const EntLookCostumeServices& cs = entLookCostume();
    if (hasParts && !failed(packet)) {
        // An older packet passes null for the result: the parts are read to keep the position in
        // the packet, but no record is wanted.
        if (VTR_HOOK_INSTALLED(cs, npcPartsReceive)) cs.npcPartsReceive(packet, older ? nullptr : &parts);
        else entReaderMissing(packet, kCostumes, "npcPartsReceive");
    }
    if (failed(packet) || older) {
        // Parts already made are not yet attached to the entity, so they have to be freed here.
        if (parts && VTR_HOOK_INSTALLED(cs, npcPartsFree)) cs.npcPartsFree(parts);
        return;
    }
    if (hasParts) {
        // Replaces the old parts, freeing them first unless the reader gave back the same record.
        if (e->npcCostumeParts && e->npcCostumeParts != parts && VTR_HOOK_INSTALLED(cs, npcPartsFree)) cs.npcPartsFree(e->npcCostumeParts);
        e->npcCostumeParts = parts;
    }
    const int screen = isControlled(e) ? costumeScreen() : kCostumeScreenNone;
    // A real NPC look takes the player out of the tailor, gender and body screens; index 0 leaves
    // them open.
    if (index != 0 && (screen == kCostumeScreenTailor || screen == kCostumeScreenGender || screen == kCostumeScreenBody) &&
        VTR_HOOK_INSTALLED(cs, tailorLeave))
        cs.tailorLeave();
    if (!name.empty()) entTextSet(&e->displayName, name.c_str());
    // While a costume change is running, the index and variant are left alone; only the parts and
    // the display name have been taken over by now.
    if (e->pl && e->pl->costumeChangeTarget != 0) return;
    e->npcIndex = index;
    e->npcVariant = variant;
    // With a costume screen open, the numbers are remembered but the look on the entity is left to
    // the screen.
    if (screen != kCostumeScreenNone) return;
    Costume* costume = VTR_CALL_HOOK(cs, npcCostume, index, variant);
    entSetCostumeShared(e, costume);
    if (hasParts && e->npcCostumeParts && costume) {
        // The NPC costume is set as shared, so the part names go onto a copy of the entity's own;
        // writing to the shared one would change it for its other users.
        Costume* own = entMakeCostumeOwned(e);
        if (own && VTR_HOOK_INSTALLED(cs, applyPartNames)) cs.applyPartNames(own, e->npcCostumeParts);
    }
    if (e->costume) applyCostume(e, false);
}

void receivePlayerCostumes(Packet* packet, Entity* e, bool older) {
    EntPlayer* pl = e->pl;
    // Everything below is read in the same order whether or not it is kept. Without keep, costumes
    // go into scratch records and the player's fields stay as they are.
    const bool keep = !older && pl;
    // The slot worn before this packet. The emote case below needs it, because curCostume is
    // overwritten with the new slot before the change has been played.
    const int remembered = pl ? pl->curCostume : 0;
    const uint32_t now = timerSecondsSince2000();

    const bool hasSlots = pktGetBits(packet, 1) == 1;
    if (hasSlots && !failed(packet)) {
        if (VTR_HOOK_INSTALLED(entLookCostume(), receiveSlots)) entLookCostume().receiveSlots(packet, keep ? e : entScratch());
        else entReaderMissing(packet, kCostumes, "receiveSlots");
    }
    bool emote = pktGetBits(packet, 1) == 1;
    if (hasSlots) {
        const int current = int(pktGetBits(packet, 8));
        const int count = int(pktGetBits(packet, 8));
        if (failed(packet)) return;
        if (keep) {
            pl->curCostume = current;
            pl->slotCount = count;
        }
    }
    if (failed(packet)) return;
    // An emote before the last change has ended starts no new change.
    if (!keep || now <= pl->costumeChangeEnd) emote = false;

    bool anyCostume = false;
    const bool all = pktGetBits(packet, 1) == 1;
    if (all) {
        const int count = int(pktGetBits(packet, 4));
        if (failed(packet)) return;
        if (keep) pl->numCostumes = count;
        for (int i = 0; i < count && !pktEnd(packet); ++i) {
            // The count has 4 bits and so can reach 15; costumes beyond the slot array are read
            // into the scratch record and dropped.
            Costume* into = keep && i < kEntCostumeSlots ? pl->costumes[i] : nullptr;
            if (keep && i < kEntCostumeSlots && !into) into = pl->costumes[i] = newCostume();
            readCostume(packet, into ? into : entScratchCostume());
            anyCostume = true;
        }
    } else {
        Costume* into = nullptr;
        if (keep && emote) {
            if (!pl->pendingCostume) pl->pendingCostume = newCostume();
            // With an emote the single costume goes to the pending record, so the slot keeps the
            // old look until the change is played.
            into = pl->pendingCostume;
        } else if (keep) {
            Costume*& slot = slotCostume(pl, pl->curCostume);
            // The range is tested again before creating: an out-of-range slot refers to the spare
            // pointer, and a costume stored there would be lost.
            if (!slot && pl->curCostume >= 0 && pl->curCostume < kEntCostumeSlots) slot = newCostume();
            into = slot;
        }
        readCostume(packet, into ? into : entScratchCostume());
        anyCostume = true;
    }
    if (failed(packet)) return;

    const bool editing = entIsEditingCostume(e);
    // While the player edits a costume, the slots have been updated but neither a change is
    // started nor the look switched.
    if (keep && !editing) {
        if (emote) {
            pl->costumeChangeStart = now + kCostumeChangeStartSeconds;
            pl->costumeChangeEnd = now + kCostumeChangeEndSeconds;
            if (!all) {
                // With a single costume the pending record was filled from the packet directly, so
                // no slot needs to be named.
                pl->costumeChangeTarget = kCostumeChangePending;
            } else {
                // The pending costume is a copy: the slot keeps its own record.
                Costume* current = slotCostume(pl, pl->curCostume);
                // The copy is made before the old pending record is destroyed; a null slot or a
                // missing clone hook gives a null pending costume.
                Costume* copy = current && VTR_HOOK_INSTALLED(entSvcCostume(), clone) ? entSvcCostume().clone(current) : nullptr;
                destroyCostume(pl->pendingCostume);
                pl->pendingCostume = copy;
                // The target is the slot plus one, as 0 means no change is running: a change to
                // slot 2 is stored as 3.
                pl->costumeChangeTarget = pl->curCostume + 1;
                // The old slot stays current for both costume and powers until the change takes
                // place.
                pl->curCostume = remembered;
                pl->curPowerCust = remembered;
            }
        } else if (Costume* current = slotCostume(pl, pl->curCostume)) {
            entSetCostume(e, current);
        }
    }

    // The supergroup costume comes before the mode that says where it goes.
    const bool hasSg = pktGetBits(packet, 1) == 1;
    if (hasSg) {
        // A fresh record is used rather than the present supergroup costume, because only the mode
        // read after it tells whether it becomes pending or current.
        Costume* sg = keep ? newCostume() : nullptr;
        readCostume(packet, sg ? sg : entScratchCostume());
        const int mode = int(pktGetBits(packet, 1));
        const int bit2 = int(pktGetBits(packet, 1));
        if (failed(packet)) {
            // The new record belongs to nobody yet; destroying null is harmless here because
            // destroyCostume tests for it.
            destroyCostume(sg);
            return;
        }
        if (keep) {
            anyCostume = true;
            // Only a switch of mode with an emote, outside menus and editing, is played as a
            // change. Other updates replace the supergroup costume at once.
            if (emote && !menuActive() && mode != pl->sgMode && !editing) {
                destroyCostume(pl->pendingCostume);
                pl->pendingCostume = sg;
                pl->costumeChangeStart = now + kCostumeChangeStartSeconds;
                pl->costumeChangeEnd = now + kCostumeChangeEndSeconds;
                // Added with OR, so a slot target set earlier in this packet is kept beside the
                // supergroup mark.
                pl->costumeChangeTarget |= kCostumeChangeSupergroup;
            } else {
                // If the old supergroup costume is being worn, the pointer in use moves to the new
                // one before the old is destroyed.
                if (e->costume == pl->sgCostume && sg) e->costume = sg;
                destroyCostume(pl->sgCostume);
                pl->sgCostume = sg;
            }
            pl->sgMode = mode;
            pl->sgBit2 = bit2;
            // Supergroup mode is worn at once unless a menu, an edit or a running change has the
            // say over the look.
            if (!menuActive() && pl->sgMode && !editing && pl->costumeChangeTarget == 0 && pl->sgCostume)
                entSetCostume(e, pl->sgCostume);
        }
    }

    const bool hasFx = pktGetBits(packet, 1) == 1;
    const std::string fx = hasFx ? pktGetString(packet) : "";
    if (failed(packet)) return;
    bool fxChanged = false;
    if (keep) {
        char before[kCostumeEffectNameSize];
        entCopyField(before, sizeof before, pl->costumeFx);
        // Without the presence bit the path is empty, so an update that names no effect clears the
        // old one.
        setCostumeEffect(pl->costumeFx, fx.c_str());
        fxChanged = std::strcmp(before, pl->costumeFx) != 0;
    }
    // Applied once, after the costume, the mode and the effect are all in place, and only if a
    // costume came or the effect changed.
    if (keep && (anyCostume || fxChanged) && !inSupergroupScreen(e)) applyCostume(e, true);

    const bool npcLook = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    if (npcLook) receiveNpcLook(packet, e, older);
    else if (!older) e->npcIndex = 0;
}

void receiveOwnedCostume(Packet* packet, Entity* e, bool older) {
    // An older packet needs no record of its own. A costume made here is handed to the entity at
    // the end or destroyed on the way out.
    Costume* costume = older ? nullptr : newCostume();
    readCostume(packet, costume ? costume : entScratchCostume());
    if (failed(packet) || older || !costume) {
        destroyCostume(costume);
        return;
    }
    if (!isControlled(e)) {
        entTakeCostume(e, costume);
        applyCostume(e, false);
        return;
    }
    // The controlled entity keeps its look; only a look that was the old record moves over.
    Costume* old = e->ownedCostume;
    // The owned pointer is replaced first, then the pointer in use if it was the old record, and
    // only then is the old one destroyed. entTakeCostume would have switched the visible look in
    // each case.
    e->ownedCostume = costume;
    if (e->costume == old) e->costume = costume;
    destroyCostume(old);
}

void receiveEntTypeLook(Packet* packet, Entity* e, bool older) {
    const std::string type = pktGetString(packet);
    if (failed(packet)) return;
    bool seqChanged = false;
    // The sequencer is replaced only for entities whose kind says that it comes from a type name;
    // others still have the strings read.
    if (!older && entKind(e) == kEntKindByTypeName && VTR_HOOK_INSTALLED(entLookAnim(), seqForEntType)) {
        entSetSeq(e, entLookAnim().seqForEntType(type.c_str(), e->typeSeed, e));
        seqChanged = true;
    }
    const char* name = pktGetOptionalString(packet);
    if (failed(packet)) return;
    if (!older && name && *name) entTextSet(&e->displayName, name);
    // A new sequencer needs its move in the demo. It is recorded here, which is why
    // entReceiveCostume leaves this kind out of its own move record.
    if (seqChanged && demoRecording()) entDemoRecordMove(e, e->curMove, 0);
}

PowerCustList* ensureList(PowerCustList*& list) {
    // Takes the pointer by reference, so the new list is stored where the caller keeps it and is
    // created only once.
    if (!list) list = powerCustList_Create();
    return list;
}

// A presence bit, then the list into target (the scratch list for none).
void readPowerCustList(Packet* packet, PowerCustList* target) {
    // An absent list leaves the target as it was; it does not empty it.
    if (pktGetBits(packet, 1) != 1 || failed(packet)) return;
    powerCustList_Receive(packet, target ? target : entScratchPowerCust());
}

}  // namespace

bool entIsEditingCostume(const Entity* e) { return isControlled(e) && costumeScreen() != kCostumeScreenNone; }

Costume* entScratchCostume() {
    if (!g_scratchCostumeMade) {
        g_scratchCostume = newCostume();
        // The flag is set only on success, so a call made before the costume services can create
        // one tries again next time. All callers share this record, so nothing read into it may be
        // relied on later.
        g_scratchCostumeMade = g_scratchCostume != nullptr;
    }
    return g_scratchCostume;
}

PowerCustList* entScratchPowerCust() { return ensureList(g_scratchPowerCust); }

void entLookRecvResetForTests() {
    // The pointers are cleared after the destroys, so that the next use creates new scratch
    // records.
    destroyCostume(g_scratchCostume);
    g_scratchCostume = nullptr;
    g_scratchCostumeMade = false;
    powerCustList_Destroy(g_scratchPowerCust);
    g_scratchPowerCust = nullptr;
}

// True means that a costume component of a known kind was present, even if reading it failed
// part-way; the packet's own error flags tell about that.
bool entReceiveCostume(Packet* packet, Entity* e, bool older) {
    const uint32_t kind = pktGetOptionalBitsPack(packet, 2);
    if (failed(packet)) return false;
    // No known costume kind follows. This is worth a message only for an entity just created,
    // which then has no look.
    if (kind < kCostumeKindPlayer || kind > kCostumeKindEntType) {
        if (entNewEntity()) {
            if (entKind(e) == kEntKindPlayer) verbosePrintf2("entReceive: created player ent w/o getcostume\n");
            else verbosePrintf2("entReceive: created villain ent w/o assignVisuals\n");
        }
        return false;
    }
    // Kept to find out afterwards whether applying the costume replaced the sequencer.
    SeqInst* seqBefore = e->seq;
    switch (kind) {
    case kCostumeKindPlayer:
        receivePlayerCostumes(packet, e, older);
        break;
    case kCostumeKindOwned:
        receiveOwnedCostume(packet, e, older);
        break;
    case kCostumeKindNpc:
        receiveNpcLook(packet, e, older);
        break;
    default:
        receiveEntTypeLook(packet, e, older);
        break;
    }
    // Dropped and damaged updates stay out of the demo, so a playback shows only what was applied.
    if (!older && !failed(packet) && demoRecording()) {
        entDemoRecordCostume(e);
        if (e->seq != seqBefore && kind != kCostumeKindEntType) entDemoRecordMove(e, e->curMove, 0);
    }
    if (!e->seq) verbosePrintf2("entReceive: No seq after entReceive!\n");
    return true;
}

bool entReceivePowerCust(Packet* packet, Entity* e, bool older) {
    const uint32_t kind = pktGetOptionalBitsPack(packet, 2);
    // True is returned on each path, also for a failed packet; the caller must look at the packet
    // for errors.
    if (failed(packet)) return true;
    EntPlayer* pl = e->pl;
    if (kind == kPowerCustKindPlayer) {
        // has-data covers the current slot and the shared slot count; "all" and the lists
        // follow either way.
        const bool hasData = pktGetBits(packet, 1) == 1;
        int current = 0, count = 0;
        if (hasData) {
            current = int(pktGetBits(packet, 8));
            count = int(pktGetBits(packet, 8));
        }
        const bool all = pktGetBits(packet, 1) == 1;
        if (failed(packet)) return true;
        const bool keep = !older && pl;
        // The slot is stored before the lists are read, because a single list goes to the current
        // slot, which may be the one just named.
        if (keep && hasData) {
            pl->curPowerCust = current;
            pl->slotCount = count;
        }
        if (all) {
            const int lists = int(pktGetBits(packet, 4));
            // The count has 4 bits; lists past the slot array, and all lists of an older packet,
            // are read into the scratch list.
            for (int i = 0; i < lists && !pktEnd(packet); ++i)
                readPowerCustList(packet, keep && i < kEntPowerCustSlots ? ensureList(pl->powerCustLists[i]) : nullptr);
        } else {
            // Without a usable slot, null is passed and the list is read into the scratch one,
            // which keeps the packet in step.
            const bool inRange = keep && pl->curPowerCust >= 0 && pl->curPowerCust < kEntPowerCustSlots;
            readPowerCustList(packet, inRange ? ensureList(pl->powerCustLists[pl->curPowerCust]) : nullptr);
        }
        if (failed(packet)) return true;
        // During editing the lists are updated, but the one in use is not switched.
        if (keep && !entIsEditingCostume(e)) {
            PowerCustList* list = entPlayer_CurrentPowerCustList(e);
            if (list) e->powerCust = list;
        }
    } else if (kind == kPowerCustKindOwned) {
        readPowerCustList(packet, older ? nullptr : ensureList(e->ownedPowerCust));
        if (failed(packet) || older) return true;
        // The controlled entity keeps its present list in use; its owned list has still been
        // updated.
        if (!isControlled(e)) {
            e->powerCust = e->ownedPowerCust;
            applyCostume(e, false);
        }
    }
    return true;
}

// Appends the received effects to the entity's queue; they are not played here. Each is built in a
// local record and queued only when complete.
void entReceiveNetFx(Packet* packet, Entity* e) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    // The end test stops a damaged count from looping on after the data has run out.
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        NetFx fx{};
        fx.command = uint8_t(pktGetBits(packet, 2));
        fx.netId = pktGetBits(packet, 32);
        fx.requestFlags = uint8_t(pktGetBits(packet, 1) & kNetFxRequestAim);
        fx.typeFlags = uint8_t(pktGetOptionalBits(packet, 4));
        fx.handle = int32_t(pktGetOptionalBitsPack(packet, 12));
        if (pktGetBits(packet, 1) == 1) {
            fx.requestFlags |= kNetFxRequestColors;
            for (uint8_t* color : fx.colors) {
                const uint32_t word = pktGetBits(packet, 32);
                // The lowest byte comes first: the word 0x04030201 gives the bytes 1, 2, 3, 4.
                for (int k = 0; k < 4; ++k) color[k] = uint8_t(word >> (8 * k));
            }
        }
        fx.clientTimer = float(pktGetOptionalBitsPack(packet, 4));
        fx.clientTriggerFx = pktGetOptionalBits(packet, 32);
        fx.duration = pktGetOptionalF32(packet);
        fx.radius = pktGetOptionalF32(packet);
        fx.power = uint8_t(pktGetOptionalBits(packet, 4));
        fx.debris = pktGetOptionalBits(packet, 32);
        fx.originType = uint8_t(pktGetOptionalBits(packet, 2));
        // Type 1 is a position and type 0 an entity with a bone. Other values carry no further
        // fields, and are reported only if the packet itself is still good.
        if (fx.originType == 1) {
            for (float& v : fx.originPos) v = pktGetF32(packet);
        } else if (fx.originType == 0) {
            fx.originEnt = int32_t(pktGetOptionalBitsPack(packet, 8));
            fx.boneId = uint8_t(pktGetBitsPack(packet, 2));
        } else if (!failed(packet)) {
            Errorf("%s", localizedPrintf("NetBug"));
        }
        fx.targetType = uint8_t(pktGetOptionalBits(packet, 2));
        if (fx.targetType == 1) {
            for (float& v : fx.targetPos) v = pktGetF32(packet);
            // Unlike the origin, a target given as a position is followed by an entity as well;
            // leaving out this read would shift every later field.
            fx.targetEnt = int32_t(pktGetOptionalBitsPack(packet, 12));
        } else if (fx.targetType == 0) {
            fx.targetEnt = int32_t(pktGetOptionalBitsPack(packet, 12));
        } else if (!failed(packet)) {
            Errorf("%s", localizedPrintf("NetBug"));
        }
        // A half-read effect is dropped here, while those queued before it stay.
        if (failed(packet)) return;

        if (e->netFxCount == e->netFxMax) {
            // The room doubles from 1 to 2, 4, 8 and so on, so a long run of effects seldom
            // reallocates.
            const int room = e->netFxMax ? e->netFxMax * 2 : 1;
            void* grown = std::realloc(e->netFx, sizeof(NetFx) * size_t(room));
            // A failed realloc leaves the old array valid and still held by the entity, so only
            // this effect and the rest are lost.
            if (!grown) return;
            e->netFx = static_cast<NetFx*>(grown);
            std::memset(e->netFx + e->netFxMax, 0, sizeof(NetFx) * size_t(room - e->netFxMax));
            e->netFxMax = room;
        }
        e->netFx[e->netFxCount++] = fx;

        if (demoRecording()) entDemoRecordNetFx(e, &fx);
        entLookPrintNetFx(e, fx);
    }
}

void entLookPrintNetFx(const Entity* e, const NetFx& fx) {
    // Prints only for an entity the debug display follows, and nothing when that hook is missing.
    if (!VTR_HOOK_INSTALLED(entLookUi(), debugFollows) || !entLookUi().debugFollows(e)) return;
    const char* seq = VTR_CALL_HOOK(entLookAnim(), seqName, e->seq);
    const char* name = VTR_CALL_HOOK(entSvcFx(), name, fx.handle);
    const char* command = fx.command == kNetFxOneShot     ? "ONESHOT   "
                          : fx.command == kNetFxMaintained ? "MAINTAINED"
                                                           : "DESTROY   ";
    conPrintf("   %s %.3d %3.1f/%.2d %s %s  ", seq ? seq : "", int(fx.netId), double(fx.clientTimer),
              int(fx.clientTriggerFx), command, name ? name : "");
}

namespace {

// The codes go to the entity's own room, sized for this many bones every time.
bool storeCodes(Entity* e, const int32_t* codes, int n) {
    // Three codes are stored for each bone, so 10 bones take 30 integers. The old pointer is
    // replaced only after the realloc succeeds.
    void* room = std::realloc(e->ragdollBones, sizeof(int32_t) * size_t(n) * 3);
    if (!room) return false;
    e->ragdollBones = static_cast<int32_t*>(room);
    std::memcpy(e->ragdollBones, codes, sizeof(int32_t) * size_t(n) * 3);
    return true;
}

void applyRagdoll(Entity* e, int n, const int32_t* codes, uint32_t absTime, uint32_t interpTime) {
    const EntLookAnimServices& anim = entLookAnim();
    if (n > 0) {
        if (!e->ragdoll && VTR_HOOK_INSTALLED(anim, ragdollCreate)) {
            e->ragdoll = anim.ragdollCreate(e);
            if (e->ragdoll && VTR_HOOK_INSTALLED(anim, ragdollRecord)) {
                // A new ragdoll gets two records at once, for offset 0 and for the interpolation
                // time.
                anim.ragdollRecord(e, 0);
                anim.ragdollRecord(e, interpTime);
            }
        }
        if (!storeCodes(e, codes, n)) return;
        VTR_CALL_HOOK(anim, ragdollApply, e, e->ragdollBones, n, absTime);
        return;
    }
    // No bones means that the ragdoll is over. A timer above 0 shows that the blend is already
    // running, so further empty updates do not start it afresh.
    if (e->ragdoll && e->ragdollTimer <= 0) {
        e->ragdollTimer = kRagdollBlendOutSeconds;
        e->ragdollBlendTotal = kRagdollBlendOutSeconds;
        e->ragdollOffset[0] = e->ragdollOffset[1] = e->ragdollOffset[2] = 0;
        VTR_CALL_HOOK(anim, ragdollEnd, e);
    }
}

// n (optional 5 bits) and its n x 3 codes.
int readRagdoll(Packet* packet, int32_t* codes) {
    const int n = int(pktGetOptionalBits(packet, kRagdollCountBits));
    for (int i = 0; i < n * 3; ++i) {
        // Each code is read even with no buffer; that is how entSkipRagdoll passes over the
        // component.
        const int32_t code = int32_t(pktGetBits(packet, kRagdollCodeBits));
        if (codes) codes[i] = code;
    }
    return n;
}

}  // namespace

bool entGetRagdoll(Packet* packet, Entity* e) {
    // Holds the largest count that 5 bits can give, 31 bones, so readRagdoll cannot write past it;
    // a wider count field needs a larger array.
    int32_t codes[31 * 3];
    const int n = readRagdoll(packet, codes);
    if (failed(packet)) return false;
    const EntReceiveState* s = entReceiveState();
    applyRagdoll(e, n, codes, s->absTime, s->interpTime);
    if (demoRecording()) entDemoRecordRagdoll(e, n, s->absTime, s->interpTime, codes);
    // False covers both a failed packet and the normal end of a ragdoll.
    return n > 0;
}

void entSkipRagdoll(Packet* packet) { readRagdoll(packet, nullptr); }

void entApplyRagdollRecord(Entity* e, const EntRagdollRecord* record) {
    // A record does not come from the bit reader, so its count and pointer are tested here. A
    // count of 0 needs no codes and starts the blend out.
    if (!e || !record || record->boneCount < 0 || (record->boneCount > 0 && !record->codes)) return;
    applyRagdoll(e, record->boneCount, record->codes, record->absTime, record->interpTime);
}

// One entity's update: the components after the create block, each behind its presence bits,
// each read in full and applied only when its packet is not older than the last one applied
// to its freshness group.
#include <algorithm>
#include "core/standin.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/charattribs.h"
#include "character/charstats.h"
#include "entity/entdemo.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "system/rand.h"
#include "textparser/structnet.h"

namespace {

constexpr float kNetDebugFloaterSeconds = 1.8f;
constexpr const char* kParts = "EntPartHooks";

bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

int32_t slotFlags(const Entity* e) {
    return e->slot > 0 && e->slot < kEntTableSize ? entTypes[e->slot].slotFlags : 0;
}

EntityRef refOfServerId(uint32_t serverId) { return erGetRef(entFromIdValid(int(serverId))); }

void receiveStateMode(Packet* packet, Entity* e) {
    if (!pktGetBits(packet, 1)) return;
    const uint32_t mode = pktGetOptionalBitsPack(packet, 3);
    // Errors are checked after all the fields and before any store, so a cut-short component
    // changes nothing and does not touch its freshness group.
    if (failed(packet)) return;
    if (!entComponentOlder(e, kEntPktStateMode, packet)) e->stateMode = int32_t(mode);
    entComponentTouch(e, kEntPktStateMode, packet);
}

// Answers whether a whole move component was read, not whether it was applied: an older one also
// gives true.
bool receiveSeqMoveUpdate(Packet* packet, Entity* e) {
    if (!pktGetBits(packet, 1)) return false;
    const uint32_t move = pktGetOptionalBitsPack(packet, 8);
    const uint32_t delay = pktGetOptionalBitsPack(packet, 4);
    const uint32_t bits = pktGetOptionalBits(packet, 11);
    if (failed(packet)) return false;
    if (!entComponentOlder(e, kEntPktSeqMove, packet)) {
        const EntReceiveState* s = entReceiveState();
        // A slot marked for odd sends starts its move at once.
        if (slotFlags(e) & kEntSlotSendOnOddSend) {
            e->moveTimer = 0;
        } else {
            // The move plays when the interpolated position reaches the update it came with.
            const float behind = float(int32_t(s->prevAbsTime - s->interpTime)) * 0.01f;
            // With delay 4, interpDelay 2, TIMESTEP 1 and interpTime 50 short of prevAbsTime,
            // behind is 0.5 and the timer 5.5. A negative sum becomes 0.
            e->moveTimer = std::max(0.0f, float(delay) + s->interpDelay - TIMESTEP + behind);
        }
        e->curMove = int32_t(move);
        e->curMoveBits = uint16_t(bits);
        if (s->demoRecording) entDemoRecordMove(e, int(move), int(delay) * 100);
    }
    entComponentTouch(e, kEntPktSeqMove, packet);
    return true;
}

// Appends to the moves already queued and does not empty the queue. It has no presence bit of its
// own; a count of 0 stands for nothing sent.
void receiveSeqTriggeredMoves(Packet* packet, Entity* e) {
    const bool older = entComponentOlder(e, kEntPktTriggeredMoves, packet);
    const uint32_t count = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        const uint32_t move = pktGetBitsPack(packet, 10);
        const uint32_t delay = pktGetBitsPack(packet, 6);
        const uint32_t target = pktGetBits(packet, 1) ? pktGetBitsPack(packet, 16) : 0;
        if (failed(packet)) return;
        // Moves that are older or find the queue full are still read, so that the cursor stays
        // right for the next component.
        if (older || e->triggeredMoveCount >= kEntTriggeredMoveMax) continue;
        e->triggeredMoves[e->triggeredMoveCount++] = {int32_t(delay), int32_t(target), int32_t(move)};
    }
    if (!failed(packet)) entComponentTouch(e, kEntPktTriggeredMoves, packet);
}

void receiveAiAnimList(Packet* packet, Entity* e) {
    if (!pktGetBits(packet, 1)) return;
    const char* name = pktGetOptionalString(packet);
    if (failed(packet)) return;
    // The AI list only serves effect-name substitutions: it needs no state bits.
    std::free(e->animLists.aiAnimList);
    // The entity owns this heap copy, and a missing or empty name leaves null. No freshness group
    // guards it: the last list read wins.
    e->animLists.aiAnimList = name && *name ? strdup(name) : nullptr;
}

void receiveXlucency(Packet* packet, Entity* e) {
    const uint32_t b = pktGetOptionalBits(packet, 8);
    if (failed(packet)) return;
    // Sent as transparency: 0 gives alpha 1, 255 gives 0, and 55 gives 200/255, about 0.78.
    if (!entComponentOlder(e, kEntPktXlucency, packet)) e->alpha = float(255 - int(b & 0xff)) / 255.0f;
    entComponentTouch(e, kEntPktXlucency, packet);
}

void receiveTitles(Packet* packet, Entity* e) {
    if (!pktGetBits(packet, 1)) return;
    // The fields are gathered in locals in packet order, so that a failed read or an older packet
    // leaves the present titles whole.
    char name[kEntNameSize], prefix[10], common[32], origin[32], special[128];
    entCopyField(name, sizeof name, pktGetString(packet));
    const uint32_t number = pktGetBitsPack(packet, 5);
    entCopyField(prefix, sizeof prefix, pktGetOptionalString(packet));
    entCopyField(common, sizeof common, pktGetOptionalString(packet));
    entCopyField(origin, sizeof origin, pktGetOptionalString(packet));
    const uint32_t color1 = pktGetBitsAuto(packet);
    const uint32_t color2 = pktGetBitsAuto(packet);
    const uint32_t badge = pktGetBits(packet, 32);
    entCopyField(special, sizeof special, pktGetOptionalString(packet));
    const uint32_t flag = pktGetBits(packet, 1);
    const uint32_t bits1 = pktGetBits(packet, 2);
    const uint32_t bits2 = pktGetBits(packet, 2);
    const uint32_t flag2 = pktGetBits(packet, 1);
    uint32_t values[3];
    for (uint32_t& v : values) v = pktGetBits(packet, 32);
    const uint32_t value4 = pktGetBitsAuto(packet);
    if (failed(packet)) return;
    EntPlayer* pl = e->pl;
    // Without a player record nothing is kept, not even the name, but the component still counts
    // as received.
    if (pl && !entComponentOlder(e, kEntPktTitles, packet)) {
        entCopyField(e->name, kEntNameSize, name);
        pl->titleNumber = int32_t(number);
        entCopyField(pl->titlePrefix, sizeof pl->titlePrefix, prefix);
        entCopyField(pl->commonTitle, sizeof pl->commonTitle, common);
        entCopyField(pl->originTitle, sizeof pl->originTitle, origin);
        pl->titleColor1 = int32_t(color1);
        pl->titleColor2 = int32_t(color2);
        pl->badgeTitle = badge;
        entCopyField(pl->specialTitle, sizeof pl->specialTitle, special);
        pl->titleFlag = int32_t(flag);
        e->titleBits1 = int32_t(bits1);
        e->titleBits2 = int32_t(bits2);
        pl->titleFlag2 = int32_t(flag2);
        pl->titleValue1 = int32_t(values[0]);
        pl->titleValue2 = int32_t(values[1]);
        pl->titleValue3 = int32_t(values[2]);
        pl->titleValue4 = int32_t(value4);
    }
    entComponentTouch(e, kEntPktTitles, packet);
}

// True when the statistics changed, or when the component carried none.
bool receiveCharacterStats(Packet* packet, Entity* e) {
    // An update without statistics still counts as received and answers true, which lets
    // entReceiveUpdate call entDemoRecordHp for it.
    if (!pktGetBits(packet, 1)) {
        entComponentTouch(e, kEntPktCharStats, packet);
        return true;
    }
    const bool changed = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return false;
    if (changed) {
        // Freshness is judged before the touch below. For an older packet or an entity without a
        // character, c is null and the packet ids are withheld too, yet the receive call still
        // runs.
        Character* c = entComponentOlder(e, kEntPktCharStats, packet) ? nullptr : e->pchar;
        ParserRecvStruct(ParseCharacterStats, packet, c, c ? &e->statsPktIds : nullptr);
        if (failed(packet)) return false;
        // Runs after the new statistics are in place, and only when they were kept.
        if (c && VTR_HOOK_INSTALLED(charRuleLinks(), levelFinalize)) charRuleLinks().levelFinalize(c, false);
        entComponentTouch(e, kEntPktCharStats, packet);
    }
    return changed;
}

// Rebuilds the list in the array already held, which grows 8, 16, 32 and is not shrunk here. Zero
// ids are skipped: 5, 0, 7 leaves two entries.
void setTargetList(EntPlayer* pl, const std::vector<uint32_t>& ids) {
    pl->targetCount = 0;
    for (uint32_t id : ids) {
        if (id == 0) continue;
        if (pl->targetCount == pl->targetMax) {
            const int room = pl->targetMax ? pl->targetMax * 2 : 8;
            void* grown = std::realloc(pl->targetList, sizeof(EntityRef) * size_t(room));
            // realloc leaves the old array valid when it fails, so the list stays usable with the
            // targets added so far.
            if (!grown) return;
            pl->targetList = static_cast<EntityRef*>(grown);
            pl->targetMax = room;
        }
        pl->targetList[pl->targetCount++] = refOfServerId(id);
    }
}

void receiveTargetUpdate(Packet* packet, Entity* e, bool isControlled) {
    if (!pktGetBits(packet, 1)) return;
    const uint32_t target = pktGetBits(packet, 1) ? pktGetBitsPack(packet, 12) : 0;
    const uint32_t assist = pktGetBits(packet, 1) ? pktGetBitsPack(packet, 12) : 0;
    const uint32_t third = pktGetBits(packet, 1) ? pktGetBitsPack(packet, 12) : 0;
    const bool listChanged = pktGetBits(packet, 1) == 1;
    const uint32_t count = pktGetBitsPack(packet, 2);
    // Static to keep its storage between calls; it is cleared before use, so no ids carry over.
    static std::vector<uint32_t> ids;
    ids.clear();
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) ids.push_back(pktGetBitsPack(packet, 12));
    if (failed(packet)) return;
    if (!entComponentOlder(e, kEntPktTargets, packet)) {
        if (e->pchar) {
            e->pchar->targetRef = refOfServerId(target);
            e->pchar->assistTargetRef = refOfServerId(assist);
        }
        // The list and thirdRef are kept only for the controlled player; other entities get the
        // two character references alone.
        if (isControlled && e->pl) {
            setTargetList(e->pl, ids);
            e->pl->thirdRef = refOfServerId(third);
            // The list is replaced on every applied update; this flag decides only whether
            // targetCycleClear is called and a new random number drawn.
            if (listChanged) {
                VTR_CALL_HOOK(entSvcHud(), targetCycleClear);
                e->randomNumber = crtRand();
            }
        }
    }
    entComponentTouch(e, kEntPktTargets, packet);
}

void receiveStatusEffects(Packet* packet, Entity* e) {
    if (!pktGetBits(packet, 1)) return;
    const uint32_t value = pktGetBits(packet, 10);
    const uint32_t first = pktGetBitsAuto(packet);
    // Read and dropped, to keep the cursor in step.
    pktGetBitsAuto(packet);
    const uint32_t count = pktGetBitsAuto(packet);
    // Kept between updates, so that their room is reused.
    static std::vector<std::string> names;
    static std::vector<const char*> pointers;
    // Counts the names of this packet. The vector may be longer, with entries left from an earlier
    // update, so its size must not be used as the count.
    uint32_t n = 0;
    for (; n < count && !pktEnd(packet); ++n) {
        const char* name = pktGetString(packet);
        if (failed(packet)) break;
        if (n == names.size()) names.emplace_back();
        names[n].assign(name);
    }
    if (failed(packet)) return;
    if (!entComponentOlder(e, kEntPktStatusEffects, packet) && e->pchar) {
        pointers.clear();
        // Taken only after the last name is stored: growing names moves the strings and would
        // leave earlier c_str pointers dangling.
        for (uint32_t i = 0; i < n; ++i) pointers.push_back(names[i].c_str());
        character_SetStatusEffects(e->pchar, pointers.data(), int(n));
        e->statusValue = int32_t(value);
        // entReceiveUpdate stored its own allyMask shortly before, so the value here replaces it
        // whenever status effects are applied.
        e->allyMask = first;
    }
    entComponentTouch(e, kEntPktStatusEffects, packet);
}

// The component's own present bit first; what hasBuffs announces is this whole reader.
void receiveBuffs(Packet* packet, Entity* e) {
    const EntHudServices& hud = entSvcHud();
    const bool older = entComponentOlder(e, kEntPktBuffs, packet);
    if (pktGetBits(packet, 1) != 1) return;
    const bool clearAll = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    if (clearAll) {
        // Begin followed by end with no entries between them hands over an empty list.
        if (!older) {
            VTR_CALL_HOOK(hud, buffListBegin, e);
            VTR_CALL_HOOK(hud, buffListEnd, e);
        }
        entComponentTouch(e, kEntPktBuffs, packet);
        return;
    }
    const bool partial = pktGetBits(packet, 1) == 1;
    const uint32_t count = pktGetBitsPack(packet, 4);
    if (failed(packet)) return;
    // A full update starts the list anew; a partial one edits the present entries and so skips
    // begin, and only there does an entry carry a remove bit.
    if (!older && !partial && VTR_HOOK_INSTALLED(hud, buffListBegin)) hud.buffListBegin(e);
    static std::vector<int> attribs;
    static std::vector<float> values;
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        const bool remove = partial && pktGetBits(packet, 1) == 1;
        const BasePower* power = nullptr;
        if (VTR_HOOK_INSTALLED(entParts(), basePowerReceive)) power = entParts().basePowerReceive(packet, e);
        else entReaderMissing(packet, "EntPartHooks", "basePowerReceive");
        int flag = 0;
        // 0 when nothing was sent, else 2 or 3: bit 1 tells that the value is present and bit 0
        // holds it.
        if (pktGetBits(packet, 1)) flag = int(pktGetBits(packet, 1) & 1) | 2;
        const uint32_t effectId = pktGetBitsPack(packet, 20);
        attribs.clear();
        values.clear();
        if (pktGetBits(packet, 1)) {
            const uint32_t pairs = pktGetBitsPack(packet, 5);
            for (uint32_t k = 0; k < pairs && !pktEnd(packet); ++k) {
                // Sent in hundredths: 250 becomes 2.5.
                const float v = float(pktGetBitsPack(packet, 10)) / 100.0f;
                const uint32_t index = pktGetBitsPack(packet, 10);
                // An index past the attributes names none and is left out.
                if (index < uint32_t(kAttribCount)) {
                    // Passed on as a byte offset among floats: index 3 becomes 12. attribs and
                    // values grow together, so one count serves both.
                    attribs.push_back(int(index) * int(sizeof(float)));
                    values.push_back(v);
                }
            }
        }
        if (failed(packet)) break;
        if (older) continue;
        if (remove) {
            VTR_CALL_HOOK(hud, buffListRemove, e, int(effectId));
        } else if (VTR_HOOK_INSTALLED(hud, buffListAdd)) {
            // The arrays are reused for the next entry, so the callee can't hold on to these
            // pointers.
            hud.buffListAdd(int(effectId), e, power, flag, attribs.data(), values.data(), int(attribs.size()));
        }
    }
    // Also reached when a bad entry broke off the loop, so that a begin gets its end; only the
    // touch is withheld then.
    if (!older && VTR_HOOK_INSTALLED(hud, buffListEnd)) hud.buffListEnd(e);
    if (!failed(packet)) entComponentTouch(e, kEntPktBuffs, packet);
}

}  // namespace

// Reads one entity's components in the fixed order of the packet. No lengths are read to skip by,
// so a reader must consume exactly its own bits even when nothing is applied. Answers 0 only when
// checkEntCreate gives no entity; 1 also covers a packet that failed partway.
int entReceiveUpdate(Packet* packet, int64_t serverId, bool oddSendUpdate) {
    const uint32_t start = bsGetCursorBitPosition(&packet->stream);
    Entity* e = checkEntCreate(packet, serverId);
    if (!e) return 0;
    if (failed(packet)) return 1;
    const bool scratch = e == entScratch();
    e->serverId = entServerIdValid(serverId) ? int32_t(serverId) : 0;
    // Also decides what is read: the inventory sizes are taken from the packet only for the
    // controlled player.
    const bool isControlled = entKind(e) == kEntKindPlayer && e == entPlayerPtr();
    const EntPartHooks& parts = entParts();

    bool hasSeqData = false, hasRareBlock = false;
    const bool hasRareBits = pktGetBits(packet, 1) == 1;
    if (hasRareBits) {
        hasSeqData = pktGetBits(packet, 1) == 1;
        hasRareBlock = pktGetBits(packet, 1) == 1;
    }
    if (failed(packet)) return 1;
    if (hasSeqData) receiveStateMode(packet, e);
    if (VTR_HOOK_INSTALLED(parts, receivePosUpdate)) parts.receivePosUpdate(packet, e, oddSendUpdate);
    else entReaderMissing(packet, kParts, "receivePosUpdate");
    // The reader has to come before entNewEntity in the condition, since it must consume its bits
    // for known entities too. A new entity plays its move without a wait.
    if (hasRareBits && receiveSeqMoveUpdate(packet, e) && entNewEntity()) e->moveTimer = 0;
    if (hasSeqData) {
        receiveSeqTriggeredMoves(packet, e);
        receiveAiAnimList(packet, e);
    }
    const bool hasCharData = pktGetBits(packet, 1) == 1;
    // Read in any case, though the effects follow only when hasCharData is set as well.
    const bool hasNetFx = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return 1;
    if (hasCharData && hasNetFx) {
        if (VTR_HOOK_INSTALLED(parts, receiveNetFx)) parts.receiveNetFx(packet, e);
        else entReaderMissing(packet, kParts, "receiveNetFx");
    }
    if (hasSeqData) {
        // The costume's group is touched only when the reader answers true; an installed power
        // customization reader below gets its touch regardless.
        if (!VTR_HOOK_INSTALLED(parts, receiveCostume)) entReaderMissing(packet, kParts, "receiveCostume");
        else if (parts.receiveCostume(packet, e, entComponentOlder(e, kEntPktCostume, packet)))
            entComponentTouch(e, kEntPktCostume, packet);
        receiveXlucency(packet, e);
    }
    if (hasRareBlock) {
        if (VTR_HOOK_INSTALLED(parts, receivePowerCust)) {
            parts.receivePowerCust(packet, e, entComponentOlder(e, kEntPktPowerCust, packet));
            entComponentTouch(e, kEntPktPowerCust, packet);
        } else {
            entReaderMissing(packet, kParts, "receivePowerCust");
        }
        receiveTitles(packet, e);
    }
    if (VTR_HOOK_INSTALLED(parts, receiveRagdoll)) parts.receiveRagdoll(packet, e);
    else entReaderMissing(packet, kParts, "receiveRagdoll");
    if (failed(packet)) return 1;
    // The reader stands before the demo test so that its bits are consumed whether or not a demo
    // is recorded.
    if (hasCharData && receiveCharacterStats(packet, e) && entReceiveState()->demoRecording) entDemoRecordHp(e);

    const uint32_t allyMask = pktGetBitsAuto(packet);
    const uint32_t allyMode = pktGetBitsAuto(packet);
    const uint32_t allyExtra = pktGetBitsAuto(packet);
    if (failed(packet)) return 1;
    // These three have no freshness group: an update that reads them whole overwrites them, older
    // or not.
    e->allyMask = allyMask;
    e->allyMode = int32_t(allyMode);
    e->allyExtra = int32_t(allyExtra);

    if (hasCharData) {
        const uint32_t value = pktGetBitsAuto(packet);
        if (failed(packet)) return 1;
        if (e->pchar) e->pchar->levelShift = int32_t(value);
        receiveTargetUpdate(packet, e, isControlled);
        receiveStatusEffects(packet, e);
        if (isControlled) {
            if (VTR_HOOK_INSTALLED(parts, receiveInventorySizes)) parts.receiveInventorySizes(packet, e->pchar);
            else entReaderMissing(packet, kParts, "receiveInventorySizes");
        }
    }
    if (hasRareBlock) {
        if (VTR_HOOK_INSTALLED(parts, receiveRareBlock))
            parts.receiveRareBlock(packet, e, entComponentOlder(e, kEntPktRareBlock, packet), isControlled);
        else
            entReaderMissing(packet, kParts, "receiveRareBlock");
    }
    if (failed(packet)) return 1;
    // hasBuffs, then the buffs component with its own present bit.
    if (pktGetBits(packet, 1)) receiveBuffs(packet, e);
    if (failed(packet)) return 1;

    // The scratch entity has its fields read like the others but gets none of the hooks from here
    // on.
    if (!scratch && VTR_HOOK_INSTALLED(entSvcMovement(), entityUpdateHook)) entSvcMovement().entityUpdateHook(e);
    if (hasRareBlock) entComponentTouch(e, kEntPktRareBlock, packet);
    if (!scratch && VTR_CALL_HOOK(entSvcDev(), entityNetDebug) && VTR_HOOK_INSTALLED(entSvcMovement(), addFloater)) {
        // Size of the whole update from its first bit, as bytes and leftover bits: 100 bits show
        // as 12.4.
        const uint32_t bits = bsGetCursorBitPosition(&packet->stream) - start;
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u", bits / 8, bits % 8);
        entSvcMovement().addFloater(e, text, kNetDebugFloaterSeconds);
    }
    if (!scratch && VTR_CALL_HOOK(entSvcHud(), isPlayerPet, e) && VTR_HOOK_INSTALLED(entSvcHud(), petWindowRefreshEntry))
        entSvcHud().petWindowRefreshEntry(e->serverId);
    const EntSeqData* seq = entSeqData(e->seq);
    // Comes last so that it overrides whatever wait the move component set.
    if (seq && seq->moveInstantly && e->moveTimer > 0) e->moveTimer = 0;
    return 1;
}

// The rare block's readers.
#include "entity/entrare.h"
#include "core/standin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "character/character.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "entity/grouprecords.h"
#include "entity/motion.h"
#include "entity/supergroup.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/groups.h"
#include "system/log.h"
#include "system/timing.h"

namespace {

constexpr int kUiSkinHero = 0;
constexpr int kUiSkinVillain = 1;
constexpr int kUiSkinTutorial = 2;
constexpr float kLogoutTicksPerSecond = 30.0f;

// The skin last handed to the interface. entReceivePlayerType compares against it so that repeated
// updates do not set the same skin again.
int g_uiSkin = kUiSkinHero;

// The readers take a group of fields from the packet first and test this once before storing them,
// so a damaged group does not reach the entity.
bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

void setFlag(Entity* e, uint32_t flag, bool on) {
    if (on) e->entFlags |= flag;
    else e->entFlags &= ~flag;
}

// The result can still be null if creation fails, so callers test it before use.
TaskForce* ensureTaskForce(Entity* e) {
    if (!e->taskforce) e->taskforce = taskforce_Create();
    return e->taskforce;
}

void receiveSendOnOddSend(Packet* packet, Entity* e, bool older) {
    const bool on = pktGetBits(packet, 1) == 1;
    // The bit is read before this test because an older update must still consume its share of the
    // packet; otherwise the next reader would start at the wrong bit. The other readers here
    // follow the same rule. Slot 0 is excluded along with slots outside the table.
    if (failed(packet) || older || e->slot <= 0 || e->slot >= kEntTableSize) return;
    if (on) entTypes[e->slot].slotFlags |= kEntSlotSendOnOddSend;
    else entTypes[e->slot].slotFlags &= ~kEntSlotSendOnOddSend;
}

void receiveAllyId(Packet* packet, Entity* e, bool older) {
    const int allegiance = int(pktGetBitsPack(packet, 2));
    const int gang = int(pktGetBitsPack(packet, 4));
    if (failed(packet) || older || !e->pchar) return;
    e->pchar->allegiance = allegiance;
    e->pchar->gang = gang;
}

void receiveIgnoreCombatMods(Packet* packet, Entity* e, bool older) {
    const uint32_t ignore = pktGetBitsPack(packet, 1);
    // The level shift is on the wire only when ignore is nonzero, and is biased by
    // kRareCombatModShift so that negative shifts travel as unsigned values. A wire value three
    // below the bias decodes to -3. The 64-bit subtraction keeps large unsigned values from
    // wrapping before the range test.
    const int64_t shift = ignore ? int64_t(pktGetBitsAuto(packet)) - kRareCombatModShift : 0;
    if (failed(packet) || older || !e->pchar) return;
    // The wire value is unsigned: a shift past the int range is refused, and the character keeps
    // what it had.
    if (shift > INT32_MAX) {
        logPrintf(kLogPackets, 0, 0, "Refused the combat-modifier level shift %lld of entity %d",
                  static_cast<long long>(shift), e->serverId);
        return;
    }
    e->pchar->ignoreCombatMods = ignore ? 1 : 0;
    e->pchar->ignoreCombatModsLevelShift = int32_t(shift);
}

void receivePvP(Packet* packet, Entity* e, bool older) {
    const int pvpSwitch = int(pktGetBits(packet, 1));
    const int active = int(pktGetBits(packet, 1));
    const int value = int(pktGetBitsPack(packet, 5));
    const int bit2 = int(pktGetBits(packet, 1));
    if (failed(packet) || older) return;
    // Player data and character are tested separately, as an entity may have one without the
    // other. The value and its time are stored for every entity.
    if (e->pl) {
        e->pl->pvpSwitch = pvpSwitch;
        e->pl->pvpBit2 = bit2;
    }
    if (e->pchar) e->pchar->pvpActive = uint8_t(active);
    e->pvpValue = value;
    e->pvpTimestamp = int32_t(timerCpuTicksScaled64());
}

// The flag bits of the rare block; the controlled entity keeps some of its own.
void receiveFlags(Packet* packet, Entity* e, bool older, bool isControlled) {
    const bool noCollision = pktGetBits(packet, 1) == 1;
    const bool selectable = pktGetBits(packet, 1) == 1;
    const bool noDraw = pktGetBits(packet, 1) == 1;
    const bool showOnMap = pktGetBits(packet, 1) == 1;
    const uint32_t contact = pktGetBits(packet, 2);
    const bool alwaysCon = pktGetBits(packet, 1) == 1;
    const bool seeThrough = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    // The motion bit is left alone for the controlled entity, and for an entity that has no motion
    // state.
    if (!older && !isControlled && e->motion) {
        if (noCollision) e->motion->fly_flags |= kMotionNoCollision;
        else e->motion->fly_flags &= ~kMotionNoCollision;
    }
    // Players are never selectable through this bit, and an older block clears it.
    setFlag(e, kEntFlagSelectable, selectable && !e->pl && !older);
    if (older) return;
    if (!isControlled) {
        setFlag(e, kEntFlagNoDraw, noDraw);
        setFlag(e, kEntFlagShowOnMap, showOnMap);
        // The two contact bits are independent: 1 sets only the contact flag, 2 only the
        // pseudo-NPC flag, 3 both, and 0 clears both.
        setFlag(e, kEntFlagContact, contact & 1);
        setFlag(e, kEntFlagPseudoNpc, contact & 2);
    }
    setFlag(e, kEntFlagAlwaysCon, alwaysCon);
    setFlag(e, kEntFlagSeeThroughWalls, seeThrough);
}

void receiveNameUpdate(Packet* packet, Entity* e, bool older, bool isControlled) {
    const char* name = pktGetOptionalString(packet);
    // An empty name means no change, so a name once received is not blanked by an update without
    // one.
    if (failed(packet) || older || isControlled || !name || !*name) return;
    entCopyField(e->name, kEntNameSize, name);
}

void receiveAfk(Packet* packet, Entity* e, bool older) {
    const bool afk = pktGetBits(packet, 1) == 1;
    std::string message;
    // The second bit exists only when the first is set. Without a message the string stays empty,
    // and the copy below then clears the previous text, also on return from being away.
    if (afk && pktGetBits(packet, 1) == 1) message = pktGetString(packet);
    if (failed(packet) || older || !e->pl) return;
    entCopyField(e->pl->afkMessage, int(sizeof e->pl->afkMessage), message.c_str());
    // Only bit 0 is changed; any other bits in afk survive the update.
    if (afk) e->pl->afk |= 1;
    else e->pl->afk &= ~1;
}

void taskStatus(Packet* packet, Supergroup* sg, Entity* e, bool apply) {
    const EntLookUiServices& ui = entLookUi();
    if (!VTR_HOOK_INSTALLED(ui, taskStatusReceive)) {
        // The task-status block has no reader here: the rest of the update cannot be read.
        packet->stream.errorFlags = kBsErrorTypeMismatch;
        return;
    }
    // With nowhere to store the status it is still read, into a temporary, so that the stream
    // stands at the next field. sg may be null on this path and must not be used.
    if (!apply) {
        void* dropped = nullptr;
        ui.taskStatusReceive(packet, &dropped);
        if (dropped && VTR_HOOK_INSTALLED(ui, taskStatusFree)) ui.taskStatusFree(dropped);
        return;
    }
    // Must be taken before the reader fills sg->taskStatus. The compass is pointed at the task
    // only when a status first appears, not on each refresh of one already held.
    const bool fresh = sg->taskStatus == nullptr;
    ui.taskStatusReceive(packet, &sg->taskStatus);
    if (fresh && sg->taskStatus && VTR_HOOK_INSTALLED(ui, compassShowSgTask)) ui.compassShowSgTask(e);
}

}  // namespace

void entReceiveAllyID(Packet* packet, Entity* e, bool older) { receiveAllyId(packet, e, older); }
void entReceivePvP(Packet* packet, Entity* e, bool older) { receivePvP(packet, e, older); }

int entRareUiSkin() { return g_uiSkin; }
void entRareResetForTests() { g_uiSkin = kUiSkinHero; }

void entReceiveTaskforceParameters(Packet* packet, Entity* e, bool older) {
    const bool present = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    // An absent block is itself news: a current update clears the task force and its active value,
    // an older one changes nothing.
    if (!present) {
        if (!older) {
            taskforce_Clear(e->taskforce);
            e->taskforceActive = 0;
        }
        return;
    }
    const int active = int(pktGetBits(packet, 1));
    if (failed(packet)) return;
    if (!older) e->taskforceActive = active;
    // An inactive task force has no further fields in this block, so the return leaves the stream
    // at the next reader. The task force's stored details are kept, unlike in the absent case.
    if (!active) return;
    int32_t values[3];
    for (int32_t& v : values) v = int32_t(pktGetBitsAuto(packet));
    const std::string name = pktGetString(packet);
    if (failed(packet)) return;
    // From here on a null tf means "read but do not store". It covers both an older update and a
    // failed creation, so the remaining code tests tf and not older.
    TaskForce* tf = older ? nullptr : ensureTaskForce(e);
    if (tf) {
        tf->values[0] = values[0];
        tf->values[1] = values[1];
        // A different id or name makes the cached state stale. New values in slots 0 and 1 alone
        // do not reset it.
        if (tf->id != values[2]) tf->cached = 0;
        tf->id = values[2];
        if (!tf->name || name != tf->name) {
            std::free(tf->name);
            tf->name = strdup(name.c_str());
            tf->cached = 0;
        }
    }
    const EntLookCostumeServices& cs = entLookCostume();
    // Two bits give three cases. A first bit of 0 means no costume, and the held one is destroyed;
    // 1 then 0 means unchanged, and it is kept; 1 then 1 means a new costume follows. The second
    // bit is read only after a first bit of 1.
    const bool costumeBit = pktGetBits(packet, 1) == 1;
    if (costumeBit && pktGetBits(packet, 1) == 1) {
        const EntCostumeServices& c = entSvcCostume();
        Costume* costume = tf && VTR_HOOK_INSTALLED(c, create) ? c.create(VTR_CALL_HOOK(c, bodyPartCount)) : nullptr;
        VTR_CALL_HOOK(cs, receive, packet, costume);
        // The new costume takes the old one's place only after it was read without error. Until
        // then the task force keeps its old costume, and the branch below destroys a new one that
        // was not adopted, so exactly one of the two remains owned.
        if (tf && costume && !failed(packet)) {
            if (tf->costume && VTR_HOOK_INSTALLED(c, destroy)) c.destroy(tf->costume);
            tf->costume = costume;
        } else if (costume && VTR_HOOK_INSTALLED(c, destroy)) {
            c.destroy(costume);
        }
    } else if (!costumeBit && tf && tf->costume && VTR_HOOK_INSTALLED(entSvcCostume(), destroy)) {
        entSvcCostume().destroy(tf->costume);
        tf->costume = nullptr;
    }
    // The NPC parts use the same three cases as the costume, but here the reader hands back the
    // allocation through parts. A null output pointer is passed when there is no task force to
    // store it in.
    const bool npcBit = pktGetBits(packet, 1) == 1;
    if (npcBit && pktGetBits(packet, 1) == 1) {
        NpcCostumeParts* parts = nullptr;
        VTR_CALL_HOOK(cs, npcPartsReceive, packet, tf ? &parts : nullptr);
        if (tf && parts && !failed(packet)) {
            if (tf->npcParts && VTR_HOOK_INSTALLED(cs, npcPartsFree)) cs.npcPartsFree(tf->npcParts);
            tf->npcParts = parts;
        } else if (parts && VTR_HOOK_INSTALLED(cs, npcPartsFree)) {
            cs.npcPartsFree(parts);
        }
    } else if (!npcBit && tf && tf->npcParts && VTR_HOOK_INSTALLED(cs, npcPartsFree)) {
        cs.npcPartsFree(tf->npcParts);
        tf->npcParts = nullptr;
    }
    if (pktGetBits(packet, 1) == 1) {
        std::string texts[3];
        for (std::string& t : texts) t = pktGetString(packet);
        int32_t info[4];
        for (int32_t& v : info) v = int32_t(pktGetBitsAuto(packet));
        if (failed(packet) || older) return;
        e->taskforceValue2 = info[2];
        e->taskforceValue3 = info[3];
        if (VTR_HOOK_INSTALLED(entLookUi(), arcSearchAddResult)) {
            // These pointers refer to the local strings, so they are valid only until this block
            // ends. A receiver that wants the texts later has to copy them.
            const char* const pointers[3] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
            entLookUi().arcSearchAddResult(info, pointers);
        }
    }
}

void entReceiveTaskforceChallenges(Packet* packet, Entity* e, bool older) {
    const int32_t value = int32_t(pktGetBitsPack(packet, 1));
    const bool hasValues = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    if (!older) e->taskforceValue = value;
    if (!hasValues) return;
    const uint32_t mask = pktGetBitsAuto(packet);
    int32_t values[kTaskForceParams] = {};
    // Only parameters whose mask bit is set are on the wire, in ascending order. A mask of 5 is
    // followed by two values, for parameters 0 and 2.
    for (int bit = 0; bit < kTaskForceParams; ++bit)
        if ((mask >> bit) & 1u) values[bit] = int32_t(pktGetBitsAuto(packet));
    if (failed(packet) || older) return;
    TaskForce* tf = ensureTaskForce(e);
    if (!tf) return;
    tf->challengeMask = mask;
    const uint32_t now = timerSecondsSince2000();
    for (int bit = 0; bit < kTaskForceParams; ++bit) {
        if (!((mask >> bit) & 1u)) continue;
        // Timed parameters arrive as seconds relative to now and are stored as absolute times: 60
        // received at time 1000 becomes 1060. The sum is done unsigned so that it cannot overflow
        // a signed integer. Parameters without a mask bit keep their old entry, so challengeMask
        // decides which entries count.
        tf->challengeValues[bit] = (kTaskForceTimedParams >> bit) & 1u ? int32_t(uint32_t(values[bit]) + now) : values[bit];
    }
}

void entReceivePlayerType(Packet* packet, Entity* e, bool older, bool isControlled) {
    const int type = int(pktGetBits(packet, 1));
    const int subtype = int(pktGetBits(packet, 2));
    const int progress = int(pktGetBits(packet, 3));
    const int byLocation = int(pktGetBits(packet, 1));
    if (failed(packet) || older || !e->pl || !e->pchar) return;
    // Kept before the overwrite, because the skin decision below needs to know whether the type
    // changed.
    const int oldType = e->pl->playerType;
    e->pl->playerType = type;
    e->pl->playerSubtype = subtype;
    e->pl->roreduzaroProgress = progress;
    e->pchar->playerTypeByLocation = byLocation;
    // Narrower than the skin rule below: progress 4 or 5 also selects the tutorial skin, yet
    // passes false for tutorial to the animation hook.
    const bool tutorial = progress == 1 || progress == 2;
    if (isControlled) {
        const int skin = (tutorial || progress == 4 || progress == 5) ? kUiSkinTutorial
                         : type == 1                                   ? kUiSkinVillain
                                                                       : kUiSkinHero;
        // A changed type sets the skin again even when the skin number is the same, for example
        // when both types fall under the tutorial skin.
        if (type != oldType || skin != g_uiSkin) {
            g_uiSkin = skin;
            const EntLookUiServices& ui = entLookUi();
            VTR_CALL_HOOK(ui, setUISkin, skin);
            if (skin != kUiSkinTutorial && VTR_HOOK_INSTALLED(ui, chatSelectSideTabs)) ui.chatSelectSideTabs(skin);
        }
    }
    if (e->seq && VTR_HOOK_INSTALLED(entLookAnim(), seqSetPlayerType))
        entLookAnim().seqSetPlayerType(e->seq, type, tutorial, entKind(e) == kEntKindPlayer);
}

void entReceivePetInfo(Packet* packet, Entity* e, bool older) {
    const bool present = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    // Absence means the entity is no longer a pet, so every field the present form fills is reset,
    // except the character's creatingPower. The texts are owned by the entity, and their pointers
    // are nulled after freeing so that a later update cannot free them twice.
    if (!present) {
        if (older) return;
        e->entFlags &= ~(kEntFlagPet1 | kEntFlagPet2);
        e->erOwner = 0;
        e->erCreator = 0;
        e->petFlag = 0;
        entTextFree(e->petText);
        e->petText = nullptr;
        entTextFree(e->petName);
        e->petName = nullptr;
        e->petValue = 0;
        return;
    }
    const uint32_t owner = pktGetBitsPack(packet, 12);
    const uint32_t creator = pktGetBitsPack(packet, 12);
    const BasePower* power = nullptr;
    // The power has its own presence bit. Its length is known only to the installed reader, so a
    // missing reader is reported on the packet instead of being skipped silently.
    if (pktGetBits(packet, 1) == 1 && !failed(packet)) {
        if (VTR_HOOK_INSTALLED(entParts(), basePowerReceive)) power = entParts().basePowerReceive(packet, e);
        else entReaderMissing(packet, "EntPartHooks", "basePowerReceive");
    }
    const bool flag1 = pktGetBits(packet, 1) == 1;
    const bool flag = pktGetBits(packet, 1) == 1;
    const bool flag2 = pktGetBits(packet, 1) == 1;
    const std::string name = pktGetOptionalString(packet);
    const int value = int(pktGetBitsPack(packet, 1));
    const std::string text = pktGetOptionalString(packet);
    if (failed(packet) || older) return;
    // Server ids are turned into entity references here. An id that is not valid at this moment is
    // stored as 0, and nothing in this function resolves it later.
    e->erOwner = entServerIdValid(owner) ? erGetRef(entFromIdValid(int(owner))) : 0;
    e->erCreator = entServerIdValid(creator) ? erGetRef(entFromIdValid(int(creator))) : 0;
    if (e->pchar) e->pchar->creatingPower = power;
    setFlag(e, kEntFlagPet1, flag1);
    e->petFlag = flag ? 1 : 0;
    setFlag(e, kEntFlagPet2, flag2);
    // An empty name keeps the previous one, whereas the text below is replaced even by an empty
    // string.
    if (!name.empty()) entTextSet(&e->petName, name.c_str());
    e->petValue = value;
    entTextSet(&e->petText, text.c_str());
}

void entReceiveOtherSupergroupInfo(Packet* packet, Entity* e) {
    // Compared before any entComponentTouch, which would otherwise alter the state being compared.
    // This component judges its age itself, so the block's own older flag is not passed in.
    const bool older = entComponentOlder(e, kEntPktOtherSupergroup, packet);
    const bool present = pktGetBits(packet, 1) == 1;
    if (failed(packet) || !present) return;
    const int member = int(pktGetBitsPack(packet, 2));
    if (failed(packet)) return;
    // Name and emblem are emptied first because a member value of 0 ends the component below, and
    // the entity must then show no supergroup text.
    if (!older) {
        e->sgName[0] = '\0';
        e->sgEmblem[0] = '\0';
        e->sgMemberValue = member;
    }
    if (member == 0) {
        entComponentTouch(e, kEntPktOtherSupergroup, packet);
        return;
    }
    const std::string name = pktGetString(packet);
    const std::string emblem = pktGetString(packet);
    const uint32_t color1 = pktGetBits(packet, 32);
    const uint32_t color2 = pktGetBits(packet, 32);
    const int mounts = int(pktGetBitsPack(packet, 2));
    if (failed(packet)) return;
    if (!older) {
        entCopyField(e->sgName, kRareSgNameKept + 1, name.c_str());
        // An emblem the costume hook does not know is stored as empty text, so later code does not
        // look up a missing one.
        const bool known = VTR_CALL_HOOK(entLookCostume(), emblemKnown, emblem.c_str());
        entCopyField(e->sgEmblem, kEntSgEmblemSize, known ? emblem.c_str() : "");
        e->sgColor1 = color1;
        e->sgColor2 = color2;
        if (!e->supergroup) e->supergroup = sgroup_Create();
    }
    // A null sg turns the rest of the function into a pure read: each list is still consumed to
    // its end, but nothing is stored.
    Supergroup* sg = older ? nullptr : e->supergroup;
    if (sg) sg->itemOfPowerMounts = mounts;

    const bool hasTask = pktGetBits(packet, 1) == 1;
    if (failed(packet)) return;
    if (hasTask) {
        taskStatus(packet, sg, e, sg != nullptr);
    } else if (sg && sg->taskStatus) {
        VTR_CALL_HOOK(entLookUi(), taskStatusFree, sg->taskStatus);
        sg->taskStatus = nullptr;
        VTR_CALL_HOOK(entLookUi(), clearSgTaskWaypoints, e);
    }
    if (failed(packet)) return;

    const EntLookRuleServices& rules = entLookRules();
    const uint32_t tokens = pktGetBitsAuto(packet);
    // The count comes from the packet, so the loop also stops at the packet's end. A huge count
    // with little data behind it cannot keep it running.
    for (uint32_t i = 0; i < tokens && !pktEnd(packet); ++i) {
        const std::string token = pktGetString(packet);
        const int value = int(pktGetBitsPack(packet, 1));
        const int value2 = int(pktGetBitsPack(packet, 1));
        if (failed(packet)) return;
        if (!sg || !VTR_HOOK_INSTALLED(rules, rewardTokenAward)) continue;
        const int index = rules.rewardTokenAward(&sg->tokens, token.c_str(), value);
        // The hook answers a position in the token list, which is checked against the list's size
        // after the call because awarding may have added an entry.
        if (index >= 0 && index < eaSize(&sg->tokens) && VTR_HOOK_INSTALLED(rules, rewardTokenSetValues))
            rules.rewardTokenSetValues(sg->tokens[index], value, value2);
    }
    if (failed(packet)) return;

    // The recipe list is rebuilt from each current update. The old items are freed before the size
    // drops to 0, since afterwards their pointers could no longer be reached.
    if (sg) {
        for (int i = 0; i < eaSize(&sg->recipeItems); ++i) recipeInvItem_Free(sg->recipeItems[i]);
        eaSetSize(&sg->recipeItems, 0);
    }
    const uint32_t recipes = pktGetBitsAuto(packet);
    for (uint32_t i = 0; i < recipes && !pktEnd(packet); ++i) {
        const bool unlimited = pktGetBits(packet, 1) == 1;
        // An unlimited recipe has no count on the wire and is represented by -1, which also sets
        // the last argument below. A count of 0 adds nothing, as the list was emptied beforehand.
        const int count = unlimited ? -1 : int(pktGetBitsPack(packet, 3));
        const std::string recipeName = pktGetString(packet);
        if (failed(packet)) return;
        const DetailRecipe* recipe = sg && VTR_HOOK_INSTALLED(rules, recipeFind) ? rules.recipeFind(recipeName.c_str()) : nullptr;
        if (recipe && count != 0) sgroup_SetRecipeCount(count, recipe, sg, count < 0);
    }
    if (failed(packet)) return;

    if (sg) sgSpecialItems_Clear(sg);
    const uint32_t specials = pktGetBitsAuto(packet);
    for (uint32_t i = 0; i < specials && !pktEnd(packet); ++i) {
        const std::string itemName = pktGetString(packet);
        int32_t values[3];
        for (int32_t& v : values) v = int32_t(pktGetBitsAuto(packet));
        if (failed(packet)) return;
        const void* item = sg && VTR_HOOK_INSTALLED(rules, itemFind) ? rules.itemFind(itemName.c_str()) : nullptr;
        // An item unknown here is dropped only after its name and three values were read, so the
        // next entry still starts at the right bit.
        if (!item) continue;
        auto* special = static_cast<SgSpecialItem*>(std::calloc(1, sizeof(SgSpecialItem)));
        if (!special) continue;
        special->item = item;
        std::memcpy(special->values, values, sizeof values);
        // The list takes over the allocation; nothing in this function frees it after the push.
        eaPush(&sg->specialItems, static_cast<void*>(special));
    }
    if (failed(packet)) return;
    const Entity* controlled = entPlayerPtr();
    // Compared by database id, not by pointer, so the inventory is refreshed when the update
    // concerns the controlled character's record.
    if (!older && controlled && e->dbId == controlled->dbId && VTR_HOOK_INSTALLED(entLookUi(), inventoryRefresh))
        entLookUi().inventoryRefresh();
    // Reached only after the whole component was read. An earlier return on error leaves it
    // unmarked.
    entComponentTouch(e, kEntPktOtherSupergroup, packet);
}

void entReceiveLevelingpactInfo(Packet* packet, Entity* e, bool older) {
    // A 0 bit means no news and leaves the pact as it is. Leaving a pact is sent as a 1 bit
    // followed by id 0.
    if (pktGetBits(packet, 1) != 1 || failed(packet)) return;
    const int32_t id = int32_t(pktGetBitsAuto(packet));
    if (failed(packet)) return;
    if (id == 0) {
        if (older) return;
        e->levelingPactId = 0;
        pactListsRefresh();
        levelingPact_Free(e->levelingPact);
        e->levelingPact = nullptr;
        return;
    }
    const uint32_t count = pktGetBitsAuto(packet);
    struct Member {
        int32_t dbId;
        bool hasName;
        std::string name;
    };
    // Members are collected here first, so an error halfway through the list leaves the entity's
    // current pact complete and unchanged.
    std::vector<Member> members;
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        Member m;
        m.dbId = int32_t(pktGetBitsAuto(packet));
        m.hasName = pktGetBits(packet, 1) == 1;
        if (m.hasName) m.name = pktGetString(packet);
        if (failed(packet)) return;
        members.push_back(std::move(m));
    }
    if (failed(packet) || older) return;
    e->levelingPactId = id;
    if (!e->levelingPact) {
        pactListsRefresh();
        e->levelingPact = levelingPact_Create();
    }
    LevelingPact* pact = e->levelingPact;
    pact->id = id;
    GroupHeader& h = pact->header;
    h.memberCount = 0;
    for (const Member& m : members) {
        // Members beyond the header's fixed arrays are dropped, but they have already been read,
        // so the stream position stays right.
        if (h.memberCount >= kGroupHeaderMembers) break;
        const int slot = h.memberCount++;
        h.memberIds[slot] = m.dbId;
        h.memberHere[slot] = 0;
        const char* name = m.name.c_str();
        // A member sent without a name is looked up among the local entities. If found, its name
        // is used and memberHere becomes 1; otherwise the name is empty and the mark stays 0. A
        // member sent with a name also keeps 0.
        if (!m.hasName) {
            const Entity* local = entFromDbId(m.dbId);
            name = local ? local->name : "";
            h.memberHere[slot] = local ? 1 : 0;
        }
        entCopyField(h.memberNames[slot], kGroupHeaderNameSize, name);
    }
}

void entReceiveLogoutUpdate(Packet* packet, Entity* e) {
    const bool older = entComponentOlder(e, kEntPktLogout, packet);
    // Without news the function returns before the touch below, so the component's age is
    // unchanged.
    if (pktGetBits(packet, 1) != 1 || failed(packet)) return;
    const bool loggingOut = pktGetBits(packet, 1) == 1;
    const uint32_t seconds = pktGetOptionalBitsPack(packet, 5);
    if (failed(packet)) return;
    if (!older) {
        setFlag(e, kEntFlagLoggingOut, loggingOut);
        // The wire carries whole seconds and the timer holds ticks: 10 seconds become 300.
        e->logoutTimer = float(seconds) * kLogoutTicksPerSecond;
    }
    entComponentTouch(e, kEntPktLogout, packet);
}

void entReceiveRareBlock(Packet* packet, Entity* e, bool older, bool isControlled) {
    if (isControlled) {
        // The two task force parts are present only for the controlled entity. A wrong
        // isControlled would therefore shift every later field.
        entReceiveTaskforceParameters(packet, e, older);
        if (failed(packet)) return;
        entReceiveTaskforceChallenges(packet, e, older);
    }
    // The order of these calls is the order on the wire and cannot change, as no part carries a
    // length. These readers run without a check between them because each tests the error flags
    // before it stores anything; the larger parts are followed by a test so that reading stops
    // early.
    receiveSendOnOddSend(packet, e, older);
    receiveAllyId(packet, e, older);
    receiveIgnoreCombatMods(packet, e, older);
    entReceivePlayerType(packet, e, older, isControlled);
    receivePvP(packet, e, older);
    receiveFlags(packet, e, older, isControlled);
    receiveNameUpdate(packet, e, older, isControlled);
    if (failed(packet)) return;
    entReceivePetInfo(packet, e, older);
    receiveAfk(packet, e, older);
    if (failed(packet)) return;
    entReceiveOtherSupergroupInfo(packet, e);
    if (failed(packet)) return;
    entReceiveLevelingpactInfo(packet, e, older);
    if (failed(packet)) return;
    entReceiveLogoutUpdate(packet, e);
}

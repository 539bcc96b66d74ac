// The create block at the start of every entity update: nothing, the end of the entity list,
// or everything needed to create the entity. Stale creates, updates of entities the client
// does not have and updates older than an entity's creation are read into the scratch entity.
#include <cstdlib>
#include <cstring>
#include "core/standin.h"
#include <string>
#include <utility>

#include "character/character.h"
#include "entity/entdemo.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "entity/motion.h"
#include "net/packet.h"
#include "protocol/authclient.h"
#include "protocol/clientcomm.h"

namespace {

constexpr int kEntityReadyNotice = 2;
constexpr const char* kScratchOrigin = "Natural";
constexpr const char* kScratchClass = "Class_Scrapper";

// Reading goes on after an error, so a caller checks this once at a point that matters: before the
// kind decides the layout, before the optional power is handed to its reader, and before the
// finished block is applied.
bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// Everything a create block can carry, read before any of it is applied. Texts of fixed
// fields are cut to their field; owned texts keep their room between blocks.
struct CreateBlock {
    // False means the block was that single bit: an ordinary update for an entity that should
    // already exist. Every later field then keeps its default.
    bool create = false;
    bool listEnd = false;
    uint32_t uniqueId = 0;
    int kind = 0;
    // One wire bit with two meanings. With the player kind it marks the client's own character and
    // an access level follows; with any other kind it announces the pet info. isMe() and
    // hasPetInfo are the two readings, and they can't both be true.
    bool kindFlag = false;
    uint32_t accessLevel = 0;
    uint32_t dbId = 0;
    bool hasPetInfo = false;
    uint32_t ownerId = 0, creatorId = 0;
    const BasePower* creatingPower = nullptr;
    bool petFlag1 = false, petFlag = false, petFlag2 = false;
    std::string petName;
    uint32_t petValue = 0;
    std::string petText;
    bool hasClassBlock = false;
    uint32_t altLists = 0, classIndex = 0, originIndex = 0;
    bool hasPlayerInfo = false;
    uint32_t playerType = 0, playerSubtype = 0, progress = 0, titleNumber = 0;
    char titlePrefix[10] = {}, commonTitle[32] = {}, originTitle[32] = {};
    uint32_t titleColor1 = 0, titleColor2 = 0, badgeTitle = 0;
    char specialTitle[128] = {}, chatHandle[32] = {};
    bool hasTypeByLocation = false;
    uint32_t typeByLocation = 0;
    bool hasName = false;
    char name[kEntNameSize] = {};
    bool fadeA = false, fadeB = false;
    uint32_t typeSeed = 0;
    bool hasRankInfo = false;
    uint32_t rankBonus = 0;
    std::string rankName;
    bool hasDebugNames = false;
    std::string debugName1, debugName2;
    uint32_t baseObjectId = 0;
    bool hasClassDisplayName = false;
    std::string classDisplayName;
    bool hasAnimList = false;
    std::string animList;
    bool hasPnpcName = false;
    std::string pnpcName;
    uint32_t createAuto = 0;

    bool isMe() const { return kind == kEntKindPlayer && kindFlag; }
};

// The sink for updates that must be read but not kept. It lives outside the entity table and is
// reused from block to block, so values left by one discarded update can still be there during the
// next.
Entity g_scratch;
MotionState g_scratchMotion;
bool g_scratchReady = false;
bool g_newEntity = false;

// Builds the scratch entity once. It gets full player records and a granted character, so the code
// that reads an update into it finds the same structures as on a real entity. The memset comes
// first because it would wipe the pointers set after it, and entInitPlayerVars must run before the
// grant, which needs pchar.
void prepareScratch() {
    if (g_scratchReady) return;
    g_scratchReady = true;
    std::memset(&g_scratch, 0, sizeof g_scratch);
    g_scratch.nameText = g_scratch.name;
    g_scratch.alpha = 1.0f;
    g_scratch.allyMask = 1;
    g_scratch.motion = &g_scratchMotion;
    entInitPlayerVars(kEntKindPlayer, &g_scratch);
    character_CreateAndGrant(g_scratch.pchar, &g_scratch, origin_FromName(0, kScratchOrigin),
                             class_FromName(0, kScratchClass));
}

void readString(Packet* packet, std::string& out) { out.assign(pktGetString(packet)); }

// One block, read whole: the stream stays aligned whatever of it is applied afterwards.
void readBlock(Packet* packet, CreateBlock& b) {
    // Each optional part has its own presence bit or follows from the kind, so the reads must keep
    // exactly this order. One field skipped or added shifts every bit after it, for this entity
    // and for the rest of the packet.
    b.create = pktGetBits(packet, 1) == 1;
    if (!b.create) return;
    b.listEnd = pktGetBits(packet, 1) == 1;
    if (b.listEnd) return;
    b.uniqueId = pktGetBitsPack(packet, 12);
    b.kind = int(pktGetBitsPack(packet, 2));
    b.kindFlag = pktGetBits(packet, 1) == 1;
    // The kind selects the layout of all that follows, so a kind read past the end of the data
    // must not steer further reads.
    if (failed(packet)) return;
    const bool player = b.kind == kEntKindPlayer;
    if (b.isMe()) b.accessLevel = pktGetBitsPack(packet, 1);
    if (player) b.dbId = pktGetBitsPack(packet, 22);
    b.hasPetInfo = !player && b.kindFlag;
    if (b.hasPetInfo) {
        b.ownerId = pktGetBitsPack(packet, 12);
        b.creatorId = pktGetBitsPack(packet, 12);
        // The presence bit is always consumed; only the power behind it depends on the packet
        // still being good. Without an installed reader the length of the power is unknown and it
        // can't be skipped, which is why that case is reported instead of ignored.
        if (pktGetBits(packet, 1) == 1 && !failed(packet)) {
            if (VTR_HOOK_INSTALLED(entParts(), basePowerReceive)) b.creatingPower = entParts().basePowerReceive(packet, nullptr);
            else entReaderMissing(packet, "EntPartHooks", "basePowerReceive");
        }
        b.petFlag1 = pktGetBits(packet, 1) == 1;
        b.petFlag = pktGetBits(packet, 1) == 1;
        b.petFlag2 = pktGetBits(packet, 1) == 1;
        b.petName.assign(pktGetOptionalString(packet));
        b.petValue = pktGetBitsPack(packet, 1);
        b.petText.assign(pktGetOptionalString(packet));
    }
    // Players and critters have a character and so name a class and origin. Other kinds go
    // straight from here to the name bit, and their class lookup later yields null.
    b.hasClassBlock = player || b.kind == kEntKindCritter;
    if (b.hasClassBlock) {
        b.altLists = pktGetBitsPack(packet, 1);
        b.classIndex = pktGetBitsPack(packet, 1);
        b.originIndex = pktGetBitsPack(packet, 1);
        b.hasPlayerInfo = pktGetBits(packet, 1) == 1;
        if (b.hasPlayerInfo) {
            b.playerType = pktGetBits(packet, 1);
            b.playerSubtype = pktGetBits(packet, 2);
            b.progress = pktGetBits(packet, 3);
            b.titleNumber = pktGetBitsPack(packet, 5);
            // entCopyField cuts each text to its field, but the whole string has already been
            // taken from the packet, so an overlong title costs characters and not alignment.
            entCopyField(b.titlePrefix, sizeof b.titlePrefix, pktGetOptionalString(packet));
            entCopyField(b.commonTitle, sizeof b.commonTitle, pktGetOptionalString(packet));
            entCopyField(b.originTitle, sizeof b.originTitle, pktGetOptionalString(packet));
            b.titleColor1 = pktGetBitsAuto(packet);
            b.titleColor2 = pktGetBitsAuto(packet);
            b.badgeTitle = pktGetBits(packet, 32);
            entCopyField(b.specialTitle, sizeof b.specialTitle, pktGetOptionalString(packet));
            entCopyField(b.chatHandle, sizeof b.chatHandle, pktGetOptionalString(packet));
        }
        b.hasTypeByLocation = pktGetBits(packet, 1) == 1;
        if (b.hasTypeByLocation) b.typeByLocation = pktGetBits(packet, 1);
    }
    b.hasName = pktGetBits(packet, 1) == 1;
    if (b.hasName) entCopyField(b.name, sizeof b.name, pktGetString(packet));
    b.fadeA = pktGetBits(packet, 1) == 1;
    b.fadeB = pktGetBits(packet, 1) == 1;
    b.typeSeed = pktGetBits(packet, 32);
    b.hasRankInfo = pktGetBits(packet, 1) == 1;
    if (b.hasRankInfo) {
        b.rankBonus = pktGetBitsPack(packet, 2);
        readString(packet, b.rankName);
        // The debug names and the base object id are nested in the rank info: without its bit
        // neither is on the wire, and baseObjectId stays 0.
        b.hasDebugNames = pktGetBits(packet, 1) == 1;
        if (b.hasDebugNames) {
            readString(packet, b.debugName1);
            readString(packet, b.debugName2);
        }
        b.baseObjectId = pktGetOptionalBitsPack(packet, 5);
    }
    b.hasClassDisplayName = pktGetBits(packet, 1) == 1;
    if (b.hasClassDisplayName) readString(packet, b.classDisplayName);
    b.hasAnimList = pktGetBits(packet, 1) == 1;
    if (b.hasAnimList) readString(packet, b.animList);
    b.hasPnpcName = pktGetBits(packet, 1) == 1;
    if (b.hasPnpcName) readString(packet, b.pnpcName);
    b.createAuto = pktGetBitsAuto(packet);
}

// Assigning a fresh CreateBlock puts every flag and number back to its default, so nothing of the
// previous block shows through when an optional part is absent. A new owned text belongs in both
// arrays and in their count; left out, it is still reset but loses its buffer.
void resetBlock(CreateBlock& b) {
    // Keeps the owned texts' room: the next block reuses it.
    std::string keep[8] = {std::move(b.petName),   std::move(b.petText),   std::move(b.rankName),
                           std::move(b.debugName1), std::move(b.debugName2), std::move(b.classDisplayName),
                           std::move(b.animList),  std::move(b.pnpcName)};
    b = CreateBlock{};
    std::string* slots[8] = {&b.petName,   &b.petText,          &b.rankName, &b.debugName1,
                             &b.debugName2, &b.classDisplayName, &b.animList, &b.pnpcName};
    for (int i = 0; i < 8; ++i) {
        // The moved string still holds the previous block's characters. Without the clear, an
        // entity with no pet name would inherit the one read before it.
        keep[i].clear();
        *slots[i] = std::move(keep[i]);
    }
}

// The class and origin the block names; kind 4 always uses the second lists.
void chosenClassAndOrigin(const CreateBlock& b, const CharacterClass** cls, const CharacterOrigin** origin) {
    // List 1 is taken when the block asks for it or the kind is critter, otherwise list 0. A
    // player with altLists 0 and classIndex 3 gets entry 3 of list 0; a critter with the same
    // numbers gets entry 3 of list 1.
    const int list = (b.altLists || b.kind == kEntKindCritter) ? 1 : 0;
    *cls = b.hasClassBlock ? class_FromIndex(list, int(b.classIndex)) : nullptr;
    *origin = b.hasClassBlock ? origin_FromIndex(list, int(b.originIndex)) : nullptr;
}

// A peer text stored as an owned copy only when it says something.
void setOwnedIfNotEmpty(char** slot, const std::string& text) {
    // An empty text leaves the slot as it was, so a repeated create without a rank name keeps the
    // earlier name.
    if (!text.empty()) entTextSet(slot, text.c_str());
}

void applyPetInfo(Entity* e, const CreateBlock& b) {
    // Owner and creator are held as references made by erGetRef, not as plain pointers. An id
    // outside the valid range gives reference 0.
    e->erOwner = entServerIdValid(b.ownerId) ? erGetRef(entFromIdValid(int(b.ownerId))) : 0;
    e->erCreator = entServerIdValid(b.creatorId) ? erGetRef(entFromIdValid(int(b.creatorId))) : 0;
    if (e->pchar) e->pchar->creatingPower = b.creatingPower;
    if (b.petFlag1) e->entFlags |= kEntFlagPet1;
    e->petFlag = b.petFlag ? 1 : 0;
    if (b.petFlag2) e->entFlags |= kEntFlagPet2;
    setOwnedIfNotEmpty(&e->petName, b.petName);
    e->petValue = int32_t(b.petValue);
    // Unlike petName, this text is set even when empty, so an empty one replaces what was there.
    entTextSet(&e->petText, b.petText.c_str());
}

// The per-kind records of an entity that already has some are freed first: a create of a
// known entity replaces them instead of losing them.
void initPlayerVars(int kind, Entity* e) {
    // A create repeated for a known entity, as when the same packet id brings it twice, arrives
    // here with records already in place.
    if (entHasPlayerVars(e)) entFreePlayerVars(e);
    entInitPlayerVars(kind, e);
}

// Runs before the player records of the own entity are made: checkEntCreate puts those off until
// entSetOwnPlayer has been called here. It is not called for the scratch entity, which must never
// become the own player.
void becomeOwnEntity(Entity* e, const CreateBlock& b) {
    if (e->motion) e->motion->flags |= 1;
    e->accessLevel = int32_t(b.accessLevel);
    entSetOwnPlayer(e);
    entCopyField(e->authName, kEntAuthNameSize, authLink()->accountName);
    commSendNotice(kEntityReadyNotice);
}

void applyCreate(Entity* e, const CreateBlock& b) {
    e->alpha = 1.0f;
    e->fadeLevel = 1.0f;
    // fadeB clear gives byte 0 and fading out, whatever fadeA says. Both bits set give byte 0 and
    // fading in, so the entity appears gradually. fadeB alone gives 255 and settled, visible at
    // once.
    if (!b.fadeB) {
        e->fadeByte = 0;
        e->fadeState = kEntFadeOut;
    } else if (b.fadeA) {
        e->fadeByte = 0;
        e->fadeState = kEntFadeIn;
    } else {
        e->fadeByte = 255;
        e->fadeState = kEntFadeSettled;
    }
    e->rankBonus = int32_t(b.rankBonus);
    setOwnedIfNotEmpty(&e->rankName, b.rankName);
    setOwnedIfNotEmpty(&e->classDisplayName, b.classDisplayName);
    setOwnedIfNotEmpty(&e->debugName1, b.debugName1);
    setOwnedIfNotEmpty(&e->debugName2, b.debugName2);
    if (b.hasAnimList && VTR_HOOK_INSTALLED(entSvcAnimation(), setAnimList)) entSvcAnimation().setAnimList(e, b.animList.c_str());
    if (b.hasPnpcName)
        e->objectDef = VTR_CALL_HOOK(entSvcMission(), pnpcFindByName, b.pnpcName.c_str());
    e->createAuto = int32_t(b.createAuto);
    e->baseObjectId = int32_t(b.baseObjectId);
    // Only entities with player records have pl. For the others the values were still read from
    // the packet and are dropped here.
    if (EntPlayer* pl = e->pl) {
        pl->altLists = uint8_t(b.altLists);
        if (b.hasPlayerInfo) {
            pl->playerType = int32_t(b.playerType);
            pl->playerSubtype = int32_t(b.playerSubtype);
            pl->roreduzaroProgress = int32_t(b.progress);
            pl->titleNumber = int32_t(b.titleNumber);
            // Empty titles, a zero badge and an empty handle mean "not sent" and leave the stored
            // value alone, while the numbers and colours above and below are overwritten even with
            // 0.
            if (b.titlePrefix[0]) entCopyField(pl->titlePrefix, sizeof pl->titlePrefix, b.titlePrefix);
            if (b.commonTitle[0]) entCopyField(pl->commonTitle, sizeof pl->commonTitle, b.commonTitle);
            if (b.originTitle[0]) entCopyField(pl->originTitle, sizeof pl->originTitle, b.originTitle);
            pl->titleColor1 = int32_t(b.titleColor1);
            pl->titleColor2 = int32_t(b.titleColor2);
            if (b.badgeTitle) pl->badgeTitle = b.badgeTitle;
            if (b.specialTitle[0]) entCopyField(pl->specialTitle, sizeof pl->specialTitle, b.specialTitle);
            if (b.chatHandle[0]) {
                entCopyField(pl->chatHandle, sizeof pl->chatHandle, b.chatHandle);
                VTR_CALL_HOOK(entSvcChat(), playerNoteHandle, e->name, pl->chatHandle);
            }
        }
    }
    if (e->pchar && b.hasTypeByLocation) e->pchar->playerTypeByLocation = int32_t(b.typeByLocation);
}

}  // namespace

Entity* entScratch() {
    prepareScratch();
    return &g_scratch;
}

// Tells whether the last block applied by checkEntCreate was a create, also when it went to the
// scratch entity. A null answer from checkEntCreate leaves this value untouched, so it only means
// something after a non-null one.
bool entNewEntity() { return g_newEntity; }

// Reads one block and answers the entity that the rest of the update is to be read into: the known
// one, a new one, or the scratch entity when the update must be thrown away. Null means the list
// has ended or the packet is broken. The caller can't tell from the pointer being non-null that
// the update counts.
Entity* checkEntCreate(Packet* packet, int64_t serverId) {
    prepareScratch();
    // Static so the text buffers survive between calls, which also means that the function must
    // not be entered again while a block is being applied.
    static CreateBlock block;
    resetBlock(block);
    CreateBlock& b = block;
    readBlock(packet, b);
    // A block cut short ends the list: nothing of it is applied.
    if (failed(packet) || (b.create && b.listEnd)) {
        entSetSeq(&g_scratch, nullptr);
        return nullptr;
    }
    const uint32_t pktId = packet->id;
    const bool inTable = entServerIdValid(serverId);
    const int id = inTable ? int(serverId) : 0;
    const EntDeleted* deleted = inTable ? entDeletedRecord(id) : nullptr;
    // A create the server has since taken back, or one for an id the table cannot hold.
    const bool stale = b.create && (!inTable || (deleted && deleted->packetId > pktId));

    Entity* e = inTable ? entFromServerId[id] : nullptr;
    Entity* chosen = nullptr;
    bool useScratch = false;
    // Take an entity created in packet 50. A create from packet 40 goes to scratch; one from
    // packet 50 again is applied to the same entity; one from packet 60 frees it and makes a new
    // one. A plain update from packet 60 uses it as it is, and one from packet 40 is chosen here
    // but turned away further down.
    if (e && pktId <= e->lastPkt[kEntPktCreation] && e->serverId == id) {
        if (b.create && e->lastPkt[kEntPktCreation] > pktId) useScratch = true;
        else chosen = e;
    } else if (e && b.create) {
        // The table entry is cleared before the entity is freed, so no lookup by this id can reach
        // freed memory. The demo's delete line is written now so that it precedes the NEW line of
        // the replacement.
        entFromServerId[id] = nullptr;
        e->serverId = 0;
        if (entReceiveState()->demoRecording) entDemoRecordDelete(id);
        entFree(e);
    } else {
        chosen = e;
    }
    bool madeHere = false;
    if (!chosen && !useScratch) {
        if (!b.create || stale) {
            useScratch = true;
        } else if (Entity* created = entCreate()) {
            chosen = created;
            madeHere = true;
            entFromServerId[id] = created;
            created->serverId = id;
            created->typeSeed = b.typeSeed;
            created->lastPkt[kEntPktCreation] = pktId;
            entTypes[created->slot].kind = b.kind;
            // The own character is skipped here and gets its records below, after becomeOwnEntity.
            // Any other new entity is complete at this point, and madeHere keeps the later step
            // from building its records a second time.
            if (!b.isMe()) {
                entInitPlayerVars(b.kind, created);
                const CharacterClass* cls;
                const CharacterOrigin* origin;
                chosenClassAndOrigin(b, &cls, &origin);
                if (created->pchar && b.hasClassBlock) character_CreateAndGrant(created->pchar, created, origin, cls);
                if (b.kind == kEntKindCritter) applyPetInfo(created, b);
            }
            created->dbId = b.kind == kEntKindPlayer ? int32_t(b.dbId) : 0;
            entTrackDbId(created);
        } else {
            useScratch = true;  // every slot is in use
        }
    }
    // Catches a plain update that is older than the entity's creation: it describes an earlier
    // holder of the id and must not change this one.
    if (chosen && pktId < chosen->lastPkt[kEntPktCreation]) {
        chosen = nullptr;
        useScratch = true;
    }
    Entity* target = useScratch ? &g_scratch : chosen;

    if (b.create) {
        if (b.isMe()) {
            if (!useScratch) becomeOwnEntity(target, b);
            // The game starts once the server hears that the character arrived.
            initClientNoteCharacterReceived();
        }
        // Two cases reach this: the own character, whose records were put off, and a repeated
        // create for an entity already known, whose records are rebuilt from the new class and
        // origin.
        if (!useScratch && (!madeHere || b.isMe())) {
            initPlayerVars(b.kind, target);
            const CharacterClass* cls;
            const CharacterOrigin* origin;
            chosenClassAndOrigin(b, &cls, &origin);
            if (target->pchar) character_CreateAndGrant(target->pchar, target, origin, cls);
        }
    }
    // The name comes before applyCreate, which passes e->name on with the chat handle, and before
    // the demo's NEW line, which prints it.
    if (b.hasName) entCopyField(target->name, kEntNameSize, b.name);
    if (b.create) {
        applyCreate(target, b);
        target->uniqueId = int32_t(b.uniqueId);
        if (entReceiveState()->demoRecording && !useScratch) entDemoRecordCreate(target);
    }
    g_newEntity = b.create;
    // The scratch entity keeps no sequencer from one block to the next; the early exit above does
    // the same.
    entSetSeq(&g_scratch, nullptr);
    return target;
}

// The frees come before the memset, which wipes the pointers they need. Clearing g_scratchReady
// makes the next prepareScratch build the entity afresh.
void entReceiveResetForTests() {
    if (g_scratchReady) {
        entFreePlayerVars(&g_scratch);
        entTextFree(g_scratch.petName);
        entTextFree(g_scratch.petText);
        entTextFree(g_scratch.debugName1);
        entTextFree(g_scratch.debugName2);
        std::free(g_scratch.animLists.animList);
        std::free(g_scratch.animLists.aiAnimList);
        std::memset(&g_scratch, 0, sizeof g_scratch);
        g_scratchReady = false;
    }
    g_newEntity = false;
    entReceiveStateReset();
}

// The create block: which entity an update lands in (new, known, or the scratch entity), and
// what a create stores.
#include <algorithm>
#include <string>

#include "character/character.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/motion.h"

using namespace enttest;

namespace {

using EntityCreate = EntTest;

// Filler holds slot 1, so the first critter gets slot 2. With the filler gone, the create in
// packet 12 must free that critter and take slot 1. If slot 1 stayed occupied, the slot check
// could not tell a replacement from an update in place. Pointers to the first entity go stale
// here, though server id 30 lives on.
TEST_F(EntityCreate, ANewerCreateReplacesTheEntityInTheLowestSlot) {
    Entity* filler = entCreate();  // slot 1
    ASSERT_EQ(update(10, 30, creating(critter(100, "Ovelune"))), 1);
    Entity* first = entFromId(30);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->slot, 2);
    entFree(filler);  // slot 1 free again
    ASSERT_EQ(update(12, 30, creating(critter(101, "Ovelune"))), 1);
    Entity* second = entFromId(30);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->slot, 1) << "the lowest free slot";
    EXPECT_EQ(second->uniqueId, 101);
    EXPECT_FALSE(entInUse[2] & 1) << "the first entity was freed";
    // The creation packet id is what later updates are measured against: anything for id 30 from
    // before packet 12 now counts as old.
    EXPECT_EQ(second->lastPkt[kEntPktCreation], 12u);
    EXPECT_EQ(remaining, 0);
}

// Packet 12 arrives before packet 10, so the second create is the older one. Its block is still
// read to the last bit, into the scratch entity, and id 30 goes on naming the first entity.
TEST_F(EntityCreate, AnOlderCreateLandsInTheScratchEntity) {
    ASSERT_EQ(update(12, 30, creating(critter(101, "Newer"))), 1);
    Entity* kept = entFromId(30);
    ASSERT_TRUE(kept);
    ASSERT_EQ(update(10, 30, creating(critter(100, "Older"))), 1);
    EXPECT_EQ(entFromId(30), kept);
    EXPECT_STREQ(kept->name, "Newer");
    EXPECT_EQ(kept->uniqueId, 101);
    EXPECT_STREQ(entScratch()->name, "Older") << "read, and kept nowhere";
    EXPECT_EQ(remaining, 0);
    // An update without a create from before the creation is dropped the same way.
    UpdateDesc u;
    // This update has no create block, so only its packet id can rule it out: 11 lies below the
    // creation packet 12.
    u.hasRareBits = u.hasSeqData = true;
    u.stateModePresent = true;
    u.stateMode = 5;
    ASSERT_EQ(update(11, 30, u), 1);
    EXPECT_EQ(kept->stateMode, 0);
    // The position hook still runs for a dropped update, but it is handed the scratch entity, so
    // nothing it does reaches the kept one.
    EXPECT_EQ(Doubles::of(kHookPos).back().entity, entScratch());
}

// The delete in packet 15 names an id that has no entity yet. Its packet id must be remembered all
// the same: the create from 14 is dropped and the one from 16 goes through.
TEST_F(EntityCreate, ACreateAfterANewerDeleteIsDropped) {
    FrameDesc del;
    del.deletes = {{30, 0}};
    ASSERT_TRUE(receive(15, del));
    // The result is 1 for a dropped update too. It tells that the update was read, not that it was
    // applied.
    ASSERT_EQ(update(14, 30, creating(critter(5, "Stale"))), 1);
    EXPECT_EQ(entFromId(30), nullptr);
    EXPECT_EQ(remaining, 0);
    int live = 0;
    // Slots are counted from 1, the lowest that entAlloc hands out, and entitiesMax is one past
    // the highest slot used. Bit 0 of entInUse marks a live slot.
    for (int slot = 1; slot < entitiesMax; ++slot) live += entInUse[slot] & 1;
    EXPECT_EQ(live, 0);
    ASSERT_EQ(update(16, 30, creating(critter(6, "Fresh"))), 1);
    ASSERT_TRUE(entFromId(30));
    EXPECT_STREQ(entFromId(30)->name, "Fresh");
}

// With neither an entity nor a create for id 40, the mask has to go somewhere while the bits are
// consumed: it shows up in the scratch entity and no table entry appears.
TEST_F(EntityCreate, AnUnknownEntityWithoutCreateIsReadAndDropped) {
    UpdateDesc u;
    u.allyMask = 0x77;
    ASSERT_EQ(update(3, 40, u), 1);
    EXPECT_EQ(entFromId(40), nullptr);
    EXPECT_EQ(entScratch()->allyMask, 0x77u);
    EXPECT_EQ(remaining, 0);
}

// checkEntCreate is called directly, so the packet is built and freed here and not by the
// fixture's update.
TEST_F(EntityCreate, TheListTerminator) {
    UpdateDesc u;
    u.create.create = true;
    u.create.listEnd = true;
    Packet* p = receivedFrom(1, [&](Packet* w) { writeCreate(w, u.create); });
    EXPECT_EQ(checkEntCreate(p, 5), nullptr);
    // Two bits are used, as many as the flags set above. Reading further would take bits that
    // belong to whatever follows the list.
    EXPECT_EQ(bsGetCursorBitPosition(&p->stream), 2u);
    pktFree(p);
}

// Which parts of the block each kind reads: the class block for players and critters, the pet
// fields for anything but a player with its flag set.
TEST_F(EntityCreate, KindsReadTheirParts) {
    // The character column is the expected outcome: kinds 3 and 4 end up with a pchar, kinds 1 and
    // 7 do not, whatever the flag says.
    struct Case {
        int kind;
        bool kindFlag;
        bool character;
    } cases[] = {{4, false, true}, {4, true, true}, {3, false, true}, {3, true, true}, {1, true, false}, {7, false, false}};
    // The counter serves as both server id and unique id, so each of the six cases creates an
    // entity of its own although all arrive in packet 1.
    int id = 1;
    for (const Case& c : cases) {
        CreateDesc desc = critter(uint32_t(id), "Zenobiru");
        desc.kind = c.kind;
        desc.kindFlag = c.kindFlag;
        // All optional parts are filled in for every kind. Writer and reader must then agree on
        // which of them the kind carries, and a disagreement shows up as remaining bits.
        desc.hasPlayerInfo = true;  // only the class block carries it
        desc.titleNumber = 3;
        desc.hasTypeByLocation = true;
        desc.typeByLocation = 1;
        desc.petName = "Fluvoro";
        desc.petText = "Tamed";
        desc.petValue = 6;
        desc.hasRankInfo = true;
        desc.rankName = "Lieutenant";
        desc.createAuto = 4000;
        ASSERT_EQ(update(1, id, creating(desc)), 1);
        EXPECT_EQ(remaining, 0) << c.kind << c.kindFlag;
        Entity* e = entFromId(id);
        ASSERT_TRUE(e);
        EXPECT_EQ(entTypes[e->slot].kind, c.kind);
        EXPECT_EQ(e->pchar != nullptr, c.character);
        EXPECT_EQ(e->pl, nullptr);
        EXPECT_STREQ(e->name, "Zenobiru");
        EXPECT_STREQ(e->rankName, "Lieutenant");
        EXPECT_EQ(e->createAuto, 4000);
        // Kinds 3 and 1 with the flag set are given the same pet name but end without one; only
        // kind 4 keeps it.
        const bool petApplied = c.kind == 4 && c.kindFlag;
        EXPECT_EQ(e->petName != nullptr, petApplied) << c.kind << c.kindFlag;
        // The field lives in pchar, which kinds 1 and 7 lack, so reading it without this test
        // would dereference null.
        if (c.kind == 4) {
            EXPECT_EQ(e->pchar->playerTypeByLocation, 1);
        }
        ++id;
    }
}

// Owner and creator are created first because the pet's create turns server ids 2 and 3 into
// entity references as it is read; an id not yet known would leave an empty reference.
TEST_F(EntityCreate, PetInformation) {
    ASSERT_EQ(update(1, 2, creating(player(900, false, "Owneri"))), 1);
    ASSERT_EQ(update(1, 3, creating(critter(33, "Summoner"))), 1);
    CreateDesc pet = critter(34, "Flamewisp");
    pet.kindFlag = true;
    pet.ownerId = 2;
    pet.creatorId = 3;
    pet.creatingPower = 5;
    pet.petFlag1 = pet.petFlag = pet.petFlag2 = true;
    pet.petName = "Sparkel";
    pet.petValue = 2;
    pet.petText = "";
    ASSERT_EQ(update(1, 4, creating(pet)), 1);
    EXPECT_EQ(remaining, 0);
    Entity* e = entFromId(4);
    ASSERT_TRUE(e);
    EXPECT_EQ(erGetEnt(e->erOwner), entFromId(2));
    EXPECT_EQ(erGetEnt(e->erCreator), entFromId(3));
    EXPECT_EQ(e->pchar->creatingPower, Doubles::power(5));
    EXPECT_EQ(e->entFlags & (kEntFlagPet1 | kEntFlagPet2), kEntFlagPet1 | kEntFlagPet2);
    EXPECT_EQ(e->petFlag, 1);
    EXPECT_STREQ(e->petName, "Sparkel");
    EXPECT_EQ(e->petValue, 2);
    // An empty pet text is kept as an empty string, unlike an empty rank name, which leaves a null
    // pointer.
    EXPECT_STREQ(e->petText, "");
    // Owners outside the table, or not known, give empty references.
    pet.ownerId = 0;
    // Id 0 never names an entity. Id 4000 fits the table, but nothing was created under it.
    pet.creatorId = 4000;
    ASSERT_EQ(update(1, 5, creating(pet)), 1);
    EXPECT_EQ(entFromId(5)->erOwner, 0u);
    EXPECT_EQ(entFromId(5)->erCreator, 0u);
}

// The second argument of player() sets kindFlag, which marks the entity as the receiver's own. One
// create then has to set the player pointers, index the database id, allocate pl and pchar and
// notify the game start.
TEST_F(EntityCreate, ThePlayersOwnEntity) {
    CreateDesc me = player(4321, true, "Veraviri");
    me.accessLevel = 3;
    me.hasPlayerInfo = true;
    me.playerType = 1;
    me.playerSubtype = 2;
    me.progress = 5;
    me.chatHandle = "Veravirichat";
    me.originIndex = 1;
    ASSERT_EQ(update(1, 8, creating(me)), 1);
    EXPECT_EQ(remaining, 0);
    Entity* e = entFromId(8);
    ASSERT_TRUE(e);
    EXPECT_EQ(entOwnPlayer(), e);
    EXPECT_EQ(entPlayerPtr(), e);
    EXPECT_EQ(e->accessLevel, 3);
    EXPECT_EQ(e->dbId, 4321);
    EXPECT_EQ(entFromDbId(4321), e);
    EXPECT_TRUE(e->motion->flags & 1);
    ASSERT_TRUE(e->pl) << "the own entity's records come with its create";
    ASSERT_TRUE(e->pchar);
    EXPECT_EQ(e->pl->playerType, 1);
    EXPECT_EQ(e->pl->playerSubtype, 2);
    EXPECT_EQ(e->pl->roreduzaroProgress, 5);
    // Type 1 with subtype 2 maps to alignment 1, so this also shows that both values were stored
    // before anyone asks.
    EXPECT_EQ(entGetAlignment(e), 1);
    EXPECT_STREQ(e->pl->chatHandle, "Veravirichat");
    EXPECT_EQ(e->pchar->entity, e);
    const std::vector<std::string>& notes = Doubles::notes();
    EXPECT_TRUE(gameStartState()->characterReceived) << "the game start hears of it";
    // The notes are searched and not compared as a whole, so other notes and their order do not
    // matter.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "note Veraviri Veravirichat"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "grant"), notes.end());
    // Freeing it forgets it as the player entity.
    entFree(e);
    // A freed slot keeps its record, so a pointer left behind would still look usable. It has to
    // be cleared.
    EXPECT_EQ(entOwnPlayer(), nullptr);
}

TEST_F(EntityCreate, FadeBits) {
    // Without b the entity fades out from 0, whatever a is. With b, a decides: set, it fades in
    // from 0; clear, it is already settled at 255.
    struct Case {
        bool a, b;
        int fadeByte, fadeState;
    } cases[] = {{false, false, 0, kEntFadeOut}, {true, false, 0, kEntFadeOut}, {true, true, 0, kEntFadeIn},
                 {false, true, 255, kEntFadeSettled}};
    int id = 1;
    for (const Case& c : cases) {
        CreateDesc desc = critter(uint32_t(id));
        desc.fadeA = c.a;
        desc.fadeB = c.b;
        ASSERT_EQ(update(1, id, creating(desc)), 1);
        Entity* e = entFromId(id);
        EXPECT_EQ(e->fadeByte, c.fadeByte) << c.a << c.b;
        EXPECT_EQ(e->fadeState, c.fadeState) << c.a << c.b;
        EXPECT_EQ(e->alpha, 1.0f);
        EXPECT_EQ(e->fadeLevel, 1.0f);
        ++id;
    }
}

TEST_F(EntityCreate, FixedFieldsAreCutAndEmptyTextsKeepNothing) {
    CreateDesc desc = player(77, false, nullptr);
    desc.hasName = true;
    // The 300 characters are cut to 127 plus the terminator, and in the same way 20 become 9 and
    // 40 become 31. The surplus must still be read from the stream, which the zero in remaining
    // shows.
    desc.name = std::string(300, 'n');
    desc.hasPlayerInfo = true;
    desc.titlePrefix = std::string(20, 'p');
    desc.commonTitle = std::string(40, 'c');
    desc.specialTitle = "";
    desc.badgeTitle = 0;
    desc.hasRankInfo = true;
    desc.rankName = "";
    desc.hasDebugNames = true;
    desc.debugName1 = "Debugora";
    desc.debugName2 = "";
    desc.baseObjectId = 9;
    desc.hasClassDisplayName = true;
    desc.classDisplayName = "NONE";
    desc.hasPnpcName = true;
    desc.pnpcName = "Nobody";
    ASSERT_EQ(update(1, 1, creating(desc)), 1);
    EXPECT_EQ(remaining, 0);
    Entity* e = entFromId(1);
    EXPECT_EQ(std::string(e->name), std::string(127, 'n'));
    EXPECT_EQ(std::string(e->pl->titlePrefix), std::string(9, 'p'));
    EXPECT_EQ(std::string(e->pl->commonTitle), std::string(31, 'c'));
    EXPECT_EQ(e->rankName, nullptr);
    EXPECT_STREQ(e->debugName1, "Debugora");
    EXPECT_EQ(e->debugName2, nullptr);
    EXPECT_EQ(e->baseObjectId, 9);
    // The text NONE gets no special treatment and is stored as it came.
    EXPECT_STREQ(e->classDisplayName, "NONE");
    EXPECT_EQ(e->objectDef, nullptr) << "no persistent NPC of that name";
}

// A create for a known entity from the same packet builds its records again; the old ones
// are released, not lost (the sanitizer sees every record).
TEST_F(EntityCreate, ARepeatedCreateRebuildsTheRecords) {
    UpdateDesc u = creating(player(55, false, "Repetaru"));
    ASSERT_EQ(update(9, 3, u), 1);
    Entity* e = entFromId(3);
    ASSERT_TRUE(e && e->pl);
    EntPlayer* before = e->pl;
    // The address of the new record proves nothing, since the allocator may hand out the old one
    // again. This mark does: it is back to 0 only if the record was rebuilt.
    before->titleNumber = 99;
    ASSERT_EQ(update(9, 3, u), 1);
    // Packet 9 is not newer than the creation in packet 9, so the entity keeps its slot and only
    // its records are renewed.
    EXPECT_EQ(entFromId(3), e);
    ASSERT_TRUE(e->pl);
    EXPECT_EQ(e->pl->titleNumber, 0);
    EXPECT_STREQ(e->name, "Repetaru");
}

TEST_F(EntityCreate, ClassesAndOriginsComeFromTheChosenLists) {
    CreateDesc hero = player(10, false, "Heroine");
    hero.classIndex = 1;
    ASSERT_EQ(update(1, 1, creating(hero)), 1);
    const CharacterClass* heroClass = entFromId(1)->pchar->characterClass;
    // The copy differs from the hero in altLists alone, so index 1 giving another class can only
    // come from the other list.
    CreateDesc villain = hero;
    villain.altLists = 1;
    ASSERT_EQ(update(1, 2, creating(villain)), 1);
    const CharacterClass* villainClass = entFromId(2)->pchar->characterClass;
    ASSERT_TRUE(heroClass && villainClass);
    EXPECT_NE(heroClass, villainClass);
    CreateDesc c = critter(3);
    c.classIndex = 1;
    ASSERT_EQ(update(1, 3, creating(c)), 1);
    EXPECT_EQ(entFromId(3)->pchar->characterClass, villainClass) << "critters use the second lists";
    c.classIndex = 9;
    // A bad class index costs the entity its class but not its character record, so code that uses
    // pchar must allow for a null characterClass.
    ASSERT_EQ(update(1, 4, creating(c)), 1);
    EXPECT_EQ(entFromId(4)->pchar->characterClass, nullptr) << "out of range: no class";
    ASSERT_TRUE(entFromId(4)->pchar);
}

}  // namespace

// The pet list (groups, names, the 25-pet limit) and the pet commands: the command words, the
// client commands 115-117 bit for bit, the go-to pick, dismissal, the status check, speech and
// renames, selection, the macros' refused names, and the wiring the lower subsystems call.
#include "hud/pets.h"

#include <memory>
#include <string>
#include <vector>

#include "character/classes.h"
#include "entity/entplayerfull.h"
#include "entity/entref.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "entity/tray.h"
#include "hud/activate.h"
#include "hud/hudhooks.h"
#include "hud/plates.h"
#include "petfixture.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "ui/uiwindows.h"
#include "widgets/uicursor.h"

namespace {

using hudtest::cmdId;
using hudtest::f32;
using hudtest::field;
using hudtest::HudTest;
using hudtest::takeSent;

using PetsTest = hudtest::PetFixture;

// A Mastermind's right click on an own pet picks it to command and keeps the target; a left
// click, or anyone else's right click, targets it.
TEST_F(PetsTest, AMastermindsRightClickOnAPetKeepsTheTarget) {
    Entity* thug = pet(11, 0, "Tazu");
    Entity* villain = foe(5, 40);
    targetSetEntity(villain);
    // The flag marks a right click; the same call with false is the left click.
    worldClickTarget(thug, true);
    EXPECT_EQ(targetSelection().target, villain);
    EXPECT_EQ(erGetEnt(targetSelection().lastTargetedPet), thug);
    worldClickTarget(thug, false);
    EXPECT_EQ(targetSelection().target, thug);
    targetSetEntity(villain);
    // Without a class the player is no Mastermind, so the same right click now targets the pet.
    me->pchar->characterClass = nullptr;
    worldClickTarget(thug, true);
    EXPECT_EQ(targetSelection().target, thug);
    // A click on nothing clears the target.
    worldClickTarget(nullptr, true);
    EXPECT_EQ(targetSelection().target, nullptr);
}

TEST_F(PetsTest, PetsAreGroupedByPowerAndTwinsAreNumberedWhileTheDeadShowTheirEntityName) {
    pet(11, 1, "Tazu");
    pet(12, 0, "Veraviri");
    pet(13, 0, "Veraviri");
    Entity* dead = pet(14, 0, "Veraviri");
    // Zero hit points make this pet dead, so the list shows its entity name, Roreduzaro14, and
    // leaves it out of the numbering of the two living twins.
    dead->pchar->attrCur.fHitPoints = 0;
    // With neither a power nor a given name, this pet falls into the ZoneEventPet group and also
    // shows its entity name.
    pet(15, -1, nullptr);
    petListAdd(12);  // a second update changes nothing
    // Bots sort before Thugs by the power's name; the event pet comes last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Tazu", "Veraviri 1", "Veraviri 2", "Roreduzaro14", "Roreduzaro15"}));
    EXPECT_STREQ(petListEntry(4)->group->name, "ZoneEventPet");
    EXPECT_EQ(petListEntry(1)->groupSlot, 0);
    EXPECT_EQ(petListEntry(2)->groupSlot, 1);
    // Stance 2 and action 2 are what an entry holds before any command.
    EXPECT_EQ(petListEntry(3)->stance, 2);
    EXPECT_EQ(petListEntry(3)->action, 2);
    // A later pet of the same power takes over the dead pet's entry and slot.
    const int deadSlot = petListEntry(3)->groupSlot;
    pet(16, 0, "Tazu");
    // Still five although a sixth pet was added, because pet 16 replaced dead pet 14.
    EXPECT_EQ(petListCount(), 5);
    EXPECT_EQ(petEntryFind(entFromIdValid(16))->groupSlot, deadSlot);
}

TEST_F(PetsTest, ATwentySixthPetIsNotListed) {
    // Server ids run from 20 to 45, so 45 is the one pet past the limit of 25.
    for (int i = 0; i < 26; ++i) pet(20 + i, 0, nullptr);
    EXPECT_EQ(petListCount(), kPetListMax);
    EXPECT_FALSE(petListContains(entFromIdValid(45)));
}

TEST_F(PetsTest, CommandWordsPickOneStanceAndOneAction) {
    // In the results, -1 means the words named no stance or no action. A word may be just a part
    // of a name in any case, so "PASS" gives stance 1, while "ive" fits several stances and is
    // refused. More than two words are refused before anything is chosen.
    struct Case {
        const char* words;
        int stance, action;
        const char* error;
    } cases[] = {
        {"aggressive follow", 3, 2, nullptr},
        {"PASS", 1, -1, nullptr},
        {"stay", -1, 3, nullptr},
        {"stay passive defensive", -1, -1, "PetCommandFailTooManyArgs"},
        {"ive", -1, -1, "PetCommandFailMultiStance"},
        {"stay follow", -1, -1, "PetCommandFailMultiAction"},
        {"veraviri", -1, -1, "PetCommandNoMatchFound"},
        {"", -1, -1, "PetCommandNoMatchFound"},
    };
    for (const Case& c : cases) {
        // Both start at 0, so an expected -1 shows that the parser wrote it.
        int stance = 0, action = 0;
        const char* error = petCommandParse(c.words, &stance, &action);
        EXPECT_STREQ(error, c.error) << c.words;
        // On an error only the message key counts; the two numbers are not compared.
        if (!c.error) {
            EXPECT_EQ(stance, c.stance) << c.words;
            EXPECT_EQ(action, c.action) << c.words;
        }
    }
}

TEST_F(PetsTest, AggressiveFollowSendsStanceThreeActionTwoForTheCurrentPet) {
    Entity* p = pet(31, 0, "Veraviri");
    petCommand(kPetTargetCurrent, nullptr, "aggressive follow");
    // The pet is listed, but the current pet is the one in lastTargetedPet, which is not set yet.
    // The command therefore ends in a chat message and sends nothing.
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailNoTarget"}));
    EXPECT_EQ(takeSent(), "");
    targetSelection().lastTargetedPet = erGetRef(p);
    petCommand(kPetTargetCurrent, nullptr, "aggressive follow");
    EXPECT_EQ(takeSent(), command(31, 3, 2));
    // The entry takes the new stance as soon as the command is sent, without waiting for an
    // answer.
    EXPECT_EQ(petListEntry(0)->stance, 3);
    // By name and by power: from the end of the list, every match.
    pet(32, 0, "Tazu");
    // Part of a name is enough and case is ignored: "taz" finds Tazu.
    petCommand(kPetTargetName, "taz", "stay");
    EXPECT_EQ(takeSent(), command(32, -1, 3));
    petCommand(kPetTargetPower, "thugs", "passive");
    // Both pets share the Thugs power; 32 was listed after 31, so its command comes first.
    EXPECT_EQ(takeSent(), command(32, 1, -1) + command(31, 1, -1));
    chat().clear();
    petCommand(kPetTargetName, "Roreduzaro", "stay");
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailNoNameMatch"}));
}

TEST_F(PetsTest, GoToWaitsForAPickWithinAHundredFeetThenSendsTheLocationToEveryPet) {
    pet(41, 0, nullptr);
    pet(42, 1, nullptr);
    petsInstall();
    petCommand(kPetTargetAll, nullptr, "goto");
    // Nothing goes out yet, since the go-to has no location until the pick is made.
    EXPECT_EQ(takeSent(), "");
    ASSERT_TRUE(trayPickPending());
    EXPECT_FLOAT_EQ(cursorState().targetRange, 100);
    const float at[3] = {1, 2, 3};
    // Plays the part of the finished pick: the pending tray object says what was commanded, and
    // the point completes it.
    hudHooks().petCommandAtLocation(trayPendingObj(), at);
    const std::string where = f32(1) + f32(2) + f32(3);
    // The list is Bots (42) then Thugs (41); commands go from the end.
    EXPECT_EQ(takeSent(), command(41, -1, 1) + where + command(42, -1, 1) + where);
}

TEST_F(PetsTest, DismissingAllReachesDismissablePetsThatCannotBeCommanded) {
    // The two pets are opposites: 51 can be dismissed but not commanded, 52 commanded but not
    // dismissed. A dismissal sent to all must choose by the dismissable flag, so only 51 gets
    // action 5.
    Entity* a = pet(51, 0, nullptr, false, true);
    pet(52, 0, nullptr, true, false);
    targetSetEntity(a);
    petCommand(kPetTargetAll, nullptr, "dismiss");
    EXPECT_EQ(takeSent(), command(51, -1, 5));
    EXPECT_EQ(petEntryFind(a)->dismissed, 1);
    // The dismissed pet was the target, so the selection is let go with it.
    EXPECT_EQ(targetSelection().target, nullptr);
}

TEST_F(PetsTest, AHeldOrStunnedPlayerCommandsNothing) {
    pet(61, 0, nullptr);
    // Each of these status bits alone must block the command, with one message and nothing sent.
    for (int bit : {0, 1, 2, 3, 6}) {
        chat().clear();
        me->statusValue = 1 << bit;
        petCommand(kPetTargetAll, nullptr, "stay");
        EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailBadStatus"})) << bit;
        EXPECT_EQ(takeSent(), "") << bit;
    }
    me->statusValue = 1 << 4;  // immobilized may still command
    petCommand(kPetTargetAll, nullptr, "stay");
    EXPECT_EQ(takeSent(), command(61, -1, 3));
}

// An inspiration given to pets by name reaches every commandable own pet whose name holds the
// text; to the target only when the target is one; never to a pet that cannot be steered.
TEST_F(PetsTest, InspirationsGoToMatchingCommandablePetsOrTheTargetedOne) {
    // Static, so that the lambda below can reach it without a capture; it is emptied first because
    // it outlives a single run of the test.
    static std::vector<int> given;
    given.clear();
    // Changes one hook in a copy of the current table, so the others keep working.
    HudHooks h = hudHooks();
    h.giftGive = [](int serverId, const TrayObj* obj) {
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->type, kTrayItemType_Inspiration);
        given.push_back(serverId);
    };
    hudSetHooks(h);
    TrayObj insp{};
    insp.type = kTrayItemType_Inspiration;
    pet(81, 0, "Tazu");
    pet(82, 0, "Tazumi");
    pet(83, 0, "Tazuro", false);  // listed, but not steerable
    Entity* bot = pet(84, 1, "Veraviri");
    petGiveInspiration("taz", &insp);
    // Pet 83 matches "taz" as well but cannot be steered. Gifts go in list order, 81 then 82,
    // unlike commands, which go from the end.
    EXPECT_EQ(given, (std::vector<int>{81, 82}));
    given.clear();
    petGiveInspiration("Nokarel", &insp);
    EXPECT_TRUE(given.empty());
    EXPECT_TRUE(chat().empty()) << "no message when no pet matches";
    // A foe is a target but not an own pet, so a gift without a name reaches nobody.
    targetSetEntity(foe(5, 85));
    petGiveInspiration(nullptr, &insp);
    EXPECT_TRUE(given.empty());
    targetSetEntity(bot);
    petGiveInspiration(nullptr, &insp);
    EXPECT_EQ(given, (std::vector<int>{84}));
    // The status check comes first and says why.
    me->statusValue = 1 << 2;
    EXPECT_FALSE(petCommandStatusOk());
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailBadStatus"}));
    me->statusValue = 0;
    EXPECT_TRUE(petCommandStatusOk());
}

TEST_F(PetsTest, SpeechAndRenamesNeedAMastermindOutsideAnArena) {
    Entity* p = pet(71, 0, "Veraviri");
    targetSelection().lastTargetedPet = erGetRef(p);
    CharacterClass other{};
    other.pchName = "Class_Blaster";
    me->pchar->characterClass = &other;
    petSay(kPetTargetCurrent, "hello", nullptr);
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailNotMastermind"}));
    // Being a Mastermind again leaves the arena as the only reason for the next refusal, and the
    // player stops pointing at the local class before it goes out of scope.
    me->pchar->characterClass = &mastermind;
    HudHooks h = hudHooks();
    // Answering true puts the player in an arena event, where renaming is refused with the same
    // message as for another class.
    h.arenaEvent = [](bool*, int*, uint32_t*) { return true; };
    hudSetHooks(h);
    chat().clear();
    petRename(kPetTargetCurrent, "Tazu", nullptr);
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailNotMastermind"}));
    EXPECT_EQ(takeSent(), "");
    // In an arena pets may still speak.
    petSay(kPetTargetCurrent, "hello", nullptr);
    // Finding the text at position 0 checks only how the packet starts, with command 116 and the
    // pet's id; the spoken text after it is not compared.
    EXPECT_EQ(takeSent().rfind(cmdId(116) + field(71, 32), 0), 0u);
}

TEST_F(PetsTest, RenamesOfSixteenCharactersOrWithCommandCharactersAreInvalid) {
    Entity* p = pet(81, 0, "Veraviri");
    targetSelection().lastTargetedPet = erGetRef(p);
    // The first name is refused for its length alone: 10 letters of "Roreduzaro" and 6 of "veravi"
    // make 16. The second has a quote and "$$", the third only "$$", so each kind is covered.
    for (const char* bad : {"Roreduzaroveravi", "Tazu\"$$quit", "Tazu$$quit"}) {
        chat().clear();
        petRename(kPetTargetCurrent, bad, nullptr);
        EXPECT_EQ(chat(), (std::vector<std::string>{"15 InvalidName"})) << bad;
        EXPECT_EQ(takeSent(), "") << bad;
    }
    // A refused rename leaves the pet's own name as it was.
    EXPECT_STREQ(p->petName, "Veraviri");
    // Fifteen characters, the longest length accepted here.
    petRename(kPetTargetCurrent, "Roreduzaroverav", nullptr);
    EXPECT_EQ(takeSent().rfind(cmdId(117) + field(81, 32), 0), 0u);
    EXPECT_STREQ(p->petName, "Roreduzaroverav");
    // The entity has the new name at once, but the list keeps its own copy of the shown name and
    // needs this call to take it over.
    petListUpdateNames();
    EXPECT_STREQ(petListEntry(0)->displayName, "Roreduzaroverav");
    // By name: the whole shown name, case ignored.
    chat().clear();
    // "roreduzaro" is only the start of the shown name "Roreduzaroverav". Unlike pet commands, a
    // rename by name does not accept a part, so nothing matches.
    petRename(kPetTargetName, "Tazu", "roreduzaro");
    EXPECT_EQ(chat(), (std::vector<std::string>{"15 PetCommandFailNoMatch"}));
}

TEST_F(PetsTest, SelectionByIndexAndByName) {
    pet(91, 0, "Veraviri");
    Entity* b = pet(92, 0, "Tazu");
    pet(93, 0, "Tazuri");
    // Index 5 lies past the three listed pets, so neither the target nor the current pet changes.
    petSelect(5);
    EXPECT_EQ(targetSelection().target, nullptr);
    EXPECT_EQ(targetSelection().lastTargetedPet, 0u);
    // Indexes count from 0 in list order; all three pets share one power, so 1 is the second one
    // added. Selecting sets both the target and the current pet.
    petSelect(1);
    EXPECT_EQ(targetSelection().target, b);
    EXPECT_EQ(erGetEnt(targetSelection().lastTargetedPet), b);
    petSelectName("taz");  // the last match wins
    EXPECT_EQ(targetSelection().target, entFromIdValid(93));
}

TEST_F(PetsTest, MacrosQuoteNamesAndRefuseThoseThatWouldAddCommands) {
    struct Case {
        int kind;
        const char* name;
        const char* expect;  // null: refused
    } cases[] = {
        {kPetTargetName, "Veraviri 2", "petcom_name \"Veraviri 2\" stay"},
        {kPetTargetPower, "Thugs", "petcom_pow \"Thugs\" stay"},
        {kPetTargetAll, nullptr, "petcom_all stay"},
        {kPetTargetName, "Vera\" stay$$quit", nullptr},
        {kPetTargetName, "Vera$$quit", nullptr},
        {kPetTargetPower, "\"", nullptr},
    };
    for (const Case& c : cases) {
        // A quote in the name would end the quoted word early, and "$$" separates commands, so
        // either one makes the macro refused. A space is fine inside the quotes.
        char out[128] = "unchanged";
        const bool made = petCommandMacro(c.kind, c.name, "stay", out, sizeof out);
        EXPECT_EQ(made, c.expect != nullptr) << (c.name ? c.name : "all");
        // The text is compared only for a macro that was made; a refused one promises nothing
        // about the buffer here.
        if (c.expect) {
            EXPECT_STREQ(out, c.expect);
        }
    }
    char out[64];
    EXPECT_TRUE(petRenameMacro("Tazu", out, sizeof out));
    EXPECT_STREQ(out, "pet_rename \"Tazu\"");
    EXPECT_FALSE(petRenameMacro("Tazu\"$$quit", out, sizeof out));
}

TEST_F(PetsTest, TheEntityProtocolAndConsoleCodeReachThePetsThroughTheirTables) {
    petsInstall();
    // Built by hand rather than with pet(), which would list the entity itself and hide whether
    // the refresh below does so.
    Entity* p = place(0, 0, 0, 101);
    give(p, kAllegianceHero);
    p->erOwner = p->erCreator = erGetRef(me);
    // Owner, creator and this flag together are what make the entity count as the player's pet.
    p->entFlags |= kEntFlagPet1;
    ASSERT_TRUE(entSvcHud().isPlayerPet(p));
    // Starts closed, so that the window growing afterwards can only come from the refresh.
    windowSetMode(kWdwPetWindow, kWdwClosed);
    entSvcHud().petWindowRefreshEntry(101);
    EXPECT_TRUE(petListContains(p));
    EXPECT_EQ(windowGetMode(kWdwPetWindow), kWdwGrowing);
    // The arguments are the server id, the stance and the action, which land in the pet's entry.
    commGameCmdServices().petWindowUpdate(101, 1, 3);
    EXPECT_EQ(petEntryFind(p)->stance, 1);
    EXPECT_EQ(petEntryFind(p)->action, 3);
    commGameCmdServices().entitySetPetState(101, 0);
    EXPECT_FALSE(entSvcHud().isPlayerPet(p));  // the server says it no longer shows as a pet
    commGameCmdServices().entitySetPetState(101, 1);
    // Index 0 selects the only listed pet, which the pet command below then addresses.
    commPlayerCmdServices().petSelect(0, nullptr);
    EXPECT_EQ(targetSelection().target, p);
    takeSent();  // the new target's own report
    commPlayerCmdServices().petCommand(0, nullptr, "stay");
    EXPECT_EQ(takeSent(), command(101, -1, 3));
    // The refresh empties the list, even though the entity itself still exists.
    entPlayerFullServices().petListRefresh();
    EXPECT_EQ(petListCount(), 0);
}

}  // namespace

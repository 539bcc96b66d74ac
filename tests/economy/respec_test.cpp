// The respecification over the invented class of the level-up tests: the working character's
// start (an ordinary and a restricted class, a level-up respec), the power step's Back and
// undo, the slot levels over the schedules, the placement rules and moves, the pile's order and
// value, the two confirmations, the build message read back field by field, and the answer.
#include "levelfixture.h"

#include <string>
#include <vector>

#include "character/boost.h"
#include "character/boostset.h"
#include "character/charlevel.h"
#include "character/charnet.h"
#include "character/origins.h"
#include "economy/econhooks.h"
#include "economy/respec.h"
#include "economy/storedata.h"
#include "economy/uienhancement.h"
#include "character/charlinks.h"
#include "entity/tray.h"
#include "entity/entservices.h"

namespace {

using namespace leveltest;

// The dragged object and its flag are globals because the hook lambdas capture nothing. Ending a
// drag clears the flag only, after which the hook reports null.
TrayObj g_drag{};
bool g_dragging = false;

// Works with two characters: c is the player's own record, and w() is the working one that the
// respec builds and changes. Tests open the respec at a level, drive its step functions or call
// its operations directly, then check respec(), levelSpec(), the working character and the packet
// that was sent.
class Respec : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        science.pchName = "Science";
        eaPush(&g_CharacterOrigins.ppOrigins, &science);
        c->origin = &science;
        // The tables are global, so they are saved here and put back in TearDown. Flat factors of
        // 1 over ten level differences keep an enhancement's strength out of these tests.
        savedTables = boostTables();
        boostTables().effectAbove = std::vector<float>(10, 1.0f);
        boostTables().effectBelow = std::vector<float>(10, 1.0f);
        // The three definitions differ in name alone at this point; each allows index 0 for the
        // origin and 1 for the type. The bolt below accepts 1, and that shared type is what lets
        // them be slotted.
        for (BasePower* b : {&dmg, &piece, &other}) {
            b->eType = kPowerType_Boost;
            b->iMinSlotLevel = -3;
            b->iMaxSlotLevel = 49;
            b->iMaxBoostLevel = 50;
            eaiPush(&b->pBoostsAllowed, 0);  // the origin
            eaiPush(&b->pBoostsAllowed, 1);  // the type
        }
        dmg.pchName = dmg.pchFullName = "Veraviri_Dmg";
        piece.pchName = piece.pchFullName = "Veraviri_Piece";
        other.pchName = other.pchFullName = "Veraviri_Acc";
        eaPush(&boostSet.ppBoostLists, &pieceList);
        eaPush(&pieceList.ppBoosts, static_cast<const BasePower*>(&piece));
        // The link runs both ways: the set lists the piece and the piece points back to its set.
        // The uniqueness rule for set pieces is tested through it.
        piece.pBoostSetMember = &boostSet;
        // The bolt belongs to the shared power dictionary, so these additions are changes to
        // common data and TearDown has to take them off again.
        BasePower* bolt = const_cast<BasePower*>(power("Vera_Blast.Spark.Spark_Bolt"));
        eaiPush(&bolt->pBoostsAllowed, 1);
        eaPush(&bolt->ppBoostSets, static_cast<const BoostSet*>(&boostSet));
        EconomyHooks hooks;
        hooks.trayDragged = []() -> const TrayObj* { return g_dragging ? &g_drag : nullptr; };
        hooks.trayDragEnd = [] { g_dragging = false; };
        economySetHooks(hooks);
        savedChars = charServices();
        // Copies the current services and changes one entry, so the rest of the character code
        // keeps what it had.
        CharServices chars = savedChars;
        chars.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;  // as the economy's install does
        charSetServices(chars);
        respecResetForTests();
    }
    void TearDown() override {
        // The respec goes first, while the definitions, hooks and services that its enhancements
        // refer to are still in place.
        respecResetForTests();
        economySetHooks(EconomyHooks{});
        g_dragging = false;
        // Runs over all positions, empty ones too, and nulls each one so the base fixture finds no
        // dangling pointer.
        for (Boost*& b : c->boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        BasePower* bolt = const_cast<BasePower*>(power("Vera_Blast.Spark.Spark_Bolt"));
        eaiDestroy(&bolt->pBoostsAllowed);
        eaDestroy(&bolt->ppBoostSets);
        for (BasePower* b : {&dmg, &piece, &other}) eaiDestroy(&b->pBoostsAllowed);
        eaDestroy(&pieceList.ppBoosts);
        eaDestroy(&boostSet.ppBoostLists);
        boostTables() = savedTables;
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        charSetServices(savedChars);
        LevelFixture::TearDown();
    }

    // The player at a level index, the respec opened (level-up or not) and started.
    void open(int level, bool levelUp = false) {
        // Levels are indices from 0. respecOpened notes which kind of respec this is, and
        // respecInit builds the working character from that, so their order matters.
        at(level, level);
        respecOpened(levelUp);
        respecInit();
    }
    // Null until open() has run and again after respecClear, so a test must open the respec before
    // using anything that goes through here.
    Character* w() { return respec().workingCharacter; }
    Power* workingPower(const char* full) { return character_OwnsPower(w(), power(full)); }
    // A pick of a set of the working character (added with the power when not owned), accepted.
    bool pickOwned(const char* setName, const char* full) {
        // respec().pick is an owning raw pointer; the old choice is deleted before it is
        // overwritten.
        delete respec().pick;
        PowerSet* owned = character_FindPowerSet(w(), set(setName));
        // With the set already owned, the choice carries the owned set and no set to buy.
        // Otherwise the first field is null and the dictionary's set is bought along with the
        // power.
        respec().pick = new RespecPowerChoice{owned, owned ? nullptr : set(setName), power(full)};
        return respecAcceptPick();
    }
    // The caller owns the result until it is put into a slot, a position or the pile. idx is the
    // place the enhancement came from, which the build message later reports.
    static Boost* make(const BasePower* def, int level, int combines = 0, int idx = 0) {
        return boost_Create(def, idx, nullptr, level, combines, nullptr, 0, nullptr, 0);
    }
    // The power step's frame with the pointer at (x, y), clicking when asked.
    static void powerFrame(int x = 0, int y = 0, bool click = false) {
        pointer(x, y, click);
        respecChoosePowerStep();
    }
    // Reading the id moves the packet's cursor, so it can be read only once and before any field.
    static int sentId(Packet* p) { return int(pktGetBitsPack(p, 1)); }

    CharacterOrigin science{};
    BasePower dmg{}, piece{}, other{};
    BoostSet boostSet{};
    BoostList pieceList{};
    BoostTables savedTables;
    CharServices savedChars{};
};

TEST_F(Respec, TheWorkingCharacterStartsFromTheClassAndTheOpening) {
    struct Case {
        const char* name;
        const char* restriction;  // a SpecialRestrictions word of the class, or none
        bool levelUp;
        int target;
        size_t chosen;
        // An ordinary class starts with one power already chosen, the first of the secondary set,
        // while a restricted one starts with none and has to pick it. A level-up respec aims one
        // level higher, so level 5 gives a target of 6.
        bool firstChosen;
    } cases[] = {
        {"ordinary class", nullptr, false, 5, 1, true},
        {"restricted soldier", "VeraviriSoldier", false, 5, 0, false},
        {"restricted widow", "VeraviriWidow", false, 5, 0, false},
        {"level-up respec", nullptr, true, 6, 1, true},
    };
    for (const Case& k : cases) {
        // The cases share one fixture, so the respec is reset and the class's restriction list
        // emptied before each one.
        respecResetForTests();
        eaDestroy(&cls.ppchSpecialRestrictions);
        if (k.restriction) eaPush(&cls.ppchSpecialRestrictions, k.restriction);
        open(5, k.levelUp);
        ASSERT_NE(w(), nullptr) << k.name;
        EXPECT_EQ(respec().targetLevel, k.target) << k.name;
        EXPECT_EQ(w()->level, 0) << k.name;
        EXPECT_EQ(respec().chosenPowers.size(), k.chosen) << k.name;
        EXPECT_EQ(respec().firstPowerChosen, k.firstChosen) << k.name;
        EXPECT_NE(character_FindPowerSet(w(), set("Vera_Blast.Spark")), nullptr) << k.name;
        EXPECT_NE(character_FindPowerSet(w(), set("Vera_Ward.Shell")), nullptr) << k.name;
        EXPECT_EQ(workingPower("Vera_Ward.Shell.Shell_Skin") != nullptr, k.chosen == 1) << k.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(respec().chosenSet[i], -1) << k.name;
    }
    eaDestroy(&cls.ppchSpecialRestrictions);
}

TEST_F(Respec, TheWorkingEntityIsDetachedAndOnlyReadsThePlayersRecord) {
    const EntSlotType before = entTypes[0];
    EntPlayer* own = me->pl;
    // The working entity borrows the player's record and sits in slot 0 without being entered in
    // the entity table. Clearing the respec must only drop the borrowed pointer, never free the
    // record.
    open(5);
    EXPECT_EQ(respec().workingEntity.slot, 0);
    EXPECT_EQ(respec().workingEntity.pl, own) << "the player's record itself, never a copy";
    EXPECT_EQ(w()->entity, &respec().workingEntity);
    EXPECT_EQ(entTypes[0].kind, before.kind) << "no table entry is written for it";
    respecClear(false);
    EXPECT_EQ(me->pl, own);
    EXPECT_EQ(respec().workingEntity.pl, nullptr);
    EXPECT_EQ(respec().workingCharacter, nullptr);
}

TEST_F(Respec, ALevelUpRespecOffersOneMoreLevel) {
    // Level index 4 reaches four powers; index 5 a fifth.
    const char* picks[][2] = {{"Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Bolt"},
                              {"Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Arc"},
                              {"Vera_Ward.Shell", "Vera_Ward.Shell.Shell_Wall"},
                              {"Vera_Pool.Flight", "Vera_Pool.Flight.Hover"}};
    for (bool levelUp : {false, true}) {
        respecResetForTests();
        open(4, levelUp);
        int accepted = 0;
        // The starting power fills one place, so three picks reach the four powers of level index
        // 4 and a fourth pick is needed for the level-up. The bound of 4 keeps the index inside
        // picks if the step never changes.
        while (respec().step != &respecChooseSlotsStep && accepted < 4) {
            ASSERT_TRUE(pickOwned(picks[accepted][0], picks[accepted][1])) << accepted;
            ++accepted;
        }
        EXPECT_EQ(accepted, levelUp ? 4 : 3) << levelUp;
        EXPECT_EQ(respec().step, &respecChooseSlotsStep) << levelUp;
        EXPECT_EQ(w()->level, levelUp ? 5 : 4);
    }
}

TEST_F(Respec, BackOnTheFirstStepCancelsOrUndoes) {
    struct Case {
        const char* name;
        const char* restriction;
        bool pickFirst;
        bool cancels;
    } cases[] = {
        {"ordinary class, nothing picked", nullptr, false, true},
        {"ordinary class, one pick", nullptr, true, false},
        {"restricted, nothing picked", "VeraviriSoldier", false, true},
        {"restricted, one pick undone and stays", "VeraviriSoldier", true, false},
    };
    for (const Case& k : cases) {
        respecResetForTests();
        start_menu(MENU_RESPEC);
        eaDestroy(&cls.ppchSpecialRestrictions);
        if (k.restriction) eaPush(&cls.ppchSpecialRestrictions, k.restriction);
        at(5, 5);
        // The respec is started by the step's own first frame here, not by open(), as happens when
        // the screen is entered.
        powerFrame();  // the first frame starts the respec
        ASSERT_TRUE(respec().initialised) << k.name;
        // 1 for the ordinary class and 0 for the restricted one. An undone pick must return to
        // this count, so the power given at the start is not undone with it.
        const size_t start = respec().chosenPowers.size();
        if (k.pickFirst) {
            ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Bolt")) << k.name;
        }
        // A new input packet drops what earlier frames wrote, so whatever is read next comes from
        // the click on Back.
        commNewInputPacket();
        powerFrame(40, 740, true);
        Packet* p = sent();
        if (k.cancels) {
            EXPECT_EQ(sentId(p), CLIENTINP_RESPEC_CANCEL) << k.name;
            EXPECT_TRUE(pktEnd(p)) << k.name;
            EXPECT_FALSE(respec().initialised) << k.name;
            EXPECT_EQ(menuRequested(), MENU_GAME) << k.name;
        } else {
            // A packet already at its end shows that undoing is purely local; only leaving the
            // respec tells the server.
            EXPECT_TRUE(pktEnd(p)) << k.name << ": nothing sent";
            EXPECT_EQ(respec().chosenPowers.size(), start) << k.name;
            EXPECT_EQ(workingPower("Vera_Blast.Spark.Spark_Bolt"), nullptr) << k.name;
            EXPECT_EQ(respec().firstPowerChosen, !k.restriction) << k.name;
        }
        pktFree(p);
    }
    eaDestroy(&cls.ppchSpecialRestrictions);
}

TEST_F(Respec, TooLowForRespecCancelsAndSaysSo) {
    // Level index 1 is too low to start. The first frame refuses by itself: it shows the message,
    // asks for the game menu and sends the cancel, leaving nothing initialised.
    at(1, 1);
    start_menu(MENU_RESPEC);
    powerFrame();
    EXPECT_FALSE(respec().initialised);
    EXPECT_TRUE(dialogShown("TooLowForRespec"));
    EXPECT_EQ(menuRequested(), MENU_GAME);
    Packet* p = sent();
    EXPECT_EQ(sentId(p), CLIENTINP_RESPEC_CANCEL);
    pktFree(p);
}

TEST_F(Respec, UndoRemovesAndRegrantsTheInherentAutomaticPowers) {
    // The rest power becomes automatic from level index 3 on.
    BasePower* rest = const_cast<BasePower*>(power("inherent.inherent.Rest"));
    BasePowerSet* inherent = const_cast<BasePowerSet*>(set("inherent.inherent"));
    rest->bAutoIssue = 1;
    rest->bFree = 1;  // automatic powers are not counted as bought
    // Makes the power available from level index 3. The working level after each pick follows the
    // power schedule {0, 0, 1, 3, 5, ...}: the bolt moves it from 0 to 1, the arc from 1 to 3, and
    // the wall beyond that.
    eaiPush(&inherent->piAvailable, 3);
    open(5);
    // The target level is 5, but the working character begins at 0, so a power that is available
    // from 3 must not be there yet.
    EXPECT_EQ(workingPower("inherent.inherent.Rest"), nullptr);
    ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Bolt"));  // level 0 -> 1
    ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Arc"));   // 1 -> 3
    ASSERT_EQ(w()->level, 3);
    ASSERT_TRUE(pickOwned("Vera_Ward.Shell", "Vera_Ward.Shell.Shell_Wall"));  // granted on the way
    const Power* granted = workingPower("inherent.inherent.Rest");
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(granted->iLevelTaken, 3);
    respecUndoLastPower();  // back to level 3: taken at 3, so it goes and is granted again
    EXPECT_EQ(w()->level, 3);
    EXPECT_EQ(workingPower("Vera_Ward.Shell.Shell_Wall"), nullptr);
    EXPECT_NE(workingPower("inherent.inherent.Rest"), nullptr);
    respecUndoLastPower();  // back to level 1: gone and not granted again
    EXPECT_EQ(w()->level, 1);
    EXPECT_EQ(workingPower("inherent.inherent.Rest"), nullptr);
    EXPECT_EQ(workingPower("Vera_Blast.Spark.Spark_Arc"), nullptr);
    PowerSet* spark = character_FindPowerSet(w(), set("Vera_Blast.Spark"));
    // Removing a power must close the gap and renumber the rest, because moves and the build
    // message address powers by their index in the set.
    for (int i = 0; i < eaSize(&spark->ppPowerList); ++i) {
        ASSERT_NE(spark->ppPowerList[i], nullptr) << "the list is compacted";
        EXPECT_EQ(spark->ppPowerList[i]->iIndex, i);
    }
    // The power and its set belong to the shared dictionary, so the changes made for this test are
    // undone at its end.
    rest->bAutoIssue = 0;
    rest->bFree = 0;
    eaiDestroy(&inherent->piAvailable);
}

TEST_F(Respec, APoolSetPickedInTheSetStepIsKeptAndBought) {
    open(5);
    // The set step's state is written by hand, as if the player had clicked the pool's first set
    // and its second power.
    respec().step = &respecChooseSetStep;
    respec().setKind = kListPool;
    respec().chosenSet[kListPool] = 0;  // Flight
    respec().chosenPower[kListPool] = 1;  // Glide
    pointer(40, 740, true);
    respecChooseSetStep();  // Back keeps the pick
    EXPECT_EQ(respec().step, &respecChoosePowerStep);
    EXPECT_EQ(respec().chosenPower[kListPool], 1);
    powerFrame();  // the power step shows it as the pick
    // The pick is built from the list choice by the power step's frame. The working character does
    // not own the pool yet, so the pick also names a set to buy.
    ASSERT_NE(respec().pick, nullptr);
    EXPECT_EQ(respec().pick->power, power("Vera_Pool.Flight.Glide"));
    EXPECT_EQ(respec().pick->buySet, set("Vera_Pool.Flight"));
    ASSERT_TRUE(respecAcceptPick());
    EXPECT_NE(workingPower("Vera_Pool.Flight.Glide"), nullptr);
    // Accepting a pick clears the list choice; otherwise the next frame could build the same pick
    // again.
    EXPECT_EQ(respec().chosenSet[kListPool], -1);
    respecUndoLastPower();  // a whole set added goes with the power
    EXPECT_EQ(character_FindPowerSet(w(), set("Vera_Pool.Flight")), nullptr);
}

TEST_F(Respec, SlotLevelsFollowTheSchedules) {
    // Power {0, 0, 1, 3, 5, 7, 9}, AssignableBoost {2, 2, 4, 4, 4, 6, 8, 8, 8}.
    int* const* slots = &g_Schedules.powers.piAssignableBoost;
    struct Count {
        int level, count;
    } counts[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 5}, {8, 9}, {40, 9}};
    // Counts the schedule entries at or below the level: at 4 those are 2, 2, 4, 4, 4, so 5.
    // Levels past the last entry keep the full 9.
    for (const Count& k : counts) EXPECT_EQ(respecScheduleCount(slots, k.level), k.count) << k.level;
    struct Prev {
        int from, to;
    } prevs[] = {{0, 0}, {-2, -2}, {2, 0}, {4, 2}, {6, 4}, {8, 6}, {9, 8}};
    // Gives the nearest slot level strictly below: 9 leads to 8 and 8 to 6. From 2 there is none
    // and the result is 0; values of 0 or less come back unchanged.
    for (const Prev& k : prevs) EXPECT_EQ(respecPrevSlotLevel(k.from), k.to) << k.from;
    open(9);
    w()->level = 0;
    // Each row is the level, the slots to place there and the slots still to come after it. At
    // level 4 three are placed; with the two from level 2 that makes 5 of 9, so 4 remain.
    const int expected[][3] = {{2, 2, 7}, {4, 3, 4}, {6, 1, 3}, {8, 3, 0}};
    for (const auto& e : expected) {
        respecNextSlotLevel();
        EXPECT_EQ(w()->level, e[0]);
        EXPECT_EQ(levelSpec().slotsLeft, e[1]) << e[0];
        EXPECT_EQ(respec().slotsAfterLevel, e[2]) << e[0];
        // The level's slots counted as bought, as placing them does.
        Power* bolt = workingPower("Vera_Blast.Spark.Spark_Bolt");
        if (!bolt)
            bolt = character_BuyPower(character_FindPowerSet(w(), set("Vera_Blast.Spark")), w(),
                                      power("Vera_Blast.Spark.Spark_Bolt"));
        // The next level's number is what the schedule allows minus what was bought, so without
        // this addition the slots of earlier levels would be offered again.
        bolt->iExtraSlots += levelSpec().slotsLeft;
        respec().lastSlotLevel = w()->level;
    }
    // Back from the last level without staying undoes the placements of the level before.
    Power* bolt = workingPower("Vera_Blast.Spark.Spark_Bolt");
    bolt->iExtraSlots = 0;
    // Only the first five passes add a slot: from i = 5 on, the || skips power_AddBoostSlot.
    // slotPowers then names the bolt five times, once per slot, and stepping back takes entries
    // off its end: 5 - 3 = 2, then 2 - 1 = 1.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(i >= 5 || power_AddBoostSlot(bolt));
        if (i < 5) respec().slotPowers.push_back(bolt);
    }
    EXPECT_EQ(respecStepBackSlotLevel(true), 3) << "level 8's three, staying on it";
    EXPECT_EQ(w()->level, 8);
    EXPECT_EQ(bolt->iExtraSlots, 2);
    EXPECT_EQ(respecStepBackSlotLevel(false), 1) << "then level 6's one";
    EXPECT_EQ(w()->level, 6);
    EXPECT_EQ(respec().slotPowers.size(), 1u);
    EXPECT_EQ(bolt->iExtraSlots, 1);
}

TEST_F(Respec, AppliedChoicesStopAtFiveAddedOrMaxBoosts) {
    open(9);
    Power* bolt = character_BuyPower(character_FindPowerSet(w(), set("Vera_Blast.Spark")), w(),
                                     power("Vera_Blast.Spark.Spark_Bolt"));
    // The number added is the smallest of what was asked, 5 less the slots already bought and 6
    // less the slots present. Asking for 4 with 3 bought adds 2; asking for 3 with 5 slots present
    // adds 1.
    struct Case {
        const char* name;
        int slots, bought, asked, added;
    } cases[] = {
        {"room for all", 1, 0, 2, 2},
        {"five added at most", 1, 3, 4, 2},
        {"MaxBoosts 6 reached", 5, 0, 3, 1},
        {"already full", 6, 0, 1, 0},
    };
    for (const Case& k : cases) {
        levelSpecClearSlotChoices();
        // Emptied per case, since the size checked below must count only the slots added in this
        // pass.
        respec().slotPowers.clear();
        eaSetSize(&bolt->ppSlots, k.slots);
        bolt->iExtraSlots = k.bought;
        levelSpec().slotsLeft = 0;
        LevelSlotRecord* r = new LevelSlotRecord{};
        r->power = bolt;
        r->added = k.asked;
        levelSpec().records.push_back(r);
        respecApplySlotChoices();
        EXPECT_EQ(bolt->iExtraSlots, k.bought + k.added) << k.name;
        EXPECT_EQ(eaSize(&bolt->ppSlots), k.slots + k.added) << k.name;
        EXPECT_EQ(respec().slotPowers.size(), size_t(k.added)) << k.name;
    }
    levelSpecClearSlotChoices();
    // Takes back the slots recorded in slotPowers. The last case recorded none, so the bolt keeps
    // its six and only the bought count must be 0.
    respecClearAddedSlots();
    EXPECT_EQ(bolt->iExtraSlots, 0);
    EXPECT_EQ(eaSize(&bolt->ppSlots), 6 - 0) << "the last case's six slots had none added";
}

// The placement step's moves over a working bolt with three slots, the inventory and the pile.
class RespecPlace : public Respec {
protected:
    void SetUp() override {
        Respec::SetUp();
        open(9);
        bolt = character_BuyPower(character_FindPowerSet(w(), set("Vera_Blast.Spark")), w(),
                                  power("Vera_Blast.Spark.Spark_Bolt"));
        // Growing the array gives three empty slots without counting any as bought, so they do not
        // appear among the added slots.
        eaSetSize(&bolt->ppSlots, 3);
        setIndex = bolt->pOwnerSet->iIndex;
        // open() leaves the working character at level 0, which would let the level rule refuse
        // the enhancements used here; the moves need level 9 and a usable inventory of ten
        // positions.
        w()->level = 9;
        w()->boostInventorySize = 10;
    }
    // Returns a reference into the array, so a test can place an enhancement directly and skip the
    // drop rules. It must then set ppowParent itself.
    Boost*& slot(int i) { return bolt->ppSlots[i]; }
    bool toSlot(int fromKind, int fromIndex, int slotIndex, int fromSlot = 0) {
        // A slot is addressed by set, power and slot index, while the inventory and the pile need
        // an index only, so their first two numbers are 0.
        if (fromKind == kRespecCellSlot)
            return respecMove(kRespecCellSlot, setIndex, bolt->iIndex, fromSlot, kRespecCellSlot, setIndex,
                              bolt->iIndex, slotIndex);
        return respecMove(fromKind, 0, 0, fromIndex, kRespecCellSlot, setIndex, bolt->iIndex, slotIndex);
    }
    Power* bolt = nullptr;
    int setIndex = 0;
};

TEST_F(RespecPlace, ASetPieceDropsOntoItsOwnSlotOnly) {
    // Slot 0 already holds the piece. A second copy in slot 1 or 2 would put the same piece into
    // one power twice, while dropping it on slot 0 replaces the first and keeps it single.
    slot(0) = make(&piece, 9);
    slot(0)->ppowParent = bolt;
    Boost* second = make(&piece, 9);
    respec().pile.push_back(second);
    struct Case {
        int slot;
        bool accepted;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& k : cases) EXPECT_EQ(respecSlotAccepts(w(), bolt, k.slot, second), k.accepted) << k.slot;
    // A refused move must leave the pile as it was: the next line still finds the same piece at
    // index 0.
    EXPECT_FALSE(toSlot(kRespecCellPile, 0, 1));
    ASSERT_TRUE(toSlot(kRespecCellPile, 0, 0));
    EXPECT_EQ(slot(0), second);
    EXPECT_EQ(second->ppowParent, bolt);
    ASSERT_EQ(respec().pile.size(), 1u) << "the replaced piece joined the pile";
    // The parent is cleared when an enhancement leaves its slot; otherwise the pile entry would
    // still claim to sit in the bolt.
    EXPECT_EQ(respec().pile[0]->ppowParent, nullptr);
}

TEST_F(RespecPlace, TheDropRulesOfTheCells) {
    struct Case {
        const char* name;
        int level;       // of the dragged enhancement
        int workingLevel;
        bool accepted;
    } cases[] = {
        {"within its levels", 9, 9, true},
        {"too high for the level", 30, 9, false},
        {"too low for the level", 0, 40, false},
    };
    for (const Case& k : cases) {
        Boost* b = make(&dmg, k.level);
        w()->level = k.workingLevel;
        EXPECT_EQ(respecSlotAccepts(w(), bolt, 0, b), k.accepted) << k.name;
        boost_Destroy(b);
    }
    w()->level = 9;
    Boost* unfit = make(&dmg, 9);
    // The allowed list belongs to the shared definition, so it is changed under the existing
    // enhancement. Only the origin is left, and that alone does not fit the bolt; the type is
    // pushed back right after for the moves below.
    eaiDestroy(&dmg.pBoostsAllowed);
    eaiPush(&dmg.pBoostsAllowed, 0);  // no type the bolt takes
    EXPECT_FALSE(respecSlotAccepts(w(), bolt, 0, unfit));
    eaiPush(&dmg.pBoostsAllowed, 1);
    boost_Destroy(unfit);
    // A slotted enhancement never lands on an occupied slot or position; onto an empty one it moves.
    slot(0) = make(&dmg, 9, 0, 4);
    slot(0)->ppowParent = bolt;
    slot(1) = make(&other, 9, 0, 5);
    slot(1)->ppowParent = bolt;
    w()->boosts[2] = make(&other, 9, 0, 7);
    // Both refusals have a slot as the source and an occupied target. The inventory may swap with
    // a slot further down, but a slotted enhancement only moves to an empty place.
    EXPECT_FALSE(toSlot(kRespecCellSlot, 0, 1, 0));
    EXPECT_FALSE(respecMove(kRespecCellSlot, setIndex, bolt->iIndex, 0, kRespecCellInventory, 0, 0, 2));
    Boost* moving = slot(0);
    ASSERT_TRUE(toSlot(kRespecCellSlot, 0, 2, 0));
    EXPECT_EQ(slot(0), nullptr);
    EXPECT_EQ(slot(2), moving);
    ASSERT_TRUE(respecMove(kRespecCellSlot, setIndex, bolt->iIndex, 2, kRespecCellInventory, 0, 0, 3));
    EXPECT_EQ(w()->boosts[3], moving);
    EXPECT_EQ(moving->ppowParent, nullptr);
    EXPECT_EQ(moving->idx, 4) << "the origin index travels with it";
    // Positions past the usable ones take nothing.
    EXPECT_FALSE(respecMove(kRespecCellInventory, 0, 0, 3, kRespecCellInventory, 0, 0, 12));
    // Inventory to a slot swaps; the pile takes from both.
    Boost* held = slot(1);
    ASSERT_TRUE(respecMove(kRespecCellInventory, 0, 0, 3, kRespecCellSlot, setIndex, bolt->iIndex, 1));
    // The swap carries the occupant back to the position the other came from, position 3, and
    // clears its parent there.
    EXPECT_EQ(slot(1), moving);
    EXPECT_EQ(w()->boosts[3], held);
    EXPECT_EQ(held->ppowParent, nullptr);
    ASSERT_TRUE(respecMove(kRespecCellInventory, 0, 0, 3, kRespecCellPile, 0, 0, -1));
    ASSERT_TRUE(respecMove(kRespecCellSlot, setIndex, bolt->iIndex, 1, kRespecCellPile, 0, 0, -1));
    EXPECT_EQ(w()->boosts[3], nullptr);
    EXPECT_EQ(slot(1), nullptr);
    EXPECT_EQ(respec().pile.size(), 2u);
    // Moving within the pile is refused, as the pile has no places to choose; the -1 used for it
    // as a target means no particular position.
    EXPECT_FALSE(respecMove(kRespecCellPile, 0, 0, 0, kRespecCellPile, 0, 0, -1));
    // From the pile onto a position: the previous occupant joins the pile.
    ASSERT_TRUE(respecMove(kRespecCellPile, 0, 0, 0, kRespecCellInventory, 0, 0, 2));
    // One entry left the pile and the occupant of position 2 joined it, so the count stays at 2.
    EXPECT_EQ(respec().pile.size(), 2u);
}

TEST_F(RespecPlace, ThePileSortsStablyAndCarriesItsValue) {
    struct Entry {
        const BasePower* def;
        // The sort key is level plus combines, so 4 with one combine ties with a plain 5. The
        // table puts the entries out of order and holds two equal ones, at 2 and 4, to show that
        // their order survives.
        int level, combines;
    } entries[] = {{&other, 5, 0}, {&dmg, 4, 1}, {&dmg, 5, 0}, {&dmg, 3, 0}, {&dmg, 5, 0}};
    for (const Entry& e : entries) respec().pile.push_back(make(e.def, e.level, e.combines));
    Boost* firstTie = respec().pile[2];
    Boost* secondTie = respec().pile[4];
    respecSortPile();
    const std::vector<Boost*>& pile = respec().pile;
    // "Veraviri_Acc" before "Veraviri_Dmg"; within Dmg by level + combines, the combined first
    // at a tie, equal entries in their order.
    EXPECT_EQ(pile[0]->ppowBase, &other);
    EXPECT_EQ(pile[1]->iLevel, 3);
    EXPECT_EQ(pile[2]->iNumCombines, 1);
    EXPECT_EQ(pile[3], firstTie);
    EXPECT_EQ(pile[4], secondTie);
    // A power of the dictionary stands for the enhancement the store row names.
    const BasePower* priced = power("Vera_Blast.Spark.Spark_Bolt");
    storeLoadFromText("", R"(
Item Priced_Six
{
	Power Vera_Blast Spark Spark_Bolt 5 0 0
	Sell 100
	Buy 40
}
)", "");
    // Destroys the entries of the sorting half, so the value below counts only the four pushed
    // next. The pointers held in pile are invalid from here on.
    respecFreePile();
    for (const Entry& e : {Entry{priced, 5, 0}, Entry{priced, 4, 1}, Entry{priced, 3, 0}, Entry{&dmg, 5, 0}})
        respec().pile.push_back(make(e.def, e.level, e.combines));
    // The rows matched are 5 + 0 and 4 + 1, each at the Sell price of 100 and not the Buy price of
    // 40. The level 3 entry and the unpriced definition have no row.
    EXPECT_EQ(respecPileValue(), 200) << "level + combines 5 has a row; the others add nothing";
    // The store is global, so the row loaded here must not stay for later tests.
    storeClearAll();
}

TEST_F(RespecPlace, TheInventoryStripCountsItsRows) {
    struct Case {
        int usable;
        int playerHeldAt;  // a position of the player's own inventory that holds one, or -1
        int rows;
    } cases[] = {{10, -1, 1}, {0, -1, 1}, {25, -1, 3}, {25, 44, 5}, {70, -1, 7}, {10, 69, 7}};
    for (const Case& k : cases) {
        w()->boostInventorySize = k.usable;
        // The enhancement goes into the player's own inventory while the usable size is set on the
        // working character, so both sources are tried apart.
        if (k.playerHeldAt >= 0) c->boosts[k.playerHeldAt] = make(&dmg, 5);
        EXPECT_EQ(respecInventoryRows(), k.rows) << k.usable << " " << k.playerHeldAt;
        if (k.playerHeldAt >= 0) {
            boost_Destroy(c->boosts[k.playerHeldAt]);
            c->boosts[k.playerHeldAt] = nullptr;
        }
    }
}

TEST_F(RespecPlace, TheConfirmationsNameThePileOrGoStraightToTheFinalQuestion) {
    respecFinishPressed();
    EXPECT_TRUE(dialogShown("RespecFinal"));
    // The final question from the first press has to go, or it would still be shown when the
    // second press is checked.
    dialogClearQueue(0);
    respec().pile.push_back(make(&dmg, 5));
    respecFinishPressed();
    // The warning names the number of enhancements that would be left over and their value. The
    // value is 0 here because no store row prices the definition; the LL makes it the 64-bit
    // argument the message is given.
    EXPECT_TRUE(dialogInQueue(localizedPrintf("RespecEnhancementWarning", 1, 0LL), nullptr));
    EXPECT_FALSE(dialogShown("RespecFinal"));
}

TEST_F(Respec, PlacementBackThenNextRebuildsThePileFromThePlayer) {
    Power* own = buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    // An enhancement and an empty slot: the pile must take the first and pass over the null.
    eaPush(&own->ppSlots, make(&dmg, 4, 0, 0));
    eaPush(&own->ppSlots, static_cast<Boost*>(nullptr));
    c->boosts[3] = make(&other, 6, 0, 3);
    c->boostInventorySize = 10;
    open(2);
    ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Bolt"));
    ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Arc"));
    ASSERT_EQ(respec().step, &respecChooseSlotsStep);
    // Slot levels of index 2: two slots, placed on the bolt, then Next to the placement.
    pointer(0, 0);
    // This first frame of the slot step moves the working character to the first slot level, 2,
    // which offers two slots. Adding slots before it has run would find none to place.
    respecChooseSlotsStep();
    ASSERT_EQ(levelSpec().slotsLeft, 2);
    Power* bolt = workingPower("Vera_Blast.Spark.Spark_Bolt");
    ASSERT_NE(bolt, nullptr);
    ASSERT_EQ(levelSpecAddSlot(bolt), 1);
    ASSERT_EQ(levelSpecAddSlot(bolt), 1);
    pointer(980, 740, true);
    respecChooseSlotsStep();
    ASSERT_EQ(respec().step, &respecPlaceStep);
    ASSERT_EQ(respec().pile.size(), 2u);
    // The pile is built from the player's slots first and then the inventory. ppowOriginal points
    // to the player's power for a slotted enhancement and is null for one from the inventory,
    // whose idx is its position.
    EXPECT_EQ(respec().pile[0]->ppowOriginal, own);
    EXPECT_EQ(respec().pile[1]->ppowOriginal, nullptr);
    EXPECT_EQ(respec().pile[1]->idx, 3);
    // One placed, then Back and Next: the placement is gone and the pile whole again.
    ASSERT_TRUE(respecMove(kRespecCellPile, 0, 0, 0, kRespecCellInventory, 0, 0, 0));
    pointer(40, 740, true);
    respecPlaceStep();
    EXPECT_EQ(respec().step, &respecChooseSlotsStep);
    EXPECT_TRUE(respec().pile.empty());
    EXPECT_EQ(w()->boosts[0], nullptr);
    EXPECT_EQ(levelSpec().slotsLeft, 2) << "the last slot level is placed again";
    // Back took the two placements away, so they are made anew before Next is pressed.
    ASSERT_EQ(levelSpecAddSlot(bolt), 1);
    ASSERT_EQ(levelSpecAddSlot(bolt), 1);
    pointer(980, 740, true);
    respecChooseSlotsStep();
    ASSERT_EQ(respec().step, &respecPlaceStep);
    EXPECT_EQ(respec().pile.size(), 2u);
    EXPECT_EQ(w()->boosts[0], nullptr);
    // Two and not four: going back must remove the added slots from the power, not merely forget
    // that they were placed.
    EXPECT_EQ(bolt->iExtraSlots, 2);
    EXPECT_NE(c->boosts[3], nullptr) << "the player's own enhancements are untouched";
    // The pile holds enhancements of its own, so placing and discarding them leaves the player's
    // slots and inventory as they were until the server answers.
    EXPECT_NE(own->ppSlots[0], nullptr);
}

// The build message after its patron, read back against the values written by hand.
TEST_F(Respec, TheBuildMessageCarriesItsFourteenFields) {
    // The player's bolt and the working bolt are two objects of one definition. The message names
    // places in the player's build through the first and places in the new build through the
    // second.
    Power* own = buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    eaPush(&own->ppSlots, make(&dmg, 9, 0, 0));
    c->boosts[6] = make(&other, 9, 0, 6);
    c->boosts[8] = make(&dmg, 9, 0, 8);
    open(9);
    ASSERT_TRUE(pickOwned("Vera_Blast.Spark", "Vera_Blast.Spark.Spark_Bolt"));
    Power* bolt = workingPower("Vera_Blast.Spark.Spark_Bolt");
    ASSERT_TRUE(power_AddBoostSlot(bolt));
    // power_AddBoostSlot changes only the power; the message takes its list of added slots from
    // slotPowers, so the entry is made by hand.
    respec().slotPowers.push_back(bolt);
    w()->level = 9;
    w()->boostInventorySize = 10;
    respecBuildPile();
    ASSERT_EQ(respec().pile.size(), 3u);  // slotted (bolt, slot 0), inventory 6, inventory 8
    // The inventory enhancement of position 6 into the bolt's slot; the slotted one into position 2.
    ASSERT_TRUE(respecMove(kRespecCellPile, 0, 0, 1, kRespecCellSlot, bolt->pOwnerSet->iIndex, bolt->iIndex, 0));
    // Index 0 is still the slotted enhancement, because the move above removed the entry behind
    // it. The one left over is then inventory position 8.
    ASSERT_TRUE(respecMove(kRespecCellPile, 0, 0, 0, kRespecCellInventory, 0, 0, 2));
    ASSERT_EQ(respec().pile.size(), 1u);
    commNewInputPacket();
    respecFinish();
    // Finishing only marks the respec as waiting. The answer handler acts on this flag, and the
    // player's build stays unchanged until then.
    EXPECT_TRUE(respecFlags().pending);
    Packet* p = sent();
    EXPECT_EQ(sentId(p), CLIENTINP_SEND_RESPEC);
    EXPECT_EQ(std::string(pktGetString(p)), "Class_Veraviri");  // 2
    EXPECT_EQ(std::string(pktGetString(p)), "Science");         // 3
    EXPECT_EQ(pktGetBits(p, 1), 1u) << "4: present with no patron badge (the server checks)";
    EXPECT_EQ(pktGetBitsPack(p, 4), 0u);  // 5
    EXPECT_EQ(pktGetBitsPack(p, 32), 2u) << "6: the secondary's first power and the bolt";
    EXPECT_EQ(pktGetBitsAuto(p), uint32_t(power("Vera_Ward.Shell.Shell_Skin")->crcFullName));  // 7
    EXPECT_EQ(pktGetBitsAuto(p), uint32_t(power("Vera_Blast.Spark.Spark_Bolt")->crcFullName));
    EXPECT_EQ(pktGetBitsPack(p, 32), 1u);  // 8
    EXPECT_EQ(pktGetBitsAuto(p), uint32_t(bolt->pDefinition->crcFullName));  // 9
    EXPECT_EQ(pktGetBitsPack(p, 32), 1u);  // 10
    EXPECT_EQ(pktGetBitsAuto(p), uint32_t(bolt->pDefinition->crcFullName));  // 11: power, slot, origin
    EXPECT_EQ(pktGetBitsPack(p, 32), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 32), 6u) << "its former inventory position";
    // This bit tells where an enhancement came from: 1 for the inventory, when the index before it
    // is a position, and 0 for a power, when the index is a slot and the power and set indices
    // follow.
    EXPECT_EQ(pktGetBitsPack(p, 1), 1u) << "no origin power";
    // Every position sends a bit, held or not, so the reader needs no count. Only position 2
    // carries more, the origin of the enhancement once slotted in the player's bolt.
    for (int k = 0; k < kCharacterBoostSlots; ++k) {  // 12
        const uint32_t held = pktGetBitsPack(p, 1);
        ASSERT_EQ(held, k == 2 ? 1u : 0u) << k;
        if (!held) continue;
        EXPECT_EQ(pktGetBitsPack(p, 32), 0u) << "its slot in the player's bolt";
        EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
        EXPECT_EQ(pktGetBitsPack(p, 32), uint32_t(own->iIndex));
        EXPECT_EQ(pktGetBitsPack(p, 32), uint32_t(own->pOwnerSet->iIndex));
    }
    EXPECT_EQ(pktGetBitsPack(p, 32), 1u);  // 13
    EXPECT_EQ(pktGetBitsPack(p, 32), 8u);  // 14
    EXPECT_EQ(pktGetBitsPack(p, 1), 1u);
    EXPECT_TRUE(pktEnd(p));
    pktFree(p);
    EXPECT_NE(c->boosts[6], nullptr) << "the player's inventory stays until the server agrees";
}

TEST_F(Respec, EachCountIsThatOfWhatFollowsIt) {
    open(9);
    // More bought powers than picks recorded, and a slot entry naming no working power.
    character_BuyPower(character_FindPowerSet(w(), set("Vera_Blast.Spark")), w(), power("Vera_Blast.Spark.Spark_Arc"));
    // This power belongs to no set of the working character, so an entry for it cannot be written.
    // The count must leave it out too, or the reader would take the next fields for the missing
    // entry.
    Power stray{};
    respec().slotPowers.push_back(&stray);
    Packet* packet = pktCreate(__FILE__, __LINE__);
    // Called directly, the writer begins with the count of chosen powers; the message id, class,
    // origin and patron come from the sending code around it.
    respecWriteBuild(packet, w());
    Packet* p = vtrtest::receivedCopy(packet);
    pktFree(packet);
    // Counts the recorded picks, not the powers owned: the arc was bought without a pick, so only
    // the secondary's first power is sent.
    ASSERT_EQ(pktGetBitsPack(p, 32), 1u);
    pktGetBitsAuto(p);
    EXPECT_EQ(pktGetBitsPack(p, 32), 0u) << "the stray slot entry is neither written nor counted";
    EXPECT_EQ(pktGetBitsPack(p, 32), 0u);
    for (int k = 0; k < kCharacterBoostSlots; ++k) ASSERT_EQ(pktGetBitsPack(p, 1), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 32), 0u) << "an empty pile sends 0";
    EXPECT_TRUE(pktEnd(p));
    pktFree(p);
    // stray is a local and is gone when TearDown runs, so its address must not stay in the list
    // that the reset goes through.
    respec().slotPowers.clear();
}

TEST_F(Respec, AFoundPatronIsSentByItsIndex) {
    // The player's badge words as the movement code keeps them: the third patron's owned.
    const EntMovementServices saved = entSvcMovement();
    EntMovementServices badges = saved;
    // The result says whether the badge is defined, and the word's top bit whether it is owned. An
    // undefined first patron must be passed over and not end the search.
    badges.badgeWord = [](const Entity*, const char* name, uint32_t* word) {
        *word = std::string(name) == "DeepCurrentPatron" ? 1u << 31 : 0;
        return std::string(name) != "VeilsEmbracePatron";  // the first is not even defined
    };
    entSvcSetMovement(badges);
    // The index counts from 0, so the third patron is 2; opening the respec stores the same
    // number.
    EXPECT_EQ(respecFindPatron(), 2);
    open(5);
    EXPECT_EQ(respec().patron, 2);
    EXPECT_EQ(respec().patronRaw, 2);
    entSvcSetMovement(saved);
}

TEST_F(Respec, TheAnswerActsOnlyWhilePendingAndKeepsTheInventoryOnARefusal) {
    struct Case {
        const char* name;
        bool pending, success;
        bool cancelSent, inventoryKept, failedDialog;
    } cases[] = {
        {"idle", false, true, false, true, false},
        {"refused", true, false, true, true, true},
        {"agreed", true, true, true, false, false},
    };
    for (const Case& k : cases) {
        respecResetForTests();
        dialogClearQueue(0);
        start_menu(MENU_RESPEC);
        // The agreed case destroys this enhancement, so it is made again only where it is missing.
        if (!c->boosts[0]) c->boosts[0] = make(&dmg, 5);
        open(5);
        // Set by hand in place of respecFinish, so the handler is tested without a build message
        // in the packet.
        respecFlags().pending = k.pending;
        commNewInputPacket();
        Packet* answer = pktCreate(__FILE__, __LINE__);
        pktSendBits(answer, 1, k.success ? 1 : 0);
        // Three marker bits follow the result. Reading them back as 5 afterwards shows that the
        // handler took exactly one bit and left the stream in step for the next reader.
        pktSendBits(answer, 3, 5);  // what follows is not read
        Packet* in = vtrtest::receivedCopy(answer);
        pktFree(answer);
        respecReceiveResult(in, 0);
        EXPECT_EQ(pktGetBits(in, 3), 5u) << k.name << ": one bit consumed";
        pktFree(in);
        EXPECT_FALSE(respecFlags().pending) << k.name;
        EXPECT_EQ(respec().initialised, !k.pending) << k.name;
        Packet* p = sent();
        // pktEnd is asked first, so an empty packet, as in the idle case, is never read for an id.
        EXPECT_EQ(!pktEnd(p) && sentId(p) == CLIENTINP_RESPEC_CANCEL, k.cancelSent) << k.name;
        pktFree(p);
        EXPECT_EQ(c->boosts[0] != nullptr, k.inventoryKept) << k.name;
        EXPECT_EQ(dialogShown("RespecFailed"), k.failedDialog) << k.name;
        EXPECT_EQ(menuRequested(), k.pending ? MENU_GAME : MENU_RESPEC) << k.name;
    }
}

}  // namespace

// The rare block through whole entity updates: the controlled player's task force, the player
// type and the interface skin, flags, pets, another player's supergroup with its tokens,
// recipes and special items, the leveling pact and the logout countdown.
#include <cstdint>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "character/character.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entlooksvc.h"
#include "entity/entlookrecv.h"
#include "entity/entplayer.h"
#include "entity/entrare.h"
#include "entity/grouprecords.h"
#include "entity/motion.h"
#include "entity/supergroup.h"
#include "support/entity/lookkit.h"
#include "system/log.h"
#include "system/timing.h"

using namespace enttest;

namespace {

// Fixture that sends the rare block inside complete entity updates. make creates an entity with
// packet 1, and send then applies a described block under a chosen packet id, so ids from 2 upward
// are newer than the creation. LookDoubles stands in for the interface and records its calls in a
// log that the tests compare.
class EntRare : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        // No time passes, so logout countdowns keep the value they were given.
        TIMESTEP = 0;
        entLookInstall();
    }
    void TearDown() override {
        EntTest::TearDown();
        // The receivers keep state outside the entities, such as the interface skin, which would
        // otherwise carry over into the next test.
        entLookRecvResetForTests();
        entRareResetForTests();
    }
    // Builds an update holding the rare block. The power customization and ragdoll blocks are sent
    // with empty contents because they share the stream with it. r is captured by value, since the
    // writer runs after this function has returned.
    static UpdateDesc rare(const RareDesc& r) {
        UpdateDesc u;
        u.hasRareBits = u.hasRareBlock = true;
        u.powerCustBlock = [](Packet* p) { writePowerCust(p, PowerCustDesc{}); };
        u.rareBlock = [r](Packet* p) { writeRare(p, r); };
        u.ragdollBlock = [](Packet* p) { writeRagdoll(p, {}); };
        return u;
    }
    // Sends a block that is expected to decode fully, and checks that every bit was used and that
    // nothing failed. A test that expects a failure has to call update itself.
    int send(uint32_t packet, int64_t id, const RareDesc& r) {
        const int result = update(packet, id, rare(r));
        EXPECT_EQ(remaining, 0);
        EXPECT_FALSE(failed);
        EXPECT_FALSE(Doubles::desynced());
        return result;
    }
    Entity* make(const CreateDesc& c, int64_t id) {
        UpdateDesc u = creating(c);
        u.ragdollBlock = [](Packet* p) { writeRagdoll(p, {}); };
        EXPECT_EQ(update(1, id, u), 1);
        return entFromId(int(id));
    }
    Entity* own() { return make(player(4100, true, "Veraviri"), 5); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the doubles
    // outlast the install and the resets.
    LookDoubles look;
};

TEST_F(EntRare, LogoutPetInfoAndFlags) {
    // The owner is created first so that the references in the pet block have an entity to resolve
    // to.
    Entity* owner = make(critter(7, "Ovanu"), 7);
    Entity* e = make(critter(20, "Tarimoru"), 20);
    RareDesc r;
    r.petPresent = true;
    r.owner = 7;
    r.creator = 7;
    r.petFlag1 = r.petFlag = r.petFlag2 = true;
    r.petName = "Kesh";
    r.petValue = 1;
    r.petText = "guard";
    r.logoutPresent = true;
    r.loggingOut = true;
    r.logoutSeconds = 5;
    r.noCollision = r.selectable = r.noDraw = r.alwaysCon = true;
    r.contact = 3;
    r.name = "Tarimoru the Second";
    ASSERT_EQ(send(2, 20, r), 1);
    // The timer counts steps of 1/30 s: 5 seconds become 150.
    EXPECT_FLOAT_EQ(e->logoutTimer, 150.0f);
    EXPECT_TRUE(e->entFlags & kEntFlagLoggingOut);
    EXPECT_EQ(erGetEnt(e->erOwner), owner);
    EXPECT_EQ(erGetEnt(e->erCreator), owner);
    EXPECT_EQ(e->entFlags & (kEntFlagPet1 | kEntFlagPet2), kEntFlagPet1 | kEntFlagPet2);
    EXPECT_STREQ(e->petName, "Kesh");
    // The contact value 3 is expected to give both the contact and the pseudo NPC flag.
    EXPECT_EQ(e->entFlags & (kEntFlagSelectable | kEntFlagNoDraw | kEntFlagAlwaysCon | kEntFlagContact | kEntFlagPseudoNpc),
              kEntFlagSelectable | kEntFlagNoDraw | kEntFlagAlwaysCon | kEntFlagContact | kEntFlagPseudoNpc);
    EXPECT_TRUE(e->motion->fly_flags & kMotionNoCollision);
    EXPECT_STREQ(e->name, "Tarimoru the Second");

    // Present bit 0: both references and both pet bits go.
    RareDesc cleared;
    ASSERT_EQ(send(3, 20, cleared), 1);
    EXPECT_EQ(e->erOwner, 0u);
    EXPECT_EQ(e->erCreator, 0u);
    EXPECT_EQ(e->entFlags & (kEntFlagPet1 | kEntFlagPet2), 0u);
    EXPECT_EQ(e->petFlag, 0);
    EXPECT_EQ(e->petName, nullptr);
    EXPECT_FALSE(e->motion->fly_flags & kMotionNoCollision);
    EXPECT_FLOAT_EQ(e->logoutTimer, 150.0f);  // no logout block: the countdown stays

    // An older block is read whole and changes nothing, its own logout group included.
    RareDesc later = r;
    later.logoutSeconds = 9;
    // Packet 1 is older than packet 3. Applied, it would set the countdown to 9 x 30 = 270 and
    // bring the owner back.
    ASSERT_EQ(send(1, 20, later), 1);
    EXPECT_EQ(e->erOwner, 0u);
    EXPECT_FLOAT_EQ(e->logoutTimer, 150.0f);
}

TEST_F(EntRare, ThePlayerTypeOfTheControlledPlayerPicksTheSkin) {
    Entity* e = own();
    struct Case {
        uint32_t type, progress;
        int skin;
        std::vector<std::string> log;
    };
    // The order matters, as each row is compared with the type and progress left by the row
    // before. The first row changes nothing and logs nothing. After that each change sets the skin
    // again, even from 2 to 2, while the tabs follow only when the skin is 0 or 1.
    const Case cases[] = {
        {0, 0, 0, {}},
        {1, 0, 1, {"skin 1", "tabs 1"}},
        {1, 4, 2, {"skin 2"}},
        {0, 2, 2, {"skin 2"}},
        {0, 3, 0, {"skin 0", "tabs 0"}},
    };
    uint32_t packet = 2;
    for (const Case& c : cases) {
        // The log is shared by the whole test, so it is emptied to hold only this row's calls.
        LookDoubles::log().clear();
        RareDesc r;
        r.controlled = true;
        r.playerType = c.type;
        r.progress = c.progress;
        r.byLocation = 1;
        ASSERT_EQ(send(packet++, 5, r), 1);
        EXPECT_EQ(entRareUiSkin(), c.skin) << c.type << " " << c.progress;
        EXPECT_EQ(LookDoubles::log(), c.log) << c.type << " " << c.progress;
        EXPECT_EQ(e->pl->playerType, int(c.type));
        EXPECT_EQ(e->pchar->playerTypeByLocation, 1);
    }
}

TEST_F(EntRare, TheControlledPlayersTaskForce) {
    Entity* e = own();
    RareDesc r;
    r.controlled = true;
    r.tfPresent = r.tfActive = true;
    r.tfValues[0] = 3;
    r.tfValues[1] = 4;
    // The third value is the task force's id.
    r.tfValues[2] = 77;
    r.tfName = "Lisovar Strike";
    r.tfCostumeBit = r.tfHasCostume = true;
    r.tfCostume = 515;
    r.tfInfo = true;
    r.tfTexts[0] = "Arc";
    r.tfTexts[1] = "By";
    r.tfTexts[2] = "Note";
    // The first two info values go to the arc display with the three texts; the last two are kept
    // on the entity.
    r.tfInfoValues[0] = 1;
    r.tfInfoValues[1] = 2;
    r.tfInfoValues[2] = 30;
    r.tfInfoValues[3] = 40;
    r.tfValue = 6;
    r.tfHasValues = true;
    // One bit per challenge, with values sent only for the set bits, lowest first: bit 1 takes 60
    // and bit 4 takes 8.
    r.tfMask = (1u << 1) | (1u << 4);
    r.tfMaskValues = {60, 8};
    // Taken before the send, so the end time worked out from the 60 second duration cannot be
    // earlier than before + 60.
    const uint32_t before = timerSecondsSince2000();
    ASSERT_EQ(send(2, 5, r), 1);
    TaskForce* tf = e->taskforce;
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(e->taskforceActive, 1);
    EXPECT_EQ(tf->id, 77);
    EXPECT_STREQ(tf->name, "Lisovar Strike");
    EXPECT_EQ(costumeValue(tf->costume), 515u);
    EXPECT_EQ(e->taskforceValue2, 30);
    EXPECT_EQ(e->taskforceValue3, 40);
    EXPECT_EQ(LookDoubles::log().back(), "arc 1 2 Arc By Note");
    EXPECT_EQ(e->taskforceValue, 6);
    // Challenge 2 (bit 1) is a duration made a time; challenge 5 a plain value.
    EXPECT_TRUE(taskforce_HasChallenge(e, 2));
    EXPECT_GE(taskforce_ChallengeValue(e, 2), int(before + 60));
    EXPECT_EQ(taskforce_ChallengeValue(e, 5), 8);
    EXPECT_FALSE(taskforce_HasChallenge(e, 3));
    EXPECT_EQ(taskforce_ChallengeValue(e, 3), 0);
    // Challenges are numbered from 1, so 0 maps to no mask bit and must be refused.
    EXPECT_FALSE(taskforce_HasChallenge(e, 0));

    // Without the costume bit the costume goes; without the present bit the state is cleared.
    r.tfCostumeBit = false;
    ASSERT_EQ(send(3, 5, r), 1);
    // tf is still the pointer from the first send: later blocks update or clear the same record
    // and do not replace it.
    EXPECT_EQ(tf->costume, nullptr);
    RareDesc off;
    off.controlled = true;
    ASSERT_EQ(send(4, 5, off), 1);
    EXPECT_EQ(e->taskforceActive, 0);
    EXPECT_EQ(tf->name, nullptr);
}

TEST_F(EntRare, AnotherPlayersSupergroup) {
    Entity* me = own();
    Entity* e = make(player(4200, false, "Kelvaro"), 9);
    RareDesc r;
    r.sgPresent = true;
    r.sgMember = 2;
    // Longer than the name field: 63 characters are kept and the rest is cut.
    r.sgName = std::string(70, 'q');
    r.sgEmblem = "Star";
    r.sgColor1 = 0x11223344;
    r.sgMounts = 3;
    r.sgHasTask = true;
    r.sgTokens = {{"Vosatoken", 5, 9}, {"vosatoken", 6, 1}};
    // Each entry is an unlimited flag, a count and a name. The second Ruzorecipe has count 0 and
    // must not reset the 2 already stored.
    r.sgRecipes = {{false, 2, "Ruzorecipe"}, {true, 0, "Ovalirecipe"}, {false, 0, "Ruzorecipe"}, {false, 4, "Unknown"}};
    r.sgSpecials = {{"Kelvaroitem", {1, 2, 3}}, {"Nothing", {4, 5, 6}}, {"Tanivoitem", {7, 8, 9}}};
    ASSERT_EQ(send(2, 9, r), 1);
    ASSERT_NE(e->supergroup, nullptr);
    Supergroup* sg = e->supergroup;
    EXPECT_EQ(e->sgMemberValue, 2);
    EXPECT_EQ(std::string(e->sgName), std::string(63, 'q'));
    EXPECT_STREQ(e->sgEmblem, "Star");
    EXPECT_EQ(e->sgColor1, 0x11223344u);
    EXPECT_EQ(sg->itemOfPowerMounts, 3);
    EXPECT_NE(sg->taskStatus, nullptr);
    // An exact comparison: a new task status updates the compass, and another player's block does
    // not touch the inventory windows.
    EXPECT_EQ(LookDoubles::log(), (std::vector<std::string>{"compass"}));
    // One token for both spellings, given the later values.
    ASSERT_EQ(eaSize(&sg->tokens), 1);
    EXPECT_EQ(entLookRules().rewardTokenValue(sg->tokens[0]), 6);
    // A count of 0 is passed over; the unlimited recipe is kept; unknown names drop.
    const auto* ruzo = static_cast<const DetailRecipe*>(LookDoubles::recipe("Ruzorecipe"));
    const auto* ovali = static_cast<const DetailRecipe*>(LookDoubles::recipe("Ovalirecipe"));
    ASSERT_NE(sgroup_FindRecipe(sg, ruzo), nullptr);
    EXPECT_EQ(sgroup_FindRecipe(sg, ruzo)->count, 2);
    EXPECT_EQ(eaSize(&sg->recipeItems), 2);
    ASSERT_NE(sgroup_FindRecipe(sg, ovali), nullptr);
    // An unlimited recipe is stored with count -1, whatever count came with it.
    EXPECT_EQ(sgroup_FindRecipe(sg, ovali)->count, -1);
    ASSERT_EQ(eaSize(&sg->specialItems), 2);
    // The unknown name in the middle takes no slot, so the third item sent is found at index 1.
    EXPECT_EQ(static_cast<SgSpecialItem*>(sg->specialItems[1])->values[2], 9);

    // Member value 0 reads nothing more and empties the name and emblem; the task status
    // without a has-task bit is released.
    RareDesc none;
    none.sgPresent = true;
    // The Supergroup record itself survives a member value of 0; sg is used again below.
    ASSERT_EQ(send(3, 9, none), 1);
    EXPECT_STREQ(e->sgName, "");
    EXPECT_STREQ(e->sgEmblem, "");
    EXPECT_EQ(e->sgMemberValue, 0);
    RareDesc again = r;
    again.sgHasTask = false;
    again.sgEmblem = "Moon";  // not a known emblem
    LookDoubles::log().clear();
    ASSERT_EQ(send(4, 9, again), 1);
    EXPECT_EQ(sg->taskStatus, nullptr);
    EXPECT_STREQ(e->sgEmblem, "");
    EXPECT_EQ(LookDoubles::log(), (std::vector<std::string>{"waypoints"}));

    // The own player's block refreshes the inventory windows.
    RareDesc mine = again;
    mine.controlled = true;
    LookDoubles::log().clear();
    // Packet id 2 is lower than the 4 just used for the other player, yet it is applied, because
    // the age of a block is judged per entity.
    ASSERT_EQ(send(2, 5, mine), 1);
    EXPECT_NE(me->supergroup, nullptr);
    EXPECT_EQ(LookDoubles::log(), (std::vector<std::string>{"inventory"}));
}

TEST_F(EntRare, ATaskStatusWithoutItsReaderFailsTheUpdate) {
    Entity* e = make(player(4200, false, "Kelvaro"), 9);
    EntLookUiServices ui = entLookUi();
    // The status has no length the receiver could use to skip it, so without its reader the stream
    // position is lost and the update has to fail.
    ui.taskStatusReceive = nullptr;
    entLookSetUi(ui);
    RareDesc r;
    r.sgPresent = true;
    r.sgMember = 1;
    r.sgHasTask = true;
    r.logoutPresent = true;
    r.logoutSeconds = 3;
    ASSERT_EQ(update(2, 9, rare(r)), 1);
    EXPECT_TRUE(failed);
    // The logout group follows the status in the stream. Read, it would have set 90; after the
    // failure it must stay unapplied.
    EXPECT_FLOAT_EQ(e->logoutTimer, 0.0f);
}

TEST_F(EntRare, TheLevelingPact) {
    // This player exists only so that the first pact member, sent by number without a name, can be
    // found among the entities.
    make(player(4300, false, "Sulemi"), 11);
    Entity* e = make(player(4200, false, "Kelvaro"), 9);
    RareDesc r;
    r.pactPresent = true;
    r.pactId = 12;
    // Three ways to name a member: 4300 is looked up, 4400 brings its own name and counts as not
    // here, and 4500 has neither and gets an empty name.
    r.pactMembers = {{4300, false, ""}, {4400, true, "Daruvo"}, {4500, false, ""}};
    ASSERT_EQ(send(2, 9, r), 1);
    ASSERT_NE(e->levelingPact, nullptr);
    EXPECT_EQ(e->levelingPactId, 12);
    // h refers into the pact record, which the second send drops, so it must not be used after
    // that.
    const GroupHeader& h = e->levelingPact->header;
    ASSERT_EQ(h.memberCount, 3);
    EXPECT_STREQ(h.memberNames[0], "Sulemi");
    EXPECT_EQ(h.memberHere[0], 1);
    EXPECT_STREQ(h.memberNames[1], "Daruvo");
    EXPECT_EQ(h.memberHere[1], 0);
    EXPECT_STREQ(h.memberNames[2], "");

    RareDesc off;
    // Present but with the default id and no members: this ends the pact, while a block without
    // the pact part would not mention it.
    off.pactPresent = true;
    ASSERT_EQ(send(3, 9, off), 1);
    EXPECT_EQ(e->levelingPact, nullptr);
    EXPECT_EQ(e->levelingPactId, 0);
}

// The level shift travels as an unsigned value plus 8: whatever the server sends, the shift
// stays an int, and a value past its range is refused and logged, the rest of the block read.
TEST_F(EntRare, TheCombatModifierShiftIsKeptWithinAnInt) {
    // Static because the log callback is a plain function pointer, and a lambda that captures a
    // local could not be passed as one.
    static std::vector<std::string> logged;
    logged.clear();
    logSetCallback([](int, const char* text) { logged.emplace_back(text); });
    Entity* e = make(player(4600, false, "Tavessi"), 13);
    ASSERT_NE(e->pchar, nullptr);
    // The shift is the wire value minus 8: 11 gives 3 and 0 gives -8. 0x80000007 gives exactly
    // INT32_MAX, and one more no longer fits. The refused rows rely on the row before them for the
    // shift that stays.
    const struct {
        uint32_t wire;
        int flag, shift;
        bool refused;
    } cases[] = {
        {11, 1, 3, false},
        {0, 1, -8, false},
        {0x80000007u, 1, INT32_MAX, false},
        {0x80000008u, 1, INT32_MAX, true},  // refused: the previous shift stays
        {0xFFFFFFFFu, 1, INT32_MAX, true},
    };
    uint32_t packet = 2;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.wire);
        logged.clear();
        RareDesc r;
        r.ignoreCombatMods = 1;
        r.combatModValue = k.wire;
        r.name = "Tavessi the Bold";
        ASSERT_EQ(send(packet++, 13, r), 1);
        EXPECT_EQ(e->pchar->ignoreCombatMods, k.flag);
        EXPECT_EQ(e->pchar->ignoreCombatModsLevelShift, k.shift);
        EXPECT_STREQ(e->name, "Tavessi the Bold");
        // Flushed first so that lines still waiting in the log reach the callback before they are
        // searched.
        logFlush();
        bool saw = false;
        for (const std::string& line : logged) saw = saw || line.find("Refused the combat-modifier level shift") != std::string::npos;
        EXPECT_EQ(saw, k.refused);
    }
    // Detached at the end, or later tests would keep adding lines to this test's list.
    logSetCallback(nullptr);
}

}  // namespace

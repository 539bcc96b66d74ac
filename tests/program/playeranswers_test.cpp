// What the map server's game commands and the message texts ask of the player entity, answered
// by the program's own installs: reward tokens, friends worded with the class and origin lists,
// a build switch, and a message worded by the entity's costume and side.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <string>

#include "app/lights.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/language/menumessages.h"
#include "costume/costume.h"
#include "file/file.h"
#include "movement/floaters.h"
#include "movement/playerstate.h"
#include "program.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

using namespace clienttest;

class PlayerAnswers : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // Veraviri of database id 4711, of class Class_Veravi and origin Zuvari: the first
        // of the program's tables while the test runs.
        me_ = enterGame(server);
        ASSERT_NE(me_, nullptr);
    }
    void TearDown() override {
        leave();
        Program::TearDown();
    }

    static void token(Packet* p, const char* name, uint32_t value, bool second) {
        pktSendBitsPack(p, 1, SERVER_SEND_TOKEN);
        pktSendString(p, name);
        pktSendBitsAuto(p, value);
        pktSendBitsAuto(p, second ? 1 : 0);
    }

    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(PlayerAnswers, RewardTokensFriendsAndBuildsReachThePlayersRecords) {
    ASSERT_TRUE(receive([](Packet* p) {
        token(p, "Arvi_Seal", 3, true);
        token(p, "arvi_seal", 5, true);  // the same token, found without regard to case
        token(p, "Oruvane_Mark", 1, false);
    }));
    auto** second = reinterpret_cast<RewardToken***>(&me_->pl->rewardList2);
    ASSERT_EQ(eaSize(second), 1);
    EXPECT_EQ((*second)[0]->val, 5);
    auto** first = reinterpret_cast<RewardToken***>(&me_->pl->rewardList1);
    ASSERT_EQ(eaSize(first), 1);
    EXPECT_TRUE(rewardtoken_NameIs((*first)[0], "Oruvane_Mark"));

    // A full friends list of one friend, offline, of class 0 and origin 0; then a second whose
    // class index is past the list.
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_FRIENDS);
        pktSendBitsPack(p, 1, 1);
        pktSendBitsPack(p, 1, 2);
        for (int i = 0; i < 2; ++i) {
            pktSendBits(p, 1, 1);
            pktSendBitsPack(p, 1, 90 + uint32_t(i));
            pktSendBits(p, 1, 0);
            pktSendString(p, i == 0 ? "Kesuno" : "Tolvari");
            pktSendBitsPack(p, 1, i == 0 ? 0 : 5);
            pktSendBitsPack(p, 1, 0);
        }
    }));
    ASSERT_NE(me_->friends, nullptr);
    const FriendList& friends = me_->friends->list;
    ASSERT_EQ(friends.count, 2);
    ASSERT_GE(friends.entries.size(), 2u);
    EXPECT_STREQ(friends.entries[0].name, "Kesuno");
    EXPECT_STREQ(friends.entries[0].className, "Class_Veravi");
    EXPECT_STREQ(friends.entries[0].origin, "Zuvari");
    EXPECT_EQ(friends.entries[1].className, nullptr);

    // The build switch sets the level the server gives; the level-up taken locally adds one to it
    // and to the build's level.
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SELECT_BUILD);
        pktSendBits(p, 4, 0);
        pktSendBits(p, 6, 11);
    }));
    EXPECT_EQ(me_->pchar->level, 11);
    ASSERT_NE(commGameCmdServices().characterApplyLevelUp, nullptr);
    commGameCmdServices().characterApplyLevelUp();
    EXPECT_EQ(me_->pchar->level, 12);
    EXPECT_EQ(me_->pchar->buildLevels[me_->pchar->currentBuild], 12);
}

// The map server's floating damage and texts float over the player's entity, and the client
// state it sets is the player state the death window follows.
TEST_F(PlayerAnswers, FloatingDamageTextsAndTheClientStateReachThePlayer) {
    constexpr int kMe = kOwnServerId;
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_FLOATING_DAMAGE);
        pktSendBitsPack(p, 1, kMe);  // source
        pktSendBitsPack(p, 1, kMe);  // target
        pktSendBitsPack(p, 1, 37);
        pktSendBits(p, 1, 0);        // no position
        pktSendBits(p, 1, 0);
        pktSendBitsPack(p, 1, SERVER_SEND_FLOATING_INFO);
        pktSendBitsPack(p, 1, kMe);
        pktSendString(p, "Veraviri");
        pktSendBitsPack(p, 2, 1);    // a plain floater
        pktSendF32(p, 2.0f);
        pktSendBitsPack(p, 32, 0);
        pktSendBitsPack(p, 1, SERVER_SET_CLIENT_STATE);
        pktSendBitsPack(p, 1, kPlayerStateDead);
        pktSendBitsPack(p, 1, 1);
    }));
    const EntFloaters* f = entFloaters(me_);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, 2);
    std::vector<std::string> texts = {f->list[0].text, f->list[1].text};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"-37", "Veraviri"})) << "damage shows as a loss";
    EXPECT_EQ(playerStateGet(), kPlayerStateDead);
    EXPECT_EQ(playerStateGetData(), 1);
    playerStateReceive(kPlayerStateSimple, 0);
}

// The found and level-up texts the map server floats pulse the keyboard lights; other texts,
// and the found inspiration that only plays a sound, leave them alone.
TEST_F(PlayerAnswers, FoundAndLevelUpTextsPulseTheKeyboardLights) {
    struct Case {
        const char* key;
        bool pulses;
    } cases[] = {
        {"FloatFoundEnhancement", true}, {"FloatFoundSalvage", true}, {"FloatLeveled", true},
        {"FloatFoundInspiration", false}, {"FloatMissionFailed", false}, {"Veraviri", false},
    };
    for (const Case& k : cases) {
        lightsResetForTests();
        ASSERT_TRUE(receive([&](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_SEND_FLOATING_INFO);
            pktSendBitsPack(p, 1, kOwnServerId);
            pktSendString(p, k.key);
            pktSendBitsPack(p, 2, 6);  // a found text
            pktSendF32(p, 2.0f);
            pktSendBitsPack(p, 32, 0);
        })) << k.key;
        EXPECT_EQ(lightsState()->effect, k.pulses ? 1 : 0) << k.key;
    }
    lightsResetForTests();
}

TEST_F(PlayerAnswers, TheGroupsViewFollowsTheEntityAndTheLookingForGroupClearGoesBack) {
    const GameCmdServices& game = commGameCmdServices();
    ASSERT_TRUE(game.playerGroups && game.playerLfgClear && game.entityNameByDbId && game.playerShapeshifted);
    me_->pl->lfgStatus = 9;
    me_->teamId = 3;
    me_->supergroupId = 12;
    const PlayerGroups* groups = game.playerGroups();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->teamId, 3);
    EXPECT_EQ(groups->supergroupId, 12);
    EXPECT_EQ(groups->lfgStatus, 9);
    game.playerLfgClear();
    EXPECT_EQ(me_->pl->lfgStatus, 0);
    me_->teamId = 0;
    EXPECT_EQ(game.playerGroups()->teamId, 0) << "rebuilt at every call";
    EXPECT_STREQ(game.entityNameByDbId(4711), "Veraviri");
    EXPECT_EQ(game.entityNameByDbId(4712), nullptr);
    me_->npcIndex = 2;
    EXPECT_TRUE(game.playerShapeshifted()) << "a player in an NPC's look";
}

TEST_F(PlayerAnswers, AMessageWordsTheEntityByItsCostumeAndSide) {
    game.write("texts/English/menuMessages.ms",
               "\"Gendered\", \"{Hero.Gender=female her|his}\"\r\n"
               "\"Align\", \"{Hero.Alignment}/{Hero.Type}/{Hero}\"\r\n");
    game.write("texts/menuMessages.types", "\"Gendered\" {Hero, %E}\n\"Align\" {Hero, %E}\n");
    fileResetForTests();
    loadMenuMessages(0);
    ASSERT_NE(me_->costume, nullptr);
    me_->costume->bodyType = 1;
    me_->pl->playerType = 1;
    me_->pl->playerSubtype = 2;
    char text[128];
    msPrintf(localizedGetMainStore(), text, sizeof text, "Gendered", me_);
    EXPECT_STREQ(text, "her");
    EXPECT_EQ(me_->gender, 3) << "the gender is kept on the entity";
    me_->costume->bodyType = 0;  // kept: the body no longer decides
    msPrintf(localizedGetMainStore(), text, sizeof text, "Gendered", me_);
    EXPECT_STREQ(text, "her");
    msPrintf(localizedGetMainStore(), text, sizeof text, "Align", me_);
    EXPECT_STREQ(text, "rogue/villain/Veraviri");
    MessageStore* store = localizedGetMainStore();
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
    fileResetForTests();
}

}  // namespace

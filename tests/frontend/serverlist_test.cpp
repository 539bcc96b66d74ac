// The server list: its order (a strict weak ordering, also with maximums of 0), the row states
// by load, the places of the rows, the scroll range, and the join of a server against the
// scripted account and character servers: failures back on the account screen with a message,
// the list and the queue on to the next state.
#include "frontend/serverlist.h"

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/startup.h"
#include "core/earray.h"
#include "frontend/agreement.h"
#include "frontend/login.h"
#include "keptloginsteps.h"
#include "protocol/accountserver.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "widgets/uidialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

AuthServerEntry entry(const char* name, int up, int users, int limit, int id = 1) {
    AuthServerEntry e{};
    e.id = uint8_t(id);
    e.up = uint8_t(up);
    e.users = uint16_t(users);
    e.userLimit = uint16_t(limit);
    e.address = 0x0100007F;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return e;
}

// Takes the servers by value, because sorting writes to the entries as well as ordering the
// pointers: a limit of 0 is replaced. The pointers lead into this copy, which must not grow while
// they are in use.
std::vector<std::string> sortedNames(std::vector<AuthServerEntry> servers) {
    std::vector<AuthServerEntry*> ptrs;
    for (AuthServerEntry& e : servers) ptrs.push_back(&e);
    serverListSort(ptrs.data(), int(ptrs.size()));
    std::vector<std::string> out;
    for (AuthServerEntry* e : ptrs) out.push_back(e->name);
    return out;
}

TEST(ServerListOrder, UpThenLoadRatioThenNamesFoldingOnlyAToZ) {
    struct Case {
        const char* what;
        std::vector<AuthServerEntry> servers;
        std::vector<std::string> order;
    };
    // Worked through: 60 of 100 is 0.6 and 100 of 1000 is 0.1, so Brisk leads with more users.
    // Among servers that are down load doesn't count, or cobalt with no users would come before
    // Brisk. In plain byte order 'C' comes before 'b' and 'Z' before '_'; folding to lower case
    // turns both round, which the last two cases rely on.
    const Case cases[] = {
        {"up before down", {entry("Aster", 0, 0, 100), entry("Brisk", 1, 90, 100)}, {"Brisk", "Aster"}},
        {"two down by name", {entry("cobalt", 0, 0, 0), entry("Brisk", 0, 5, 10)}, {"Brisk", "cobalt"}},
        {"lower ratio first", {entry("Aster", 1, 60, 100), entry("Brisk", 1, 100, 1000)}, {"Brisk", "Aster"}},
        {"equal ratios by name without case",
         {entry("Cinder", 1, 10, 100), entry("bramble", 1, 20, 200)},
         {"bramble", "Cinder"}},
        {"only A to Z fold: 'Z' reads as 'z', after '_'",
         {entry("a_", 1, 1, 10), entry("aZ", 1, 1, 10)},
         {"a_", "aZ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sortedNames(c.servers), c.order);
    }
}

// A maximum of 0 reads 4500 before any comparison, so the order is the same whatever order the
// servers came in (compared by counts, A < B < C < A would have no order at all).
TEST(ServerListOrder, AMaximumOfZeroReads4500InPlaceAndTheOrderIsTransitive) {
    // With 4500 for A's limit the ratios are about 0.02, 0.15 and 0.5, which gives A, B, C.
    std::vector<AuthServerEntry> servers = {entry("A", 1, 100, 0), entry("B", 1, 150, 1000),
                                            entry("C", 1, 50, 100)};
    // Starts in ascending order, as next_permutation needs to reach all six orders; the do loop
    // covers the first one as well.
    std::vector<int> perm = {0, 1, 2};
    do {
        std::vector<AuthServerEntry> shuffled;
        for (int i : perm) shuffled.push_back(servers[size_t(i)]);
        EXPECT_EQ(sortedNames(shuffled), (std::vector<std::string>{"A", "B", "C"}));
    } while (std::next_permutation(perm.begin(), perm.end()));
    AuthServerEntry zero = entry("Z", 1, 1, 0);
    AuthServerEntry* p = &zero;
    // A list of one needs no comparison, so this shows that the limit is replaced in the entry
    // itself and not merely while comparing.
    serverListSort(&p, 1);
    EXPECT_EQ(zero.userLimit, kServerUserLimitDefault);
}

TEST(ServerListRows, LoadStatesByUsersAndLimit) {
    struct Case {
        int up, users, limit, developer;
        int state;
    };
    // At a limit of 4500 the states change at 250, 1100 and 4500 users, and the rows test both
    // sides of the first two edges. Down wins over the developer flag. The last row has a limit of
    // 0 and counts as heavy, not full.
    const Case cases[] = {
        {0, 0, 100, 0, kRowDown},       {0, 0, 100, 1, kRowDown},      {1, 0, 4500, 0, kRowLight},
        {1, 249, 4500, 0, kRowLight},   {1, 250, 4500, 0, kRowMedium}, {1, 1099, 4500, 0, kRowMedium},
        {1, 1100, 4500, 0, kRowHeavy},  {1, 4500, 4500, 0, kRowFull},  {1, 4501, 4500, 1, kRowFullDeveloper},
        {1, 2000, 0, 0, kRowHeavy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up << " " << c.users << "/" << c.limit << " dev " << c.developer);
        // The developer column goes in through this global, which serverRowState reads besides the
        // entry.
        g_gameVars.quillan = c.developer;
        const AuthServerEntry e = entry("Aster", c.up, c.users, c.limit);
        EXPECT_EQ(serverRowState(&e), c.state);
    }
    // Put back, because the flag is global and would turn full rows into developer rows in later
    // tests.
    g_gameVars.quillan = 0;
    EXPECT_FALSE(serverRowOpen(kRowDown));
    EXPECT_FALSE(serverRowOpen(kRowFull));
    EXPECT_TRUE(serverRowOpen(kRowFullDeveloper)) << "a full server takes developers";
}

// Joins a server through the real login code, against account and character servers scripted in
// the test. The link, the dialogs and the login state are global, so they are reset before each
// test, and the link's own leftovers again after it.
class ServerJoin : public authtest::AuthLinkTest {
protected:
    void SetUp() override {
        AuthLinkTest::SetUp();
        dbResetForTests();
        dialogResetForTests();
        loginResetForTests();
        serverListResetForTests();
        authServerListClear();
        regSetAppString("", kAuthServerKeySetting);
    }
    // Undoes the changes while the link is still up; the base class takes its part down last. A
    // last server id left behind would move a row to the top in another test.
    void TearDown() override {
        authServerListClear();
        authLink()->lastServerId = 0;
        g_gameVars.auth[0] = '\0';
        dbResetForTests();
        dialogResetForTests();
        serverListResetForTests();
        AuthLinkTest::TearDown();
    }
    // Ids start at 1 and list indices at 0, so the server with id 3 is at index 2. The entries are
    // appended: a test that loops must clear the list first.
    static void addServers(int count, int port = 7010) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Veraviri%02d", i);
            AuthServerEntry e = entry(name, 1, 10, 100, i + 1);
            e.port = uint32_t(port);
            authServerListAdd(&e);
        }
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        // A dialog without a text becomes an empty string, since a std::string can't be made from
        // a null pointer.
        for (const Dialog* d : dialogQueueList()) out.push_back(d->text ? d->text : "");
        return out;
    }
    // Members are made before SetUp and destroyed after TearDown, so the resets in both fall
    // within this object's lifetime.
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(ServerJoin, RowsPlaceTheLastPlayedFirstAndScrollOnlyPastFourteen) {
    addServers(3);
    authLink()->lastServerId = 3;
    std::vector<ServerRowPlace> rows = serverListPlaces(0);
    ASSERT_EQ(rows.size(), 3u);
    // Id 3 is index 2, so that server takes the first place at 266. The others follow in list
    // order, 31 units apart.
    EXPECT_EQ(rows[0].index, 2);
    EXPECT_EQ(rows[0].y, 266);
    EXPECT_EQ(rows[1].index, 0);
    EXPECT_EQ(rows[1].y, 297);
    EXPECT_EQ(rows[2].y, 328);
    // 266 less 31 is 235. Three rows have a scroll range of 0 and are moved all the same:
    // serverListPlaces doesn't limit the offset, so its caller has to.
    EXPECT_EQ(serverListPlaces(31.4f)[0].y, 235) << "whole units";
    EXPECT_EQ(serverListScrollRange(14), 0);
    // Fourteen rows fit; the fifteenth adds one row's height of 31. With fewer rows the range
    // stays at 0 and doesn't go negative.
    EXPECT_EQ(serverListScrollRange(15), 31);
    EXPECT_EQ(serverListScrollRange(3), 0);
}

// Kinds 1 and 4 follow the training switch both ways; other kinds always show; a row that is
// not shown leaves no gap.
TEST_F(ServerJoin, TheTrainingSwitchHidesNormalServersAndShowsTrainingServers) {
    const int32_t kinds[] = {0, kAuthServerKindNormal, kAuthServerKindTraining, 2};
    for (int i = 0; i < 4; ++i) {
        AuthServerEntry e = entry("Veraviri", 1, 10, 100, i + 1);
        e.kind = kinds[i];
        authServerListAdd(&e);
    }
    struct Case {
        int training;
        std::vector<int> indices;
    };
    // The indices are those of the server list, not of the rows on screen: with one server hidden,
    // the third row still stands for index 3.
    const Case cases[] = {{0, {0, 1, 3}}, {1, {0, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.training);
        g_trainingRoom = c.training;
        std::vector<int> indices, ys;
        for (const ServerRowPlace& row : serverListPlaces(0)) {
            indices.push_back(row.index);
            ys.push_back(row.y);
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(ys, (std::vector<int>{266, 297, 328}));
    }
    g_trainingRoom = 0;
}

TEST_F(ServerJoin, NoPlayGrantEndsOnTheAccountScreenWithTheAccountServersKey) {
    using namespace authtest;
    AccountServer account;
    // The script sends the protocol version, waits for one request and refuses it. A request that
    // fails ends the script early, so the test fails on its checks instead of hanging here.
    account.run([](AccountServer& s) {
        s.protocolVersion(0x13572468, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        s.reply(Writer().u8(AC_PLAY_FAIL).u8(15).bytes);
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    // The scripted server has a port of its own, which must be set before connecting.
    authSetServerPort(account.port());
    ASSERT_TRUE(authConnect("127.0.0.1"));
    ASSERT_TRUE(authWaitForReply(AC_PROTOCOL_VER));
    addServers(1);  // the connection started a fresh list
    char error[kServerErrorSize];
    loginSetState(kLoginServerList);
    const int result = loginConnectShard(0, error, sizeof error);
    // Joined only after the call, because the script's thread has to answer the play request while
    // loginConnectShard waits for it.
    account.join();
    EXPECT_EQ(result, kLoginAccount);
    EXPECT_NE(error[0], 0);
    EXPECT_EQ(authLink()->socket, SocketHandle(0)) << "the account link is closed";
    // loginConnectShard only returns the next state and the text; loginAfterConnect is what queues
    // the message and settles the login state.
    loginAfterConnect(result, 0, error, sizeof error, "Veraviri00");
    EXPECT_EQ(loginState(), kLoginAccount);
    EXPECT_EQ(dialogs(), std::vector<std::string>{error});
}

TEST_F(ServerJoin, ARefusingCharacterServerShowsItsText) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        // The connection itself succeeds and the refusal comes as a text message, which must reach
        // the error buffer unchanged.
        s.sendText(DBSERVER_ERROR_TEXT, "CantConnectDbServer");
        s.serve(300);
    });
    addServers(1, server.port());
    char error[kServerErrorSize];
    loginSetState(kLoginServerList);
    const int result = loginConnectShard(0, error, sizeof error);
    EXPECT_EQ(result, kLoginAccount);
    EXPECT_STREQ(error, "CantConnectDbServer");
    loginAfterConnect(result, 0, error, sizeof error, "Veraviri00");
    EXPECT_EQ(dialogs(), std::vector<std::string>{"CantConnectDbServer"});
    EXPECT_EQ(loginState(), kLoginAccount);
    // A failed join leaves nothing chosen: the server's name stays empty and the index -1,
    // although both were passed to loginAfterConnect.
    EXPECT_STREQ(loginServerDisplayName(), "");
    EXPECT_EQ(loginChosenServer(), -1);
    server.finish();
}

TEST_F(ServerJoin, TheListOrTheQueueGoOnThroughTheNdaStep) {
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "queue" : "list");
        dbtest::CharServer server([queue](dbtest::Session& s) {
            if (!s.takeConnect()) return;
            if (queue) s.sendQueue(3, 9);
            else s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
            s.serve(300);
        });
        // Without this the server of the first turn would still be at index 0, with the port of a
        // script that has ended, and the second join would go there.
        authServerListClear();
        addServers(1, server.port());
        char error[kServerErrorSize];
        const int result = loginConnectShard(0, error, sizeof error);
        EXPECT_EQ(result, kLoginNda);
        // Both answers return the NDA step; where to go after it is kept apart, as the pending
        // state.
        EXPECT_EQ(loginPendingState(), queue ? kLoginQueue : kLoginCharacterSelect);
        loginAfterConnect(result, 0, error, sizeof error, "Veraviri00");
        EXPECT_EQ(loginChosenServer(), 0);
        EXPECT_STREQ(loginServerDisplayName(), "Veraviri00");
        EXPECT_STREQ(loginCurrentServerName(), "Veraviri00");
        // ndaStep works from the current login state, so the result of the join has to be set
        // first, as the front end's step would find it.
        loginSetState(result);
        ndaStep();
        EXPECT_EQ(loginState(), queue ? kLoginQueue : kLoginCharacterSelect);
        EXPECT_GT(loginQueueReadyTime(), 0);
        dbDisconnect();
        server.finish();
    }
}

// The join waits 90 seconds for the character server's answer; with "notimeout" it waits on.
// Each reading of the link's clock is a second later, so the wait's length is the count.
double g_fakeSeconds = 0;
// Adds before returning, so the first reading is 1 and each later one is a second more, however
// little real time has passed.
double fakeSeconds() { return g_fakeSeconds += 1; }

TEST_F(ServerJoin, TheCharacterServerIsAwaited90SecondsOrWithoutLimit) {
    for (bool noTimeout : {false, true}) {
        SCOPED_TRACE(noTimeout ? "notimeout" : "90 s");
        dbtest::CharServer server([](dbtest::Session& s) {
            if (!s.takeConnect()) return;
            // The server keeps the link up but sends no answer during this call. That silence has
            // to outlast the join's 90 clock readings, or the timed case would receive the queue
            // message.
            s.serve(1500);
            s.sendQueue(2, 9);
            s.serve(300);
        });
        authServerListClear();
        addServers(1, server.port());
        g_controlState.settings.notimeout = noTimeout;
        // Back to 0 for each turn, since the checks below take the final value as the number of
        // readings.
        g_fakeSeconds = 0;
        dbSetClock(&fakeSeconds);
        char error[kServerErrorSize];
        const int result = loginConnectShard(0, error, sizeof error);
        // The clock and the setting go back before the checks, so a failed check can't leave
        // either of them changed.
        dbSetClock(nullptr);
        g_controlState.settings.notimeout = 0;
        if (noTimeout) {
            EXPECT_EQ(result, kLoginNda) << "the late answer is taken";
            EXPECT_LE(g_fakeSeconds, 2) << "no deadline is looked at";
        } else {
            EXPECT_EQ(result, kLoginAccount);
            // The first reading is 1, so 90 seconds later is 91. The upper bound leaves room for
            // two further readings around the wait.
            EXPECT_GE(g_fakeSeconds, 91);
            EXPECT_LE(g_fakeSeconds, 93);
        }
        dbDisconnect();
        server.finish();
    }
}

// Back from the character select: off the character server, and logged in again with the
// remembered password for a fresh list; a refused login ends on the account screen.
TEST_F(ServerJoin, BackToTheServerListLogsInAgain) {
    using namespace authtest;
    // One script for both outcomes: protocol version, then the answer to the login. A refusal ends
    // it there; after an accepted login it also serves the request for the server list, with a
    // single server.
    auto serveLogin = [](AccountServer& s, bool refuse) {
        s.protocolVersion(0x13572468, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        if (refuse) {
            s.reply(Writer().u8(AC_LOGIN_FAIL).u8(3).bytes);
            return;
        }
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        if (!s.request(&req)) return;
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(1).u8(5);
        w.u8(5).u32(0x0100007F).u32(7010).u8(1).u8(0).u16(12).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
    };
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    {
        // loginBackToServerList takes no arguments, so a login has to have gone before it. The
        // braces end this first server before the others start.
        AccountServer first;
        first.run([&](AccountServer& s) { serveLogin(s, false); });
        authSetServerPort(first.port());
        ASSERT_TRUE(authLogin("veraviri", "Roreduzaro9"));
        first.join();
        // Closes the first link, so that what follows has to make a connection of its own.
        authDisconnect();
    }
    // Set separately, because authLogin was given its password directly and the way back takes it
    // from the login fields.
    loginFieldsSetPassword("Roreduzaro9");
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "accepted");
        dialogResetForTests();
        AccountServer again;
        again.run([&](AccountServer& s) { serveLogin(s, refuse); });
        authSetServerPort(again.port());
        // The name and the mode of 4 are there to be seen changing: after the call the name must
        // be empty and the mode 1, whether the login was accepted or refused.
        loginSetServerDisplayName("Tavenor Deep");
        loginSetState(kLoginCharacterSelect);
        loginSetCharSelectMode(4);
        loginBackToServerList();
        // The script must be finished before the checks; the login itself has already run to its
        // end inside loginBackToServerList.
        again.join();
        EXPECT_EQ(loginState(), refuse ? kLoginAccount : kLoginServerList);
        // A refusal tells the player with exactly one message, and a fresh list comes without one.
        // The dialogs were reset at the top of the loop, so the count is for this turn alone.
        EXPECT_EQ(dialogs().size(), refuse ? 1u : 0u);
        if (!refuse) {
            EXPECT_EQ(eaSize(&authLink()->servers), 1) << "the fresh list";
        }
        EXPECT_STREQ(loginServerDisplayName(), "");
        EXPECT_EQ(loginCharSelectMode(), 1);
        EXPECT_FALSE(dbIsConnected());
        authDisconnect();
    }
    // The login fields outlive the test, so the password is cleared for those that follow.
    loginFieldsSetPassword("");
}

// One acceptance is remembered at a time: accepting for dorianne drops veraviri's, and clearing
// leaves none. An empty name doesn't count as accepted even while another name is.
TEST(Agreement, OncePerExactNameAndRun) {
    agreementResetForTests();
    EXPECT_FALSE(agreementAcceptedFor("veraviri"));
    agreementAccept("veraviri");
    EXPECT_TRUE(agreementAcceptedFor("veraviri"));
    EXPECT_FALSE(agreementAcceptedFor("Veraviri")) << "the digest is over the exact bytes";
    agreementAccept("dorianne");
    EXPECT_FALSE(agreementAcceptedFor("veraviri")) << "another name replaces the digest";
    EXPECT_FALSE(agreementAcceptedFor(""));
    agreementClear();
    EXPECT_FALSE(agreementAcceptedFor("dorianne"));
}

}  // namespace

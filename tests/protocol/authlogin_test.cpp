// The login sequence against the scripted account server: the steps, the failure keys, a
// directly named character server and the retry.
#include "protocol/authlogin.h"

#include "accountserver.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "net/crypt.h"
#include "net/netlink.h"
#include "support/errorcapture.h"
#include "support/settingsfolder.h"
#include "system/osutil.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace authtest;

namespace {

constexpr uint32_t kConnectionId = 0x2468ACE0;
constexpr AuthTicket kTicket = {0x0BADCAFE, 0x00C0FFEE};
constexpr char kName[] = "Veraviri";
constexpr char kPassword[] = "Roreduzaro9";

// Polls the listener with a zero timeout. A connection waiting to be accepted makes the socket
// readable, so an attempt is noticed without accepting it.
bool connectionWaiting(SocketHandle listener) {
    SocketSet read;
    osSocketSetClear(&read);
    osSocketSetAdd(&read, listener);
    return osSocketSelect(&read, nullptr, nullptr, 0) == 1;
}

// field must have room for kCmdSettingTextSize characters. Longer text is cut and still
// terminated.
void setText(char* field, const char* text) {
    std::snprintf(field, kCmdSettingTextSize, "%s", text);
}

// The account server's side of one login: the protocol version, the login request, then either
// the failure (opcode and reason) or the ticket and a list of two servers.
void serveLogin(AccountServer& s, int failOpcode = -1, int reason = 0) {
    s.protocolVersion(kConnectionId, 30810, serverKey(0));
    Bytes req;
    if (!s.request(&req)) {
        ADD_FAILURE() << "no login request";
        return;
    }
    EXPECT_EQ(int(req[0]), AQ_LOGIN_MD5);
    // The default of -1 stands for a successful login. With a failure there is no list request to
    // wait for, so the script ends after the reply.
    if (failOpcode >= 0) {
        s.reply(Writer().u8(failOpcode).u8(reason).bytes);
        return;
    }
    s.reply(Writer().u8(AC_LOGIN_OK).u32(kTicket.first).u32(kTicket.second).bytes);
    if (!s.request(&req)) {
        ADD_FAILURE() << "no server-list request";
        return;
    }
    EXPECT_EQ(int(req[0]), AQ_SERVER_LIST_EXT);
    Writer w;
    // Two servers, the last used being 5. The first is up with 12 users and no limit; the second
    // is down with a limit of 100.
    w.u8(AC_SEND_SERVER_LIST).u8(2).u8(5);
    w.u8(5).u32(0x0100007F).u32(7010).u8(0).u8(0).u16(12).u16(0).u8(1).u8(0);
    w.u8(6).u32(0x0100007F).u32(7011).u8(0).u8(0).u16(0).u16(100).u8(0).u8(0);
    s.reply(w.bytes);
}

class LoginTest : public AuthLinkTest {
protected:
    void SetUp() override {
        AuthLinkTest::SetUp();
        (void)vtrtest::kSettingsHomeIsolated;
        // Drops the server key pinned by an earlier test, so each test begins without a pin.
        regSetAppString("", kAuthServerKeySetting);
        clearServers();
    }
    void TearDown() override {
        clearServers();
        // The hook is global, so one left in place would feed its text to later tests that read a
        // game file.
        osSetGameFileReadHook(nullptr);
        AuthLinkTest::TearDown();
    }
    static void clearServers() {
        // The three names are global settings too. Ending each at its first character empties it.
        g_gameVars.auth[0] = g_gameVars.db[0] = g_gameVars.cs[0] = '\0';
    }
    // Call this before authLogin, which takes the host from the settings and the port from
    // authSetServerPort.
    void useAccountServer(const AccountServer& server) {
        setText(g_gameVars.auth, "127.0.0.1");
        authSetServerPort(server.port());
    }
};

TEST_F(LoginTest, ALoginConnectsLogsInAndFetchesTheServerList) {
    AccountServer server;
    server.run([](AccountServer& s) { serveLogin(s); });
    useAccountServer(server);
    ASSERT_TRUE(authLogin(kName, kPassword));
    server.join();
    const AuthLink* link = authLink();
    EXPECT_NE(link->socket, 0);  // kept open for the play grant
    EXPECT_EQ(link->ticket.first, kTicket.first);
    ASSERT_EQ(eaSize(&link->servers), 2);
    EXPECT_EQ(link->servers[0]->port, 7010u);
    EXPECT_EQ(link->lastServerId, 5);
    EXPECT_EQ(authFailMessageKey(), nullptr);
    EXPECT_STREQ(authLoginAccountName(), kName);
    uint8_t digest[16];
    cryptMD5Init();
    cryptMD5Update(kPassword, std::strlen(kPassword));
    cryptMD5Final(digest);
    // What the login keeps is the MD5 of the password's characters without the terminating zero.
    EXPECT_EQ(std::memcmp(authLoginPasswordDigest(), digest, 16), 0);
}

// Every failure the login can meet and the key the login screen shows for it.
TEST_F(LoginTest, FailuresGiveTheirMessageKeysOnce) {
    struct Case {
        int opcode;
        int reason;
        const char* key;
    };
    // Known pairs of type and reason have a named key. The others get one built from the numbers:
    // opcode AC_LOGIN_FAIL is type 1, so reason 40 gives "AuthFail:Type1__Reason40".
    const Case cases[] = {
        {AC_LOGIN_FAIL, 33, "S_INCORRECT_AUTHKEY"},
        {AC_LOGIN_FAIL, 40, "AuthFail:Type1__Reason40"},
        {AC_LOGIN_FAIL, 18, "AuthFail:Type1__Reason18"},  // the table has no 18
        {AC_BLOCKED_ACCOUNT, 3, "S_INCORRECT_PWD"},
        {AC_ACCOUNT_KICKED, 13, "S_KICKED_DOUBLE_LOGIN"},
        {AC_SEND_SERVER_FAIL, 255, "AuthFail:Type5__Reason255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        AccountServer server;
        server.run([&](AccountServer& s) { serveLogin(s, c.opcode, c.reason); });
        useAccountServer(server);
        EXPECT_FALSE(authLogin(kName, kPassword));
        server.join();
        const char* key = authFailMessageKey();
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key, c.key);
        // Asking for the key uses it up, so the login screen shows a failure once. The numbers on
        // the link are not touched by this.
        EXPECT_EQ(authFailMessageKey(), nullptr);
        EXPECT_EQ(authLink()->failReason, c.reason);  // the reason stays
        authDisconnect();
    }
}

TEST_F(LoginTest, NoConnectionAndSilenceAreTheLinksFailures) {
    useFakeClock();
    authSetTimeouts(3.0, 1.0);
    SocketAddress bound;
    const SocketHandle closed = vtrtest::bindLoopback(true, &bound);  // never listening
    setText(g_gameVars.auth, "127.0.0.1");
    authSetServerPort(netPortOf(&bound));
    // The port is bound but nobody listens, so connecting is refused until the attempts run out on
    // the fake clock.
    EXPECT_FALSE(authLogin(kName, kPassword));
    EXPECT_STREQ(authFailMessageKey(), "AuthConnectFail");
    osSocketClose(closed);

    AccountServer silent;
    // The server accepts and says nothing. The client must be silent as well, since it waits for
    // the protocol version before it sends its login.
    silent.run([](AccountServer& s) { EXPECT_TRUE(s.quietFor(200)); });
    useAccountServer(silent);
    EXPECT_FALSE(authLogin(kName, kPassword));
    EXPECT_STREQ(authFailMessageKey(), "AuthTimeout");
    silent.join();
}

// A version this client does not speak fails the login instead of ending the program, and
// nothing goes to the server.
TEST_F(LoginTest, AnUnknownProtocolFailsTheLogin) {
    AccountServer server;
    server.run([](AccountServer& s) {
        s.protocolVersion(kConnectionId, 40000, serverKey(0));
        EXPECT_TRUE(s.quietFor(100));
    });
    useAccountServer(server);
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(authLogin(kName, kPassword));
    server.join();
    EXPECT_TRUE(errors.saw("unknown auth protocol: 40000"));
    // The link's own refusals have negative types and reasons and no named key, so the built form
    // shows the numbers with their signs.
    EXPECT_STREQ(authFailMessageKey(), "AuthFail:Type-2__Reason-3");
}

// With a character server named, the list is that one server on port 7000 and the account
// server is never asked, even when one is named too.
TEST_F(LoginTest, ADirectlyNamedCharacterServerIsTheOneEntry) {
    useFakeClock();
    SocketAddress bound;
    // A listening socket stands in for the account server, so that a mistaken connection would
    // succeed and wait there to be found.
    const SocketHandle listener = vtrtest::bindLoopback(true, &bound);
    ASSERT_TRUE(osSocketListen(listener, 1));
    setText(g_gameVars.auth, "127.0.0.1");
    authSetServerPort(netPortOf(&bound));
    struct Case {
        const char* var;
        const char* given;
        const char* name;
        uint32_t address;
    };
    // The leading "!" is dropped and the rest is taken literally as a host name, without the
    // branch lookup that a plain "test" gets. The expected address comes from the same
    // ipFromString, so the case does not depend on what that name resolves to.
    const Case cases[] = {
        {"db", "127.0.0.1", "127.0.0.1", 0x0100007F},
        {"cs", "127.0.0.1", "127.0.0.1", 0x0100007F},
        {"db", "!test", "test", ipFromString("test")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.var) + " " + c.given);
        // Every login empties the auth name, and the db or cs name of the previous case would
        // still be set, so all three are set up afresh.
        clearServers();
        setText(g_gameVars.auth, "127.0.0.1");
        setText(std::strcmp(c.var, "db") == 0 ? g_gameVars.db : g_gameVars.cs, c.given);
        ASSERT_TRUE(authLogin(kName, kPassword));
        const AuthLink* link = authLink();
        ASSERT_EQ(eaSize(&link->servers), 1);
        const AuthServerEntry* e = link->servers[0];
        EXPECT_EQ(e->id, kDirectServerId);
        EXPECT_EQ(e->port, uint32_t(kDirectCharServerPort));
        EXPECT_EQ(e->up, 1);
        EXPECT_EQ(e->userLimit, 1);
        EXPECT_STREQ(e->name, c.name);
        EXPECT_EQ(e->address, c.address);
        EXPECT_EQ(link->socket, 0);
        EXPECT_EQ(g_gameVars.auth[0], '\0');  // cleared
    }
    // The system completes connections to a listening socket by itself, so an attempt from any of
    // the three cases would still be pending here.
    EXPECT_FALSE(connectionWaiting(listener));  // no TCP connection came
    osSocketClose(listener);
}

// "test" names the branch's character server from the branch file.
TEST_F(LoginTest, TheTestNameIsTheBranchsCharacterServer) {
    // Answers every game-file read with this text, whatever the path. The copy is limited to the
    // caller's buffer and leaves out the terminating zero; the result is the number of bytes
    // given.
    osSetGameFileReadHook([](const char*, char* buf, int size) {
        const char text[] = "Branch: Roreduzaro\nAutoDb: 127.0.0.1\n";
        const int n = std::min(int(sizeof text - 1), size);
        std::memcpy(buf, text, size_t(n));
        return n;
    });
    setText(g_gameVars.db, "test");
    ASSERT_TRUE(authLogin(kName, kPassword));
    ASSERT_EQ(eaSize(&authLink()->servers), 1);
    // The entry carries the AutoDb value and not the word "test".
    EXPECT_STREQ(authLink()->servers[0]->name, "127.0.0.1");
    EXPECT_EQ(authLink()->servers[0]->address, 0x0100007Fu);
}

TEST_F(LoginTest, WithoutAnyServerNamedTheLoginCannotConnect) {
    EXPECT_FALSE(authLogin(kName, kPassword));
    EXPECT_STREQ(authFailMessageKey(), "AuthConnectFail");
}

TEST_F(LoginTest, TheRetryGoesOnWhileTheServerHoldsThePreviousLogin) {
    AccountServer server;
    server.run([](AccountServer& s) {
        // The first refusal goes to authLogin, the second and the final success to authLoginRetry.
        // Each try opens a new connection, so the server must accept again between them.
        serveLogin(s, AC_LOGIN_FAIL, kAuthReasonAlreadyLoggedIn);
        ASSERT_TRUE(s.acceptAnother());
        serveLogin(s, AC_LOGIN_FAIL, kAuthReasonAlreadyLoggedIn);
        ASSERT_TRUE(s.acceptAnother());
        serveLogin(s);
    });
    useAccountServer(server);
    EXPECT_FALSE(authLogin(kName, kPassword));
    authDisconnect();  // the front end closes the link before going back to the list
    // Takes only the password; the name is the one authLogin was given.
    EXPECT_TRUE(authLoginRetry(kPassword));
    server.join();
    EXPECT_EQ(eaSize(&authLink()->servers), 2);
}

TEST_F(LoginTest, TheRetryStopsAtOnceOnAnyOtherRefusal) {
    AccountServer server;
    server.run([](AccountServer& s) {
        serveLogin(s, AC_LOGIN_FAIL, kAuthReasonAlreadyLoggedIn);
        ASSERT_TRUE(s.acceptAnother());
        serveLogin(s, AC_LOGIN_FAIL, 3);  // S_INCORRECT_PWD
        EXPECT_TRUE(s.quietFor(50));
        // Watches for a further connection after the second refusal, as a retry that kept going
        // would open one.
        EXPECT_FALSE(s.anotherConnects(400));
    });
    useAccountServer(server);
    EXPECT_FALSE(authLogin(kName, kPassword));
    authDisconnect();
    EXPECT_FALSE(authLoginRetry(kPassword));
    EXPECT_STREQ(authFailMessageKey(), "S_INCORRECT_PWD");
    server.join();
}

TEST_F(LoginTest, TheRetryGivesUpOnADeadServerAfterFortyFiveSeconds) {
    useFakeClock();
    authSetTimeouts(0, 0.5);
    SocketAddress bound;
    const SocketHandle closed = vtrtest::bindLoopback(true, &bound);
    setText(g_gameVars.auth, "127.0.0.1");
    authSetServerPort(netPortOf(&bound));
    // Fails like the tries that follow, but gives the retry its account name. The clock is read
    // after it, so its own time does not count.
    EXPECT_FALSE(authLogin(kName, kPassword));
    const double start = FakeClock::now();
    EXPECT_FALSE(authLoginRetry(kPassword));
    EXPECT_GE(FakeClock::now() - start, kLoginRetrySeconds);
    // The try under way when the time runs out may finish, which is why up to one second more is
    // allowed.
    EXPECT_LT(FakeClock::now() - start, kLoginRetrySeconds + 1.0);
    EXPECT_STREQ(authFailMessageKey(), "AuthConnectFail");
    osSocketClose(closed);
}

TEST_F(LoginTest, TheRetryNeedsAClosedLinkANameAndAPassword) {
    EXPECT_FALSE(authLoginRetry(""));
    EXPECT_FALSE(authLoginRetry(nullptr));
    AccountServer server;
    server.run([](AccountServer& s) { serveLogin(s); });
    useAccountServer(server);
    ASSERT_TRUE(authLogin(kName, kPassword));
    server.join();
    // The name and password are in order here, so the open link alone is what makes the retry
    // refuse.
    EXPECT_FALSE(authLoginRetry(kPassword));  // the link is still open
}

}  // namespace

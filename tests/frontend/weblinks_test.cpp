// Web links, the token and the challenge relay, through the program's installs with a scripted
// web engine: the link table (escapes read back by an independent URI parser), the enciphered
// token, the ring of four challenges over the map server and the character server, the time-out,
// and the map server's token and answer commands wiped from the packet.
#include "frontend/weblinks.h"

#include <gtest/gtest.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/subsystems.h"
#include "file/conprint.h"
#include "frontend/fakewebengine.h"
#include "frontend/webbrowser.h"
#include "net/packet.h"
#include "protocol/authclient.h"
#include "protocol/charserver.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmds.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

extern "C" const bool vtrSubsystemFrontend;

using webtest::FakeWeb;

namespace {

uint32_t g_now = 1000;
std::vector<std::string> g_console;

class WebLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vtrSubsystemFrontend);
        appInstallProgram();
        // The subsystems install once per process, and a fixture that ran before may have reset
        // the tables since: the browser's own installs are made again.
        webBrowserInstall();
        gameCmdsInstall();  // as the map link does when it connects
        FakeWeb::get().reset();
        webBrowserSetEngine(&webtest::fakeWebEngine());
        webBrowserReset();
        webLinksReset();
        webAuthSetClock([] { return g_now; });
        g_now = 1000;
        g_console.clear();
        conSetLinePrinter([](const char* line) { g_console.push_back(line); });
        g_startupAccessLevel = 1;
        authSetLastAccountForTests(4242, "veraviri");
        WebConfig c;
        c.base = "https://www.vtr.example";
        c.templates[1] = "/account/page";
        c.templates[2] = "https://forum.vtr.example/board#top";
        c.templates[kWebLinkSupport] = "/support";
        c.templates[kWebLinkResetData] = "/features/data";
        c.userIdPrefix = "vtr";
        c.serverName = "Tavenor";
        webSetConfig(c);
        commNewInputPacket();
    }
    void TearDown() override {
        webBrowserReset();
        webBrowserSetEngine(nullptr);
        webLinksReset();
        webAuthSetClock(nullptr);
        conSetLinePrinter(nullptr);
        g_startupAccessLevel = 0;
        authSetLastAccountForTests(0, "");
        commFreeInputPacket();
    }
    static std::string link(int kind, const char* suffix = nullptr, std::vector<WebLinkPair> pairs = {},
                            size_t size = kWebLinkSize) {
        std::vector<char> out(size + 1, 'x');
        if (!webLinkBuildUrl(suffix, kind, int(pairs.size()), pairs.data(), out.data(), size))
            return "FAIL:" + std::string(out.data());
        return out.data();
    }
    static bool logged(const std::string& part) {
        return std::any_of(g_console.begin(), g_console.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// The query of a link as an independent parser reads it: name to decoded value.
std::map<std::string, std::string> queryOf(const std::string& url) {
    std::map<std::string, std::string> out;
    UriUriA uri;
    const char* error = nullptr;
    if (uriParseSingleUriA(&uri, url.c_str(), &error) != URI_SUCCESS) {
        out["<parse error>"] = error ? error : "";
        return out;
    }
    UriQueryListA* list = nullptr;
    int count = 0;
    if (uri.query.first && uriDissectQueryMallocA(&list, &count, uri.query.first, uri.query.afterLast) == URI_SUCCESS) {
        for (UriQueryListA* q = list; q; q = q->next) out[q->key] = q->value ? q->value : "";
        uriFreeQueryListA(list);
    }
    if (uri.fragment.first) out["#"] = std::string(uri.fragment.first, uri.fragment.afterLast);
    uriFreeUriMembersA(&uri);
    return out;
}

TEST_F(WebLinks, LinksFollowTheTemplateTable) {
    webAuthEncrypt(0, "d1g3st");
    struct Case {
        const char* what;
        uint32_t time;
        int kind;
        const char* suffix;
        std::vector<WebLinkPair> pairs;
        size_t size;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"digest without a time", 0, 1, nullptr, {}, kWebLinkSize,
         "https://www.vtr.example/account/page?userid=vtr.4242&sn=Tavenor&lang=en&digest=d1g3st"},
        {"signature with a time", 1700000000, 1, nullptr, {{"topic", "7"}, {"empty", ""}}, kWebLinkSize,
         "https://www.vtr.example/account/page?userid=vtr.4242&lang=en&timestamp=1700000000000"
         "&partneraccessid=Dovrik&signature=d1g3st&topic=7"},
        {"other template: no identity", 0, 2, "tail", {{"q", "a b"}}, kWebLinkSize,
         "https://forum.vtr.example/board?q=a%20b#toptail"},
        {"article suffix", 0, kWebLinkSupport, "#/en/answers/kbdetail/a_id/12", {}, kWebLinkSize,
         "https://www.vtr.example/support?userid=vtr.4242&sn=Tavenor&lang=en&digest=d1g3st"
         "#/en/answers/kbdetail/a_id/12"},
        {"exactly too long", 0, 2, nullptr, {}, std::strlen("https://forum.vtr.example/board#top"), "FAIL:"},
        {"one more fits", 0, 2, nullptr, {}, std::strlen("https://forum.vtr.example/board#top") + 1,
         "https://forum.vtr.example/board#top"},
        {"no template", 0, 3, nullptr, {}, kWebLinkSize, "FAIL:"},
        {"kind out of range", 0, 13, nullptr, {}, kWebLinkSize, "FAIL:"},
    };
    for (const Case& c : cases) {
        webAuthEncrypt(c.time, "d1g3st");
        EXPECT_EQ(link(c.kind, c.suffix, c.pairs, c.size), c.expected) << c.what;
    }
    WebConfig noBase = webConfig();
    noBase.base.clear();
    webSetConfig(noBase);
    EXPECT_EQ(link(2), "FAIL:") << "no base address";
}

// Values with query characters come back whole through an independent parser; nothing they
// hold adds a parameter.
TEST_F(WebLinks, ValuesArePercentEncoded) {
    const char* token = "a&b=c d/+%#?\xC3\xA9";
    webAuthEncrypt(0, token);
    WebConfig c = webConfig();
    c.serverName = "Tavenor&admin=1";
    webSetConfig(c);
    const std::string url = link(1, nullptr, {{"who", "x&y=z"}});
    const auto query = queryOf(url);
    EXPECT_EQ(query.at("digest"), token);
    EXPECT_EQ(query.at("sn"), "Tavenor&admin=1");
    EXPECT_EQ(query.at("who"), "x&y=z");
    EXPECT_EQ(query.count("admin"), 0u);
    EXPECT_EQ(query.count("y"), 0u);
    EXPECT_EQ(query.size(), 5u) << url;
}

// The token identifies the player: an http base, or a host that is not trusted, gets the link
// without it.
TEST_F(WebLinks, TheTokenGoesOnlyToTrustedHttpsHosts) {
    webAuthEncrypt(0, "d1g3st");
    for (const char* base : {"http://www.vtr.example", "https://www.vtr.example.evil.test",
                             "https://user@www.vtr.example", "https://wwwvtr.example"}) {
        WebConfig c = webConfig();
        c.base = base;
        webSetConfig(c);
        const std::string url = link(1);
        EXPECT_EQ(url.find("d1g3st"), std::string::npos) << base;
        EXPECT_NE(url.find("userid=vtr.4242"), std::string::npos) << base;
    }
    EXPECT_TRUE(webTrustedUrl("https://VTR.example:8443/x"));
    EXPECT_TRUE(webTrustedUrl("https://deep.www.vtr.example/"));
    EXPECT_FALSE(webTrustedUrl("file:///C:/home.html"));
}

// The store holds no clear text; a token over 128 characters is refused outright.
TEST_F(WebLinks, TheTokenIsKeptEnciphered) {
    const std::string token(kWebTokenMax, 'T');
    webAuthEncrypt(77, token.c_str());
    EXPECT_EQ(webAuthTokenLength(), kWebTokenMax);
    EXPECT_EQ(std::search(webAuthTokenStore(), webAuthTokenStore() + kWebTokenMax, token.begin(), token.begin() + 8),
              webAuthTokenStore() + kWebTokenMax);
    std::string clear;
    webAuthDecrypt(&clear);
    EXPECT_EQ(clear, token);

    webAuthEncrypt(78, std::string(kWebTokenMax + 1, 'U').c_str());
    EXPECT_EQ(webAuthTokenLength(), 0u);
    EXPECT_EQ(webAuthTokenTime(), 0u);
    webAuthDecrypt(&clear);
    EXPECT_EQ(clear, "");
    EXPECT_TRUE(logged("token of 129 characters refused"));
}

TEST_F(WebLinks, LogsShowNoSignature) {
    EXPECT_EQ(webRedactLink("https://h/p?userid=a&signature=SECRET&x=1#f"), "https://h/p?userid=a&signature=*&x=1#f");
    EXPECT_EQ(webRedactLink("https://h/p?digest=SECRET"), "https://h/p?digest=*");
    EXPECT_EQ(webRedactLink("https://h/p?nodigest=ok"), "https://h/p?nodigest=ok");
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    webAuthEncrypt(5, "SIGNED");
    ASSERT_TRUE(webOpenHelpArticle(-1));
    EXPECT_TRUE(logged("browser: goto 'https://www.vtr.example/support?userid=vtr.4242&lang=en&timestamp=5000"
                       "&partneraccessid=Dovrik&signature=*'"));
    for (const std::string& line : g_console) EXPECT_EQ(line.find("SIGNED"), std::string::npos) << line;
    // The engine itself gets the whole link.
    const auto calls = FakeWeb::get().take();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "goto https://www.vtr.example/support?userid=vtr.4242&lang=en&timestamp=5000"
                        "&partneraccessid=Dovrik&signature=SIGNED"),
              calls.end());
}

// The new-features data link is not cut at 128 characters.
TEST_F(WebLinks, ResetDataTakesALongLink) {
    webAuthEncrypt(1700000000, std::string(120, 'S').c_str());
    bool called = false;
    ASSERT_TRUE(webGetResetData([](int, const char*) {}));
    for (const std::string& call : FakeWeb::get().take())
        if (call.rfind("fetch ", 0) == 0) {
            called = true;
            EXPECT_GT(call.size(), 200u);
            EXPECT_NE(call.find(std::string(120, 'S')), std::string::npos);
        }
    EXPECT_TRUE(called);
}

// A server message of a 2-bit-selector value and a text, ready to read.
Packet* valueAndText(uint32_t value, const char* text) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(p, value);
    pktSendString(p, text);
    return p;
}
Packet* readable(Packet* p) {
    bsChangeMode(&p->stream, kBsModeRead);
    return p;
}

// A challenge on the map-server path: command 179 with the request id, the account and the
// challenge, as the server reads them.
struct SentChallenge {
    uint32_t command, id;
    std::string account, challenge;
};
SentChallenge takeMapChallenge() {
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    SentChallenge s;
    s.command = pktGetBitsPack(p, 1);
    s.id = pktGetBitsAuto(p);
    s.account = pktGetString(p);
    s.challenge = pktGetString(p);
    pktFree(p);
    commNewInputPacket();
    return s;
}

TEST_F(WebLinks, ChallengesRelayThroughTheMapServer) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    FakeWeb::get().take();
    FakeWeb::get().fire(kWebAuthNeeded, "https://www.vtr.example/secure", 0, "nonce-1");
    SentChallenge s = takeMapChallenge();
    EXPECT_EQ(s.command, uint32_t(CLIENTINP_GET_WYVREL_AUTH_KEY));
    EXPECT_EQ(s.id, 0u);
    EXPECT_EQ(s.account, "veraviri");
    EXPECT_EQ(s.challenge, "nonce-1");
    EXPECT_TRUE(logged(" onVantaAuth: url: 'https://www.vtr.example/secure' challenge: 'nonce-1'"));

    // The answer arrives as map command 170: the browser is answered, the record freed.
    Packet* p = readable(valueAndText(0, "signed-answer"));
    commGameCmdHandler(SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY)(p, SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY);
    const std::string bytes(reinterpret_cast<const char*>(p->stream.data), p->stream.capacity);
    EXPECT_EQ(bytes.find("signed-answer"), std::string::npos) << "the answer stays in the packet";
    pktFree(p);
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"authorize veraviri signed-answer nonce-1"});
    EXPECT_FALSE(webAuthRequest(0).active);
    EXPECT_TRUE(logged("Authorization response received. Retrying request..."));
}

// A second challenge voids the first: its late answer only clears its record; the ring reuses
// a record four ids later.
TEST_F(WebLinks, OnlyTheNewestChallengeIsAnswered) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    FakeWeb::get().take();
    webAuthOnChallenge("first", "https://www.vtr.example/a");
    webAuthOnChallenge("second", "https://www.vtr.example/b");
    webAuthResponseReceived(0, "late");
    EXPECT_TRUE(FakeWeb::get().take().empty());
    EXPECT_FALSE(webAuthRequest(0).active);
    EXPECT_TRUE(webAuthRequest(1).active);
    webAuthResponseReceived(1, "fresh");
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"authorize veraviri fresh second"});
    webAuthResponseReceived(1, "again");
    webAuthResponseReceived(-5, "bad");
    webAuthResponseReceived(9, "unknown");
    EXPECT_TRUE(FakeWeb::get().take().empty());
    for (int i = 2; i < 6; ++i) webAuthOnChallenge(("c" + std::to_string(i)).c_str(), "https://www.vtr.example/");
    EXPECT_EQ(webAuthRequest(5).id, 5);
    EXPECT_EQ(webAuthRequest(5).challenge, "c5");
    EXPECT_EQ(webAuthNextRequestId(), 6);
}

// 45 seconds is still waiting; the next second answers "timeout", once.
TEST_F(WebLinks, AnUnansweredChallengeTimesOutOnce) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    webAuthOnChallenge("slow", "https://www.vtr.example/");
    FakeWeb::get().take();
    g_now += kWebAuthTimeoutSeconds;
    webAuthCheckTimeout();
    EXPECT_TRUE(FakeWeb::get().take().empty());
    g_now += 1;
    webAuthCheckTimeout();
    webAuthCheckTimeout();
    g_now += 100;
    webAuthCheckTimeout();
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"authorize veraviri timeout slow"});
    EXPECT_TRUE(logged("*failure* Authorization timeout. Server is not responding."));
    webAuthResponseReceived(0, "too late");
    EXPECT_TRUE(FakeWeb::get().take().empty());
}

// A page that is not https on a trusted host gets no signed answer and nothing is sent.
TEST_F(WebLinks, UntrustedPagesAreRefused) {
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    FakeWeb::get().take();
    for (const char* url : {"http://www.vtr.example/", "https://evil.test/", "", "https://vtr.example.evil.test/"}) {
        webAuthOnChallenge("c", url);
        EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"authorize veraviri refused c"}) << url;
    }
    EXPECT_EQ(webAuthNextRequestId(), 0);
    EXPECT_EQ(commInputPacket()->stream.bitLength, 0u);
}

// The map server's token command hands the text on and leaves none of it in the packet.
TEST_F(WebLinks, TheMapServersTokenIsWipedFromThePacket) {
    Packet* p = valueAndText(1700000000, "clear-token-text");
    pktSendBitsPack(p, 1, 42);  // the next command's bits stay as they were
    readable(p);
    commGameCmdHandler(SERVER_ACCOUNTSERVER_CLIENTAUTH)(p, SERVER_ACCOUNTSERVER_CLIENTAUTH);
    const std::string bytes(reinterpret_cast<const char*>(p->stream.data), p->stream.capacity);
    EXPECT_EQ(bytes.find("clear-token-text"), std::string::npos);
    EXPECT_EQ(pktGetBitsPack(p, 1), 42u);
    pktFree(p);
    EXPECT_EQ(webAuthTokenTime(), 1700000000u);
    std::string clear;
    webAuthDecrypt(&clear);
    EXPECT_EQ(clear, "clear-token-text");

    // Cut short: nothing is taken.
    Packet* cut = pktCreate(__FILE__, __LINE__);
    pktSendBits(cut, 1, 1);
    bsChangeMode(&cut->stream, kBsModeRead);
    commGameCmdHandler(SERVER_ACCOUNTSERVER_CLIENTAUTH)(cut, SERVER_ACCOUNTSERVER_CLIENTAUTH);
    pktFree(cut);
    EXPECT_EQ(webAuthTokenTime(), 1700000000u);
}

// With a character-server link the challenge goes there as its command 22; its answers (11)
// and tokens (10) come back through the link's reader.
TEST_F(WebLinks, ChallengesRelayThroughTheCharacterServer) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({});
        int command = -1;
        while (Packet* p = s.next(&command, 30000)) {
            if (command == DBCLIENT_WEB_AUTHORIZATION) {
                const uint32_t id = pktGetBitsAuto(p);
                const std::string account = pktGetString(p);
                s.note("auth %u %s %s", id, account.c_str(), pktGetString(p));
            }
            pktFree(p);
        }
    });
    const dbtest::KeptDbHooks kept;  // the link's resets here forget them
    dbResetForTests();
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), 4242, 0x5EED, 0, 5.0f, 0), kDbConnectList);
    webBrowserOpen(601, 801, 43, 7, 600, 800);
    FakeWeb::get().take();
    webAuthOnChallenge("nonce-db", "https://www.vtr.example/");
    EXPECT_EQ(commInputPacket()->stream.bitLength, 0u) << "nothing for the map server";

    // Neither the answer nor the token stays readable in the received packet.
    auto heldInPacket = [](Packet* p, const char* text) {
        return std::string(reinterpret_cast<const char*>(p->stream.data), p->stream.capacity).find(text) !=
               std::string::npos;
    };
    Packet* answer = readable(valueAndText(0, "db-answer"));
    dbReceiveCommand(answer, DBSERVER_WEB_AUTH_B);
    EXPECT_FALSE(heldInPacket(answer, "db-answer"));
    pktFree(answer);
    EXPECT_EQ(FakeWeb::get().take(), std::vector<std::string>{"authorize veraviri db-answer nonce-db"});

    Packet* token = readable(valueAndText(0, "db-digest"));
    dbReceiveCommand(token, DBSERVER_WEB_AUTH_A);
    EXPECT_FALSE(heldInPacket(token, "db-digest"));
    pktFree(token);
    EXPECT_NE(link(1).find("digest=db-digest"), std::string::npos);

    dbDisconnect();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "auth 0 veraviri nonce-db"), notes.end());
    dbResetForTests();
}

}  // namespace

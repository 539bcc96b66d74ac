// The login screen against the scripted account server: the Login action and its refusals,
// the fields it keeps and wipes, the remembered name, the silence question's clock and the
// developer editor's one login per change of the fields.
#include "frontend/login.h"
#include "keptloginsteps.h"

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "frontend/charselect.h"
#include "file/regreader.h"
#include "font/smf.h"
#include "protocol/accountserver.h"
#include "protocol/authlogin.h"
#include "protocol/gamesettings.h"
#include "core/language/locale.h"
#include "graphics/gfxsettings.h"
#include "platform/urlopen.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace authtest;

namespace {

constexpr uint32_t kConnectionId = 0x13572468;
constexpr char kName[] = "veraviri";
constexpr char kPassword[] = "Roreduzaro9";

// The account server's side of one login: the version, the login, then a refusal (opcode and
// reason) or the ticket and a one-server list.
void serveLogin(AccountServer& s, int failOpcode = -1, int reason = 0) {
    s.protocolVersion(kConnectionId, 30810, serverKey(0));
    Bytes req;
    if (!s.request(&req)) return;
    if (failOpcode >= 0) {
        s.reply(Writer().u8(failOpcode).u8(reason).bytes);
        return;
    }
    s.reply(Writer().u8(AC_LOGIN_OK).u32(0x0BADCAFE).u32(0x00C0FFEE).bytes);
    if (!s.request(&req)) return;
    Writer w;
    w.u8(AC_SEND_SERVER_LIST).u8(1).u8(5);
    w.u8(5).u32(0x0100007F).u32(7010).u8(0).u8(0).u16(12).u16(0).u8(1).u8(0);
    s.reply(w.bytes);
}

std::string storedText(const char* name) {
    RegReader* reader = createRegReader();
    char buffer[kRegValueTextSize] = "";
    if (regReaderOpen(reader, regGetAppKeyPath())) regReaderGetString(reader, name, buffer, sizeof buffer);
    regReaderClose(reader);
    return buffer;
}

std::vector<std::string> dialogTexts() {
    std::vector<std::string> out;
    for (const Dialog* d : dialogQueueList()) out.push_back(d->text ? d->text : "");
    return out;
}

class Login : public AuthLinkTest {
protected:
    void SetUp() override {
        AuthLinkTest::SetUp();
        savedStep_ = TIMESTEP;
        TIMESTEP = 1;
        dialogResetForTests();
        loginResetForTests();
        GfxSettings defaults{};
        gameSettingsLoad(&defaults);  // start-up's load: the record the saves write from
        loginFieldsSetAccountName("");
        loginFieldsSetPassword("");
        loginFields()->dontSaveName = 0;
        loginFields()->showLoginDialog = 1;
        g_gameVars.auth[0] = g_gameVars.db[0] = g_gameVars.cs[0] = '\0';
        g_gameVars.quillan = 0;
        g_editNpc = 0;
        // The first frame makes the fields; ten more fade the account screen in.
        for (int i = 0; i < 11; ++i) loginUpdate();
    }
    void TearDown() override {
        g_editNpc = 0;
        g_gameVars.auth[0] = '\0';
        dialogResetForTests();
        TIMESTEP = savedStep_;
        AuthLinkTest::TearDown();
    }
    void useServer(const AccountServer& server) {
        std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
        authSetServerPort(server.port());
    }
    static void type(const char* account, const char* password) {
        loginAccountField()->text = account;
        loginAccountField()->textChanged = true;
        loginPasswordField()->text = password;
        loginPasswordField()->textChanged = true;
    }
    static std::string remembered() {
        char plain[kSavedPasswordSize];
        loginFieldsGetPassword(plain);
        return plain;
    }
    // The Login action as the tab, Enter or the editor run it.
    static void submit() {
        loginFieldsSetAccountName(loginAccountField()->text.c_str());
        if (!loginPasswordField()->text.empty()) loginFieldsSetPassword(loginPasswordField()->text.c_str());
        if (loginSubmit()) loginSetState(kLoginAgreement);
    }

    frontendtest::KeptLoginSteps keptSteps_;  // the login resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
    float savedStep_ = 0;
};

TEST_F(Login, TheAccountScreenFadesInAndOutByItsState) {
    EXPECT_FLOAT_EQ(loginFieldsFade(kFadeAccount), 1.0f);
    loginSetState(kLoginServerList);
    loginUpdate();
    EXPECT_NEAR(loginFieldsFade(kFadeAccount), 0.9f, 1e-5);
    EXPECT_NEAR(loginFieldsFade(kFadeServerList), 0.1f, 1e-5);
    ASSERT_NE(loginAccountField(), nullptr);
    EXPECT_EQ(loginAccountField()->maxLength, kLoginAccountChars);
    EXPECT_EQ(loginPasswordField()->maxLength, kLoginPasswordChars);
    EXPECT_EQ(loginPasswordField()->maskMode, 2) << "the password shows as stars";
}

// The fixture login reaches the agreement; the name is saved, or saved empty while it is not to
// be remembered (it stays in memory for the run).
TEST_F(Login, TheFixtureLoginReachesTheAgreementAndSavesTheNameUnlessNotRemembered) {
    for (int dontSave : {0, 1}) {
        SCOPED_TRACE(dontSave);
        loginSetState(kLoginAccount);
        loginFields()->dontSaveName = dontSave;
        AccountServer server;
        server.run([](AccountServer& s) { serveLogin(s); });
        useServer(server);
        type(kName, kPassword);
        submit();
        server.join();
        authDisconnect();
        EXPECT_EQ(loginState(), kLoginAgreement);
        EXPECT_TRUE(dialogTexts().empty());
        EXPECT_STREQ(loginFields()->accountName, kName);
        EXPECT_STREQ(gameSettingsRecord()->accountName, dontSave ? "" : kName);
        EXPECT_EQ(remembered(), kPassword) << "kept enciphered for the way back to the server list";
    }
}

TEST_F(Login, TheTabsLoginEmptiesThePasswordFieldUnlessInDeveloperMode) {
    for (int developer : {0, 1}) {
        SCOPED_TRACE(developer);
        loginSetState(kLoginAccount);
        g_gameVars.quillan = developer;
        AccountServer server;
        server.run([](AccountServer& s) { serveLogin(s); });
        useServer(server);
        type(developer ? "veravirib" : kName, kPassword);  // a change of the fields: the editor logs in again
        g_editNpc = 1;  // both fields filled: the editor's login runs in this frame
        loginAccountScreen();
        g_editNpc = 0;
        server.join();
        authDisconnect();
        EXPECT_EQ(loginState(), kLoginAgreement);
        EXPECT_EQ(loginPasswordField()->text, developer ? kPassword : "");
    }
    g_gameVars.quillan = 0;
}

// The fields hold formatted-text source: what the login takes is the text the player typed.
TEST_F(Login, TypedMarkupCharactersReachTheLoginAsTyped) {
    AccountServer server;
    server.run([](AccountServer& s) { serveLogin(s); });
    useServer(server);
    type("vera&amp;viri", "a&lt;b&amp;c");
    g_editNpc = 1;
    loginAccountScreen();
    g_editNpc = 0;
    server.join();
    EXPECT_EQ(loginState(), kLoginAgreement);
    EXPECT_STREQ(loginFields()->accountName, "vera&viri");
    EXPECT_EQ(remembered(), "a<b&c");
}

// Refusals show the account server's key in an OK dialog; the state and the typed fields stay.
TEST_F(Login, RefusalsShowTheirKeyAndKeepTheFields) {
    struct Case {
        int opcode, reason;
        const char* key;
    };
    const Case cases[] = {
        {AC_LOGIN_FAIL, 3, "S_INCORRECT_PWD"},
        {AC_LOGIN_FAIL, 7, "S_ALREADY_LOGIN"},
        {AC_LOGIN_FAIL, 40, "AuthFail:Type1__Reason40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        dialogResetForTests();
        AccountServer server;
        server.run([&](AccountServer& s) { serveLogin(s, c.opcode, c.reason); });
        useServer(server);
        type(kName, kPassword);
        submit();
        server.join();
        authDisconnect();
        EXPECT_EQ(loginState(), kLoginAccount);
        EXPECT_EQ(dialogTexts(), std::vector<std::string>{c.key});
        EXPECT_EQ(loginAccountField()->text, kName);
        EXPECT_EQ(loginPasswordField()->text, kPassword);
    }
}

TEST_F(Login, EmptyFieldsAskForTheAccountAndSendNothing) {
    const char* fields[][2] = {{"", ""}, {kName, ""}, {"", kPassword}};
    for (const auto& f : fields) {
        SCOPED_TRACE(std::string(f[0]) + "/" + f[1]);
        dialogResetForTests();
        loginFieldsSetPassword("");
        type(f[0], f[1]);
        submit();  // no account server is named: a login attempt would fail with another key
        EXPECT_EQ(loginState(), kLoginAccount);
        EXPECT_EQ(dialogTexts(), std::vector<std::string>{"AccountInfoRequired"});
    }
}

// One question at 40 s of silence and the next no sooner than 40 s later; speech clears it.
TEST_F(Login, TheSilenceQuestionComesEveryFortySeconds) {
    std::vector<uint32_t> asked;
    for (uint32_t t = 1000; t <= 1081; ++t) {
        const int silence = int(t - 1000);
        if (loginDbSilenceAt(t, silence) != 0) asked.push_back(uint32_t(silence));
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{40, 80}));
    EXPECT_EQ(loginDbSilenceAt(2000, 5), 0) << "a packet arrived";
    EXPECT_EQ(loginDbSilenceAt(2001, -1), -1) << "the link is gone";
    EXPECT_EQ(loginDbSilenceAt(2002, -1), 0);
    EXPECT_EQ(loginDbSilenceAt(2041, -1), -1);
}

TEST_F(Login, TheQuestionIsAskedOnlyFromTheNonDisclosureStepOn) {
    for (int state : {kLoginServerList, kLoginNda}) {
        SCOPED_TRACE(state);
        dialogResetForTests();
        loginResetForTests();
        loginSetState(state);
        loginUpdate();  // no character-server link: the question says it is gone
        const std::vector<std::string> texts = dialogTexts();
        EXPECT_EQ(texts.size(), state >= kLoginNda ? 1u : 0u);
    }
}

// The developer's editor logs in once for what was typed, not every frame.
TEST_F(Login, TheEditorsLoginRunsOncePerChangeOfTheFields) {
    g_editNpc = 1;
    type(kName, kPassword);  // no account server: each attempt fails at once
    loginAccountScreen();
    EXPECT_EQ(dialogTexts().size(), 1u);
    dialogResetForTests();
    for (int i = 0; i < 3; ++i) loginAccountScreen();
    EXPECT_TRUE(dialogTexts().empty());
    type(kName, "Other5");
    loginAccountScreen();
    EXPECT_EQ(dialogTexts().size(), 1u);
}

TEST_F(Login, AResetEmptiesTheRememberedPasswordUnlessKept) {
    loginFieldsSetPassword(kPassword);
    loginSetKeepPasswordOnReset(true);
    loginScreenReset();
    EXPECT_EQ(remembered(), kPassword);
    loginSetKeepPasswordOnReset(false);
    loginScreenReset();
    EXPECT_EQ(remembered(), "");
    EXPECT_EQ(loginState(), kLoginAccount);
    EXPECT_EQ(loginCharSelectMode(), 1);
}

// The reset frees what the last visit left: every entity, and the player's unless the way to
// creation kept it for the next character select.
TEST_F(Login, AResetFreesTheEntitiesAndThePlayersUnlessCreationKeepsIt) {
    const auto live = [] {
        int n = 0;
        for (int slot = 1; slot < entitiesMax; ++slot) n += entSlotInUse(slot);
        return n;
    };
    for (const bool kept : {false, true}) {
        initPlayerEntity();
        Entity* player = entPlayerPtr();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(entCreate(), nullptr);
        if (kept) {
            menuSetLogin();
            loginReset();  // the character select's way to creation
            ASSERT_TRUE(charSelectKeepsPlayer());
        }
        loginScreenReset();
        EXPECT_EQ(entPlayerPtr(), kept ? player : nullptr) << kept;
        EXPECT_EQ(live(), kept ? 1 : 0) << kept;
        entClientFreeAll();
        entSetOwnPlayer(nullptr);
        charSelectClearKeepPlayer();
    }
}

// The tabs the account screen drew this frame (key and place), and the one a click lands on.
struct TabRecord {
    std::string key;
    float x, y, width;
};
std::vector<TabRecord>& drawnTabs() {
    static std::vector<TabRecord> tabs;
    return tabs;
}
std::string& clickedTab() {
    static std::string key;
    return key;
}
std::vector<std::string>& openedUrls() {
    static std::vector<std::string> urls;
    return urls;
}

// "ManageAccountString" opens the management page in the desktop's browser, by region; the other
// selection tabs stay where they were.
TEST_F(Login, TheManageAccountTabOpensTheRegionsPageInTheDesktopBrowser) {
    LoginStepHooks hooks;
    hooks.drawSelectionTab = [](const char* key, float x, float y, float, float width, float, int) {
        drawnTabs().push_back({key, x, y, width});
        return clickedTab() == key ? 3 : 0;
    };
    loginSetStepHooks(hooks);
    platformSetUrlOpener([](const char* url) {
        openedUrls().push_back(url);
        return true;
    });
    drawnTabs().clear();
    openedUrls().clear();
    clickedTab().clear();
    loginUpdate();
    ASSERT_EQ(drawnTabs().size(), 3u);
    EXPECT_EQ(drawnTabs()[1].key, "ManageAccountString");
    EXPECT_EQ(drawnTabs()[1].x, 813);
    EXPECT_EQ(drawnTabs()[1].y, 663);
    EXPECT_EQ(drawnTabs()[1].width, 342);
    EXPECT_TRUE(openedUrls().empty()) << "nothing opens without a click";

    const int savedRegion = locGetRegion();
    clickedTab() = "ManageAccountString";
    for (const auto& [region, ending] : {std::pair{LOCREGION_DEFAULT, "/cgi-bin/wyvrel_login.pl?language=en"},
                                         {LOCREGION_EU, "/cgi-bin/wyvrel_login.pl?language=en-gb"}}) {
        locSetRegion(region);
        openedUrls().clear();
        loginUpdate();
        ASSERT_EQ(openedUrls().size(), 1u);
        const std::string& url = openedUrls()[0];
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        EXPECT_TRUE(url.size() > std::strlen(ending) && url.compare(url.size() - std::strlen(ending), std::string::npos, ending) == 0) << url;
        EXPECT_TRUE(platformUrlIsWeb(url.c_str()));
    }
    locSetRegion(savedRegion);
    platformSetUrlOpener(nullptr);
    loginSetStepHooks({});
}

}  // namespace

// The login screen through the program's installs: shell menu 0 is the login screen, Enter on
// the keyboard runs its Login against the scripted account server, and the entity code's way
// back to the login screen resets it.
#include "program.h"

#include "entity/initclient.h"
#include "app/cmdparse.h"
#include "frontend/charfetch.h"
#include "platform/spawn.h"
#include "system/appname.h"
#include "system/blowfish.h"
#include "frontend/login.h"
#include "frontend/optionswindow.h"
#include "protocol/accountserver.h"
#include "protocol/authlogin.h"
#include "protocol/gamesettings.h"
#include "protocol/loginfields.h"
#include "app/cmdgamevars.h"
#include "app/window.h"
#include "file/regreader.h"
#include "font/smf.h"
#include "graphics/gfxsettings.h"
#include "system/registry.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <map>
#include <string>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using clienttest::Program;
using namespace authtest;

class LoginScreen : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        authDisconnect();
        dialogResetForTests();
        loginResetForTests();
        // As on a first start, no name or password of an earlier login is remembered.
        loginFieldsSetAccountName("");
        loginFieldsSetPassword("");
        GfxSettings defaults{};
        gameSettingsLoad(&defaults);  // as start-up loads the saved settings
        menuSetLogin();
        windowSetForcedSize(1024, 768);  // the reference screen: units are pixels
    }
    void TearDown() override {
        windowClearForcedSize();
        authDisconnect();
        authSetServerPort(0);
        g_gameVars.auth[0] = '\0';
        dialogResetForTests();
        Program::TearDown();
    }
    // One frame of the shell, in which the keyboard types the text.
    static void frame(const std::string& typed = "") {
        TIMESTEP = 1;
        clienttest::typeKeys(typed);
        inpUpdate();
        clienttest::typedText(typed);
        serve_menus();
    }
};

TEST_F(LoginScreen, EnterLogsInThroughTheMenuHandlerAndTheAccountServer) {
    ASSERT_EQ(menuHandler(MENU_LOGIN), &loginUpdate);
    for (int i = 0; i < 12; ++i) frame();  // set up, then the account screen fades in
    ASSERT_NE(loginAccountField(), nullptr);
    // The name into the field that has the caret, a click into the password's, the password.
    frame("veraviri");
    clienttest::Mouse::get().click(700, 423);
    frame();
    frame("Roreduzaro9");
    EXPECT_EQ(loginAccountField()->text, "veraviri");
    EXPECT_EQ(loginPasswordField()->text, "Roreduzaro9");

    AccountServer server;
    server.run([](AccountServer& s) {
        s.protocolVersion(0x2468ACE0, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        if (!s.request(&req)) return;
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(1).u8(5);
        w.u8(5).u32(0x0100007F).u32(7010).u8(0).u8(0).u16(12).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    authSetServerPort(server.port());
    clienttest::Keyboard::get().press(INP_RETURN, cmdControlClockMs());
    frame();
    clienttest::Keyboard::get().release(INP_RETURN, cmdControlClockMs());
    server.join();
    EXPECT_EQ(loginState(), kLoginAgreement);
    EXPECT_EQ(loginPasswordField()->text, "") << "emptied once the login went through";
    EXPECT_STREQ(authLoginAccountName(), "veraviri");
    RegReader* reader = createRegReader();
    char stored[kRegValueTextSize] = "";
    if (regReaderOpen(reader, regGetAppKeyPath())) regReaderGetString(reader, "accountName", stored, sizeof stored);
    regReaderClose(reader);
    EXPECT_STREQ(stored, "veraviri") << "the settings keep the name";

    // The entity code's way back (a failed map connection and the like) lands on the account
    // screen with the password forgotten.
    gameStartServices().loginScreen();
    EXPECT_EQ(loginState(), kLoginAccount);
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    EXPECT_STREQ(password, "");
    EXPECT_EQ(menuCurrent(), MENU_LOGIN);
}

// The developer's character fetch panel on the account screen: shown only with developer access
// and both tools of the developer settings present; "Put Existing Character" hands a cached
// character file, its account rewritten, to the query tool and says what came of it.
class CharFetchPanel : public LoginScreen {
protected:
    void SetUp() override {
        LoginScreen::SetUp();
        charFetchResetForTests();
        devAccessResetForTests();
        tools.write("fetch.sh", "#!/bin/sh\nexit 1\n");
        tools.write("query.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" \"$3\" > \"" + tools.file("query.args") +
                                    "\"\ncat \"$4\" > \"" + tools.file("query.text") + "\"\n");
        ::chmod(tools.file("fetch.sh").c_str(), 0700);
        ::chmod(tools.file("query.sh").c_str(), 0700);
        const std::string key = std::string("[\"SOFTWARE\\\\Quillan\\\\") + appShortName() + "\\\\debug\"]\n";
        settings.write("game/HKEY_LOCAL_MACHINE.reg", key + "\"CharFetchScript\"=sz:\"" + tools.file("fetch.sh") +
                                                          "\"\n\"CharQueryTool\"=sz:\"" + tools.file("query.sh") +
                                                          "\"\n\"CharCacheFolder\"=sz:\"" + tools.file("cache") + "\"\n");
        settings.reload();
        char user[256] = {};
        processUserName(user, sizeof user);
        const std::string folder = charFetchUserFolder(tools.file("cache"), user);
        tools.write(folder.substr(tools.path().size() + 1) + "Oskuna_Ilsa.char",
                    "Name \"Ilsa\"\nAuthName \"olduser\"\nLevel 3\n");
        std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "127.0.0.1");
    }
    void TearDown() override {
        devAccessEnableFile(nullptr);
        devAccessResetForTests();
        charFetchResetForTests();
        g_gameVars.db[0] = '\0';
        LoginScreen::TearDown();
    }
    // A developer build's access file of level 9 in the working folder, under the build's secrets.
    void grantDeveloperAccess() {
        DevAccessSecrets secrets{};
        for (int i = 0; i < kDevAccessKeyBytes; ++i) secrets.key[i] = uint8_t(0x31 + 7 * i);
        std::strcpy(secrets.token, "Zovakir");
        std::string block(kDevAccessBlockBytes, '\0');
        const char text[] = "Zovakir 9 Roreduzaro";
        std::memcpy(block.data(), text, sizeof text - 1);
        BlowfishKey key;
        blowfishInit(kDevAccessKeyBytes, &key, secrets.key);
        blowfishEncrypt(block.size(), reinterpret_cast<uint8_t*>(block.data()), &key);
        std::ofstream(game.path() + "/dev_access.key", std::ios::binary) << block;
        devAccessEnableFile(&secrets);
    }
    // The account typed, then clicks on "Enable CharFetch Menu" and on "Put Existing Character".
    static void putThroughThePanel() {
        for (int i = 0; i < 12; ++i) frame();
        frame("veraviri");
        clienttest::Mouse::get().click(100, 115);
        frame();
        frame();
        clienttest::Mouse::get().click(166, 275);
        frame();
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    vtrtest::TempDir tools;
    static constexpr const char* kPutAnswer = "Oskuna_Ilsa.char added to 127.0.0.1 under auth veraviri";
};

TEST_F(CharFetchPanel, ADeveloperPutsACachedCharacterUnderTheTypedAccount) {
    grantDeveloperAccess();
    putThroughThePanel();
    EXPECT_TRUE(dialogInQueue(kPutAnswer, nullptr));
    EXPECT_EQ(slurp(tools.file("query.args")), "-db\n127.0.0.1\n-putcharacter\n");
    EXPECT_EQ(slurp(tools.file("query.text")), "Name \"Ilsa\"\nAuthName \"veraviri\"\nLevel 3\n")
        << "the account replaces the quoted name";
}

TEST_F(CharFetchPanel, WithoutDeveloperAccessTheAccountScreenHasNoPanel) {
    putThroughThePanel();
    EXPECT_FALSE(dialogInQueue(kPutAnswer, nullptr));
    EXPECT_FALSE(std::ifstream(tools.file("query.args")).good()) << "no tool ran";
}

// Log in with empty fields: the alert's frame, in the front end's skin colour, lies wholly
// inside the dialog's window at either screen size, though the folder has no frame art (each
// piece is the atlas's 8 x 8 stand-in, wider than the 3-pixel border).
TEST_F(LoginScreen, TheAlertsFrameLiesInsideItsWindowAtBothScreenSizes) {
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1024, 768}};
    // Every art name gives the same 8 x 8 picture, as the atlas does for a name it lacks.
    static AtlasTex standIn{};
    standIn.width = standIn.height = 8;
    standIn.name = "standin";
    frameTextureCacheResetForTests();
    uiArtSetLookup(+[](const char*) { return &standIn; });
    struct Restore {
        ~Restore() {
            uiArtSetLookup(nullptr);
            frameTextureCacheResetForTests();
        }
    } restore;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        dialogResetForTests();
        windowSetForcedSize(size.width, size.height);
        for (int i = 0; i < 12; ++i) frame();
        clienttest::Keyboard::get().press(INP_RETURN, cmdControlClockMs());
        frame();
        clienttest::Keyboard::get().release(INP_RETURN, cmdControlClockMs());
        ASSERT_NE(dialogFront(), nullptr) << "an empty name and password are refused with an alert";
        for (int i = 0; i < 12 && windowGetMode(kWdwDialog) != kWdwOpen; ++i) frame();
        ASSERT_EQ(windowGetMode(kWdwDialog), kWdwOpen);
        frame();

        float x = 0, y = 0, w = 0, h = 0;
        windowGetDims(kWdwDialog, &x, &y, nullptr, &w, &h, nullptr, nullptr, nullptr);
        const float sx = float(size.width) / 1024, sy = float(size.height) / 768;
        const float left = x * sx, top = y * sy, right = (x + w) * sx, bottom = (y + h) * sy;
        int border = 0;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(i);
            if (!r || r->rgba[0] != 0x2a77ffffu) continue;
            ++border;
            // Sprites keep y upward from the window's bottom.
            const float rt = float(size.height) - std::max(r->y0, r->y1), rb = float(size.height) - std::min(r->y0, r->y1);
            EXPECT_GE(std::min(r->x0, r->x1), left - 0.5f) << "sprite " << i;
            EXPECT_LE(std::max(r->x0, r->x1), right + 0.5f) << "sprite " << i;
            EXPECT_GE(rt, top - 0.5f) << "sprite " << i;
            EXPECT_LE(rb, bottom + 0.5f) << "sprite " << i;
        }
        EXPECT_GE(border, 8) << "four corners and four edges in the skin's colour";
    }
}

// Settings on the login screen opens the options window on its graphics page: the resolution
// box lies on the page inside the window, at either screen size.
TEST_F(LoginScreen, SettingsShowsTheResolutionBoxOnTheOptionsPage) {
    static std::map<std::string, AtlasTex> art;
    frameTextureCacheResetForTests();
    uiArtSetLookup(+[](const char* name) {
        AtlasTex& t = art[name ? name : ""];
        if (!t.name) {
            t.width = t.height = 8;
            t.name = art.find(name ? name : "")->first.c_str();
        }
        return &t;
    });
    struct Restore {
        ~Restore() {
            windowSetMode(kOptionsWindowId, kWdwClosed);
            optionsWindowResetForTests();
            toolTipsResetForTests();
            uiArtSetLookup(nullptr);
            frameTextureCacheResetForTests();
        }
    } restore;
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1024, 768}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        windowSetMode(kOptionsWindowId, kWdwClosed);
        optionsWindowResetForTests();
        windowSetForcedSize(size.width, size.height);
        for (int i = 0; i < 12; ++i) frame();
        const float sx = float(size.width) / 1024, sy = float(size.height) / 768;
        clienttest::Mouse::get().click(int(813 * sx), int(727 * sy));
        for (int i = 0; i < 20 && windowGetMode(kOptionsWindowId) != kWdwOpen; ++i) frame();
        ASSERT_EQ(windowGetMode(kOptionsWindowId), kWdwOpen) << "Settings opens the options window";
        frame();

        float x = 0, y = 0, w = 0, h = 0, scale = 1;
        windowGetDims(kOptionsWindowId, &x, &y, nullptr, &w, &h, &scale, nullptr, nullptr);
        // The page: below the window's top bar, above its buttons.
        const float left = x * sx, right = (x + w) * sx;
        const float top = (y + 30 * scale) * sy, bottom = (y + h - 26 * scale) * sy;
        int arrows = 0;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(i);
            if (!r || !r->atlasTexture || !r->atlasTexture->name ||
                std::string(r->atlasTexture->name) != "chat_separator_arrow_down.tga")
                continue;
            ++arrows;
            const float rt = float(size.height) - std::max(r->y0, r->y1), rb = float(size.height) - std::min(r->y0, r->y1);
            EXPECT_GE(std::min(r->x0, r->x1), left);
            EXPECT_LE(std::max(r->x0, r->x1), right);
            EXPECT_GE(rt, top);
            EXPECT_LE(rb, bottom);
        }
        EXPECT_EQ(arrows, 1) << "the resolution box's arrow; windowed, no refresh box";
    }
}

}  // namespace

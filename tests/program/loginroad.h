// The scripted road into the game through the program's installs, shared by the test without a
// window and the one that draws each step: the login, the agreement, the server list, the queue
// at 3 and then 0, the character list, Play, the map server's connection with the character
// server's cookie, the game's start and the game view.
#pragma once

#include "program.h"

#include <functional>

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "entity/initclient.h"
#include "font/smf.h"
#include "frontend/agreement.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "frontend/slotcache.h"
#include "app/window.h"
#include "graphics/gfxsettings.h"
#include "protocol/accountserver.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/dbclient.h"
#include "protocol/gamesettings.h"
#include "protocol/loginfields.h"
#include "renderer/texfile.h"
#include "system/registry.h"
#include "ui/screenscale.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

namespace roadtest {

using clienttest::Program;
using namespace authtest;

inline constexpr uint32_t kGrantCookie = 0x5EED1234;
inline constexpr uint32_t kGrantAccount = 777;
inline constexpr uint32_t kMapCookie = 0x0000CAFE;
inline constexpr int kCharServerKnockWaitMs = 120000;

class LoginRoadScript : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        authDisconnect();
        // The link's reset forgets the hooks the front end installed at start-up; they come back.
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        dialogResetForTests();
        loginResetForTests();
        // As on a first start, no name or password of an earlier login is remembered.
        loginFieldsSetAccountName("");
        loginFieldsSetPassword("");
        serverListResetForTests();
        clienttest::resetCharSelectKeepingHooks();
        slotCacheResetForTests();
        agreementResetForTests();
        regSetAppString("", kAuthServerKeySetting);
        GfxSettings defaults{};
        gameSettingsLoad(&defaults);
        // The textures stand at the reductions the loaded settings give, as the start-up's first
        // application leaves them: Play's re-application of the settings in force reloads nothing.
        const GfxSettings* loaded = gameSettingsRecord();
        g_gameVars.reduceMip = loaded->mipLevel;
        texSetReductionLevels(std::max(loaded->mipLevel + 1, 0), loaded->characterMipLevel);
        menuSetLogin();
        // The skin in force is the one the game's start last applied (an earlier test may have
        // set another behind its back): Play applies the chosen character's only on a change.
        uiSetSkin(gameStartState()->loginStyle);
        windowSetForcedSize(1024, 768);  // the reference screen: units are pixels
        // The steps the front end installs are the login screen's; the reset above forgot them.
        loginSetStepHooks(frontendStepHooks());
    }
    void TearDown() override {
        authDisconnect();
        authSetServerPort(0);
        g_gameVars.auth[0] = '\0';
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        dialogResetForTests();
        serverListResetForTests();
        clienttest::resetCharSelectKeepingHooks();
        mouseResetForTests();
        windowClearForcedSize();
        Program::TearDown();
    }
    // One frame of the shell; with a click at (x, y) in reference units, the frame of the
    // current menu's handler with that click as the frame's mouse events (the test mouse of
    // the program stays put).
    static void frame(float clickX = -1, float clickY = -1) {
        TIMESTEP = 1;
        inpUpdate();
        if (clickX < 0) {
            serve_menus();
            return;
        }
        float xoff, xs, ys, yoff;
        calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
        const int x = int(clickX * xs + xoff), y = int(clickY * ys + yoff);
        const MouseEvent events[2] = {{x, y, 0, kMouseDown, 0, 0}, {x, y, 0, kMouseClick, 0, 0}};
        mouseSetFrameForTests(events, 2, x, y);
        uiMouseCaptured = 0;
        menuHandler(menuCurrent())();
        mouseSetFrameForTests(nullptr, 0, 0, 0);
    }
    // One frame of the shell in which the keyboard types the text.
    static void typingFrame(const std::string& text) {
        TIMESTEP = 1;
        clienttest::typeKeys(text);
        inpUpdate();
        clienttest::typedText(text);
        serve_menus();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The whole road; shot(step) runs on the frames worth a picture, with that frame's sprites
    // still in the list: "login", "agreement", "servers", "queue", "charselect" and "game".
    void road(const std::function<void(const char*)>& shot) {
        maptest::MapServer mapServer;
        // The first full update: the own player alone on the map, and no window of the HUD
        // kept on the server.
        knowOwnClassAndOrigin();
        mapServer.fullUpdateBody = [](Packet* p) {
            ownplayer::FullRest rest;
            rest.windows.clear();
            ownplayer::wholeFullUpdateAlone(p, kOwnClass, kOwnOrigin, {}, rest);
        };
        const int mapPort = mapServer.port();
        dbtest::CharServer charServer([mapPort](dbtest::Session& s) {
            if (!s.takeConnect()) return;
            s.sendQueue(3, 9);
            s.serve(400);
            s.sendQueue(0, 9);
            s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""},
                        dbtest::SlotDesc{.name = "Ilsa Morrow"}});
            int command = -1;
            while (Packet* p = s.next(&command, 8000)) {
                if (command == DBCLIENT_REQ_SLOT_COSTUME) {
                    const uint32_t slot = pktGetBitsPack(p, 1);
                    s.sendCostume(int(slot), 1);
                } else if (command == DBCLIENT_REQ_SLOT_DETAILS) {
                    const uint32_t slot = pktGetBitsPack(p, 1);
                    s.sendDetails(int(slot), "a", "b");
                } else if (command == DBCLIENT_CHOOSE_PLAYER) {
                    const uint32_t index = pktGetBitsPack(p, 1);
                    pktGetBitsPack(p, 1);
                    s.note("choose %u %s", index, pktGetString(p));
                    s.sendMapAddress(0x0100007F, mapPort, kMapCookie);
                }
                pktFree(p);
            }
            s.note(s.gone() ? "closed" : "open");
        },
            // The client knocks only after the login, the agreement and the server list, whose
            // frames a busy machine draws slowly; the wait ends at the knock.
            kCharServerKnockWaitMs);
        const int charPort = charServer.port();
        AccountServer account;
        // The agreement and the server list come between the requests, drawn slowly on a busy
        // machine; meanwhile the client waits on a clock the test holds.
        account.requestWaitMs = 60000;
        account.run([charPort](AccountServer& s) {
            s.protocolVersion(0x13572468, 30810, serverKey(0));
            Bytes req;
            if (!s.request(&req)) return;
            s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
            if (!s.request(&req)) return;
            Writer w;
            w.u8(AC_SEND_SERVER_LIST).u8(1).u8(3);
            w.u8(3).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
            s.reply(w.bytes);
            if (!s.request(&req)) return;
            s.reply(Writer().u8(AC_PLAY_OK).u32(kGrantCookie).u32(kGrantAccount).u8(0).bytes);
            Bytes none;
            s.request(&none);
        });
        std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
        authSetServerPort(account.port());

        // The account screen: the name typed into the field with the caret, a click into the
        // password's, the password typed, then Enter.
        frames(12);
        shot("login");
        ASSERT_NE(loginAccountField(), nullptr);
        typingFrame("veraviri");
        clienttest::Mouse::get().click(700, 423);
        frame();
        typingFrame("Roreduzaro9");
        EXPECT_EQ(loginAccountField()->text, "veraviri");
        EXPECT_EQ(loginPasswordField()->text, "Roreduzaro9");
        clienttest::Keyboard::get().press(INP_RETURN, cmdControlClockMs());
        frame();
        clienttest::Keyboard::get().release(INP_RETURN, cmdControlClockMs());
        ASSERT_EQ(loginState(), kLoginAgreement);

        // The agreement fades in; Agree.
        frames(11);
        shot("agreement");
        frame(951, 713);
        ASSERT_EQ(loginState(), kLoginServerList);
        EXPECT_TRUE(agreementAcceptedFor("veraviri"));

        // The server list fades in; a click on the one row joins it, and the queue takes the client.
        frames(11);
        shot("servers");
        ASSERT_EQ(eaSize(&authLink()->servers), 1);
        EXPECT_EQ(authLink()->servers[0]->userLimit, kServerUserLimitDefault) << "a maximum of 0 reads 4500";
        frame(820, 266 + 15);
        account.join();
        // The step after the connection passes on in the same frame.
        ASSERT_EQ(loginState(), kLoginQueue) << (dialogQueueList().empty() ? "" : dialogQueueList()[0]->text);
        EXPECT_EQ(dbState()->queuePosition, 3);
        EXPECT_NE(std::string(loginServerDisplayName()).find("WorldServer_3"), std::string::npos)
            << "no message store: the key itself";
        frame();
        if (loginState() == kLoginQueue) shot("queue");

        // The queue runs down to 0 and the list arrives: the character select, a second later.
        for (int i = 0; i < 1000 && loginState() != kLoginCharacterSelect; ++i) {
            usleep(5000);
            dbLinkTick();
            frame();
        }
        ASSERT_EQ(loginState(), kLoginCharacterSelect);
        EXPECT_EQ(dbState()->queuePosition, 0);
        // A second after the queue's end the select itself is shown.
        frame();
        EXPECT_FALSE(charSelectInitialised());
        maptest::TestClock::advanceMs(1100);
        frame();
        ASSERT_TRUE(charSelectInitialised());
        EXPECT_EQ(dbState()->list.selectedSlot, 1) << "the free slot is passed over";
        frame();
        shot("charselect");

        // Play: the character server's choice, then the map server with its cookie.
        frame(970, 741);
        EXPECT_EQ(loginState(), kLoginEntering);
        EXPECT_EQ(uiSkin(), kLoginStyleVillain) << "the chosen character is a villain: the interface wears that skin";
        mapServer.pump();
        const std::vector<maptest::Received> hello = mapServer.of(CLIENT_CONNECT);
        ASSERT_EQ(hello.size(), 1u);
        EXPECT_EQ(hello[0].values.at(0), kMapCookie);
        EXPECT_EQ(menuRequested(), MENU_ORIGIN) << "the shell waits for the first full update";

        // The first full update made the player; the frame's game start acknowledges it, and the
        // shell leaves the creation menu it asked for for the game view.
        ASSERT_NE(entOwnPlayer(), nullptr);
        EXPECT_EQ(mapServer.of(CLIENT_READY).size(), 1u) << "the scene's end after the whole update";
        svcEntities().startGame();
        EXPECT_TRUE(gameStartState()->gameStarted);
        EXPECT_EQ(menuCurrent(), MENU_GAME);
        EXPECT_EQ(menuRequested(), -1) << "the request made at Play would undo the switch";
        frame();
        EXPECT_EQ(menuCurrent(), MENU_GAME);
        shot("game");

        leave();
        const std::vector<std::string> notes = charServer.finish();
        EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 1 Ilsa Morrow"), notes.end());
        const std::string connectLine = dbtest::noteStartingWith(notes, "connect ");
        EXPECT_NE(connectLine.find("account=777 "), std::string::npos) << connectLine;
        EXPECT_NE(connectLine.find("cookie=5eed1234 "), std::string::npos) << connectLine;
    }
};

}  // namespace roadtest

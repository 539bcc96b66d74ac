// Leaving the game from the map through the program's installs: the quit request, the map
// server's countdown and its end, back at the character select or the desktop.
#include "loginroad.h"

#include "app/cmdparse.h"
#include "app/framesteps.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "costume/costumemenu.h"
#include "entity/clientload.h"
#include "entity/entseq.h"
#include "file/file.h"
#include "hud/trays.h"
#include "anim/geo.h"
#include "net/pktfield.h"
#include "protocol/clientcomm.h"
#include "support/child.h"
#include "support/ownplayerfull.h"
#include "support/world/geowriter.h"
#include "world/group.h"
#include "world/objlib.h"

#include <vector>

namespace {

using namespace ownplayer;
using namespace authtest;

// A map of one block from a geometry file, as the map server names it.
constexpr const char* kBlockMap = "maps/Veraviri/block.txt";
constexpr const char* kBlockGeo = "object_library/Veraviri/blocks.geo";

void writeBlockMap(vtrtest::TempDir& game) {
    game.write(std::string("data/") + kBlockGeo, vtrtest::geoWriteOneTriangle("Veraviri_block", "Veraviri_stone"));
    const char* defs = "Def Veraviri_block\n\tObj Veraviri/Veraviri_block\nEnd\n\n";
    game.write("data/object_library/Veraviri/blocks.rootnames", defs);
    game.write("data/object_library/Veraviri/blocks.txt", std::string("Version 2\n") + defs);
    game.write(std::string("data/") + kBlockMap, "Version 2\nDef grpBlock\n\tGroup Veraviri_block\n\tEnd\nEnd\n\n");
}

// SERVER_GROUPS of a full load of the block's map: the library file, the map, its one root group.
void writeBlockScene(Packet* p) {
    pktSendBitsPack(p, 1, 1);  // update serial
    pktSendBitsPack(p, 1, 0);  // kind
    pktSendBits(p, 1, 1);      // full load
    pktSendBits(p, 2, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsAuto(p, 0);
    pktSendBitsPack(p, 3, 0);
    pktSendBits(p, 1, 0);  // no loading screens
    pktSendString(p, "");
    pktSendString(p, kBlockMap);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 2);  // two files: the library, then the map
    pktSendBits(p, 1, 1);
    pktSendString(p, "object_library/Veraviri/blocks.txt");
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendString(p, kBlockMap);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);  // its defs come from the file
    pktSendBitsPack(p, 1, 0);  // reference 0
    pktSendString(p, "grpBlock");
    Mat4 m;
    identityMat4(m);
    pktSendMat4(p, m);
    pktSendBitsPack(p, 1, 0xffffffffu);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 32, 0);
}

class QuitGame : public roadtest::LoginRoadScript {
protected:
    void SetUp() override {
        LoginRoadScript::SetUp();
        writeGameData(game);
        fileResetForTests();
        fileDataDirInit();
        svcAnimation().loadStateBits();
        svcAnimation().loadGraphicsTrees();
        entTypeLoadAll();
        svcAnimation().loadSequencers();
        entSvcLoad().loadBodyParts();
        costumeMenu_BuildTables();
        entSvcLoad().loadNpcs();
        hero_.pchName = "Class_Veravi";
        eaPush(&g_CharacterClasses.ppClasses, &hero_);
        origin_.pchName = "Zuvari";
        eaPush(&g_CharacterOrigins.ppOrigins, &origin_);
    }
    void TearDown() override {
        leave();
        groupResetWorld();
        objectLibraryResetForTests();
        trayModelResetForTests();
        entClientFreeAll();
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        fileResetForTests();
        // A map entered again leaves its loading screen counted; later tests lay windows out
        // in the game view's own units.
        commAddLoadingDepth(-commLoadingDepth());
        LoginRoadScript::TearDown();
    }
    // One frame of the loop as far as leaving the game goes: the network step, then the
    // housekeeping's logout step.
    static void loopFrame(maptest::MapServer& server) {
        Program::frame(server);
        checkLogoutProgress();
    }
    CharacterClass hero_{};
    CharacterOrigin origin_{};
};

// The quit to the character select from the map: the request reaches the map server, whose
// answer starts the countdown; its end closes the map link and logs in again to the character
// list of the server last played on.
TEST_F(QuitGame, TheCountdownEndsWithTheMapLinkClosedAtTheCharacterSelect) {
    dbtest::CharServer charServer([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({dbtest::SlotDesc{.name = "Veraviri"}});
        s.serveUntilLogout();
    });
    const int charPort = charServer.port();
    AccountServer account;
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
        s.reply(Writer().u8(AC_PLAY_OK).u32(roadtest::kGrantCookie).u32(roadtest::kGrantAccount).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    authSetServerPort(account.port());
    loginFieldsSetAccountName("veraviri");
    loginFieldsSetPassword("Roreduzaro9");
    loginSetState(kLoginEntering);

    maptest::MapServer server;
    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    server.fullUpdateBody = [](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari"); };
    server.logoutBody = [](Packet* p) { logoutUpdate(p, 1); };
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    loopFrame(server);
    svcEntities().startGame();
    loopFrame(server);
    Entity* me = entOwnPlayer();
    ASSERT_NE(me, nullptr);
    ASSERT_NE(me->pchar, nullptr);
    EXPECT_EQ(me->pchar->attrCur.fHitPoints, 400.0f) << "the character arrives alive";
    EXPECT_EQ(me->pchar->attrMax.fHitPoints, 500.0f);

    cmdParseDefault("quittocharacterselect");
    loopFrame(server);  // the request goes out, the answer comes back
    loopFrame(server);
    const std::vector<maptest::Received> quit = server.of(CLIENT_QUIT);
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].values, (std::vector<uint32_t>{0, 2}));
    ASSERT_GT(me->logoutTimer, 0.0f) << "the server's answer starts the countdown";
    EXPECT_EQ(commLinkState(), kLinkStateUp);

    // The link's disconnect waits on the clock.
    maptest::TestClock::stepPerReadingMs(10);
    for (int i = 0; i < 100 && entOwnPlayer(); ++i) loopFrame(server);
    account.join();
    EXPECT_EQ(entOwnPlayer(), nullptr) << "the countdown ended";
    EXPECT_EQ(commLinkState(), kLinkStateNone) << "the map link is closed";
    EXPECT_TRUE(dialogQueueList().empty()) << dialogQueueList()[0]->text;
    EXPECT_EQ(loginPendingState(), kLoginCharacterSelect);
    charServer.finish();
}

// Play again after the countdown's way back to the character select: the scene reset before
// the map frees the old map's world with its geometry, and the map server's scene builds the
// world anew.
TEST_F(QuitGame, PlayAgainFromTheCharacterSelectEntersTheMapWithItsWorldBuiltAnew) {
    writeBlockMap(game);
    fileResetForTests();
    fileDataDirInit();
    UpdateObjectLibraryBin(true);
    objectLibraryResetForTests();
    svcWorld().loadLibraryIndex();

    maptest::MapServer server;
    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    server.sceneBody = &writeBlockScene;
    server.fullUpdateBody = [](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari"); };
    server.logoutBody = [](Packet* p) { logoutUpdate(p, 1); };
    const int mapPort = server.port();
    dbtest::CharServer charServer(
        [mapPort](dbtest::Session& s) {
            if (!s.takeConnect()) return;
            s.sendList({dbtest::SlotDesc{.name = "Veraviri", .className = "class_veravi", .originName = "Zuvari"}});
            int command = -1;
            while (Packet* p = s.next(&command, 20000)) {
                if (command == DBCLIENT_REQ_SLOT_COSTUME) s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
                else if (command == DBCLIENT_REQ_SLOT_DETAILS) s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
                else if (command == DBCLIENT_CHOOSE_PLAYER) s.sendMapAddress(0x0100007F, mapPort, kCookie);
                pktFree(p);
            }
        },
        roadtest::kCharServerKnockWaitMs);
    const int charPort = charServer.port();
    AccountServer account;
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
        s.reply(Writer().u8(AC_PLAY_OK).u32(roadtest::kGrantCookie).u32(roadtest::kGrantAccount).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    authSetServerPort(account.port());
    loginFieldsSetAccountName("veraviri");
    loginFieldsSetPassword("Roreduzaro9");
    loginSetState(kLoginEntering);

    // In the map, its block's geometry loaded.
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    loopFrame(server);
    svcEntities().startGame();
    loopFrame(server);
    ASSERT_NE(entOwnPlayer(), nullptr);
    ASSERT_NE(groupDefFind("grpBlock"), nullptr) << "the map file was read";
    ASSERT_NE(geoFindLoaded(kBlockGeo), nullptr) << "with its block's geometry";

    // The quit and its countdown, back at the character select after the agreement.
    cmdParseDefault("quittocharacterselect");
    maptest::TestClock::stepPerReadingMs(10);
    for (int i = 0; i < 100 && entOwnPlayer(); ++i) loopFrame(server);
    ASSERT_EQ(entOwnPlayer(), nullptr) << "the countdown ended";
    account.join();
    ASSERT_EQ(loginState(), kLoginNda);
    frames(11);
    frame(951, 713);
    // The list comes from the character server's child: at most a minute on a busy machine.
    for (int i = 0; i < 12000 && loginState() != kLoginCharacterSelect; ++i) {
        usleep(5000);
        dbLinkTick();
        frame();
    }
    ASSERT_EQ(loginState(), kLoginCharacterSelect) << (dialogQueueList().empty() ? "" : dialogQueueList()[0]->text);
    for (int i = 0; i < 20 && !charSelectInitialised(); ++i) {
        maptest::TestClock::advanceMs(200);
        frame();
    }
    ASSERT_TRUE(charSelectInitialised());

    // Play: the map server's second connection, and the map's world made again from its scene.
    frame(970, 741);
    server.pump();
    EXPECT_EQ(server.of(CLIENT_CONNECT).size(), 2u);
    EXPECT_EQ(server.of(CLIENT_REQ_SCENE).size(), 2u);
    EXPECT_NE(groupDefFind("grpBlock"), nullptr);
    EXPECT_EQ(groupInfo()->refCount, 1) << "the old world is gone, the new one placed once";
    EXPECT_NE(geoFindLoaded(kBlockGeo), nullptr);
    leave();
    charServer.finish();
}

// Quitting to the desktop: the request, the map server's countdown, and at its end the
// process ends with code 0 (in a child of its own, which the exit ends).
TEST_F(QuitGame, QuittingToTheDesktopEndsTheProcessWithCodeZero) {
    const vtrtest::ProcessResult r = vtrtest::runChild([this]() -> int {
        maptest::MapServer server;
        server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
        server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
        server.fullUpdateBody = [](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari"); };
        server.logoutBody = [](Packet* p) { logoutUpdate(p, 1); };
        if (!commConnectMapserver("127.0.0.1", server.port(), kCookie) || !commRequestScene(1)) return 3;
        loopFrame(server);
        svcEntities().startGame();
        loopFrame(server);
        if (!entOwnPlayer()) return 4;
        cmdParseDefault("quit");
        maptest::TestClock::stepPerReadingMs(10);  // the exit's disconnect waits on the clock
        for (int i = 0; i < 100; ++i) loopFrame(server);
        return server.of(CLIENT_QUIT).size() == 1 ? 5 : 6;  // still running: the countdown never ended
    });
    EXPECT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
}

}  // namespace

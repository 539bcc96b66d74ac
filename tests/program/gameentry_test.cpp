// A new character enters the game through the program's installs: the creator's entry sends the
// start code (command 23) and the slot choice (command 3) to a stand-in character server, then
// connects to a stand-in map server whose connect message carries the new character, decoded
// field by field; and the failures: a refused start code, a refused name (the slot empties and
// the player stays on the step) and no map server.
#include "program.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powercust.h"
#include "charcreate/creation.h"
#include "charcreate/register.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/tray.h"
#include "net/sock.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "support/netfixtures.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

using clienttest::Program;
using dbtest::CharServer;
using dbtest::Session;
using dbtest::SlotDesc;

constexpr uint32_t kAccountId = 4243;
constexpr uint32_t kCookie = 0xC00C1F;

struct Decoded {
    uint32_t packed = 0, type = 9;
    std::string className, originName;
    bool traysRead = false, costumeRead = false, listRead = false;
    uint32_t titleNumber = 99, titleBits = 9, titleFlag = 9;
    std::string titlePrefix, cry, description;
    bool exact = false;
};

class GameEntry : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        dialogResetForTests();
        initClientResetForTests();
        creationStateResetForTests();
        registerResetForTests();
        menuSetLogin();
        std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
        ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
        g_gameVars.db[0] = '\0';
        g_localMapServer = 0;
        cls.pchName = "Class_Veraviri";
        origin.pchName = "Zuvari";
    }
    void TearDown() override {
        registerResetForTests();
        creationStateResetForTests();
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        commResetForTests();
        initClientResetForTests();
        dialogResetForTests();
        menuSetLogin();
        Program::TearDown();
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        for (const auto* d : dialogQueueList()) out.emplace_back(d->text);
        return out;
    }
    // The new character made as the creator leaves it, on the register step.
    Entity* newCharacter() {
        initPlayerEntity();
        Entity* e = entPlayerPtr();
        if (!e || !e->pchar || !e->strings) return nullptr;
        entCopyField(e->name, kEntNameSize, "Zorvaku");
        e->pchar->characterClass = &cls;
        e->pchar->origin = &origin;
        registerInitTexts();
        RegisterState& s = registerState();
        s.battleCryBlock->text = "Onward!";
        s.descriptionBlock->text = "From Vora&amp;Teli<br>east";
        s.battleCryEdited = s.descriptionEdited = true;
        dbState()->list.selectedSlot = 1;
        return e;
    }
    // A character server: the list, the start code answered with `start`, then the choice
    // answered with the map server's address (cookie 0: the name refused).
    static void script(Session& s, uint32_t start, int mapPort, uint32_t cookie) {
        if (!s.takeConnect()) return;
        s.sendList({SlotDesc{}, SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
        s.answerFirstSlot();
        if (Packet* p = s.expect(DBCLIENT_START_CHOICE)) {
            s.note("start choice %u", pktGetBitsAuto(p));
            pktFree(p);
            Packet* r = s.message(DBSERVER_REPLY_VALUE);
            pktSendBitsPack(r, 1, start);
            s.send(r);
        }
        if (start) {
            if (Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER)) {
                const uint32_t slot = pktGetBitsPack(p, 1);
                pktGetBitsPack(p, 1);
                const std::string name = pktGetString(p);
                s.note("choose %u %s %u", slot, name.c_str(), pktGetBitsAuto(p));
                pktFree(p);
                s.sendMapAddress(0x0100007F, mapPort, cookie);
            }
        }
        for (;;) {
            int command = -1;
            Packet* p = s.next(&command, 3000);
            if (!p) return;
            pktFree(p);
            if (command == DBCLIENT_LOGOUT) return;
        }
    }
    CharacterClass cls{};
    CharacterOrigin origin{};
};

TEST_F(GameEntry, ANewCharacterWalksIntoTheGameAndItsConnectCarriesIt) {
    maptest::MapServer map;
    Decoded d;
    map.newCharacterReader = [&d](Packet* p) {
        d.packed = pktGetBitsPack(p, 1);
        d.type = pktGetBits(p, 1);
        d.className = pktGetString(p);
        d.originName = pktGetString(p);
        Entity* scratch = entCreate();
        entInitPlayerVars(kEntKindPlayer, scratch);
        tray_Receive(p, scratch);
        d.traysRead = !p->stream.errorFlags;
        Costume* c = costume_Create(kCostumePartSlots);
        costume_Receive(p, c);
        d.costumeRead = !p->stream.errorFlags;
        costume_Destroy(c);
        PowerCustList* list = powerCustList_Create();
        powerCustList_Receive(p, list);
        d.listRead = !p->stream.errorFlags;
        powerCustList_Destroy(list);
        entFree(scratch);
        d.titleNumber = pktGetBitsPack(p, 5);
        d.titlePrefix = pktGetString(p);
        d.titleBits = pktGetBits(p, 2);
        d.titleFlag = pktGetBits(p, 1);
        d.cry = pktGetString(p);
        d.description = pktGetString(p);
        d.exact = !p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
    };
    const int mapPort = map.port();
    CharServer server([mapPort](Session& s) { script(s, 1, mapPort, 0xCAFE); });
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, 5.0f, 0), kDbConnectList);
    Entity* me = newCharacter();
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(registerChooseStart(kStartHero));
    enterGame();  // the confirmation's button
    map.pump();
    EXPECT_EQ(menuCurrent(), MENU_GAME);
    EXPECT_TRUE(uiCharCreateHooks().creatorLaunched()) << "the loading screen keeps its scale";
    const std::vector<maptest::Received> hello = map.of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values.at(0), 0xCAFEu);
    EXPECT_EQ(hello[0].values.at(2), 1u) << "a new character follows";
    EXPECT_EQ(d.packed, 2u);
    EXPECT_EQ(d.type, 0u);
    EXPECT_EQ(d.className, "Class_Veraviri");
    EXPECT_EQ(d.originName, "Zuvari");
    EXPECT_TRUE(d.traysRead && d.costumeRead && d.listRead);
    EXPECT_EQ(d.titleNumber, 0u);
    EXPECT_EQ(d.titlePrefix, "");
    EXPECT_EQ(d.cry, "Onward!");
    EXPECT_EQ(d.description, "From Vora&Teli\neast");
    EXPECT_TRUE(d.exact) << "the reader took exactly the writer's bits";
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "start choice 1"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 1 Zorvaku 1"), notes.end());
}

TEST_F(GameEntry, TheFailuresShowTheirTextsAndLeaveTheStepUsable) {
    SocketAddress bound{};
    const SocketHandle silent = vtrtest::bindLoopback(false, &bound);
    const int silentPort = netPortOf(&bound);
    struct Case {
        uint32_t start, cookie;
        const char* shown;
        bool requestKept;
    } cases[] = {
        {0, 0, "MapFailedOverloadProtection", true},  // the start code refused
        {1, 0, "DuplicateName", false},               // the name refused
        {1, 0xCAFE, "NoMapserverConn", true},         // nobody answers at the address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        dialogResetForTests();
        initClientResetForTests();
        maptest::TestClock::stepPerReadingMs(10);
        CharServer server([&c, silentPort](Session& s) { script(s, c.start, silentPort, c.cookie); });
        ASSERT_EQ(dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, 5.0f, 0), kDbConnectList);
        ASSERT_NE(newCharacter(), nullptr);
        menuSetLogin();
        enterGame();
        EXPECT_NE(menuCurrent(), MENU_GAME);
        const std::vector<std::string> shown = dialogs();
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.shown), shown.end());
        EXPECT_FALSE(registerEnteringGame());
        EXPECT_EQ(registerEntryRequested(), c.requestKept);
        if (c.start) {
            EXPECT_STREQ(dbState()->list.slots[1]->name, "EMPTY");
        }
        maptest::TestClock::stepPerReadingMs(0);
        dbLogout();
        server.finish();
        commResetForTests();
    }
    osSocketClose(silent);
}

}  // namespace

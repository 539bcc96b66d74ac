// A new character enters the game through the program's installs: the creator's entry sends the
// start code (command 23) and the slot choice (command 3) to a stand-in character server, then
// connects to a stand-in map server whose connect message carries the new character, decoded
// field by field; and the failures: a refused start code, a refused name (the slot empties and
// the player stays on the step) and no map server.
#include "program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powerbuy.h"
#include "character/powercust.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "charcreate/creation.h"
#include "charcreate/register.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "net/sock.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "support/character/charkit.h"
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
    uint32_t pairs[2][2] = {};
    std::string petSlots[3];  // the commands of slots 6 to 8 of the first tray
    bool traysRead = false, costumeRead = false, listRead = false;
    uint32_t titleNumber = 99, titleBits = 9, titleFlag = 9;
    std::string titlePrefix, cry, description;
    bool exact = false;
};

// Seconds of the machine's own monotonic clock.
double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The reset of entering the game forgets its services; the program's installs come back.
void resetGameStart() {
    const GameStartServices installed = gameStartServices();
    initClientResetForTests();
    gameStartSetServices(installed);
}

class GameEntry : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        dialogResetForTests();
        resetGameStart();
        creationStateResetForTests();
        registerResetForTests();
        menuSetLogin();
        std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
        ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
        g_gameVars.db[0] = '\0';
        g_localMapServer = 0;
        cls.pchName = "Class_Mastermind";
        origin.pchName = "Zuvari";
        charkit::loadPowers();
        cls.pcat[kClassCategory_Primary] =
            powerdict_GetCategoryByName(&g_PowerDictionary, "Arcane_Blast", false);
        cls.pcat[kClassCategory_Secondary] =
            powerdict_GetCategoryByName(&g_PowerDictionary, "Arcane_Guard", false);
    }
    void TearDown() override {
        if (Entity* e = entPlayerPtr(); e && e->pchar) {
            e->pchar->characterClass = nullptr;
            e->pchar->origin = nullptr;
        }
        registerResetForTests();
        creationStateResetForTests();
        const DbClientHooks hooks = dbHooks();
        dbResetForTests();
        dbSetHooks(&hooks);
        commResetForTests();
        resetGameStart();
        dialogResetForTests();
        menuSetLogin();
        entClientFreeAll();
        charkit::freePowers();
        Program::TearDown();
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        for (const auto* d : dialogQueueList()) out.emplace_back(d->text);
        return out;
    }
    // The new character made as the creator leaves it, on the register step.
    Entity* newCharacter(bool withPowers = false) {
        initPlayerEntity();
        Entity* e = entPlayerPtr();
        if (!e || !e->pchar || !e->strings) return nullptr;
        entCopyField(e->name, kEntNameSize, "Zorvaku");
        e->pchar->characterClass = &cls;
        e->pchar->origin = &origin;
        if (withPowers) {
            // A shared set first, then the primary and the secondary set with one power each.
            const char* const sets[3] = {"Inherent.Inherent", "Arcane_Blast.Flame", "Arcane_Guard.Ward"};
            const char* const powers[3] = {nullptr, "Arcane_Blast.Flame.Scorch", "Arcane_Guard.Ward.Ward_Shell"};
            for (int i = 0; i < 3; ++i) {
                PowerSet* set = character_AddPowerSet(charkit::set(sets[i]), e->pchar);
                if (set && powers[i]) character_BuyPower(set, e->pchar, charkit::power(powers[i]));
            }
        }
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
        s.answerStartChoice(start);
        if (start) s.answerChoose(mapPort, cookie);
        s.serveUntilLogout();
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
        for (auto& pair : d.pairs) {
            pair[0] = pktGetBitsAuto(p);  // the set's first power: its full name's CRC, then its id
            pair[1] = pktGetBitsAuto(p);
        }
        Entity* scratch = entCreate();
        entInitPlayerVars(kEntKindPlayer, scratch);
        tray_Receive(p, scratch);
        d.traysRead = !p->stream.errorFlags;
        if (Tray* t = tray_Of(scratch); t && t->internals)
            for (int i = 0; i < 3; ++i)
                if (eaSize(&t->internals->slot) > 5 + i && t->internals->slot[5 + i])
                    d.petSlots[i] = t->internals->slot[5 + i]->command;
        Costume* c = costume_Create(kCostumePartSlots);
        costume_Receive(p, c);
        d.costumeRead = !p->stream.errorFlags;
        costume_Destroy(c);
        PowerCustList* list = powerCustList_Create();
        if (pktGetBits(p, 1)) powerCustList_Receive(p, list);  // the list's presence bit first
        d.listRead = !p->stream.errorFlags;
        powerCustList_Destroy(list);
        entFree(scratch);
        d.titleNumber = pktGetBitsPack(p, 5);
        const char* prefix = pktGetOptionalString(p);  // a presence bit, then the text
        d.titlePrefix = prefix ? prefix : "";
        d.titleBits = pktGetBits(p, 2);
        d.titleFlag = pktGetBits(p, 1);
        d.cry = pktGetString(p);
        d.description = pktGetString(p);
        d.exact = !p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
    };
    const int mapPort = map.port();
    CharServer server([mapPort](Session& s) { script(s, 1, mapPort, 0xCAFE); });
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, 5.0f, 0), kDbConnectList);
    Entity* me = newCharacter(true);
    ASSERT_NE(me, nullptr);
    const uint32_t ids[2] = {me->pchar->powerSets[1]->ppPowerList[0]->idUnique,
                             me->pchar->powerSets[2]->ppPowerList[0]->idUnique};
    // The play button's questions: not the tutorial, the hero side, then the confirmation.
    handleGameEntry("Zorvaku", me);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"EnterTutorial"});
    dialogAnswerByText("NoString");
    EXPECT_EQ(dialogs().back(), "HeroOrVillainString");
    dialogAnswerByText("HeroAlignment");
    ASSERT_EQ(dialogs().back(), "ExitCharacterCreation");
    dialogAnswerByText("OkString");
    map.pump();
    EXPECT_EQ(menuCurrent(), MENU_GAME);
    EXPECT_TRUE(uiCharCreateHooks().creatorLaunched()) << "the loading screen keeps its scale";
    const std::vector<maptest::Received> hello = map.of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values.at(0), 0xCAFEu);
    EXPECT_EQ(hello[0].values.at(2), 1u) << "a new character follows";
    EXPECT_EQ(d.packed, 2u);
    EXPECT_EQ(d.type, 0u);
    EXPECT_EQ(d.className, "Class_Mastermind");
    EXPECT_EQ(d.originName, "Zuvari");
    const BasePower* firsts[2] = {charkit::power("Arcane_Blast.Flame.Scorch"),
                                  charkit::power("Arcane_Guard.Ward.Ward_Shell")};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(firsts[i], nullptr);
        EXPECT_EQ(d.pairs[i][0], uint32_t(firsts[i]->crcFullName)) << i;
        EXPECT_EQ(d.pairs[i][1], ids[i]) << i;
    }
    // A Mastermind's three pet commands travel in slots 6 to 8 of its first tray.
    for (const std::string& command : d.petSlots) EXPECT_EQ(command.rfind("petcom_all ", 0), 0u) << command;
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

TEST_F(GameEntry, TheNameRulesAreChatAndSocialsStrictOnes) {
    const struct {
        const char* name;
        int ok;
    } cases[] = {{"Zorvaku", 1}, {"Al", 0}, {"Ve-ra-viri", 0}, {" Zorvaku", 0}, {"Zor  vaku", 0},
                 {"Veraviri Nox", 1}};
    for (const auto& c : cases) {
        dialogResetForTests();
        EXPECT_EQ(registerCheckName(c.name), c.ok) << c.name;
        EXPECT_EQ(dialogs().empty(), c.ok == 1) << c.name;
    }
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
        resetGameStart();
        // The character server's answers are waited for on the real clock, with a limit a busy
        // machine keeps; only the map connect's wait moves the hand clock, a second a step, so
        // its limit passes at the silent address without real time passing.
        dbSetClock(&realSeconds);
        commSetWaitHook([] { maptest::TestClock::advanceMs(1000); });
        CharServer server([&c, silentPort](Session& s) { script(s, c.start, silentPort, c.cookie); });
        ASSERT_EQ(dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, 120.0f, 0), kDbConnectList);
        ASSERT_NE(newCharacter(), nullptr);
        menuSetLogin();
        ::enterGame();
        EXPECT_NE(menuCurrent(), MENU_GAME);
        const std::vector<std::string> shown = dialogs();
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.shown), shown.end());
        EXPECT_FALSE(registerEnteringGame());
        EXPECT_EQ(registerEntryRequested(), c.requestKept);
        if (c.start) {
            EXPECT_STREQ(dbState()->list.slots[1]->name, "EMPTY");
        }
        dbLogout();
        server.finish();
        commResetForTests();
        dbSetClock(nullptr);
    }
    osSocketClose(silent);
}

}  // namespace

// The character select against the scripted character server: the slots and pages, the delete
// that sends nothing for a mistyped name, Play's choice and its refusals, the list's arrival in
// the queue, the rename answer, and the step into the creation screens.
#include "app/mainloop.h"
#include "entity/entity.h"
#include "frontend/charselect.h"
#include "frontend/servertransfer.h"

#include "app/cmdgamevars.h"
#include "character/classes.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "frontend/slotcache.h"
#include "keptloginsteps.h"
#include "protocol/charserver.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"
#include "system/timing.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using dbtest::CharServer;
using dbtest::Session;
using dbtest::SlotDesc;

TEST(CharSelectLayout, SlotsColumnsAndPages) {
    const dbtest::KeptDbHooks kept;  // the reset forgets them
    dbResetForTests();
    struct Case {
        int extra, slots;
    };
    for (const Case c : {Case{0, 36}, Case{3, 39}, Case{12, 48}, Case{40, 48}, Case{-5, 36}}) {
        dbState()->list.fourthValue = c.extra;
        EXPECT_EQ(charSelectSlotCount(), c.slots) << c.extra;
    }
    dbState()->list.fourthValue = 0;
    float x, y;
    charSelectSlotPlace(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 70);
    charSelectSlotPlace(13, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 600);
    EXPECT_NEAR(y, 70 + 50.76923f, 1e-3);
    charSelectSlotPlace(47, 1500, &x, &y);
    EXPECT_FLOAT_EQ(x, 100) << "the last slot of page 4";
    EXPECT_NEAR(y, 70 + 11 * 50.76923f, 1e-3);
}

TEST(CharSelectLayout, PagesScrollAt750UnitsASecondAndStopOnTheTarget) {
    bool crossed = true;
    EXPECT_FLOAT_EQ(charSelectPageStep(0, 500, 1, &crossed), 25);  // one frame of a thirtieth
    EXPECT_FALSE(crossed);
    float pos = 0;
    int frames = 0;
    while (pos != 500 && frames < 100) pos = charSelectPageStep(pos, 500, 1, nullptr), ++frames;
    EXPECT_EQ(frames, 20) << "two thirds of a second";
    EXPECT_FLOAT_EQ(charSelectPageStep(490, 1000, 1, &crossed), 515);
    EXPECT_TRUE(crossed) << "passing a page boundary on the way";
    EXPECT_FLOAT_EQ(charSelectPageStep(990, 1000, 1, &crossed), 1000);
    EXPECT_FALSE(crossed) << "arriving is not passing";
    charSelectSetPageTarget(2000);
    EXPECT_FLOAT_EQ(charSelectPageTarget(), 1500);
    charSelectSetPageTarget(-1);
    EXPECT_FLOAT_EQ(charSelectPageTarget(), 0);
}

TEST(CharSelectRows, TheSecondLineHasLevelOriginClassAndDaysOffline) {
    DbSlot s{};
    s.level = 11;
    std::snprintf(s.originName, sizeof s.originName, "Science");
    std::snprintf(s.className, sizeof s.className, "Class_Blaster");
    const uint32_t now = uint32_t(timerMsecsSince2000() / 1000);
    s.lastOnline = now - 5 * 86400 - 60;
    // Without the class and origin tables both read "OfflineString"; keys show themselves.
    EXPECT_EQ(charSelectRowDetails(&s), "LevelLevel - OfflineString OfflineString - 5 DaysOffline");
    s.lastOnline = 0;  // 2000-01-01: fewer than 40000 days ago, so the days show
    EXPECT_NE(charSelectRowDetails(&s).find("DaysOffline"), std::string::npos);
}

// The origin and class come from the tables of the character's side: a hero class named on the
// villain side is not found there.
TEST(CharSelectRows, TheOriginAndClassAreThoseOfTheCharactersSide) {
    CharacterClass heroClass{};
    heroClass.pchName = "Ravoni_Blaster";
    heroClass.pchDisplayName = "Ravoni";
    CharacterOrigin heroOrigin{};
    heroOrigin.pchName = "Vorali";
    heroOrigin.pchDisplayName = "VoraliName";
    eaPush(&g_CharacterClasses.ppClasses, &heroClass);
    eaPush(&g_CharacterOrigins.ppOrigins, &heroOrigin);
    DbSlot s{};
    s.level = 11;
    std::snprintf(s.originName, sizeof s.originName, "Vorali");
    std::snprintf(s.className, sizeof s.className, "Ravoni_Blaster");
    s.lastOnline = uint32_t(timerMsecsSince2000() / 1000) - 3 * 86400 - 60;
    struct Case {
        int side;
        const char* line;
    };
    for (const Case c : {Case{0, "LevelLevel - VoraliName Ravoni - 3 DaysOffline"},
                         Case{1, "LevelLevel - OfflineString OfflineString - 3 DaysOffline"}}) {
        s.side = c.side;
        EXPECT_EQ(charSelectRowDetails(&s), c.line) << "side " << c.side;
    }
    eaPop(&g_CharacterClasses.ppClasses);
    eaPop(&g_CharacterOrigins.ppOrigins);
}

class CharSelectServer : public ::testing::Test {
protected:
    void SetUp() override {
        savedStep_ = TIMESTEP;
        dbResetForTests();
        dialogResetForTests();
        loginResetForTests();
        charSelectResetForTests();
        slotCacheResetForTests();
        loginFieldsSetAccountName("veraviri");
        loginSetServerDisplayName("Tavenor Deep");
    }
    void TearDown() override {
        dbResetForTests();
        dialogResetForTests();
        loginSetServerDisplayName("");
        charSelectResetForTests();
        // The skin change of creating or playing reloads the textures behind a drawn frame,
        // which times the step from a clock that did not move.
        TIMESTEP = savedStep_;
        // The select made the player's entity and its character: later links would name them.
        entResetForTests();
    }
    float savedStep_ = 1;
    // Connects to a server that sends the list, then runs the rest of the script.
    static int connect(CharServer& server) {
        return dbConnect("127.0.0.1", server.port(), 4242, 0x5EED, 0, 5.0f, 0);
    }
    static std::vector<SlotDesc> twoCharacters() {
        return {SlotDesc{.name = "EMPTY", .className = "", .originName = ""}, SlotDesc{.name = "Ilsa Morrow"},
                SlotDesc{.name = "Brannoc"}};
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        for (const Dialog* d : dialogQueueList()) out.push_back(d->text ? d->text : "");
        return out;
    }
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
};

// The typed name must match byte for byte: a case-only difference sends no delete, and either
// way the slot cache file is written and browsing resumes.
TEST_F(CharSelectServer, ADeleteSendsOnlyForTheExactName) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(twoCharacters());
        int command = -1;
        while (Packet* p = s.next(&command, 30000)) {
            if (command == DBCLIENT_DELETE_PLAYER) {
                const uint32_t index = pktGetBitsPack(p, 1);
                s.note("delete %u %s", index, pktGetString(p));
                Packet* answer = s.message(DBSERVER_DELETE_RESULT);
                pktSendBitsPack(answer, 1, 1);
                s.send(answer);
            }
            pktFree(p);
        }
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    dbState()->list.selectedSlot = 2;
    charSelectAskDelete();
    EXPECT_EQ(loginCharSelectMode(), 2);
    charSelectDeleteConfirm("brannoc");
    EXPECT_EQ(loginCharSelectMode(), 1);
    EXPECT_STREQ(dbState()->list.slots[2]->name, "Brannoc");
    EXPECT_FALSE(slotCacheFilePath().empty());

    charSelectAskDelete();
    charSelectDeleteConfirm("Brannoc");
    EXPECT_STREQ(dbState()->list.slots[2]->name, "EMPTY");
    EXPECT_EQ(dbState()->list.characterCount, 1);
    EXPECT_EQ(dbState()->list.selectedSlot, 0);
    dbDisconnect();
    const std::vector<std::string> notes = server.finish();
    std::vector<std::string> deletes;
    for (const std::string& n : notes)
        if (n.rfind("delete", 0) == 0) deletes.push_back(n);
    EXPECT_EQ(deletes, std::vector<std::string>{"delete 2 Brannoc"});
}

// Play sends choice 3 with the list index; a cookie of 0 or 1 is a refusal with its text, and
// the account screen follows.
TEST_F(CharSelectServer, PlayChoosesTheCharacterAndARefusalShowsItsText) {
    struct Case {
        uint32_t cookie;
        const char* text;
    };
    for (const Case c : {Case{kDbCookieInvalidName, "InvalidName"}, Case{kDbCookieDatabaseFail, "S_DATABASE_FAIL"}}) {
        SCOPED_TRACE(c.text);
        dialogResetForTests();
        CharServer server([c](Session& s) {
            if (!s.takeConnect()) return;
            s.sendList(twoCharacters());
            if (Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER)) {
                // Command 3: the index, no local map server, the name and a packed 0.
                const uint32_t index = pktGetBitsPack(p, 1), local = pktGetBitsPack(p, 1);
                const std::string name = pktGetString(p);
                const uint32_t start = pktGetBitsAuto(p);
                s.note("choose %u %u %s %u", index, local, name.c_str(), start);
                pktFree(p);
                s.sendMapAddress(0x0100007F, 7, c.cookie);
            }
            s.serve(300);
        });
        ASSERT_EQ(connect(server), kDbConnectList);
        loginSetState(kLoginCharacterSelect);
        loginSetCharSelectMode(1);
        dbState()->list.selectedSlot = 1;
        charSelectSetInitialised(true);
        charSelectPlay();
        EXPECT_TRUE(charSelectLaunched());
        EXPECT_FALSE(charSelectInitialised()) << "the reset: the next select starts afresh";
        EXPECT_STREQ(loginServerDisplayName(), "") << "emptied on Play";
        EXPECT_EQ(dialogs(), std::vector<std::string>{c.text});
        EXPECT_EQ(loginState(), kLoginAccount);
        EXPECT_EQ(loginCharSelectMode(), 1);
        dbDisconnect();
        const std::vector<std::string> notes = server.finish();
        static_assert(DBCLIENT_CHOOSE_PLAYER == 3);
        EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 1 0 Ilsa Morrow 0"), notes.end());
        loginSetServerDisplayName("Tavenor Deep");
        charSelectClearLaunched();
    }
}

// The refusal for overload protection keeps the link and the list: the select comes back
// (state 6, browsing) instead of staying in state 7 with nothing drawn.
TEST_F(CharSelectServer, TheOverloadRefusalReturnsToTheSelectWithTheLinkKept) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(twoCharacters());
        if (Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER)) {
            pktFree(p);
            s.sendText(DBSERVER_ERROR_TEXT, "MapFailedOverloadProtection");
        }
        s.serve(500);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    loginSetState(kLoginCharacterSelect);
    loginSetCharSelectMode(1);
    dbState()->list.selectedSlot = 1;
    charSelectPlay();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"MapFailedOverloadProtection"});
    EXPECT_EQ(loginState(), kLoginCharacterSelect);
    EXPECT_EQ(loginCharSelectMode(), 1);
    EXPECT_TRUE(dbIsConnected());
    EXPECT_EQ(eaSize(&dbState()->list.slots), 3);
    dbDisconnect();
    server.finish();
}

TEST_F(CharSelectServer, TheListArrivingEndsTheQueueAndTheRenameAnswerIsShownOnlyWhileRenaming) {
    loginSetState(kLoginQueue);
    dbState()->queueFrontTime = 12345;
    charSelectListArrived();
    EXPECT_EQ(loginState(), kLoginCharacterSelect);
    EXPECT_EQ(loginQueueReadyTime(), 12345);
    loginSetState(kLoginNda);
    charSelectListArrived();
    EXPECT_EQ(loginState(), kLoginNda);
    EXPECT_EQ(loginPendingState(), kLoginCharacterSelect);

    loginSetCharSelectMode(1);
    EXPECT_EQ(loginDbError("NameTaken"), 0);
    loginSetCharSelectMode(4);
    EXPECT_EQ(loginDbError(""), 0);
    EXPECT_EQ(loginDbError("NameTaken"), 1);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"NameTaken"});
}

// A rename goes to the server with the old and the new name; the server's answer (message 16)
// is shown while the rename dialog's mode lasts, and acknowledged.
TEST_F(CharSelectServer, ARenameIsSentAndTheServersAnswerShown) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(twoCharacters());
        if (Packet* p = s.expect(DBCLIENT_RENAME_CHARACTER)) {
            const std::string from = pktGetString(p);
            s.note("rename %s -> %s", from.c_str(), pktGetString(p));
            pktFree(p);
            s.sendText(DBSERVER_ERROR_DIALOG, "NameTaken");
        }
        if (Packet* p = s.expect(DBCLIENT_ERROR_ACKNOWLEDGED)) {
            s.note("acknowledged");
            pktFree(p);
        }
        s.serve(200);
    });
    DbClientHooks hooks;
    hooks.errorDialog = [](const char* text) { loginDbError(text); };
    ASSERT_EQ(connect(server), kDbConnectList);
    dbSetHooks(&hooks);
    dbState()->list.selectedSlot = 1;
    loginSetCharSelectMode(1);
    charSelectAskRename();
    EXPECT_EQ(loginCharSelectMode(), 4);
    charSelectRenameTo("Ilsa Vey");
    EXPECT_TRUE(charSelectRenamePending());
    for (int i = 0; i < 300 && charSelectRenamePending(); ++i) {
        usleep(5000);
        dbLinkTick();
    }
    EXPECT_FALSE(charSelectRenamePending());
    EXPECT_EQ(dialogs(), (std::vector<std::string>{"RenameCharacter", "NameTaken"}));
    usleep(100000);
    dbLinkTick();
    dbDisconnect();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "rename Ilsa Morrow -> Ilsa Vey"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "acknowledged"), notes.end());
}

TEST_F(CharSelectServer, CreatingGoesToTheFirstCreationScreenWithTheChosenSlot) {
    int resets = 0;
    static int* counter = &resets;
    LoginCreationHooks hooks;
    hooks.reset = [] { ++*counter; };
    loginSetCreationHooks(hooks);
    menuSetLogin();
    uiSetSkin(1);
    loginSetCharSelectMode(1);
    charSelectCreate(5);
    EXPECT_EQ(charSelectCreationSlot(), 5);
    EXPECT_EQ(loginCharSelectMode(), 0);
    EXPECT_EQ(dbState()->list.selectedSlot, 5);
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    EXPECT_EQ(uiSkin(), 0) << "the creation screens start in the hero skin";
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(charSelectInitialised());
    loginSetCreationHooks({});
    menuSetLogin();
}

// The whole road over a link to a stand-in character server: the request (9), the list it
// answers, and the transfer request (13) with the account id, the character and the pick.
TEST_F(CharSelectServer, TheServerTransferTravelsOverTheLink) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(twoCharacters());
        int command = -1;
        while (Packet* p = s.next(&command, 30000)) {
            if (command == DBCLIENT_REQ_TRANSFER_DESTINATIONS) {
                Packet* answer = s.message(DBSERVER_TRANSFER_DESTINATIONS);
                pktSendBitsAuto(answer, 2);
                for (const char* name : {"Oskuna", "Marrowick"}) {
                    pktSendString(answer, name);
                    for (int c : {0, 0, 5, 8}) pktSendBitsAuto(answer, uint32_t(c));
                    pktSendBits(answer, 1, 0);
                }
                s.send(answer);
            } else if (command == DBCLIENT_TRANSFER_CHARACTER) {
                const uint32_t account = pktGetBitsAuto(p);
                const std::string name = pktGetString(p);
                const uint32_t value = pktGetBitsAuto(p);
                s.note("transfer %u %s %u %s", account, name.c_str(), value, pktGetString(p));
            }
            pktFree(p);
        }
    });
    DbClientHooks hooks{};
    hooks.transferDestination = &serverTransferAddDestination;
    hooks.transferDestinationsEnd = &serverTransferListEnd;
    dbSetHooks(&hooks);
    ASSERT_EQ(connect(server), kDbConnectList);
    dbState()->list.selectedSlot = 1;
    serverTransferStart();
    const auto start = std::chrono::steady_clock::now();
    while (serverTransferStep() == kTransferWaiting && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        dbLinkTick();
        serverTransferFrame();
    }
    ASSERT_EQ(serverTransferStep(), kTransferPicking);
    ASSERT_EQ(serverTransferDestinationCount(), 2);
    serverTransferSelect(1);
    serverTransferSetDestination(kTransferSent);
    dbDisconnect();
    serverTransferResetForTests();
    const std::vector<std::string> notes = server.finish();
    std::vector<std::string> transfers;
    for (const std::string& n : notes)
        if (n.rfind("transfer", 0) == 0) transfers.push_back(n);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].substr(0, 9), "transfer ");
    EXPECT_NE(transfers[0].find(" Ilsa Morrow 0 "), std::string::npos) << transfers[0];
}

}  // namespace

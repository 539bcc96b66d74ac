// Entering the game: the character list's entry checks and login styles, the creator's choices,
// the failure texts of a creation, the acknowledgement and start of play, and the per-map reset.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

using namespace enttest;

namespace {

// The service lambdas in SetUp capture nothing, so their log sits at namespace scope. Entries are
// short texts in call order, such as "style 2" or "close pophelp", and comparing the whole vector
// checks the order as well as the calls.
std::vector<std::string> g_calls;

// Runs each test on reset client, database and link state, with the game-start services replaced
// by recorders that write to g_calls.
class InitClient : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        initClientResetForTests();
        dbResetForTests();
        commResetForTests();
        g_calls.clear();
        GameStartServices svc;
        svc.windowClose = [](const char* name) { g_calls.push_back(std::string("close ") + name); };
        svc.applyLoginStyle = [](int style) { g_calls.push_back("style " + std::to_string(style)); };
        svc.dialog = [](const char* text) { g_calls.push_back(std::string("dialog ") + text); };
        svc.setDefaultCostume = [](Entity*) { g_calls.push_back("costume"); };
        svc.hudResetMap = [] { g_calls.push_back("hud"); };
        svc.dialogsClear = [] { g_calls.push_back("dialogs"); };
        svc.zoClearCache = [] { g_calls.push_back("zo"); };
        svc.loginScreen = [] { g_calls.push_back("login"); };
        gameStartSetServices(svc);
    }
    void TearDown() override {
        dbResetForTests();
        initClientResetForTests();
        // The wait test sets this to 1. It lives in a global that outlasts the fixture, so it is
        // put back here for the tests that follow.
        g_controlState.settings.notimeout = 0;
        EntTest::TearDown();
    }
    // Appends one entry to the character list, so the first call in a test makes slot 0, the next
    // slot 1. Side and start area stay 0 unless given.
    static void addSlot(const char* name, const char* className, const char* origin, int side = 0, int area = 0) {
        // The zeroed memory matters: fields not filled in below read as 0 or empty text. snprintf
        // cuts an overlong text to its field and still ends it with a terminator.
        auto* s = static_cast<DbSlot*>(std::calloc(1, sizeof(DbSlot)));
        std::snprintf(s->name, sizeof s->name, "%s", name);
        std::snprintf(s->className, sizeof s->className, "%s", className);
        std::snprintf(s->originName, sizeof s->originName, "%s", origin);
        s->side = side;
        s->startArea = area;
        eaPush(&dbState()->list.slots, s);
    }
};

TEST_F(InitClient, AnIncompleteEntryCannotBeEntered) {
    addSlot("Veraviri", "", "Origin_Zarn");
    addSlot("Veraviri", "Class_Tovar", "Origin_Zarn");
    addSlot("empty", "", "");
    addSlot("", "Class_Tovar", "Origin_Zarn");
    // Slot 0 lacks a class and slot 3 a name, so both are incomplete. Slot 2 has neither class nor
    // origin, yet its name "empty" makes it acceptable.
    const bool incomplete[] = {true, false, false, true};
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(initClientEntryIncomplete(slot), incomplete[slot]) << slot;
    // Four entries exist, so index 9 lies past the end of the list and must count as incomplete
    // rather than be read.
    EXPECT_TRUE(initClientEntryIncomplete(9));
    dbState()->list.selectedSlot = 0;
    EXPECT_FALSE(initClientChoosePlayer(0));
    EXPECT_TRUE(g_calls.empty());  // refused before anything was asked or closed
    // A complete entry goes on to the server (which is not there here).
    dbState()->list.selectedSlot = 1;
    EXPECT_FALSE(initClientChoosePlayer(0));
    // The result is false for both slots, so the two closes are what tells them apart: they show
    // that slot 1 got past the entry check.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"close pophelptext", "close pophelp"}));
}

TEST_F(InitClient, LoginStylesFollowSideAndProgress) {
    struct Case {
        int playerType, progress, style;
    };
    // Progress 1 and 2 give the Roreduzaro style whichever the player type. At 0, 3 and 6 the
    // player type decides: {1, 2} gives Roreduzaro, {1, 3} gives Villain.
    for (const Case& c : {Case{0, 0, kLoginStyleHero}, Case{1, 0, kLoginStyleVillain}, Case{0, 1, kLoginStyleRoreduzaro},
                          Case{1, 2, kLoginStyleRoreduzaro}, Case{1, 3, kLoginStyleVillain}, Case{0, 6, kLoginStyleHero}})
        EXPECT_EQ(initClientLoginStyle(c.playerType, c.progress), c.style) << c.playerType << " " << c.progress;
    // A change of style re-applies the skin; the same style does not.
    addSlot("Roreduzaro", "Class_Tovar", "Origin_Zarn", 1, 2);
    // The entry has side 1 and start area 2. Both calls want the same style, so just the first may
    // log "style 2".
    initClientChoosePlayer(0);
    initClientChoosePlayer(0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "style 2"), 1);
}

TEST_F(InitClient, TheSixCreationChoicesSetThePlayerData) {
    initPlayerEntity();
    Entity* e = entPlayerPtr();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->pl, nullptr);
    EXPECT_EQ(entKind(e), kEntKindPlayer);
    EXPECT_TRUE(gameStartState()->newCharacterPending);
    // The default costume is set once by initPlayerEntity, before a creation choice has been made.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "costume"), 1);
    // Rows are {playerType, roreduzaroProgress}, indexed by choice: choice 3 must leave player
    // type 1 with progress 1. The order has to match ops below.
    const int expected[kCreationChoices][2] = {{0, 6}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}};
    void (*const ops[kCreationChoices])() = {initClientSetCreationType0, initClientSetCreationType1,
                                            initClientSetCreationType2, initClientSetCreationType3,
                                            initClientSetCreationType4, initClientSetCreationType5};
    for (int choice = 0; choice < kCreationChoices; ++choice) {
        ops[choice]();
        EXPECT_EQ(e->pl->playerType, expected[choice][0]) << choice;
        EXPECT_EQ(e->pl->roreduzaroProgress, expected[choice][1]) << choice;
        EXPECT_EQ(gameStartState()->creationChoice, choice);
    }
    // The valid choices are 0 to 5, so 6 must be ignored and the 5 left by the loop's last pass
    // must stand.
    initClientSetCreationType(6);
    EXPECT_EQ(gameStartState()->creationChoice, 5);
    // A second set-up keeps the entity.
    initPlayerEntity();
    EXPECT_EQ(entPlayerPtr(), e);
}

TEST_F(InitClient, CreationFailuresPickTheirBox) {
    struct Case {
        const char* text;
        int failure;
    };
    // Text after "InvalidName" does not change the result, but the shorter "Invalid" is not enough
    // to match. Unknown and empty texts fall to kCreationFailOther.
    for (const Case& c : {Case{"InvalidName", kCreationFailDuplicateName},
                          Case{"InvalidName: Zorvaku", kCreationFailDuplicateName},
                          Case{"DuplicateName", kCreationFailDuplicateName},
                          Case{"MapFailedOverloadProtection", kCreationFailOverload},
                          Case{"S_DATABASE_FAIL", kCreationFailOther}, Case{"Invalid", kCreationFailOther},
                          Case{"", kCreationFailOther}})
        EXPECT_EQ(initClientCreationFailure(c.text), c.failure) << c.text;
}

TEST_F(InitClient, ServerTextIsShownAsPlainText) {
    char out[64];
    initClientPlainText("<color red>Vek & Zoru</color>", out, sizeof out);
    EXPECT_STREQ(out, "&lt;color red&gt;Vek &amp; Zoru&lt;/color&gt;");
    // Cut at a whole character entity.
    char small[8];
    // "ab&lt;c" is 7 characters and fills the 8 bytes with its terminator, so the "d" is dropped.
    initClientPlainText("ab<cd", small, sizeof small);
    EXPECT_STREQ(small, "ab&lt;c");
    // After "ab&lt;" one character still fits, but the second "<" needs four. It is left out
    // whole, since a lone "&" would be broken markup.
    initClientPlainText("ab<<", small, sizeof small);
    EXPECT_STREQ(small, "ab&lt;");
}

TEST_F(InitClient, WaitsHaveNoLimitWithNoTimeout) {
    EXPECT_EQ(initClientWaitSeconds(), 90.0);
    g_controlState.settings.notimeout = 1;
    // With notimeout set the wait is 0.0, which stands for no limit and not for giving up at once.
    EXPECT_EQ(initClientWaitSeconds(), 0.0);
}

TEST_F(InitClient, TheGameStartsOnlyAfterTheAcknowledgement) {
    Packet* input = commInputPacket();
    // The packet may already hold bits, so the checks below measure from this length and not from
    // 0.
    const uint32_t before = input->stream.bitLength;
    clientStartGame();
    EXPECT_FALSE(gameStartState()->gameStarted);
    initClientSendReceivedCharacter();  // nothing received yet
    EXPECT_EQ(input->stream.bitLength, before);

    // One more than kLoadingDepthStartGame, so that the start, which takes that amount off, leaves
    // exactly 1.
    commAddLoadingDepth(kLoadingDepthStartGame + 1);
    initClientNoteCharacterReceived();
    initClientSendReceivedCharacter();
    // The first call uses up the received flag, so this second one must add nothing to the packet.
    initClientSendReceivedCharacter();
    // Reading is done on a copy, which leaves the cursor of the packet being built where it was.
    Packet* copy = vtrtest::receivedCopy(input);
    bsSetCursorBitPosition(&copy->stream, before);
    EXPECT_EQ(pktGetBitsPack(copy, 1), uint32_t(CLIENTINP_RECEIVED_CHARACTER));
    // The cursor ends exactly at the packet's length after one command number, which rules out
    // both a second acknowledgement and a body.
    EXPECT_EQ(bsGetCursorBitPosition(&copy->stream), input->stream.bitLength);  // once, no body
    pktFree(copy);
    EXPECT_TRUE(gameStartState()->receivedAcknowledged);
    EXPECT_FALSE(gameStartState()->characterReceived);

    clientStartGame();
    EXPECT_TRUE(gameStartState()->gameStarted);
    EXPECT_FALSE(gameStartState()->receivedAcknowledged);
    EXPECT_EQ(commGameMode(), kConnectionInGame);
    EXPECT_EQ(commLoadingDepth(), 1);
    // The count never drops below 0.
    initClientNoteCharacterReceived();
    // Starting used up the earlier acknowledgement, so receiving and acknowledging are repeated
    // before the second start. The depth is 1 by now, and the result must stop at 0.
    initClientSendReceivedCharacter();
    clientStartGame();
    EXPECT_EQ(commLoadingDepth(), 0);
}

TEST_F(InitClient, TheOwnPlayersArrivalLeadsToTheStart) {
    // Nothing here calls initClientNoteCharacterReceived: handling the frame that creates the
    // player has to set characterReceived by itself.
    ASSERT_TRUE(receive(10, frameOf(1, creating(player(3001, true, "Veraviri"))), true));
    EXPECT_TRUE(gameStartState()->characterReceived);
    initClientSendReceivedCharacter();
    clientStartGame();
    EXPECT_TRUE(gameStartState()->gameStarted);
}

TEST_F(InitClient, TheMapResetReachesEveryNeighbour) {
    initClientResetMapState();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hud", "dialogs", "zo"}));
}

}  // namespace

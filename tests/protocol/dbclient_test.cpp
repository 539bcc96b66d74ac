// The character-server link against a scripted character server in a child process.
#include "protocol/dbclient.h"

#include "app/cmdgamevars.h"
#include "app/startup.h"
#include "charserver.h"
#include "core/earray.h"
#include "core/stuffbuff.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "file/conprint.h"
#include "protocol/authlogin.h"
#include "protocol/gamecmdservices.h"
#include "protocol/socialcmds.h"
#include "support/errorcapture.h"
#include "system/sysinfo.h"
#include "system/version.h"

#include <gtest/gtest.h>

// Tests the client's half of the link while a script, passed to CharServer as a lambda, plays the
// server in a child process. Each side sees only its own memory: the script reports what it
// received with note(), and finish() hands those notes back. What the client made of the messages
// is read from dbState(), g_console and g_events. Once connected, incoming messages are handled
// while a client call waits for its answer or when the test calls dbLinkTick(). The macro has to
// stand before the MD5 header, since Crypto++ declares the Weak namespace used here only when it
// is set.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

constexpr uint32_t kAccountId = 4242;
constexpr uint32_t kCookie = 0xC00C1E;
constexpr int kBodyParts = 4;

std::vector<std::string> g_console;
// Global because the callbacks that fill it are lambdas without captures; SetUp empties it, so
// each test sees its own events only.
std::vector<std::string> g_events;

// The MD5 of a file in hexadecimal.
std::string md5OfFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    // An unreadable file gives an empty digest, which cannot match the 32 digits the client sends.
    if (!f) return "";
    CryptoPP::Weak::MD5 md5;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) md5.Update(chunk, n);
    std::fclose(f);
    uint8_t digest[16];
    md5.Final(digest);
    return vtrtest::hex(digest, sizeof digest);
}

int listLength() {
    return eaSize(&dbState()->list.slots);
}

// The index is not checked here, so tests assert the list's length before they use it.
DbSlot* slot(int i) {
    return dbState()->list.slots[i];
}

class DbLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbResetForTests();
        g_console.clear();
        g_events.clear();
        conSetLinePrinter([](const char* line) { g_console.push_back(line); });
        // Static, since the link is given the table's address and uses it long after SetUp has
        // returned.
        static const DbClientHooks hooks = {
            .listArrived = [] { g_events.push_back("list arrived"); },
            .slotCacheLoad = [] { g_events.push_back("slot cache"); },
            .errorDialog = [](const char* text) { g_events.push_back(std::string("dialog ") + text); },
            .reservationResult = nullptr,
            .bodyPartCount = [] { return kBodyParts; },
            .unpackScale = [](uint32_t packed, float out[3]) { out[0] = out[1] = out[2] = float(packed); },
            .transferDestination = nullptr,
            .transferDestinationsEnd = nullptr,
        };
        dbSetHooks(&hooks);
        // The account name of the run, without any account server.
        std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
        // This login supplies the name that the connect message carries later. The address set
        // above serves only this call and is cleared right after it.
        ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
        g_gameVars.db[0] = '\0';
    }
    // This also runs after a failed ASSERT, so a test that stops early leaves neither its printer
    // nor its message store to the next one.
    void TearDown() override {
        dbResetForTests();
        conSetLinePrinter(nullptr);
        localizedSetMainStore(nullptr);
    }
    int connect(const CharServer& server, float timeout = 5.0f) {
        return dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, timeout, 0);
    }
    bool consoleSaw(const std::string& text) const {
        for (const std::string& line : g_console)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Every further command until the client logs out, noted.
void noteUntilLogout(Session& s) {
    for (;;) {
        int command = -1;
        // No packet within three seconds ends the loop, so a client that never logs out cannot
        // hold the script forever.
        Packet* p = s.next(&command, 3000);
        if (!p) return;
        // Noted before the check for logout, so a proper logout leaves "command 20" as the last
        // note.
        s.note("command %d", command);
        pktFree(p);
        if (command == DBCLIENT_LOGOUT) return;
    }
}

// Four entries are sent and three are kept: the name with a colon is dropped, so Roreduzaro, sent
// as entry 3, becomes slot 2. The EMPTY entry keeps its place but is not valid. The first entry
// uses the defaults, whose name is Veraviri.
const std::vector<SlotDesc> kSlots = {
    SlotDesc{},
    SlotDesc{.name = "Mal:formed"},
    SlotDesc{.name = "EMPTY", .className = "", .originName = ""},
    SlotDesc{.name = "Roreduzaro", .className = "Class_Tanker", .level = 49, .lockState = 2},
};

TEST_F(DbLinkTest, TheConnectCarriesItsFieldsAndTheListArrives) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(kSlots);
        // Answers the costume and details requests that the client makes for slot 0 while it is
        // still connecting. Without these answers the connect would not have the data it waits
        // for.
        s.answerFirstSlot();
        noteUntilLogout(s);
    });
    // The block the last list brought goes back, as raw bits at the cursor.
    for (int i = 0; i < kDbBlockBytes; ++i) dbState()->list.firstBlock[i] = uint8_t(0x80 | i);
    ASSERT_EQ(connect(server), kDbConnectList);
    const DbLinkState* state = dbState();
    EXPECT_EQ(state->accountId, kAccountId);
    EXPECT_EQ(state->accountFlags[0], 1);
    EXPECT_EQ(state->accountFlags[1], 0);
    EXPECT_STREQ(dbServerAddress(), "127.0.0.1");

    // The entry with a colon is dropped and the later ones move up.
    ASSERT_EQ(listLength(), 3);
    EXPECT_EQ(state->list.slotCount, 3);
    EXPECT_EQ(state->list.characterCount, 2);
    EXPECT_EQ(state->list.secondCount, 8);
    EXPECT_EQ(state->list.fourthValue, 3);
    EXPECT_STREQ(slot(0)->name, "Veraviri");
    EXPECT_TRUE(slot(0)->valid);
    EXPECT_STREQ(slot(1)->name, "EMPTY");
    EXPECT_FALSE(slot(1)->valid);
    EXPECT_STREQ(slot(2)->name, "Roreduzaro");
    EXPECT_EQ(slot(2)->level, 49);
    EXPECT_EQ(slot(2)->lockState, 2);
    EXPECT_EQ(slot(2)->valueE, 0xABCDEF01u);
    EXPECT_STREQ(slot(2)->mapName, "City_01_01");
    // Byte 5 held 0x85 before the connect, so a 5 here shows that the list's block has replaced
    // the one sent out.
    EXPECT_EQ(state->list.firstBlock[5], 5);
    EXPECT_EQ(state->list.secondBlock[5], 250);

    // The first slot's costume and details came with the list.
    const DbCostume* c = slot(0)->costume;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->partCount, kBodyParts);
    EXPECT_STREQ(c->parts[1].geometry, "geo_cape");
    EXPECT_STREQ(c->parts[1].texture2, "none");
    EXPECT_STREQ(c->parts[1].fxName, "none");
    EXPECT_EQ(c->parts[1].colors[3], 0x44444444u);
    EXPECT_STREQ(c->parts[0].geometry, "none");
    EXPECT_TRUE(c->bodyPresent);
    EXPECT_EQ(c->bodyType, 2);
    EXPECT_FLOAT_EQ(c->bodyScales[8], 0.8f);
    EXPECT_EQ(c->packedBoneScales[6], 106u);
    // The fixture's unpackScale hook copies the packed number into all three components, so 106
    // turns into 106.0.
    EXPECT_FLOAT_EQ(c->boneScaleVectors[6][0], 106.0f);
    EXPECT_FLOAT_EQ(slot(1)->costume->scale, 1.5f);
    // Slot 0 has the text from the separate details answer, while slot 1 still has the one that
    // came in the list itself.
    EXPECT_STREQ(slot(0)->detailA, "new detail a");
    EXPECT_STREQ(slot(1)->detailA, "detail a");
    // Comparing the whole vector also fixes the order: the slot cache is loaded before the
    // interface hears of the list.
    EXPECT_EQ(g_events, (std::vector<std::string>{"slot cache", "list arrived"}));

    // The empty slot is never asked for; the others are.
    EXPECT_TRUE(dbRequestSlotCostume(1));
    // A true result does not mean that a message went out: the notes at the end hold requests for
    // slot 0 only.
    EXPECT_TRUE(dbRequestSlotDetails(1));
    // Index 7 lies beyond the three slots and is refused, unlike the empty slot, which exists.
    EXPECT_FALSE(dbRequestSlotCostume(7));
    dbLogout();
    EXPECT_FALSE(dbIsConnected());

    const std::vector<std::string> notes = server.finish();
    // A packed number tries 1, 2, 4, 8 and more bits until it fits. 4242 needs 13 bits, so it ends
    // in the 16-bit step: 1 + 2 + 4 + 8 + 16 = 31. The date needs 25 and ends in the 32-bit step,
    // 63 in all. With 72 bits of name that makes 166.
    const std::string connectLine = noteStartingWith(notes, "connect ");
    // After the fields' first bit: the name (9 bytes), 4242 packed from width 1 (31 bits) and
    // 20110614 (63 bits) put the block at bit 166, inside a byte (169 with the id's 3 bits).
    EXPECT_NE(connectLine.find("name=Veraviri account=4242 date=20110614 block@166 block0=128 anyVersion=0"),
              std::string::npos)
        << connectLine;
    // Then the flag (1 bit) and the version text; the digest is the program file's MD5.
    const std::string digestAt = "digest@" + std::to_string(166 + 1024 + 1 + 8 * (std::strlen(getClientVersionDefault()) + 1));
    // The offset is worked out from the version text's own length with its closing zero, so the
    // check holds for any version. The space at the end of the search text marks the end of the
    // digest.
    EXPECT_NE(connectLine.find(digestAt + " digest=" + md5OfFile(getExecutablePath()) + " "), std::string::npos)
        << connectLine;
    EXPECT_NE(connectLine.find("cookie=c00c1e notimeout=0 patch=[] empty=[] descs=1: level=0 end=1"),
              std::string::npos)
        << connectLine;
    // The complete list shows what was not sent as well: nothing for slots 1 and 7.
    EXPECT_EQ(notes, (std::vector<std::string>{connectLine, "costume request 0", "details request 0", "command 20"}));
}

// A list that follows the link's field layout exactly, built bit by bit: no entries, so after
// the id's 3 bits, auto 3 (4 bits), "" (8), three flags and four packed zeros the first block
// starts at bit 22 of the message and the second at bit 1046, neither on a byte boundary.
TEST_F(DbLinkTest, AListsBlocksAreReadAsRawBitsWhereverTheyStart) {
    // No server process is needed here: the message is built in memory and handed straight to
    // dbReceiveCommand.
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(p, 1, DBSERVER_CHARACTER_LIST);
    pktSendBitsAuto(p, 3);
    pktSendString(p, "");
    for (int flag : {1, 0, 1}) pktSendBits(p, 1, uint32_t(flag));
    for (int i = 0; i < 4; ++i) pktSendBitsPack(p, 1, 0);
    ASSERT_EQ(bsGetCursorBitPosition(&p->stream), 22u);
    for (int block = 0; block < 2; ++block)
        for (int bit = 0; bit < kDbBlockBits; ++bit) {
            const int byte = bit / 8;
            // The two blocks run in opposite directions, so swapping them or shifting by a byte
            // shows. 3 * byte + 1 passes 255 from byte 85 on; only its low eight bits are sent,
            // and the check below narrows in the same way.
            const uint32_t value = uint32_t(block ? 255 - byte : 3 * byte + 1);
            // Each byte goes out lowest bit first, the order in which a raw copy of the bits has
            // to put it back.
            pktSendBits(p, 1, (value >> (bit % 8)) & 1u);
        }
    ASSERT_EQ(bsGetCursorBitPosition(&p->stream), 22u + 2 * kDbBlockBits);
    bsChangeMode(&p->stream, kBsModeRead);
    // The command number must be taken off first: dbReceiveCommand gets it as an argument and
    // reads on from the field behind it.
    ASSERT_EQ(pktGetBitsPack(p, 1), uint32_t(DBSERVER_CHARACTER_LIST));
    EXPECT_EQ(dbReceiveCommand(p, DBSERVER_CHARACTER_LIST), 1);
    pktFree(p);
    const DbLinkState* state = dbState();
    EXPECT_EQ(state->accountId, 3u);
    EXPECT_EQ(listLength(), 0);
    for (int i = 0; i < kDbBlockBytes; ++i) {
        ASSERT_EQ(state->list.firstBlock[i], uint8_t(3 * i + 1)) << i;
        ASSERT_EQ(state->list.secondBlock[i], uint8_t(255 - i)) << i;
    }
}

// The console command a list carries comes from the server: it is not run.
TEST_F(DbLinkTest, TheListsCommandLineIsNotRun) {
    // Set to 0 beforehand, so that a 1 afterwards could only come from the command in the list.
    g_gameVars.showfps = 0;
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({SlotDesc{.name = "EMPTY"}}, "showfps 1");
        noteUntilLogout(s);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    EXPECT_EQ(g_gameVars.showfps, 0);
    EXPECT_TRUE(consoleSaw("not run: showfps 1"));
    dbLogout();
    server.finish();
}

// A list that promises more entries than it holds leaves the list there was.
TEST_F(DbLinkTest, AListCutShortKeepsTheListThereWas) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({SlotDesc{.name = "EMPTY"}});
        // Keeps the two lists apart, so that the connect can finish on the good one before the bad
        // one arrives.
        s.serve(100);
        // One entry is sent, but the message claims a million. The reader has to notice the end of
        // the packet instead of trusting the count.
        s.sendList({SlotDesc{}}, "", 1000000);
        s.serve(300);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    vtrtest::ErrorCapture errors;
    // The deadline turns a report that never comes into a failed check instead of an endless loop.
    const auto start = std::chrono::steady_clock::now();
    while (!errors.saw("cut short") && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) dbLinkTick();
    EXPECT_TRUE(errors.saw("Character server command 2 is cut short"));
    // Neither the claimed count nor the entry that did arrive may show: the old list stays whole.
    ASSERT_EQ(listLength(), 1);
    EXPECT_STREQ(slot(0)->name, "EMPTY");
    dbDisconnect();
    server.finish();
}

TEST_F(DbLinkTest, AServerTextDuringTheConnectEndsItWithThatText) {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"SlotBusy\", \"{Name} is busy on {Map}\"\r\n\"SlotCount\", \"{Count} slots\"\r\n");
    // The declared types decide what the server's words may fill in. Name and Map are %s and take
    // them as text, but Count is %d, so "SlotCount 12" is not formatted with the word.
    msReadTypesFromMemory(store, "\"SlotBusy\" {Name, %s}{Map, %s}\n\"SlotCount\" {Count, %d}\n");
    localizedSetMainStore(store);
    // An empty errorText means that the connect still ends with an error but leaves no text. The
    // console line is such a case: it is printed and not kept.
    struct Case {
        int command;
        const char* text;
        const char* errorText;
    };
    const Case cases[] = {
        {DBSERVER_ERROR_TEXT, "SlotBusy Veraviri City_01_01", "Veraviri is busy on City_01_01"},
        // The server's words would be read as a number: the key is shown as it stands.
        {DBSERVER_ERROR_TEXT, "SlotCount 12", "SlotCount"},
        {DBSERVER_ERROR_TEXT, "SlotBusy a b c d e", ""},  // more than five words give no text
        {DBSERVER_CONSOLE_TEXT, "Roreduzaro is resting", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CharServer server([&](Session& s) {
            if (!s.takeConnect()) return;
            s.sendText(c.command, c.text);
        });
        EXPECT_EQ(connect(server), kDbConnectError);
        EXPECT_STREQ(dbState()->errorText, c.errorText);
        EXPECT_EQ(dbHasError(), c.errorText[0] != '\0');
        if (c.command == DBSERVER_CONSOLE_TEXT) {
            EXPECT_TRUE(consoleSaw("Roreduzaro is resting"));
        }
        // Taking the message also clears it, as the check of dbHasError() below shows. When there
        // is none, the general "LostConnToDB" is given instead.
        const char* taken = dbLostConnMessage();
        EXPECT_STREQ(taken, c.errorText[0] ? c.errorText : "LostConnToDB");
        EXPECT_FALSE(dbHasError());
        // The next case connects to a new server, so this link has to be closed first.
        dbDisconnect();
        server.finish();
    }
    // The store is detached before it is destroyed, so that no later lookup can reach freed
    // memory.
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
}

TEST_F(DbLinkTest, TheQueueKeepsItsSmallestPosition) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendQueue(12, 30);
        s.serve(100);
        s.sendQueue(15, 31);
        // The marker follows the queue message on the same link, and messages are handled in
        // order. Once replyValue is 1, position 15 has certainly been dealt with, and a position
        // still at 12 is a decision, not a delay.
        Packet* marker = s.message(DBSERVER_REPLY_VALUE);
        pktSendBitsPack(marker, 1, 1);
        s.send(marker);
        s.serve(100);
        s.sendQueue(0, 31);
        s.serve(300);
    });
    // A queue message is enough to end the connect; the list is not waited for.
    ASSERT_EQ(connect(server), kDbConnectQueued);
    EXPECT_EQ(dbState()->queuePosition, 12);
    EXPECT_EQ(dbState()->queueLength, 30);
    const auto start = std::chrono::steady_clock::now();
    // Both waits below share the one start time, so together they may take at most three seconds.
    auto tickUntil = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) dbLinkTick();
    };
    tickUntil([] { return dbState()->replyValue == 1; });
    // The later 15 is worse than 12 and is ignored, while the length from the same message is
    // taken over: 30 becomes 31.
    EXPECT_EQ(dbState()->queuePosition, 12);
    EXPECT_EQ(dbState()->queueLength, 31);
    EXPECT_EQ(dbState()->queueFrontTime, 0);
    tickUntil([] { return dbState()->queuePosition == 0; });
    EXPECT_EQ(dbState()->queuePosition, 0);
    // The time is set on reaching position 0; it was still 0 while the client waited at 12.
    EXPECT_GT(dbState()->queueFrontTime, 0);
    dbDisconnect();
    server.finish();
}

TEST_F(DbLinkTest, SilenceAndAMissingServerTimeOut) {
    // The wait's clock moves a tenth of a second at every look: the time-out ends it whatever
    // the load on the machine, long before the server stops serving.
    static double s_now;
    s_now = 0;
    // Each reading adds 0.1, so a limit of 2.0 runs out after about twenty looks. The lambda can
    // change s_now without a capture because the variable is static.
    dbSetClock([] { return s_now += 0.1; });
    CharServer silent([](Session& s) {
        // The connect message is read but never answered, so only the client's own time-out can
        // end the wait.
        if (s.takeConnect()) s.serve(5000);
        s.note(s.gone() ? "left" : "still there");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connect(silent, 2.0f), kDbConnectFailed);
    // The limit of four seconds lies below the five the server serves, so the client must have
    // given up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    dbDisconnect();
    // The last note tells that the server saw the client go, not that its own five seconds ran
    // out.
    EXPECT_EQ(silent.finish().back(), "left");
    // Without this the attempts below would still run on the stepping clock.
    dbSetClock(nullptr);

    SocketAddress bound;
    // Holding the bound socket keeps the port number from being taken by another program while the
    // connect is tried.
    const SocketHandle nobody = vtrtest::bindLoopback(false, &bound);
    EXPECT_EQ(dbConnect("127.0.0.1", netPortOf(&bound), kAccountId, kCookie, 0, 0.3f, 0), kDbConnectFailed);
    EXPECT_STREQ(dbState()->errorText, "CantConnectDbServer");
    osSocketClose(nobody);
    // Address 0 would reach this machine: it is refused without a connection.
    EXPECT_EQ(dbConnect("0.0.0.0", 7000, kAccountId, kCookie, 0, 0.3f, 0), kDbConnectFailed);
    EXPECT_STREQ(dbState()->errorText, "CantConnectDbServer");
}

TEST_F(DbLinkTest, ChoosingACharacterGetsTheMapServerUnlessTheCookieRefuses) {
    struct Case {
        uint32_t cookie;
        bool ok;
        const char* error;
    };
    // Static, so that the script can read it without a capture; script and test body walk the same
    // table in step. Cookies 0 and 1 are refusals, each with its own text, and 0xFEED is accepted.
    static const Case cases[] = {{0, false, "InvalidName"}, {1, false, "S_DATABASE_FAIL"}, {0xFEED, true, ""}};
    g_localMapServer = 0;
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(kSlots);
        s.answerFirstSlot();
        for (const Case& c : cases) {
            Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER);
            if (!p) return;
            const uint32_t index = pktGetBitsPack(p, 1);
            const uint32_t local = pktGetBitsPack(p, 1);
            const std::string name = pktGetString(p);
            const uint32_t choice = pktGetBitsAuto(p);
            s.note("choose %u %u %s %u", index, local, name.c_str(), choice);
            pktFree(p);
            // The address has its first octet in the low byte: 0x0100007F is 127.0.0.1.
            s.sendMapAddress(0x0100007F, 7200, c.cookie);
        }
        noteUntilLogout(s);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie);
        // Cleared for each case, because the last one expects no text and would otherwise find
        // that of the refusal before it.
        dbState()->errorText[0] = '\0';
        EXPECT_EQ(dbChoosePlayer(2, 0x0A000001, 5, 5.0), c.ok);
        EXPECT_STREQ(dbState()->errorText, c.error);
        EXPECT_EQ(dbState()->mapAddress.cookie, c.cookie);  // the address arrived either way
    }
    EXPECT_EQ(dbState()->mapAddress.ip, 0x0100007Fu);
    EXPECT_EQ(dbState()->mapAddress.port, 7200);
    // The list kept three entries, so 2 is the last valid index, although the server sent four.
    EXPECT_FALSE(dbChoosePlayer(3, 0, 0, 5.0));  // no such slot: nothing is sent
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    int chooses = 0;
    for (const std::string& n : notes) {
        if (n.rfind("choose ", 0) == 0) {
            EXPECT_EQ(n, "choose 2 0 Roreduzaro 5");
            ++chooses;
        }
    }
    // One message for each case: a refusal neither stops the next choice nor makes the client
    // repeat its request.
    EXPECT_EQ(chooses, 3);
    EXPECT_EQ(notes.back(), "command 20");
}

TEST_F(DbLinkTest, DeletingStartChoicesAndCommandsTheClientDoesNotKnow) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(kSlots);
        s.answerFirstSlot();
        if (Packet* p = s.expect(DBCLIENT_DELETE_PLAYER)) {
            // Read into a variable first: the order in which function arguments are evaluated is
            // not fixed, and reading the string before the index would garble both.
            const uint32_t index = pktGetBitsPack(p, 1);
            s.note("delete %u %s", index, pktGetString(p));
            pktFree(p);
            Packet* r = s.message(DBSERVER_DELETE_RESULT);
            pktSendBits(r, 1, 1);
            s.send(r);
        }
        if (Packet* p = s.expect(DBCLIENT_START_CHOICE)) {
            s.note("start choice %u", pktGetBitsAuto(p));
            pktFree(p);
            // An unknown command is reported on the console and passed over. The reply sent after
            // it must still get through.
            s.send(s.message(99));
            s.sendText(DBSERVER_ERROR_DIALOG, "AccountLocked");
            // Sent last on purpose: dbSendStartChoice returns when this value arrives, so the
            // unknown command and the dialog have been handled by then.
            Packet* r = s.message(DBSERVER_REPLY_VALUE);
            pktSendBitsPack(r, 1, 33);
            s.send(r);
        }
        noteUntilLogout(s);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    EXPECT_EQ(dbDeleteCharacter(0, 5.0), 1);
    EXPECT_EQ(dbSendStartChoice(6, 5.0), 33);
    EXPECT_TRUE(consoleSaw("Unknown csserver command: 99"));
    EXPECT_EQ(g_events.back(), "dialog AccountLocked");
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(noteStartingWith(notes, "delete 0 Veraviri"), "");
    EXPECT_NE(noteStartingWith(notes, "start choice 6"), "");
}

// The browser's web authorisation and the name check of character creation answer through the
// interface; the key text is wiped where the packet left it.
TEST_F(DbLinkTest, WebAuthorisationAndNameCheckReachTheInterface) {
    // The pointer itself is kept, not the text, so that the test can look at the same buffer again
    // after the packets have been handled.
    static const char* keyBuffer = nullptr;
    static int nameCheck = kNameCheckWaiting;
    GameCmdServices s;
    s.webAuthEncrypt = [](int id, const char* text) {
        keyBuffer = text;
        g_events.push_back("encrypt " + std::to_string(id) + " " + text);
    };
    s.webAuthResponseReceived = [](int id, const char* text) {
        g_events.push_back("response " + std::to_string(id) + " " + text);
    };
    s.nameCheckState = [] { return nameCheck; };
    s.nameCheckSet = [](int state, uint32_t) { nameCheck = state; };
    commSetGameCmdServices(s);
    CharServer server([](Session& session) {
        if (!session.takeConnect()) return;
        session.sendList(kSlots);
        session.answerFirstSlot();
        if (Packet* p = session.expect(DBCLIENT_START_CHOICE)) {
            pktFree(p);
            Packet* a = session.message(DBSERVER_WEB_AUTH_A);
            pktSendBitsAuto(a, 7);
            // Twelve equal letters make leftovers easy to find: any Z still in the buffer belongs
            // to the key.
            pktSendString(a, "ZZZZZZZZZZZZ");
            session.send(a);
            Packet* b = session.message(DBSERVER_WEB_AUTH_B);
            pktSendBitsAuto(b, 8);
            pktSendString(b, "ok");
            session.send(b);
            Packet* r = session.message(DBSERVER_RESERVATION_RESULT);
            // The flag 0 is sent while the state is still waiting, which must give "unavailable".
            // The call with the same flag further down comes when the state is no longer waiting,
            // and there the second value is taken as it is.
            pktSendBitsAuto(r, 0);
            pktSendBitsAuto(r, 1);
            session.send(r);
            // The start choice waits for this value, so all three messages before it are handled
            // when the call returns.
            Packet* v = session.message(DBSERVER_REPLY_VALUE);
            pktSendBitsPack(v, 1, 33);
            session.send(v);
        }
        noteUntilLogout(session);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    EXPECT_EQ(dbSendStartChoice(6, 5.0), 33);
    dbLogout();
    server.finish();
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "encrypt 7 ZZZZZZZZZZZZ"), g_events.end());
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "response 8 ok"), g_events.end());
    // "ok" and its closing zero cover three bytes at most. The other nine would still be Z if the
    // key had not been wiped.
    ASSERT_NE(keyBuffer, nullptr);
    // The later, shorter text overwrote the start; the rest of the key is gone too.
    EXPECT_EQ(std::memchr(keyBuffer, 'Z', 12), nullptr);
    EXPECT_EQ(nameCheck, kNameCheckUnavailable) << "waiting, flag 0: unavailable";
    uiDbNameCheckResult(0, 1);
    EXPECT_EQ(nameCheck, 1) << "not waiting: the state sent";
    // The services were replaced for this test only; later tests must not call lambdas that write
    // to its variables.
    commResetGameCmdServices();
}

// The name check's request: command 17, the escaped name as a string, then one auto-width value,
// and nothing after it.
TEST_F(DbLinkTest, TheNameReservationCarriesTheEscapedNameThenOneValue) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(kSlots);
        s.answerFirstSlot();
        // Two requests are expected, one for the plain name and one for the name with a quotation
        // mark.
        for (int i = 0; i < 2; ++i) {
            if (Packet* p = s.expect(DBCLIENT_NAME_RESERVATION)) {
                // Both fields are taken before the note is written, because pktEnd has to be asked
                // after the last read and arguments have no fixed order.
                const std::string name = pktGetString(p);
                const uint32_t value = pktGetBitsAuto(p);
                s.note("reserve [%s] %u end %d", name.c_str(), value, pktEnd(p));
                pktFree(p);
            }
        }
        noteUntilLogout(s);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    dbReserveName("Veraviri", 0);
    dbReserveName("Vera\"viri", 0);
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(noteStartingWith(notes, "reserve [Veraviri] 0 end 1"), "");
    // The quotation mark must arrive in the form escapeString gives it, not as typed.
    EXPECT_NE(noteStartingWith(notes, std::string("reserve [") + escapeString("Vera\"viri") + "] 0 end 1"), "");
}

// Indices from the server outside the list or the costume change nothing.
TEST_F(DbLinkTest, CostumesForSlotsAndPartsThatDoNotExistAreReadAndDropped) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({SlotDesc{.name = "EMPTY"}});
        s.serve(100);
        // Slots -1 and 5 lie on either side of a list with one entry. Parts 7 and 0xFFFFFFFF lie
        // outside the four body parts, and the latter would turn into -1 if it were taken as
        // signed.
        s.sendCostume(-1, 0);
        s.sendCostume(5, 0);
        s.sendCostume(0, 7);
        s.sendCostume(0, 0xFFFFFFFF);
        s.sendDetails(9, "x", "y");
        // Shows the client when to look: by the time this value arrives, the five bad messages
        // before it have been read. It would not arrive intact if one of them had left the link
        // out of step.
        Packet* marker = s.message(DBSERVER_REPLY_VALUE);
        pktSendBitsPack(marker, 1, 1);
        s.send(marker);
        s.serve(300);
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    const auto start = std::chrono::steady_clock::now();
    while (dbState()->replyValue != 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) dbLinkTick();
    EXPECT_EQ(dbState()->replyValue, 1);
    ASSERT_EQ(listLength(), 1);
    const DbCostume* c = slot(0)->costume;
    // A part index out of range must not fall back to another part, so every part is looked at.
    for (int i = 0; i < c->partCount; ++i) EXPECT_STREQ(c->parts[i].geometry, "none");
    EXPECT_TRUE(c->bodyPresent);  // the body values are the slot's own
    EXPECT_STREQ(slot(0)->detailA, "detail a");
    dbDisconnect();
    server.finish();
}

TEST_F(DbLinkTest, TheHandOffClosesThisLinkAndConnectsTheMapServer) {
    static std::string s_connected;
    // Takes the place of the map server connection, so the test sees the address and cookie
    // without a second server.
    dbSetMapConnect([](const char* ip, int port, uint32_t cookie) {
        s_connected = std::string(ip) + ":" + std::to_string(port) + " " + std::to_string(cookie);
        return true;
    });
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList(kSlots);
        s.answerFirstSlot();
        if (Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER)) {
            pktFree(p);
            s.sendMapAddress(0x0100007F, 7300, 0xBEEF);
        }
        // Gives the client up to two seconds to close the link, so that the note can tell which
        // side ended it.
        s.serve(2000);
        s.note(s.gone() ? "link closed" : "link still open");
    });
    ASSERT_EQ(connect(server), kDbConnectList);
    // Choosing comes first because the answer puts the map server's address into dbState(), from
    // where the hand-off takes it.
    ASSERT_TRUE(dbChoosePlayer(0, 0, 0, 5.0));
    EXPECT_TRUE(dbConnectToMapserver());
    // 0xBEEF is 48879 in decimal. The address that arrived as a number is passed on as text.
    EXPECT_EQ(s_connected, "127.0.0.1:7300 48879");
    EXPECT_FALSE(dbIsConnected());
    // The character list goes with the link, so slot pointers taken before the hand-off must not
    // be used after it.
    EXPECT_EQ(listLength(), 0);
    const std::vector<std::string> notes = server.finish();
    EXPECT_EQ(notes.back(), "link closed");
}

}  // namespace

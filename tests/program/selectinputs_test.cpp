// The character select with a stand-in character server, through the link and the mouse: the
// stored arrangement of the rows when the list arrives, a row dragged onto another, and a
// character's move to another server picked in the transfer window.
#include "loginroad.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entity/tray.h"
#include "frontend/servertransfer.h"
#include "hud/traywindow.h"

namespace {

using roadtest::LoginRoadScript;

class SelectInputs : public LoginRoadScript {
protected:
    static inline int cursorX = 0, cursorY = 0;
    static inline InputDevices pointer = clienttest::kDevices;

    void SetUp() override {
        LoginRoadScript::SetUp();
        loginFieldsSetAccountName("veraviri");
        loginSetServerDisplayName("Tavenor Deep");
        loginSetCurrentServerName("WorldServer_3");
        // The pointer stays where the test last moved it.
        cursorX = cursorY = 0;
        pointer.cursorPosition = [](int* px, int* py) {
            *px = cursorX;
            *py = cursorY;
        };
        inpSetDevices(&pointer);
    }
    void TearDown() override {
        disconnect();
        serverTransferResetForTests();
        slotCacheResetForTests();
        toolTipsResetForTests();  // the rows' tips
        loginSetServerDisplayName("");
        loginSetCurrentServerName("");
        LoginRoadScript::TearDown();
    }
    static void disconnect() {
        maptest::TestClock::stepPerReadingMs(10);  // the disconnect waits on the clock
        dbDisconnect();
    }
    // The list arrives on the link and the select's first frames show it.
    void enterSelect(dbtest::CharServer& server) {
        ASSERT_EQ(dbConnect("127.0.0.1", server.port(), 4242, 0x5EED, 0, 5.0f, 0), kDbConnectList);
        loginSetState(kLoginCharacterSelect);
        loginSetCharSelectMode(1);
        for (int i = 0; i < 20 && !charSelectInitialised(); ++i) frame();
        ASSERT_TRUE(charSelectInitialised());
        frames(2);
    }
    // The mouse's events for the next input read, in window pixels (the reference screen's).
    static void mouseEvent(PlatMouseEventKind kind, int dx, int dy, bool down) {
        clienttest::Mouse::get().events.push_back({kind, dx, dy, 0, down, 0, cmdControlClockMs()});
    }
    static void moveTo(int x, int y) {
        mouseEvent(PlatMouseEventKind::Motion, x - cursorX, y - cursorY, false);
        cursorX = x;
        cursorY = y;
    }
    static void click(int x, int y) {
        moveTo(x, y);
        mouseEvent(PlatMouseEventKind::Button, 0, 0, true);
        mouseEvent(PlatMouseEventKind::Button, 0, 0, false);
    }
    static std::string fileText() {
        std::ifstream in(slotCacheFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string line(const char* account, const char* character, int slot) {
        return std::string("\"") + account + "\" \"Tavenor Deep\" \"" + character + "\" \"" + std::to_string(slot) +
               "\"\n";
    }
};

// The server's answers to the select's requests, and its notes of what else came.
void answerSelect(dbtest::Session& s, const std::vector<std::string>& names) {
    if (!s.takeConnect()) return;
    std::vector<dbtest::SlotDesc> slots;
    for (const std::string& n : names) slots.push_back(dbtest::SlotDesc{.name = n});
    s.sendList(slots);
    int command = -1;
    while (Packet* p = s.next(&command, 3000)) {
        if (command == DBCLIENT_REQ_SLOT_COSTUME) {
            s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
        } else if (command == DBCLIENT_REQ_SLOT_DETAILS) {
            const int slot = int(pktGetBitsPack(p, 1));
            s.note("details %d", slot);
            s.sendDetails(slot, "a", "b");
        } else if (command == DBCLIENT_REQ_TRANSFER_DESTINATIONS) {
            s.note("destinations");
            Packet* out = s.message(DBSERVER_TRANSFER_DESTINATIONS);
            // The current server, two names apart only in case, and one without free slots.
            const struct {
                const char* name;
                int c1, c2, c3, c4;
            } kDestinations[] = {{"worldserver_3", 0, 0, 8, 8},
                                 {"Ardent", 2, 1, 8, 6},
                                 {"ARDENT", 0, 0, 8, 8},
                                 {"Hollow", 0, 8, 8, 8}};
            pktSendBitsAuto(out, 4);
            for (const auto& d : kDestinations) {
                pktSendString(out, d.name);
                for (int c : {d.c1, d.c2, d.c3, d.c4}) pktSendBitsAuto(out, uint32_t(c));
                pktSendBits(out, 1, 0);
            }
            s.send(out);
        } else if (command == DBCLIENT_TRANSFER_CHARACTER) {
            const uint32_t account = pktGetBitsAuto(p);
            const std::string name = pktGetString(p);
            const uint32_t value = pktGetBitsAuto(p);
            s.note("transfer %u %s %u %s", account, name.c_str(), value, pktGetString(p));
        }
        pktFree(p);
    }
}

// The stored arrangement decides the rows and the selection when the list arrives: a renamed
// character takes its old name's place, another account's entries are carried along. A row
// dragged onto another through the mouse trades places with it, and the file keeps that.
TEST_F(SelectInputs, TheStoredArrangementOrdersTheListAndARowDraggedOntoAnotherTradesPlaces) {
    const std::string path = slotCacheFilePath();
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path);
        out << line("veraviri", "Brannoc", 0) << line("veraviri", "Ilsa Morrow", 1) << line("veraviri", "Old Sela", 2)
            << line("zuvari", "Tazu", 0);
    }
    dbtest::CharServer server([](dbtest::Session& s) { answerSelect(s, {"Ilsa Morrow", "Sela Vantor", "Brannoc"}); },
                              120000);
    enterSelect(server);
    EXPECT_EQ(slotCacheDisplayIndices(3), (std::vector<int>{2, 0, 1}));
    ASSERT_NE(charSelectCurrent(), nullptr);
    EXPECT_STREQ(charSelectCurrent()->name, "Brannoc") << "the character of the smallest slot is chosen";
    std::string text = fileText();
    EXPECT_NE(text.find(line("veraviri", "Sela Vantor", 2)), std::string::npos) << text;
    EXPECT_EQ(text.find("Old Sela"), std::string::npos) << text;
    EXPECT_NE(text.find(line("zuvari", "Tazu", 0)), std::string::npos) << text;

    // Display slot 0 (Brannoc) is dragged onto display slot 2 (Sela Vantor).
    float x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    charSelectSlotPlace(0, 0, &x0, &y0);
    charSelectSlotPlace(2, 0, &x2, &y2);
    moveTo(int(x0 + 200), int(y0 + 25));
    mouseEvent(PlatMouseEventKind::Button, 0, 0, true);
    frame();
    moveTo(cursorX, cursorY + 20);  // far enough to be a drag
    frame();
    ASSERT_TRUE(trayDrag().dragging) << "the row is lifted";
    moveTo(int(x2 + 200), int(y2 + 25));
    frame();
    mouseEvent(PlatMouseEventKind::Button, 0, 0, false);
    frame();
    EXPECT_FALSE(trayDrag().dragging);
    EXPECT_EQ(slotCacheDisplayIndices(3), (std::vector<int>{1, 0, 2}));
    text = fileText();
    EXPECT_NE(text.find(line("veraviri", "Brannoc", 2)), std::string::npos) << text;
    EXPECT_NE(text.find(line("veraviri", "Sela Vantor", 0)), std::string::npos) << text;
}

// The transfer button asks the character server for the destinations; the window offers the
// usable one (not the current server, one row for two spellings, none without free slots), and
// OK sends the current character's move there and shows the wait.
TEST_F(SelectInputs, TheTransferButtonOffersTheUsableDestinationsAndOkSendsTheMove) {
    slotCacheResetForTests();
    std::filesystem::remove(slotCacheFilePath());
    dbtest::CharServer server([](dbtest::Session& s) { answerSelect(s, {"Ilsa Morrow", "Brannoc"}); }, 120000);
    enterSelect(server);
    ASSERT_STREQ(charSelectCurrent()->name, "Ilsa Morrow");

    click(740, 31);
    frame();
    EXPECT_EQ(loginCharSelectMode(), 8);
    for (int i = 0; i < 1000 && serverTransferStep() != kTransferPicking; ++i) {
        usleep(2000);
        dbLinkTick();
        frame();
    }
    ASSERT_EQ(serverTransferStep(), kTransferPicking);
    ASSERT_EQ(serverTransferDestinationCount(), 1);
    EXPECT_STREQ(serverTransferDestination(0)->name, "Ardent");
    EXPECT_EQ(serverTransferDestination(0)->freeSlots, 5) << "the smaller of 6 - 1 and 3 + 8 - 2";
    frame();

    click(400, 684);
    frame();
    EXPECT_EQ(serverTransferStep(), kTransferSent);
    EXPECT_EQ(serverTransferDestinationCount(), 0) << "the list is freed";
    frame();
    ASSERT_FALSE(dialogQueueList().empty());
    EXPECT_STREQ(dialogQueueList().back()->text, "charTransferInProgressWait");
    dbLinkTick();
    disconnect();
    const std::vector<std::string> notes = server.finish();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "destinations"), 1);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "transfer 4242 Ilsa Morrow 0 Ardent"), notes.end());
}

}  // namespace

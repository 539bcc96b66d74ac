// The user options: the table's shape and the options message against hand-computed bits, the
// full update's block read whole, the file both ways (default and named files, every line rule,
// refused names and values, a save killed midway), the console's by-name operations, the
// pending flag of game state 3, the zone-map bits and a new character's defaults.
#include "frontend/useroptions.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/language/msgstore.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/uicmds.h"
#include "support/packetcopy.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vtrtest::bitString;
using vtrtest::fieldBits;

struct ChatLine {
    std::string text;
    int type;
};
// The message hook is a lambda without captures, so the lines it collects have to be reachable
// through a function.
std::vector<ChatLine>& chatLines() {
    static std::vector<ChatLine> lines;
    return lines;
}
// The texts alone, in order of arrival. In these tests a text is the bare message key unless a
// message store has been installed.
std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const ChatLine& l : chatLines()) out.push_back(l.text);
    return out;
}

class Options : public ::testing::Test {
protected:
    void SetUp() override {
        optionsResetForTests();
        optionsInstall();
        // A new input packet makes sent() start from nothing, so an empty string means that no
        // message went out.
        commNewInputPacket();
        // In game state 3 integer changes wait instead of being sent, so the tests start from the
        // play state.
        g_frame.gameState = kGameStatePlay;
        // In safe mode a new character does not load the options file; the test for that turns the
        // flag off itself.
        g_safeMode = 1;
        chatLines().clear();
        // The present services are copied and only one hook is replaced, so the others keep
        // working.
        ChatServices chat = svcChat();
        chat.systemMessage = [](const char* text, int type) { chatLines().push_back({text, type}); };
        svcSetChat(chat);
    }
    void TearDown() override {
        g_frame.gameState = kGameStateCoreStart;
        g_safeMode = 0;
        optionsResetForTests();
        commNewInputPacket();
    }
    // Everything written to the input packet since the last clearing, as a string of 0 and 1
    // characters that can be compared or cut with substr().
    static std::string sent() {
        Packet* input = commInputPacket();
        return bitString(input, input->stream.bitLength);
    }
    static void clearSent() { commNewInputPacket(); }
    // A missing file gives an empty string.
    std::string fileText(const char* name = kOptionsFileName) const {
        std::ifstream in(settings_.path() + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFile(const std::string& text, const char* name = kOptionsFileName) const { settings_.write(name, text); }

    vtrtest::ScopedSettingsFolder settings_;
};

// The message as the server reads it, written field by field from the values given here.
std::string messageBits(const std::vector<std::pair<int, uint32_t>>& changed = {}) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(p, 1, 82);
    std::string bits = bitString(p, p->stream.bitLength);
    pktFree(p);
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        // A negative bit count marks a float row, whose value travels as its 32 raw bits; an
        // integer row travels at its own width. Values come from the table as it stands, so the
        // result is the message expected at this moment.
        uint32_t value = row->bitCount < 0 ? std::bit_cast<uint32_t>(row->floatValue) : uint32_t(row->value);
        // A given pair replaces the table's value for that id, which lets a test state a field by
        // hand or describe values the table does not hold yet.
        for (const auto& c : changed)
            if (c.first == id) value = c.second;
        bits += fieldBits(value, row->bitCount < 0 ? 32 : row->bitCount);
    }
    return bits;
}

TEST_F(Options, TheTableHas113RowsOfFiveFloatsAnd325BitsWithTheirInitialValues) {
    // Float rows are counted apart because their bit count is the marker -1 and would spoil the
    // sum.
    int floats = 0, bits = 0;
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->id, id);
        if (row->bitCount < 0) ++floats;
        else bits += row->bitCount;
    }
    EXPECT_EQ(floats, 5);
    EXPECT_EQ(bits, 325);
    // Ids run from 1 to 113. Outside that range there is no row, and the getters answer 0 instead
    // of failing.
    EXPECT_EQ(optionFind(0), nullptr);
    EXPECT_EQ(optionFind(114), nullptr);
    EXPECT_EQ(optionGet(114), 0);
    EXPECT_EQ(optionGetf(-3), 0.0f);
    struct Case {
        int id, value, bits;
        float fvalue;
    };
    // Float rows expect 0 from optionGet() and integer rows expect 0 from optionGetf(), so each
    // getter is also tried on the wrong kind of row. The -1 of row 73 is the colour ffffffff.
    const Case cases[] = {
        {1, 0, -1, 1.0f},  {2, 0, -1, 3.0f},  {58, 0, -1, 0.6f}, {81, 0, -1, 20.0f}, {113, 0, -1, 1.0f},
        {10, 1, 1, 0},     {35, 0, 2, 0},     {50, 0, 4, 0},     {59, 2, 3, 0},      {61, 1, 3, 0},
        {62, 6, 3, 0},     {70, 0, 32, 0},    {73, -1, 32, 0},   {74, 12, 8, 0},     {89, 0, 6, 0},
        {105, 0, 16, 0},   {106, 0, 32, 0},   {112, 0, 3, 0},    {86, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(optionGet(c.id), c.value);
        EXPECT_EQ(optionFind(c.id)->bitCount, c.bits);
        EXPECT_EQ(optionGetf(c.id), c.fvalue);
    }
    EXPECT_TRUE(optionFind(kOptionIdShowSalvage)->locked);
    EXPECT_TRUE(optionFind(18)->locked);
    for (int id : {100, 101, 102, 103, 108, 109, 110, 112}) EXPECT_TRUE(optionReserved(optionFind(id))) << id;
}

// The command id packed from width 1: its bits, and how many they are.
std::string commandBits() {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(p, 1, 82);
    std::string bits = bitString(p, p->stream.bitLength);
    pktFree(p);
    return bits;
}

// What the server sends: the message's rows without the command id.
Packet* serverBlock(const std::string& message, size_t bits) {
    Packet* server = pktCreate(__FILE__, __LINE__);
    // The limit counts from the start of the message, command id included, so a limit seven below
    // the full size drops the last seven bits.
    for (size_t i = commandBits().size(); i < bits; ++i) pktSendBits(server, 1, message[i] == '1' ? 1 : 0);
    // The block is handed on as a received packet, and the caller has to free it.
    Packet* in = vtrtest::receivedCopy(server);
    pktFree(server);
    return in;
}

TEST_F(Options, TheMessageCarriesEveryRowAtItsWidthAndDecodesToTheSameBits) {
    uiNet_sendOptions(false);
    const std::string initial = sent();
    // Five floats of 32 bits and 325 integer bits make 485 bits behind the command id.
    EXPECT_EQ(initial.size(), commandBits().size() + 5 * 32 + 325);
    // MouseSpeed 1.0 and SpeedTurn 3.0 as floats, then MouseInvert 0 and the fades.
    EXPECT_EQ(initial.substr(commandBits().size(), 64),
              fieldBits(0x3F800000u, 32) + fieldBits(0x40400000u, 32));
    EXPECT_EQ(initial, messageBits());

    // The server's values replace the table, locked rows included; sending again gives the
    // same bits.
    const std::string body = messageBits({{17, 1}, {73, 0x11223344u}, {1, std::bit_cast<uint32_t>(2.5f)}});
    Packet* in = serverBlock(body, body.size());
    receiveOptions(in);
    // The reader must stop exactly at the end, since whatever follows the block in an update is
    // read from there.
    EXPECT_EQ(bsGetCursorBitPosition(&in->stream), in->stream.bitLength);
    pktFree(in);
    EXPECT_EQ(optionGet(17), 1) << "only the server's values replace a locked row";
    EXPECT_EQ(uint32_t(optionGet(73)), 0x11223344u);
    EXPECT_EQ(optionGetf(1), 2.5f);
    clearSent();
    uiNet_sendOptions(false);
    // Sending right after receiving gives back the same bits, so no row was shifted, cut or left
    // out.
    EXPECT_EQ(sent(), body);
}

// A block cut short replaces nothing; a float that is not finite keeps its value.
TEST_F(Options, TheFullUpdatesBlockIsTakenOnlyWholeAndNeverAsNaN) {
    // Row 2 carries NaN and row 3, right behind it, carries 1. The pair shows whether one bad
    // float stops the rows that follow.
    const std::string body = messageBits({{3, 1}, {2, std::bit_cast<uint32_t>(NAN)}});
    struct Case {
        const char* what;
        size_t bits;
        int mouseInvert;
    };
    // The cut falls in the last seven bits, long after row 3. MouseInvert still stays 0, so no
    // value is applied before the whole block has been read.
    const Case cases[] = {{"cut short", body.size() - 7, 0}, {"whole", body.size(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        optionsResetForTests();
        Packet* in = serverBlock(body, c.bits);
        receiveOptions(in);
        pktFree(in);
        EXPECT_EQ(optionGet(3), c.mouseInvert);
        // The value is 3.0 in both cases for different reasons: the short block is dropped
        // entirely, while the whole one is applied except for its NaN.
        EXPECT_EQ(optionGetf(2), 3.0f);
    }
}

TEST_F(Options, SavingAndLoadingTheDefaultFileRestoresEveryUnlockedNamedRow) {
    optionsSave(nullptr);
    const std::string initial = fileText();
    EXPECT_NE(initial.find("ChatBubbleColor2 ffffffff\n"), std::string::npos) << initial;
    EXPECT_NE(initial.find("MouseSpeed 1.000000\n"), std::string::npos);
    EXPECT_NE(initial.find("ToolTipDelaySec 0.600000\n"), std::string::npos);
    EXPECT_NE(initial.find("DefaultChatFontSize 12\n"), std::string::npos);
    EXPECT_EQ(initial.find("ShowSalvage"), std::string::npos) << "locked rows are not saved";
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(initial.rfind("MouseSpeed ", 0), 0u) << "id order";
    // Of 113 rows the two locked and the eight reserved ones have no line, which leaves 103.
    EXPECT_EQ(std::count(initial.begin(), initial.end(), '\n'), 113 - 2 - 8);
    EXPECT_EQ(chatLines().back().text, "OptionsSaved");
    EXPECT_EQ(chatLines().back().type, kOptionChatInfo);
    EXPECT_TRUE(sent().empty()) << "a save sends nothing";

    // Every saved row changed, saved, put back, loaded.
    for (int id = 1; id <= kUserOptionCount; ++id) {
        UserOption* row = optionFind(id);
        if (row->locked || !row->name) continue;
        // A quarter is exact in binary and survives the six decimals of the file, as in 1.250000.
        // For integers the multiplication spreads the values and the mask fits them to the row,
        // for example 15 for four bits. A 32-bit row needs its own mask because shifting by the
        // full width is undefined.
        if (row->bitCount < 0) row->floatValue = float(id) + 0.25f;
        else row->value = int(uint32_t(id * 2654435761u) & (row->bitCount >= 32 ? ~0u : (1u << row->bitCount) - 1u));
    }
    optionsSave(nullptr);
    const std::string changed = fileText();
    std::vector<UserOption> expected;
    // The rows are copied by value before the reset. Skipped rows are included, so the load is
    // also shown to leave them at their initial values.
    for (int id = 1; id <= kUserOptionCount; ++id) expected.push_back(*optionFind(id));
    optionsResetForTests();
    chatLines().clear();
    EXPECT_TRUE(optionsLoad(nullptr));
    for (const UserOption& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(optionGet(e.id), e.value);
        EXPECT_EQ(optionGetf(e.id), e.floatValue);
    }
    // A single message means that no line of the saved file was reported as invalid.
    EXPECT_EQ(keys(), std::vector<std::string>{"OptionsLoaded"});
    EXPECT_EQ(sent(), messageBits()) << "a load ends by sending every value";
    optionsSave(nullptr);
    // Saving what was loaded gives the same text, so nothing is lost or reformatted on the way.
    EXPECT_EQ(fileText(), changed);
}

TEST_F(Options, FileLinesFollowTheirRowsRules) {
    // The expected value goes into value for an integer row and fvalue for a float row. For a
    // refused line it is the row's initial value.
    struct Case {
        const char* line;
        std::vector<std::string> messages;
        int id;
        int value;
        float fvalue;
    };
    // Two kinds of bad value differ here. Text that is no number reads as 0 without a message,
    // while a float that is not finite is refused with one and keeps 20.0. A colour without a
    // hexadecimal word is kept too, but silently.
    const Case cases[] = {
        {"ShowSalvage 1\n", {"InvalidOption"}, 17, 0, 0},            // locked: not found by name
        {"NoSuchOption 1\n", {"InvalidOption"}, 3, 0, 0},
        {"\n", {"InvalidOptionLine"}, 3, 0, 0},                      // an empty line has no two words
        {"MouseInvert 1 2\n", {"InvalidOptionLine"}, 3, 0, 0},
        {"MouseInvert\n", {"InvalidOptionLine"}, 3, 0, 0},
        {"mouseINVERT 1\n", {}, 3, 1, 0},                            // any letter case
        {"\"MouseInvert\"\t1\r\n", {}, 3, 1, 0},                     // quotes, tabs, CR LF
        {"ChatBubbleColor1 255\n", {}, 72, 0x255, 0},                // hexadecimal in the file
        {"ChatBubbleColor1 0xff00ff\n", {}, 72, 0xFF00FF, 0},
        {"ChatBubbleColor2 zz\n", {}, 73, -1, 0},                    // no hexadecimal word: kept
        {"DefaultChatFontSize 300\n", {}, 74, 300, 0},              // wider than 8 bits: kept whole
        {"DefaultChatFontSize -3\n", {}, 74, -3, 0},
        {"DefaultChatFontSize many\n", {}, 74, 0, 0},                // not a number: 0
        {"TeamComplete -1\n", {}, 35, -1, 0},
        {"MouseScrollSpeed 12.5x\n", {}, 81, 0, 12.5f},              // stops at the first misfit
        {"MouseScrollSpeed fast\n", {}, 81, 0, 0.0f},
        {"MouseScrollSpeed nan\n", {"InvalidOptionLine"}, 81, 0, 20.0f},  // refused: kept
        {"MouseScrollSpeed 1e40\n", {"InvalidOptionLine"}, 81, 0, 20.0f},
        {"MouseScrollSpeed -inf\n", {"InvalidOptionLine"}, 81, 0, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line starts from the initial table, so a kept value can be told from one left by
        // the line before.
        optionsResetForTests();
        chatLines().clear();
        optionsApplyText(c.line, std::strlen(c.line));
        EXPECT_EQ(keys(), c.messages);
        for (const ChatLine& l : chatLines()) EXPECT_EQ(l.type, kOptionChatError);
        if (optionFind(c.id)->bitCount < 0) EXPECT_EQ(optionGetf(c.id), c.fvalue);
        else EXPECT_EQ(optionGet(c.id), c.value);
    }
    // A line longer than the reader takes comes in pieces, each a line of its own.
    optionsResetForTests();
    chatLines().clear();
    // The line is 1213 characters long. The piece after the cut holds nothing but digits, a single
    // word, which accounts for the one message.
    const std::string longLine = "MouseInvert " + std::string(1200, '1') + "\n";
    optionsApplyText(longLine.data(), longLine.size());
    EXPECT_EQ(keys(), (std::vector<std::string>{"InvalidOptionLine"}));
    // Only a value other than 0 is asked for, because the run of digits in the first piece is far
    // too long for an int.
    EXPECT_NE(optionGet(3), 0) << "the first piece still reads as two words";
}

TEST_F(Options, MissingFilesAndRefusedNames) {
    EXPECT_FALSE(optionsLoad(nullptr));
    EXPECT_TRUE(chatLines().empty()) << "a missing default file is silent";
    EXPECT_TRUE(sent().empty());
    // A file asked for by name is reported when it is missing, unlike the default one.
    EXPECT_FALSE(optionsLoad("elsewhere.txt"));
    EXPECT_EQ(keys(), std::vector<std::string>{"DidNotLoadOptions"});
    EXPECT_TRUE(sent().empty());

    // A name from the command line is a bare file name in the settings folder, never a path.
    for (const char* name : {"../escape.txt", "/tmp/options.txt", "a/b.txt", "..", "c:options.txt"}) {
        SCOPED_TRACE(name);
        // The log is emptied before each call, so save and load must each give their own message
        // and no other.
        chatLines().clear();
        EXPECT_FALSE(optionsSave(name));
        EXPECT_EQ(keys(), std::vector<std::string>{"UnableOptionSave"});
        chatLines().clear();
        EXPECT_FALSE(optionsLoad(name));
        EXPECT_EQ(keys(), std::vector<std::string>{"DidNotLoadOptions"});
    }
    // The command layer's form: the name inside the player's folder.
    const std::string fromCommand = std::string(cmdPlayerFolder()) + "/mine.txt";
    ASSERT_TRUE(optionsSave(fromCommand.c_str()));
    // The file turns up directly in the settings folder under its bare name, so the folder in
    // front was accepted and not taken for a refused path.
    EXPECT_NE(fileText("mine.txt").find("MouseSpeed 1.000000"), std::string::npos);
    // The value is moved away from the saved 1.0, so that the load has something to restore.
    optionSetf(kOptionIdMouseSpeed, 4.0f, false);
    ASSERT_TRUE(optionsLoad(fromCommand.c_str()));
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 1.0f);

    // A file that cannot be replaced: the message, and what was there stays.
    writeFile("keep\n");
    // A directory already bears the name of the file to be saved, and a file cannot take its
    // place, so the save fails at that step.
    const std::string blocker = settings_.path() + "/blocked.txt";
    ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
    chatLines().clear();
    EXPECT_FALSE(optionsSave("blocked.txt"));
    EXPECT_EQ(keys(), std::vector<std::string>{"UnableOptionSave"});
    // The default options file is not touched when saving to another name fails.
    EXPECT_EQ(fileText(), "keep\n");
}

// A save killed at any moment leaves the old file or the new one, never a part of one.
TEST_F(Options, ASaveKilledMidwayLeavesAWholeFile) {
    optionsSave(nullptr);
    // The first text has a mouse speed of 1.0 and the second one of 2.0; these are the two
    // contents the child goes on to write.
    const std::string first = fileText();
    optionSetf(kOptionIdMouseSpeed, 2.0f, false);
    optionsSave(nullptr);
    const std::string second = fileText();
    ASSERT_NE(first, second);
    for (int delayMs : {5, 17, 40}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child discards its messages; otherwise its endless saving would keep adding
            // lines to its copy of the log.
            svcSetChat({.systemMessage = [](const char*, int) {}});
            for (int i = 0;; ++i) {
                // Alternating between 1.0 and 2.0 makes each save differ from the one before, so a
                // mixture of both could be noticed. The false keeps the change from being sent.
                optionSetf(kOptionIdMouseSpeed, i % 2 ? 2.0f : 1.0f, false);
                optionsSave(nullptr);
            }
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        // The file is read only after the child has ended, so no write can still be under way.
        waitpid(child, &status, 0);
        const std::string left = fileText();
        EXPECT_TRUE(left == first || left == second) << left;
    }
}

TEST_F(Options, ConsoleSetToggleAndList) {
    // The same text in the options file would give 0x255, because colours are hexadecimal there.
    optionSetByName("ChatBubbleColor1", "255");
    EXPECT_EQ(optionGet(kOptionIdChatBubbleColor1), 255) << "decimal at the console";
    EXPECT_EQ(chatLines().back().text, "OptionSet");
    // Setting by name sends the complete table, not just the changed row.
    EXPECT_EQ(sent(), messageBits());
    clearSent();

    optionSetByName("mousespeed", "2.5");
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.5f);
    optionSetByName("MouseSpeed", "inf");
    // The earlier 2.5 stays: a value that is not finite is refused here as it is in the file.
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.5f) << "refused";
    EXPECT_EQ(chatLines().back().text, "InvalidOptionLine");
    optionSetByName("ShowSalvage", "1");
    // A locked row cannot be found by name, so the player sees the same answer as for an unknown
    // option.
    EXPECT_EQ(chatLines().back().text, "OptionNotFound");
    EXPECT_EQ(chatLines().back().type, kOptionChatError);
    EXPECT_EQ(optionGet(kOptionIdShowSalvage), 0);

    chatLines().clear();
    optionToggleByName("mouseinvert");
    EXPECT_EQ(optionGet(kOptionIdMouseInvert), 1);
    EXPECT_EQ(keys(), std::vector<std::string>{"OptionSet"});
    optionToggleByName("MouseSpeed");
    EXPECT_EQ(chatLines().back().text, "OptionNotFound") << "toggles refuse float rows";
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.5f);

    chatLines().clear();
    optionList();
    // The list shows the same 103 rows that a save writes.
    EXPECT_EQ(chatLines().size(), size_t(113 - 2 - 8));
    for (const ChatLine& l : chatLines()) EXPECT_EQ(l.text, "OptionName");
}

// The console's commands as the shell runs them.
class OptionsConsole : public Options {
protected:
    // The base fixture goes first, so the options and the message hook are ready before the
    // commands are installed; TearDown goes the other way round.
    void SetUp() override {
        Options::SetUp();
        cmdGameInit();
        uiCmdsInstallHandlers();
    }
    void TearDown() override {
        cmdGameResetForTests();
        Options::TearDown();
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next line.
    static void run(const std::string& line) { ASSERT_EQ(cmdGameHandle(line.c_str()), 1) << line; }
};

// An integer is kept as it was set or read; only the message carries the row's low bits. The
// options file keeps the whole value too, so client code reading the option sees what was set.
TEST_F(OptionsConsole, IntegerValuesAreKeptWholeAndOnlyTheMessageIsCut) {
    struct Case {
        const char* name;
        const char* text;
        int id;
        int value;
        uint32_t messageField;
    };
    // The last column is the value cut to the row's width: 99 is 96 + 3, so four bits keep 3; 300
    // - 256 = 44 in eight bits; -1 fills six bits to 63; -3 becomes 256 - 3 = 253; 70000 - 65536 =
    // 4464 in sixteen.
    const Case cases[] = {
        {"ContactSort", "99", 50, 99, 3},                   // 4 bits
        {"DefaultChatFontSize", "300", 74, 300, 44},        // 8 bits
        {"AutoAcceptTeamLevelAbove", "-1", 89, -1, 63},     // 6 bits
        {"DefaultChatFontSize", "-3", 74, -3, 253},
        {"MapOptionRevision", "70000", 105, 70000, 70000 & 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        optionsResetForTests();
        clearSent();
        run(std::string("option_set ") + c.name + " " + c.text);
        EXPECT_EQ(optionGet(c.id), c.value);
        EXPECT_EQ(sent(), messageBits({{c.id, c.messageField}}));
        optionsSave(nullptr);
        // The newline in front ties the match to a whole line. It works because MouseSpeed is the
        // first line and none of these rows is.
        EXPECT_NE(fileText().find(std::string("\n") + c.name + " " + c.text + "\n"), std::string::npos) << fileText();
        // After the reset the row is back at its initial value, so what the load brings in must
        // come from the file. The whole value returns, and the message is cut again.
        optionsResetForTests();
        clearSent();
        ASSERT_TRUE(optionsLoad(nullptr));
        EXPECT_EQ(optionGet(c.id), c.value);
        EXPECT_EQ(sent(), messageBits({{c.id, c.messageField}})) << "the load's message";
    }
}

// "OptionSet" names the option as the player wrote it, in any case or as its translation.
TEST_F(OptionsConsole, TheConfirmationNamesTheOptionAsGiven) {
    // The main store is shared by the whole program, so it is kept here and put back at the end.
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"OptionSet\", \"{Name} is now {Value}\"\r\n\"MouseInvert\", \"InvertirRaton\"\r\n");
    // The parameters need declared types as well as a text; this line tells the store that Name
    // and Value are strings.
    msReadTypesFromMemory(store, "\"OptionSet\" {Name, %s}{Value, %s}\n");
    localizedSetMainStore(store);
    struct Case {
        const char* line;
        const char* shown;
    };
    // The cases build on each other without a reset: MouseInvert is set to 1, toggled to 0 by its
    // own name and then to 1 by its translation.
    const Case cases[] = {
        {"option_set contactSORT 2", "contactSORT is now 2"},
        {"option_set InvertirRaton 1", "InvertirRaton is now 1"},
        {"option_toggle mouseinvert", "mouseinvert is now 0"},
        {"option_toggle INVERTIRRATON", "INVERTIRRATON is now 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        chatLines().clear();
        run(c.line);
        ASSERT_FALSE(chatLines().empty());
        EXPECT_EQ(chatLines().back().text, c.shown);
        EXPECT_EQ(chatLines().back().type, kOptionChatInfo);
    }
    // The old store goes back before the new one is destroyed, or the program would be left
    // pointing at freed memory.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
}

// A change while the game state is 3 waits and goes out with the row's next change after it.
TEST_F(Options, AChangeInGameState3LeavesWithTheRowsNextChange) {
    g_frame.gameState = kGameStateDemo;
    // Sending is asked for, yet the change is only marked as pending on its row.
    optionSet(kOptionIdMouseInvert, 1, true);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(optionFind(kOptionIdMouseInvert)->pending);
    optionSetf(kOptionIdMouseSpeed, 2.0f, true);
    EXPECT_FALSE(optionFind(kOptionIdMouseSpeed)->pending) << "float changes never wait";
    optionSet(10, 0, false);  // another row, not sent
    g_frame.gameState = kGameStatePlay;
    optionSet(10, 1, false);
    EXPECT_TRUE(sent().empty()) << "another row does not send it";
    // The value is already 1, so a set that alters nothing still counts as the row's next change
    // and releases the message.
    optionSet(kOptionIdMouseInvert, 1, false);
    EXPECT_EQ(sent(), messageBits()) << "the row's next change sends, even unasked";
    EXPECT_FALSE(optionFind(kOptionIdMouseInvert)->pending);
    clearSent();
    // With the mark cleared, a change that does not ask to be sent stays local again.
    optionSet(kOptionIdMouseInvert, 0, false);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Options, SettersRespectLocksWidthsAndMirrors) {
    optionSet(kOptionIdShowSalvage, 1, false);
    optionToggle(kOptionIdShowSalvage, false);
    EXPECT_EQ(optionGet(kOptionIdShowSalvage), 0);
    // 0x1FF is 511 and needs nine bits, one more than the row has in the message.
    optionSet(74, 0x1FF, false);
    EXPECT_EQ(optionGet(74), 0x1FF) << "kept whole: only the message is cut";
    // An unknown id is ignored, and no message goes out even though sending is asked for.
    optionSet(999, 1, true);
    optionSetf(999, 1.0f, true);
    EXPECT_TRUE(sent().empty());
    int mirror = 0;
    float fmirror = 0;
    // A mirror is a variable outside the table that the setters write along with the row: an int
    // for an integer row, a float for a float row.
    optionFind(kOptionIdMouseInvert)->mirror = &mirror;
    optionFind(kOptionIdMouseSpeed)->mirror = &fmirror;
    optionToggle(kOptionIdMouseInvert, false);
    optionSetf(kOptionIdMouseSpeed, 1.5f, false);
    EXPECT_EQ(mirror, 1);
    EXPECT_EQ(fmirror, 1.5f);
}

TEST_F(Options, ZoneMapBits) {
    // Bits 0 to 31 live in MapOptions and bits 32 to 63 in MapOptions2, so 32 is the lowest bit of
    // the second word. Bit 70 belongs to neither and is ignored.
    optionSetBit(0, true);
    optionSetBit(31, true);
    optionSetBit(32, true);
    optionSetBit(63, true);
    optionSetBit(70, true);
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions)), 0x80000001u);
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions2)), 0x80000001u);
    // The result is the bit in its place, not 0 or 1, so callers may test it only against zero.
    // Bit 63 sits at position 31 of the second word and gives the same number.
    EXPECT_EQ(optionGetBit(31), 0x80000000u) << "the masked bit";
    EXPECT_EQ(optionGetBit(63), 0x80000000u);
    EXPECT_EQ(optionGetBit(32), 1u);
    EXPECT_EQ(optionGetBit(70), 0u);
    optionSetBit(31, false);
    EXPECT_EQ(optionGetBit(31), 0u);
    mapOptionsReset();
    // All bits are set except bit 8, whose mask is 0x100.
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions)), 0xFFFFFEFFu);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Options, PetSayModeAndBuffCopiesFollowALoad) {
    struct Case {
        const char* text;
        int mode;
    };
    // Disabling pet say gives mode 0 even though team say is on. Otherwise team say gives 2, and
    // neither flag gives 1.
    const Case cases[] = {{"ChatDisablePetSay 1\nChatEnablePetTeamSay 1\n", 0},
                          {"ChatDisablePetSay 0\nChatEnablePetTeamSay 1\n", 2},
                          {"ChatDisablePetSay 0\nChatEnablePetTeamSay 0\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(c.text);
        optionsLoad(nullptr);
        EXPECT_EQ(optionPetSayMode(), c.mode);
    }
    // Window 0: settings 0 and 3; window 1: setting 4; window 2: settings 2, 3 and 4.
    writeFile("BuffSettings 1c1009\n");
    // Each window has eight bits. In 0x1c1009 bits 0 and 3 belong to window 0, bit 12 is setting 4
    // of window 1, and bits 18, 19 and 20 are settings 2, 3 and 4 of window 2. Stacking is 1 for
    // setting 3 and 2 for setting 4; window 2 has both, and 3 wins.
    optionsLoad(nullptr);
    const OptionBuffCopies& b = optionBuffCopies();
    EXPECT_EQ(b.setting0[0], 1);
    EXPECT_EQ(b.stacking[0], 1);
    EXPECT_EQ(b.stacking[1], 2);
    EXPECT_EQ(b.setting2[2], 1);
    EXPECT_EQ(b.stacking[2], 1);
}

TEST_F(Options, ANewCharacterTakesTheServersThreeValuesThenTheClassAndTheFiles) {
    // The file names only the font size, so loading it leaves the values given by the server in
    // place.
    writeFile("DefaultChatFontSize 16\n");
    for (int safe : {1, 0}) {
        SCOPED_TRACE(safe);
        optionsResetForTests();
        clearSent();
        g_safeMode = safe;
        // The first three values go to MouseInvert, MouseSpeed and SpeedTurn, and the flag decides
        // ShowPets.
        optionsNewCharacter(1, 2.0f, 4.0f, true);
        EXPECT_EQ(optionGet(kOptionIdMouseInvert), 1);
        EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.0f);
        EXPECT_EQ(optionGetf(kOptionIdSpeedTurn), 4.0f);
        EXPECT_EQ(optionGet(kOptionIdShowPets), 1);
        EXPECT_EQ(optionGet(kOptionIdWebHideFriends), 1);
        EXPECT_EQ(optionGet(74), safe ? 12 : 16) << "the options file only outside safe mode";
        EXPECT_EQ(sent().empty(), bool(safe)) << "only the file's load sends";
    }
    optionsNewCharacter(0, 1.0f, 3.0f, false);
    // The last pass left ShowPets at 1, so the call also clears it and does not merely set it.
    EXPECT_EQ(optionGet(kOptionIdShowPets), 0);
}

}  // namespace

namespace {

// A row is also found by its translated text, in any letter case, by the file and the console.
TEST_F(Options, ARowIsFoundByItsTranslation) {
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"MouseInvert\", \"InvertirRaton\"\r\n\"MouseSpeed\", \"Velocidad\"\r\n");
    localizedSetMainStore(store);
    // The file's reader is tried with the translation in lower case, and the console's setter
    // below with it in capitals.
    const std::string line = "invertirraton 1\n";
    optionsApplyText(line.data(), line.size());
    EXPECT_EQ(optionGet(kOptionIdMouseInvert), 1);
    optionSetByName("VELOCIDAD", "3.5");
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 3.5f);
    // Both ways of searching lead to the same row, not to an equal copy.
    EXPECT_EQ(optionFindByName("Velocidad"), optionFind(kOptionIdMouseSpeed));
    // The saved store is put back before this one is destroyed, so the main store never refers to
    // freed memory.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
}

}  // namespace

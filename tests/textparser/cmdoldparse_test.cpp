// Command tables and the command parser: lookup and access, prefixes and toggles, each parameter
// type, usage and value messages, record blocks, redirects, values by server index, the string
// variables in the registry and the process-wide table registry.
#include "textparser/cmdoldparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/settingsfolder.h"

namespace {

// ---- A game-like table pair ----

struct Vars {
    int forward, bits, plainBits, cycle, toggle, pairA, pairB, god, must, quiet, dup;
    uint32_t mask;
    float speed, yaw, fcycle;
    float pos[3];
    float place[4][3];
    char name[8];
    char say[64];
};
Vars v;

// A record read from "<& value N text &>" by the stand-in record reader.
struct Block {
    int value;
    char* text;  // owned: freed by the stand-in field clearer
};
const ParseTableRow kBlockTable[] = {{"value", 5, 0, 0, nullptr, 0},
                                     {nullptr, 0, 0, 0, nullptr, 0}};

struct Seen {
    int calls = 0;
    int value = 0;
    std::string text, line;
    CmdArg args[kCmdMaxParams] = {};
} seen;

void remember(Cmd*, CmdContext* c) {
    ++seen.calls;
    seen.line = c && c->line ? c->line : "";
    if (c) std::memcpy(seen.args, c->args, sizeof seen.args);
}
void rememberEcho(Cmd* row, CmdContext* c) {
    remember(row, c);
    seen.text = static_cast<const char*>(c->args[1].p);  // valid while the handler runs
}
void rememberBlock(Cmd* row, CmdContext* c) {
    remember(row, c);
    int slot = row->params[0].type == CMDTYPE_TPBLOCK ? 0 : 1;
    auto* b = static_cast<Block*>(c->args[slot].p);
    seen.value = b ? b->value : -1;
    seen.text = b && b->text ? b->text : "";
}

Cmd gameTable[] = {
    {0, "forward", 1, {{CMDTYPE_INT, &v.forward}}, 0, "Moves forward"},
    {0, "bits", 2, {{CMDTYPE_INT, &v.bits}}, CMDF_BITWISE, "Bit flags"},
    {0, "plain_bits", 3, {{CMDTYPE_INT, &v.plainBits}}, 0, "Not bitwise"},
    {0, "cycle", 4, {{CMDTYPE_INT, &v.cycle, 3}}, 0, "Four states"},
    {0, "toggle", 5, {{CMDTYPE_INT, &v.toggle}}, 0, "On or off"},
    {0, "speed", 6, {{CMDTYPE_FLOAT, &v.speed}}, 0, "Speed"},
    {0, "fcycle", 7, {{CMDTYPE_FLOAT, &v.fcycle, 2}}, 0, "Float steps"},
    {0, "yaw", 8, {{CMDTYPE_ANGLE, &v.yaw}}, 0, "Facing"},
    {0, "pos", 9, {{CMDTYPE_VEC3, v.pos}}, 0, "Position"},
    {0, "place", 10, {{CMDTYPE_MAT4, v.place}}, 0, "Placement"},
    {0, "name", 11, {{CMDTYPE_STRING, v.name, 8}}, 0, "Short name"},
    {0, "say", 12, {{CMDTYPE_SENTENCE, v.say, 64}}, 0, "Says something"},
    {0, "pair", 13, {{CMDTYPE_INT, &v.pairA}, {CMDTYPE_INT, &v.pairB}}, 0, "Two numbers"},
    {9, "god_mode", 14, {{CMDTYPE_INT, &v.god}}, 0, "Developers only"},
    {0, "quit", 15, {}, 0, "Leaves"},
    {0, "must", 16, {{CMDTYPE_INT, &v.must}}, CMDF_ARGS_REQUIRED, "Needs a value"},
    {0, "quiet", 17, {{CMDTYPE_INT, &v.quiet}}, CMDF_QUIET_USAGE, "Quiet"},
    {0, "mask", 18, {{CMDTYPE_UINT, &v.mask}}, 0, "Unsigned"},
    {0,
     "block",
     19,
     {{CMDTYPE_TPBLOCK, const_cast<ParseTableRow*>(kBlockTable), int(sizeof(Block))}},
     0,
     "Record",
     rememberBlock},
    {0,
     "echo",
     20,
     {{CMDTYPE_INT, nullptr}, {CMDTYPE_STRING, nullptr, 16}},
     0,
     "Handler only",
     rememberEcho},
    {0,
     "tag_block",
     21,
     {{CMDTYPE_STRING, v.name, 8},
      {CMDTYPE_TPBLOCK, const_cast<ParseTableRow*>(kBlockTable), int(sizeof(Block))}},
     0,
     "Word and record",
     rememberBlock},
    {0, nullptr},
};
Cmd controlTable[] = {
    {0, "FORWARD", 99, {{CMDTYPE_INT, &v.dup}}, 0, "Shadowed by the game table's row"},
    {0, "back", 30, {{CMDTYPE_INT, &v.dup}}, 0, "Control"},
    {0, nullptr},
};

// ---- Stand-ins for the text parser ----

bool readBlock(const char** cursor, const ParseTableRow*, void* record) {
    const char* open = std::strstr(*cursor, "<&");
    const char* close = open ? std::strstr(open, "&>") : nullptr;
    if (!close) return false;
    auto* b = static_cast<Block*>(record);
    std::string inside(open + 2, close);
    char word[32] = "";
    std::sscanf(inside.c_str(), " value %d %31s", &b->value, word);
    b->text = strdup(word);
    *cursor = close + 2;
    return true;
}
void clearBlock(const ParseTableRow*, void* record) {
    auto* b = static_cast<Block*>(record);
    std::free(b->text);
    b->text = nullptr;
}
const CmdTextParserHooks kTextParser{readBlock, clearBlock};

// In-place strings, the only token type the string variables use.
bool writeString(const ParseTableRow* t, int row, void* s, int, char* out, int size) {
    std::snprintf(out, size_t(size), "%s", static_cast<char*>(s) + t[row].offset);
    return true;
}
bool readString(const ParseTableRow* t, int row, void* s, int, const char* text) {
    std::snprintf(static_cast<char*>(s) + t[row].offset, size_t(t[row].param), "%s", text);
    return true;
}
const TokenTextOps kStringOps{writeString, readString};
const TokenTextOps* stringOpsOnly(TokenHandlerFamily family, int type) {
    return family == kTokenFamilySingle && type == 9 ? &kStringOps : nullptr;
}

struct StoreDeleter {
    void operator()(MessageStore* s) const { destroyMessageStore(s); }
};

class CmdParseTest : public ::testing::Test {
protected:
    CmdList list{};
    std::unique_ptr<MessageStore, StoreDeleter> store{msCreate(false)};
    vtrtest::ScopedSettingsFolder settings;

    void SetUp() override {
        v = Vars{};
        seen = Seen{};
        for (Cmd* row = gameTable; row->name; ++row)
            row->useCount = row->changed = 0;
        cmdOldInitTable(gameTable);
        cmdOldInitTable(controlTable);
        list.entries[0].table = gameTable;
        list.entries[1].table = controlTable;
        initMessageStore(store.get(), 0, nullptr);
        msLoadFromMemory(
            store.get(),
            "\"UnknownCommandString\", \"Unknown command: {Line}\"\r\n"
            "\"IncorrectUsage\", \"{Name} takes {Count} and got {Given} ({Help})\"\r\n");
        msReadTypesFromMemory(store.get(),
                              "\"UnknownCommandString\" {Line, %s}\n"
                              "\"IncorrectUsage\" {Name, %s}{Count, %d}{Given, %d}{Help, %s}\n");
        localizedSetMainStore(store.get());
        cmdSetTextParserHooks(&kTextParser);
        parseTableSetTextOps(stringOpsOnly);
    }
    void TearDown() override {
        localizedSetMainStore(nullptr);
        cmdSetTextParserHooks(nullptr);
        parseTableSetTextOps(nullptr);
        stashTableDestroy(list.index);
    }

    // Runs a line as the game does (no handlers) at the access level; the message lands in msg.
    Cmd* exec(const char* line, int access = 0) {
        CmdContext c{};
        c.accessLevel = access;
        Cmd* row = cmdOldExecute(&c, &list, line);
        msg = c.message;
        mode = c.mode;
        previous = c.previousValue;
        return row;
    }
    Cmd* parse(const char* line, bool noHandler = false, bool checkOnly = false) {
        CmdContext c{};
        Cmd* row = cmdOldParse(nullptr, &list, line, &c, noHandler, checkOnly);
        msg = c.message;
        return row;
    }
    std::string msg;
    int mode = 0;
    uint32_t previous = 0;
};

TEST_F(CmdParseTest, LookupIgnoresCaseAndUnderscores) {
    for (const char* line : {"god_mode 1", "GODMODE 1", "_g_o_d_m_o_d_e_ 1", "GoD_MoDe 1"}) {
        Cmd* row = exec(line, 9);
        ASSERT_NE(row, nullptr) << line;
        EXPECT_EQ(row->id, 14) << line;
    }
    // The first row of a name in list order wins.
    ASSERT_NE(exec("forward 1"), nullptr);
    EXPECT_EQ(exec("forward 1")->id, 1);
    EXPECT_EQ(exec("back 4")->id, 30);
    // Words may be separated by commas and tabs, and "=" between name and value is skipped.
    exec("pair\t3,4");
    EXPECT_EQ(v.pairA, 3);
    EXPECT_EQ(v.pairB, 4);
    exec("speed = 2.5");
    EXPECT_EQ(v.speed, 2.5f);
    // A name of 128 characters or more is never found.
    std::string longName(130, 'f');
    EXPECT_EQ(exec(longName.c_str()), nullptr);
    EXPECT_EQ(exec(""), nullptr);
    EXPECT_EQ(msg, "");
}

TEST_F(CmdParseTest, UnknownNamesAndAccessLevels) {
    EXPECT_EQ(exec("nosuch 1"), nullptr);
    EXPECT_EQ(msg, "Unknown command: nosuch 1");
    CmdContext c{};
    EXPECT_EQ(cmdOldExecute(&c, &list, "god_mode 1"), nullptr);
    EXPECT_EQ(std::string(c.message), "Unknown command: god_mode 1");
    EXPECT_FALSE(c.found);
    EXPECT_EQ(v.god, 0);
    EXPECT_EQ(gameTable[13].useCount, 0);

    c = CmdContext{};
    c.accessLevel = 9;
    ASSERT_NE(cmdOldExecute(&c, &list, "god_mode 1"), nullptr);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(v.god, 1);
    EXPECT_EQ(gameTable[13].useCount, 1);
    EXPECT_EQ(gameTable[13].changed, 1);
    // Without a context the level is 0 and nothing is reported.
    EXPECT_EQ(cmdOldExecute(nullptr, &list, "god_mode 2"), nullptr);
    EXPECT_NE(cmdOldExecute(nullptr, &list, "forward 1"), nullptr);
}

TEST_F(CmdParseTest, PrefixesTogglesAndBitFields) {
    exec("+forward");
    EXPECT_EQ(v.forward, 1);
    exec("-forward");
    EXPECT_EQ(v.forward, 0);

    exec("++toggle");
    EXPECT_EQ(v.toggle, 1);
    exec("++toggle");
    EXPECT_EQ(v.toggle, 0);
    int steps[8];
    for (int& s : steps) {
        exec("++cycle");
        s = v.cycle;
    }
    EXPECT_EQ(std::vector<int>(steps, steps + 8), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
    v.fcycle = 1.5f;
    exec("++fcycle");
    EXPECT_EQ(v.fcycle, 0.0f);  // 2.5 would pass the maximum 2

    struct Case {
        const char* line;
        int start;
        int bits;
        int plainBits;
        int mode;
    } cases[] = {
        {"&bits 6", 12, 4, 12, kCmdModeAnd},       {"|bits 1", 12, 13, 12, kCmdModeOr},
        {"&plain_bits 6", 12, 12, 6, kCmdModeAnd},  // not bitwise: the value is stored as given
        {"bits !0", 12, -1, 12, kCmdModePlain},    {"&bits !4", 12, 8, 12, kCmdModeAnd},
    };
    for (const Case& c : cases) {
        v.bits = v.plainBits = c.start;
        exec(c.line);
        EXPECT_EQ(v.bits, c.bits) << c.line;
        EXPECT_EQ(v.plainBits, c.plainBits) << c.line;
        EXPECT_EQ(mode, c.mode) << c.line;
        if (c.mode != kCmdModePlain) {
            EXPECT_EQ(previous, 12u) << c.line;
        }
    }
    // Once a "!" was seen, later integers of the line are complemented too.
    exec("pair !0 5");
    EXPECT_EQ(v.pairA, -1);
    EXPECT_EQ(v.pairB, ~5);
    exec("pair 0 !5");
    EXPECT_EQ(v.pairA, 0);
    EXPECT_EQ(v.pairB, ~5);
}

TEST_F(CmdParseTest, ParameterTypes) {
    exec("forward -12junk");
    EXPECT_EQ(v.forward, -12);
    exec("forward 0x10");  // decimal digits only
    EXPECT_EQ(v.forward, 0);
    exec("mask 4294967295");
    EXPECT_EQ(v.mask, 4294967295u);
    for (const char* odd : {"speed nan", "speed inf", "speed 0x1p3"}) {
        v.speed = 7;
        exec(odd);
        EXPECT_EQ(v.speed, 0.0f) << odd;
    }
    exec("speed -1.5e1");
    EXPECT_EQ(v.speed, -15.0f);
    exec("yaw 1.25");
    EXPECT_EQ(v.yaw, 1.25f);
    exec("pos 1 2.5 -3");
    EXPECT_EQ(v.pos[0], 1.0f);
    EXPECT_EQ(v.pos[1], 2.5f);
    EXPECT_EQ(v.pos[2], -3.0f);
    exec("place 10 20 30 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(v.place[3][0], 10.0f);
    EXPECT_EQ(v.place[3][2], 30.0f);
    EXPECT_EQ(v.place[0][0], 1.0f);
    EXPECT_EQ(v.place[2][2], 9.0f);

    exec("name Roreduzaro");  // cut to the variable's 8 bytes
    EXPECT_STREQ(v.name, "Roreduz");
    exec("name \"two words\"");  // a quoted word is one word
    EXPECT_STREQ(v.name, "two wor");
    EXPECT_EQ(exec("name \"two\" \"words\""), nullptr);  // two quoted words are two words
    EXPECT_NE(msg.find("takes 1 and got 2"), std::string::npos);

    exec("say   \"Hello there, Veraviri\"  ");
    EXPECT_STREQ(v.say, "Hello there, Veraviri");
    exec("say one, two\n");
    EXPECT_STREQ(v.say, "one, two");
    EXPECT_EQ(exec("say one\nsecond line"), nullptr);  // the sentence ends at the line feed
    EXPECT_NE(msg.find("takes 1 and got 3"), std::string::npos);
    exec("say \"unclosed quote");
    EXPECT_STREQ(v.say, "\"unclosed quote");
}

TEST_F(CmdParseTest, ValueQueriesAndUsage) {
    v.forward = 5;
    EXPECT_EQ(exec("forward"), nullptr);
    EXPECT_EQ(msg, "forward  5");
    v.speed = 0.5f;
    exec("speed");
    EXPECT_EQ(msg, "speed  0.500000");
    std::strcpy(v.name, "Vera");
    exec("name");
    EXPECT_EQ(msg, "name  \"Vera\"");
    v.mask = 3000000000u;
    exec("mask");
    EXPECT_EQ(msg, "mask  3000000000");
    exec("pos");
    EXPECT_EQ(msg, "pos  0.000000 0.000000 0.000000");
    v.place[3][0] = 7;
    v.place[0][0] = 1;
    exec("place");
    EXPECT_EQ(msg,
              "place  7.000000 0.000000 0.000000, 1.000000 0.000000 0.000000, 0.000000 0.000000 "
              "0.000000, "
              "0.000000 0.000000 0.000000");
    // No variable to show: no message. A record block is never shown.
    exec("echo");
    EXPECT_EQ(msg, "");
    exec("block");
    EXPECT_EQ(msg, "");

    EXPECT_EQ(exec("must"), nullptr);
    EXPECT_EQ(msg, "must takes 1 and got 0 (Needs a value)\n must <int>");
    EXPECT_EQ(exec("pair 1"), nullptr);
    EXPECT_EQ(msg, "pair takes 2 and got 1 (Two numbers)\n pair <int> <int>");
    EXPECT_EQ(exec("+pos 1"), nullptr);  // the "1" of the prefix counts
    EXPECT_EQ(msg, "pos takes 3 and got 2 (Position)\n pos <vec3>");
    EXPECT_EQ(exec("quit now"), nullptr);
    EXPECT_EQ(msg, "quit takes 0 and got 1 (Leaves)\n quit");

    // A quiet row comes back for a query or a wrong count, without a message.
    EXPECT_NE(exec("quiet"), nullptr);
    EXPECT_NE(exec("quiet 1 2"), nullptr);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(v.quiet, 0);
    EXPECT_EQ(exec("quit")->id, 15);

    // Words past 128 are not collected: the count is then wrong.
    std::string many = "pair";
    for (int i = 0; i < 200; ++i)
        many += " 1";
    EXPECT_EQ(exec(many.c_str()), nullptr);
    EXPECT_NE(msg.find("takes 2 and got 127"), std::string::npos);
}

TEST_F(CmdParseTest, HandlersAndTheirArguments) {
    ASSERT_NE(parse("echo 42 hero"), nullptr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.args[0].i, 42);
    EXPECT_EQ(seen.text, "hero");
    EXPECT_EQ(seen.line, "echo 42 hero");
    // No handlers: only variables change.
    parse("echo 1 x", true);
    EXPECT_EQ(seen.calls, 1);
    // Check only: the row comes back for a right count, nothing is stored.
    EXPECT_NE(parse("forward 3", false, true), nullptr);
    EXPECT_EQ(v.forward, 0);
    EXPECT_EQ(parse("pair 3", false, true), nullptr);

    // The list's default handler serves rows whose table entry has none.
    list.defaultHandler = remember;
    parse("forward 2");
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.args[0].i, 2);
    list.entries[0].handler = rememberBlock;
    CmdHandler handler = nullptr;
    EXPECT_NE(cmdOldLookup(&list, "forward", nullptr, &handler), nullptr);
    EXPECT_EQ(handler, &rememberBlock);
}

TEST_F(CmdParseTest, RecordBlocksAreReadAndFreed) {
    ASSERT_NE(parse("block <& value 17 Veraviri &>"), nullptr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.value, 17);
    EXPECT_EQ(seen.text, "Veraviri");

    // A block between other words; the words after "&>" are still counted.
    ASSERT_NE(parse("tag_block Zaro <& value 3 inner &>"), nullptr);
    EXPECT_EQ(seen.value, 3);
    EXPECT_STREQ(v.name, "Zaro");
    EXPECT_EQ(parse("tag_block Zaro <& value 3 x &> extra"), nullptr);
    EXPECT_NE(msg.find("takes 2 and got 3"), std::string::npos);
    // Without "&>" the collecting ends.
    EXPECT_EQ(parse("block <& value 3"), nullptr);

    // Without handlers the record is freed at once (the leak checker would see it otherwise).
    EXPECT_NE(exec("block <& value 1 gone &>"), nullptr);
    // Without the text parser a block gives a zeroed record.
    cmdSetTextParserHooks(nullptr);
    parse("block <& value 9 x &>");
    EXPECT_EQ(seen.value, 0);
}

TEST_F(CmdParseTest, RedirectsSendStoresToACopy) {
    Vars copy{};
    CmdContext c{};
    EXPECT_TRUE(cmdContextAddRedirect(&c, &v, int(sizeof v), &copy));
    cmdOldExecute(&c, &list, "pos 1 2 3");
    cmdOldExecute(&c, &list, "name Zaro");
    cmdOldExecute(&c, &list, "++toggle");
    EXPECT_EQ(v.pos[1], 0.0f);
    EXPECT_EQ(copy.pos[1], 2.0f);
    EXPECT_STREQ(copy.name, "Zaro");
    EXPECT_EQ(copy.toggle, 1);
    EXPECT_EQ(v.toggle, 0);

    int a, b, d, e, f;
    EXPECT_TRUE(cmdContextAddRedirect(&c, &a, 4, &b));
    EXPECT_TRUE(cmdContextAddRedirect(&c, &d, 4, &e));
    EXPECT_TRUE(cmdContextAddRedirect(&c, &e, 4, &f));
    EXPECT_FALSE(cmdContextAddRedirect(&c, &f, 4, &a));             // four in use
    EXPECT_TRUE(cmdContextAddRedirect(&c, &v, int(sizeof v), &v));  // same start: replaced
    EXPECT_EQ(c.redirectCount, 4);
    cmdOldExecute(&c, &list, "toggle 1");
    EXPECT_EQ(v.toggle, 1);
}

TEST_F(CmdParseTest, StringVariablesLiveInTheRegistry) {
    EXPECT_STREQ(cmdStringVarGet("%3"), "%3");  // not set: the word stays
    cmdStringVarSet(3, "Roreduzaro");
    cmdStringVarSet(4, "Veraviri");
    EXPECT_STREQ(cmdStringVarGet("%3"), "Roreduzaro");
    EXPECT_STREQ(cmdStringVarGet("%4"), "Veraviri");
    for (const char* word : {"%", "%33", "3", "%a", "x%3"})
        EXPECT_STREQ(cmdStringVarGet(word), word);

    exec("say %3");
    EXPECT_STREQ(v.say, "Roreduzaro");
    exec("say %3 and more");  // only a whole argument is replaced
    EXPECT_STREQ(v.say, "%3 and more");
    exec("name %4");
    EXPECT_STREQ(v.name, "Veravir");

    settings.reload();  // a new process reads what was stored
    EXPECT_STREQ(cmdStringVarGet("%4"), "Veraviri");
    cmdStringVarSet(4, nullptr);
    EXPECT_STREQ(cmdStringVarGet("%4"), "%4");
    EXPECT_STREQ(cmdStringVarGet("%3"), "Roreduzaro");
    cmdStringVarSet(10, "ignored");
    cmdStringVarSet(-1, "ignored");
}

// ---- Values by server index ----

class CmdServerValuesTest : public CmdParseTest {
protected:
    CmdList serverList{};
    void SetUp() override {
        CmdParseTest::SetUp();
        serverList.entries[0].table = gameTable;
        cmdSetServerValueList(&serverList);
        cmdSetControlDebugTable(gameTable);
        cmdServerIndexClear();
        const char* names[] = {"forward",  "Speed", "yaw",   "pos",  "say",
                               "god_mode", "mask",  "place", "cycle"};
        int index = 1;
        for (const char* n : names)
            EXPECT_TRUE(cmdServerIndexSet(index++, n));
    }
    void TearDown() override {
        cmdSetServerValueList(nullptr);
        cmdSetControlDebugTable(nullptr);
        cmdServerIndexClear();
        stashTableDestroy(serverList.index);
        CmdParseTest::TearDown();
    }
};

TEST_F(CmdServerValuesTest, ChangedRowsTravelAndComeBack) {
    v.forward = -3;
    v.speed = 1.5f;
    v.yaw = 1.0f;
    v.pos[2] = 4.0f;
    std::strcpy(v.say, "Hello Zaro");
    v.god = 7;
    v.mask = 0xFFFFFFFFu;
    v.place[3][0] = 9;
    const char* sent[] = {"forward", "speed", "yaw", "pos", "say", "god_mode", "mask", "place"};
    cmdFlagControlDebug(0);
    for (Cmd* row = gameTable; row->name; ++row)
        for (const char* n : sent)
            if (!std::strcmp(row->name, n)) row->changed = 1;
    gameTable[1].changed = 1;  // "bits" is not in the server's index: skipped

    Packet* out = pktCreate(__FILE__, __LINE__);
    EXPECT_TRUE(cmdSendChangedControlDebug(out));
    Packet* in = vtrtest::receivedCopy(out);
    Vars before = v;
    v = Vars{};

    CmdContext c{};
    c.accessLevel = 11;
    int rows = 0;
    while (cmdReceiveValues(in, &c))
        ++rows;
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(v.forward, -3);
    EXPECT_EQ(v.speed, 1.5f);
    EXPECT_NEAR(v.yaw, 1.0f, 2 * 3.14159f / 16384);
    EXPECT_EQ(v.pos[2], 4.0f);
    EXPECT_STREQ(v.say, "Hello Zaro");
    EXPECT_EQ(v.god, 7);
    EXPECT_EQ(v.mask, 0xFFFFFFFFu);
    EXPECT_EQ(v.place[3][0], 0.0f);  // matrices do not travel
    EXPECT_EQ(before.place[3][0], 9.0f);
    pktFree(in);
    pktFree(out);

    // Nothing changed: only the terminator.
    cmdFlagControlDebug(0);
    out = pktCreate(__FILE__, __LINE__);
    EXPECT_FALSE(cmdSendChangedControlDebug(out));
    in = vtrtest::receivedCopy(out);
    EXPECT_FALSE(cmdReceiveValues(in, &c));
    pktFree(in);
    pktFree(out);
}

TEST_F(CmdServerValuesTest, AnglesTravelInFourteenBits) {
    struct Case {
        float angle;
        uint32_t bits;
    } cases[] = {
        // Pi and -pi, which comes round to pi, take the top code; whole turns are wrapped off.
        {0.0f, 8192}, {-3.14159265f, 16383}, {3.14159265f, 16383}, {3.0f, 16014},
        {-3.0f, 369}, {7.0f, 10061},         {NAN, 8192},      {INFINITY, 8192},
    };
    for (const Case& c : cases) {
        v.yaw = c.angle;
        Packet* out = pktCreate(__FILE__, __LINE__);
        ASSERT_TRUE(cmdOldSendValues(out, &gameTable[7]));
        Packet* in = vtrtest::receivedCopy(out);
        EXPECT_EQ(pktGetBitsPack(in, 1), 3u);
        EXPECT_EQ(pktGetBits(in, kCmdAngleBits), c.bits) << c.angle;
        pktFree(in);
        pktFree(out);
    }
}

TEST_F(CmdServerValuesTest, ReceivingChecksTheIndexAndTheAccessLevel) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, 6);  // god_mode, level 9
    pktSendBitsPack(out, 1, 5);
    pktSendBitsPack(out, 1, 1);  // forward, level 0
    pktSendBitsPack(out, 1, 8);
    pktSendBitsPack(out, 1, 10);  // past the highest index
    pktSendBitsPack(out, 1, 1);
    Packet* in = vtrtest::receivedCopy(out);
    CmdContext c{};
    c.accessLevel = 1;
    EXPECT_TRUE(cmdReceiveValues(in, &c));
    EXPECT_EQ(v.god, 0);  // read and dropped
    EXPECT_TRUE(cmdReceiveValues(in, &c));
    EXPECT_EQ(v.forward, 8);  // so the next row was read from the right place
    EXPECT_FALSE(cmdReceiveValues(in, &c));
    pktFree(in);
    pktFree(out);

    // An index whose name this client lacks ends the list with an error.
    vtrtest::ErrorCapture errors;
    cmdServerIndexSet(12, "no_such_row");
    out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, 12);
    pktSendBitsPack(out, 1, 11);  // a zeroed entry between
    in = vtrtest::receivedCopy(out);
    EXPECT_FALSE(cmdReceiveValues(in, &c));
    EXPECT_TRUE(errors.saw("no_such_row"));
    EXPECT_FALSE(cmdReceiveValues(in, &c));
    pktFree(in);
    pktFree(out);

    EXPECT_EQ(cmdServerIndexFind("GOD_MODE"), 6);
    EXPECT_EQ(cmdServerIndexFind("back"), 0);
    EXPECT_EQ(cmdServerIndexHighest(), 12);
    EXPECT_FALSE(cmdServerIndexSet(0, "x"));
    EXPECT_FALSE(cmdServerIndexSet(kCmdServerIndexMax + 1, "x"));
    Packet* none = pktCreate(__FILE__, __LINE__);
    EXPECT_FALSE(cmdOldSendValues(none, &controlTable[1]));  // "back" is unknown to the server
    EXPECT_EQ(none->stream.bitLength, 0u);
    pktFree(none);
}

// ---- The process-wide registry ----

int g_level, g_ran;
float g_scale;
void countRun(Cmd*, CmdContext*) {
    ++g_ran;
}
Cmd registryTable[] = {
    {0, "level", 1, {{CMDTYPE_INT, &g_level}}, 0, "Level"},
    {0, "scale", 2, {{CMDTYPE_FLOAT, &g_scale}}, 0, "Scale"},
    {0, "lever", 3, {}, 0, "Lever"},
    {0, "leveled", 4, {}, CMDF_HIDDEN, "Hidden"},
    {11, "admin", 5, {}, 0, "Above the registry's level"},
    {0, nullptr},
};
std::string g_hooked;
int hook(const char* line) {
    g_hooked = line;
    return 7;
}

TEST(CmdRegistry, TablesRunByNamespace) {
    ASSERT_TRUE(cmdRegistryAddTable(0, registryTable, countRun, "vera"));
    ASSERT_TRUE(cmdRegistryAddTable(0, registryTable, countRun, "vera"));  // filed once
    EXPECT_EQ(cmdRegistryList(0)->entries[1].table, nullptr);
    EXPECT_EQ(cmdRegistryList(2), nullptr);

    EXPECT_NE(cmdRegistryRun("vera.level 12"), nullptr);
    EXPECT_EQ(g_level, 12);
    EXPECT_EQ(g_ran, 1);
    EXPECT_NE(cmdRegistryRun("+vera.level"), nullptr);  // the prefix stands on the namespace
    EXPECT_EQ(g_level, 1);
    EXPECT_EQ(cmdRegistryRun("level 3"), nullptr);  // the namespace is part of the name
    EXPECT_EQ(cmdRegistryRun("vera.admin"), nullptr);

    // A later table added after the index was built is found too.
    static Cmd later[] = {{0, "scale2", 9, {{CMDTYPE_FLOAT, &g_scale}}, 0, "Scale"}, {0, nullptr}};
    ASSERT_TRUE(cmdRegistryAddTable(0, later, nullptr, ""));
    EXPECT_NE(cmdRegistryRun("scale2 1.5"), nullptr);  // a stop among the arguments names nothing
    EXPECT_EQ(g_scale, 1.5f);

    EXPECT_TRUE(cmdRegistryCheck(cmdRegistryList(0), "vera.scale 2"));
    EXPECT_EQ(g_scale, 1.5f);
    EXPECT_FALSE(cmdRegistryCheck(cmdRegistryList(0), "vera.scale"));
    EXPECT_FALSE(cmdRegistryCheck(cmdRegistryList(0), "vera.nothing 1"));

    EXPECT_EQ(cmdRegistryRunf("vera.level %d", 40), 1);
    EXPECT_EQ(g_level, 40);
    cmdRegistrySetExecHook(hook);
    EXPECT_EQ(cmdRegistryRunf("vera.level %d", 41), 7);
    EXPECT_EQ(g_hooked, "vera.level 41");
    cmdRegistrySetExecHook(nullptr);

    int position = 0;
    EXPECT_STREQ(cmdRegistryComplete("LEV", &position, false), "level");
    EXPECT_STREQ(cmdRegistryComplete("LEV", &position, false), "lever");
    EXPECT_STREQ(cmdRegistryComplete("LEV", &position, false), "level");  // hidden rows are skipped
    EXPECT_STREQ(cmdRegistryComplete("LEV", &position, true), "lever");
    EXPECT_EQ(cmdRegistryComplete("zzz", &position, false), nullptr);
}

}  // namespace

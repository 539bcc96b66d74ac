// Meta commands: the registry and its console rows, replies to each kind of caller, the console
// and command-line front ends, the route header and the remote-call receiver.
#include "textparser/meta.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "system/error.h"
#include "textparser/cmdoldparse.h"

namespace {

// ---- Items, registered once for the whole program ----

struct Vars {
    // The variable items below point straight into this object, so tests see a command's effect by
    // reading v.
    int32_t level, flag, other, god;
    float rate;
    // Heap text put here when the name item is set; SetUp frees it before clearing the struct.
    char* name;
} v;

// What the last function item received, plus how many calls there were. Tests that make several
// separate calls reset it or count on from the previous value.
struct Call {
    int count;
    MetaArg args[kMetaMaxArgs];
    std::string texts[kMetaMaxArgs];
    // A copy and not a pointer, because the context is popped again once the call is over.
    MetaCallContext context;
} call;

// Has the signature of a function item, which receives four arguments however many it declares.
void record(MetaArg a0, MetaArg a1, MetaArg a2, MetaArg a3) {
    ++call.count;
    call.args[0] = a0, call.args[1] = a1, call.args[2] = a2, call.args[3] = a3;
    call.context = *metaContextCurrent();
}

// Keeps its text arguments, which live only while the call runs.
void recordTexts(MetaArg a0, MetaArg a1, MetaArg a2, MetaArg a3) {
    // Slots 1 and 2 are the text positions in kMixed. A null text becomes "(none)", so an argument
    // that was left out differs from an empty one.
    record(a0, a1, a2, a3);
    call.texts[1] = a1.s ? a1.s : "(none)";
    call.texts[2] = a2.s ? a2.s : "(none)";
}

// Leaves the destination to metaCallerPrintf, so the same item answers on standard output, through
// the print callback or with a warning, depending on the caller.
void reply(MetaArg a0, MetaArg, MetaArg, MetaArg) { metaCallerPrintf("reply %d", a0.i); }

std::string g_handled;
// Takes the packet itself and reads its own content, with no declared parameters in between.
void custom(Packet* packet) { g_handled = pktGetString(packet); }

// Shared by several items through their parameter count: mixed uses all four, pair only the first
// two.
const MetaParam kMixed[] = {{kMetaTypeInt, "count"}, {kMetaTypeString, "who"}, {kMetaTypeString, "where"},
                            {kMetaTypeFloat, "scale"}};
const MetaParam kOneInt[] = {{kMetaTypeInt, "value"}};

// The positions are name, type, parameters, their count, access level, help, the number of
// required arguments, then the variable, the function and the packet handler. A variable item
// fills the first of the last three, a function item one of the other two.
const MetaDescriptor kLevel{"level", kMetaTypeInt, nullptr, 0, 0, "the level", 0, &v.level};
const MetaDescriptor kFlag{"flag", kMetaTypeInt, nullptr, 0, 0, nullptr, 0, &v.flag};
const MetaDescriptor kOther{"other", kMetaTypeInt, nullptr, 0, 0, nullptr, 0, &v.other};
// The only item with an access level above 0, so every access test goes through it.
const MetaDescriptor kGod{"god_mode", kMetaTypeInt, nullptr, 0, 9, "developers only", 0, &v.god};
const MetaDescriptor kRate{"rate", kMetaTypeFloat, nullptr, 0, 0, nullptr, 0, &v.rate};
const MetaDescriptor kName{"name", kMetaTypeString, nullptr, 0, 0, nullptr, 0, &v.name};
// One required argument out of four, which is why its usage line puts the last three in square
// brackets.
const MetaDescriptor kMixedCall{"mixed", kMetaTypeFunction, kMixed, 4, 0, nullptr, 1, nullptr, recordTexts};
// Both arguments are required, so too few and too many are both wrong usage.
const MetaDescriptor kPairCall{"pair", kMetaTypeFunction, kMixed, 2, 0, nullptr, 2, nullptr, recordTexts};
const MetaDescriptor kReplyCall{"reply", kMetaTypeFunction, kOneInt, 1, 0, nullptr, 1, nullptr, reply};
const MetaDescriptor kCustom{"custom", kMetaTypeFunction, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, custom};
// Registers like any other item, but running it is a fatal error, as ReservedTypesAreFatal shows.
const MetaDescriptor kReserved{"reserved", kMetaTypeReserved, nullptr, 0, 0, nullptr, 0, nullptr};

// Prints that reach remote callers.
std::vector<std::string> g_printed;
// SetUp does not reset this, so it tells something only when g_printed holds an entry.
MetaCallContext g_printedTo;
void keepPrint(const MetaCallContext* caller, const char* text) {
    g_printed.emplace_back(text);
    g_printedTo = *caller;
}

// Lets unique_ptr release the store through destroyMessageStore instead of delete.
struct StoreDeleter {
    void operator()(MessageStore* s) const { destroyMessageStore(s); }
};

class MetaTest : public ::testing::Test {
protected:
    // The registry outlives a single test and refuses a name it already has, so registering in
    // SetUp would fail from the second test on. This runs once, before the first test of the
    // suite.
    static void SetUpTestSuite() {
        for (int category : {kMetaCommandLine, kMetaConsole, kMetaRemoteCall}) {
            for (const MetaDescriptor* d : {&kLevel, &kFlag, &kOther, &kGod, &kRate, &kName, &kMixedCall, &kPairCall,
                                            &kReplyCall, &kCustom, &kReserved})
                ASSERT_TRUE(metaRegister(category, d, d->name));
        }
    }

    // Brings the shared globals back to a known state, as the tests write to v, call and the print
    // settings directly. The name is freed first, because the next line overwrites the only
    // pointer to it.
    void SetUp() override {
        std::free(v.name);
        v = Vars{};
        call = Call{};
        g_printed.clear();
        g_handled.clear();
        metaSetPrintCallback(keepPrint);
        metaSetQuiet(false);
        initMessageStore(store.get(), 0, nullptr);
        // Short message texts of our own keep the expected replies exact. The type list that
        // follows tells how each placeholder is formatted; Help is declared there although the
        // text does not show it.
        msLoadFromMemory(store.get(),
                         "\"UnknownCommandString\", \"Unknown command: {Line}\"\r\n"
                         "\"IncorrectUsage\", \"{Name} takes {Count}, got {Given}\"\r\n");
        msReadTypesFromMemory(store.get(),
                              "\"UnknownCommandString\" {Line, %s}\n"
                              "\"IncorrectUsage\" {Name, %s}{Count, %d}{Given, %d}{Help, %s}\n");
        localizedSetMainStore(store.get());
    }
    // The store belongs to the fixture and is destroyed after this runs, so the main-store pointer
    // has to be dropped here or it would dangle.
    void TearDown() override {
        localizedSetMainStore(nullptr);
        metaSetPrintCallback(nullptr);
    }

    // Runs a console line; the reply lands in said.
    int console(const char* line, int accessLevel = 0) {
        char text[512];
        // The result is 1 for a line that was carried out, 0 for wrong usage, and -1 for an
        // unknown command or one above the caller's level.
        int result = metaConsoleCommand(line, accessLevel, text, sizeof text);
        said = text;
        return result;
    }

    std::unique_ptr<MessageStore, StoreDeleter> store{msCreate(false)};
    std::string said;
};

// ---- Registry ----

TEST_F(MetaTest, RegistryFilesItemsByCategory) {
    // Console lookups ignore case and underscores, while remote names must keep their underscores.
    // That is why godmode is found in one category and not in the other.
    EXPECT_EQ(metaFind(kMetaConsole, "GODMODE"), &kGod);  // filed without underscores
    EXPECT_EQ(metaFind(kMetaConsole, "g_o_d_mode"), &kGod);
    EXPECT_EQ(metaFind(kMetaRemoteCall, "god_mode"), &kGod);
    EXPECT_EQ(metaFind(kMetaRemoteCall, "godmode"), nullptr);
    EXPECT_EQ(metaFind(1, "level"), nullptr);
    EXPECT_EQ(metaFind(7, "level"), nullptr);

    static const MetaDescriptor kTooMany{"wide", kMetaTypeFunction, kMixed, 5, 0, nullptr, 0, nullptr, record};
    vtrtest::ErrorCapture errors;
    // Refused because it declares five parameters and a function item takes four at most.
    EXPECT_FALSE(metaRegister(kMetaConsole, &kTooMany, "wide"));
    EXPECT_TRUE(errors.saw("wide"));
    // Differs from level only in case, so it counts as a duplicate and the earlier item keeps the
    // name.
    EXPECT_FALSE(metaRegister(kMetaConsole, &kFlag, "Level"));  // the first stays
    EXPECT_EQ(metaFind(kMetaConsole, "level"), &kLevel);
    // Valid categories run from 0 to kMetaCategories - 1, so this value is the first one past the
    // end.
    EXPECT_FALSE(metaRegister(kMetaCategories, &kFlag, "fresh"));
    EXPECT_FALSE(metaRegister(-1, &kFlag, "fresh"));
    EXPECT_FALSE(metaRegister(kMetaConsole, nullptr, "fresh"));
    EXPECT_FALSE(metaRegister(kMetaConsole, &kFlag, ""));

    // Every console item has a command row: its level, its name, its help or its own name.
    const Cmd* rows = metaConsoleCommands();
    int count = 0;
    const Cmd* god = nullptr;
    const Cmd* flag = nullptr;
    // The rows end at one whose name is null; there is no separate count.
    for (const Cmd* row = rows; row->name; ++row, ++count) {
        if (!std::strcmp(row->name, "god_mode")) god = row;
        if (!std::strcmp(row->name, "flag")) flag = row;
    }
    // The eleven items from SetUpTestSuite. None of the refused registrations above may have added
    // a row.
    EXPECT_EQ(count, 11);
    ASSERT_TRUE(god && flag);
    EXPECT_EQ(god->accessLevel, 9);
    EXPECT_STREQ(god->help, "developers only");
    // flag has no help text, so its own name stands in.
    EXPECT_STREQ(flag->help, "flag");
    EXPECT_EQ(god->id, 0);
    EXPECT_EQ(god->params[0].type, CMDTYPE_NONE);
}

// ---- Replies ----

TEST_F(MetaTest, CallerPrintfReachesEachKindOfCaller) {
    // Where a reply goes depends on the kind of caller: nowhere without one, to standard output
    // for the command line, to the callback for a remote caller. Quiet drops only the warning
    // line, so a remote reply without a callback still prints its text, while a console reply
    // prints nothing.
    struct Case {
        int kind;
        bool callback, quiet;
        const char* console;  // what the console shows
        bool toCallback;
    } cases[] = {
        {kMetaCallerNone, true, false, "", false},
        {kMetaCallerCommandLine, true, false, "hello 4", false},
        {kMetaCallerRemote, true, false, "", true},
        {kMetaCallerRemote, false, false, "Warning: unhandled caller_printf type 4\nhello 4", false},
        {kMetaCallerRemote, false, true, "hello 4", false},
        {kMetaCallerConsole, true, false, "Warning: unhandled caller_printf type 3\n", false},
        {kMetaCallerConsole, true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_printed.clear();
        metaSetPrintCallback(c.callback ? keepPrint : nullptr);
        metaSetQuiet(c.quiet);
        MetaCallContext context{};
        context.kind = c.kind;
        context.callerId = 31;
        // The row without a caller pushes nothing and so tests the default context at the bottom
        // of the stack.
        if (c.kind) metaContextPush(&context);
        testing::internal::CaptureStdout();
        metaCallerPrintf("hello %d", 4);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        // Pops exactly when something was pushed, so the next row starts without a caller again.
        if (c.kind) metaContextPop();
        if (c.toCallback) {
            EXPECT_EQ(g_printed, std::vector<std::string>{"hello 4"});
            EXPECT_EQ(g_printedTo.callerId, 31);
        } else {
            EXPECT_TRUE(g_printed.empty());
        }
    }
}

TEST_F(MetaTest, ContextsNest) {
    EXPECT_EQ(metaContextCurrent()->kind, 0);
    MetaCallContext outer{}, inner{};
    outer.kind = kMetaCallerConsole;
    inner.kind = kMetaCallerRemote;
    // The eighth step, the last a route can hold, to show that the context is visible through to
    // its end.
    inner.steps[7] = 5;
    metaContextPush(&outer);
    metaContextPush(&inner);
    EXPECT_EQ(metaContextCurrent()->kind, kMetaCallerRemote);
    EXPECT_EQ(metaContextCurrent()->steps[7], 5);
    metaContextPop();
    EXPECT_EQ(metaContextCurrent()->kind, kMetaCallerConsole);
    metaContextPop();
    metaContextPop();  // one too many changes nothing
    EXPECT_EQ(metaContextCurrent()->kind, 0);
}

// ---- Console ----

TEST_F(MetaTest, ConsoleIntegerPrefixesAndReplies) {
    // The rows form one sequence: each starts from the value the row before it left. A single +
    // gives 1 even from 7, a single - gives 0, and ++ flips between the two. Wrong usage in the
    // last row keeps the 3 and answers with a usage line.
    struct Step {
        const char* line;
        int result;
        int value;
        const char* reply;
    } steps[] = {
        {"level", 1, 0, "level 0"},
        {"++level", 1, 1, "level 1"},
        {"++level", 1, 0, "level 0"},  // two toggles return to the first value
        {"level 7", 1, 7, "level 7"},
        {"level", 1, 7, "level 7"},    // no prefix leaves it
        {"+level", 1, 1, "level 1"},
        {"-level", 1, 0, "level 0"},
        {"+++level", 1, 1, "level 1"},
        {"+-level", 1, 1, "level 1"},  // the signs cancel: unchanged
        {"--level", 1, 0, "level 0"},
        {"LEVEL 3", 1, 3, "level 3"},
        {"level 1 2", 0, 3, "level takes 1, got 2\n level <int>"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(console(s.line), s.result);
        EXPECT_EQ(v.level, s.value);
        EXPECT_EQ(said, s.reply);
    }
}

TEST_F(MetaTest, ConsoleFloatsTextsAndAccess) {
    // The prefixes work on floats too: 0 flips to 1.
    EXPECT_EQ(console("++rate"), 1);
    EXPECT_EQ(said, "rate 1.000000");
    EXPECT_EQ(console("rate 2.5"), 1);
    EXPECT_FLOAT_EQ(v.rate, 2.5f);
    EXPECT_EQ(console("rate 1 2"), 0);
    EXPECT_EQ(said, "rate takes 1, got 2\n rate <float>");

    EXPECT_EQ(console("name"), 1);
    EXPECT_EQ(said, "name ");
    EXPECT_EQ(console("name \"Veraviri Roreduzaro\""), 1);
    EXPECT_STREQ(v.name, "Veraviri Roreduzaro");
    // Setting a text answers with nothing, unlike a number, which is echoed.
    EXPECT_EQ(said, "");
    EXPECT_EQ(console("name"), 1);
    EXPECT_EQ(said, "name Veraviri Roreduzaro");
    EXPECT_EQ(console("name a b"), 0);
    EXPECT_EQ(said, "name takes 1, got 2\n name <string>");

    EXPECT_EQ(console("god_mode 1"), -1);  // above the caller: nothing happens
    EXPECT_EQ(v.god, 0);
    EXPECT_EQ(said, "");
    // Level 9 is exactly what the item asks for, so an equal level is enough. The spelling without
    // the underscore finds the same item.
    EXPECT_EQ(console("GodMode 1", 9), 1);
    EXPECT_EQ(v.god, 1);

    // Gives the same -1 as a refused command, but only this case gets a message, so a refusal does
    // not reveal itself in the reply.
    EXPECT_EQ(console("nothing here"), -1);
    EXPECT_EQ(said, "Unknown command: nothing here");
    // Empty and blank lines count as done, not as unknown commands.
    EXPECT_EQ(console(""), 1);
    EXPECT_EQ(console("  "), 1);
    EXPECT_EQ(metaConsoleCommand("level 4", 0, nullptr, 0), 1);  // no reply buffer
    EXPECT_EQ(v.level, 4);
}

TEST_F(MetaTest, ConsoleFunctions) {
    EXPECT_EQ(console("mixed 3 Veraviri Harbour 0.5"), 1);
    ASSERT_EQ(call.count, 1);
    EXPECT_EQ(call.args[0].i, 3);
    EXPECT_EQ(call.texts[1], "Veraviri");
    EXPECT_EQ(call.texts[2], "Harbour");
    EXPECT_FLOAT_EQ(call.args[3].f, 0.5f);
    EXPECT_EQ(call.context.kind, kMetaCallerConsole);
    EXPECT_EQ(console("mixed 8"), 1);  // the minimum is enough; the rest stay empty
    EXPECT_EQ(call.args[0].i, 8);
    EXPECT_EQ(call.texts[1], "(none)");

    // The message gives the full count of four although one argument would do; the brackets in the
    // usage line show which are optional.
    EXPECT_EQ(console("mixed"), 0);
    EXPECT_EQ(said, "mixed takes 4, got 0\n mixed <int count> [string who] [string where] [float scale]");
    EXPECT_EQ(console("pair 1 2 3"), 0);
    EXPECT_EQ(said, "pair takes 2, got 3\n pair <int count> <string who>");
    // Still the two good calls from above: wrong usage never reached the function.
    EXPECT_EQ(call.count, 2);

    // A function's own reply goes to a console caller only as a warning.
    testing::internal::CaptureStdout();
    // The command itself succeeds, whatever becomes of its reply.
    EXPECT_EQ(console("reply 5"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: unhandled caller_printf type 3\n");
}

// ---- Command line ----

TEST_F(MetaTest, CommandLineOptions) {
    // The first entry is the program name and draws no warning. A value belongs to the option
    // before it until the next option or until that option is full: mixed takes four, so stray is
    // left over. The final -pair has none of its two required values.
    const char* argv[] = {"vtrclient", "-flag", "-other", "-level", "5",         "-rate", "-name", "Veraviri",
                          "-mixed",    "2",     "who",    "where",  "1.5",       "stray", "-nope", "-pair"};
    // Starting from 4 tells an increment, which gives 5, from simply setting the variable to 1.
    v.other = 4;
    testing::internal::CaptureStdout();
    metaParseCommandLine(int(std::size(argv)), argv);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.flag, 1);   // followed by an option: incremented
    EXPECT_EQ(v.other, 5);  // and that option is handled on its own
    EXPECT_EQ(v.level, 5);
    EXPECT_FLOAT_EQ(v.rate, 1.0f);
    EXPECT_STREQ(v.name, "Veraviri");
    // Only mixed ran; pair was refused before its function was called.
    ASSERT_EQ(call.count, 1);
    EXPECT_EQ(call.args[0].i, 2);
    EXPECT_EQ(call.texts[2], "where");
    EXPECT_FLOAT_EQ(call.args[3].f, 1.5f);
    EXPECT_EQ(call.context.kind, kMetaCallerCommandLine);
    EXPECT_EQ(printed,
              "Warning: Meta Invalid parameter stray\n"
              "Warning: Meta Invalid parameter -nope\n"
              "Warning: Meta Invalid usage of -pair\n");

    // A text option without a value is emptied; a function's reply goes to standard output.
    const char* again[] = {"vtrclient", "-name", "-reply", "9"};
    testing::internal::CaptureStdout();
    // Here -name is followed by another option, so it has no value, and -reply is still handled on
    // its own.
    metaParseCommandLine(4, again);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reply 9");
    EXPECT_EQ(v.name, nullptr);
    // The command-line context has been popped again after the function ran.
    EXPECT_EQ(metaContextCurrent()->kind, 0);
}

// ---- Route header and remote calls ----

std::vector<uint32_t> autoValues(Packet* sent) {
    // Reads a received copy, so the packet passed in stays with the caller, who frees it. Only the
    // copy is freed here.
    Packet* in = vtrtest::receivedCopy(sent);
    std::vector<uint32_t> out;
    while (!pktEnd(in)) out.push_back(pktGetBitsAuto(in));
    pktFree(in);
    return out;
}

TEST_F(MetaTest, RouteHeaderOfTheCurrentContext) {
    struct Case {
        // The header is the caller id, the number of steps, then the steps. An access level other
        // than 0 is added as one more step and counted: two steps and level 9 give 7, 3, 11, 12,
        // 9. A full route of eight therefore announces nine.
        int callerId, steps, accessLevel;
        std::vector<uint32_t> written;
    } cases[] = {
        {0, 0, 0, {0, 0}},  // no call in progress, as when the client originates one
        {7, 2, 0, {7, 2, 11, 12}},
        {7, 2, 9, {7, 3, 11, 12, 9}},
        {1, 8, 4, {1, 9, 11, 12, 13, 14, 15, 16, 17, 18, 4}},
    };
    for (const Case& c : cases) {
        MetaCallContext context{};
        context.kind = kMetaCallerRemote;
        context.callerId = c.callerId;
        context.numSteps = c.steps;
        context.accessLevel = c.accessLevel;
        for (int i = 0; i < c.steps; ++i) context.steps[i] = 11 + i;
        // The all-zero row leaves the stack alone and writes the header of the default context.
        bool pushed = c.callerId || c.steps || c.accessLevel;
        if (pushed) metaContextPush(&context);
        Packet* out = pktCreate(__FILE__, __LINE__);
        metaSendRouteList(out);
        EXPECT_EQ(autoValues(out), c.written) << c.callerId << " " << c.steps;
        pktFree(out);
        if (pushed) metaContextPop();
    }
}

// A remote call: caller id, n, n steps, the name, then the arguments written by fill.
template <class Fill>
Packet* remoteCall(uint32_t callerId, uint32_t steps, const char* name, Fill fill) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(out, callerId);
    pktSendBitsAuto(out, steps);
    // The announced count is sent as given, but at most 16 steps are written, so a test can claim
    // 0xFFFFFFFF steps without a packet of that length.
    for (uint32_t i = 0; i < steps && i < 16; ++i) pktSendBitsAuto(out, 100 + i);
    pktSendString(out, name);
    fill(out);
    // The sending packet is freed here; the returned copy belongs to the caller, who must free it.
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    return in;
}

// A route holds eight steps. With addStep the receiver appends one of its own, so 7 is accepted
// and becomes 8, while 8 is refused even though it would fit without the extra step.
TEST_F(MetaTest, RouteLengthsAcceptedAndDropped) {
    struct Case {
        uint32_t steps;
        bool addStep, accepted;
    } cases[] = {{0, false, true}, {8, false, true}, {9, false, false}, {7, true, true},
                 {8, true, false}, {0xFFFFFFFFu, false, false}};
    // Only an address to recognise again in the context; the test compares it and does not use it
    // as a link.
    auto* link = reinterpret_cast<NetLink*>(&v);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << (c.addStep ? " +1" : ""));
        call = Call{};
        Packet* in = remoteCall(42, c.steps, "mixed", [](Packet* p) {
            // The arguments go out in the order and types of kMixed, since the receiver reads them
            // by that list.
            pktSendBitsAuto(p, 6);
            pktSendString(p, "Veraviri");
            pktSendString(p, "Harbour");
            pktSendF32(p, 0.25f);
        });
        testing::internal::CaptureStdout();
        metaReceiveRemoteCall(link, in, c.addStep, 3);
        std::string printed = testing::internal::GetCapturedStdout();
        pktFree(in);
        // Checked for accepted and dropped calls alike: neither may leave a context behind.
        EXPECT_EQ(metaContextCurrent()->kind, 0);
        if (!c.accepted) {
            EXPECT_EQ(call.count, 0);
            // The count is printed as a signed number, so 0xFFFFFFFF appears as -1.
            EXPECT_EQ(printed, "Warning: Meta remote call route list overflow (" + std::to_string(int(c.steps)) +
                                   " steps).\n");
            continue;
        }
        EXPECT_EQ(printed, "");
        ASSERT_EQ(call.count, 1);
        const MetaCallContext& ctx = call.context;
        EXPECT_EQ(ctx.kind, kMetaCallerRemote);
        EXPECT_EQ(ctx.link, link);
        EXPECT_EQ(ctx.callerId, 42);
        EXPECT_EQ(ctx.accessLevel, 3);
        ASSERT_EQ(ctx.numSteps, int(c.steps) + c.addStep);
        for (uint32_t i = 0; i < c.steps; ++i) EXPECT_EQ(ctx.steps[i], int(100 + i));
        if (c.addStep) {
            // The appended step is the caller id, placed after those that arrived.
            EXPECT_EQ(ctx.steps[c.steps], 42);  // the step back
        }
        // Two texts read one after the other both reach the function.
        EXPECT_EQ(call.args[0].i, 6);
        EXPECT_EQ(call.texts[1], "Veraviri");
        EXPECT_EQ(call.texts[2], "Harbour");
        EXPECT_FLOAT_EQ(call.args[3].f, 0.25f);
    }
}

TEST_F(MetaTest, RemoteCallsSetVariablesAndAnswer) {
    // Frees the packet after each call, so every remoteCall result below is used exactly once.
    auto receive = [](Packet* in, int accessLevel) {
        metaReceiveRemoteCall(nullptr, in, false, accessLevel);
        pktFree(in);
    };
    // The 32 bits are taken as a signed value, which makes 0xFFFFFFFE -2.
    receive(remoteCall(1, 0, "level", [](Packet* p) { pktSendBitsAuto(p, 0xFFFFFFFEu); }), 0);
    EXPECT_EQ(v.level, -2);
    receive(remoteCall(1, 0, "rate", [](Packet* p) { pktSendF32(p, 4.5f); }), 0);
    EXPECT_FLOAT_EQ(v.rate, 4.5f);
    receive(remoteCall(1, 0, "name", [](Packet* p) { pktSendString(p, "Roreduzaro"); }), 0);
    // A second text replaces the first, so the check below also covers overwriting a name that is
    // already set.
    receive(remoteCall(1, 0, "name", [](Packet* p) { pktSendString(p, "Veraviri"); }), 0);
    EXPECT_STREQ(v.name, "Veraviri");
    receive(remoteCall(1, 0, "custom", [](Packet* p) { pktSendString(p, "raw"); }), 0);
    EXPECT_EQ(g_handled, "raw");
    // Setting a variable remotely sends no answer, unlike the console, which echoes numbers.
    EXPECT_TRUE(g_printed.empty());

    // The function's reply goes back through the print callback to that caller.
    receive(remoteCall(77, 0, "reply", [](Packet* p) { pktSendBitsAuto(p, 3); }), 0);
    EXPECT_EQ(g_printed, std::vector<std::string>{"reply 3"});
    EXPECT_EQ(g_printedTo.callerId, 77);

    struct Refused {
        const char* name;
        int accessLevel;
        const char* warning;
    } refused[] = {
        {"unknown", 9, "Warning: Invalid remote call unknown"},
        {"", 9, "Warning: Invalid remote call "},
        {"godmode", 9, "Warning: Invalid remote call godmode"},  // remote names keep underscores
        {"god_mode", 8, "Warning: Insufficient accesslevel for god_mode (got 8, need 9)"},
    };
    for (const Refused& r : refused) {
        g_printed.clear();
        // The warning returns to the remote caller through the print callback, so each row expects
        // exactly one line and nothing else.
        receive(remoteCall(1, 0, r.name, [](Packet* p) { pktSendBitsAuto(p, 1); }), r.accessLevel);
        EXPECT_EQ(g_printed, std::vector<std::string>{r.warning});
    }
    EXPECT_EQ(v.god, 0);
    receive(remoteCall(1, 0, "god_mode", [](Packet* p) { pktSendBitsAuto(p, 1); }), 9);
    EXPECT_EQ(v.god, 1);
}

TEST_F(MetaTest, ALevelInTheHeaderGrantsNothing) {
    // A sender whose context holds level 11 writes it into the header.
    MetaCallContext sender{};
    sender.kind = kMetaCallerRemote;
    sender.callerId = 5;
    sender.accessLevel = 11;
    metaContextPush(&sender);
    Packet* out = pktCreate(__FILE__, __LINE__);
    // By the rule in RouteHeaderOfTheCurrentContext this writes 5, 1, 11: the level travels as an
    // ordinary route step.
    metaSendRouteList(out);
    metaContextPop();
    pktSendString(out, "god_mode");
    pktSendBitsAuto(out, 1);
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    // The last argument, 0, is the level that counts. The 11 in the header is read as a step, so
    // god_mode still refuses the call.
    metaReceiveRemoteCall(nullptr, in, false, 0);
    pktFree(in);
    EXPECT_EQ(v.god, 0);
    EXPECT_EQ(g_printed, std::vector<std::string>{"Warning: Insufficient accesslevel for god_mode (got 0, need 9)"});
}

TEST_F(MetaTest, TruncatedCallsStoreNothing) {
    // Not 0, so that storing an empty read would show up as a change.
    v.level = 12;
    for (const char* name : {"level", "rate", "mixed"}) {
        SCOPED_TRACE(name);
        g_printed.clear();
        // The header and the name are complete, but no arguments follow, so reading the first one
        // already runs out of data.
        Packet* in = remoteCall(1, 0, name, [](Packet*) {});
        metaReceiveRemoteCall(nullptr, in, false, 0);
        pktFree(in);
        EXPECT_EQ(g_printed, std::vector<std::string>{std::string("Warning: Truncated remote call ") + name});
    }
    EXPECT_EQ(v.level, 12);
    EXPECT_FLOAT_EQ(v.rate, 0.0f);
    EXPECT_EQ(call.count, 0);
    // A header cut short is an invalid call, not a crash.
    Packet* empty = pktCreate(__FILE__, __LINE__);
    Packet* in = vtrtest::receivedCopy(empty);
    // Captured just to keep the test log quiet; what is printed is not checked.
    testing::internal::CaptureStdout();
    metaReceiveRemoteCall(nullptr, in, false, 0);
    testing::internal::GetCapturedStdout();
    pktFree(in);
    pktFree(empty);
    EXPECT_EQ(call.count, 0);
}

// ---- Arguments ----

TEST_F(MetaTest, ArgumentsByType) {
    MetaArg slot{};
    const MetaParam integer{kMetaTypeInt, "n"}, decimal{kMetaTypeFloat, "x"}, text{kMetaTypeString, "s"};
    EXPECT_TRUE(metaParseArg(&integer, "-17", &slot));
    EXPECT_EQ(slot.i, -17);
    // Text that is not a number is accepted and read as 0; it is not reported as a failure.
    EXPECT_TRUE(metaParseArg(&integer, "abc", &slot));
    EXPECT_EQ(slot.i, 0);
    EXPECT_TRUE(metaParseArg(&decimal, "0.125", &slot));
    EXPECT_FLOAT_EQ(slot.f, 0.125f);
    EXPECT_TRUE(metaParseArg(&text, "word", &slot));
    EXPECT_STREQ(slot.s, "word");
    // A missing text is the one input here that makes parsing fail.
    EXPECT_FALSE(metaParseArg(&text, nullptr, &slot));

    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(out, 1u << 30);
    pktSendF32(out, -3.5f);
    pktSendString(out, "Roreduzaro");
    Packet* in = vtrtest::receivedCopy(out);
    // The reads follow the order of the three sends, each using the parameter type that matches.
    metaReadArg(&integer, in, &slot);
    EXPECT_EQ(slot.i, 1 << 30);
    metaReadArg(&decimal, in, &slot);
    EXPECT_FLOAT_EQ(slot.f, -3.5f);
    metaReadArg(&text, in, &slot);
    EXPECT_STREQ(slot.s, "Roreduzaro");
    pktFree(in);
    pktFree(out);
}

// EXPECT_EXIT matches what the child process writes to stderr, so the message goes there with a
// marker around it that the patterns can look for.
void fatalToStderr(const char* text) { std::fprintf(stderr, "FATAL[%s]\n", text); }

// Console, command line and packet each have their own message for a type they cannot handle.
// Every statement runs in a child process, so the callback set there does not affect the other
// tests.
TEST_F(MetaTest, ReservedTypesAreFatal) {
    const MetaParam odd{kMetaTypeReserved, "odd"};
    MetaArg slot{};
    EXPECT_EXIT((fatalErrorSetCallback(fatalToStderr), console("reserved")), testing::ExitedWithCode(255),
                "FATAL\\[Unhandled console type\\]");
    EXPECT_EXIT((fatalErrorSetCallback(fatalToStderr), metaParseArg(&odd, "1", &slot)), testing::ExitedWithCode(255),
                "FATAL\\[Unhandled command line parameter type\\]");
    // The braces group several statements into the one that the macro runs; the packet can stay
    // empty because the type is rejected whatever it holds.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(fatalToStderr);
            Packet* p = pktCreate(__FILE__, __LINE__);
            metaReadArg(&odd, p, &slot);
        },
        testing::ExitedWithCode(255), "FATAL\\[Unhandled packet parameter type\\]");
}

}  // namespace

// Message formatting: prefixes, clauses and conditionals, typed arguments, 'r' parameters,
// script variables through a stand-in text parser, handlers and attributes, rotating buffers.
#include "core/language/msgformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/arrayold.h"
#include "core/language/scriptvars.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "support/errorcapture.h"
#include "system/log.h"
#include "system/strprintf.h"

namespace {

// Lets StorePtr give the store back through destroyMessageStore, so a test that an ASSERT ends
// early still releases it.
struct StoreDeleter {
    void operator()(MessageStore* s) const { destroyMessageStore(s); }
};
using StorePtr = std::unique_ptr<MessageStore, StoreDeleter>;

// Builds a store from text in memory: rows of a quoted key and a quoted message, then optionally
// rows that declare each key's parameters in argument order. A null prefix leaves the store
// without one, which the prefix test relies on.
StorePtr makeStore(const std::string& ms, const std::string& types = "", const char* prefix = nullptr) {
    StorePtr store(msCreate(false));
    initMessageStore(store.get(), 0, prefix);
    msLoadFromMemory(store.get(), ms.c_str());
    if (!types.empty()) msReadTypesFromMemory(store.get(), types.c_str());
    return store;
}

// Prints twice: first with a null buffer to learn the length, then into a buffer of exactly that
// size plus the terminator. Both calls must return the same length. Since the message is formatted
// twice, side effects such as errors or log lines may come twice too.
template <class... Args>
std::string format(MessageStore* store, const char* key, Args... args) {
    int length = msPrintf(store, nullptr, 0, key, args...);
    std::string buffer(size_t(length) + 1, '\0');
    EXPECT_EQ(msPrintf(store, buffer.data(), int(buffer.size()), key, args...), length);
    // Cutting at the terminator gives the real text length, so the next check catches a returned
    // length that disagrees with what was written.
    buffer.resize(std::strlen(buffer.c_str()));
    EXPECT_EQ(int(buffer.size()), length);
    return buffer;
}

// Prints once into a fixed 512-byte buffer and ignores the returned length, so texts expected
// through this helper have to stay below that size.
template <class... Args>
std::string formatEx(MessageStore* store, const char* key, ScriptVarsTable* vars, int flags, Args... args) {
    char buffer[512];
    msPrintfEx(store, buffer, sizeof buffer, key, vars, flags, args...);
    return buffer;
}

// Turns plain arguments into the va_list that msVPrintfWithTypes takes. The arguments must follow
// the order and types of params, not those the store declares for the key.
int withTypes(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params, ...) {
    va_list args;
    va_start(args, params);
    int n = msVPrintfWithTypes(store, buffer, size, key, params, args);
    va_end(args);
    return n;
}

class FormatTest : public ::testing::Test {
protected:
    // The setting belongs to no store, so it is put back before each test; the checks on captured
    // errors need errors to be shown.
    void SetUp() override { msSetHideErrors(false); }
    vtrtest::ErrorCapture errors;
};

TEST_F(FormatTest, PrefixesAreTriedBeforeThePlainKey) {
    StorePtr store = makeStore(
        "\"Greeting\", \"plain\"\r\n\"v_Greeting\", \"villain\"\r\n\"P_Greeting\", \"praetorian\"\r\n"
        "\"L_Greeting\", \"loyalist\"\r\n\"Only\", \"only plain\"\r\n\"P_Side\", \"p side\"\r\n",
        "", "v_");
    EXPECT_EQ(formatEx(store.get(), "Greeting", nullptr, 0), "villain");
    EXPECT_EQ(formatEx(store.get(), "Greeting", nullptr, MSPRINTF_NO_PREFIX), "plain");
    // The flag replaces the store's own prefix for this call: P_Greeting is found although
    // v_Greeting exists.
    EXPECT_EQ(formatEx(store.get(), "Greeting", nullptr, MSPRINTF_P_PREFIX), "praetorian");
    EXPECT_EQ(formatEx(store.get(), "Greeting", nullptr, MSPRINTF_L_PREFIX), "loyalist");
    // There is no L_Side, so the L_ lookup falls back to P_Side before the plain key would be
    // tried.
    EXPECT_EQ(formatEx(store.get(), "Side", nullptr, MSPRINTF_L_PREFIX), "p side");
    EXPECT_EQ(formatEx(store.get(), "Only", nullptr, 0), "only plain");
    // P_ and L_ only stand in for a prefix the store has.
    StorePtr hero = makeStore("\"Greeting\", \"plain\"\r\n\"P_Greeting\", \"praetorian\"\r\n");
    EXPECT_EQ(formatEx(hero.get(), "Greeting", nullptr, MSPRINTF_P_PREFIX), "plain");
}

TEST_F(FormatTest, MissingKeyIsShownLiterallyAndSetsTheFlag) {
    StorePtr store = makeStore("\"Here\", \"found\"\r\n");
    // A key from outside never becomes a format: its directives stay as they are.
    EXPECT_EQ(format(store.get(), "NoSuchKey %d %s %n", 5, "x"), "NoSuchKey %d %s %n");
    // The flag describes the latest lookup, so it has to be read before the next message is
    // printed; the found key below clears it again.
    EXPECT_TRUE(msMessageMissing);
    EXPECT_EQ(format(store.get(), "Here"), "found");
    EXPECT_FALSE(msMessageMissing);
    EXPECT_EQ(format(static_cast<MessageStore*>(nullptr), "No store %s", "x"), "No store %s");
    EXPECT_TRUE(msMessageMissing);
    // Unless the key is meant as the text: its clauses are still substituted.
    EXPECT_EQ(formatEx(store.get(), "Key {Foo} \\n!", nullptr, MSPRINTF_KEY_IS_TEXT), "Key Foo \n!");
    EXPECT_FALSE(msMessageMissing);
}

TEST_F(FormatTest, ConditionalClauses) {
    // A conditional reads as name=value, one space, then the text if equal, a bar and the text
    // otherwise; without a bar the other case prints nothing. In Spaced, blanks around the equals
    // sign are ignored. Of the three after the 1, one is the separator and two are kept, giving "
    // one thing"; the blank before the bar goes, as do those on both sides of "many things".
    StorePtr store = makeStore(
        "\"Items\", \"{Count} {Count=1 item|items}\"\r\n\"OnlyOne\", \"[{Count=1 item}]\"\r\n"
        "\"Spaced\", \"{Count = 1   one thing |  many things  }.\"\r\n",
        "\"Items\" {Count, %d}\n\"OnlyOne\" {Count, %d}\n\"Spaced\" {Count, %d}\n");
    struct Case {
        const char* key;
        int count;
        const char* expected;
    } cases[] = {
        {"Items", 1, "1 item"},       {"Items", 2, "2 items"},          {"OnlyOne", 1, "[item]"},
        {"OnlyOne", 2, "[]"},         {"Spaced", 1, "  one thing."}, {"Spaced", 3, "many things."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.count));
        EXPECT_EQ(format(store.get(), c.key, c.count), c.expected);
    }
}

TEST_F(FormatTest, ClauseTextsBracesAndEscapes) {
    StorePtr store = makeStore(
        "\"Foo\", \"[{Foo}]\"\r\n\"Esc\", \"\\{Count\\} is {Count}\\nnext \\\\x\"\r\n"
        "\"Long\", \"a{" + std::string(1100, 'x') + "}b\"\r\n",
        "\"Esc\" {Count, %d}\n");
    // With neither a declared parameter nor script variables the clause prints its own name. It is
    // not looked up as a message, though Foo is also this message's key.
    EXPECT_EQ(format(store.get(), "Foo"), "[Foo]");
    // Escaped braces lose their backslash and start no clause, and backslash-n becomes a line
    // break, but a doubled backslash stays doubled.
    EXPECT_EQ(format(store.get(), "Esc", 7), "{Count} is 7\nnext \\\\x");
    std::string longResult = format(store.get(), "Long");
    EXPECT_TRUE(errors.saw("Error processing clause in Message Long, clause is too long"));
    // Only the opening brace is lost: the overlong clause is then printed as ordinary text,
    // closing brace included.
    EXPECT_EQ(longResult, "a" + std::string(1100, 'x') + "}b");
}

TEST_F(FormatTest, ArgumentsAreReadByTheirDeclaredTypes) {
    StorePtr store = makeStore("\"Mixed\", \"{Name} has {Level} at {Rate} of {Big} [{Hex}]\"\r\n",
                               "\"Mixed\" {Name, %s}{Level, %3d}{Rate, %3.1f}{Big, %I64d}{Hex, %04X}\n");
    // 2 to the 40th does not fit in 32 bits, so reading it at the wrong width would show in the
    // output and could also disturb the argument after it.
    long long big = 1LL << 40;
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so one decimal rounds to the
    // even digit, 2.2. The width in %3d pads 7 to three places.
    EXPECT_EQ(format(store.get(), "Mixed", "Ann", 7, 2.25, big, 255), "Ann has   7 at 2.2 of 1099511627776 [00FF]");
    // The zero for Big is written 0LL because its format reads a 64-bit argument; a plain 0 would
    // pass an int.
    EXPECT_EQ(format(store.get(), "Mixed", static_cast<const char*>(nullptr), -1, 0.0, 0LL, 0),
              "(null) has  -1 at 0.0 of 0 [0000]");
}

TEST_F(FormatTest, FormatsFromDataFilesCannotChooseWhatIsRead) {
    // E comes last on purpose: 42 only appears there if each of the four formats before it used up
    // exactly one argument, even the one with two %s and the one with none.
    StorePtr store = makeStore("\"Bad\", \"<{A}|{B}|{C}|{D}|{E}>\"\r\n",
                               "\"Bad\" {A, %s%s}{B, %n}{C, %*d}{D, plain}{E, %d}\n");
    // Each bad format is printed as it stands and still takes one argument in its place.
    EXPECT_EQ(format(store.get(), "Bad", "a", "b", "c", "d", 42), "<%s%s|%n|%*d|plain|42>");
}

TEST_F(FormatTest, StringKeyParametersTakeTheMessageText) {
    StorePtr store = makeStore(
        "\"Wrap\", \"<{What}>\"\r\n\"Inner\", \"inner text {x}\"\r\n\"v_Inner\", \"villain inner\"\r\n",
        "\"Wrap\" {What, %r}\n", "v_");
    // The argument is looked up as a key with the store's prefix, so v_Inner wins over Inner.
    EXPECT_EQ(format(store.get(), "Wrap", "Inner"), "<villain inner>");
    // A text that names no message is printed as it is.
    EXPECT_EQ(format(store.get(), "Wrap", "not a key"), "<not a key>");
    EXPECT_EQ(format(store.get(), "Wrap", static_cast<const char*>(nullptr)), "<Invalid String Parameter>");
    EXPECT_TRUE(errors.saw("Bad parameter for: Wrap:What"));
}

TEST_F(FormatTest, CallerParameterListsReplaceTheDeclaredOnes) {
    StorePtr store = makeStore("\"Pair\", \"{B}-{A}\"\r\n", "\"Pair\" {A, %d}{B, %d}\n");
    // Blanks around names and formats are dropped, and the order of the list is the order in which
    // arguments are read.
    ArrayOld* params = msParseParamTypes("{ B, %s}{A,   %d}");
    // Has to stop the test on failure, since the next line indexes the items.
    ASSERT_EQ(params->count, 2);
    auto* first = static_cast<MessageParamType*>(params->items[0]);
    EXPECT_STREQ(first->name, "B");
    EXPECT_STREQ(first->format, "%s");
    EXPECT_EQ(first->type, 's');
    char buffer[64];
    // The message places its clauses by name, while arguments follow the list: "bee" is read for
    // B, then 3 for A. The store's own declaration would have read the string pointer as A's
    // number.
    withTypes(store.get(), buffer, sizeof buffer, "Pair", params, "bee", 3);
    EXPECT_STREQ(buffer, "bee-3");
    // The caller owns the parsed list and may only free it once printing is done.
    msDestroyParamTypes(params);
}

TEST_F(FormatTest, LengthOnlyAndShortBuffers) {
    StorePtr store = makeStore("\"K\", \"twelve chars\"\r\n");
    EXPECT_EQ(msPrintf(store.get(), nullptr, 0, "K"), 12);
    char small[6];
    // The return value is the full length, 12, even when the text is cut. Six bytes hold five
    // characters and the terminator, so a result not below the buffer size means truncation.
    EXPECT_EQ(msPrintf(store.get(), small, sizeof small, "K"), 12);
    EXPECT_STREQ(small, "twelv");
}

// ---- Script variables through a stand-in of the text parser ----

struct FakeVars {
    // Each name maps to a type letter and its value; 's' marks a string, other letters an object
    // for a handler.
    std::map<std::string, std::pair<char, const char*>> values;
};
// Casts the table pointer back to the FakeVars it really is. Names are compared without regard to
// case, so {place} finds Place; the map's own find would be case sensitive, hence the scan.
const char* fakeLookup(ScriptVarsTable* vars, const char* name, char* type) {
    auto* fake = reinterpret_cast<FakeVars*>(vars);
    for (auto& [k, v] : fake->values) {
        if (nocase::equal(k.c_str(), name)) {
            *type = v.first;
            return v.second;
        }
    }
    // An unknown name answers itself and leaves the type untouched, so callers must set the type
    // beforehand.
    return name;
}
// Starting from type 0 makes an unknown name fail the 's' test, as does an object variable; both
// then answer the name rather than a pointer that is no string.
const char* fakeGetString(ScriptVarsTable* vars, const char* name) {
    char type = 0;
    const char* value = fakeLookup(vars, name, &type);
    return type == 's' ? value : name;
}
const ScriptVarsHooks kFakeHooks = {fakeLookup, fakeGetString};

class ScriptVarsTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        scriptVarsSetHooks(&kFakeHooks);
    }
    // The hooks are set for no particular table, so they are removed here to keep them out of
    // tests that do not use this fixture.
    void TearDown() override { scriptVarsSetHooks(nullptr); }
    // The result is only a disguised pointer to vars; nothing but the fake hooks may look behind
    // it.
    ScriptVarsTable* table() { return reinterpret_cast<ScriptVarsTable*>(&vars); }
    FakeVars vars;
};

TEST_F(ScriptVarsTest, VariablesNameMessagesOrStandAsText) {
    StorePtr store = makeStore(
        "\"Mission\", \"Go to {Place} and {place=Home rest|fight}; {Who.Name}\"\r\n\"Town\", \"the town\"\r\n");
    vars.values["Place"] = {'s', "Town"};
    vars.values["Who"] = {'s', "nobody"};
    // Place holds Town, which is a key, so its message is printed. The conditional compares the
    // value Town itself with Home and takes the second text. Who.Name prints the value of Who.
    EXPECT_EQ(formatEx(store.get(), "Mission", table(), 0), "Go to the town and fight; nobody");
    // The value "nobody" is no key either, but a variable standing as text does not count as a
    // missing message.
    EXPECT_FALSE(msMessageMissing);
    vars.values["Place"] = {'s', "Home"};
    EXPECT_EQ(formatEx(store.get(), "Mission", table(), 0), "Go to Home and rest; nobody");
    // Without the stack nothing is looked up.
    EXPECT_EQ(formatEx(store.get(), "Mission", nullptr, 0), "Go to Place and place; Who.Name");
}

// The log callback is a plain function without a context argument, so the lines it keeps live in a
// shared static; a test clears them before use.
std::vector<std::pair<int, std::string>>& logLines() {
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
}
void keepLogLine(int category, const char* text) { logLines().emplace_back(category, text); }

TEST_F(ScriptVarsTest, ASelfReferringVariableStopsAtTheDepthLimitWithALogLine) {
    StorePtr store = makeStore("\"Loop\", \"<{Self}>\"\r\n");
    // The variable names the very message that contains it, so each expansion opens another. The
    // outer message and five nested ones make the six pairs of brackets expected below.
    vars.values["Self"] = {'s', "Loop"};
    logLines().clear();
    logSetCallback(keepLogLine);
    // Five nested messages, then the clause as it stands.
    EXPECT_EQ(formatEx(store.get(), "Loop", table(), 0), "<<<<<<Self>>>>>>");
    // Removed before the ASSERT, which would leave the test at once on failure and keep the
    // callback installed.
    logSetCallback(nullptr);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].first, kLogError);
    EXPECT_NE(logLines()[0].second.find("msPrintParam exceeded recursion depth"), std::string::npos);
}

TEST_F(ScriptVarsTest, VariablesOfOtherTypesGoToTheirHandler) {
    StorePtr store = makeStore("\"Obj\", \"[{Thing}]\"\r\n");
    static char object[] = "object text";
    // The letter stored with the variable picks the handler, and the variable's value arrives as
    // the pointer; no parameter types are declared for Obj.
    msSetTypeHandler(store.get(), 'X', [](AttrCondContext* c) {
        bufPrintf(c->output, c->outputSize, "X:%s", static_cast<const char*>(c->value.pointer));
        c->handled = true;
    });
    vars.values["Thing"] = {'X', object};
    EXPECT_EQ(formatEx(store.get(), "Obj", table(), 0), "[X:object text]");
}

// ---- Handlers and attributes ----

constexpr StaticDefine kNames[] = {staticDefineIntRows(), staticDefineInt("Mood", 1), staticDefineEnd()};
constexpr StaticDefine kMoods[] = {staticDefineIntRows(), staticDefineInt("calm", 0), staticDefineInt("angry", 1),
                                   staticDefineEnd()};
// This table and kOffsets are both indexed by the number kNames gives an attribute. Mood is 1, so
// its values are named by kMoods and its number is read at byte 8 of the scratch memory; entry 0
// only fills the place.
constexpr const StaticDefine* kValues[] = {nullptr, kMoods};
constexpr int kOffsets[] = {0, 8};

struct Creature {
    const char* name;
    int mood;
};

// Serves two requests: without an attribute it prints the name, which {Pet=Rex yes|no} compares
// against; with one it prints nothing and leaves the number in the scratch memory, to be matched
// with the attribute's names.
void creatureHandler(AttrCondContext* c) {
    const auto* creature = static_cast<const Creature*>(c->value.pointer);
    // Without an output there is nothing to print, and the object must not be read before this
    // check.
    if (!c->output) return;
    if (!c->attribName) {
        bufPrintf(c->output, c->outputSize, "%s", creature->name);
        return;
    }
    // The offset has to agree with kOffsets for Mood. The attribute's name is not examined, so a
    // second attribute would need a case of its own here.
    std::memcpy(c->scratch + 8, &creature->mood, sizeof(int));
}

TEST_F(FormatTest, HandlersPrintObjectsAndTheirAttributes) {
    StorePtr store = makeStore(
        "\"Look\", \"{Pet}|{Pet.Mood}|{Pet.Mood=angry grr|purr}|{Pet=Rex yes|no}\"\r\n"
        "\"Bad\", \"[{Pet.Shoes}][{Pet.Mood=sleepy zz}][{Pet.Mood=calm}]\"\r\n",
        "\"Look\" {Pet, %K}\n\"Bad\" {Pet, %K}\n");
    ASSERT_TRUE(msSetTypeHandler(store.get(), 'K', creatureHandler));
    msSetAttribTables(store.get(), kNames, kValues, kOffsets);
    Creature rex{"Rex", 1}, tom{"Tom", 0};
    // Mood 1 is angry, so the plain clause prints that name and the conditional takes "grr". Tom's
    // mood 0 is calm and takes the other text.
    EXPECT_EQ(format(store.get(), "Look", &rex), "Rex|angry|grr|yes");
    EXPECT_EQ(format(store.get(), "Look", &tom), "Tom|calm|purr|no");
    // Each faulty clause prints nothing and reports its own error, while the text around it is
    // still printed.
    EXPECT_EQ(format(store.get(), "Bad", &rex), "[][][]");
    EXPECT_TRUE(errors.saw("Unsupported attribute value Shoes"));
    EXPECT_TRUE(errors.saw("Unsupported conditional value sleepy"));
    EXPECT_TRUE(errors.saw("Found conditional but no rest; String: Pet.Mood=calm"));
}

// Parameters from outside may only go where the message reads text.
TEST_F(FormatTest, OnlyKeysWhoseParametersAreTextTakeOutsideTexts) {
    StorePtr store = makeStore(
        "\"Plain\", \"no parameters\"\r\n\"Texts\", \"{A} {B}\"\r\n\"Number\", \"{A} {N}\"\r\n"
        "\"Real\", \"{R}\"\r\n\"Object\", \"{Pet}\"\r\n",
        "\"Texts\" {A, %s}{B, %r}\n\"Number\" {A, %s}{N, %d}\n\"Real\" {R, %f}\n\"Object\" {Pet, %K}\n");
    ASSERT_TRUE(msSetTypeHandler(store.get(), 'K', creatureHandler));
    EXPECT_TRUE(msParamsAreText(store.get(), "Plain"));
    // Both %s and %r read a string pointer; in Number a single %d among the parameters is enough
    // to refuse the key.
    EXPECT_TRUE(msParamsAreText(store.get(), "Texts"));
    // A key that is not found is printed literally and reads no arguments, so it passes.
    EXPECT_TRUE(msParamsAreText(store.get(), "NotInTheStore"));
    EXPECT_FALSE(msParamsAreText(store.get(), "Number"));
    EXPECT_FALSE(msParamsAreText(store.get(), "Real"));
    EXPECT_FALSE(msParamsAreText(store.get(), "Object"));
}

TEST_F(FormatTest, TypeLettersThatCannotBeTaken) {
    StorePtr store = makeStore("");
    for (char letter : {'s', 'r', 'f', 'g', 'G', 'a', '1', '{'}) {
        EXPECT_FALSE(msSetTypeHandler(store.get(), letter, creatureHandler)) << letter;
    }
    // Capital E is accepted although printf uses it for floating point, unlike f, g, G and a
    // above; in this store it belongs to the handler.
    EXPECT_TRUE(msSetTypeHandler(store.get(), 'E', creatureHandler));
    EXPECT_EQ(msGetTypeHandler(store.get(), 'E'), &creatureHandler);
}

TEST_F(FormatTest, ClauseSyntaxChecksWhileLoading) {
    struct Case {
        const char* clause;
        char type;
        const char* error;  // null: accepted
    } cases[] = {
        {"Count=1 item|items", 's', nullptr},
        {"Hero.Gender=female her|his", 's', nullptr},
        {"Count=1", 's', "Found conditional but no clause to print based on the outcome, file f.ms, message K, line 3"},
        {"a|b", 's', "Found | but no text if conditional is true, or no conditional test, file f.ms, message K"},
        {"Count then|else", 's', "Found | but no text if conditional is true"},
        {"Hero.Gen der=male a|b", 'E', "Found an illegal space, file f.ms, message K, line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clause);
        // Two cases expect the same error text, so one left from an earlier case could make a
        // later one pass.
        errors.clear();
        // With no store, value or output the clause is only checked for its syntax, and the file,
        // message and line given here go into the error text.
        bool ok = ParseAttrCond(nullptr, c.clause, MsgParamValue{}, c.type, nullptr, 0, "f.ms", "K", 3, nullptr);
        EXPECT_EQ(ok, c.error == nullptr);
        if (c.error) {
            EXPECT_TRUE(errors.saw(c.error));
        }
    }
    char out[16];
    EXPECT_FALSE(ParseAttrCond(nullptr, "X", MsgParamValue{}, 'q', out, sizeof out, nullptr, "K", 0, nullptr));
    EXPECT_TRUE(errors.saw("Unknown paramType in ParseAttrCond while parsing X"));
    // The array starts uninitialised, so this also shows that a refused type still leaves a
    // terminated, empty string.
    EXPECT_STREQ(out, "");
}

// ---- The main store's entry points ----

TEST_F(FormatTest, LocalizedPrintfRotatesFifteenBuffers) {
    StorePtr store = makeStore("\"Num\", \"n={N}\"\r\n", "\"Num\" {N, %d}\n");
    // The localized functions take no store and work on this one, which they do not own.
    localizedSetMainStore(store.get());
    const char* first = localizedPrintf("Num", 1);
    EXPECT_STREQ(first, "n=1");
    std::vector<const char*> seen{first};
    // Calls 2 to 15 use up the other fourteen buffers. Call 16 comes round to the first, so a
    // pointer kept that long silently shows the newer text, "n=9".
    for (int i = 2; i <= 15; ++i) seen.push_back(localizedPrintf("Num", i));
    for (int i = 1; i < 15; ++i) EXPECT_NE(seen[size_t(i)], first);
    EXPECT_STREQ(first, "n=1");  // still valid after 14 more calls
    const char* sixteenth = localizedPrintf("Num", 9);
    EXPECT_EQ(sixteenth, first);
    EXPECT_STREQ(first, "n=9");
    // A null key answers null and still takes its turn.
    EXPECT_EQ(localizedPrintf(nullptr), nullptr);
    EXPECT_STREQ(localizedPrintfEx(MSPRINTF_NO_PREFIX, "Missing %s"), "Missing %s");
    // The stored text comes back unformatted, with its clause still in place.
    EXPECT_STREQ(localizedFindMessage("Num"), "n={N}");
    EXPECT_EQ(localizedFindMessage(nullptr), nullptr);
    // Must come before the end of the test, where StorePtr destroys the store and the main store
    // would be left dangling.
    localizedSetMainStore(nullptr);
}

// A screen that shows a key its message files lack says so once a key on the console; texts
// handed on as they are, lookups meant as text and other stores say nothing.
TEST_F(FormatTest, AMissingKeyOfTheMainStoreIsReportedOnceAKey) {
    StorePtr store = makeStore("\"Here\", \"found\"\r\n");
    StorePtr other = makeStore("");
    localizedSetMainStore(store.get());
    testing::internal::CaptureStdout();
    EXPECT_STREQ(localizedPrintf("ReportOnceVeraviriKey"), "ReportOnceVeraviriKey");
    localizedPrintf("ReportOnceVeraviriKey");
    char buffer[64];
    // Printing through msPrintf counts as well when the store is the main one, and shares the
    // record of reported keys: this repeat adds no line, the new key below does.
    msPrintf(store.get(), buffer, sizeof buffer, "ReportOnceVeraviriKey");
    msPrintf(store.get(), buffer, sizeof buffer, "ReportOnceOtherKey");
    localizedPrintf("Here");
    // None of these looks like a key, so they are taken as finished text and not reported.
    for (const char* text : {"60%", "800x600", "Ilsa Morrow", "Line\nbreak", ""}) localizedPrintf(text);
    localizedPrintfEx(MSPRINTF_KEY_IS_TEXT, "ReportOnceAsText");
    msPrintf(other.get(), buffer, sizeof buffer, "ReportOnceElsewhere");
    // Ends the capture before anything is compared, so a failure message is not swallowed by it.
    const std::string out = testing::internal::GetCapturedStdout();
    localizedSetMainStore(nullptr);
    EXPECT_EQ(out, "Missing message key: \"ReportOnceVeraviriKey\"\nMissing message key: \"ReportOnceOtherKey\"\n");
}

// Hangul syllables start at U+AC00 in groups of 28, the first of each group having no final
// consonant: offset 0 ends in a vowel, 1 does not. Offset 8 ends in rieul, which counts as a vowel
// for one particle only, so the same character gives both answers. Digits go by their Korean
// reading.
TEST_F(FormatTest, KoreanParticles) {
    struct Case {
        char16_t last;
        const char* particle;
        bool ok;
        bool vowel;
    } cases[] = {
        {u'\uAC00', "", true, true},    // ga: no final consonant
        {u'\uAC01', "", true, false},   // gag: a final consonant
        {u'\uAC08', "\xEC\x9C\xBC\xEB\xA1\x9C\xEB\xA1\x9C", true, true},  // galh... final rieul with ro
        {u'\uAC08', "x", true, false},
        {u'2', "", true, true},         {u'3', "", true, false},
        {u'e', "", true, true},         {u'Y', "", true, true},
        {u'k', "", true, false},        {u'_', "", true, false},
        {u'!', "", false, false},       {u'\u00E9', "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.last));
        // Starts as the opposite of the expected answer, so a call that never writes it fails.
        bool vowel = !c.vowel;
        EXPECT_EQ(msKoreanEndsInVowel(c.last, c.particle, &vowel), c.ok);
        if (c.ok) {
            EXPECT_EQ(vowel, c.vowel);
        }
    }
    // The block holds 11172 syllables, so the last is U+AC00 plus 11171, U+D7A3.
    EXPECT_TRUE(isHangulSyllable(u'\uD7A3'));
    EXPECT_FALSE(isHangulSyllable(u'\uD7A4'));
    EXPECT_TRUE(isHangulOrAlnum(u'7'));
}

}  // namespace

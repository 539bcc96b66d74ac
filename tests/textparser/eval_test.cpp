// The expression evaluator: operators and literals, conversions and their messages, variables,
// control flow and its step bound, trace output, stack-balance checks and registered vocabularies.
#include "textparser/eval.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/earray.h"
#include "support/errorcapture.h"
#include "system/timing.h"

namespace {

// Lets `ContextPtr` free a context through `evalDestroy`, so a test that leaves early on a failed
// `ASSERT` still releases it.
struct ContextDeleter {
    void operator()(EvalContext* c) const { evalDestroy(c); }
};
using ContextPtr = std::unique_ptr<EvalContext, ContextDeleter>;

// An expression's words, split at blanks, kept alive for as long as the test needs them.
struct Words {
    // Owns the characters; `at` only points into these strings. `text` must therefore stay
    // unchanged while `at` is in use, and a copy of a `Words` would still point into the original.
    std::vector<std::string> text;
    std::vector<const char*> at;
    explicit Words(const std::string& expression) {
        std::istringstream in(expression);
        for (std::string w; in >> w;)
            text.push_back(w);
        // A second pass, because `text` moves its strings as it grows and a short string may keep
        // its characters inside itself. Pointers taken in the first loop could dangle.
        for (const std::string& w : text)
            at.push_back(w.c_str());
    }
    const char* const* data() const { return at.data(); }
    int size() const { return int(at.size()); }
};

// The stack, bottom first, as "i:5", "f:3.5" or "s:word"; empties it.
std::vector<std::string> drain(EvalContext* c) {
    std::vector<std::string> out;
    while (!evalStackEmpty(c)) {
        // The type of the top value is the last entry of `types`. It is read before popping
        // because each kind has its own pop, and the wrong one would report a type error.
        int type = c->types[eaSize(&c->types) - 1];
        std::ostringstream s;
        if (type == kEvalInt)
            s << "i:" << evalPopInt(c);
        else if (type == kEvalFloat)
            s << "f:" << evalPopFloat(c);
        else
            s << "s:" << evalPopString(c);
        // Values come off top first, so each goes in at the front: "1 then 5 endif 7" pops 7, then
        // 5, and returns {"i:5", "i:7"}.
        out.insert(out.begin(), s.str());
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so variables, registered words and flags last
// through one test and never reach the next.
class EvalTest : public ::testing::Test {
protected:
    ContextPtr ctx{evalCreate()};
    vtrtest::ErrorCapture errors;

    // Runs one expression on empty stacks and returns what it leaves. Only the stacks are cleared:
    // variables, vocabulary, flags and captured errors carry over from earlier calls in the same
    // test.
    std::vector<std::string> run(const std::string& expression) {
        Words w(expression);
        evalClearStacks(ctx.get());
        evalExecute(ctx.get(), w.data(), w.size());
        // Drained while `w` is still alive, since words on the stack may point into its text. The
        // returned strings are copies and outlast it.
        return drain(ctx.get());
    }
};

using Stack = std::vector<std::string>;

TEST_F(EvalTest, OperatorsAndLiterals) {
    // All rows run on one context, so variables set by a row stay for later ones. "@Level" and
    // "@nowhere" need names that no row sets, and "1.5 y >var+" gives 1.5 only because `y` has no
    // value before it.
    struct Case {
        const char* expression;
        Stack stack;
    } cases[] = {
        {"2 3 +", {"i:5"}},
        {"2 3.0 +", {"f:5"}},
        {"7 2 /", {"f:3.5"}},
        {"7 2 %", {"i:1"}},
        {"-7 2 %", {"i:-1"}},
        {"7 0 %", {"i:0"}},
        {"-2147483648 -1 %", {"i:0"}},
        {"1 0 /", {"f:0"}},
        {"7 2 -", {"i:5"}},
        {"2147483647 1 +", {"i:-2147483648"}},  // whole numbers wrap
        {"2.5 2 *", {"f:5"}},
        {"2 3 pow", {"f:8"}},
        {"3 negate", {"i:-3"}},
        {"2.5 negate", {"f:-2.5"}},
        {"1 0 &&", {"i:0"}},
        {"1 0 ||", {"i:1"}},
        {"0 !", {"i:1"}},
        {"5 3 >", {"i:1"}},
        {"5 3 <", {"i:0"}},
        {"3 3 >=", {"i:1"}},
        {"3 3.5 <=", {"i:1"}},
        {"3.5 3 >", {"i:1"}},  // comparisons push whole numbers whatever the operands
        {"2 2.0 ==", {"i:1"}},
        {"abc ABC eq", {"i:1"}},
        {"abc abd ==", {"i:0"}},
        {"1 2 eq", {"i:0"}},
        {"1 eq", {"i:1"}},  // fewer than two values: nothing happens
        {"20 5 10 minmax", {"f:10"}},
        {"1 5 10 minmax", {"f:5"}},
        {"7 5 10 minmax", {"f:7"}},
        {"5 dup *", {"i:25"}},
        {"1 2 drop", {"i:1"}},
        {"dup drop", {}},
        {"1.5", {"f:1.5"}},
        {"1e5", {"s:1e5"}},      // no full stop: not a decimal, and not a whole number
        {"0x1.8", {"s:0x1.8"}},  // no hexadecimal literals
        {"12abc", {"s:12abc"}},
        {"99999999999", {"i:2147483647"}},
        {"@Level", {"s:Level"}},
        {"0 then 5 endif 7", {"i:7"}},
        {"1 then 5 endif 7", {"i:5", "i:7"}},
        {"0 then 5 ENDIF 7", {"i:7"}},
        {"0 then 5 6", {}},  // no endif: to the end
        {"5 x >var @x", {"i:5"}},
        {"2 x >var 3 x >var+ 1.5 y >var+ @x @y", {"i:5", "f:1.5"}},
        {"hero w >var @w", {"s:hero"}},
        {"1 a >var 2.5 a >var @a", {"i:1"}},  // whole numbers are looked for first
        {"0 n >var start label @n 1 + n >var @n 3 < start gotoif @n", {"i:3"}},
        {"@nowhere goto 1", {"i:1"}},  // no such word: no jump
        {"junk forget 4", {"i:4"}},
    };
    // In the counting row, `n` goes 1, 2, 3; "3 <" fails at 3, `gotoif` does not jump, and 3 is
    // left. In "20 5 10 minmax" the order is value, lowest, highest, so 20 is held to 10.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.expression), c.stack) << c.expression;
}

TEST_F(EvalTest, GotoJumpsToTheFirstEqualWord) {
    // The label word of a "goto" comes before it, so a jump forward needs the label from a
    // variable.
    evalSetStringVar(ctx.get(), "dest", "There");
    // "@dest" pushes "There", which matches the word "there" whatever the case. The jump passes
    // over 1, so only 2 is left.
    EXPECT_EQ(run("@dest goto 1 there : 2"), Stack{"i:2"});
    // `gotoif` takes the label from the top and the condition below it. The condition 0 means no
    // jump, so 1 is pushed; ":" then uses up "there" and 2 follows.
    EXPECT_EQ(run("0 @dest gotoif 1 there : 2"), (Stack{"i:1", "i:2"}));
}

TEST_F(EvalTest, ResultIsTheTopReadAsANumber) {
    // The returned number loses its fraction and keeps only its low eight bits: 3.9 gives 3, -1
    // gives 255 and 256 gives 0. A word gives 0.
    struct Case {
        const char* expression;
        int result;
    } cases[] = {{"2 3 +", 5}, {"3.9", 3}, {"-1", 255}, {"256", 0}, {"1 2 <", 1}, {"hero", 0}};
    for (const Case& c : cases) {
        Words w(c.expression);
        evalClearStacks(ctx.get());
        EXPECT_EQ(evalExecute(ctx.get(), w.data(), w.size()), c.result) << c.expression;
    }
    // The result stays on the stack, converted, for callers that read it.
    Words w("7 2 /");
    // Calls `evalExecute` directly because `run` would drain the value to be peeked at. The stack
    // keeps 3.5, where the returned number would be cut to 3.
    evalClearStacks(ctx.get());
    evalExecute(ctx.get(), w.data(), w.size());
    EXPECT_FLOAT_EQ(evalPeekFloat(ctx.get()), 3.5f);
}

TEST_F(EvalTest, EmptyListLeavesTheStackAlone) {
    // `run` cannot be used here, since it clears the stacks first and would lose the 9. With no
    // words the call returns 1, not the low byte of the 9 on top.
    evalPushInt(ctx.get(), 9);
    EXPECT_EQ(evalExecute(ctx.get(), nullptr, 0), 1);
    EXPECT_EQ(drain(ctx.get()), Stack{"i:9"});
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(EvalTest, TypeErrorsAreReportedOnceWithTheExpression) {
    // "drop" has its operand. What fails is reading the result from the emptied stack, and the
    // message names the last word that ran.
    run("1 drop");
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.texts()[0],
              "Error evaluating expression:\n1 drop \n\nError messages:\nThe evaluator expected a "
              "decimal number "
              "but found nothing. It found this while analyzing 'drop'.");

    errors.clear();
    // Each "forget" wants a word and meets a whole number, a decimal and then nothing. The three
    // complaints are gathered into a single report, so the count stays 1.
    EXPECT_EQ(run("5 forget 2.5 forget forget"), Stack{});
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_NE(errors.texts()[0].find(
                  "\nThe evaluator expected a word but found the whole number '5'. It found "
                  "this while analyzing 'forget'."
                  "\nThe evaluator expected a word but found the decimal number '2.500000'."),
              std::string::npos);
    EXPECT_TRUE(errors.saw("\nThe evaluator expected a word but found nothing."));

    // A word where a number belongs yields 0; the run goes on.
    errors.clear();
    // The word counts as 0 and "+" then works in decimals, so the sum is f:1 and not i:1. "!"
    // below asks for a whole number, which is why its message differs.
    EXPECT_EQ(run("abc 1 +"), Stack{"f:1"});
    EXPECT_TRUE(errors.saw(
        "expected a decimal number but found the word 'abc'. It found this while analyzing '+'."));
    errors.clear();
    EXPECT_EQ(run("abc !"), Stack{"i:1"});
    EXPECT_TRUE(errors.saw(
        "expected a whole number but found the word 'abc'. It found this while analyzing '!'."));

    // A later run starts without the earlier messages.
    errors.clear();
    run("1 2 +");
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(EvalTest, SingleResultAndSourceName) {
    evalSetSingleResult(ctx.get(), true);
    run("1 2");
    EXPECT_TRUE(errors.saw("\nEvaluator found 2 items on the stack after evaluating, expects 1."));
    errors.clear();
    run("1");
    EXPECT_EQ(errors.count(), 0u);

    // The single-result flag is still on, so the same two-item expression is reported again, this
    // time along with the source name.
    evalSetSourceName(ctx.get(), "defs/powers/Veraviri.powers");
    run("1 2");
    EXPECT_TRUE(errors.saw("defs/powers/Veraviri.powers"));
    EXPECT_TRUE(errors.saw("Error evaluating expression:\n1 2 \n"));

    evalInit(ctx.get());  // clears the flag
    errors.clear();
    run("1 2");
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(EvalTest, AGotoLoopIsStoppedAfterTheStepBound) {
    // Each pass leaves the stack as it found it: "label" and "goto" each take a "top", and "drop"
    // takes the 1. Nothing but the step bound can end the loop.
    EXPECT_EQ(run("top label 1 drop top goto"), Stack{});
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("stopped after 10000 steps"));
}

// Words become numbers through the first converter registered: "num>" before "int>".
void numFromName(EvalContext* c) {
    // Copied into a string so that the comparison below is by text; comparing the popped pointer
    // with a literal would compare addresses.
    std::string w = evalPopString(c);
    evalPushInt(c, w == "ten" ? 10 : -1);
}
void intFromName(EvalContext* c) {
    // The word must come off even though its text is not used, because the function is registered
    // as taking one value and giving one. The 99 shows which converter ran.
    evalPopString(c);
    evalPushInt(c, 99);
}

TEST_F(EvalTest, ConvertersTurnWordsIntoNumbers) {
    evalAddFunction(ctx.get(), "int>", intFromName, 1, 1, 0);
    EXPECT_EQ(run("ten 1 +"), Stack{"f:100"});
    // Registered after "int>" and still preferred, so the choice goes by name and not by order of
    // registration: 10 + 1 gives 11 where 99 + 1 gave 100.
    evalAddFunction(ctx.get(), "num>", numFromName, 1, 1, 0);
    EXPECT_EQ(run("ten 1 +"), Stack{"f:11"});
    // Here the lowest, 10, lies above the highest, 3, and the lowest wins.
    EXPECT_EQ(run("ten 3 minmax"), Stack{"f:10"});  // value missing (0), min "ten", max 3
    EXPECT_EQ(errors.count(), 1u);                  // only the minmax run lacked a value
}

TEST_F(EvalTest, VariablesOfEachType) {
    EvalContext* c = ctx.get();
    // Starts at a value other than 0, so the check below proves that a failed lookup writes 0 and
    // does not leave the variable alone. `f` starts at 1 for the same reason.
    int i = 7;
    EXPECT_FALSE(evalGetIntVar(c, "Entity", &i));
    EXPECT_EQ(i, 0);
    // -2 is the hash tables' removed marker; it must still be a value.
    evalSetIntVar(c, "Entity", -2);
    EXPECT_TRUE(evalGetIntVar(c, "Entity", &i));
    EXPECT_EQ(i, -2);
    evalSetIntVar(c, "entity", 12);  // names ignore case; setting replaces
    EXPECT_TRUE(evalGetIntVar(c, "ENTITY", &i));
    EXPECT_EQ(i, 12);
    evalRemoveIntVar(c, "Entity");
    EXPECT_FALSE(evalGetIntVar(c, "Entity", &i));

    float f = 1;
    evalSetFloatVar(c, "Scale", 0.25f);
    EXPECT_TRUE(evalGetFloatVar(c, "Scale", &f));
    EXPECT_EQ(f, 0.25f);
    evalRemoveFloatVar(c, "Scale");
    EXPECT_FALSE(evalGetFloatVar(c, "Scale", &f));
    EXPECT_EQ(f, 0.0f);

    int object = 0;
    void* p = nullptr;
    evalSetPointerVar(c, "Power", &object);
    EXPECT_TRUE(evalGetPointerVar(c, "Power", &p));
    EXPECT_EQ(p, &object);
    evalRemovePointerVar(c, "Power");
    EXPECT_FALSE(evalGetPointerVar(c, "Power", &p));
    EXPECT_EQ(p, nullptr);

    // Word variables keep their own copy of the text: the caller's may go away.
    const char* s = nullptr;
    {
        std::string name = "Roreduzaro";
        evalSetStringVar(c, "Zone", name.c_str());
        name.assign("overwritten");
    }
    EXPECT_TRUE(evalGetStringVar(c, "Zone", &s));
    EXPECT_STREQ(s, "Roreduzaro");
    {
        // On the heap and in its own block, so the words are freed before "@who" is read. This
        // fails if ">var" keeps the pointer from the list and not a copy.
        auto words = std::make_unique<Words>("Veraviri who >var");
        evalExecute(c, words->data(), words->size());
    }
    EXPECT_EQ(run("@who @zone"), (Stack{"s:Veraviri", "s:Roreduzaro"}));
    evalRemoveStringVar(c, "Zone");
    EXPECT_FALSE(evalGetStringVar(c, "Zone", &s));

    // Variables persist between runs until evalInit.
    evalSetIntVar(c, "Level", 20);
    EXPECT_EQ(run("@Level 10 >="), Stack{"i:1"});
    evalInit(c);
    EXPECT_FALSE(evalGetIntVar(c, "Level", &i));
    EXPECT_FALSE(evalGetStringVar(c, "who", &s));
}

void pushEleven(EvalContext* c) {
    evalPushInt(c, 11);
}

TEST_F(EvalTest, VocabularyRegistration) {
    EvalContext* c = ctx.get();
    // Returns the registered name, or null when there is none, rather than a plain yes or no.
    EXPECT_STREQ(evalFunctionExists(c, "minmax"), "minmax");
    EXPECT_EQ(evalFunctionExists(c, "eleven"), nullptr);
    evalAddFunction(c, "eleven", pushEleven, 0, 1, 0);
    EXPECT_EQ(evalFindFunction(c, "ELEVEN"), &pushEleven);
    EXPECT_EQ(run("eleven 1 +"), Stack{"i:12"});
    // A later registration wins, built-ins included.
    evalAddFunction(c, "+", pushEleven, 0, 1, 0);
    // The replacement takes no operands, so 1 and 2 stay below the 11 it pushes.
    EXPECT_EQ(run("1 2 +"), (Stack{"i:1", "i:2", "i:11"}));
    evalRemoveFunction(c, "eleven");
    // A word that is no longer registered raises no error here; it is pushed as plain text.
    EXPECT_EQ(run("eleven"), Stack{"s:eleven"});
    // Without "var>" an "@" word is just pushed.
    evalRemoveFunction(c, "var>");
    evalSetIntVar(c, "x", 3);
    EXPECT_EQ(run("@x"), Stack{"s:x"});
    // Puts the built-in vocabulary back as well as dropping added words and variables: "+" adds
    // again, giving 3, and "x" has no value, so its name is pushed.
    evalInit(c);
    EXPECT_EQ(evalFunctionExists(c, "eleven"), nullptr);
    EXPECT_EQ(run("@x 1 2 +"), (Stack{"s:x", "i:3"}));
}

// A stand-in for the characters subsystem's attribute reader.
void levelOfEntity(EvalContext* c) {
    std::string attribute = evalPopString(c);
    int entity = 0;
    evalGetIntVar(c, "Entity", &entity);
    evalPushInt(c, attribute == "Level" ? entity * 10 : -1);
}

TEST_F(EvalTest, AutoFunctionReadsCharacterAttributes) {
    EvalContext* c = ctx.get();
    // Until the function is bound, "$" words act as "@" words.
    evalSetIntVar(c, "Level", 4);
    EXPECT_EQ(run("$Level"), Stack{"i:4"});

    evalAddAutoFunc(c);  // nothing installed: a balanced stand-in
    EXPECT_EQ(run("$Level"), Stack{"i:0"});

    evalSetCharAttributeReader(levelOfEntity);
    evalAddAutoFunc(c);
    evalSetIntVar(c, "Entity", 3);
    EXPECT_EQ(run("$Level 25 >="), Stack{"i:1"});
    EvalFunction* entry = nullptr;
    // An `ASSERT`, because the lines after it read through `entry`.
    ASSERT_TRUE(stashFindPointer(c->functions, "auto>", &entry));
    EXPECT_EQ(entry->flags, kEvalFuncFlagAuto);
    EXPECT_EQ(entry->argCount, 1);
    EXPECT_EQ(entry->resultCount, 1);
    // The reader is set without a context, so it would outlive this fixture. Clearing it keeps the
    // "nothing installed" case true for whatever runs next in the process.
    evalSetCharAttributeReader(nullptr);
}

TEST_F(EvalTest, DatesAndRandomNumbers) {
    // Words hold no blanks; the time fields are read by position.
    uint32_t seconds = timeParseDate("2010-06-15 12:30:00");
    ASSERT_NE(seconds, 0u);
    // The underscore stands where the blank was, since a blank would split the date into two
    // words. The cast matches the stack, which holds signed whole numbers.
    EXPECT_EQ(run("2010-06-15_12:30:00 date>"), Stack{"i:" + std::to_string(int(seconds))});
    EXPECT_EQ(run("42 date>"), Stack{"i:42"});
    // With nothing to convert, "date>" pushes nothing, so the stack stays empty.
    EXPECT_EQ(run("date>"), Stack{});

    std::vector<float> draws;
    for (int i = 0; i < 50; ++i) {
        Words w("rand");
        evalClearStacks(ctx.get());
        evalExecute(ctx.get(), w.data(), w.size());
        draws.push_back(evalPopFloat(ctx.get()));
        EXPECT_GE(draws.back(), 0.0f);
        EXPECT_LE(draws.back(), 1.0f);
    }
    EXPECT_NE(draws.front(), draws.back());
}

TEST_F(EvalTest, TracePrintsEveryStep) {
    evalSetTrace(ctx.get(), true);
    testing::internal::CaptureStdout();
    // "@x" finds no variable and pushes "x". "+" then takes 3 and the word, counts the word as 0
    // and pushes 3 as a decimal. The listing after it shows the top first, with the untouched 2 at
    // position 0.
    run("2 @x 3 +");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "------\n"
              "--> 2\n  (int)\n"
              "--> @x\n  (var)\n  (string)\n  (post func)\n  {\n    stack on entry:\n"
              "     1: str: <x>\n     0: int: 2\n"
              "no var found. just pushing x\n  }\n"
              "--> 3\n  (int)\n"
              "--> +\n  (func)\n     1: flt: 3.000000\n     0: int: 2\n");
    EXPECT_TRUE(errors.saw("expected a decimal number but found the word 'x'"));

    // Fetching the captured text also ends the capture, so each run to be checked starts a new
    // one.
    testing::internal::CaptureStdout();
    run("1 2 eq");
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("Found an eq comparing two non-strings.\n"),
        std::string::npos);
    evalSetTrace(ctx.get(), false);
    testing::internal::CaptureStdout();
    run("1 2 eq");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Validation counts what each word takes and gives, and exactly one value must remain. "1 drop"
// ends at 0, "5 dup" at 2, and "1 +" fails at "+" with one operand of the two it needs.
TEST_F(EvalTest, ValidateChecksStackBalance) {
    struct Case {
        const char* expression;
        const char* message;  // null: valid
    } cases[] = {
        {"", nullptr},
        {"Level 10 >=", nullptr},  // an unknown word counts as one value
        {"@x $y +", nullptr},
        {"1 2 3 minmax", nullptr},
        {"1 +", "Bad eval for Req: Not enough operands for +!\n"},
        {"1 2",
         "Bad eval for Req: Multiple items (2) left on stack! (probably means invalid function "
         "name)\n"},
        {"1 drop", "Bad eval for Req: No result!\n"},
        {"5 dup",
         "Bad eval for Req: Multiple items (2) left on stack! (probably means invalid function "
         "name)\n"},
    };
    for (const Case& c : cases) {
        Words w(c.expression);
        // For the empty expression nothing is pushed, so the list stays null and must still count
        // as valid.
        const char** list = nullptr;
        for (const char* word : w.at)
            eaPush(&list, word);
        const char* message = nullptr;
        EXPECT_EQ(evalValidate(ctx.get(), "Req", list, &message), c.message == nullptr)
            << c.expression;
        if (c.message) {
            EXPECT_STREQ(message, c.message) << c.expression;
        }
        // Frees only the array; the words belong to `w`.
        eaDestroy(&list);
    }
    const char** list = nullptr;
    eaPush(&list, "+");
    // With nowhere to put the message, the failure goes to the error report instead, where the
    // capture finds it.
    EXPECT_FALSE(evalValidate(ctx.get(), "Req", list, nullptr));
    EXPECT_TRUE(errors.saw("Bad eval for Req: Not enough operands for +!"));
    EXPECT_EQ(evalExecuteArray(ctx.get(), list), 0);
    eaDestroy(&list);
}

}  // namespace

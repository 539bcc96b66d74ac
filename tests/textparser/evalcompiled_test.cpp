// Compiled runs of the expression evaluator against runs that look every word up by name: the
// same results, stacks, variables and messages over many generated expressions, including word
// lists changed in place, vocabularies changed mid-run and runs stopped by the step bound.
#include "textparser/eval.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/earray.h"
#include "support/errorcapture.h"

namespace {

struct ContextDeleter {
    void operator()(EvalContext* c) const { evalDestroy(c); }
};
using ContextPtr = std::unique_ptr<EvalContext, ContextDeleter>;

// A word's length as a whole number: a converter that lets words meet numbers.
void lengthOfWord(EvalContext* c) {
    evalPushInt(c, int(std::string(evalPopString(c)).size()));
}
void pushSeven(EvalContext* c) {
    evalPushInt(c, 7);
}
// Adds "later" when it is missing and removes it when it is there: the rest of the run meets a
// vocabulary other than the one it started with.
void toggleLater(EvalContext* c) {
    if (evalFunctionExists(c, "later"))
        evalRemoveFunction(c, "later");
    else
        evalAddFunction(c, "later", pushSeven, 0, 1, 0);
    evalPushInt(c, 1);
}

ContextPtr makeContext(bool compiled, bool converter) {
    ContextPtr c(evalCreate());
    evalSetCompiled(c.get(), compiled);
    evalAddFunction(c.get(), "late", toggleLater, 0, 1, 0);
    if (converter) evalAddFunction(c.get(), "num>", lengthOfWord, 1, 1, 0);
    return c;
}

// What a run leaves behind: the result, the stack bottom first, the variables and the messages.
std::string outcome(EvalContext* c, int result, const std::vector<std::string>& messages) {
    std::ostringstream s;
    s << "result " << result << "\nstack";
    for (int i = 0; i < eaSize(&c->types); ++i) {
        switch (c->types[i]) {
            case kEvalInt:
                s << " i:" << int(uint32_t(reinterpret_cast<uintptr_t>(c->values[i])));
                break;
            case kEvalFloat:
                s << " f:" << uint32_t(reinterpret_cast<uintptr_t>(c->values[i]));
                break;
            default:
                s << " s:" << (c->values[i] ? static_cast<const char*>(c->values[i]) : "(null)");
                break;
        }
    }
    for (const char* name : {"x", "y", "Veraviri"}) {
        int i = 0;
        float f = 0.0f;
        const char* w = nullptr;
        s << "\n" << name << " " << evalGetIntVar(c, name, &i) << i << " "
          << evalGetFloatVar(c, name, &f) << f << " " << evalGetStringVar(c, name, &w)
          << (w ? w : "");
    }
    for (const std::string& m : messages) s << "\nmessage " << m;
    return s.str();
}

const char* const kVocabulary[] = {
    // literals: whole numbers, decimals, words, and texts that only look like numbers
    "0", "1", "2", "3", "-4", "12", "2147483647", "99999999999", "0.5", "2.25", "-1.5", "3.",
    "1e3", "0x1F", "x", "y", "Veraviri", "Quenti", "L1", "L2", "",
    // variables and field words
    "@x", "@y", "@Veraviri", "$level", "$x",
    // the built-in operators (all but "rand", whose draws differ between two runs)
    "&&", "||", "!", ">", "<", ">=", "<=", "==", "eq", "+", "*", "/", "%", "-", "pow", "negate",
    "minmax", "date>", ">var", ">var+", "var>", "auto>", "forget", "dup", "drop", "if", "then",
    "endif", "label", ":", "goto", "gotoif",
    // registered here
    "late", "later"};
constexpr int kVocabularySize = int(sizeof kVocabulary / sizeof kVocabulary[0]);

std::vector<std::string> randomExpression(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 12), word(0, kVocabularySize - 1), coin(0, 39);
    std::vector<std::string> words;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        // Now and then a label with a jump back to it: some of these never end.
        if (coin(rng) == 0 && i + 3 < n) {
            words.insert(words.end(), {"L1", "label", "L1"});
            words.push_back(coin(rng) < 20 ? "goto" : "gotoif");
            i += 3;
            continue;
        }
        words.push_back(kVocabulary[word(rng)]);
    }
    return words;
}

// A word list the caller owns and may rewrite in place, as a borrowed list can be.
struct WordList {
    std::vector<std::string> text;
    std::vector<const char*> at;
    void set(const std::vector<std::string>& words) {
        text = words;
        refresh();
    }
    void refresh() {
        at.clear();
        for (const std::string& w : text) at.push_back(w.c_str());
    }
};

class EvalCompiledTest : public ::testing::TestWithParam<bool> {};

TEST_P(EvalCompiledTest, AnswersAsRunningWordByWord) {
    const bool converter = GetParam();
    ContextPtr compiled = makeContext(true, converter);
    ContextPtr byName = makeContext(false, converter);
    vtrtest::ErrorCapture errors;
    std::mt19937 rng(converter ? 20261230u : 7u);

    // A pool the runs draw from again and again, so that compiled forms are found and reused.
    std::vector<std::vector<std::string>> pool;
    for (int i = 0; i < 400; ++i) pool.push_back(randomExpression(rng));
    std::vector<WordList> lists(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) lists[i].set(pool[i]);

    std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1), coin(0, 7);
    int stopped = 0;
    for (int run = 0; run < 4000; ++run) {
        const int p = pick(rng);
        WordList& list = lists[size_t(p)];
        if (coin(rng) == 0 && !list.text.empty()) {
            // Words on the stacks may point into the buffers about to change.
            evalClearStacks(compiled.get());
            evalClearStacks(byName.get());
            // The same array and, where the length allows, the same buffers with other words.
            const size_t w = size_t(pick(rng)) % list.text.size();
            const std::string other = kVocabulary[size_t(pick(rng)) % kVocabularySize];
            if (other.size() == list.text[w].size()) list.text[w].replace(0, other.size(), other);
            else list.text[w] = other;
            list.refresh();
        }
        const bool single = coin(rng) < 2;
        const bool clear = coin(rng) < 6;
        std::string seen[2];
        EvalContext* contexts[2] = {compiled.get(), byName.get()};
        for (int side = 0; side < 2; ++side) {
            EvalContext* c = contexts[side];
            evalSetSingleResult(c, single);
            if (clear) evalClearStacks(c);
            errors.clear();
            const int result = evalExecute(c, list.at.data(), int(list.at.size()));
            seen[side] = outcome(c, result, errors.texts());
        }
        ASSERT_EQ(seen[0], seen[1]) << "run " << run << ": expression #" << p;
        for (const std::string& m : errors.texts()) stopped += m.find("stopped after") != std::string::npos;
        // Both stacks must stay alike for the next run: clear them together when they grow.
        if (eaSize(&compiled->types) > 64) {
            evalClearStacks(compiled.get());
            evalClearStacks(byName.get());
        }
    }
    EXPECT_GT(stopped, 0) << "some runs reach the step bound";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutConverter, EvalCompiledTest, ::testing::Bool());

// Compiled forms follow the vocabulary: a word registered after a list first ran is found.
TEST(EvalCompiled, FollowsTheVocabularyAndTheText) {
    ContextPtr c(evalCreate());
    vtrtest::ErrorCapture errors;
    WordList list;
    list.set({"Veraviri", "dup", "eq"});
    EXPECT_EQ(evalExecute(c.get(), list.at.data(), 3), 1);
    evalAddFunction(c.get(), "Veraviri", pushSeven, 0, 1, 0);
    evalClearStacks(c.get());
    // Two numbers are never "eq".
    EXPECT_EQ(evalExecute(c.get(), list.at.data(), 3), 0);
    evalRemoveFunction(c.get(), "Veraviri");
    evalClearStacks(c.get());
    EXPECT_EQ(evalExecute(c.get(), list.at.data(), 3), 1);

    // The same buffers holding other words run as those words.
    list.text = {"2", "3", "+"};
    list.refresh();
    evalClearStacks(c.get());
    EXPECT_EQ(evalExecute(c.get(), list.at.data(), 3), 5);
    list.text[2].replace(0, 1, "*");
    evalClearStacks(c.get());
    EXPECT_EQ(evalExecute(c.get(), list.at.data(), 3), 6);
}

// An operator that runs other words in the same context leaves the outer run to go on word by
// word, as it would have without a compiled form.
std::vector<const char*> g_inner;
void runInner(EvalContext* c) {
    evalExecute(c, g_inner.data(), int(g_inner.size()));
}

TEST(EvalCompiled, ARunInsideARunGoesOnByName) {
    vtrtest::ErrorCapture errors;
    // The inner words never end: the step bound stops them part way, where the outer run goes on.
    g_inner = {"L1", "label", "1", "drop", "2", "drop", "L1", "goto", "3", "4"};
    std::string seen[2];
    for (int compiled = 0; compiled < 2; ++compiled) {
        ContextPtr c(evalCreate());
        evalSetCompiled(c.get(), compiled != 0);
        evalAddFunction(c.get(), "inner", runInner, 0, 0, 0);
        WordList list;
        list.set({"9", "inner", "+", "+"});
        errors.clear();
        const int result = evalExecute(c.get(), list.at.data(), int(list.at.size()));
        seen[compiled] = outcome(c.get(), result, errors.texts());
    }
    EXPECT_EQ(seen[1], seen[0]);
}

// Pointer variables read through a reference follow every change of the table.
TEST(EvalCompiled, PointerReferencesFollowTheTable) {
    ContextPtr c(evalCreate());
    int a = 0, b = 0;
    EvalPointerVarRef ref{"Entity"};
    void* value = &a;
    EXPECT_FALSE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_EQ(value, nullptr);
    evalSetPointerVar(c.get(), "entity", &a);
    EXPECT_TRUE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_EQ(value, &a);
    evalSetPointerVar(c.get(), "ENTITY", &b);
    EXPECT_TRUE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_EQ(value, &b);
    EXPECT_TRUE(evalGetPointerVar(c.get(), "Entity", &value));
    EXPECT_EQ(value, &b);
    evalRemovePointerVar(c.get(), "Entity");
    EXPECT_FALSE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_FALSE(evalGetPointerVar(c.get(), "eNtItY", &value));
    evalSetPointerVar(c.get(), "Entity", &a);
    evalInit(c.get());
    EXPECT_FALSE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_FALSE(evalGetPointerVar(c.get(), "Entity", &value));

    // Another context under the same reference answers for itself.
    ContextPtr other(evalCreate());
    evalSetPointerVar(other.get(), "Entity", &b);
    evalSetPointerVar(c.get(), "Entity", &a);
    EXPECT_TRUE(evalGetPointerVarRef(other.get(), &ref, &value));
    EXPECT_EQ(value, &b);
    EXPECT_TRUE(evalGetPointerVarRef(c.get(), &ref, &value));
    EXPECT_EQ(value, &a);
}

}  // namespace

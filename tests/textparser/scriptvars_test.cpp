// Script variables: definition lines, group picks from seeds and draws, scope chains, expansion,
// the scope check, pushed variables with their types and owned values, and message formatting
// through the installed lookups.
#include "textparser/scriptvars.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "support/errorcapture.h"
#include "system/error.h"
#include "system/hash.h"
#include "system/rand.h"

namespace {

// Lines and scopes built from text: "A grp = x y" becomes the words A, grp, =, x, y.
class Lines {
public:
    // Tokens come from strdup, so free releases them, while the line itself came from new. A
    // scope's vars and groups only point at lines that lines_ already owns, so just the two arrays
    // are destroyed here. Lookups may return pointers into these tokens, so a Lines object has to
    // outlive every result and table built on it.
    ~Lines() {
        for (ScriptVar* line : lines_) {
            for (int i = 0; i < eaSize(&line->tokens); ++i) std::free(line->tokens[i]);
            eaDestroy(&line->tokens);
            delete line;
        }
        for (ScriptVarsScope* scope : scopes_) {
            eaDestroy(&scope->vars);
            eaDestroy(&scope->groups);
            delete scope;
        }
    }
    // The returned line stays owned by this object. An empty text gives a line whose token array
    // was never filled, which is how the tests build an empty definition.
    ScriptVar* line(const std::string& text) {
        auto* line = new ScriptVar{nullptr};
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            // An empty piece, as between two spaces, is skipped, so no token made here is ever an
            // empty string. Each token gets its own heap copy because the destructor frees them
            // one by one.
            if (end > at) eaPush(&line->tokens, strdup(text.substr(at, end - at).c_str()));
            at = end + 1;
        }
        lines_.push_back(line);
        return line;
    }
    // Group names go through the same splitting as variables, so "" becomes a group line without
    // tokens and "grp extra" one with two. The parent is only pointed at and has to live as long
    // as the child, which holds when both come from the same Lines.
    ScriptVarsScope* scope(std::initializer_list<const char*> vars, std::initializer_list<const char*> groups = {},
                           const ScriptVarsScope* parent = nullptr) {
        auto* scope = new ScriptVarsScope{nullptr, nullptr, parent};
        for (const char* v : vars) eaPush(&scope->vars, line(v));
        for (const char* g : groups) eaPush(&scope->groups, line(g));
        scopes_.push_back(scope);
        return scope;
    }

private:
    std::vector<ScriptVar*> lines_;
    std::vector<ScriptVarsScope*> scopes_;
};

// Copies the texts so that a whole list can be compared at once; the caller still has to free the
// list.
std::vector<std::string> strings(char** list) {
    std::vector<std::string> out;
    for (int i = 0; i < eaSize(&list); ++i) out.emplace_back(list[i]);
    return out;
}

// The position a line with count values picks: the key's hash mixed into the start value.
unsigned expectedPick(uint32_t start, const char* key, unsigned count) {
    // One generator step follows the mix, and the remainder brings it into 0 to count - 1. The
    // start value is the seed for ordinary variables and a generator draw for volatile ones.
    return rule30Step(start ^ hashJenkinsSeeded(0xFACEFACE, key, std::strlen(key))) % count;
}

// The brackets give the exit tests a marker to find in the error output, so they can tell which
// fatal message ended the process.
void fatalToStderr(const char* text) { std::fprintf(stderr, "FATAL[%s]\n", text); }

// ---- Definition lines ----

TEST(ScriptVarsLine, GroupsValuesAndSyntaxReports) {
    // The count and last value pin down where the values begin. They start after an equals sign in
    // second or third place: "Place grp = Town Harbour" has five words and two values. Without an
    // equals sign in either place the first two words are skipped, so "Place grp Town" still has
    // the one value Town.
    struct Case {
        const char* text;
        const char* group;
        int count;
        const char* lastValue;
        const char* report;  // null: nothing reported
    } cases[] = {
        {"", nullptr, 0, nullptr, "VarGroupName: empty var line detected\n"},
        {"Lone", nullptr, 0, nullptr, "VarGroupName: var Lone has an invalid syntax\n"},
        {"Lone =", nullptr, 0, nullptr, "VarGroupName: var Lone has an invalid syntax\n"},
        {"Place = Town", nullptr, 1, "Town", nullptr},
        {"Place = Town Harbour Keep", nullptr, 3, "Keep", nullptr},
        {"Place grp = Town Harbour", "grp", 2, "Harbour", nullptr},
        {"Place grp Town", nullptr, 1, "Town", "VarGroupName: couldn't find equals sign for var Place\n"},
        {"Place grp =", nullptr, 1, "=", "VarGroupName: var Place has no values"},
        // An equals sign in second place always means "no group", whatever follows.
        {"Place = = Town", nullptr, 2, "Town", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lines lines;
        ScriptVar* line = lines.line(c.text);
        vtrtest::ErrorCapture errors;
        const char* group = VarGroupName(line, true, "defs/vars.txt");
        if (c.group) {
            EXPECT_STREQ(group, c.group);
        } else {
            EXPECT_EQ(group, nullptr);
        }
        if (c.report) {
            // This has to stop the test on a mismatch, since the next check reads the first
            // captured text if it fails.
            ASSERT_EQ(errors.count(), 1u);
            EXPECT_TRUE(errors.saw(c.report)) << errors.texts()[0];
            EXPECT_TRUE(errors.saw("defs/vars.txt"));
        } else {
            EXPECT_EQ(errors.count(), 0u);
        }
        // The earlier reports are dropped so that the count below covers only the call made with
        // reporting switched off.
        errors.clear();
        VarGroupName(line, false, "defs/vars.txt");
        EXPECT_EQ(errors.count(), 0u) << "silent without report";
        EXPECT_EQ(scriptVarsValueCount(line), c.count);
        if (c.lastValue) {
            EXPECT_STREQ(scriptVarsValue(line, c.count - 1), c.lastValue);
        }
        // Reading one past the last value or at a negative index gives null. For the lines with a
        // count of 0 this also shows that index 0 holds nothing.
        EXPECT_EQ(scriptVarsValue(line, c.count), nullptr);
        EXPECT_EQ(scriptVarsValue(line, -1), nullptr);
    }
    // A null line is accepted as well and counts as having no group and no values.
    EXPECT_EQ(VarGroupName(nullptr, false, nullptr), nullptr);
    EXPECT_EQ(scriptVarsValueCount(nullptr), 0);
}

// ---- Scope lookups ----

TEST(ScriptVarsScope, VariablesOfOneGroupPickTheSamePosition) {
    Lines lines;
    // Both variables name the group grp and have two values each. The pick depends on the key and
    // the number of values, so equal counts are what make the positions agree.
    const ScriptVarsScope* scope = lines.scope({"Villain grp = Roreduzaro Veraviri", "Lair grp = 1 2"});
    int firsts = 0;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        // The lookups spell the names in other case than the definitions, so this also covers
        // matching without regard to case.
        std::string villain = scriptVarsScopeLookup(scope, "villain", seed);
        std::string lair = scriptVarsScopeLookup(scope, "LAIR", seed);
        EXPECT_EQ(villain == "Roreduzaro", lair == "1") << seed;
        // Pick 0 is the first value, Roreduzaro, and pick 1 the second, Veraviri.
        EXPECT_EQ(villain, expectedPick(seed, "grp", 2) ? "Veraviri" : "Roreduzaro") << seed;
        firsts += villain == "Roreduzaro";
    }
    // Both positions occur, so the agreement above is not one constant pick.
    EXPECT_GT(firsts, 0);
    EXPECT_LT(firsts, 64);
}

TEST(ScriptVarsScope, PickKeysAndDraws) {
    Lines lines;
    const ScriptVarsScope* scope =
        lines.scope({"Door = red green blue", "Only volatile = single", "Mood VOLATILE = a b c d e f g h"});
    // Without a group the variable's own name is the key.
    for (uint32_t seed : {0u, 7u, 0xDEADBEEFu}) {
        // The order has to follow the Door line, because the expected pick is used as an index
        // into this array.
        const char* values[] = {"red", "green", "blue"};
        EXPECT_STREQ(scriptVarsScopeLookup(scope, "Door", seed), values[expectedPick(seed, "Door", 3)]);
    }
    // One value never draws from the process-wide generator.
    rule30Seed(0x1234);
    EXPECT_STREQ(scriptVarsScopeLookup(scope, "Only", 5), "single");
    // If the lookup had drawn, the generator would already be one step further and this would be
    // the second number after the seed.
    EXPECT_EQ(rule30Next(), rule30Step(0x1234));
    // A volatile variable draws once per lookup and ignores the seed.
    rule30Seed(0x5678);
    // The generator's output is also its next state, so stepping the first number gives the
    // second.
    uint32_t first = rule30Step(0x5678), second = rule30Step(first);
    const char* moods = "abcdefgh";
    // The key is the variable's own name, not the word volatile that stands in the group's place.
    // The values are single letters, so comparing the first character is enough.
    EXPECT_EQ(*scriptVarsScopeLookup(scope, "Mood", 1), moods[expectedPick(first, "Mood", 8)]);
    EXPECT_EQ(*scriptVarsScopeLookup(scope, "Mood", 1), moods[expectedPick(second, "Mood", 8)]);
    // The third number comes next, so the two lookups together took exactly two draws.
    EXPECT_EQ(rule30Next(), rule30Step(second));
}

TEST(ScriptVarsScope, ValuesResolveOnwardFromWhereTheyWereFound) {
    Lines lines;
    const ScriptVarsScope* parent = lines.scope({"Greeting = Salute", "Salute = Hail", "Count = 12"});
    const ScriptVarsScope* child = lines.scope({"Salute = Wave", "Start = Greeting", "Self = SELF"}, {}, parent);
    // Greeting gives Salute, Salute gives Hail, and Hail names no variable, so the chain ends
    // there.
    EXPECT_STREQ(scriptVarsScopeLookup(parent, "Greeting", 0), "Hail");
    // Greeting lives in the parent, so its value is looked up from there: the child's Salute is
    // not seen.
    EXPECT_STREQ(scriptVarsScopeLookup(child, "Greeting", 0), "Hail");
    // Start lives in the child: Greeting is found through the parent, and from there Salute too.
    EXPECT_STREQ(scriptVarsScopeLookup(child, "Start", 0), "Hail");
    EXPECT_STREQ(scriptVarsScopeLookup(child, "Salute", 0), "Wave");

    const char* self = "self";
    // This compares addresses, not text: the caller's own pointer comes back rather than the
    // stored "SELF". The same holds for the unknown and empty names below, so callers can detect
    // an unresolved name by pointer.
    EXPECT_EQ(scriptVarsScopeLookup(child, self, 0), self);  // a value naming its own variable
    const char* unknown = "Harbour";
    EXPECT_EQ(scriptVarsScopeLookup(child, unknown, 0), unknown);
    const char* empty = "";
    EXPECT_EQ(scriptVarsScopeLookup(child, empty, 0), empty);
    EXPECT_EQ(scriptVarsScopeLookup(child, nullptr, 0), nullptr);
    // Without a scope the name also comes back unchanged, whereas a null name stays null.
    EXPECT_EQ(scriptVarsScopeLookup(nullptr, unknown, 0), unknown);

    // Count is found through the parent and its text converted. An unresolved name is converted as
    // its own text, so "Harbour" gives 0.
    EXPECT_EQ(scriptVarsScopeLookupInt(child, "Count", 0), 12);
    EXPECT_EQ(scriptVarsScopeLookupInt(child, "Harbour", 0), 0);
    EXPECT_EQ(scriptVarsScopeLookupInt(child, nullptr, 0), 0);
}

TEST(ScriptVarsScope, NameLoopsEnd) {
    Lines lines;
    const ScriptVarsScope* scope = lines.scope({"Ping = Pong", "Pong = Ping"});
    // Which of the two names the lookup stops on is left open; what matters is that it returns at
    // all.
    std::string found = scriptVarsScopeLookup(scope, "Ping", 0);
    EXPECT_TRUE(found == "Ping" || found == "Pong") << found;
    char** list = scriptVarsExpandNew(scope, "Ping");
    // Ping expands to Pong and Pong back to Ping, which is already being expanded and so stands as
    // plain text. The list ends with that one entry.
    EXPECT_EQ(strings(list), std::vector<std::string>{"Ping"});
    scriptVarsFreeList(&list);
}

TEST(ScriptVarsScope, ExpandListsEveryFinalValue) {
    Lines lines;
    const ScriptVarsScope* parent = lines.scope({"Colour = red blue", "Dawn = Dawn grey"});
    // Expansion makes no pick and takes no seed. Banner's three words give four entries: Colour
    // gives green, Dawn gives two, and gold, which names no variable, stands for itself.
    const ScriptVarsScope* child = lines.scope({"Banner = Colour Dawn gold", "Colour = green"}, {}, parent);
    char** list = nullptr;
    scriptVarsExpand(child, "Banner", &list);
    // The child's Colour hides the parent's; Dawn's own name stands for itself.
    EXPECT_EQ(strings(list), (std::vector<std::string>{"green", "Dawn", "grey", "gold"}));
    scriptVarsExpand(parent, "Colour", &list);  // appends
    // The four entries from Banner stay in place and the parent's red and blue follow at positions
    // 4 and 5.
    EXPECT_EQ(eaSize(&list), 6);
    EXPECT_STREQ(list[5], "blue");
    // The caller owns the list and its strings. Freeing resets the pointer to null, so the
    // variable can be reused for the next expansion.
    scriptVarsFreeList(&list);
    EXPECT_EQ(list, nullptr);

    const char* unknown = "Harbour";
    list = scriptVarsExpandNew(child, unknown);
    ASSERT_EQ(eaSize(&list), 1);
    EXPECT_STREQ(list[0], unknown);
    EXPECT_NE(list[0], unknown);  // a copy
    scriptVarsFreeList(&list);
}

// ---- The scope check ----

bool rejectDigits(const char* name) { return !std::strpbrk(name, "0123456789"); }

TEST(ScriptVarsVerify, ReportsFaultyVariables) {
    struct StoreDeleter {
        void operator()(MessageStore* s) const { destroyMessageStore(s); }
    };
    std::unique_ptr<MessageStore, StoreDeleter> store(msCreate(false));
    initMessageStore(store.get(), 0, nullptr);
    // Taunt's text refers back to HERO while Cheer's has no placeholder. That is the difference
    // between the faulty and the clean line that use them as values.
    msLoadFromMemory(store.get(), "\"Taunt\", \"Beware {HERO}!\"\r\n\"Cheer\", \"Well met\"\r\n");

    // A variable can refer to itself directly, as in "Hero = Veraviri hero", or through the
    // translation of one of its values, as with Taunt. Both are found without regard to case.
    struct Case {
        const char* line;
        const char* report;  // null: clean
    } cases[] = {
        {"Hero grp = Veraviri Roreduzaro", nullptr},
        {"Hero = Cheer", nullptr},
        {"Hero = Taunt", "Circular variable reference in var Hero translation Beware {HERO}!"},
        {"Hero = Veraviri hero", "Circular variable reference in var Hero"},
        {"Hero7 = Veraviri", "Invalid variable name Hero7"},
        {"Hero", "var Hero has an invalid syntax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Lines lines;
        // The group is declared in the scope because the check demands a definition for each group
        // a variable uses. The lines without a group don't need it.
        const ScriptVarsScope* scope = lines.scope({c.line}, {"grp"});
        vtrtest::ErrorCapture errors;
        // The callback returns true for an acceptable name, so Hero passes and Hero7 is reported.
        // The check itself returns true only for the clean lines.
        EXPECT_EQ(ScriptVarsVerifySyntax(scope, rejectDigits, store.get(), "scripts/arc.txt"), c.report == nullptr);
        if (c.report) {
            // The first text is read only if something was captured, so a missing report fails the
            // test instead of indexing an empty list.
            EXPECT_TRUE(errors.saw(c.report)) << (errors.count() ? errors.texts()[0] : "nothing reported");
            EXPECT_TRUE(errors.saw("scripts/arc.txt"));
        } else {
            EXPECT_EQ(errors.count(), 0u);
        }
    }

    // A nameless line, and no translations looked up without a store.
    Lines lines;
    // With a store this line would be reported as circular. Here the store is null, so the single
    // report expected below can only come from the nameless line.
    ScriptVarsScope* scope = lines.scope({"Hero = Taunt"});
    ScriptVar* nameless = lines.line("x = y");
    // The splitter never makes an empty token, so the name is cut to nothing by hand. The
    // allocation stays the same and is freed as usual.
    nameless->tokens[0][0] = '\0';
    // The scope's array gets one more pointer, while lines_ remains the only owner of the line.
    eaPush(&scope->vars, nameless);
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(ScriptVarsVerifySyntax(scope, nullptr, nullptr, "scripts/arc.txt"));
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("Invalid or Nameless Var"));
}

TEST(ScriptVarsVerify, GroupFaultsAreFatal) {
    // Each case breaks one rule for groups: a name must be present, it must be the line's only
    // word, it may not occur twice in any case, and a group used by a variable must be declared.
    struct Case {
        std::initializer_list<const char*> vars, groups;
        const char* message;
    } cases[] = {
        {{"A = x"}, {""}, "ScriptVarsVerifySyntax: error, missing group name\n"},
        {{"A = x"}, {"grp extra"}, "ScriptVarsVerifySyntax: error, extra parameters on group grp\n"},
        {{"A grp = x"}, {"grp", "GRP"}, "ScriptVarsVerifySyntax: error, duplicate group name grp\n"},
        {{"A grp = x"}, {"other"}, "ScriptVarsVerifySyntax: error, missing group name definiton for grp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Lines lines;
        const ScriptVarsScope* scope = lines.scope(c.vars, c.groups);
        // The statement runs in a child process, so neither the exit nor the installed callback
        // reaches the other tests. The expected text is a regular expression, which is why the
        // bracket is escaped.
        EXPECT_EXIT(
            {
                fatalErrorSetCallback(fatalToStderr);
                ScriptVarsVerifySyntax(scope, nullptr, nullptr, "scripts/arc.txt");
            },
            testing::ExitedWithCode(255), std::string("FATAL\\[") + c.message);
    }
}

// ---- Tables ----

struct Table {
    // The braces zero the table, so it starts without variables or scopes and with seed 0.
    ScriptVarsTable t{};
    // Clearing frees the values flagged as owned. It also runs on a table that a test has already
    // cleared, so clearing twice has to work.
    ~Table() { scriptVarsTableClear(&t); }
};

TEST(ScriptVarsTable, PushedVariablesComeBeforeScopes) {
    Lines lines;
    const ScriptVarsScope* older = lines.scope({"Place = Harbour", "Keep = Fortress"});
    const ScriptVarsScope* newer = lines.scope({"Place = Town", "Road = Bridge"});
    Table table;
    scriptVarsPushScope(&table.t, older);
    scriptVarsPushScope(&table.t, newer);
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Place"), "Town");  // the last scope pushed first
    // Keep is missing from the newer scope, so the search goes on to the older one.
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Keep"), "Fortress");

    scriptVarsPush(&table.t, "Place", "Veraviri");
    scriptVarsPush(&table.t, "place", "Roreduzaro");
    EXPECT_STREQ(scriptVarsLookup(&table.t, "PLACE"), "Roreduzaro");  // the most recent wins
    // Popping removes only the latest entry. The earlier variable of the same name was hidden, not
    // replaced, and shows again.
    scriptVarsPop(&table.t);
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Place"), "Veraviri");

    // A pushed value naming a scope variable whose value names a pushed one: each change
    // restarts from the most recent variable.
    scriptVarsPush(&table.t, "Bridge", "Crossing");
    scriptVarsPush(&table.t, "Route", "Road");
    // Route gives Road from the pushed variables, Road gives Bridge from the newer scope, and
    // Bridge gives Crossing from the pushed variables again. A search that only moved onward would
    // stop at Bridge.
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Route"), "Crossing");
    // A value equal to its own name resolves to that value and stops there.
    scriptVarsPush(&table.t, "Keep", "KEEP");
    // The stored text "KEEP" is returned, not the caller's "Keep", and the older scope's Fortress
    // is never reached.
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Keep"), "KEEP");
    EXPECT_EQ(scriptVarsLookupInt(&table.t, "Keep"), 0);

    // A push with a null name or a null value is ignored, so the number of variables has to stay
    // the same.
    int count = table.t.numVars;
    scriptVarsPush(&table.t, nullptr, "x");
    scriptVarsPush(&table.t, "x", nullptr);
    EXPECT_EQ(table.t.numVars, count);

    const char* unknown = "Nowhere";
    EXPECT_EQ(scriptVarsLookup(&table.t, unknown), unknown);
    EXPECT_EQ(scriptVarsLookup(&table.t, nullptr), nullptr);
    // A null table gives null even for a usable name, unlike a null scope, which hands the name
    // back.
    EXPECT_EQ(scriptVarsLookup(nullptr, unknown), nullptr);

    // Scopes come off in the reverse order of their pushes, and an empty table gives null.
    EXPECT_EQ(scriptVarsPopScope(&table.t), newer);
    EXPECT_EQ(scriptVarsPopScope(&table.t), older);
    EXPECT_EQ(scriptVarsPopScope(&table.t), nullptr);
}

TEST(ScriptVarsTable, SeedAndLoopsThroughPushedVariables) {
    Lines lines;
    const ScriptVarsScope* scope = lines.scope({"Villain grp = Roreduzaro Veraviri"});
    Table table;
    scriptVarsPushScope(&table.t, scope);
    for (uint32_t seed : {0u, 1u, 2u, 3u}) {
        // The seed belongs to the table and is read at each lookup, so changing it also affects
        // scopes pushed earlier.
        scriptVarsSetSeed(&table.t, seed);
        EXPECT_STREQ(scriptVarsLookup(&table.t, "Villain"), expectedPick(seed, "grp", 2) ? "Veraviri" : "Roreduzaro");
    }
    // The two pushed variables name each other, and since each change restarts the search, the
    // lookup needs its own limit to end.
    scriptVarsPush(&table.t, "Ping", "Pong");
    scriptVarsPush(&table.t, "Pong", "Ping");
    std::string found = scriptVarsLookup(&table.t, "Ping");
    EXPECT_TRUE(found == "Ping" || found == "Pong") << found;
}

TEST(ScriptVarsTable, TypedVariables) {
    // Only the addresses of these two matter; they stand in for an entity and a power and are
    // never read.
    int hero = 0, power = 0;
    Table table;
    scriptVarsPushTyped(&table.t, "Hero", &hero, kScriptVarEntity);
    scriptVarsPush(&table.t, "Target", "Hero");
    scriptVarsPushTyped(&table.t, "Boost", &power, kScriptVarPower);
    char type = 0;
    // Target's text leads on to Hero, whose value is the pushed address. The result is declared as
    // text but must be treated according to the reported type, so the test compares addresses.
    EXPECT_EQ(scriptVarsLookupTyped(&table.t, "target", &type), reinterpret_cast<const char*>(&hero));
    EXPECT_EQ(type, kScriptVarEntity);
    EXPECT_EQ(scriptVarsLookupTyped(&table.t, "Boost", &type), reinterpret_cast<const char*>(&power));
    EXPECT_EQ(type, kScriptVarPower);
    // The text lookup sees only text variables: Target stops at the name Hero.
    EXPECT_STREQ(scriptVarsLookup(&table.t, "Target"), "Hero");
    const char* unknown = "Sidekick";
    // An unresolved name comes back as the caller's own pointer and counts as text. Without a
    // table both the result and the type are zero.
    EXPECT_EQ(scriptVarsLookupTyped(&table.t, unknown, &type), unknown);
    EXPECT_EQ(type, kScriptVarText);
    EXPECT_EQ(scriptVarsLookupTyped(nullptr, unknown, &type), nullptr);
    EXPECT_EQ(type, 0);
}

TEST(ScriptVarsTable, OwnedValuesAreFreedAndDeepCopied) {
    Lines lines;
    const ScriptVarsScope* scope = lines.scope({"Place = Town"});
    Table table;
    scriptVarsPushScope(&table.t, scope);
    scriptVarsSetSeed(&table.t, 99);
    scriptVarsPush(&table.t, "Level", strdup("12"));
    // The push itself doesn't take ownership; setting this flag makes the table free the value
    // later. Index 0 is the first variable pushed, as scopes are kept apart. HeroName at index 1
    // is a literal and must stay unflagged.
    table.t.flags[0] |= kScriptVarOwned;
    scriptVarsPush(&table.t, "HeroName", "Veraviri");
    scriptVarsPush(&table.t, "Combines", strdup("3"));
    table.t.flags[2] |= kScriptVarOwned;

    Table copy;
    scriptVarsTableCopy(&copy.t, &table.t);
    // An owned value is duplicated for the copy. If both tables shared it, each would free the
    // same memory.
    EXPECT_NE(copy.t.values[0], table.t.values[0]);
    EXPECT_EQ(copy.t.values[1], table.t.values[1]);  // not owned: shared
    EXPECT_EQ(scriptVarsLookupInt(&copy.t, "level"), 12);
    scriptVarsPop(&table.t);  // frees "3"
    EXPECT_EQ(scriptVarsLookupInt(&copy.t, "Combines"), 3);
    // This drops the variables but keeps the scopes. The copy's "12" has to survive it, which the
    // last check of this block confirms.
    scriptVarsClear(&table.t);
    EXPECT_EQ(table.t.numVars, 0);
    EXPECT_EQ(table.t.numScopes, 1);
    EXPECT_STREQ(scriptVarsLookup(&copy.t, "Level"), "12");

    Table scopesOnly;
    scriptVarsPush(&scopesOnly.t, "Stale", "gone");
    // Copying the scopes also brings the seed and removes the variables the target already had, so
    // Stale is gone. Seed 99 arrives through two copies, so the full copy carries it too.
    scriptVarsTableCopyScopes(&scopesOnly.t, &copy.t);
    EXPECT_EQ(scopesOnly.t.numVars, 0);
    EXPECT_EQ(scopesOnly.t.seed, 99u);
    EXPECT_STREQ(scriptVarsLookup(&scopesOnly.t, "Place"), "Town");
    // Level was a variable of the source and wasn't copied, so the name resolves to itself.
    EXPECT_STREQ(scriptVarsLookup(&scopesOnly.t, "Level"), "Level");

    // Unlike the clear above, this one also removes the scopes and resets the seed.
    scriptVarsTableClear(&copy.t);
    EXPECT_EQ(copy.t.numScopes, 0);
    EXPECT_EQ(copy.t.seed, 0u);
}

TEST(ScriptVarsTable, LimitsAreFatal) {
    // The line printed before the last push proves that the table accepts its full number of
    // scopes and that only the one after it is fatal. The same scope may be pushed repeatedly.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(fatalToStderr);
            ScriptVarsTable t{};
            ScriptVarsScope scope{};
            for (int i = 0; i < kScriptVarsMaxScopes; ++i) scriptVarsPushScope(&t, &scope);
            std::fprintf(stderr, "ten scopes\n");
            scriptVarsPushScope(&t, &scope);
        },
        testing::ExitedWithCode(255), "ten scopes\nFATAL\\[Too many scopes!\\]");
    // Variables of the same name take a slot each, so pushing Level over and over fills the table.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(fatalToStderr);
            ScriptVarsTable t{};
            for (int i = 0; i < kScriptVarsMaxVars; ++i) scriptVarsPush(&t, "Level", "1");
            std::fprintf(stderr, "forty variables\n");
            scriptVarsPush(&t, "Level", "1");
        },
        testing::ExitedWithCode(255), "forty variables\nFATAL\\[Too many variables!\\]");
}

TEST(ScriptVarsTable, MessagesResolveThroughTheInstalledLookups) {
    struct StoreDeleter {
        void operator()(MessageStore* s) const { destroyMessageStore(s); }
    };
    std::unique_ptr<MessageStore, StoreDeleter> store(msCreate(false));
    initMessageStore(store.get(), 0, nullptr);
    msLoadFromMemory(store.get(), "\"Arrival\", \"{HeroName} reaches {Place}\"\r\n\"Town\", \"the town\"\r\n");
    Lines lines;
    const ScriptVarsScope* scope = lines.scope({"Place = Town"});
    Table table;
    scriptVarsPushScope(&table.t, scope);
    scriptVarsPush(&table.t, "HeroName", "Veraviri");

    scriptVarsInstallHooks();
    char text[128];
    msPrintfEx(store.get(), text, sizeof text, "Arrival", &table.t, 0);
    // HeroName comes from the pushed variables. Place gives Town from the scope, and since Town is
    // itself a message in the store, its translation is what appears.
    EXPECT_STREQ(text, "Veraviri reaches the town");
    int hero = 0;
    scriptVarsPushTyped(&table.t, "Hero", &hero, kScriptVarEntity);
    char type = 0;
    EXPECT_EQ(scriptVarsLookup(&table.t, "Hero", &type), reinterpret_cast<const char*>(&hero));
    EXPECT_EQ(type, kScriptVarEntity);
    // Outside of formatting the variable's plain value is returned, without the translation.
    EXPECT_STREQ(scriptVarsGetString(&table.t, "Place"), "Town");
    // The hooks aren't tied to a table, so they are taken out again before later tests run in this
    // process.
    scriptVarsSetHooks(nullptr);
}

}  // namespace

// Link paths: resolving dotted names level by level, duplicates, the length limit, the texts
// made for records, and the caches both ways.
#include "textparser/parserlink.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "support/errorcapture.h"

namespace {

using vtrtest::ErrorCapture;

struct Power {
    char* name;
};
// Each level owns its name and an earray of pointers to the level below; the offsets in desc tell
// the resolver where both are.
struct Set {
    char* name;
    Power** powers;
};
struct Category {
    char* name;
    Set** sets;
};

// A small data set of three levels: categories, their sets, the sets' powers.
class LinkPaths : public ::testing::Test {
protected:
    // The caches hang on desc and the elements on categories, so each needs its own release;
    // clearing one does not touch the other.
    void TearDown() override {
        ParserLinkClearCaches(&desc);
        clearLibrary();
    }

    Category* category(const char* name) {
        // calloc leaves the child array null, which is the empty state that eaPush grows from. The
        // name is duplicated because clearLibrary frees it.
        auto* c = static_cast<Category*>(std::calloc(1, sizeof(Category)));
        c->name = strdup(name);
        eaPush(&categories, c);
        return c;
    }
    Set* set(Category* c, const char* name) {
        auto* s = static_cast<Set*>(std::calloc(1, sizeof(Set)));
        s->name = strdup(name);
        eaPush(&c->sets, s);
        return s;
    }
    Power* power(Set* s, const char* name) {
        auto* p = static_cast<Power*>(std::calloc(1, sizeof(Power)));
        p->name = strdup(name);
        eaPush(&s->powers, p);
        return p;
    }
    // Frees from the leaves up, because each child array is reached through its parent. The tests
    // can fill categories again afterwards, and TearDown may run this a second time on the emptied
    // root.
    void clearLibrary() {
        for (int i = 0; i < eaSize(&categories); ++i) {
            Category* c = categories[i];
            for (int j = 0; j < eaSize(&c->sets); ++j) {
                Set* s = c->sets[j];
                for (int k = 0; k < eaSize(&s->powers); ++k) {
                    std::free(s->powers[k]->name);
                    std::free(s->powers[k]);
                }
                eaDestroy(&s->powers);
                std::free(s->name);
                std::free(s);
            }
            eaDestroy(&c->sets);
            std::free(c->name);
            std::free(c);
        }
        eaDestroy(&categories);
    }
    std::string textOf(const void* record, size_t size = kParserLinkTextMax) {
        char out[kParserLinkTextMax + 8];
        const char* text = ParserLinkToString(out, &desc, record, size);
        return text ? text : "<none>";
    }

    Category** categories = nullptr;
    // desc holds the address of categories and not its value, so it still finds the root after
    // eaPush has moved the array. Each level gives the offset of its name and of its children; the
    // last has no children and gives 0.
    ParseLinkDesc desc = {&categories,
                          {{offsetof(Category, name), offsetof(Category, sets)},
                           {offsetof(Set, name), offsetof(Set, powers)},
                           {offsetof(Power, name), 0}},
                          nullptr,
                          nullptr};
};

TEST_F(LinkPaths, NamesResolveLevelByLevel) {
    Category* ranged = category("Ranged");
    Set* vokarim = set(ranged, "Vokarim");
    Power* sezanti = power(vokarim, "Sezanti");
    Power* dotted = power(vokarim, "Toru.vel");
    Category* melee = category("Melee");
    // For "Ranged.Vokarim.Toru.vel" the first two dots separate levels. The third level is the
    // last, so "Toru.vel" is compared whole.
    struct Case {
        const char* text;
        const void* expected;
    } cases[] = {
        {"Ranged.Vokarim.Sezanti", sezanti},
        {"RANGED.vokarim.SEZANTI", sezanti},  // without regard to case
        {"Ranged.Vokarim", vokarim},          // a text that stops on an inner level
        {"Melee", melee},
        {"Ranged.Vokarim.Toru.vel", dotted},  // the last level takes the rest, dots and all
        {"Ranged.Vokarim.Nemari", nullptr},
        {"Ranged.Ulvoro.Sezanti", nullptr},
        {"Melee.Vokarim", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParserLinkFromString(&desc, c.text), c.expected) << c.text;
    // Lookups through an element already cached go both deeper and shallower.
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim"), vokarim);
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged"), ranged);
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Sezanti"), sezanti);
}

TEST_F(LinkPaths, TheLastOfTwoLikeNamesWinsAndTheOthersAreReportedOnce) {
    Category* ranged = category("Ranged");
    set(ranged, "Vokarim");
    Set* first = set(ranged, "Vokarim");
    // The losing set has a Sezanti too, so picking the wrong set would return a different power
    // and not merely null.
    power(first, "Sezanti");
    Set* later = set(ranged, "vokarim");
    Power* wanted = power(later, "Sezanti");
    ErrorCapture errors;
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Sezanti"), wanted);
    EXPECT_EQ(errors.count(), 2u);  // both earlier sets
    EXPECT_TRUE(errors.saw("Tokenizer: label 'Vokarim' is not unique in link path."));
    errors.clear();
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Sezanti"), wanted);
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim"), later);
    EXPECT_EQ(errors.count(), 0u);  // answered from the cache
}

// The prefix has 15 characters, so 112 times 'q' makes a text of 127, which resolves. One more
// makes 128, and that fails although a power of exactly that name exists.
TEST_F(LinkPaths, TextsOf128CharactersOrMoreNeverResolve) {
    Set* s = set(category("Ranged"), "Vokarim");
    const std::string prefix = "Ranged.Vokarim.";
    std::string longest(127 - prefix.size(), 'q');
    Power* fits = power(s, longest.c_str());
    power(s, (longest + "q").c_str());
    EXPECT_EQ(ParserLinkFromString(&desc, (prefix + longest).c_str()), fits);
    EXPECT_EQ(ParserLinkFromString(&desc, (prefix + longest + "q").c_str()), nullptr);
}

TEST_F(LinkPaths, ARecordsTextIsItsPathOrNoneWhenUnreachable) {
    Category* ranged = category("Ranged");
    Set* vokarim = set(ranged, "Vokarim");
    Power* sezanti = power(vokarim, "Sezanti");
    // This power is never pushed into a set, so no path leads to it. Its literal name is never
    // freed, which makes the cast harmless.
    Power stray = {const_cast<char*>("Stray")};
    EXPECT_EQ(textOf(sezanti), "Ranged.Vokarim.Sezanti");
    EXPECT_EQ(textOf(vokarim), "Ranged.Vokarim");  // an inner element is a record too
    EXPECT_EQ(textOf(&stray), "<none>");
    EXPECT_EQ(textOf(nullptr), "<none>");
    // The buffer must hold the text and its terminator.
    Power* other = power(vokarim, "Ilu");
    // "Ranged.Vokarim.Ilu" has 18 characters and needs 19 bytes with its terminator.
    EXPECT_EQ(textOf(other, 18), "<none>");
    EXPECT_EQ(textOf(other, 19), "Ranged.Vokarim.Ilu");
    // A text resolved before is answered as it was resolved.
    Power* nemari = power(vokarim, "Nemari");
    // The lookup stores the spelling it was given, so the text made next for nemari repeats that
    // spelling and not the names in the data.
    ASSERT_EQ(ParserLinkFromString(&desc, "ranged.VOKARIM.nemari"), nemari);
    EXPECT_EQ(textOf(nemari), "ranged.VOKARIM.nemari");
    EXPECT_EQ(ParserLinkFromString(&desc, textOf(sezanti).c_str()), sezanti);
}

TEST_F(LinkPaths, ClearedCachesFollowAReloadedDataSet) {
    Power* old = power(set(category("Ranged"), "Vokarim"), "Sezanti");
    ASSERT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Sezanti"), old);
    ASSERT_EQ(textOf(old), "Ranged.Vokarim.Sezanti");
    // Both calls are needed before new lookups: the old power is freed here, and a cached entry
    // for its path or its address would describe memory that is gone.
    clearLibrary();
    ParserLinkClearCaches(&desc);
    Power* fresh = power(set(category("Ranged"), "Vokarim"), "Sezanti");
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Sezanti"), fresh);
    EXPECT_EQ(textOf(fresh), "Ranged.Vokarim.Sezanti");
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged.Vokarim.Gone"), nullptr);
}

TEST_F(LinkPaths, ARootThatHoldsNothingResolvesNothing) {
    EXPECT_EQ(ParserLinkFromString(&desc, "Ranged"), nullptr);
    // This desc has no root at all, whereas the fixture's has one whose array is still null. Both
    // must resolve to nothing, and so must a null desc.
    ParseLinkDesc empty = {};
    EXPECT_EQ(ParserLinkFromString(&empty, "Ranged"), nullptr);
    EXPECT_EQ(ParserLinkFromString(nullptr, "Ranged"), nullptr);
    char out[8];
    // Any non-null pointer serves as the record, since there is no data set to find it in.
    EXPECT_EQ(ParserLinkToString(out, &empty, this, sizeof out), nullptr);
}

}  // namespace

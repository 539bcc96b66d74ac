// Nested records in place, behind a pointer and in arrays through the operations of their
// token type: defaults, reading from text (nesting, failures, one-line records), layout,
// copies into the heap and into one block, sizes, comparison, byte order and freeing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "net/endian.h"
#include "support/errorcapture.h"
#include "system/error.h"
#include "textparser/alltypes.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"
#include "textparser/tphandlers.h"

namespace {

struct Leaf {
    int value;
    char* label;
};
const ParseTableRow kLeaf[] = {
    {"Label", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Leaf, label), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Value", TOK_INT, offsetof(Leaf, value), 5, nullptr, 0},  // default 5
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Pair {
    int first;
    int second;
};
const ParseTableRow kPair[] = {
    {"First", TOK_INT | STRUCTPARAM, offsetof(Pair, first), 0, nullptr, 0},
    {"Second", TOK_INT | STRUCTPARAM, offsetof(Pair, second), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Tree {
    Leaf inPlace;
    Leaf* optional;
    Leaf** list;
    Pair* pair;
    int after;
};
const ParseTableRow kTree[] = {
    {"InPlace", TOK_EMBEDDEDSTRUCT, offsetof(Tree, inPlace), sizeof(Leaf), kLeaf, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Tree, optional), sizeof(Leaf), kLeaf, 0},
    {"Leaf", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Tree, list), sizeof(Leaf), kLeaf, 0},
    {"Pair", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Tree, pair), sizeof(Pair), kPair, 0},
    {"After", TOK_INT, offsetof(Tree, after), 0, nullptr, 0},
    {},
};

class StructTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorResetCallSites();
        parserClearErrorFlag();
        StructInitFields(sizeof tree, &tree, kTree);
    }
    void TearDown() override {
        StructClearFields(kTree, &tree);
        parserClearErrorFlag();
    }
    bool read(const char* text) { return ParserReadText(text, kTree, &tree); }

    Tree tree{};
    vtrtest::ErrorCapture errors;
};

TEST_F(StructTest, DefaultsReachRecordsInPlaceOnly) {
    EXPECT_EQ(tree.inPlace.value, 5);
    EXPECT_EQ(tree.optional, nullptr);  // an absent record stays absent
    EXPECT_EQ(tree.list, nullptr);
    // A record made by reading gets its defaults too.
    EXPECT_TRUE(read("Optional Ilvar\n{\n}\nLeaf\n{\n}\n"));
    ASSERT_NE(tree.optional, nullptr);
    EXPECT_EQ(tree.optional->value, 5);
    EXPECT_STREQ(tree.optional->label, "Ilvar");
    ASSERT_EQ(eaSize(&tree.list), 1);
    EXPECT_EQ(tree.list[0]->value, 5);
}

TEST_F(StructTest, EachKeywordReadsOneRecord) {
    EXPECT_TRUE(read("Leaf A\n{\nValue 1\n}\nLeaf B\n{\n}\nLeaf C\n{\nValue 3\n}\nAfter 4\n"));
    ASSERT_EQ(eaSize(&tree.list), 3);
    EXPECT_STREQ(tree.list[0]->label, "A");
    EXPECT_EQ(tree.list[0]->value, 1);
    EXPECT_STREQ(tree.list[2]->label, "C");
    EXPECT_EQ(tree.after, 4);

    // A second occurrence of a single record replaces the first (nothing of it is kept).
    EXPECT_TRUE(read("InPlace X\n{\nValue 7\n}\nInPlace Y\n{\n}\n"
                     "Optional P\n{\nValue 8\n}\nOptional Q\n{\n}\n"));
    EXPECT_STREQ(tree.inPlace.label, "Y");
    EXPECT_EQ(tree.inPlace.value, 5);
    EXPECT_STREQ(tree.optional->label, "Q");
    EXPECT_EQ(tree.optional->value, 5);
}

TEST_F(StructTest, AOneLineRecordEndsWithItsValues) {
    EXPECT_TRUE(read("Pair 1 2\nAfter 3\n"));
    ASSERT_NE(tree.pair, nullptr);
    EXPECT_EQ(tree.pair->first, 1);
    EXPECT_EQ(tree.pair->second, 2);
    EXPECT_EQ(tree.after, 3);  // the next line is the enclosing record's
    // A missing value leaves its field as it was.
    EXPECT_TRUE(read("Pair 9\nAfter 4\n"));
    EXPECT_EQ(tree.pair->first, 9);
    EXPECT_EQ(tree.pair->second, 0);
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(StructTest, ProblemsInsideANestedRecordFailTheEnclosingOne) {
    // The nested field's error is reported; the enclosing reader sees the flag and the rest of
    // both records is still read.
    EXPECT_FALSE(read("Leaf A\n{\nValue 1x\n}\nAfter 2\n"));
    EXPECT_TRUE(errors.saw("Parser: got 1x, expected integer value in , line 3"));
    ASSERT_EQ(eaSize(&tree.list), 1);
    EXPECT_EQ(tree.list[0]->value, 1);  // what was read stays
    EXPECT_EQ(tree.after, 2);

    // A missing closing brace ends the nested record and the enclosing one with the input,
    // silently.
    errors.clear();
    EXPECT_TRUE(read("Leaf B\n{\nValue 6\n"));
    ASSERT_EQ(eaSize(&tree.list), 2);
    EXPECT_EQ(tree.list[1]->value, 6);
    EXPECT_EQ(errors.count(), 0u);
}

// A table that holds itself: records as deep as the text nests them.
struct Node {
    Node** children;
};
extern const ParseTableRow kNode[];
const ParseTableRow kNode[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Node", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Node, children), sizeof(Node), kNode,
     0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

int depthOf(const Node* node) {
    int depth = 0;
    while (node && eaSize(&node->children)) {
        node = node->children[0];
        ++depth;
    }
    return depth;
}

TEST_F(StructTest, NestingDeeperThanTheLimitIsRefused) {
    auto nested = [](int levels) {
        std::string text = "{\n";
        for (int i = 0; i < levels; ++i)
            text += "Node\n{\n";
        return text;
    };
    Node root{};
    EXPECT_TRUE(ParserReadText(nested(tp::kStructNestingMax).c_str(), kNode, &root));
    EXPECT_EQ(depthOf(&root), tp::kStructNestingMax);
    StructClearFields(kNode, &root);

    Node deep{};
    EXPECT_FALSE(ParserReadText(nested(5000).c_str(), kNode, &deep));
    EXPECT_TRUE(errors.saw("Parser: records nested too deeply in"));
    EXPECT_EQ(depthOf(&deep), tp::kStructNestingMax);
    StructClearFields(kNode, &deep);
}

TEST(StructLayout, InPlaceRecordsTakeTheirSizeUnaligned) {
    ParseTableRow rows[] = {
        {"InPlace", TOK_EMBEDDEDSTRUCT, 0, 10, kLeaf, 0},
        {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, 0, 10, kLeaf, 0},
        {"List", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, 0, 10, kLeaf, 0},
        {},
    };
    uint32_t offset = 5;
    tokenWalker(rows[0].type).layout(rows, 0, &offset);
    EXPECT_EQ(rows[0].offset, 5u);
    EXPECT_EQ(offset, 15u);
    // Pointers align to their size.
    tokenWalker(rows[1].type).layout(rows, 1, &offset);
    EXPECT_EQ(rows[1].offset, 16u);
    tokenWalker(rows[2].type).layout(rows, 2, &offset);
    EXPECT_EQ(rows[2].offset, 16u + sizeof(void*));
    EXPECT_EQ(offset, 16u + 2 * sizeof(void*));
}

// Every block a deep copy takes, so that the copy can be checked to stand on its own.
struct Arena {
    size_t total = 0;
    std::vector<void*> blocks;
    static void* allocate(void* self, size_t size) {
        auto* arena = static_cast<Arena*>(self);
        arena->total += size;
        arena->blocks.push_back(std::calloc(1, size ? size : 1));
        return arena->blocks.back();
    }
    ~Arena() {
        for (void* b : blocks)
            std::free(b);
    }
};

class AllTypesCopies : public ::testing::Test {
protected:
    void SetUp() override {
        parserClearErrorFlag();
        read(&source);
    }
    void TearDown() override { StructClearFields(alltypes::kTable, &source); }
    static void read(alltypes::AllTypes* rec) {
        StructInitFields(sizeof *rec, rec, alltypes::kTable);
        ASSERT_TRUE(ParserReadText(alltypes::kAllTypesText, alltypes::kTable, rec));
    }
    alltypes::AllTypes source{};
};

TEST_F(AllTypesCopies, DeepCopiesStandOnTheirOwn) {
    using namespace alltypes;
    AllTypes copy{}, fresh{};
    ASSERT_TRUE(StructCopy(&copy, kTable, &source, sizeof source));
    EXPECT_EQ(StructCompare(kTable, &copy, &source), 0);
    ASSERT_NE(copy.optional, source.optional);
    ASSERT_NE(copy.parts[0], source.parts[0]);
    EXPECT_NE(copy.embedded.name, source.embedded.name);
    // Nothing is shared: the source's memory goes, the copy still equals a fresh read.
    StructClearFields(kTable, &source);
    read(&source);
    read(&fresh);
    StructClearFields(kTable, &source);
    std::memset(&source, 0, sizeof source);
    EXPECT_EQ(StructCompare(kTable, &copy, &fresh), 0);
    // Differences inside nested records are found.
    copy.parts[1]->inner->count = 10;
    EXPECT_NE(StructCompare(kTable, &copy, &fresh), 0);
    copy.parts[1]->inner->count = fresh.parts[1]->inner->count;
    Part* optional = copy.optional;
    copy.optional = nullptr;
    EXPECT_LT(StructCompare(kTable, &copy, &fresh), 0);  // absent below present
    copy.optional = optional;
    StructClearFields(kTable, &copy);
    StructClearFields(kTable, &fresh);
    read(&source);
}

TEST_F(AllTypesCopies, OneBlockCopiesTakeTheMeasuredSize) {
    using namespace alltypes;
    size_t measured = StructGetMemoryUsage(kTable, &source, sizeof source);
    Arena arena;
    auto* copy = static_cast<AllTypes*>(
        StructAllocInit(nullptr, sizeof source, kTable, &source, Arena::allocate, &arena));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(arena.total, measured);
    EXPECT_EQ(StructCompare(kTable, copy, &source), 0);
    // Every pointer of the copy leads into the arena, none into the source.
    auto inArena = [&](const void* p) {
        for (void* b : arena.blocks)
            if (b == p) return true;
        return false;
    };
    EXPECT_TRUE(inArena(copy->optional));
    EXPECT_TRUE(inArena(copy->parts[2]));
    EXPECT_TRUE(inArena(copy->embedded.name));
    EXPECT_TRUE(inArena(copy->embedded.inner));
    EXPECT_TRUE(inArena(copy->parts[1]->inner->label));
}

TEST_F(AllTypesCopies, MaskedCopiesCreateAndDropNestedRecords) {
    using namespace alltypes;
    AllTypes dest{};
    StructInitFields(sizeof dest, &dest, kTable);
    // Missing nested records are made for the copy; an absent source record drops dest's.
    dest.absent = static_cast<Part*>(std::calloc(1, sizeof(Part)));
    dest.absent->name = strdup("Gone");
    StructCopyFields(kTable, &source, &dest, 0, 0);
    EXPECT_EQ(dest.absent, nullptr);
    ASSERT_NE(dest.optional, nullptr);
    EXPECT_STREQ(dest.optional->name, "Quenharo");
    ASSERT_EQ(eaSize(&dest.parts), 3);
    EXPECT_STREQ(dest.parts[1]->inner->label, "Mirel Dovanti");
    EXPECT_STREQ(dest.embedded.inner->label, "Velisar");
    StructClearFields(kTable, &dest);
}

TEST(StructByteOrder, NestedRecordsAreSwappedWithTheirHolder) {
    parserInstallHooks();
    Tree tree{};
    tree.inPlace.value = 0x01020304;
    tree.optional = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
    tree.optional->value = 0x0A0B0C0D;
    eaPush(&tree.list, static_cast<Leaf*>(std::calloc(1, sizeof(Leaf))));
    tree.list[0]->value = 0x11223344;
    StructEndianSwap(kTree, &tree);
    EXPECT_EQ(uint32_t(tree.inPlace.value), 0x04030201u);
    EXPECT_EQ(uint32_t(tree.optional->value), 0x0D0C0B0Au);
    EXPECT_EQ(uint32_t(tree.list[0]->value), 0x44332211u);
    StructClearFields(kTree, &tree);
}

}  // namespace

// Graphics trees: ids, links, deletion, lookups, world matrices, skeleton rebuilds with their
// re-hung effects, and the refresh of node tricks.
#include "anim/gfxtree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/model.h"
#include "anim/trick.h"
#include "core/mempool.h"
#include "support/errorcapture.h"

namespace {

// Builds small node trees in the character tree's pool and checks how the gfxtree functions link,
// free, search and rebuild them. The fixture installs services that do nothing but append a name
// to the shared log g_calls, so a test can check which services ran and in what order. Each test
// starts from trees initialised in SetUp, grows them through node(), and then reads links, pool
// counts, reported errors or the log. Tests that compare the log clear it first when building
// their nodes may have added entries.
std::vector<std::string> g_calls;

// No entry looks at its argument, so tests can put any non-null address in a node's splat or
// clothObject field just to have the service called.
const GfxTreeServices kServices = {
    [](void*) { g_calls.emplace_back("splat"); },
    [](GfxNode*) { g_calls.emplace_back("trackers"); },
    [](void*) { g_calls.emplace_back("cloth"); },
    [](void*) { g_calls.emplace_back("refreshcloth"); },
    [] { g_calls.emplace_back("counters"); },
    [] { g_calls.emplace_back("sky"); },
    [] { g_calls.emplace_back("fxgeo"); },
    [](GfxNode*) { g_calls.emplace_back("alphasort"); },
};

class GfxTreeTest : public ::testing::Test {
protected:
    // The log is cleared before the trees are initialised, so it holds exactly the calls that the
    // initialisation makes. The services must be installed by then, because the initialisation
    // calls three of them.
    void SetUp() override {
        g_calls.clear();
        gfxTreeSetServices(&kServices);
        gfxTreeInitCharacterAndFxTree();
        tree = gfxTreeCharacters();
    }
    // The trees are emptied while the services are still installed, since initialising them calls
    // counters, sky and fxgeo; only then are the services taken away.
    void TearDown() override {
        gfxTreeInitCharacterAndFxTree();
        gfxTreeSetServices(nullptr);
    }
    // With a null parent the node goes to the top level, which is why the addresses of the tree's
    // root and tail are passed: the insert may have to change both. New nodes go behind their
    // existing siblings, and the order checks below count on that.
    GfxNode* node(uint32_t owner, int bone, GfxNode* parent = nullptr) {
        GfxNode* n = gfxTreeAllocNode(tree->pool);
        n->owner = owner;
        n->boneId = bone;
        identityMat4(n->mat);
        gfxTreeInsertNode(n, &tree->root, &tree->tail, parent);
        return n;
    }
    // Follows only the next links, so the prev and parent links need checks of their own.
    static std::vector<GfxNode*> children(const GfxNode* parent) {
        std::vector<GfxNode*> out;
        for (GfxNode* c = parent->child; c; c = c->next) out.push_back(c);
        return out;
    }
    std::vector<GfxNode*> topLevel() const {
        std::vector<GfxNode*> out;
        for (GfxNode* c = tree->root; c; c = c->next) out.push_back(c);
        return out;
    }

    GfxTree* tree = nullptr;
    vtrtest::ErrorCapture errors;
};

TEST_F(GfxTreeTest, TheTreesStartAfresh) {
    EXPECT_EQ(g_calls, (std::vector<std::string>{"counters", "sky", "fxgeo"}));
    EXPECT_STREQ(mpGetName(tree->pool), "gfxTreeInitCharacterAndFxTree");
    gfxTreeInitSkyTree();
    EXPECT_STREQ(mpGetName(gfxTreeSky()->pool), "gfxTreeInitSkyTree");
    EXPECT_EQ(gfxTreeSky()->root, nullptr);
    // Gives the second initialisation something to throw away; without this node the checks for an
    // empty tree and an empty pool would prove little.
    node(1, 0);
    gfxTreeInitCharacterAndFxTree();
    EXPECT_EQ(tree->root, nullptr);
    EXPECT_EQ(tree->tail, nullptr);
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 0);
}

TEST_F(GfxTreeTest, NodeIdsSkipZeroMinusOneAndTheFillPattern) {
    GfxNode* a = gfxTreeAllocNode(tree->pool);
    EXPECT_EQ(a->alpha, 255);
    EXPECT_EQ(a->trickNode, nullptr);
    GfxNode* b = gfxTreeAllocNode(tree->pool);
    EXPECT_EQ(b->id, a->id + 1);
    // The counter is set to the first value, one node is allocated that must get id, and a second
    // that must get after.
    struct Case {
        uint32_t counter, id, after;
    };
    // Starting at 0xFFFFFFFE, the first node takes that value; 0xFFFFFFFF and 0 are then passed
    // over, so the second node gets 1. Starting on a forbidden value moves the first node on as
    // well, as 0xFAFAFAFA gives 0xFAFAFAFB.
    const Case cases[] = {
        {0xFAFAFAF9u, 0xFAFAFAF9u, 0xFAFAFAFBu},
        {0xFAFAFAFAu, 0xFAFAFAFBu, 0xFAFAFAFCu},
        {0xFFFFFFFEu, 0xFFFFFFFEu, 1u},
        {0xFFFFFFFFu, 1u, 2u},
    };
    for (const Case& c : cases) {
        gfxTreeSetNextIdForTests(c.counter);
        GfxNode* n = gfxTreeAllocNode(tree->pool);
        EXPECT_EQ(n->id, c.id) << std::hex << c.counter;
        GfxNode* next = gfxTreeAllocNode(tree->pool);
        EXPECT_EQ(next->id, c.after) << std::hex << c.counter;
    }
}

TEST_F(GfxTreeTest, InsertingAndUnlinking) {
    GfxNode* top = node(1, 0);
    EXPECT_EQ(tree->root, top);
    EXPECT_EQ(tree->tail, top);
    // Unlinking the only top-level node empties the tree.
    gfxTreeUnlinkNode(top, &tree->root, &tree->tail);
    EXPECT_EQ(tree->root, nullptr);
    EXPECT_EQ(tree->tail, nullptr);

    GfxNode* parent = node(1, 0);
    GfxNode* first = node(1, 1, parent);
    // A node with siblings after it brings them along.
    GfxNode* chainA = gfxTreeAllocNode(tree->pool);
    GfxNode* chainB = gfxTreeAllocNode(tree->pool);
    // The two nodes are joined by hand, because only chainA is passed to the insert and chainB can
    // be reached only through this link.
    chainA->next = chainB;
    chainB->prev = chainA;
    gfxTreeInsertNode(chainA, &tree->root, &tree->tail, parent);
    EXPECT_EQ(children(parent), (std::vector<GfxNode*>{first, chainA, chainB}));
    // The insert has to set the parent of every node in the chain, not just of the one it was
    // given.
    EXPECT_EQ(chainB->parent, parent);
    EXPECT_EQ(chainA->prev, first);

    GfxNode* second = node(2, 0);
    GfxNode* third = node(3, 0);
    EXPECT_EQ(topLevel(), (std::vector<GfxNode*>{parent, second, third}));
    EXPECT_EQ(tree->tail, third);
    gfxTreeUnlinkNode(third, &tree->root, &tree->tail);
    EXPECT_EQ(tree->tail, second);
    // Taking out the first top-level node moves the root on to second, but leaves the node's own
    // children attached, as the checks on parent->child below rely on.
    gfxTreeUnlinkNode(parent, &tree->root, &tree->tail);
    EXPECT_EQ(tree->root, second);
    EXPECT_EQ(second->prev, nullptr);
    gfxTreeUnlinkNode(first, &tree->root, &tree->tail);
    EXPECT_EQ(parent->child, chainA);
    EXPECT_EQ(chainA->prev, nullptr);
    gfxTreeUnlinkNode(chainA, &tree->root, &tree->tail);
    EXPECT_EQ(parent->child, chainB);
    // An unlinked node keeps no link to its old parent or sibling, so it can be inserted elsewhere
    // without dragging the old chain along.
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(first->next, nullptr);
}

TEST_F(GfxTreeTest, DeletingFreesTheSubtreeAndWhatNodesOwn) {
    GfxNode* root = node(1, 0);
    GfxNode* a = node(1, 1, root);
    GfxNode* b = node(1, 2, a);
    b->splat = &b;
    b->clothObject = &b;
    gfxTreeAllocTrickNode(b);
    node(1, 3, root);
    GfxNode* other = node(2, 0);
    g_calls.clear();
    gfxTreeDelete(root);
    // Five nodes were made and the subtree of root holds four of them, so one is left.
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 1);
    EXPECT_EQ(tree->root, other);
    // Each freed node reports its trackers once. As splat comes before any of them, b, the deepest
    // node, goes first, so children are freed before their parents.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"splat", "trackers", "cloth", "trackers", "trackers", "trackers"}));
    // A node freed alone leaves its children without a parent, never pointing at freed memory.
    GfxNode* child = node(2, 4, other);
    gfxTreeFreeNode(other, tree->pool);
    EXPECT_EQ(child->parent, nullptr);
    // The check relies on the pool keeping the block after the free, and looks at raw bytes
    // because the fields no longer mean anything.
    uint8_t freed[sizeof(GfxNode)];
    std::memcpy(freed, other, sizeof freed);
    EXPECT_EQ(freed[sizeof(GfxNode) - 1], kGfxFreedByte);   // the tail, past the free list's words
}

TEST_F(GfxTreeTest, FindNodeStaysWithinItsOwner) {
    GfxNode* root = node(1, kBoneDefault);
    GfxNode* fx = node(2, 5, root);
    node(2, 7, fx);
    GfxNode* chest = node(1, 2, root);
    GfxNode* head = node(1, 4, chest);
    // The foreign node fx comes before chest among the children; its subtree is skipped, but the
    // search still goes on to its siblings.
    EXPECT_EQ(gfxTreeFindNode(4, root, 1), head);
    EXPECT_EQ(gfxTreeFindNode(7, root, 1), nullptr);   // below a node of another owner
    EXPECT_EQ(gfxTreeFindNode(7, root, 2), nullptr);   // the root itself is not the effect's
    EXPECT_EQ(gfxTreeFindNode(7, fx, 2)->boneId, 7);
}

TEST_F(GfxTreeTest, WorldMatricesComposeTheAncestors) {
    GfxNode* top = node(1, 0);
    top->mat[3][0] = 10;
    Mat4 world;
    gfxTreeFindWorldSpaceMat(top, world);
    // A node without a parent gets its own matrix back bit for bit, so an exact comparison is
    // right here.
    EXPECT_EQ(std::memcmp(world, top->mat, sizeof world), 0);
    // The parent turns a quarter about y (x becomes -z) and stands at x 10.
    top->mat[0][0] = 0;
    top->mat[0][2] = -1;
    top->mat[2][0] = 1;
    top->mat[2][2] = 0;
    GfxNode* child = node(1, 1, top);
    // Row 3 is the position. The child's x of 2 turns into z -2, its y of 3 stays, and the
    // parent's x of 10 is added, giving (10, 3, -2).
    child->mat[3][0] = 2;
    child->mat[3][1] = 3;
    gfxTreeFindWorldSpaceMat(child, world);
    EXPECT_FLOAT_EQ(world[3][0], 10);
    EXPECT_FLOAT_EQ(world[3][1], 3);
    EXPECT_FLOAT_EQ(world[3][2], -2);
    EXPECT_FLOAT_EQ(world[0][2], -1);
}

TEST_F(GfxTreeTest, ARebuiltSkeletonKeepsTheEffectsOfItsBones) {
    const uint32_t owner = 5;
    GfxNode* root = node(owner, kBoneDefault);
    GfxNode* hips = node(owner, 0, root);
    GfxNode* chest = node(owner, 2, hips);
    GfxNode* head = node(owner, 4, chest);
    GfxNode* aura = node(9, 0, chest);
    GfxNode* halo = node(9, 0, head);
    GfxNode* spark = node(9, 0, head);
    GfxNode* sparkChild = node(9, 1, spark);
    (void)sparkChild;

    // Nodes of other owners are set aside with their subtrees and remember their bone; the
    // skeleton's own nodes below root are freed.
    gfxTreeStashForeignNodes(root, owner);
    EXPECT_EQ(root->child, nullptr);
    // Eight nodes less hips, chest and head.
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 5);   // the root and the four effect nodes

    // The new skeleton has no head.
    GfxNode* newHips = node(owner, 0, root);
    GfxNode* newChest = node(owner, 2, newHips);
    // The answer is 0 because halo and spark hung on bone 4, which the new skeleton lacks.
    EXPECT_EQ(gfxTreeRehangNodes(owner, root), 0);
    EXPECT_EQ(children(newChest), (std::vector<GfxNode*>{aura}));
    EXPECT_EQ(aura->parent, newChest);
    // The root, the two new bones and aura remain; halo, spark and spark's child were freed, and
    // the two lost effects gave a single error.
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 4);
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("GFXTREE: HEAD Bone missing from model! FX will die"));
    (void)halo;

    // Once every bone is there the answer is 1.
    gfxTreeStashForeignNodes(root, owner);
    // The chest now sits directly under the root, so aura finds it by bone id and not by its place
    // in the tree.
    GfxNode* again = node(owner, 2, root);
    EXPECT_EQ(gfxTreeRehangNodes(owner, root), 1);
    EXPECT_EQ(children(again), (std::vector<GfxNode*>{aura}));
}

TEST_F(GfxTreeTest, TrickRefreshFollowsTheModelsTricks) {
    TrickInfo* info = trickInfoCreate();
    info->node.flags1 = kTrickAdditive;
    info->node.flags2 = kTrickDerivedSway;
    // The model holds a copy of the info's node that points back to the info, and that pointer is
    // what the refreshed nodes take over.
    TrickNode modelTrick = info->node;
    modelTrick.info = info;
    Model model{};
    model.trick = &modelTrick;

    GfxNode* root = node(1, 0);
    root->model = &model;
    root->clothObject = &model;
    GfxNode* child = node(1, 1, root);
    child->model = &model;
    // Allocated before the refresh, so the child's trick node counts as its own and trickFromModel
    // stays 0.
    gfxTreeAllocTrickNode(child)->flags1 = kTrickNoFog;   // a node's own option
    g_calls.clear();
    gfxTreeRefreshTricks(root);
    ASSERT_NE(root->trickNode, nullptr);
    EXPECT_EQ(root->trickFromModel, 1);
    EXPECT_EQ(root->trickNode->info, info);
    EXPECT_EQ(child->trickFromModel, 0);   // it had its own
    // The whole tree's alpha-sort flags are refreshed once, after its tricks.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"refreshcloth", "alphasort"}));

    // The model loses its trick: the copy forgets it and, with nothing left, goes.
    root->trickNode->flags1 |= kTrickNoFog;
    // The node's own kTrickNoFog was added to the copy, so the trick node has to stay while the
    // info and the model's kTrickAdditive leave it.
    model.trick = nullptr;
    gfxTreeRefreshTricks(root);
    ASSERT_NE(root->trickNode, nullptr);
    EXPECT_EQ(root->trickNode->info, nullptr);
    EXPECT_EQ(root->trickNode->flags1, kTrickNoFog);
    EXPECT_EQ(root->trickFromModel, 0);

    // This node adds no option of its own: the first refresh gives it the model's trick, and the
    // second has nothing to keep and frees the trick node.
    GfxNode* plain = node(1, 2);
    plain->model = &model;
    model.trick = &modelTrick;
    gfxTreeRefreshTricks(plain);
    model.trick = nullptr;
    gfxTreeRefreshTricks(plain);
    EXPECT_EQ(plain->trickNode, nullptr);
    // Destroyed last, once neither root nor plain refers to it any more.
    trickInfoDestroy(info);
}

}  // namespace

// The outline tree: node records, measuring and re-measuring with the ancestors' heights, the
// budgeted display walk and the default row's click.
#include <string>
#include <vector>

#include "widgetfixture.h"
#include "core/earray.h"
#include "widgets/uitree.h"

namespace {

std::vector<std::string> g_drawn;
int g_freed = 0;

// Rows of a fixed height given in data (as an integer), recording what was drawn.
float fixedRow(uiTreeNode* node, float, float y, float, float, float, int draw) {
    const auto height = float(reinterpret_cast<intptr_t>(node->data));
    if (draw) g_drawn.push_back(std::to_string(int(height)) + "@" + std::to_string(int(y)));
    return height;
}

uiTreeNode* row(int height, uiTreeNode* parent = nullptr) {
    uiTreeNode* n = uiTreeNode_Create();
    n->data = reinterpret_cast<void*>(intptr_t(height));
    n->onDraw = &fixedRow;
    n->onFree = [](uiTreeNode*) { ++g_freed; };
    if (parent) {
        eaPush(&parent->children, n);
        n->parent = parent;
    }
    return n;
}

class Tree : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        g_drawn.clear();
        g_freed = 0;
        live_ = uiTreeNodeLiveCount();
    }
    int live_ = 0;
};

TEST_F(Tree, NewNodeIsCollapsedUnmeasuredWithTheDefaultRow) {
    uiTreeNode* n = uiTreeNode_Create();
    EXPECT_EQ(n->flags, 0);
    EXPECT_EQ(n->height, -1);
    EXPECT_EQ(n->ownHeight, -1);
    EXPECT_EQ(n->onDraw, &uiTreeDrawDefault);
    EXPECT_EQ(n->children, nullptr);
    uiTreeNode_Free(n);
    EXPECT_EQ(uiTreeNodeLiveCount(), live_);
}

TEST_F(Tree, FreeingANodeOfThreeChildrenCallsOnFreeFourTimes) {
    uiTreeNode* root = row(10);
    uiTreeNode* middle = row(10, root);
    row(10, middle);
    row(10, middle);
    row(10, middle);
    uiTreeNode* sibling = row(10, root);
    uiTreeNode_Free(middle);
    EXPECT_EQ(g_freed, 4);
    ASSERT_EQ(eaSize(&root->children), 1);
    EXPECT_EQ(root->children[0], sibling);
    uiTreeNode_Free(root);
    EXPECT_EQ(g_freed, 6);
    EXPECT_EQ(uiTreeNodeLiveCount(), live_);
}

TEST_F(Tree, MeasureAddsShownChildrenAndRemeasureCorrectsAncestors) {
    uiTreeNode* root = row(20);
    uiTreeNode* a = row(15, root);
    row(7, a);
    row(8, root);
    uiTreeNodeMeasure(root, 200, 1);
    EXPECT_EQ(root->height, 20);  // collapsed: its own row only
    root->flags |= kTreeExpanded;
    uiTreeNodeMeasure(root, 200, 1);
    EXPECT_EQ(root->height, 43);
    EXPECT_EQ(a->height, 15);
    a->flags |= kTreeExpanded;
    uiTreeNodeRemeasure(a, 190, 1);
    EXPECT_EQ(a->height, 22);
    EXPECT_EQ(root->height, 50);
    uiTreeNode_Free(root);
}

TEST_F(Tree, HiddenChildTakesItsHeightAndTheTopCutsTheBudget) {
    uiTreeNode* root = row(20);
    root->flags |= kTreeExpanded;
    uiTreeNode* hidden = row(30, root);
    hidden->flags |= kTreeNoDraw;
    row(25, root);
    struct Case {
        float top, budget;
        std::vector<std::string> drawn;
        float budgetLeft;
    } cases[] = {
        // From the top: the hidden row is skipped but pushes the next one down.
        {0, 1000, {"20@0", "25@50"}, 955},
        // A top inside the first row: it is drawn and costs only its visible part.
        {12, 1000, {"20@0", "25@50"}, 967},
        // Below the first row: the first drawn row is the one that reaches the top.
        {55, 1000, {"25@50"}, 980},
        // A row is drawn while its height covers the overdraft: 20 - 21 < 0, 25 - 21 >= 0.
        {0, -21, {"25@50"}, -46},
        {0, -26, {}, -26},
    };
    for (const Case& c : cases) {
        g_drawn.clear();
        float y = 0, budget = c.budget;
        const float h = uiTreeDisplayNode(root, 0, 0, &y, c.top, 0, 200, &budget, 1, 1);
        EXPECT_EQ(h, 75);
        EXPECT_EQ(y, 75) << c.top;
        EXPECT_EQ(g_drawn, c.drawn) << c.top;
        EXPECT_EQ(budget, c.budgetLeft) << c.top;
    }
    // Wholly above the top: nothing drawn, y moves past it.
    g_drawn.clear();
    float y = 0, budget = 100;
    uiTreeDisplayNode(root, 0, 0, &y, 500, 0, 200, &budget, 1, 1);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(y, 75);
    EXPECT_EQ(uiTreeDisplayNode(nullptr, 0, 0, &y, 0, 0, 200, &budget, 1, 1), 0);
    uiTreeNode_Free(root);
}

TEST_F(Tree, DefaultRowClickExpandsAndGrowsTheParent) {
    uiTreeNode* root = uiTreeNode_Create();
    root->data = const_cast<char*>("Veraviri");
    uiTreeNode* child = uiTreeNode_Create();
    child->data = const_cast<char*>("Oskuna");
    eaPush(&root->children, child);
    child->parent = root;
    widgettest::mouseFrame(0, 0);
    float y = 0, budget = 1000;
    uiTreeDisplayNode(root, 0, 10, &y, 0, 10, 300, &budget, 1, 1);
    const float collapsed = root->height;
    EXPECT_EQ(collapsed, root->ownHeight);
    EXPECT_GE(collapsed, 10);
    // A click on the row.
    const int cx = 100, cy = int(collapsed / 2);
    widgettest::mouseFrame(cx, cy, {widgettest::leftEvent(cx, cy, 1), widgettest::leftEvent(cx, cy, 2),
                                    widgettest::leftEvent(cx, cy, 3)});
    y = 0;
    uiTreeDisplayNode(root, 0, 10, &y, 0, 10, 300, &budget, 1, 1);
    EXPECT_TRUE(root->flags & kTreeExpanded);
    EXPECT_EQ(root->height, root->ownHeight + child->height);
    uiTreeNode_Free(root);
}

}  // namespace

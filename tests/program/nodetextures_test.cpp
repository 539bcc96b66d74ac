// Graphics-tree nodes with a texture override of their own (a costume's part): the developers'
// rebuild of the texture swaps gives each such node the binds its override makes, and a node
// freed from the tree takes its record with it.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "app/cmdparse.h"
#include "app/startup.h"
#include "graphics/minitracker.h"
#include "program.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"

namespace {

using namespace clienttest;

class NodeTextures : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedAccess_ = g_startupAccessLevel;
        g_startupAccessLevel = 9;
        miniTrackerReset();
        for (const char* name : {"veraviri_cloth", "veraviri_gold", "veraviri_lining"}) {
            BasicTexture& t = textures_.emplace_back();
            t.name = name;
        }
        // A part of two texture groups, both drawn with the cloth; its overrides.
        own_ = bind(0);
        gold_ = bind(1);
        sameAsOwn_ = bind(0);
        blends_[0] = blends_[1] = own_->blend;
        groupBinds_[0] = groupBinds_[1] = own_;
        render_.binds = groupBinds_;
        render_.blends = blends_;
        render_.count = 2;
        model_.render = &render_;
        model_.loadState = kGeoStateLoaded;
        model_.texCount = 2;
        model_.name = "Veraviri_sleeve";
        if (!gfxTreeCharacters()->pool) gfxTreeInitCharacterAndFxTree();
    }
    void TearDown() override {
        for (GfxNode* n : nodes_) gfxTreeDelete(n);
        miniTrackerReset();
        g_startupAccessLevel = savedAccess_;
        Program::TearDown();
    }
    TexBind* bind(int texture) {
        TexBind& b = binds_.emplace_back();
        b.name = "veraviri_part";
        b.layers[0] = &textures_[size_t(texture)];
        return &b;
    }
    // A node of the character tree drawing the part, with an override when one is given.
    GfxNode* node(TexBind* override) {
        GfxTree* tree = gfxTreeCharacters();
        GfxNode* n = gfxTreeAllocNode(tree->pool);
        n->model = &model_;
        if (override) {
            n->flags |= kGfxNodeCustomTex;
            n->customTex1 = override;
        }
        gfxTreeInsertNode(n, &tree->root, &tree->tail, nullptr);
        nodes_.push_back(n);
        return n;
    }

    std::deque<BasicTexture> textures_;
    std::deque<TexBind> binds_;
    TexBind* own_ = nullptr;
    TexBind* gold_ = nullptr;
    TexBind* sameAsOwn_ = nullptr;
    TexBind* groupBinds_[2] = {};
    uint32_t blends_[2] = {};
    ModelRender render_{};
    Model model_{};
    std::vector<GfxNode*> nodes_;
    int savedAccess_ = 0;
};

TEST_F(NodeTextures, TheRebuildCommandGivesAnOverriddenNodeItsBindsAndAFreedNodeDropsThem) {
    GfxNode* dressed = node(gold_);
    GfxNode* plain = node(nullptr);
    // Its own texture again: the binds it would get are the model's.
    GfxNode* unchanged = node(sameAsOwn_);
    cmdParseDefault("rebuildMiniTrackers");
    TexBind** binds = gfxNodeMiniTrackerBinds(dressed);
    ASSERT_NE(binds, nullptr) << "the override's binds";
    for (int g = 0; g < 2; ++g) {
        ASSERT_NE(binds[g], nullptr);
        EXPECT_EQ(binds[g]->layers[0], &textures_[1]) << "group " << g << " draws the gold";
        EXPECT_STREQ(binds[g]->name, "<MiniTrackerSwappedNode>");
        EXPECT_EQ(binds[g]->source, gold_);
    }
    EXPECT_EQ(gfxNodeMiniTrackerBinds(plain), nullptr) << "no override, the model's own binds";
    EXPECT_EQ(gfxNodeMiniTrackerBinds(unchanged), nullptr) << "an override that changes no layer";
    EXPECT_EQ(gfxNodeMiniTrackerCount(), 1);

    // A changed override takes effect at the next rebuild.
    dressed->customTex1 = sameAsOwn_;
    cmdParseDefault("rebuildMiniTrackers");
    EXPECT_EQ(gfxNodeMiniTrackerBinds(dressed), nullptr);
    dressed->customTex1 = gold_;
    cmdParseDefault("rebuildMiniTrackers");
    ASSERT_EQ(gfxNodeMiniTrackerCount(), 1);

    // The tree's freeing of the node reaches the record.
    gfxTreeDelete(dressed);
    nodes_.erase(nodes_.begin());
    EXPECT_EQ(gfxNodeMiniTrackerCount(), 0);
}

}  // namespace

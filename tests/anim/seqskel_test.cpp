// Character skeleton nodes: a node per bone of the base skeleton with the instance's looks,
// the model per bone and level of detail with its fallbacks, model attachment, the ready move
// and the usage-flag walks.
#include "anim/seqskel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/animwriter.h"
#include "support/world/geowriter.h"

namespace {

// These numbers index inst.bones and also pick the bits in bonesInSkeleton, so they have to agree
// with the bone ids the skeleton code uses.
constexpr int kHips = 0, kChest = 2, kNeck = 3, kHead = 4, kLegR = 23, kBelt = 34;

// A single triangle will do, because the tests look at a model's name, radius and identity and not
// at its shape.
vtrtest::GeoModelDesc modelDesc(const std::string& name) {
    vtrtest::GeoModelDesc m;
    m.name = name;
    m.verts = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.tris = {0, 1, 2};
    m.texRuns = {{0, 1}};
    return m;
}

std::string geoFile(const std::vector<std::string>& names) {
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"white"};
    for (const std::string& n : names) desc.models.push_back(modelDesc(n));
    return vtrtest::geoWriteFile(desc);
}

// The entries are filled by position. The first answers with blend mode 3 for any model, and the
// second reports models whose name starts with "Chest", so in the attach test only the chest can
// set kSeqInstHasAlphaParts.
const SeqSkelServices kServices = {
    [](const GfxNode*, const Model*) -> uint8_t { return 3; },
    [](const Model* m) { return std::strncmp(m->name, "Chest", 5) == 0; },
};

class Skeleton : public ::testing::Test {
protected:
    // The module state is global, so it is reset before the test's own files are written and used.
    Skeleton() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
        gfxTreeInitCharacterAndFxTree();
        // Which levels exist here drives the fallback table: Chest_Big has levels 2 and plain,
        // Belt_X levels 1 and plain, and Neck_Thin only the plain one.
        dir.write("costume/chest.geo", geoFile({"Chest_Big_LOD2", "Chest_Big", "Neck_Thin", "Belt_X_LOD1", "Belt_X"}));
        dir.write("gfx/body.geo", geoFile({"GEO_HEAD", "GEO_HIPS_LOD3", "GEO_HIPS"}));
        type.graphics = const_cast<char*>("gfx/body.geo");
        // This value comes back as the radius of an attached model.
        type.visSphereRadius = 6.5f;
        type.name = const_cast<char*>("Veraviri");
        inst.handle = 77;
        inst.type = &type;
        seqSkelSetServices(&kServices);
    }
    ~Skeleton() override {
        seqSkelSetServices(nullptr);
        // One test turns the report on. Switching it off here covers that test too if it stops
        // early.
        seqSetReportCustomGeometry(false);
        gfxTreeInitCharacterAndFxTree();
        geoResetForTests();
        animResetForTests();
    }
    void look(int bone, const char* file, const char* model) {
        inst.bones[bone].geoFile = file;
        inst.bones[bone].modelName = model;
    }
    std::string modelAt(int bone, int lod) {
        // The level stays set on the instance after the call, so it also holds for whatever the
        // test does next.
        inst.lodLevel = lod;
        Model* m = seqModelForBone(bone, &inst);
        return m ? std::string(m->name) : "<none>";
    }
    // A base skeleton: HIPS over CHEST (over HEAD) and ULEGR.
    SkeletonAnimTrack* skeleton(std::vector<std::array<int32_t, 3>> entries) {
        vtrtest::AnimFileDesc desc;
        desc.name = "SKEL";
        desc.length = 1;
        desc.hasHierarchy = true;
        // Each entry is first child, next sibling and bone, as indices into the same list, with -1
        // for none.
        desc.hierarchy.entries = std::move(entries);
        std::string bytes = vtrtest::animWriteFile(desc);
        // The bytes go into a heap block that this helper does not free; the tests finish with the
        // returned track through animFreeTrack.
        auto* image = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(image, bytes.data(), bytes.size());
        return animLoadFromImage(image, bytes.size(), "SKEL");
    }

    // The order of the members counts: cwd is built from the path of dir, and destruction runs in
    // reverse, so cwd is undone while dir still exists.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
    EntType type{};
    SeqInst inst{};
};

TEST_F(Skeleton, ModelsFallBackThroughTheLevelsOfDetail) {
    look(kChest, "costume/chest.geo", "Chest_Big");
    look(kNeck, "costume/chest.geo", "Neck_Thin");
    look(kBelt, "costume/chest.geo", "Belt_X");
    look(kLegR, "costume/chest.geo", "none");
    struct Case {
        int bone, lod;
        const char* model;
    };
    // The search goes down from the level asked for. If it starts at 2 or above it stops at 2, so
    // the chest at 4 finds LOD2, while the belt at 3 finds nothing although LOD1 exists. The
    // type's own geometry has no such stop: the head at 3 gets the plain GEO_HEAD. A bone number
    // past the end gives no model.
    const Case cases[] = {
        {kChest, 4, "Chest_Big_LOD2"}, {kChest, 3, "Chest_Big_LOD2"}, {kChest, 2, "Chest_Big_LOD2"},
        {kChest, 1, "Chest_Big"},      {kChest, 0, "Chest_Big"},
        {kNeck, 2, "<none>"},          {kNeck, 1, "Neck_Thin"},        // bare from level 2 on
        {kBelt, 1, "Belt_X_LOD1"},     {kBelt, 3, "<none>"},
        {kLegR, 0, "<none>"},                                          // "NONE" in any case
        {kHead, 3, "GEO_HEAD"},        {kHips, 3, "GEO_HIPS_LOD3"},    {kHips, 1, "GEO_HIPS"},
        {kBoneCount, 0, "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(modelAt(c.bone, c.lod), c.model) << c.bone << " at " << c.lod;

    // A costume model that is missing falls back to the type's own geometry.
    look(kHead, "costume/chest.geo", "Head_Gone");
    EXPECT_EQ(modelAt(kHead, 1), "GEO_HEAD");
    // Without the type's geometry nothing is left to fall back to, so the missing costume model
    // gives no model and, with the report on, is named in the output.
    type.graphics = nullptr;
    testing::internal::CaptureStdout();
    seqSetReportCustomGeometry(true);
    EXPECT_EQ(modelAt(kHead, 1), "<none>");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Veraviri asked for bad custom geometry: "), std::string::npos) << out;
    EXPECT_NE(out.find(" Head_Gone at costume/chest.geo"), std::string::npos) << out;
}

TEST_F(Skeleton, NodesCarryTheInstancesLooksAndModels) {
    // HIPS has CHEST as its child; HEAD hangs under CHEST, and ULEGR is the sibling of CHEST.
    SkeletonAnimTrack* skel = skeleton({{1, -1, kHips}, {2, 3, kChest}, {-1, -1, kHead}, {-1, -1, kLegR}});
    ASSERT_NE(skel, nullptr);
    look(kChest, "costume/chest.geo", "Chest_Big");
    inst.bones[kChest].rgb1[0] = 200;
    inst.bones[kChest].rgb2[2] = 100;
    static const int tex = 1;
    inst.bones[kChest].customTex1 = &tex;
    inst.bones[kChest].animData = 0x1234;
    inst.basePos[kChest][1] = 2.5f;
    type.lightAsDoorOutside = 1;
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* root = gfxTreeAllocNode(tree->pool);
    root->owner = inst.handle;
    gfxTreeInsertNode(root, &tree->root, &tree->tail, nullptr);
    inst.gfxRoot = root;

    // The new nodes go under root, which stays the instance's own top node and stands for no bone.
    seqBuildSkeleton(skel->hierarchy, skel->hierarchy->root, root, &inst);
    GfxNode* hips = root->child;
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(hips->boneId, kHips);
    GfxNode* chest = hips->child;
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->boneId, kChest);
    ASSERT_NE(chest->next, nullptr);
    EXPECT_EQ(chest->next->boneId, kLegR);
    ASSERT_NE(chest->child, nullptr);
    EXPECT_EQ(chest->child->boneId, kHead);
    EXPECT_EQ(chest->owner, 77u);
    EXPECT_EQ(chest->seqData, &inst);
    // The light flag comes from the type and so reaches both nodes; the texture flag follows the
    // bone's own custom texture, which only the chest has.
    EXPECT_EQ(chest->flags, kGfxNodeSkeletonA | kGfxNodeSkeletonB | kGfxNodeLightAsDoor | kGfxNodeCustomTex);
    EXPECT_EQ(hips->flags, kGfxNodeSkeletonA | kGfxNodeSkeletonB | kGfxNodeLightAsDoor);
    EXPECT_EQ(chest->rgb1[0], 200);
    EXPECT_EQ(chest->rgb2[2], 100);
    EXPECT_EQ(chest->customTex1, &tex);
    EXPECT_EQ(chest->animData, 0x1234u);
    EXPECT_EQ(chest->basePos[1], 2.5f);
    // The bone number splits into word and bit: ULEGR, 23, is bit 23 of word 0.
    for (int bone : {kHips, kChest, kHead, kLegR}) EXPECT_TRUE((inst.bonesInSkeleton[bone / 32] >> (bone % 32)) & 1) << bone;
    // NECK is not in the hierarchy, so its bit must stay clear.
    EXPECT_FALSE((inst.bonesInSkeleton[0] >> kNeck) & 1);

    // Attaching gives each bone its model with the model's trick, radius and blend mode.
    Model* chestModel = modelFind("costume/chest.geo", "Chest_Big", kGeoLoadBackground, kGeoUseSkeleton);
    ASSERT_NE(chestModel, nullptr);
    TrickNode trick{};
    trick.flags1 = kTrickAdditive;
    chestModel->trick = &trick;
    seqAttachModels(root->child, &inst);
    // The trick is a local variable and the model belongs to the loaded file, so the pointer is
    // taken back before the trick goes out of scope.
    chestModel->trick = nullptr;
    EXPECT_EQ(chest->model, chestModel);
    EXPECT_EQ(chestModel->radius, 6.5f);
    EXPECT_EQ(chest->trickFromModel, 1);
    ASSERT_NE(chest->trickNode, nullptr);
    EXPECT_EQ(chest->trickNode->flags1, kTrickAdditive);
    EXPECT_EQ(chest->blendMode, 3);
    ASSERT_NE(hips->model, nullptr);
    // No look was set for HIPS, so its model comes from the type's file. ULEGR has no match there
    // either and stays without one.
    EXPECT_STREQ(hips->model->name, "GEO_HIPS");
    EXPECT_EQ(hips->trickNode, nullptr);
    EXPECT_EQ(chest->next->model, nullptr);
    EXPECT_NE(inst.flags & kSeqInstHasAlphaParts, 0u);
    animFreeTrack(skel);
}

TEST_F(Skeleton, ADamagedHierarchyBuildsEachEntryOnce) {
    // Entry 1 names itself as its next sibling and entry 0 as its child.
    SkeletonAnimTrack* skel = skeleton({{1, -1, kHips}, {0, 1, kChest}, {-1, 7, kHead}});
    ASSERT_NE(skel, nullptr);
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* root = gfxTreeAllocNode(tree->pool);
    gfxTreeInsertNode(root, &tree->root, &tree->tail, nullptr);
    // Starting at entry 0 the walk makes HIPS and CHEST. The child of CHEST is entry 0 again and
    // its sibling is CHEST itself; following either would never end.
    seqBuildSkeleton(skel->hierarchy, 0, root, &inst);
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 3);   // the root, HIPS and CHEST
    // Entry 2 names sibling 7 in a list of three, so HEAD is the only node added.
    seqBuildSkeleton(skel->hierarchy, 2, root, &inst);
    EXPECT_EQ(mpGetAllocatedCount(tree->pool), 4);   // HEAD; its sibling lies outside
    animFreeTrack(skel);
}

TEST_F(Skeleton, ARebuildReusesTheModelsOfTheOldSkeleton) {
    Model* real = modelFind("costume/chest.geo", "Chest_Big", kGeoLoadBackground, kGeoUseSkeleton);
    ASSERT_NE(real, nullptr);
    Model* neck = modelFind("costume/chest.geo", "Neck_Thin", kGeoLoadBackground, kGeoUseSkeleton);
    // The old node's model, as the skeleton being replaced carried it.
    Model old{};
    // A second object with the file, name and owner of the real model: comparing pointers then
    // tells whether a model was reused or looked up anew. The name length has to match the name, 9
    // characters here.
    old.fileName = "costume/chest.geo";
    old.name = "Chest_Big";
    old.nameLength = 9;
    old.owner = real->owner;
    GfxNode node{};
    node.model = &old;
    seqRecordForReuse(&node);   // no rebuild running: not kept
    EXPECT_EQ(seqModelWithReuse("costume/chest.geo", "Chest_Big"), real);
    seqReuseBegin();
    seqRecordForReuse(&node);
    // The recorded model is found whatever the case of the name.
    EXPECT_EQ(seqModelWithReuse("costume/chest.geo", "chest_big"), &old);
    // Neck_Thin was not recorded itself, yet it is found through the file that the recorded model
    // belongs to.
    EXPECT_EQ(seqModelWithReuse("costume/chest.geo", "Neck_Thin"), neck);   // from the same file
    EXPECT_STREQ(seqModelWithReuse("gfx/body.geo", "GEO_HEAD")->name, "GEO_HEAD");   // another file
    // With background loading off, the recorded model is passed over even during a rebuild. The
    // switch is global and is turned on again below, so that later tests do not inherit the
    // change.
    geoBackgroundLoadSwitch = false;
    EXPECT_EQ(seqModelWithReuse("costume/chest.geo", "Chest_Big"), real);
    geoBackgroundLoadSwitch = true;
    seqReuseEnd();
    EXPECT_EQ(seqModelWithReuse("costume/chest.geo", "Chest_Big"), real);
}

TEST_F(Skeleton, TheReadyMoveAndUsageWalks) {
    Sequencer seq{};
    SeqMove idle{}, ready{};
    idle.name = "Idle";
    ready.name = "Combat_ready_pose";
    eaPush(&seq.moves, &idle);
    eaPush(&seq.moves, &ready);
    EXPECT_EQ(seqFindReadyMove(&inst), nullptr);
    inst.info = &seq;
    // The name does not have to equal "ready": the move is picked because its name contains the
    // word, and Idle before it is passed over.
    EXPECT_EQ(seqFindReadyMove(&inst), &ready);
    EXPECT_EQ(seqFindReadyMove(nullptr), nullptr);
    // This frees only the pointer array; the moves themselves are locals.
    eaDestroy(&seq.moves);

    GfxTree* tree = gfxTreeCharacters();
    auto make = [&](uint32_t owner, GfxNode* parent) {
        GfxNode* n = gfxTreeAllocNode(tree->pool);
        n->owner = owner;
        gfxTreeInsertNode(n, &tree->root, &tree->tail, parent);
        return n;
    };
    // The tree is foreign > a, with b and d under a, and c under b. Only foreign has another
    // owner, which lets the walks show where they stop.
    GfxNode* foreign = make(2, nullptr);
    GfxNode* a = make(1, foreign);
    GfxNode* b = make(1, a);
    GfxNode* c = make(1, b);
    GfxNode* d = make(1, a);
    // The walk marks c and its parents as long as the owner is 1, so it ends below foreign. It
    // does not touch d, which hangs beside that path.
    seqFlagUp(c, 1);
    for (GfxNode* n : {a, b, c}) EXPECT_EQ(n->usageFlags, kGfxUseAbove);
    EXPECT_EQ(foreign->usageFlags, 0u);
    EXPECT_EQ(d->usageFlags, 0u);
    d->usageFlags = kGfxUseSkinnedBone;
    // Clearing climbs the same way but stops at the first node with another child in use. Clearing
    // a as well would drop the mark that d still needs.
    seqClearUp(c, 1);
    EXPECT_EQ(c->usageFlags, 0u);
    EXPECT_EQ(b->usageFlags, 0u);
    EXPECT_EQ(a->usageFlags, kGfxUseAbove);   // d still has a usage bit
}

}  // namespace

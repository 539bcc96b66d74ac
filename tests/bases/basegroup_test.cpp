// A base as world groups, checked as dumps of the generated groups' children: pieces by kind,
// trims and joints, outward faces, lights, items, the plot's mounts and sound sphere, and
// rebuilds that keep the groups of rooms whose ModTime did not change.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "anim/model.h"
#include "basekit.h"
#include "bases/baseextents.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/basegroup.h"
#include "support/errorcapture.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using basekit::addDoor;
using basekit::addRoom;
using basekit::ScopedBase;

// Library pieces of the "tech01" style: one cube per name.
const char* const kPieces[] = {
    "_base_tech01_Floor_0",         "_base_tech01_Floor_4",          "_base_tech01_Floor_8",
    "_base_tech01_Ceiling_48",      "_base_tech01_Wall_16",          "_base_tech01_Wall_32",
    "_base_tech01_Wall_48",         "_base_tech01_Wall_Lower_4",     "_base_tech01_Wall_Lower_8",
    "_base_tech01_TrimLow_Str",     "_base_tech01_TrimHi_Str",       "_base_tech01_TrimLow_90in",
    "_base_tech01_TrimHi_90in",     "_base_tech01_TrimLow_Str_con",  "_base_tech01_TrimHi_Str_con",
    "_base_tech01_TrimLow_90out",   "_base_tech01_TrimHi_90out",     "_base_tech01_TrimLow_Str_EndL",
    "_base_tech01_TrimHi_Str_EndL", "_base_tech01_TrimLow_Str_EndR", "_base_tech01_TrimHi_Str_EndR",
    "omnilight",
};

class BaseGroups : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kPieces) vtrtest::kitCube(name, 1);
        sb.base.roomBlockSize = 32;
        g_base.roomBlockSize = 32;
        detailBoundsClear();
    }
    void TearDown() override { detailBoundsClear(); }
    // An item kind showing a group of that name holding a model of the box, on no one surface.
    Detail* kind(const std::string& name, const Vec3 min, const Vec3 max) {
        return kinds_.kind(name, min, max, kSurfaceDerive);
    }
    // The children of a piece group by def name.
    static std::map<std::string, int> dump(const GroupDef* def) {
        std::map<std::string, int> out;
        for (int i = 0; def && i < def->count; ++i)
            out[def->entries[i].def && def->entries[i].def->name ? def->entries[i].def->name : "(none)"]++;
        return out;
    }
    static int count(const GroupDef* def) { return def ? def->count : -1; }

    vtrtest::WorldScope world;
    ScopedBase sb;
    basekit::BoxKinds kinds_;
};

TEST_F(BaseGroups, AOneBlockRoomBecomesFourSubBlocksWithWallsTrimsAndJoints) {
    addRoom(&sb.base, 1, 1, 1, 0, 0);
    vtrtest::ErrorCapture errors;
    baseBuildWorldGroups(&sb.base, 0);
    BaseRoom* room = sb.base.rooms[0];
    ASSERT_NE(room->def, nullptr);
    EXPECT_STREQ(room->def->name, "grproom_0_1");
    EXPECT_STREQ(static_cast<GroupDef*>(sb.base.def)->name, "grpbase_0");
    EXPECT_STREQ(room->pieceDefs[kPiece_Wall_16]->name, "grproom_0_1_Wall_16");
    EXPECT_STREQ(room->pieceDefs[kPieceKindCount + kPiece_Wall_16]->name, "grproom_0_1_Wall_16_editoronly");
    // The room group's first 32 children are its piece groups, in kind order.
    ASSERT_GE(room->def->count, kBasePieceSlots);
    for (int s = 0; s < kBasePieceSlots; ++s) EXPECT_EQ(room->def->entries[s].def, room->pieceDefs[s]);

    const struct {
        int kind;
        std::map<std::string, int> children;
    } cases[] = {
        {kPiece_Floor_0, {{"_base_tech01_Floor_0", 4}}},
        {kPiece_Ceiling_48, {{"_base_tech01_Ceiling_48", 4}}},
        {kPiece_Wall_16, {{"_base_tech01_Wall_16", 8}}},
        {kPiece_Wall_32, {{"_base_tech01_Wall_32", 8}}},
        {kPiece_Wall_48, {{"_base_tech01_Wall_48", 8}}},
        // Eight strips a level; each sub-block's two strips join along the wall and round the
        // inner corner, so no end caps.
        {kPiece_TrimLow, {{"_base_tech01_TrimLow_Str", 8}, {"_base_tech01_TrimLow_Str_con", 4}, {"_base_tech01_TrimLow_90in", 4}}},
        {kPiece_TrimHi, {{"_base_tech01_TrimHi_Str", 8}, {"_base_tech01_TrimHi_Str_con", 4}, {"_base_tech01_TrimHi_90in", 4}}},
        {kPiece_Wall_Lower_4, {}},
        {kPiece_Doorway, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(dump(room->pieceDefs[c.kind]), c.children) << kBasePieceNames[c.kind];
    // The outward faces on all four edges, editor-only.
    EXPECT_EQ(dump(room->pieceDefs[kPieceKindCount + kPiece_Wall_32]),
              (std::map<std::string, int>{{"_base_tech01_Wall_32", 8}}));
    // Every sub-definition is tinted grey without decor.
    for (int s = 0; s < kBasePieceSlots; ++s) {
        const GroupDef* def = room->pieceDefs[s];
        EXPECT_TRUE(def->stateFlags & kGroupStateTint);
        EXPECT_EQ(def->color[0][0], 128);
        EXPECT_EQ(def->color[1][3], 255);
    }
    // Walls stand on the room's edge: the z = 0 side at angle 0 sits at z = 0.
    const GroupDef* walls = room->pieceDefs[kPiece_Wall_16];
    int onEdge = 0;
    for (int i = 0; i < walls->count; ++i) {
        const float* p = (*walls->entries[i].mat)[3];
        if (std::abs(p[2]) < 0.01f || std::abs(p[2] - 32) < 0.01f || std::abs(p[0]) < 0.01f || std::abs(p[0] - 32) < 0.01f)
            ++onEdge;
    }
    EXPECT_EQ(onEdge, 8);
    // Without a plot: one child per room, no sound sphere.
    EXPECT_EQ(static_cast<GroupDef*>(sb.base.def)->count, 1);
    ASSERT_NE(sb.base.ref, nullptr);
    EXPECT_EQ(static_cast<DefTracker*>(sb.base.ref)->def, sb.base.def);
}

TEST_F(BaseGroups, OutwardFacesStandOnTheOutsideSubBlocksFacingBack) {
    // Each edge sub-block's outside neighbour gets a full wall on the same side, in the
    // editor-only halves: eight of each height for a one-block room, a raised floor or not.
    for (float floor : {0.0f, 4.0f}) {
        ScopedBase one;
        BaseRoom* room = addRoom(&one.base, 1, 1, 1, 0, 0);
        room->blocks[0]->height[0] = floor;
        baseBuildWorldGroups(&one.base, 0);
        for (int kind : {kPiece_Wall_16, kPiece_Wall_32, kPiece_Wall_48})
            EXPECT_EQ(count(room->pieceDefs[kPieceKindCount + kind]), 8) << floor;
        EXPECT_EQ(count(room->pieceDefs[kPieceKindCount + kPiece_Wall_Lower_4]), 0);
        EXPECT_EQ(count(room->pieceDefs[kPieceKindCount + kPiece_TrimLow]), 0);   // no trims
        // The z = 0 edge's faces stand a sub-block out, turned like the room's own wall there.
        const GroupDef* faces = room->pieceDefs[kPieceKindCount + kPiece_Wall_16];
        int nearSide = 0;
        for (int i = 0; i < faces->count; ++i)
            if (std::abs((*faces->entries[i].mat)[3][2] + 16) < 0.01f) {
                EXPECT_NEAR((*faces->entries[i].mat)[2][2], 1, 0.001f);
                ++nearSide;
            }
        EXPECT_EQ(nearSide, 2);
    }
}

TEST_F(BaseGroups, AHigherNeighbourFloorGivesALowerWallAndALowStrip) {
    // Two blocks side by side: floor 8 beside floor 0.
    BaseRoom* room = addRoom(&sb.base, 1, 2, 1, 0, 0);
    room->blocks[1]->height[0] = 8;
    baseBuildWorldGroups(&sb.base, 0);
    const GroupDef* lower = room->pieceDefs[kPiece_Wall_Lower_8];
    ASSERT_EQ(count(lower), 2);   // the two sub-blocks along the step
    for (int i = 0; i < lower->count; ++i) {
        EXPECT_STREQ(lower->entries[i].def->name, "_base_tech01_Wall_Lower_8");
        EXPECT_FLOAT_EQ((*lower->entries[i].mat)[3][1], 0);
        EXPECT_NEAR((*lower->entries[i].mat)[3][0], 32, 0.01f);
    }
    // The low strip along the step at height 0.
    const GroupDef* trims = room->pieceDefs[kPiece_TrimLow];
    int atStep = 0;
    for (int i = 0; i < trims->count; ++i) {
        const float* p = (*trims->entries[i].mat)[3];
        if (std::string(trims->entries[i].def->name) == "_base_tech01_TrimLow_Str" && std::abs(p[0] - 32) < 0.01f) {
            EXPECT_FLOAT_EQ(p[1], 0);
            ++atStep;
        }
    }
    EXPECT_EQ(atStep, 2);
}

TEST_F(BaseGroups, PieceKindsFromNameVariantAndHeight) {
    const struct {
        const char* name;
        const char* variant;
        int height;
        int kind;
    } cases[] = {
        {"Floor", nullptr, 0, kPiece_Floor_0},
        {"Floor", nullptr, 8, kPiece_Floor_8},
        {"Ceiling", nullptr, 40, kPiece_Ceiling_40},
        {"Ceiling", nullptr, 16, kPiece_Ceiling_32},       // below 32: raised by 16
        {"Wall", "Upper", 24, kPiece_Wall_Upper_40},       // the same for upper walls
        {"Wall", "Lower", 4, kPiece_Wall_Lower_4},
        {"Wall", nullptr, 48, kPiece_Wall_48},
        {"TrimHi", "90in", 40, kPiece_TrimHi},             // by the plain name
        {"Doorway", nullptr, 0, kPiece_Doorway},
        {"Wall", "Sideways", 4, -1},
    };
    vtrtest::ErrorCapture quiet;
    for (const auto& c : cases) {
        int kind = -2;
        baseFindPieceDef(nullptr, c.name, c.variant, c.height, &kind);
        EXPECT_EQ(kind, c.kind) << c.name << " " << (c.variant ? c.variant : "") << " " << c.height;
    }
    // A lower ceiling beside the block: the upper wall at the neighbour's ceiling.
    vtrtest::kitCube("_base_tech01_Wall_Upper_32", 1);
    BaseRoom* room = addRoom(&sb.base, 1, 2, 1, 0, 0);
    room->blocks[1]->height[1] = 32;
    baseBuildWorldGroups(&sb.base, 0);
    const GroupDef* upper = room->pieceDefs[kPiece_Wall_Upper_32];
    ASSERT_EQ(count(upper), 2);
    EXPECT_FLOAT_EQ((*upper->entries[0].mat)[3][1], 32);
}

TEST_F(BaseGroups, AnUnchangedRebuildKeepsTheDefsAndAddingARoomTakesTheMountSlot) {
    addRoom(&sb.base, 1, 1, 1, 0, 0);
    baseBuildWorldGroups(&sb.base, 0);
    BaseRoom* room = sb.base.rooms[0];
    GroupDef* roomDef = room->def;
    GroupDef* floors = room->pieceDefs[kPiece_Floor_0];
    const int version = floors->version;
    const int stamp = roomDef->version;
    baseBuildWorldGroups(&sb.base, 0);
    EXPECT_EQ(room->def, roomDef);
    EXPECT_EQ(floors->version, version);
    EXPECT_EQ(roomDef->version, stamp);
    // A changed ModTime rebuilds the same groups.
    room->modTime++;
    baseBuildWorldGroups(&sb.base, 0);
    EXPECT_EQ(room->def, roomDef);
    EXPECT_NE(floors->version, version);
}

TEST_F(BaseGroups, TheWorldsFirstGroupFileRecordsTheBaseUntilItIsCleared) {
    addRoom(&sb.base, 1, 1, 1, 0, 0);
    baseBuildWorldGroups(&sb.base, 0);
    GroupInfo* g = groupInfo();
    ASSERT_GT(g->fileCount, 0);
    EXPECT_EQ(g->files[0]->base, &sb.base);
    const uint8_t received = g->files[0]->received = 1;
    baseClear(&sb.base);
    EXPECT_EQ(g->files[0]->base, nullptr);
    // The world's own flags are the world's: a base's clear leaves them.
    EXPECT_EQ(g->files[0]->received, received);
}

TEST_F(BaseGroups, ARoomThatPromisesMoreBlocksThanItHoldsGetsNoPieces) {
    BaseRoom* room = addRoom(&sb.base, 1, 1, 1, 0, 0);
    room->size[0] = 4000;   // as a damaged image may say
    room->size[1] = 4000;
    addDoor(room, 4000, 3, 0, 48);
    baseBuildWorldGroups(&sb.base, 0);
    ASSERT_NE(room->def, nullptr);
    for (int s = 0; s < kBasePieceSlots; ++s) EXPECT_EQ(count(room->pieceDefs[s]), 0);
}

TEST_F(BaseGroups, APlotAddsGroundMountsAndTheSoundSphereLast) {
    vtrtest::kitCube("_Bases_ground_mount_32", 1);
    vtrtest::kitCube("Omni/soundsphere", 1);
    Plot plot{};
    char mount[] = "_Bases_ground_mount_32";
    plot.pchGroupName = mount;
    sb.base.plot = &plot;
    sb.base.plotWidth = 8;
    sb.base.plotHeight = 4;
    addRoom(&sb.base, 1, 1, 1, 0, 0);
    baseBuildWorldGroups(&sb.base, 0);
    GroupDef* def = static_cast<GroupDef*>(sb.base.def);
    ASSERT_EQ(def->count, 1 + 2 * 1 + 1);
    EXPECT_STREQ(def->entries[1].def->name, "_Bases_ground_mount_32");
    EXPECT_FLOAT_EQ((*def->entries[1].mat)[3][0], 32 * 4);   // the X index one ahead
    EXPECT_FLOAT_EQ((*def->entries[2].mat)[3][0], 32 * 8);
    EXPECT_FLOAT_EQ((*def->entries[1].mat)[3][1], -0.25f);
    GroupDef* sphere = def->entries[3].def;
    ASSERT_NE(sphere, nullptr);
    EXPECT_STREQ(sphere->soundName, "WarehouseAmb2_loop");
    EXPECT_EQ(sphere->soundVolume, 70);
    EXPECT_FLOAT_EQ((*def->entries[3].mat)[3][0], 128);
    EXPECT_FLOAT_EQ((*def->entries[3].mat)[3][2], 64);
    // A second room takes the first mount's slot.
    addRoom(&sb.base, 2, 1, 1, 96, 0);
    baseBuildWorldGroups(&sb.base, 0);
    ASSERT_EQ(def->count, 2 + 2 + 1);
    EXPECT_STREQ(def->entries[1].def->name, "grproom_0_2");
    EXPECT_STREQ(def->entries[2].def->name, "_Bases_ground_mount_32");
    sb.base.plot = nullptr;
}

TEST_F(BaseGroups, LightsDoorwaysAndMissingPieces) {
    BaseRoom* room = addRoom(&sb.base, 1, 1, 1, 0, 0);
    ASSERT_EQ(eaSize(&room->lights), 3);
    for (int j = 0; j < 3; ++j) room->lights[j]->color = 0x00302010 + j;
    addDoor(room, 1, 0, 0, 48);
    vtrtest::ErrorCapture errors;
    baseBuildWorldGroups(&sb.base, 0);
    // One light of each height at the first sub-block, after the 32 piece groups.
    ASSERT_GE(room->def->count, kBasePieceSlots + 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(room->def->entries[kBasePieceSlots + j].def, room->lightDefs[j]);
        EXPECT_FLOAT_EQ((*room->def->entries[kBasePieceSlots + j].mat)[3][1], kBaseLightHeights[j]);
        EXPECT_FLOAT_EQ(room->lightDefs[j]->lightRadius, 35);
        EXPECT_EQ(room->lightDefs[j]->color[0][0], 0x10 + j);
    }
    // The doorway's two sub-blocks beyond the right edge have floors of their own.
    EXPECT_EQ(count(room->pieceDefs[kPiece_Floor_0]), 4 + 2);
    // A piece with no candidate is reported with all five names and kept without a def.
    Base other{};
    other.roomBlockSize = 32;
    BaseRoom* bare = addRoom(&other, 7, 1, 1, 0, 0);
    auto* swap = static_cast<DecorSwap*>(std::calloc(1, sizeof(DecorSwap)));
    swap->type = kPiece_Floor_0;
    std::snprintf(swap->geo, sizeof swap->geo, "vorik02");
    eaPush(&bare->swaps, swap);
    int kind = -1;
    EXPECT_NE(baseFindPieceDef(bare, "Floor", nullptr, 0, &kind), nullptr);   // falls back to tech01
    EXPECT_EQ(kind, kPiece_Floor_0);
    EXPECT_EQ(baseFindPieceDef(bare, "Doorway", nullptr, 0, &kind), nullptr);
    EXPECT_EQ(kind, kPiece_Doorway);
    EXPECT_TRUE(errors.saw("Could not find any of these defs: _base_tech01_Doorway_0, _base_tech01_Doorway, "
                           "tech01, _base_tech01_Doorway_0 or _base_tech01_Doorway"));
    EXPECT_EQ(baseFindPieceDef(bare, "Sofa", nullptr, 0, &kind), nullptr);
    EXPECT_EQ(kind, -1);
    baseClear(&other);
}

TEST_F(BaseGroups, ReplacersCoverageAndItemPieces) {
    // A floor replacer over the whole block (its box's top at its position) takes the four floor
    // tiles; the ceiling stays.
    const Vec3 tileMin = {-16, -1, -16}, tileMax = {16, 0, 16};
    Detail* tile = kind("Vorik_FloorPlate", tileMin, tileMax);
    tile->iReplacer = 1;
    // A low box against the z = 0 wall covers that side's low strip of one sub-block.
    const Vec3 boxMin = {-4, 0, -1}, boxMax = {4, 3, 1};
    Detail* box = kind("Vorik_Bench", boxMin, boxMax);
    // A pillar gets its base and capital at the floor and ceiling under it.
    const Vec3 pMin = {-2, 0, -2}, pMax = {2, 48, 2};
    Detail* pillar = kind("Vorik_pillar", pMin, pMax);
    vtrtest::kitCube("Vorik_pillar_Base", 1);
    vtrtest::kitCube("Vorik_pillar_Capital", 1);
    BaseRoom* room = addRoom(&sb.base, 1, 1, 1, 0, 0);
    basekit::addItem(room, tile, 16, 0, 16);
    basekit::addItem(room, box, 8, 0, 1);
    RoomDetail* p = basekit::addItem(room, pillar, 24, 0, 24);
    p->tints[0] = 0x102030;
    p->tints[1] = 0x405060;
    baseBuildWorldGroups(&sb.base, 0);
    EXPECT_EQ(count(room->pieceDefs[kPiece_Floor_0]), 0);
    EXPECT_EQ(count(room->pieceDefs[kPiece_Ceiling_48]), 4);
    EXPECT_EQ(dump(room->pieceDefs[kPiece_TrimLow])["_base_tech01_TrimLow_Str"], 7);
    EXPECT_EQ(dump(room->pieceDefs[kPiece_TrimHi])["_base_tech01_TrimHi_Str"], 8);
    // The items follow the piece groups (and the lights) on the room group.
    std::map<std::string, float> heights;
    for (int i = kBasePieceSlots; i < room->def->count; ++i)
        if (const GroupDef* d = room->def->entries[i].def; d && d->name) heights[d->name] = (*room->def->entries[i].mat)[3][1];
    EXPECT_EQ(heights.count("Vorik_FloorPlate"), 1u);
    EXPECT_EQ(heights.count("Vorik_Bench"), 1u);
    EXPECT_EQ(heights.count("Vorik_pillar"), 1u);
    EXPECT_FLOAT_EQ(heights["Vorik_pillar_Base"], 0);
    EXPECT_FLOAT_EQ(heights["Vorik_pillar_Capital"], 48);
    GroupDef* pillarDef = groupDefFind("Vorik_pillar");
    EXPECT_TRUE(pillarDef->stateFlags & kGroupStateTint);
    EXPECT_EQ(pillarDef->color[0][0], 0x30);
    EXPECT_EQ(pillarDef->color[1][2], 0x40);
}

}  // namespace

// Def properties: the records and their tables, the wire form both ways (with the refusal of
// lists the packet cannot hold), the map-file lines, and the questions asked of a def; the
// world steps that sit beside them (prebuilt collision, the writer's walk, map extents).
#include "world/groupprops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/trick.h"
#include "core/estring.h"
#include "core/stuffbuff.h"
#include "file/file.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"
#include "support/world/worldkit.h"
#include "textparser/structnet.h"
#include "world/group.h"
#include "world/groupquery.h"
#include "world/groupwalk.h"
#include "world/mapextents.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitPlace;
using vtrtest::kitRoot;

class GroupPropsTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
};

// One property as it travels. The kind is sent in a single bit, so use 0 or 1 here.
struct Prop {
    std::string name, value;
    int kind;
};

// Writes the wire form by hand: a 32-bit count, then name, value and one bit of kind for each
// entry. Because it does not go through groupPropertiesSend, an error made alike in sender and
// receiver cannot hide. The caller frees the packet.
Packet* sendList(const std::vector<Prop>& props) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    pktSendBits(pkt, 32, uint32_t(props.size()));
    for (const Prop& p : props) {
        pktSendString(pkt, p.name.c_str());
        pktSendString(pkt, p.value.c_str());
        pktSendBits(pkt, 1, uint32_t(p.kind));
    }
    return pkt;
}

// Receives what pkt holds, as the map-server reader would.
StashTable receive(Packet* sent, Packet** keep = nullptr) {
    // Reading is done on a copy, so the sent packet stays the caller's to free. With keep given,
    // the copy passes to the caller too, who can then look at its state after the read and must
    // free it.
    Packet* in = vtrtest::receivedCopy(sent);
    StashTable t = groupPropertiesReceive(in);
    if (keep)
        *keep = in;
    else
        pktFree(in);
    return t;
}

std::string value(StashTable t, const char* name) {
    PropertyEnt* p = nullptr;
    if (!stashFindPointer(t, name, &p)) return "<none>";
    return p->value ? p->value : "";
}

// The lines the map writer puts in a def.
std::string written(StashTable table) {
    // The text is copied out and destroyed here, so tests need not free it. A null result reads as
    // an empty string.
    char* text = groupPropertiesLines(table);
    std::string out = text ? std::string(text) : "";
    estrDestroy(&text);
    return out;
}

TEST_F(GroupPropsTest, ReceivedCountsGiveNoTableOrAtLeastSixteenSlots) {
    Packet* none = sendList({});
    // A count of zero gives null and not an empty table, so callers must accept a null table as
    // "no properties".
    EXPECT_EQ(receive(none), nullptr);
    pktFree(none);

    Packet* three = sendList({{"Health", "100", 1}, {"Layer", "Street", 0}, {"DoWelding", "", 1}});
    StashTable t = receive(three);
    pktFree(three);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(stashGetValidElementCount(t), 3u);
    // Three entries still get a table of 16 slots or more.
    EXPECT_GE(stashGetMaxSize(t), 16u);
    EXPECT_EQ(value(t, "layer"), "Street") << "names are looked up without case";
    PropertyEnt* health = nullptr;
    ASSERT_TRUE(stashFindPointer(t, "Health", &health));
    EXPECT_EQ(health->kind, 1);
    StashElement element;
    ASSERT_TRUE(stashFindElement(t, "Health", &element));
    // Compares pointers, not text. The table refers to the name inside the record, so the record
    // has to outlive its entry and its name must not be changed while it is in the table.
    EXPECT_EQ(stashElementGetKey(element), static_cast<const void*>(health->name))
        << "the key is the record's own name";
    groupPropertiesDestroy(t);

    // Forty entries go past the minimum of sixteen, so here the table has to hold more than its
    // smallest size. The kinds alternate between 0 and 1.
    std::vector<Prop> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({"Veraviri" + std::to_string(i), std::to_string(i), i & 1});
    Packet* forty = sendList(many);
    t = receive(forty);
    pktFree(forty);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(stashGetValidElementCount(t), 40u);
    EXPECT_EQ(value(t, "Veraviri39"), "39");
    groupPropertiesDestroy(t);
}

TEST_F(GroupPropsTest, ReceiveKeepsTheFirstOfARepeatedNameAndCutsLongNames) {
    // Seventy characters, of which the receiver keeps the first 63; the lookup below has to use
    // the shortened name.
    const std::string longName(70, 'q');
    Packet* pkt =
        sendList({{"Health", "first", 0}, {"HEALTH", "second", 1}, {longName, "long", 0}});
    StashTable t = receive(pkt);
    pktFree(pkt);
    ASSERT_NE(t, nullptr);
    // Three entries were sent, but "HEALTH" matches "Health" without case and is dropped, which
    // leaves two. The first value stands, unlike groupDefSetProperty, where a later value replaces
    // the earlier one.
    EXPECT_EQ(stashGetValidElementCount(t), 2u);
    EXPECT_EQ(value(t, "Health"), "first");
    EXPECT_EQ(value(t, longName.substr(0, 63).c_str()), "long");
    groupPropertiesDestroy(t);
}

// A count the packet cannot hold, a count beyond any def's, and a list cut short are refused
// whole, and nothing after them is read out of step.
TEST_F(GroupPropsTest, ReceiveRefusesCountsThePacketCannotHold) {
    // The count is kept apart from the number of entries really sent, so that a packet can claim
    // more than it holds.
    struct Case {
        const char* what;
        uint32_t count;
        int entriesSent;
    } cases[] = {
        {"huge count, empty packet", 0xFFFFFFFFu, 0},
        {"count above the maximum", kPropertyReceiveMax + 1, int(kPropertyReceiveMax) + 1},
        {"two of five entries", 5, 2},
    };
    for (const Case& c : cases) {
        Packet* pkt = pktCreate(__FILE__, __LINE__);
        pktSendBits(pkt, 32, c.count);
        // The names differ, so no entry can drop out as a repeat. In the case above the maximum
        // every claimed entry is really sent, which leaves the limit itself as the reason to
        // refuse.
        for (int i = 0; i < c.entriesSent; ++i) {
            pktSendString(pkt, ("Roreduzaro" + std::to_string(i)).c_str());
            pktSendString(pkt, "v");
            pktSendBits(pkt, 1, 1);
        }
        // The copy is kept because the damage mark sits on the packet that was read, not on the
        // one that was sent.
        Packet* in = nullptr;
        EXPECT_EQ(receive(pkt, &in), nullptr) << c.what;
        EXPECT_TRUE(pktEnd(in)) << c.what << ": the packet is marked damaged";
        pktFree(in);
        pktFree(pkt);
    }
}

TEST_F(GroupPropsTest, SendAndReceiveRoundTrip) {
    GroupDef* def = kitCube("grpVeraviri", 1);
    ASSERT_TRUE(groupDefSetProperty(def, "Health", "250"));
    ASSERT_TRUE(groupDefSetProperty(def, "Generator", "DoorVillain"));
    // groupDefSetProperty takes no kind, so it is set on the record itself. A value of 1 shows
    // that the bit survives the trip, as a lost bit would come back as 0.
    groupDefFindProperty(def, "Generator")->kind = 1;
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    groupPropertiesSend(pkt, def->properties);
    StashTable t = receive(pkt);
    pktFree(pkt);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(stashGetValidElementCount(t), 2u);
    EXPECT_EQ(value(t, "Health"), "250");
    EXPECT_EQ(value(t, "Generator"), "DoorVillain");
    PropertyEnt* g = nullptr;
    stashFindPointer(t, "Generator", &g);
    EXPECT_EQ(g->kind, 1);
    groupPropertiesDestroy(t);

    // A null table can be sent as well and comes back as null, so a def without properties does
    // not gain an empty table on the way.
    Packet* empty = pktCreate(__FILE__, __LINE__);
    groupPropertiesSend(empty, nullptr);
    EXPECT_EQ(receive(empty), nullptr);
    pktFree(empty);
}

TEST_F(GroupPropsTest, WriteSortsByteWiseAndLeavesOutSharedFrom) {
    // The properties are set out of order to show the sorting: "A" is byte 65 and comes before "b"
    // at 98. The name "sharedfrom2" shows that the left-out name must match as a whole and not as
    // a prefix.
    GroupDef* def = kitCube("grpVeraviri", 1);
    groupDefSetProperty(def, "b", "2");
    groupDefSetProperty(def, "A", "1");
    groupDefSetProperty(def, "SharedFrom", "object_library/Props/props.txt");
    groupDefSetProperty(def, "sharedfrom2", "x");
    groupDefFindProperty(def, "A")->kind = 1;
    EXPECT_EQ(written(def->properties),
              "\tProperty\t\"A\"\t\"1\"\t1\n"
              "\tProperty\t\"b\"\t\"2\"\t0\n"
              "\tProperty\t\"sharedfrom2\"\t\"x\"\t0\n");
    EXPECT_EQ(written(nullptr), "");
}

TEST_F(GroupPropsTest, TextFormCountsThenListsEveryProperty) {
    GroupDef* def = kitCube("grpVeraviri", 1);
    groupDefSetProperty(def, "Layer", "Street");
    char* text = groupPropertiesToText(def->properties);
    EXPECT_STREQ(text, "1\nLayer\nStreet\n0\n");
    // The length function must agree with the text that is built: "1", "Layer", "Street" and "0",
    // each with its line break, make 2 + 6 + 7 + 2 = 17.
    EXPECT_EQ(groupPropertiesTextLength(def->properties), estrLength(&text));
    estrDestroy(&text);
    // Here a null table still gives its count line, where the map-file lines of a null table are
    // empty.
    text = groupPropertiesToText(nullptr);
    EXPECT_STREQ(text, "0\n");
    estrDestroy(&text);
}

TEST_F(GroupPropsTest, CopiesAreDeepAndFreeingClearsTheFlag) {
    GroupDef* def = kitCube("grpVeraviri", 1);
    EXPECT_FALSE(def->contentFlags & kGroupContentProperties);
    groupDefSetProperty(def, "Layer", "Street");
    ASSERT_NE(def->properties, nullptr);
    // The flag follows the table: setting the first property raises it and freeing the properties
    // clears it. Code that changes def->properties directly would have to keep the two in step.
    EXPECT_TRUE(def->contentFlags & kGroupContentProperties);

    StashTable copy = groupPropertiesCopy(def->properties);
    ASSERT_NE(copy, nullptr);
    groupDefSetProperty(def, "Layer", "Rooftop");
    EXPECT_EQ(value(copy, "Layer"), "Street") << "the copy has records of its own";
    EXPECT_EQ(groupDefFindPropertyValue(def, "Layer"), std::string("Rooftop")) << "set replaces";
    groupPropertiesDestroy(copy);

    // Duplicating a def must give it a table of its own, not a second pointer to the same one.
    GroupDef* dup = groupDefDuplicate(def);
    ASSERT_NE(dup, nullptr);
    ASSERT_NE(dup->properties, def->properties);
    EXPECT_STREQ(groupDefFindPropertyValue(dup, "Layer"), "Rooftop");

    // The original is freed before the duplicate is read again; with shared records the last check
    // would read freed memory.
    groupDefFreeProperties(def);
    EXPECT_EQ(def->properties, nullptr);
    EXPECT_FALSE(def->contentFlags & kGroupContentProperties);
    EXPECT_STREQ(groupDefFindPropertyValue(dup, "Layer"), "Rooftop");
}

TEST_F(GroupPropsTest, QuestionsAskedOfADef) {
    GroupDef* bare = kitCube("grpBare", 1);
    EXPECT_FALSE(groupDefIsSpawnArea(bare));
    EXPECT_FALSE(groupDefIsGenerator(bare));
    EXPECT_EQ(groupDefFindProperty(bare, "Health"), nullptr);
    EXPECT_EQ(groupDefFindPropertyValue(bare, "Health"), nullptr);
    // A null def is accepted and has no properties.
    EXPECT_EQ(groupDefFindProperty(nullptr, "Health"), nullptr);

    struct Case {
        const char* property;
        bool (*ask)(const GroupDef*);
    } cases[] = {
        {"SpawnArea", groupDefIsSpawnArea},
        {"Scenario", groupDefIsScenario},
        {"Generator", groupDefIsGenerator},
        {"GeneratorGroup", groupDefIsGeneratorGroup},
        {"ActivateScenario", groupDefIsActivateScenario},
    };
    for (const Case& c : cases) {
        GroupDef* def = kitCube(std::string("grp") + c.property, 1);
        // The value is empty, so the presence of the name alone decides the answer.
        groupDefSetProperty(def, c.property, "");
        // Every question is put to every def, 5 * 5 = 25 answers in all, so a prefix match that
        // took "GeneratorGroup" for "Generator" would show up.
        for (const Case& other : cases)
            EXPECT_EQ(other.ask(def), &other == &c) << c.property << " asked " << other.property;
    }

    GroupDef* gen = kitCube("grpGen", 1);
    PropertyEnt door{};
    // The odd spelling shows that "door" is looked for anywhere in the value and without case.
    propertyEntSet(&door, "EncounterSpawn", "BackDOORway", 0);
    EXPECT_FALSE(groupDefIsDoorGenerator(gen, &door)) << "not a generator";
    // Both conditions are needed: the same record was refused above while the def had no Generator
    // property.
    groupDefSetProperty(gen, "Generator", "x");
    EXPECT_TRUE(groupDefIsDoorGenerator(gen, &door));
    propertyEntSet(&door, "EncounterSpawn", "Window", 0);
    EXPECT_FALSE(groupDefIsDoorGenerator(gen, &door));
    EXPECT_FALSE(groupDefIsDoorGenerator(gen, nullptr));
    // This record lives on the stack and belongs to no table, so its value has to be destroyed by
    // hand.
    estrDestroy(&door.value);

    GroupDef* longer = kitCube("grpLong", 1);
    // Setting a 64-character name keeps 63 characters, the same limit as for received names.
    const std::string name64(64, 'z');
    groupDefSetProperty(longer, name64.c_str(), "v");
    EXPECT_STREQ(groupDefFindProperty(longer, name64.substr(0, 63).c_str())->name,
                 name64.substr(0, 63).c_str());
}

// Four models with collision data: one plain, one whose trick draws it only from afar, one
// "NoColl", one on a def not in use. Only the plain one gets its triangles ahead of play.
TEST_F(GroupPropsTest, PrebuildCollisionSkipsLodNearAndNoCollModels) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // The resets come after the change of directory and before the first modelFind, so that no
    // state from an earlier test answers for the file written here.
    fileResetForTests();
    geoResetForTests();
    const char* names[] = {"Plain", "Far", "NoColl", "Unused"};
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"Veraviri_stone"};
    for (const char* name : names) {
        vtrtest::GeoModelDesc m;
        m.name = name;
        // Four corners of a flat square of 10 by 10 at height 0, split into two triangles that
        // share the edge from vertex 1 to vertex 2.
        m.verts = {0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10};
        m.tris = {0, 1, 2, 2, 1, 3};
        m.texRuns = {{0, 2}};
        m.min = {0, 0, 0};
        m.max = {10, 1, 10};
        vtrtest::GeoGridCell cell;
        // A single cell lists both triangles.
        cell.tris = {0, 1};
        m.gridCells = vtrtest::geoWriteCellTree({cell});
        m.grid = {0, 0, 0, 0, 16, 0, 0, 0};
        desc.models.push_back(m);
    }
    dir.write("object_library/Props/slabs.geo", vtrtest::geoWriteFile(desc));

    TrickInfo farInfo{};
    farInfo.lodNear = 50;
    // The entries line up with names. Index 3 stays zeroed like the plain one, so the unused model
    // can be skipped only on account of its def.
    TrickNode tricks[4] = {};
    tricks[1].info = &farInfo;
    tricks[2].flags1 = kTrickNoColl;
    Model* models[4];
    TrickNode* ownTricks[4];
    GroupDef* defs[4];
    for (int i = 0; i < 4; ++i) {
        models[i] = modelFind("object_library/Props/slabs.geo", names[i], 0, 0);
        ASSERT_NE(models[i], nullptr) << names[i];
        // The models' own tricks are remembered because the replacements live on this test's stack
        // and must not stay attached after it returns.
        ownTricks[i] = models[i]->trick;
        models[i]->trick = &tricks[i];
        defs[i] = kitCube(std::string("grp") + names[i], 1);
        defs[i]->model = models[i];
    }
    // Clears all in-use bits while the def keeps its model, so being unused is its one difference
    // from the plain def.
    defs[3]->stateFlags &= ~kGroupStateInUseMask;

    groupPrebuildCollision();
    EXPECT_NE(models[0]->ctris, nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(models[i]->ctris, nullptr) << names[i];
    EXPECT_EQ(modelCollisionScratchBytes(), 0u) << "the shared scratch is freed at the end";

    // Tricks go back and the defs let go of their models before the geo reset below, so neither
    // side is left with a pointer to something that is gone.
    for (int i = 0; i < 4; ++i) {
        models[i]->trick = ownTricks[i];
        defs[i]->model = nullptr;
    }
    geoResetForTests();
}

TEST_F(GroupPropsTest, TraverseForSaveVisitsTheWorldTree) {
    GroupDef* child = kitCube("grpChild", 1);
    GroupDef* parent = kitCube("grpParent", 4);
    kitPlace(parent, child, 2, 0, 0);
    kitRoot(parent, 0, 0, 0);
    kitRoot(child, 10, 0, 0);
    // The visitor takes no user pointer, so its lambda has to reach the list through static
    // storage. It is cleared first because a static outlives a repeated run of the test.
    static std::vector<std::string> seen;
    seen.clear();
    groupTraverseForSave([](GroupDefTraverser* t) {
        seen.push_back(t->def->name);
        return 1;
    });
    // The walk visits placements, not distinct defs: grpChild comes up once under grpParent and
    // once as a root.
    EXPECT_EQ(seen, (std::vector<std::string>{"grpParent", "grpChild", "grpChild"}));
}

TEST_F(GroupPropsTest, MapExtentsHoldTheirBoxOrEverything) {
    MapExtents e{};
    setVec3(e.min, -100, -5, -50);
    setVec3(e.max, 100, 5, 50);
    // Points on the border count as inside, so x = 100 passes and 100.5 does not. Kinds 0 and 4
    // refuse points outside the box, while kinds 1 to 3 accept one at (500, 500).
    struct Case {
        int kind;
        float x, z;
        bool inside;
    } cases[] = {
        {0, 0, 0, true},     {0, 100, 50, true},   {0, -100, -50, true}, {0, 100.5f, 0, false},
        {0, 0, -51, false},  {4, 500, 500, false}, {1, 500, 500, true},  {2, 500, 500, true},
        {3, 500, 500, true}, {5, 0, 0, true},
    };
    for (const Case& c : cases) {
        e.kind = c.kind;
        Mat4 m;
        identityMat4(m);
        setVec3(m[3], c.x, 9999, c.z);  // y is not looked at
        EXPECT_EQ(mapExtentsContain(&e, m), c.inside)
            << "kind " << c.kind << " at " << c.x << "," << c.z;
    }
}

}  // namespace

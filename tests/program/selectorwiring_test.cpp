// The costume selectors find a costume set's NPC among the loaded NPC definitions through the
// program's installs and dress the body in its parts; an NPC nobody defined is reported.
#include <gtest/gtest.h>

#include <vector>

#include "costume/npcdef.h"
#include "program.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "widgets/uiselectors.h"

namespace {

// The chest's geometry is in lower case and its texture starts with sm_, so neither equals a
// choice offered by the test letter for letter. The Belt part has no geo set in the test's menu.
constexpr const char* kNpcs =
    "NPC Ollu_Guard\n{\n\tCostume\n\t{\n\t\tEntTypeFile male\n"
    "\t\tCostumePart Chest\n\t\t{\n\t\t\tGeometry tunic\n\t\t\tTexture1 sm_Tunic_Ember\n\t\t}\n"
    "\t\tCostumePart Belt\n\t\t{\n\t\t\tGeometry None\n\t\t}\n\t}\n}\n";

SelectorChoice choice(const char* geo, const char* tex1) {
    SelectorChoice c;
    c.geo = geo;
    c.texName1 = tex1;
    c.displayName = geo;
    return c;
}

TEST(SelectorWiring, ACostumeSetWearsItsNpcsParts) {
    clienttest::installProgram();
    // The definitions sit in the global g_NPCDefList, so they are cleared here and again at the
    // end to keep tests apart.
    npc_Clear();
    ASSERT_TRUE(ParserReadText(kNpcs, ParseNPCDefList, &g_NPCDefList));
    npc_FinishLoad();

    SelectorGeoSet chest;
    chest.bodyPartName = "Chest";
    // Choices 1 and 2 share a geometry, so the texture has to decide: mm_Tunic_Ember differs from
    // the NPC's sm_Tunic_Ember only in its prefix, which gives index 2.
    chest.info = {choice("None", "None"), choice("Tunic_Plain", "Tunic_Slate"), choice("Tunic_Plain", "mm_Tunic_Ember")};
    SelectorBoneSet plain;
    plain.name = "Plain";
    plain.geo = {&chest};
    SelectorRegionDef upper;
    upper.name = "Upper";
    upper.boneSets = {&plain};
    std::vector<SelectorPart> parts;
    SelectorCostumeMenu menu;
    // The menu points at these locals; parts starts empty and gains its one entry through this
    // pointer.
    menu.regions.push_back({&upper, 0, &parts});
    SelectorCostumeSet guard{"Guard", "GuardSet", "Ollu_Guard"}, ghost{"Ghost", "GhostSet", "Nobody_Here"};
    menu.sets = {&guard, &ghost};

    costumeSetApply(&menu, 0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].choice, 2) << "the geometry contains the NPC's, the texture matches by its sort key";
    EXPECT_EQ(menu.set, 0);

    // Created after the first apply, so the captured error belongs to the second set.
    vtrtest::ErrorCapture errors;
    costumeSetApply(&menu, 1);
    EXPECT_TRUE(errors.saw("Unknown npc Nobody_Here for costume set Ghost"));
    EXPECT_EQ(parts[0].choice, 2) << "the body stays as it was";
    npc_Clear();
}

}  // namespace

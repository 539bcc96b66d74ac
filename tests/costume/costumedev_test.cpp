// The developers' costume tools: the NPC menu built from one skeleton's costumes (thin geo sets
// dropped), cycling through NPCs, the menu comparison with its report lines, the validated load
// that keeps the old costume, the face-scale preset and the visuals dump.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <string>

#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumedev.h"
#include "costume/costumemenu.h"
#include "costume/npcdef.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "support/testutil.h"
#include "textparser/parserread.h"

namespace {

using costumetest::CostumeData;

// The string cache keeps the first spelling of a text: compare without regard to case.
std::string lower(std::string s) {
    // Without the cast, a char above 127 can reach std::tolower as a negative value, for which its
    // behaviour is undefined.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file that cannot be opened gives an empty string and no error. A test that compares two files
// therefore also checks the text of one of them, or two absent files would pass as equal.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The NPCs cover the menu's cases. Zelvar_A and Zelvar_B share a body type and pants, Zelvar_C has
// that type but no parts, Zelvar_D wears pants on another skeleton, and debug has no parts and a
// type the fixture's skeleton lookup does not know.
const char* const kNpcs = R"(
NPC debug
{
	Costume
	{
		EntTypeFile male
	}
}
NPC Zelvar_A
{
	Costume
	{
		EntTypeFile huge
		CostumePart Pants
		{
			Geometry Ribbed
			Texture1 Plain
			Color1 10 20 30
		}
		CostumePart Chest
		{
			Geometry Plated
		}
	}
}
NPC Zelvar_B
{
	Costume
	{
		EntTypeFile huge
		CostumePart Pants
		{
			Geometry Ribbed
			Texture1 Plain
		}
	}
}
NPC Zelvar_C
{
	Costume
	{
		EntTypeFile huge
	}
}
NPC Zelvar_D
{
	Costume
	{
		EntTypeFile fem
		CostumePart Pants
		{
			Geometry Smooth
		}
	}
}
)";

// Stands outside the fixture so that the makeCamEnt lambda, which captures nothing, can return it.
// SetUp makes a new one for each test and TearDown frees it.
Entity* g_cam;

// Adds an NPC list, a camera entity and the entity services to the loaded costume data. The
// helpers walk the whole menu that npcCostume_Menu returns, so a test sees what the build left in
// it.
class NpcMenus : public CostumeData {
protected:
    void SetUp() override {
        // Must come first: the camera's costume below is sized by bodyPartCount(), which is 0
        // until the base class has loaded the body parts.
        CostumeData::SetUp();
        npc_Clear();
        ASSERT_TRUE(ParserReadText(kNpcs, ParseNPCDefList, &g_NPCDefList));
        npc_FinishLoad();
        EntAnimationServices anim;
        anim.entTypeSkeleton = [](const char* type) -> const char* {
            // "huge" gives zel/skel_bulk and "fem" gives zel/skel_slim. Any other type, such as
            // debug's "male", has no skeleton and gives null.
            return !std::strcmp(type, "huge") ? "zel/skel_bulk" : !std::strcmp(type, "fem") ? "zel/skel_slim" : nullptr;
        };
        entSvcSetAnimation(anim);
        g_cam = entCreate();
        // One slot for each body part, so the tests can index parts with bodyPartIndexFromName.
        entTakeCostume(g_cam, costume_Create(bodyPartCount()));
        EntMovementServices movement;
        movement.makeCamEnt = [] { return g_cam; };
        entSvcSetMovement(movement);
        EntCostumeServices costumes;
        costumes.destroy = &costume_Destroy;
        entSvcSetCostume(costumes);
    }
    void TearDown() override {
        // The order matters. The menu state goes while the camera entity still exists, and the
        // services are reset only after entFree, so the costume destroy function is still
        // installed while the entity is freed.
        npcCostume_Reset();
        entFree(g_cam);
        entResetForTests();
        entSvcResetAll();
        npc_Clear();
        CostumeData::TearDown();
    }
    int indexOf(const char* name) {
        // The exact name is compared, case included. The search runs from the end, so the last of
        // two equal names would win.
        for (int i = eaSize(&g_NPCDefList.npcDefs) - 1; i >= 0; --i)
            if (!std::strcmp(g_NPCDefList.npcDefs[i]->name, name)) return i;
        return -1;
    }
    // body part -> the menu's choice geometries for it
    std::vector<std::string> geosOf(const char* part) {
        // Choices come out in menu order, which the expected lists rely on: "none" stands first.
        std::vector<std::string> out;
        const CostumeMenuList* menu = npcCostume_Menu();
        for (int b = 0; b < eaSize(&menu->bodySets); ++b)
            for (int o = 0; o < eaSize(&menu->bodySets[b]->origins); ++o) {
                const CostumeOriginSet* origin = menu->bodySets[b]->origins[o];
                for (int r = 0; r < eaSize(&origin->regions); ++r)
                    for (int s = 0; s < eaSize(&origin->regions[r]->boneSets); ++s) {
                        const CostumeBoneSet* bones = origin->regions[r]->boneSets[s];
                        for (int g = 0; g < eaSize(&bones->geo); ++g) {
                            // strcasecmp gives nonzero for a different name, so this skips the geo
                            // sets of other body parts. Case does not count, which lets the tests
                            // ask for "pants".
                            if (strcasecmp(bones->geo[g]->bodyPartName, part)) continue;
                            for (int i = 0; i < eaSize(&bones->geo[g]->info); ++i)
                                out.push_back(lower(bones->geo[g]->info[i]->geo));
                        }
                    }
            }
        return out;
    }
    // Counts the geo sets of every body part, so one left behind for a part that no test names
    // still shows up.
    int geoSetCount() {
        int n = 0;
        const CostumeMenuList* menu = npcCostume_Menu();
        for (int b = 0; b < eaSize(&menu->bodySets); ++b)
            for (int o = 0; o < eaSize(&menu->bodySets[b]->origins); ++o) {
                const CostumeOriginSet* origin = menu->bodySets[b]->origins[o];
                for (int r = 0; r < eaSize(&origin->regions); ++r)
                    for (int s = 0; s < eaSize(&origin->regions[r]->boneSets); ++s)
                        n += eaSize(&origin->regions[r]->boneSets[s]->geo);
            }
        return n;
    }
};

TEST_F(NpcMenus, AMenuOfOneSkeletonKeepsOnlyGeoSetsWithARealChoice) {
    // Zelvar_A's type is huge, so the menu is built for zel/skel_bulk. A, B and C belong to it; D,
    // of type fem, does not.
    npcCostume_BuildMenu("Zelvar_A");
    EXPECT_STREQ(npcCostume_Skeleton(), "zel/skel_bulk");
    ASSERT_EQ(eaSize(&npcCostume_Menu()->bodySets), 1);
    EXPECT_STREQ(npcCostume_Menu()->bodySets[0]->name, "huge");
    // Two NPCs wear the same pants: one choice; the other skeleton's pants are not offered.
    EXPECT_EQ(geosOf("pants"), (std::vector<std::string>{"none", "huge_vrx_pants.geo/geo_hips_ribbed"}));
    // One NPC is enough for a choice: only Zelvar_A wears a chest.
    EXPECT_EQ(geosOf("chest"), (std::vector<std::string>{"none", "huge_vrx_chest.geo/geo_chest_plated"}));
    EXPECT_EQ(geoSetCount(), 2);  // every geo set with only "None" is gone
}

TEST_F(NpcMenus, CyclingSkipsNpcsWithoutPartsAndOtherSkeletonsAndWraps) {
    npcCostume_Select(indexOf("Zelvar_A"));
    EXPECT_EQ(npcCostume_Index(), indexOf("Zelvar_A"));
    const int pants = bodyPartIndexFromName("Pants");
    // Selecting dresses the camera entity. The short name Ribbed from the NPC text has become a
    // full geometry name that starts with the body type.
    EXPECT_STREQ(g_cam->costume->parts[pants]->geometry, "huge_Vrx_Pants.geo/GEO_HIPS_Ribbed");
    EXPECT_EQ(g_cam->costume->parts[pants]->color[0], costumeColor(10, 20, 30));

    npcCostume_Cycle(true);
    EXPECT_EQ(npcCostume_Index(), indexOf("Zelvar_B"));
    npcCostume_Cycle(true);  // C has no parts, D another skeleton, debug none: round to A
    EXPECT_EQ(npcCostume_Index(), indexOf("Zelvar_A"));
    // Only A and B can be chosen here, so a step back from A has to land on B as well.
    npcCostume_Cycle(false);
    EXPECT_EQ(npcCostume_Index(), indexOf("Zelvar_B"));
}

TEST_F(NpcMenus, SteppingWithoutNpcsOrFromAnIndexPastTheListStaysInside) {
    // Looked up before npc_Clear below, after which indexOf would give -1.
    const int b = indexOf("Zelvar_B");
    npcCostume_Select(b);
    npcCostume_Select(99);  // no such NPC: the choice stays
    EXPECT_EQ(npcCostume_Index(), b);
    // Null is the answer beyond either end of the list, not just past the last NPC.
    EXPECT_EQ(npcCostume_Name(99), nullptr);
    EXPECT_EQ(npcCostume_Name(-1), nullptr);
    EXPECT_STREQ(npcCostume_Name(indexOf("Zelvar_B")), "Zelvar_B");
    EXPECT_EQ(npcCostume_Count(), eaSize(&g_NPCDefList.npcDefs));
    npc_Clear();
    // The remembered index now points into an empty list. Both directions must stop without
    // finding an NPC and leave the index as it was.
    npcCostume_Cycle(true);
    npcCostume_Cycle(false);
    EXPECT_EQ(npcCostume_Index(), b) << "an empty list moves nothing";
}

TEST_F(NpcMenus, TheSavedNpcCostumeReadsBackAndItsNameStaysInTheFolder) {
    // Dots, slashes and spaces each become one underscore: "../../" gives six, then "etc", one for
    // the slash, "Zel", one for the space and "var". An empty or null name gives no file name at
    // all, not a bare ".costume".
    const struct {
        const char* npc;
        const char* file;
    } names[] = {{"Zelvar_A", "Zelvar_A.costume"},
                 {"../../etc/Zel var", "______etc_Zel_var.costume"},
                 {"", ""},
                 {nullptr, ""}};
    for (const auto& n : names) EXPECT_EQ(npcCostume_FileName(n.npc), n.file) << (n.npc ? n.npc : "(null)");

    vtrtest::TempDir dir;
    npcCostume_Select(indexOf("Zelvar_A"));
    const int pants = bodyPartIndexFromName("Pants");
    // Made after the selection, so the check on the file shows that the save writes the camera
    // entity's present costume and not the NPC's definition.
    g_cam->costume->parts[pants]->color[1] = costumeColor(7, 8, 9);  // an edit in the screen
    // The test does not create this folder; the save has to.
    const std::string folder = dir.file("npc");
    ASSERT_TRUE(npcCostume_Save(folder.c_str()));
    const std::string text = readFile(folder + "/Zelvar_A.costume");
    Costume* back = costume_ReadText(text.c_str());
    ASSERT_NE(back, nullptr) << text;
    // Stops the test before the lines below index a part that was not read back.
    ASSERT_GT(eaSize(&back->parts), pants);
    EXPECT_EQ(lower(back->parts[pants]->geometry), "huge_vrx_pants.geo/geo_hips_ribbed");
    // The three-value costumeColor sets the fourth byte to 255: red 255 alone is 0xFF0000FF. The
    // text does not carry that byte, so it comes back as 0.
    EXPECT_EQ(back->parts[pants]->color[1], costumeColor(7, 8, 9, 0)) << "the text keeps red, green and blue";
    costume_Destroy(back);
    // The save leaves the resolved look beside the file.
    const std::string visuals = readFile(folder + "/visuals.txt");
    // rfind with position 0 can match only at the very start, so this tests how the text begins.
    EXPECT_EQ(visuals.rfind("Costume\n", 0), 0u) << visuals;
    EXPECT_NE(lower(visuals).find("geo_hips_ribbed"), std::string::npos) << visuals;
    // The .tmp file stays beside the finished one with the same content.
    EXPECT_EQ(readFile(folder + "/visuals.tmp"), visuals);

    // Without a folder: the per-user data folder's "NpcCostumes".
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied because setenv below may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell whether the variable was set.
    const std::string kept = before ? before : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    EXPECT_TRUE(npcCostume_Save(nullptr));
    EXPECT_FALSE(readFile(dir.file("data/vtr/NpcCostumes/Zelvar_A.costume")).empty());
    EXPECT_FALSE(readFile(dir.file("data/vtr/NpcCostumes/visuals.txt")).empty()) << "the look beside it";
    // The environment belongs to the whole process, so later tests need the old value back. A
    // variable that was not set is removed again, not left empty.
    if (before) setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // A folder that cannot be made writes nothing.
    dir.write("plain", "x");
    // The path names an ordinary file, so no folder can be made there.
    EXPECT_FALSE(npcCostume_Save(dir.file("plain").c_str()));
}

TEST_F(NpcMenus, TheEditingFlagLastsUntilTheReset) {
    EXPECT_FALSE(npcCostume_Editing());
    npcCostume_SetEditing(true);
    EXPECT_TRUE(npcCostume_Editing());
    // The reset also clears the flag. TearDown calls it too, so editing mode does not carry over
    // into the next test.
    npcCostume_Reset();
    EXPECT_FALSE(npcCostume_Editing());
}

using CostumeTools = NpcMenus;

TEST_F(CostumeTools, TheMenuComparisonReportsWhatTheLoadedMenuLacks) {
    CostumeMenuList valid{}, loaded{};
    // Two separate lists from the same text, so that a change to one leaves the other as it was.
    // They get the fix-up after reading but not the resolve step.
    for (CostumeMenuList* list : {&valid, &loaded}) {
        ASSERT_TRUE(ParserReadText(costumetest::dataFile("costume.ctm").c_str(), ParseCostumeMenuList, list));
        costumeMenu_FixUpAfterRead(list);
    }
    std::string report;
    EXPECT_EQ(costume_DiffMenus(&valid, &loaded, &report), 0);
    EXPECT_EQ(report, "");

    // The loaded menu's first chest choice becomes a legacy one, and its mask goes.
    CostumeGeoSet* chest = loaded.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0];
    chest->info[0]->legacy = 1;
    ASSERT_EQ(eaSize(&chest->mask), 1);
    // Replaces the pointer and not the text behind it, so the validated menu keeps its mask name.
    chest->mask[0]->name = "Gone";
    EXPECT_EQ(costume_DiffMenus(&valid, &loaded, &report), 2);
    // The path names body set, origin, region, bone set and geo set in that order.
    EXPECT_NE(report.find("Info (Geo: object_library/chest.geo/GEO_Chest_Tights Tex1: Veraviri_01 Tex2: none): "
                          "Male->All->Upper->Tights->Chest\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Mask (Tex: Stripes): Male->All->Upper->Tights->Chest\n"), std::string::npos) << report;
    // Legacy in the validated menu too: no longer a difference.
    valid.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0]->info[0]->legacy = 1;
    report.clear();
    // Only the mask is left to count.
    EXPECT_EQ(costume_DiffMenus(&valid, &loaded, &report), 1);
    costumeMenu_FreeList(&valid);
    costumeMenu_FreeList(&loaded);
}

TEST_F(CostumeTools, AFailedValidationKeepsTheOldCostume) {
    Entity* e = entCreate();
    // Creates the player data that e->pl points to, which the lines below write through.
    entInitPlayerVars(kEntKindPlayer, e);
    Costume* old = costume_Create(bodyPartCount());
    e->pl->costumes[0] = old;
    // The same costume is both the player's first one and the one being worn; the test checks that
    // both pointers survive.
    entSetCostume(e, old);
    EXPECT_FALSE(costume_LoadValidated(e, "nothing.txt"));  // no reader installed
    CostumeDevHooks hooks;
    hooks.readImageToolCostume = [](const char*, Costume* into) {
        into->scales[kCostumeScale] = 90;  // far beyond the scale limit
        // The reader reports success, so the refusal below comes from the validation of the scale.
        return true;
    };
    costumeDevSetHooks(hooks);
    EXPECT_FALSE(costume_LoadValidated(e, "zelvar.txt"));
    EXPECT_EQ(e->pl->costumes[0], old);
    EXPECT_EQ(e->costume, old);
    // Empty hooks go back in, or later tests would still find this reader installed.
    costumeDevSetHooks(CostumeDevHooks{});
    entFree(e);
}

TEST_F(CostumeTools, FaceScalesAndTheVisualsDumpAreWrittenWhole) {
    vtrtest::TempDir dir;
    // Each face entry has three values. The nose is entry 6, counted from Head as 0, so its third
    // value is at offset 3 * 6 + 2 = 20.
    g_cam->costume->scales[kCostumeFaceScales + 3 * 6 + 2] = 0.5f;  // the nose's third value
    ASSERT_TRUE(costume_SaveFaceScales(g_cam, dir.file("faceScale.txt").c_str()));
    const std::string face = readFile(dir.file("faceScale.txt"));
    EXPECT_EQ(face.rfind("Face\n\tDisplayName Test\n\tHead 0 0 0\n", 0), 0u) << face;
    // Nose is the last entry before End, and 0.5 is written without trailing zeros.
    EXPECT_NE(face.find("\tNose 0 0 0.5\nEnd\n"), std::string::npos) << face;

    // Static, so that the dialog lambda can fill it without a capture.
    static std::string shown;
    CostumeDevHooks hooks;
    hooks.dialog = [](const char* text) { shown = text; };
    costumeDevSetHooks(hooks);
    const std::string nowhere = dir.file("no/such/folder/faceScale.txt");
    // The folder does not exist, so the file cannot be opened. The failure is both returned and
    // shown through the dialog hook, with the path as it was passed.
    EXPECT_FALSE(costume_SaveFaceScales(g_cam, nowhere.c_str()));
    EXPECT_EQ(shown, "Error writing to file " + nowhere + ". Have you checked it out?");
    costumeDevSetHooks(CostumeDevHooks{});

    // Gives the costume a geometry name that can be searched for in the dump.
    costume_SetPart("Ribbed", "Plain", nullptr, g_cam->costume, bodyPartIndexFromName("Pants"), 0, 0);
    // Takes a folder and picks the file names itself, while costume_SaveFaceScales takes the full
    // file path.
    ASSERT_TRUE(costume_DumpVisuals(g_cam, dir.path().c_str()));
    const std::string visuals = readFile(dir.file("visuals.txt"));
    EXPECT_EQ(visuals, readFile(dir.file("visuals.tmp")));
    EXPECT_EQ(visuals.rfind("Costume\n", 0), 0u);
    EXPECT_NE(visuals.find("Ribbed"), std::string::npos) << visuals;
}

}  // namespace

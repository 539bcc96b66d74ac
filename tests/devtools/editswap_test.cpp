// The texture swap menu: its rows from the group's models and swaps, clicks that add, replace
// and remove swaps (each sent as a changed copy), the reopening at the remembered place when the
// server's def arrives, and the random choice over a whole folder.
#include "promptfixture.h"

#include <map>
#include <random>
#include <strings.h>

#include "anim/model.h"
#include "core/earray.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "world/texswap.h"

using namespace prompttest;

namespace {

// A piece drawn with two bindings, one of whose layers is the built-in white.
struct Drawn {
    // The bindings, the list and the render data point into this same object. A copy would still
    // refer to the arrays of the original, so it has to stay where it was built.
    BasicTexture tex[5]{};
    TexBind binds[3]{};
    // Only the first two bindings are drawn. The third is absent here, so neither it nor its moss
    // layer may appear as a row of the menu.
    TexBind* list[2] = {&binds[0], &binds[1]};
    uint32_t blends[2] = {};
    ModelRender render{list, blends, 2, 0};
    Model model{};
    Drawn() {
        const char* names[5] = {"Veraviri_base", "Veraviri_mul", "white", "Veraviri_moss", "Veraviri_glow"};
        for (int i = 0; i < 5; ++i) {
            tex[i].name = names[i];
            tex[i].dirname = "walls";
        }
        binds[0].name = "Veraviri_brick";
        binds[0].dirname = "materials/stone";
        binds[0].layers[kLayerBase1] = &tex[0];
        binds[0].layers[kLayerMultiply1] = &tex[1];
        binds[1].name = "Veraviri_tile";
        binds[1].layers[kLayerBase1] = &tex[2];
        binds[1].layers[kLayerAddGlow1] = &tex[4];
        binds[2].name = "Veraviri_slate";   // a binding only a swap names
        binds[2].layers[kLayerBase1] = &tex[3];
        model.name = "Veraviri_wall";
        model.render = &render;
    }
};
// The hook lambdas capture nothing and reach the fixture's textures and bindings through this
// pointer, which SetUp sets before it installs them.
Drawn* g_drawn = nullptr;

class EditSwap : public PromptTest {
protected:
    Drawn drawn;
    DefTracker* root = nullptr;
    GroupDef* def = nullptr;

    void SetUp() override {
        PromptTest::SetUp();
        g_drawn = &drawn;
        EditSwapHooks& h = editSwapHooks();
        // Both lookups ignore case and return null for an unknown name, which is how a test gets a
        // replacement refused.
        h.findTexture = [](const char* name) -> BasicTexture* {
            for (BasicTexture& t : g_drawn->tex)
                if (!strcasecmp(t.name, name)) return &t;
            return nullptr;
        };
        h.findBind = [](const char* name) -> TexBind* {
            for (TexBind& b : g_drawn->binds)
                if (!strcasecmp(b.name, name)) return &b;
            return nullptr;
        };
        GroupDef* piece = vtrtest::kitCube("Veraviri_wallpiece", 1);
        // The model hangs on the child piece, not on the selected group, so the menu has to look
        // below the group to find its textures.
        piece->model = &drawn.model;
        def = vtrtest::kitCube("grpWall", 8);
        vtrtest::kitPlace(def, piece, 0, 0, 0);
        vtrtest::kitFinish(def);
        root = vtrtest::kitRoot(def, 0, 0, 0);
        // Opening the root makes its child trackers; TearDown later reaches the piece through
        // entries[0].
        trackerOpen(root);
        editSelectTracker(root, root->id, kEditSelAdd, 0);
    }
    void TearDown() override {
        editSwapResetForTests();
        // The model is a member of this fixture and dies with it, so the piece's def must not keep
        // the pointer. The guards cover a SetUp that stopped early and a root without children.
        if (root && root->count > 0 && root->entries[0].def) root->entries[0].def->model = nullptr;
        // The tests push swaps onto this def by hand, and they are released here.
        groupDefFreeTexSwaps(def);
        PromptTest::TearDown();
    }

    // Sets the request variable and runs one step, as the editor frame would. The result is null
    // if that step opened no menu.
    Menu* openMenu() {
        editState().textureSwap = 1;
        editTextureSwapStep();
        return editSwapState().menu;
    }
    // Every row below the title as "parent/name", with the colour of the coloured ones.
    static void collect(MenuEntry* e, const std::string& prefix, std::vector<std::string>* out) {
        // The loop walks the siblings and the recursion the children, so each parent comes before
        // its own rows. Any colour other than 0 is written as "[red]"; the value itself is not
        // compared.
        for (; e; e = e->nextSibling) {
            std::string row = prefix + e->name;
            if (e->color) row += " [red]";
            out->push_back(row);
            collect(e->firstChild, prefix + e->name + "/", out);
        }
    }
    // Starting at the root's first child leaves out the title. Without a menu the list is empty.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        if (editSwapState().menu) collect(editSwapState().menu->root->firstChild, "", &out);
        return out;
    }
    // Matches the start of the name because a row gains a suffix once it has a swap:
    // "Veraviri_mul" still finds "Veraviri_mul ^3Veraviri_moss". The first match in visiting order
    // wins, and null means no row matched.
    MenuEntry* item(const char* startsWith) {
        struct Find {
            const char* want;
            MenuEntry* found = nullptr;
        } f{startsWith};
        menuVisit(editSwapState().menu->root, false, true, &f, [](MenuEntry* e, void* c) {
            auto* find = static_cast<Find*>(c);
            if (!find->found && e->name.rfind(find->want, 0) == 0) find->found = e;
        });
        return f.found;
    }
};

TEST_F(EditSwap, TheMenuListsTexturesAndMaterialsWithTheirSwaps) {
    // The source is spelled in another case than the texture, yet its row must show the swap, and
    // under the texture's own spelling.
    eaPush(&def->texSwaps, createTexSwap("veraviri_BASE", "Veraviri_moss", 0));
    TexSwap* material = createTexSwap("Veraviri_tile", "Veraviri_slate", 1);
    // The mismatch is judged from these bindings. The tile has a base and a glow layer and the
    // slate only a base, so the row is coloured and marked.
    material->sourceTex = &drawn.binds[1];
    material->destTex = &drawn.binds[2];   // draws base only: the glow layer is missing
    eaPush(&def->texSwaps, material);
    ASSERT_NE(openMenu(), nullptr);
    // "white" is a layer of the tile but gets no row, while the glow texture of the same binding
    // does.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "Done",
                          kSwapRandomOff,
                          kSwapRemovingOff,
                          " ",
                          "Textures",
                          "Textures/Veraviri_base ^3Veraviri_moss",
                          "Textures/Veraviri_mul",
                          "Textures/Veraviri_glow",
                          "Materials",
                          "Materials/Veraviri_brick",
                          "Materials/Veraviri_tile ^3Veraviri_slate ^2MISMATCH! [red]",
                      }));
    EXPECT_TRUE(item("Textures")->isOpen);
    EXPECT_TRUE(item("Materials")->isOpen);

    // The callbacks are called directly, as a click on the row would call them. The row's label
    // changes with the mode, so the next lookup uses the part both labels share.
    editSwapToggleRandom(item("New Swaps"), nullptr);
    EXPECT_EQ(item("New Swaps")->name, kSwapRandomOn);
    // Closing clears the request and the random mode at once, but the menu itself lives until the
    // next step.
    editSwapMenuClose(item("Done"), nullptr);
    EXPECT_EQ(editState().textureSwap, 0);
    EXPECT_FALSE(editSwapState().random);
    editTextureSwapStep();
    EXPECT_EQ(editSwapState().menu, nullptr) << "freed on the next step";
}

TEST_F(EditSwap, ClickingTwiceWithTheSameFileReplacesTheSwap) {
    // The dialog's start folder is built from this root, "texture_library" and the texture's own
    // folder, here "walls".
    regSetAppString("/srv/veraviri/src", kTextureSourceRootKey);
    openMenu();
    // Each scripted file answers one file dialog, so every click below needs its own entry.
    scripted().files.push_back("/srv/veraviri/src/texture_library/walls/Veraviri_moss.tga");
    // The entry can be used for both clicks because no step runs in this test after the menu
    // opens, and it is a step that frees a closed menu.
    MenuEntry* mul = item("Veraviri_mul");
    editSwapItemClicked(mul, nullptr);
    EXPECT_EQ(scripted().fileStarts.back(), "/srv/veraviri/src/texture_library/walls/*.tga");
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    SentDef d = sent(0);
    ASSERT_EQ(d.swaps.size(), 1u);
    EXPECT_EQ(d.swaps[0].source, "Veraviri_mul");
    EXPECT_EQ(d.swaps[0].dest, "Veraviri_moss");
    EXPECT_EQ(d.swaps[0].composite, 0);
    EXPECT_EQ(mul->name, "Veraviri_mul ^3Veraviri_moss");
    // The click changes a copy and sends that. The row's name already shows the swap, but the def
    // keeps its old list until a server update, which the test imitates below by pushing the swap
    // itself.
    EXPECT_EQ(eaSize(&def->texSwaps), 0) << "the def in memory waits for the server";
    EXPECT_EQ(editState().textureSwap, 0);
    EXPECT_TRUE(editSwapState().reopen);

    // The server's def arrives with the swap; the same click again replaces it.
    eaPush(&def->texSwaps, createTexSwap("Veraviri_mul", "Veraviri_moss", 0));
    scripted().files.push_back("/srv/veraviri/src/texture_library/walls/Veraviri_moss.tga");
    editSwapItemClicked(mul, nullptr);
    d = sent(1);
    ASSERT_EQ(d.swaps.size(), 1u) << "replaced, not added";
    EXPECT_EQ(mul->name, "Veraviri_mul ^3Veraviri_moss");

    scripted().files.push_back("/srv/veraviri/src/texture_library/materials/stone/Veraviri_slate.tga");
    editSwapItemClicked(item("Veraviri_brick"), nullptr);
    EXPECT_EQ(scripted().fileStarts.back(), "/srv/veraviri/src/texture_library/materials/stone/*.tga")
        << "a material starts in its binding's folder";
    d = sent(2);
    // The def in memory holds the one swap pushed above, and the copy adds the material's, making
    // two. Earlier clicks left nothing behind in the def.
    ASSERT_EQ(d.swaps.size(), 2u);
    // The material's swap is marked composite 1, where the plain texture's was 0.
    EXPECT_EQ(d.swaps[1].composite, 1);
    // The key belongs to the application's settings, not to the fixture, so it would otherwise
    // still be set for later tests.
    regDeleteAppValue(kTextureSourceRootKey);
}

TEST_F(EditSwap, AnUnknownReplacementIsRefusedAndACancelDoesNothing) {
    openMenu();
    // No texture of the fixture has this name, so the lookup hook returns null and the click ends
    // in an alert.
    scripted().files.push_back("texture_library/walls/Veraviri_nothing.tga");
    editSwapItemClicked(item("Veraviri_mul"), nullptr);
    EXPECT_EQ(scripted().alerts, std::vector<std::string>{kSwapNoTexture});
    editSwapItemClicked(item("Veraviri_mul"), nullptr);   // the dialog cancelled
    EXPECT_TRUE(names().empty());
    // Neither a refusal nor a cancel closes the menu; only a click that sends something does.
    EXPECT_EQ(editState().textureSwap, 1);
}

TEST_F(EditSwap, RemovingWithoutASwapSendsTheDefUnchangedAndTheMenuReopensWhereItWas) {
    eaPush(&def->texSwaps, createTexSwap("Veraviri_base", "Veraviri_moss", 0));
    Menu* m = openMenu();
    // Distinct values for position and scroll show that each is restored on its own.
    m->list->x = 123;
    m->list->y = 77;
    m->list->scroll = 24;
    editSwapToggleRemove(item("Adding Swaps"), nullptr);
    EXPECT_EQ(item("Removing Swaps")->name, kSwapRemovingOn);
    // This row has no swap to remove. The def is sent all the same, with the swap of the other
    // texture still in it.
    editSwapItemClicked(item("Veraviri_mul"), nullptr);
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    ASSERT_EQ(sent(0).swaps.size(), 1u) << "unchanged";

    // Reopening takes several steps. This one frees the closed menu; after the def is stamped
    // anew, the next sets the request again, and the one after that is sure to find the menu open.
    editTextureSwapStep();
    EXPECT_EQ(editSwapState().menu, nullptr) << "the click closed it";
    groupDefStamp(def);   // the server's def arrived
    editTextureSwapStep();
    EXPECT_EQ(editState().textureSwap, 1) << "asked again";
    m = editSwapState().menu;
    editTextureSwapStep();
    m = editSwapState().menu;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->list->x, 123);
    EXPECT_EQ(m->list->y, 77);
    EXPECT_EQ(m->list->scroll, 24);
    EXPECT_EQ(item("Removing Swaps")->name, kSwapRemovingOn) << "still removing";

    // The remove mode outlived the reopening, so this click needs no file: the copy is sent
    // without the swap.
    editSwapItemClicked(item("Veraviri_base"), nullptr);
    EXPECT_TRUE(sent(1).swaps.empty());
    EXPECT_EQ(eaSize(&def->texSwaps), 1) << "the def in memory waits";
}

TEST_F(EditSwap, SelectingAnotherGroupClosesTheMenu) {
    openMenu();
    // The new group joins the selection behind the swap group. Removing entry 0 then leaves only
    // the new one, which the assertion confirms before the step runs.
    DefTracker* other = selectGroup("grpOther", "_x", 0, 0, 40);
    editSelRemoveAt(0);
    ASSERT_EQ(editSel().entries[0].tracker, other);
    editTextureSwapStep();
    EXPECT_EQ(editSwapState().menu, nullptr);
    EXPECT_EQ(editState().textureSwap, 0);
    // Only membership is checked, not the place the group takes in the selection.
    EXPECT_GE(editSelectionIndex(root), 0) << "the swap group is selected again";
}

// Random swaps draw from every name of the folder, more than the 500 a list would hold.
TEST_F(EditSwap, RandomChoiceReachesEveryFileOfALargeFolderEvenly) {
    // The generator and the file list are static so that lambdas without captures can use them.
    // The fixed seed makes the engine's numbers repeat, though the distribution may map them
    // differently in another standard library.
    static std::mt19937 generator;
    generator.seed(160);
    // The distribution includes both ends, so n - 1 keeps the result below n.
    editSwapHooks().randomBelow = [](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(generator)); };
    static std::vector<std::string> folderFiles;
    folderFiles.clear();
    for (int i = 0; i < 600; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/texture_library/walls/v%03d.texture", i);
        folderFiles.emplace_back(name);
    }
    folderFiles.emplace_back("/data/texture_library/walls/README");   // no '.': not a texture
    editSwapHooks().listFolder = [](const char* folder) -> const std::vector<std::string>& {
        EXPECT_STREQ(folder, "texture_library/walls");
        return folderFiles;
    };
    std::map<std::string, int> counts;
    const int trials = 6000;   // 10 a file
    for (int i = 0; i < trials; ++i) ++counts[editSwapRandomName("texture_library/walls")];
    // With 10 draws expected for each file, a given file is missed with a chance of about e^-10,
    // or roughly 0.03 for any of the 600. The check also matters for the sum below, which would
    // silently leave out a file that was never drawn.
    ASSERT_EQ(counts.size(), 600u) << "every file reachable";
    EXPECT_EQ(counts.count("README"), 0u);
    double chi = 0;
    for (const auto& [name, n] : counts) chi += (n - 10.0) * (n - 10.0) / 10.0;
    // The sum has a mean of 599 and a standard deviation of sqrt(2 * 599), about 35, so 720 lies
    // some 3.5 deviations above the mean.
    EXPECT_LT(chi, 720.0) << "599 degrees of freedom: 720 is far out in the tail";
    int last100 = 0;
    for (int i = 500; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%03d", i);
        last100 += counts[name];
    }
    // These 100 files should get 100 * 10 = 1,000 draws with a deviation of about 29, so 750
    // leaves wide room for chance. A list cut at 500 would give 0.
    EXPECT_GT(last100, 750) << "the files past the 500th are chosen as often as the others (1,000 expected)";
    // The map is sorted, so its first key is the lowest name, with both the folder and ".texture"
    // removed.
    EXPECT_EQ(counts.begin()->first, "v000") << "cut at the last '.'";

    // The only file left has no '.', so there is nothing to choose from and the name comes back
    // empty.
    folderFiles = {"/data/texture_library/walls/x"};
    editSwapHooks().listFolder = [](const char*) -> const std::vector<std::string>& { return folderFiles; };
    EXPECT_EQ(editSwapRandomName("texture_library/walls"), "");
    openMenu();
    editSwapToggleRandom(item("New Swaps"), nullptr);
    // In random mode the click takes its name from the folder, and no dialog answer is scripted.
    // The empty name has to end the click before anything is sent or reported.
    editSwapItemClicked(item("Veraviri_mul"), nullptr);
    EXPECT_TRUE(names().empty()) << "a folder without textures does nothing";
    EXPECT_TRUE(scripted().alerts.empty());
}

}  // namespace
